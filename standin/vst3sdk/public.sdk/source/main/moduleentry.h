// Module entry points shared by every platform, and the hooks that the plug-in defines.
//
// The platform's own entry (linuxmain.cpp here, dllmain.cpp on Windows) records where the module
// lives. InitDll/ExitDll, which Windows hosts call and ModuleEntry/ModuleExit call on Linux, run
// the hooks on the first entry and on the last exit.
#pragma once

#include "pluginterfaces/base/fplatform.h"

// Defined by the plug-in: set up and tear down module-wide state. False fails the load.
bool InitModule();
bool DeinitModule();

extern "C" {
SMTG_EXPORT_SYMBOL bool InitDll();
SMTG_EXPORT_SYMBOL bool ExitDll();
#if SMTG_OS_LINUX
// Called by Linux hosts right after loading the shared object and before unloading it.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
#endif
}

// Recorded by the platform's entry on the first entry: the handle the host loaded the module
// with, and the directory of the module's file up to and including the last '/' (on Windows,
// the last backslash, in UTF-16).
extern void* moduleHandle;
#if SMTG_OS_LINUX
extern char gPath[];
#elif SMTG_OS_WINDOWS
extern wchar_t gPath[];
#endif
