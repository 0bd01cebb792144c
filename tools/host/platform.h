// The seam to the operating system: loading a shared library, finding its symbols, and the
// platform's names for executables and bundle binaries. Everything else in the host is portable.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace VstHost {

class SharedLibrary {
public:
  // Opens the library at path; returns null and fills error when the loader refuses it.
  static std::unique_ptr<SharedLibrary> open(const std::filesystem::path& path, std::string& error);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Address of an exported symbol, or null.
  void* symbol(const char* name) const;
  // The loader's own handle (what a module's entry function expects).
  void* nativeHandle() const { return handle; }

private:
  explicit SharedLibrary(void* handle) : handle(handle) {}
  void* handle;
};

// Absolute path of the running executable; empty when the system cannot tell.
std::filesystem::path executablePath();

// Folder inside a bundle's Contents that holds this platform's binary, e.g. "x86_64-linux".
const char* bundleArchitectureFolder();

// File extension of the binary inside a bundle, e.g. ".so".
const char* bundleBinaryExtension();

} // namespace VstHost
