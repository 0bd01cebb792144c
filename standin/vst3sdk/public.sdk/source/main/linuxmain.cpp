// Linux entry points: record where the module lives, then enter it.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "public.sdk/source/main/moduleentry.h"

void* moduleHandle = nullptr;
char gPath[PATH_MAX] = {};

namespace {

void rememberModuleDirectory()
{
  // dladdr gives the name the module was loaded by, which may be relative.
  Dl_info info{};
  char file[PATH_MAX];
  if (!dladdr(reinterpret_cast<void*>(&ModuleEntry), &info) || !info.dli_fname
      || !realpath(info.dli_fname, file))
    return;
  const char* lastSlash = std::strrchr(file, '/');
  size_t length = lastSlash ? size_t(lastSlash - file) + 1 : 0;
  std::memcpy(gPath, file, length);
  gPath[length] = 0;
}

} // namespace

bool ModuleEntry(void* sharedLibraryHandle)
{
  if (!InitDll()) return false;
  if (!moduleHandle) {
    moduleHandle = sharedLibraryHandle;
    rememberModuleDirectory();
  }
  return true;
}

bool ModuleExit() { return ExitDll(); }
