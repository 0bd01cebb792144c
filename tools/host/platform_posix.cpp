#include "platform.h"

#include <dlfcn.h>

#include <system_error>

namespace VstHost {

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::filesystem::path& path, std::string& error)
{
  // Local binding: two modules may export the same entry names without clashing. The module
  // stays mapped after dlclose: libraries it brings along (drawing, fonts) keep global state
  // made at load time that they never free, and would lose it by being unmapped.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "the loader gave no reason";
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { dlclose(handle); }

void* SharedLibrary::symbol(const char* name) const { return dlsym(handle, name); }

std::filesystem::path executablePath()
{
  std::error_code failed;
  auto path = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::filesystem::path() : path;
}

const char* bundleArchitectureFolder()
{
#if defined(__x86_64__)
  return "x86_64-linux";
#elif defined(__aarch64__)
  return "aarch64-linux";
#elif defined(__i386__)
  return "i386-linux";
#else
#error "No VST 3 bundle folder known for this architecture"
#endif
}

const char* bundleBinaryExtension() { return ".so"; }

} // namespace VstHost
