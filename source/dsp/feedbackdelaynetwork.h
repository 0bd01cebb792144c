// Twelve delay lines whose outputs feed back into their inputs through a 12 x 12 matrix.
#pragma once

#include <cmath>
#include <cstdint>

#include "delay.h"
#include "engineconstants.h"
#include "lcg32.h"
#include "linearsmoother.h"

namespace SomeDSP {

// The lines are independent lanes within a sample (the only coupling is the feedback, formed
// before them), so each step runs over all 12 lines at once; per line the arithmetic is exactly
// that of one Delay with its own time smoother. Aligned as a register of eight lanes, for the
// companion that runs it on them (feedbackdelaynetworkchunks.h).
class alignas(32) FeedbackDelayNetwork {
public:
  static constexpr size_t lineCount = 12;

  // sampleRate in Hz; maxTime in seconds is the capacity of every line. The lines' points go to
  // lineStorage where given (storageFor(sampleRate, maxTime) of them), else to a buffer of their
  // own.
  FeedbackDelayNetwork(const SmoothingContext& context, float sampleRate, float maxTime, float* lineStorage = nullptr)
    : context(&context), lines(double(sampleRate), maxTime, lineStorage)
  {
    for (size_t i = 0; i < lineCount; ++i) lineTime.reset(i, 1.0f);
    reset();
  }

  // Points that the lines of a network store.
  static size_t storageFor(float sampleRate, float maxTime)
  {
    return DelayLines<lineCount>::pointsFor(double(sampleRate), maxTime);
  }

  // Feeds one sample in and returns the sum of the 12 line outputs.
  float process(float x)
  {
    // Row i accumulates over the columns j in order, from 0; all rows advance together.
    using namespace Lanes;
    Float4 sum0 = splat(0.0f), sum1 = sum0, sum2 = sum0;
    for (size_t j = 0; j < lineCount; ++j) {
      const float* column = &weights[j * lineCount];
      const Float4 out = splat(lineOutput[j]);
      sum0 = sum0 + load(&column[0]) * out;
      sum1 = sum1 + load(&column[4]) * out;
      sum2 = sum2 + load(&column[8]) * out;
    }
    float feedback[lineCount];
    store(&feedback[0], sum0);
    store(&feedback[4], sum1);
    store(&feedback[8], sum2);

    lineTime.process();
    int32_t older[lineCount];
    float fraction[lineCount];
    lines.locate(lineTime.value, older, fraction);
    return passThroughLines(x, feedback, older, fraction);
  }

private:
  // The lines' part of process, from the feedback and the read positions.
  float passThroughLines(float x, const float* feedback, const int32_t* older, const float* fraction)
  {
    using namespace Lanes;
    const auto at = lines.points();
    for (size_t i = 0; i < lineCount; i += width)
      lines.write(i, at, (splat(x) + load(&feedback[i])) * load(&inputGain[i]));
    lines.prefetch(older);
    lines.advance();
    for (size_t i = 0; i < lineCount; i += width)
      store(&lineOutput[i], lines.read(i, loadInt(&older[i]), load(&fraction[i])));

    float output = 0.0f;
    for (size_t i = 0; i < lineCount; ++i) output += lineOutput[i];
    return output;
  }

public:
  // Silences the lines and restores the identity matrix and unit gains; line times keep gliding.
  void reset()
  {
    ++matrixChanges;
    lines.reset();
    for (size_t i = 0; i < lineCount; ++i) {
      inputGain[i] = 1.0f;
      lineOutput[i] = 0.0f;
      for (size_t j = 0; j < lineCount; ++j) setWeight(i, j, i == j ? 1.0f : 0.0f);
    }
  }

  // Draws matrix, gains and line times (seconds, up to fdnTime scaled by k) for network k of 8.
  void randomize(Lcg32& rng, uint32_t k, double fdnTime)
  {
    const float g = float(k + 1) * 0.125f; // position in the cascade, 1/8 .. 1
    const float timeSpread = ::powf(g + g, 0.8f);
    using namespace EngineConstants;
    ++matrixChanges;

    for (size_t i = 0; i < lineCount; ++i) {
      for (size_t j = 0; j < lineCount; ++j) {
        const uint32_t u = rng.next();
        setWeight(i, j, i == j ? (1.0f - g) - (unitDraw(u) - g) * 0.5f : scaledDraw(u, minusTwoToMinus33));
      }

      const bool negative = unitDraw(rng.next()) >= 0.5f;
      const float offset = negative ? -sixtieth : sixtieth;
      const float scale = negative ? -gainScale : gainScale;
      inputGain[i] = scaledDraw(rng.next(), scale) + offset;

      const double fraction = double(unitDraw(rng.next()) * timeSpread);
      lineTime.push(*context, i, float(fdnTime * fraction));
    }
  }

  // Pushes every line time again with its current target, for the new block length.
  void repushTimes() { lineTime.repush(*context); }

  // Weight of line column's output in line row's feedback.
  float weight(size_t row, size_t column) const { return weights[column * lineCount + row]; }
  // Gain applied to line i's input.
  float lineGain(size_t i) const { return inputGain[i]; }
  // Delay time line i glides towards, seconds.
  float lineTimeTarget(size_t i) const { return lineTime.target[i]; }

private:
  void setWeight(size_t row, size_t column, float w) { weights[column * lineCount + row] = w; }

  // The 256-bit lanes and chunks beside process (feedbackdelaynetworkchunks.h).
  friend class FeedbackDelayNetworkChunks;

  const SmoothingContext* context;
  DelayLines<lineCount> lines;
  SmootherLanes<lineCount> lineTime; // seconds
  float inputGain[lineCount];
  float lineOutput[lineCount];
  float weights[lineCount * lineCount]; // column-major, so that the rows advance together
  uint32_t matrixChanges = 0;           // counts the times the weights are set, for their copies
};

} // namespace SomeDSP
