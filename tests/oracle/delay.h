// Delay line with half-sample resolution: two stored points per input sample, read linearly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Oracle {

class Delay {
public:
  // sampleRate in Hz; time and maxTime in seconds (maxTime fixes the capacity for good).
  Delay(double sampleRate, float time, float maxTime)
    : rate(float(sampleRate + sampleRate)), buffer(capacityFor(rate * maxTime), 0.0f)
  {
    setTime(time);
    reset();
  }

  // Sets the delay in seconds; beyond the capacity it holds the capacity, negative or NaN give 0.
  void setTime(float seconds)
  {
    const float points = seconds * rate;
    const float longest = float(buffer.size() - 1);
    float s = longest < points ? longest : points;
    if (!(s > 0.0f)) s = 0.0f;
    const auto whole = uint64_t(s);
    fraction = s - float(whole);
    readIndex = (writeIndex + buffer.size() - whole) % buffer.size();
  }

  // Writes one input sample and returns the delayed sample.
  float process(float x)
  {
    buffer[writeIndex] = x - (x - previous) * 0.5f; // midpoint towards the previous input
    writeIndex = wrap(writeIndex + 1);
    buffer[writeIndex] = x;
    writeIndex = wrap(writeIndex + 1);
    previous = x;

    const uint64_t older = readIndex;
    const uint64_t newer = wrap(older + 1);
    readIndex = wrap(newer + 1);
    return buffer[newer] - (buffer[newer] - buffer[older]) * fraction;
  }

  // Silences the line; the read and write positions stay.
  void reset()
  {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    previous = 0.0f;
  }

  // Number of stored points.
  size_t size() const { return buffer.size(); }

private:
  static constexpr uint64_t largestSize = 2147483647;

  // One point more than the capacity in points, so a full-length delay still fits behind the write.
  static size_t capacityFor(float points)
  {
    if (!(points > 0.0f)) return 1;
    if (points >= float(largestSize)) return largestSize;
    const auto n = uint64_t(points);
    return n < largestSize ? n + 1 : largestSize;
  }

  uint64_t wrap(uint64_t index) const { return index >= buffer.size() ? 0 : index; }

  float rate;           // stored points per second
  float fraction = 0;   // fractional part of the delay, points
  float previous = 0;   // last input
  uint64_t writeIndex = 0;
  uint64_t readIndex = 0;
  std::vector<float> buffer;
};

} // namespace Oracle
