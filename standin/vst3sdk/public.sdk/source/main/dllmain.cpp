// Windows entry point: when the module is attached to a process, it records its instance handle
// and the directory of its own file. InitDll and ExitDll (moduleentry.cpp) do the rest.
#include "public.sdk/source/main/moduleentry.h"

#include <windows.h>

#include <cwchar>

// The instance handle (window classes and resources are registered with it), and the directory
// of the module's file up to and including the last backslash.
HINSTANCE ghInst = nullptr;
void* moduleHandle = nullptr;
wchar_t gPath[MAX_PATH] = {};

namespace {

void rememberModuleDirectory(HINSTANCE instance)
{
  wchar_t file[MAX_PATH];
  DWORD length = GetModuleFileNameW(instance, file, MAX_PATH);
  // Zero means failure; MAX_PATH means the name was cut short. Either way there is no directory.
  if (length == 0 || length >= MAX_PATH) return;
  const wchar_t* lastBackslash = std::wcsrchr(file, L'\\');
  if (!lastBackslash) return;
  size_t directoryLength = size_t(lastBackslash - file) + 1;
  std::wmemcpy(gPath, file, directoryLength);
  gPath[directoryLength] = 0;
}

} // namespace

// The C runtime's DLL start-up calls DllMain by its unmangled name.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
  if (reason == DLL_PROCESS_ATTACH) {
    ghInst = instance;
    moduleHandle = instance;
    rememberModuleDirectory(instance);
  }
  return TRUE;
}
