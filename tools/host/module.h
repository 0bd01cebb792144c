// A loaded VST 3 module: the binary, its entry and exit functions, and its class factory.
#pragma once

#include "platform.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace VstHost {

// One class that the factory offers, from PClassInfo2 when the factory has it.
struct ClassRecord {
  Steinberg::FUID classId;
  Steinberg::int32 cardinality = 0;
  std::string category;
  std::string name;
  Steinberg::uint32 classFlags = 0;
  std::string subCategories;
  std::string vendor;
  std::string version;
  std::string sdkVersion;
};

class Module {
public:
  // Loads a bundle folder (name.vst3/Contents/<arch>/name<ext>) or a module binary, calls its
  // entry function and fetches its factory. Throws HostError naming the path and the reason.
  static std::unique_ptr<Module> load(const std::filesystem::path& path);

  // Releases the factory, calls the module's exit function, then unloads the binary.
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::filesystem::path& binaryPath() const { return binary; }
  Steinberg::IPluginFactory& factory() const { return *pluginFactory; }
  Steinberg::PFactoryInfo factoryInfo() const;
  const std::vector<ClassRecord>& classes() const { return records; }

  // The first class of the category, or null.
  const ClassRecord* findClass(const std::string& category) const;

  // A new instance of classId asked for its interface T; null if the factory refuses.
  template <class T> Steinberg::IPtr<T> create(const Steinberg::FUID& classId) const
  {
    void* object = nullptr;
    Steinberg::TUID cid;
    classId.toTUID(cid);
    if (pluginFactory->createInstance(cid, T::iid, &object) != Steinberg::kResultOk || !object)
      return nullptr;
    return Steinberg::owned(static_cast<T*>(object));
  }

private:
  Module(std::unique_ptr<SharedLibrary> library, std::filesystem::path binary);

  std::unique_ptr<SharedLibrary> library;
  std::filesystem::path binary;
  bool (*exitFunction)() = nullptr;
  Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
  std::vector<ClassRecord> records;
};

// The binary that a host loads for path: the platform's binary inside a bundle folder, or path
// itself when it names a file.
std::filesystem::path moduleBinaryPath(const std::filesystem::path& path);

} // namespace VstHost
