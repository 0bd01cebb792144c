// Twelve delay lines whose outputs feed back into their inputs through a 12 x 12 matrix.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "delay.h"
#include "engineconstants.h"
#include "lcg32.h"
#include "linearsmoother.h"
#include "plannedreads.h"

namespace SomeDSP {

// The lines are independent lanes within a sample (the only coupling is the feedback, formed
// before them), so each step runs over all 12 lines at once; per line the arithmetic is exactly
// that of one Delay with its own time smoother. Aligned as a register of eight lanes, for the
// companion that runs it on them (feedbackdelaynetworkchunks.h).
class alignas(32) FeedbackDelayNetwork {
public:
  static constexpr size_t lineCount = 12;

  // sampleRate in Hz; maxTime in seconds is the capacity of every line. The lines' points go to
  // lineStorage, storageFor(sampleRate, maxTime) of them, which the caller keeps for the network.
  FeedbackDelayNetwork(float sampleRate, float maxTime, float* lineStorage)
    : lines(double(sampleRate), maxTime, lineStorage)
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
    // Row i accumulates over the columns j in order, from 0; all rows advance together, each
    // column's output spread from the register holding it.
    using namespace Lanes;
    const Float4 outputs[3] = {load(&lineOutput[0]), load(&lineOutput[4]), load(&lineOutput[8])};
    Float4 feedback[3] = {splat(0.0f), splat(0.0f), splat(0.0f)};
    addColumns(feedback, outputs, std::make_index_sequence<lineCount>());

    reads.next(lineTime, lines);
    return passThroughLines(x, feedback, reads.older(), reads.fraction());
  }

private:
  // Column j's part of every row, for the columns given.
  template <size_t... j>
  [[gnu::always_inline]] void addColumns(Lanes::Float4 (&rows)[3], const Lanes::Float4 (&outputs)[3],
                                         std::index_sequence<j...>) const
  {
    (addColumn<j>(rows, outputs), ...);
  }
  template <size_t j>
  [[gnu::always_inline]] void addColumn(Lanes::Float4 (&rows)[3], const Lanes::Float4 (&outputs)[3]) const
  {
    using namespace Lanes;
    const float* column = &weights[j * lineCount];
    const Float4 out = splatLane<j % width>(outputs[j / width]);
    rows[0] = rows[0] + load(&column[0]) * out;
    rows[1] = rows[1] + load(&column[4]) * out;
    rows[2] = rows[2] + load(&column[8]) * out;
  }

  // The lines' part of process, from the feedback and the read positions.
  [[gnu::always_inline]] float passThroughLines(float x, const Lanes::Float4 (&feedback)[3], const int32_t* older,
                                                const float* fraction)
  {
    using namespace Lanes;
    Float4 inputs[3];
#pragma GCC unroll 3
    for (size_t k = 0; k < 3; ++k) inputs[k] = (splat(x) + feedback[k]) * load(&inputGain[k * width]);
    lines.write(lines.points(), inputs);
    lines.prefetch(older);
    lines.advance();
    // The reads before any store, which might alias the lines' positions.
    Float4 outputs[3];
    lines.read(older, fraction, outputs);
#pragma GCC unroll 3
    for (size_t k = 0; k < 3; ++k) store(&lineOutput[k * width], outputs[k]);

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

  // Draws matrix, gains and line times (seconds, up to fdnTime scaled by k) for network k of 8;
  // the times glide as context says.
  void randomize(const SmoothingContext& context, Lcg32& rng, uint32_t k, double fdnTime)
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
      lineTime.push(context, i, float(fdnTime * fraction));
    }
    reads.replan();
  }

  // Pushes every line time again with its current target, for the new block length.
  void repushTimes(const SmoothingContext& context)
  {
    lineTime.repush(context);
    reads.replan();
  }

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

  DelayLines<lineCount> lines;
  SmootherLanes<lineCount> lineTime; // seconds
  float inputGain[lineCount];
  float lineOutput[lineCount];
  float weights[lineCount * lineCount]; // column-major, so that the rows advance together
  uint32_t matrixChanges = 0;           // counts the times the weights are set, for their copies
  PlannedReads<lineCount> reads;        // where the lines read, from the times
};

} // namespace SomeDSP
