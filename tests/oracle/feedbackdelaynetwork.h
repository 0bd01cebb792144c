// Twelve delay lines whose outputs feed back into their inputs through a 12 x 12 matrix.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "delay.h"
#include "linearsmoother.h"
#include "sharedunits.h"

namespace Oracle {

class FeedbackDelayNetwork {
public:
  static constexpr size_t lineCount = 12;

  // sampleRate in Hz; maxTime in seconds is the capacity of every line.
  FeedbackDelayNetwork(const SmoothingContext& context, float sampleRate, float maxTime)
  {
    lines.reserve(lineCount);
    lineTime.reserve(lineCount);
    for (size_t i = 0; i < lineCount; ++i) {
      lines.emplace_back(double(sampleRate), maxTime, maxTime);
      lineTime.emplace_back(context, 1.0f);
    }
    reset();
  }

  // Feeds one sample in and returns the sum of the 12 line outputs.
  float process(float x)
  {
    for (size_t i = 0; i < lineCount; ++i) {
      const float* row = &matrix[i * lineCount];
      float sum = 0.0f;
      for (size_t j = 0; j < lineCount; ++j) sum += row[j] * lineOutput[j];
      feedback[i] = sum;
    }

    float output = 0.0f;
    for (size_t i = 0; i < lineCount; ++i) {
      lines[i].setTime(lineTime[i].process());
      lineOutput[i] = lines[i].process((x + feedback[i]) * inputGain[i]);
      output += lineOutput[i];
    }
    return output;
  }

  // Silences the lines and restores the identity matrix and unit gains; line times keep gliding.
  void reset()
  {
    for (auto& line : lines) line.reset();
    inputGain.fill(1.0f);
    feedback.fill(0.0f);
    lineOutput.fill(0.0f);
    matrix.fill(0.0f);
    for (size_t i = 0; i < lineCount; ++i) matrix[i * lineCount + i] = 1.0f;
  }

  // Draws matrix, gains and line times (seconds, up to fdnTime scaled by k) for network k of 8.
  void randomize(Lcg32& rng, uint32_t k, double fdnTime)
  {
    const float g = float(k + 1) * 0.125f; // position in the cascade, 1/8 .. 1
    const float timeSpread = ::powf(g + g, 0.8f);
    using namespace SomeDSP::EngineConstants;

    for (size_t i = 0; i < lineCount; ++i) {
      for (size_t j = 0; j < lineCount; ++j) {
        const uint32_t u = rng.next();
        matrix[i * lineCount + j] = i == j ? (1.0f - g) - (unitDraw(u) - g) * 0.5f : scaledDraw(u, minusTwoToMinus33);
      }

      const bool negative = unitDraw(rng.next()) >= 0.5f;
      const float offset = negative ? -sixtieth : sixtieth;
      const float scale = negative ? -gainScale : gainScale;
      inputGain[i] = scaledDraw(rng.next(), scale) + offset;

      const double fraction = double(unitDraw(rng.next()) * timeSpread);
      lineTime[i].push(float(fdnTime * fraction));
    }
  }

  // Pushes every line time again with its current target, for the new block length.
  void repushTimes()
  {
    for (auto& time : lineTime) time.repush();
  }

  // Weight of line column's output in line row's feedback.
  float weight(size_t row, size_t column) const { return matrix[row * lineCount + column]; }
  // Gain applied to line i's input.
  float lineGain(size_t i) const { return inputGain[i]; }
  // Delay time line i glides towards, seconds.
  float lineTimeTarget(size_t i) const { return lineTime[i].getTarget(); }

private:
  std::vector<Delay> lines;
  std::vector<LinearSmoother> lineTime; // seconds
  std::array<float, lineCount> inputGain{};
  std::array<float, lineCount> feedback{};
  std::array<float, lineCount> lineOutput{};
  std::array<float, lineCount * lineCount> matrix{}; // row-major: row i weighs line i's feedback
};

} // namespace Oracle
