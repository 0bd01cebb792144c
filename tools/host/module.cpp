/*
 * Turns a plug-in path into a loaded, started module with a list of its classes. Loading resolves
 * a bundle to its binary, opens the library, runs the module's entry function, then takes the
 * factory and reads its class records. Shutdown goes the other way: the factory is released before
 * the exit function runs. Failures on the way to a loaded module are thrown as HostError.
 */
#include "module.h"

#include "error.h"

#include <cstring>
#include <system_error>

namespace VstHost {
namespace {

using namespace Steinberg;

// Entry points as modules export them: the first pair is the Linux convention (it receives the
// loader's handle), the second the Windows one. A module may export both; a host calls one pair.
using ModuleEntryFunction = bool (*)(void*);
using InitDllFunction = bool (*)();
using ExitFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (*)();

// The field may fill its array with no terminating zero, so the search for the end stops at the
// capacity.
std::string fixedText(const char8* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

ClassRecord recordFrom(const PClassInfo& info)
{
  ClassRecord record;
  record.classId = FUID::fromTUID(info.cid);
  record.cardinality = info.cardinality;
  record.category = fixedText(info.category, PClassInfo::kCategorySize);
  record.name = fixedText(info.name, PClassInfo::kNameSize);
  return record;
}

ClassRecord recordFrom(const PClassInfo2& info)
{
  ClassRecord record;
  record.classId = FUID::fromTUID(info.cid);
  record.cardinality = info.cardinality;
  record.category = fixedText(info.category, PClassInfo::kCategorySize);
  record.name = fixedText(info.name, PClassInfo::kNameSize);
  record.classFlags = info.classFlags;
  record.subCategories = fixedText(info.subCategories, PClassInfo2::kSubCategoriesSize);
  record.vendor = fixedText(info.vendor, PClassInfo2::kVendorSize);
  record.version = fixedText(info.version, PClassInfo2::kVersionSize);
  record.sdkVersion = fixedText(info.sdkVersion, PClassInfo2::kVersionSize);
  return record;
}

// Prefers the richer record of the second factory interface and falls back to the basic one class
// by class. A class that answers neither is left out, so a position in the result need not equal
// the factory's index.
std::vector<ClassRecord> readClasses(IPluginFactory& factory)
{
  FUnknownPtr<IPluginFactory2> factory2(&factory);
  std::vector<ClassRecord> records;
  for (int32 index = 0; index < factory.countClasses(); ++index) {
    PClassInfo2 info2;
    PClassInfo info;
    if (factory2 && factory2->getClassInfo2(index, &info2) == kResultOk)
      records.push_back(recordFrom(info2));
    else if (factory.getClassInfo(index, &info) == kResultOk)
      records.push_back(recordFrom(info));
  }
  return records;
}

} // namespace

std::filesystem::path moduleBinaryPath(const std::filesystem::path& path)
{
  std::error_code failed;
  if (!std::filesystem::exists(path, failed))
    throw HostError("plug-in '" + path.string() + "' does not exist (allowed: a .vst3 bundle folder or module file)");
  if (!std::filesystem::is_directory(path, failed))
    return path;
  auto binary = path / "Contents" / bundleArchitectureFolder() / path.stem();
  // Appends to the file name with no separator and replaces nothing, so a bundle My.Synth.vst3
  // keeps the full stem My.Synth before the extension.
  binary += bundleBinaryExtension();
  if (!std::filesystem::is_regular_file(binary, failed))
    throw HostError("plug-in bundle '" + path.string() + "' has no binary for this platform (expected Contents/" +
                    bundleArchitectureFolder() + "/" + binary.filename().string() + ")");
  return binary;
}

std::unique_ptr<Module> Module::load(const std::filesystem::path& path)
{
  auto binary = moduleBinaryPath(path);
  std::string reason;
  auto library = SharedLibrary::open(binary, reason);
  if (!library)
    throw HostError("cannot load plug-in '" + binary.string() + "': " + reason);
  return std::unique_ptr<Module>(new Module(std::move(library), binary));
}

Module::Module(std::unique_ptr<SharedLibrary> loaded, std::filesystem::path binaryPath)
  : library(std::move(loaded)), binary(std::move(binaryPath))
{
  // Looked up before any entry function, so a library that is no VST 3 module is turned away
  // without being started.
  auto getFactory = reinterpret_cast<GetFactoryFunction>(library->symbol("GetPluginFactory"));
  if (!getFactory)
    throw HostError("'" + binary.string() + "' is not a VST 3 module (it exports no GetPluginFactory)");

  // Stays true when the module exports neither entry function; such a module counts as started and
  // has no exit function to call.
  bool entered = true;
  if (auto moduleEntry = reinterpret_cast<ModuleEntryFunction>(library->symbol("ModuleEntry"))) {
    entered = moduleEntry(library->nativeHandle());
    // The exit function comes from the same pair as the entry that ran, so the two conventions
    // never mix.
    exitFunction = reinterpret_cast<ExitFunction>(library->symbol("ModuleExit"));
  } else if (auto initDll = reinterpret_cast<InitDllFunction>(library->symbol("InitDll"))) {
    entered = initDll();
    exitFunction = reinterpret_cast<ExitFunction>(library->symbol("ExitDll"));
  }
  if (!entered)
    throw HostError("plug-in '" + binary.string() + "' refused to start (its entry function failed)");

  // GetPluginFactory hands over one reference.
  pluginFactory = owned(getFactory());
  if (!pluginFactory) {
    // A constructor that throws never reaches the destructor, so the module already entered must
    // be exited here.
    if (exitFunction)
      exitFunction();
    throw HostError("plug-in '" + binary.string() + "' returned no factory");
  }
  records = readClasses(*pluginFactory);
}

Module::~Module()
{
  // The factory's code lives in the module, so the reference is dropped before the exit function
  // runs. The library member is destroyed only after this body, which keeps that code loaded for
  // both steps.
  pluginFactory = nullptr;
  if (exitFunction)
    exitFunction();
}

PFactoryInfo Module::factoryInfo() const
{
  PFactoryInfo info;
  pluginFactory->getFactoryInfo(&info);
  return info;
}

// Returns the first exact match, or null if there is none. The pointer refers into records, so it
// must not outlive this module.
const ClassRecord* Module::findClass(const std::string& category) const
{
  for (const auto& record : records)
    if (record.category == category)
      return &record;
  return nullptr;
}

} // namespace VstHost
