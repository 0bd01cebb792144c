// zorvalith-render: plays the plug-in offline through its VST 3 interfaces into WAV files.
#include "audiofiles.h"
#include "options.h"
#include "session.h"

#include "error.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr int exitInterrupted = 130;

std::atomic<bool> stopRequested{false};

// The render stops at the next block and removes its unfinished files.
extern "C" void requestStop(int) { stopRequested.store(true, std::memory_order_relaxed); }

int fail(int status, const char* message)
{
  std::fprintf(stderr, "zorvalith-render: %s\n", message);
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  try {
    auto options = Render::parseOptions(argc, argv);
    if (options.help) {
      std::cout << Render::usage();
      return 0;
    }
    Render::runSession(options, stopRequested, std::cout);
    return 0;
  } catch (const Render::UsageError& error) {
    return fail(exitUsage, error.what());
  } catch (const Render::Interrupted& error) {
    return fail(exitInterrupted, error.what());
  } catch (const std::exception& error) {
    return fail(exitFailure, error.what());
  }
}
