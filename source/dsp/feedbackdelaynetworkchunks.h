// A FeedbackDelayNetwork on 256-bit lanes (AVX2): one sample at a time, or a chunk of samples at
// once. Both give the bits of the network's own process; the network keeps only what that needs,
// and this the chunk's state beside it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "chunkedlines.h"
#include "feedbackdelaynetwork.h"

namespace SomeDSP {

class FeedbackDelayNetworkChunks {
public:
  static constexpr size_t lineCount = FeedbackDelayNetwork::lineCount;

  // Runs network, which outlives this and is moved only with it.
  explicit FeedbackDelayNetworkChunks(FeedbackDelayNetwork& network) : theNetwork(network) {}

  // network.process with 256-bit lanes, giving the same bits; only on processors with AVX2.
  float process(float x);

  // A chunk of chunkLength samples on 256-bit lanes (AVX2), giving the bits of as many calls of
  // process: beginChunk, then chunkSample for every sample in order, then endChunk. The line
  // outputs come first where no line's delay reaches into the chunk's own writes. Where a few
  // short lines do, those go through the chunk sample by sample among the others; else a chunk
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
  // chunkSample for samples from to to - 1 in order, inputs[m] and outputs[m] sample m's: where
  // the inputs are known ahead, the lines by sample go through them in one call.
  void chunkSamples(size_t from, size_t to, const float* inputs, float* outputs);
  void endChunk();
  // Of a chunk begun: whether every output came ahead, and whether chunkSample then returns that
  // sample's chunkSums() at every sample for these inputs of the chunk's samples, or for any
  // (where some line is at full capacity, not for an input beyond the bound). Then
  // takeChunkInputs may hand the inputs over at once, after the chunk's samples, in place of
  // chunkSample.
  bool sumsAhead() const { return (goodSamples == chunkLength) & (bySampleLines == 0); } // without a branch
  bool takesAnyInput() const { return !fullInChunk; }
  // Of a chunk begun: the first samples whose outputs came ahead (chunkSums() there), for the
  // inputs takesInputs would take.
  size_t samplesAhead() const { return goodSamples; }
  bool takesInputs(const float* inputs) const
  {
    if (fullInChunk)
      for (size_t m = 0; m < chunkLength; ++m)
        if (!(std::fabs(inputs[m]) <= inputBound)) return false;
    return true;
  }
  const float* chunkSums() const { return chunkSum; }
  void takeChunkInputs(const float* inputs) { std::memcpy(chunkInput, inputs, sizeof chunkInput); } // inlined
#if ZORVALITH_WIDE_LANES
  // The same from a register of them.
  ZORVALITH_WIDE_INLINE void takeChunkInputs(WideLanes::Float8 inputs) { WideLanes::store(chunkInput, inputs); }
#endif
  // Lines going sample by sample through the current chunk (one bit each), for tests and profiles.
  uint32_t linesBySampleInChunk() const { return bySampleLines; }

private:
  // A chunk that can take no more samples at once than this goes sample by sample.
  static constexpr size_t leastGoodSamples = 2;
  // Inputs and feedback up to this size keep (input + feedback) * gain finite.
  static constexpr float inputBound = 1e30f;
  // A sample costs, for each line that goes by sample, a matrix row from the first of them
  // on besides its write and read, and the output's sum from there: beyond this budget
  // (instructions, as is lineBySampleCost) the chunk goes through process more cheaply.
  static constexpr uint32_t bySampleBudget = 200;
  static constexpr uint32_t lineBySampleCost = 24;
  // Whether the lines named (one bit each) may go through a chunk sample by sample.
  static bool worthGoingBySample(uint32_t lines);
  // Full lines, a few first samples and a few lines by sample are taken.
  static constexpr ChunkPolicy chunkPolicy{true, leastGoodSamples, worthGoingBySample};
  // Sample m of the chunk (input x) where it cannot come from the chunk's sums.
  float lateSample(size_t m, float x);
  // Sample m (input x) through the lines that go by sample, and the sum of its line outputs.
  float sampleWithLinesBySample(size_t m, float x);
  // Sets the lines that go by sample going at sample m.
  void startLinesBySample(size_t m);
#if ZORVALITH_WIDE_LANES
  // Where only line firstBySample goes by sample, within the ring: sample m (from goodSamples on),
  // input x, as lateSample; and samples from to to - 1 (at least one), inputs[m - from] and
  // outputs[m - from] sample m's, as chunkSamples.
  float alongOneLine(size_t m, float x);
  void alongOneLine(size_t from, size_t to, const float* inputs, float* outputs);
  // Their work for line i.
  template <size_t i> struct OneLineAlong;
  // Their work for each line i.
  template <size_t... i> static constexpr auto alongEachLine(std::index_sequence<i...>);
#endif
  // Ends the chunk after its first m samples, as if they had gone one by one, and takes sample m
  // (input x) and the rest of the chunk through process.
  float leaveChunk(size_t m, float x);
#if ZORVALITH_WIDE_LANES
  // The chunk's outputs and feedback from the line outputs read ahead and the ones before, with
  // their parts over the lines before split where a line from split on steps.
  template <size_t split> void sumsAhead();
  // sumsAhead<split>, for any split below lineCount.
  void sumsAheadSplit(size_t split);
  // sumsAhead<split> of chunks (out of line, named in profiles), and that for each split.
  template <size_t split> static void sumsAheadOf(FeedbackDelayNetworkChunks& chunks);
  template <size_t... split> static constexpr auto sumsAheadEach(std::index_sequence<split...>);
#endif
  // Every line's inputs over the chunk so far.
  void lineInputs(ChunkOf<lineCount>& inputs) const;
  // Whether the chunk's feedback of the rows named stays within inputBound.
  bool feedbackBounded(uint32_t rows) const;
  // The network's weights spread along a chunk, where they changed since they last were.
  void spreadWeightsIfChanged()
  {
    if (!spread || spreadChanges != theNetwork.matrixChanges) spreadWeights();
  }
  void spreadWeights();

