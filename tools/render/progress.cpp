/*
 * Keeps one status line on standard error, rewriting it in place and erasing it when the object
 * goes away. Both show methods return at once unless standard error is a terminal; otherwise they
 * build the text and hand it to draw, which drops updates that come too soon. There is no locking,
 * so calls must not overlap.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Render {

namespace {
constexpr auto redrawInterval = std::chrono::milliseconds(100);

std::string twoDigits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }
} // namespace

std::string durationText(double seconds)
{
  // Rounding up comes before the unit is chosen, so 59.2 becomes 60 and reads 1 min 00 s.
  auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60)
    return std::to_string(whole) + " s";
  if (whole < 3600)
    return std::to_string(whole / 60) + " min " + twoDigits(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + twoDigits(whole / 60 % 60) + " min";
}

TerminalProgress::TerminalProgress()
  : enabled(isatty(STDERR_FILENO) == 1), started(std::chrono::steady_clock::now())
{
}

TerminalProgress::~TerminalProgress() { clear(); }

void TerminalProgress::show(const std::string& label, std::int64_t done, std::int64_t total)
{
  if (!enabled)
    return;
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  char text[16];
  std::snprintf(text, sizeof(text), " %3d%%", percent);
  draw("rendering " + label + text, done >= total);
}

void TerminalProgress::showSeeds(std::int64_t done, std::int64_t total)
{
  if (!enabled)
    return;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string line = "rendering seeds: " + std::to_string(done) + "/" + std::to_string(total) + " done";
  // There is no speed before the first seed is done. With 10 of 40 done in 5 s, this gives 2.0
  // seeds/s and 15 s left.
  if (done > 0 && elapsed > 0) {
    double perSecond = static_cast<double>(done) / elapsed;
    char speed[32];
    std::snprintf(speed, sizeof(speed), ", %.1f seeds/s", perSecond);
    line += speed;
    if (done < total)
      line += ", " + durationText(static_cast<double>(total - done) / perSecond) + " left";
  }
  draw(line, done >= total);
}

void TerminalProgress::draw(const std::string& line, bool finished)
{
  auto now = std::chrono::steady_clock::now();
  // The first and the finished line skip the limit, so the final count appears even right after
  // another update.
  if (drawn && !finished && now - lastDraw < redrawInterval)
    return;
  lastDraw = now;
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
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
