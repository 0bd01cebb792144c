/*
 * Redraws one terminal line in place by returning to its start and erasing it. The drawn flag
 * tells show whether to throttle and clear whether there is anything to erase.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace Render {

namespace {
constexpr auto redrawInterval = std::chrono::milliseconds(100);
}

TerminalProgress::TerminalProgress() : enabled(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() { clear(); }

void TerminalProgress::show(const std::string& label, std::int64_t done, std::int64_t total)
{
  if (!enabled)
    return;
  auto now = std::chrono::steady_clock::now();
  // The first call and the one that reaches total ignore the interval, so 100% is shown.
  if (drawn && done < total && now - lastDraw < redrawInterval)
    return;
  lastDraw = now;
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  std::fprintf(stderr, "\r\033[Krendering %s %3d%%", label.c_str(), percent);
  std::fflush(stderr);
  drawn = true;
}

void TerminalProgress::clear()
{
  if (!drawn)
    return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn = false;
}

} // namespace Render
