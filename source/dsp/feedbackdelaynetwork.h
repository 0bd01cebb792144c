// Twelve delay lines whose outputs feed back into their inputs through a 12 x 12 matrix.
#pragma once

#include <cmath>
#include <cstdint>

#include "chunkedlines.h"
#include "delay.h"
#include "lcg32.h"
#include "linearsmoother.h"

namespace SomeDSP {

// The lines are independent lanes within a sample (the only coupling is the feedback, formed
// before them), so each step runs over all 12 lines at once; per line the arithmetic is exactly
// that of one Delay with its own time smoother.
class FeedbackDelayNetwork {
public:
  static constexpr size_t lineCount = 12;

  // sampleRate in Hz; maxTime in seconds is the capacity of every line. The lines' points go to
  // lineStorage where given (storageFor(sampleRate, maxTime) of them), else to a buffer of their
  // own.
  FeedbackDelayNetwork(const SmoothingContext& context, float sampleRate, float maxTime,
                       float* lineStorage = nullptr)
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
  // process with 256-bit lanes, giving the same bits; only on processors with AVX2.
  float processWide(float x);

  // A chunk of chunkLength samples on 256-bit lanes (AVX2), giving the bits of as many calls of
  // process: beginChunk, then chunkSample for every sample in order, then endChunk. The line
  // outputs come first where no line's delay reaches into the chunk's own writes. Where a few
  // short lines do, those step through the chunk sample by sample among the others; else a chunk
  // whose short lines reach in only from its third sample on takes its first samples at once.
  // Lines at full capacity are taken while their inputs stay bounded (chunkSample goes on sample
  // by sample from where that or the first samples stop). Otherwise beginChunk returns false and
  // changes nothing (always without AVX2), and the chunk's samples go through processWide instead.
  bool beginChunk();
  // Takes input x of sample m of the chunk and returns that sample's output.
  float chunkSample(size_t m, float x)
  {
    // Short lines read into the chunk from sample goodSamples on (which drops to 0 once the
    // chunk is left); lines at full capacity give their newer points only while their inputs
    // stay finite.
    if (m >= goodSamples || (fullInChunk && !(std::fabs(x) <= inputBound))) return lateSample(m, x);
    chunkInput[m] = x;
    return chunkSum[m];
  }
  void endChunk();
  // Lines stepping through the current chunk (one bit each), for tests and profiles.
  uint32_t steppingInChunk() const { return steppingLines; }

  // Silences the lines and restores the identity matrix and unit gains; line times keep gliding.
  void reset()
  {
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

    for (size_t i = 0; i < lineCount; ++i) {
      for (size_t j = 0; j < lineCount; ++j) {
        const uint32_t u = rng.next();
        setWeight(i, j, i == j ? (1.0f - g) - (unitDraw(u) - g) * 0.5f
                               : scaledDraw(u, minusTwoToMinus33));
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
  static constexpr float minusTwoToMinus33 = -0x1p-33f;
  static constexpr float sixtieth = 0.016666668f;      // 1/60 rounded to single precision
  static constexpr float gainScale = 3.8805108e-11f;   // 2^-32 / 6 rounded to single precision

  // A chunk that can take no more samples at once than this goes sample by sample.
  static constexpr size_t leastAhead = 2;
  // Inputs and feedback up to this size keep (input + feedback) * gain finite.
  static constexpr float inputBound = 1e30f;
  // A sample of stepping costs, for each stepping line, a matrix row from the first stepping line
  // on besides its write and read, and the output's sum from there: beyond this budget
  // (instructions, as is lineSteppingCost) the chunk goes through processWide more cheaply.
  static constexpr uint32_t steppingBudget = 200;
  static constexpr uint32_t lineSteppingCost = 24;
  // Whether the lines named (one bit each) may step through a chunk.
  static bool worthStepping(uint32_t lines);
  // Sample m of the chunk (input x) where it cannot come from the chunk's sums.
  float lateSample(size_t m, float x);
  // Steps sample m (input x) through the stepping lines and sums its line outputs.
  float stepSample(size_t m, float x);
  // Sets the stepping lines going at sample m.
  void startStepping(size_t m);
  // Ends the chunk after its first m samples, as if they had gone one by one, and takes sample m
  // (input x) and the rest of the chunk through processWide.
  float leaveChunk(size_t m, float x);
#if ZORVALITH_WIDE_LANES
  // The chunk's outputs and feedback from the line outputs read ahead and the ones before, with
  // their parts over the lines before split where a line from split on steps.
  template <size_t split> void sumsAhead();
  // sumsAhead<at>, for any split from this one on.
  template <size_t split = 0> void sumsAheadSplit(size_t at);
#endif
  // Every line's inputs over the chunk so far.
  void lineInputs(ChunkOf<lineCount>& inputs) const;
  // Whether the chunk's feedback of the rows named stays within inputBound.
  bool feedbackBounded(uint32_t rows) const;

  void setWeight(size_t row, size_t column, float w)
  {
    weights[column * lineCount + row] = w;
    for (float& lane : spreadWeights[column * lineCount + row]) lane = w;
  }

  const SmoothingContext* context;
  DelayLines<lineCount> lines;
  SmootherLanes<lineCount> lineTime; // seconds
  float inputGain[lineCount];
  float lineOutput[lineCount];
  float weights[lineCount * lineCount]; // column-major, so that the rows advance together
  // The same weights, each repeated along a chunk: a chunk's matrix product reads them whole.
  alignas(32) ChunkOf<lineCount * lineCount> spreadWeights;

#if ZORVALITH_WIDE_LANES
  LineChunk<lineCount> chunk;
#endif
  ChunkOf<lineCount> chunkOutput;   // line outputs of the chunk's samples
  ChunkOf<lineCount> chunkFeedback; // matrix products of the chunk's samples
  size_t goodSamples = chunkLength; // samples of the chunk whose outputs came ahead
  bool fullInChunk = false;         // some line at full capacity in the chunk
  bool left = false;                // the chunk's remaining samples go through processWide
  float chunkSum[chunkLength];      // network outputs
  float chunkInput[chunkLength] = {};
  // Lines that step through the chunk. The sums over the lines before the first of them come
  // ahead for the whole chunk; the stepping lines' rows and the network outputs go on from there
  // sample by sample.
  uint32_t steppingLines = 0;
  size_t firstStepping = lineCount;
  alignas(32) ChunkOf<lineCount> partialFeedback; // rows over the columns before firstStepping
  float partialSum[chunkLength];                  // outputs of the lines before firstStepping
  float steppedInput[lineCount];                  // each stepping line's latest input
  float steppedEarlier[lineCount];                // outputs of the sample before, from firstStepping
};

} // namespace SomeDSP
