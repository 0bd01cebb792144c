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

private:
  void clear();

  bool enabled;
  bool drawn = false;
  std::chrono::steady_clock::time_point lastDraw;
};

} // namespace Render
