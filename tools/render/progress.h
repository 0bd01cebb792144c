// A progress line on standard error, drawn only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Render {

class TerminalProgress {
public:
  TerminalProgress();
  // Clears the line if one was drawn.
  ~TerminalProgress();

  // Shows label with the fraction done; redraws a few times a second at most.
  void show(const std::string& label, std::int64_t done, std::int64_t total);
  // Shows the seeds of a pack done so far, seeds per second since this object was made and the
  // time left at that speed; redraws a few times a second at most.
  void showSeeds(std::int64_t done, std::int64_t total);

private:
  void draw(const std::string& line, bool finished);
  void clear();

  bool enabled;
  bool drawn = false;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastDraw;
};

// "12 s", "3 min 05 s", "2 h 10 min": a time left, to the second.
std::string durationText(double seconds);

} // namespace Render
