#include "public.sdk/source/main/moduleentry.h"

namespace {
// Entries minus exits: a host may enter a module more than once.
int moduleEntryCount = 0;
} // namespace

bool InitDll()
{
  if (++moduleEntryCount == 1) return InitModule();
  return true;
}

bool ExitDll()
{
  if (moduleEntryCount <= 0) return false; // an exit without an entry
  if (--moduleEntryCount == 0) return DeinitModule();
  return true;
}