  // The methods take it into a local reference first: the lanes' stores may alias any member,
  // and a local stays in its register.
  FeedbackDelayNetwork& theNetwork;
  // The network's weights, of rows 2p and 2p + 1 of column j at [j * rowPairs + p], each repeated
  // along half a chunk (the former's in lanes 0 to 3): a chunk's matrix product reads them whole,
  // each twice, once for either half of the chunk's samples. Half a chunk keeps them all in the
  // first-level cache beside the other networks'.
  static constexpr size_t rowPairs = lineCount / 2;
  alignas(32) ChunkOf<lineCount * rowPairs> weightsAlongHalfChunk;
  uint32_t spreadChanges = 0; // the network's matrixChanges when they were spread
  bool spread = false;        // whether they ever were

#if ZORVALITH_WIDE_LANES
  LineChunk<lineCount> chunk;
#endif
  ChunkOf<lineCount> chunkOutput;   // line outputs of the chunk's samples
  ChunkOf<lineCount> chunkFeedback; // matrix products of the chunk's samples, middle pairs swapped
  size_t goodSamples = chunkLength; // samples of the chunk whose outputs came ahead
  bool fullInChunk = false;         // some line at full capacity in the chunk
  bool left = false;                // the chunk's remaining samples go through process
  float chunkSum[chunkLength];      // network outputs
  float chunkInput[chunkLength] = {};
  // Lines that go sample by sample through the chunk. The sums over the lines before the first of
  // them come ahead for the whole chunk; their rows and the network outputs go on from there
  // sample by sample.
  uint32_t bySampleLines = 0;
  size_t firstBySample = lineCount;
  bool oneLineWithinRing = false; // one line by sample, whose writes and reads stay clear of the ring's end
  alignas(32) ChunkOf<lineCount> partialFeedback; // rows over the columns before firstBySample, so too
  float partialSum[chunkLength];                  // outputs of the lines before firstBySample
  float bySampleInput[lineCount];                 // each line's latest input, by sample
};

} // namespace SomeDSP
