// A module with the Windows entry point and nothing else: its hooks count their calls, and it
// tells what the entry recorded.
#include "public.sdk/source/main/moduleentry.h"

#include <windows.h>

extern HINSTANCE ghInst;

namespace {
int initCount = 0;
int deinitCount = 0;
} // namespace

bool InitModule()
{
  ++initCount;
  return true;
}

bool DeinitModule()
{
  ++deinitCount;
  return true;
}

extern "C" {
__declspec(dllexport) HINSTANCE probeInstance() { return ghInst; }
__declspec(dllexport) void* probeModuleHandle() { return moduleHandle; }
__declspec(dllexport) const wchar_t* probePath() { return gPath; }
__declspec(dllexport) int probeInitCount() { return initCount; }
__declspec(dllexport) int probeDeinitCount() { return deinitCount; }
}
