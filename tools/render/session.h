// One run of zorvalith-render: load the plug-in, check the command line against it, render
// every requested file and save the state.
#pragma once

#include "options.h"

#include <atomic>
#include <iosfwd>
#include <stdexcept>

namespace Render {

// The run was stopped from outside (a signal) before it finished; the message says which
// files were not written.
struct Interrupted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Carries out options; --list-parameters prints to out. Throws UsageError, FileError,
// VstHost::HostError or Interrupted once stop is set.
void runSession(const RenderOptions& options, const std::atomic<bool>& stop, std::ostream& out);

} // namespace Render
