// A FeedbackDelayNetwork on 256-bit lanes (AVX2): one sample at a time, or a chunk of samples at
// once. Both give the bits of the network's own process; the network keeps only what that needs,
// and this the chunk's state beside it.
#pragma once

#include <cmath>
#include <cstdint>

#include "chunkedlines.h"
#include "feedbackdelaynetwork.h"

namespace SomeDSP {

class FeedbackDelayNetworkChunks {
public:
  static constexpr size_t lineCount = FeedbackDelayNetwork::lineCount;

  // Runs network, which outlives this and is moved only with it.
  explicit FeedbackDelayNetworkChunks(FeedbackDelayNetwork& network) : network(network) {}

  // network.process with 256-bit lanes, giving the same bits; only on processors with AVX2.
  float process(float x);

  // A chunk of chunkLength samples on 256-bit lanes (AVX2), giving the bits of as many calls of
  // process: beginChunk, then chunkSample for every sample in order, then endChunk. The line
  // outputs come first where no line's delay reaches into the chunk's own writes. Where a few
  // short lines do, those step through the chunk sample by sample among the others; else a chunk
  // whose short lines reach in only from its third sample on takes its first samples at once.
  // Lines at full capacity are taken while their inputs stay bounded (chunkSample goes on sample
  // by sample from where that or the first samples stop). Otherwise beginChunk returns false and
  // changes nothing (always without AVX2), and the chunk's samples go through process instead.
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

private:
  // A chunk that can take no more samples at once than this goes sample by sample.
  static constexpr size_t leastAhead = 2;
  // Inputs and feedback up to this size keep (input + feedback) * gain finite.
  static constexpr float inputBound = 1e30f;
  // A sample of stepping costs, for each stepping line, a matrix row from the first stepping line
  // on besides its write and read, and the output's sum from there: beyond this budget
  // (instructions, as is lineSteppingCost) the chunk goes through process more cheaply.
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
  // (input x) and the rest of the chunk through process.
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
  // The network's weights spread along a chunk, where they changed since they last were.
  void spreadWeightsIfChanged()
  {
    if (!spread || spreadChanges != network.matrixChanges) spreadWeights();
  }
  void spreadWeights();

  FeedbackDelayNetwork& network;
  // The network's weights, each repeated along a chunk: a chunk's matrix product reads them whole.
  alignas(32) ChunkOf<lineCount * lineCount> weightsAlongChunk;
  uint32_t spreadChanges = 0; // the network's matrixChanges when they were spread
  bool spread = false;        // whether they ever were

#if ZORVALITH_WIDE_LANES
  LineChunk<lineCount> chunk;
#endif
  ChunkOf<lineCount> chunkOutput;   // line outputs of the chunk's samples
  ChunkOf<lineCount> chunkFeedback; // matrix products of the chunk's samples
  size_t goodSamples = chunkLength; // samples of the chunk whose outputs came ahead
  bool fullInChunk = false;         // some line at full capacity in the chunk
  bool left = false;                // the chunk's remaining samples go through process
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
