// FeedbackDelayNetwork::process on 256-bit lanes (AVX2, no FMA): rows 0 to 7 and lines 0 to 7 in
// one register (matrix, time smoothers, read positions, writes and reads), the rest in four-lane
// steps as in process. Every lane operation is the scalar one, with the compare predicates of the
// four-lane code, so the bits are the same. Built only for x86-64; the engine calls it when the
// processor reports AVX2.
#include "feedbackdelaynetworkchunks.h"

#include <array>

#include "widelanes.h"

#if ZORVALITH_WIDE_LANES

namespace SomeDSP {

ZORVALITH_WIDE float FeedbackDelayNetworkChunks::process(float x)
{
  using namespace WideLanes;
  FeedbackDelayNetwork& network = theNetwork;
  // Row i accumulates over the columns j in order, from 0, as in process: rows 0 to 7 on eight
  // lanes, 8 to 11 on four.
  Float8 sumLow = splat(0.0f);
  Lanes::Float4 sumHigh = Lanes::splat(0.0f);
#pragma GCC unroll 12
  for (size_t j = 0; j < lineCount; ++j) {
    const float* column = &network.weights[j * lineCount];
    sumLow = sumLow + load(&column[0]) * splat(network.lineOutput[j]);
    sumHigh = sumHigh + Lanes::load(&column[8]) * Lanes::splat(network.lineOutput[j]);
  }
  float feedback[lineCount];
  Lanes::store(&feedback[8], sumHigh);

  // Lines 0 to 7: time smoothers and read positions as in SmootherLanes and DelayLines::locate.
  const __m256 times = glide(network.lineTime.value, network.lineTime.target, network.lineTime.step);
  network.lineTime.process(8);

  const auto g = network.lines.geometry();
  int32_t older[lineCount];
  float fraction[lineCount];
  const Int8 olderLow{locate(g, times, fraction)};
  const Float8 fractionLow = load(fraction);
  store(older, olderLow);
  network.lines.locate(8, network.lineTime.value, older, fraction);

  // Lines 0 to 7 written as in DelayLines::write: the midpoint, then the input.
  const auto at = network.lines.points();
  const size_t stride = network.lines.lineSize();
  float* const line = network.lines.storage();
  float* const last = network.lines.lastInputs();
  const Float8 in = (splat(x) + sumLow) * load(network.inputGain);
  const Float8 mid = in - (in - load(last)) * splat(0.5f);
  store(last, in);
  if (at.second == at.first + 1) {
    const Float8 low = interleaveLow(mid, in);   // lines 0, 1 | 4, 5
    const Float8 high = interleaveHigh(mid, in); // lines 2, 3 | 6, 7
    float* p = line + at.first;
    Lanes::storePairs(p, p + stride, lowHalf(low));
    Lanes::storePairs(p + 2 * stride, p + 3 * stride, lowHalf(high));
    Lanes::storePairs(p + 4 * stride, p + 5 * stride, highHalf(low));
    Lanes::storePairs(p + 6 * stride, p + 7 * stride, highHalf(high));
  } else { // the pair wraps around the ring
    float m[width], v[width];
    store(m, mid);
    store(v, in);
    for (size_t k = 0; k < width; ++k) {
      line[k * stride + size_t(at.first)] = m[k];
      line[k * stride + size_t(at.second)] = v[k];
    }
  }
  network.lines.write(8, at, (Lanes::splat(x) + Lanes::load(&feedback[8])) * Lanes::load(&network.inputGain[8]));
  network.lines.prefetch(older);
  network.lines.advance();

  // Lines 0 to 7 read as in DelayLines::read.
  if (!anyEqual(olderLow, splat(g.size - 1))) {
    const float* p = line;
    const Float8 ac = halves(Lanes::loadPairs(p + older[0], p + stride + older[1]),
                             Lanes::loadPairs(p + 4 * stride + older[4], p + 5 * stride + older[5]));
    const Float8 bd = halves(Lanes::loadPairs(p + 2 * stride + older[2], p + 3 * stride + older[3]),
                             Lanes::loadPairs(p + 6 * stride + older[6], p + 7 * stride + older[7]));
    const Float8 olderPoints = evenLanes(ac, bd);
    const Float8 newerPoints = oddLanes(ac, bd);
    store(network.lineOutput, newerPoints - (newerPoints - olderPoints) * fractionLow);
  } else { // some pair wraps around the ring
    for (size_t i = 0; i < width; ++i) network.lineOutput[i] = network.lines.read(i, older[i], fraction[i]);
  }
  Lanes::store(&network.lineOutput[8], network.lines.read(8, Lanes::loadInt(&older[8]), Lanes::load(&fraction[8])));

  float output = 0.0f;
#pragma GCC unroll 12
  for (size_t i = 0; i < lineCount; ++i) output += network.lineOutput[i];
  return output;
}

namespace {

// Every line's inputs over the chunk from the network's inputs and the lines' feedback and gain,
// line by line: (x + feedback) * gain, as in process. The feedback comes with the middle pairs of
// samples swapped (as the reads' loads leave them), so x is taken so too, and the inputs are
// formed so before they are put in sample order (the same bits lane by lane).
struct LineInputs {
  WideLanes::Float8 x;
  const ChunkOf<FeedbackDelayNetwork::lineCount>& feedback;
  const float* gain;
  ZORVALITH_WIDE LineInputs(const float* inputs, const ChunkOf<FeedbackDelayNetwork::lineCount>& feedback,
                            const float* gain)
    : x(WideLanes::middlePairsSwapped(WideLanes::load(inputs))), feedback(feedback), gain(gain)
  {}
  ZORVALITH_WIDE WideLanes::Float8 inLoadOrder(size_t i) const
  {
    using namespace WideLanes;
    return (x + load(feedback[i])) * splat(gain[i]);
  }
  ZORVALITH_WIDE WideLanes::Float8 operator()(size_t i) const { return WideLanes::middlePairsSwapped(inLoadOrder(i)); }
};

// The twelve rows of a chunk's matrix product in pairs: rows 2p and 2p + 1 of the samples in the
// low half of the lanes in low[p] (row 2p's in its low half), of the high half in high[p]. One
// weight operand (weightsAlongHalfChunk) then serves both rows of a pair over half the samples,
// and every row still accumulates its products over the columns in order, lane by lane the same.
struct RowPairs {
  static constexpr size_t lineCount = FeedbackDelayNetwork::lineCount;
  static constexpr size_t pairs = lineCount / 2;
  WideLanes::Float8 low[pairs], high[pairs];

  // Rows of zeros, or the rows given.
  ZORVALITH_WIDE_INLINE RowPairs()
  {
    for (size_t p = 0; p < pairs; ++p) low[p] = high[p] = WideLanes::splat(0.0f);
  }
  ZORVALITH_WIDE_INLINE explicit RowPairs(const ChunkOf<lineCount>& rows)
  {
    using namespace WideLanes;
#pragma GCC unroll 6
    for (size_t p = 0; p < pairs; ++p) {
      const Float8 even = loadAligned(rows[2 * p]), odd = loadAligned(rows[2 * p + 1]);
      low[p] = lowHalves(even, odd);
      high[p] = highHalves(even, odd);
    }
  }
  // Each row plus its weight of a column times the column (a line's outputs one sample earlier,
  // each half of them in both halves), the weights of the column's row pairs from weights on.
  ZORVALITH_WIDE_INLINE void add(const float (*weights)[chunkLength], WideLanes::HalvesInBoth column)
  {
    using namespace WideLanes;
#pragma GCC unroll 6
    for (size_t p = 0; p < pairs; ++p) {
      const Float8 weight = loadAligned(weights[p]);
      low[p] = low[p] + weight * column.low;
      high[p] = high[p] + weight * column.high;
    }
    // Column by column (the twelve rows, the column's two halves and a weight fill 15 registers),
    // not every column's halves first.
    for (size_t p = 0; p < pairs; ++p) {
      formedHere(low[p]);
      formedHere(high[p]);
    }
  }
  ZORVALITH_WIDE_INLINE void store(ChunkOf<lineCount>& rows) const
  {
    using namespace WideLanes;
#pragma GCC unroll 6
    for (size_t p = 0; p < pairs; ++p) {
      WideLanes::store(rows[2 * p], lowHalves(low[p], high[p]));
      WideLanes::store(rows[2 * p + 1], highHalves(low[p], high[p]));
    }
  }
};

// acc plus term(j) for j from first to 11, added in that order: the ordered sums over the lines
// taken up where the lines before first left them.
template <typename Term> ZORVALITH_WIDE inline float addFrom(size_t first, float acc, Term&& term)
{
  static_assert(FeedbackDelayNetwork::lineCount == 12);
  switch (first) {
  case 0: acc = acc + term(0); [[fallthrough]];
  case 1: acc = acc + term(1); [[fallthrough]];
  case 2: acc = acc + term(2); [[fallthrough]];
  case 3: acc = acc + term(3); [[fallthrough]];
  case 4: acc = acc + term(4); [[fallthrough]];
  case 5: acc = acc + term(5); [[fallthrough]];
  case 6: acc = acc + term(6); [[fallthrough]];
  case 7: acc = acc + term(7); [[fallthrough]];
  case 8: acc = acc + term(8); [[fallthrough]];
  case 9: acc = acc + term(9); [[fallthrough]];
  case 10: acc = acc + term(10); [[fallthrough]];
  case 11: acc = acc + term(11); [[fallthrough]];
  default: return acc;
  }
}

} // namespace

template <size_t split> ZORVALITH_WIDE_INLINE void FeedbackDelayNetworkChunks::sumsAhead()
{
  using namespace WideLanes;
  FeedbackDelayNetwork& network = theNetwork;
  // Each sample's output sums its line outputs in line order, from 0.
  Float8 sum = splat(0.0f);
#pragma GCC unroll 12
  for (size_t i = 0; i < lineCount; ++i) {
    if (i == split) store(partialSum, sum);
    sum = sum + load(chunkOutput[i]);
  }
  store(chunkSum, sum);

  // Each sample's feedback is the matrix product of the line outputs one sample earlier; row i
  // accumulates over the columns j in order, from 0. The samples go with their middle pairs
  // swapped, as the lines' writes take them (LineInputs).
  RowPairs rows;
#pragma GCC unroll 12
  for (size_t j = 0; j < lineCount; ++j) {
    if (j == split) rows.store(partialFeedback);
    rows.add(&weightsAlongHalfChunk[j * rowPairs],
             oneSampleLaterMiddlePairsSwappedInBothHalves(load(chunkOutput[j]), network.lineOutput[j]));
  }
  rows.store(chunkFeedback);
}

template <size_t split> ZORVALITH_WIDE void FeedbackDelayNetworkChunks::sumsAheadOf(FeedbackDelayNetworkChunks& chunks)
{
  chunks.sumsAhead<split>();
}

template <size_t... split> constexpr auto FeedbackDelayNetworkChunks::sumsAheadEach(std::index_sequence<split...>)
{
  using SumsAhead = void (*)(FeedbackDelayNetworkChunks&);
  return std::array<SumsAhead, sizeof...(split)>{&sumsAheadOf<split>...};
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::sumsAheadSplit(size_t split)
{
  static constexpr auto sums = sumsAheadEach(std::make_index_sequence<lineCount>());
  sums[split](*this);
}

void FeedbackDelayNetworkChunks::spreadWeights()
{
  FeedbackDelayNetwork& network = theNetwork;
  for (size_t j = 0; j < lineCount; ++j)
    for (size_t p = 0; p < rowPairs; ++p) {
      const float* pair = &network.weights[j * lineCount + 2 * p]; // rows 2p and 2p + 1 of column j
      for (size_t lane = 0; lane < chunkLength; ++lane)
        weightsAlongHalfChunk[j * rowPairs + p][lane] = pair[lane / (chunkLength / 2)];
    }
  spreadChanges = network.matrixChanges;
  spread = true;
}

ZORVALITH_WIDE bool FeedbackDelayNetworkChunks::beginChunk()
{
  FeedbackDelayNetwork& network = theNetwork;
  spreadWeightsIfChanged();
  if (!chunk.planAndRead(network.lines, network.lineTime, chunkOutput, chunkPolicy)) return false;
  goodSamples = chunk.goodSamples();
  bySampleLines = chunk.linesBySample();

  oneLineWithinRing = false;
  if (bySampleLines == 0) {
    sumsAhead<lineCount>();
  } else {
    firstBySample = size_t(__builtin_ctz(bySampleLines));
    sumsAheadSplit(firstBySample);
    oneLineWithinRing = (bySampleLines & (bySampleLines - 1)) == 0
      && chunk.withinRingBySample(network.lines, firstBySample);
  }
  fullInChunk = chunk.fullLines() != 0;
  return !fullInChunk || feedbackBounded(chunk.fullLines());
}

bool FeedbackDelayNetworkChunks::worthGoingBySample(uint32_t lines)
{
  const uint32_t columns = uint32_t(lineCount) - uint32_t(__builtin_ctz(lines));
  uint32_t cost = columns; // the output's sum
  for (; lines != 0; lines &= lines - 1) cost += 2 * columns + lineBySampleCost;
  return cost <= bySampleBudget;
}

ZORVALITH_WIDE float FeedbackDelayNetworkChunks::lateSample(size_t m, float x)
{
  if (oneLineWithinRing) return alongOneLine(m, x);
  return bySampleLines != 0 ? sampleWithLinesBySample(m, x) : leaveChunk(m, x);
}

// sampleWithLinesBySample for line i alone, whose points the chunk writes and reads all lie within
// the ring: the line's input one sample earlier is the point it wrote last.
template <size_t i> struct FeedbackDelayNetworkChunks::OneLineAlong {
  FeedbackDelayNetworkChunks& self;
  FeedbackDelayNetwork& network;
  float* const written; // sample m's points at [2m] and [2m + 1]
  const float* const line;
  const LineReads& reads;

  ZORVALITH_WIDE_INLINE explicit OneLineAlong(FeedbackDelayNetworkChunks& chunks)
    : self(chunks)
    , network(chunks.theNetwork)
    , written(chunks.chunk.pointsOf(network.lines, i))
    , line(network.lines.storage() + i * network.lines.lineSize())
    , reads(chunks.chunk.readsBySample(i))
  {}

  // Sample m of the chunk (goodSamples), input x: up to there the feedback came ahead from good
  // outputs, so the line's inputs up to there are written at once (the later samples' points too,
  // which those write again before any read). Returns its output; the line's is output.
  ZORVALITH_WIDE_INLINE float first(size_t m, float x, float& output) const
  {
    self.chunkInput[m] = x;
    const LineInputs input{self.chunkInput, self.chunkFeedback, network.inputGain};
    ChunkPoints::writeAlongFromLoadOrder(written, input.inLoadOrder(i), network.lines.lastInputs()[i]);
    return read(m, output);
  }

  // Sample m after it, input x, the line's output one sample earlier output (which becomes its
  // output at m) and its input then before (which becomes its input at m). A read that lands on
  // the point written last and the one written now (the shortest delays) takes both as they are,
  // not back from the line: the sample's serial chain then does not wait for those stores.
  ZORVALITH_WIDE_INLINE float next(size_t m, float x, float& output, float& before) const
  {
    const float* row = &network.weights[i];
    self.chunkInput[m] = x;
    float feedback = self.partialFeedback[i][WideLanes::middlePairsSwappedLane(m)] + row[i * lineCount] * output;
#pragma GCC unroll 12
    for (size_t j = i + 1; j < lineCount; ++j) feedback = feedback + row[j * lineCount] * self.chunkOutput[j][m - 1];
    const float in = (x + feedback) * network.inputGain[i];
    const float mid = in - (in - before) * 0.5f;
    written[2 * m] = mid;
    written[2 * m + 1] = in;
    const int32_t older = reads.older[m];
    const bool onLatest = line + older == written + 2 * m - 1;
    const float olderPoint = onLatest ? before : line[older];
    const float newerPoint = onLatest ? mid : line[older + 1];
    before = in;
    return take(m, olderPoint, newerPoint, output);
  }

  // The line's output at sample m into output, and the sample's: the sum of the line outputs over
  // the columns from i on after the others'.
  ZORVALITH_WIDE_INLINE float read(size_t m, float& output) const
  {
    const int32_t older = reads.older[m];
    return take(m, line[older], line[older + 1], output);
  }
  // The same from the points the sample reads.
  ZORVALITH_WIDE_INLINE float take(size_t m, float olderPoint, float newerPoint, float& output) const
  {
    output = newerPoint - (newerPoint - olderPoint) * reads.fraction[m];
    self.chunkOutput[i][m] = output;
    float sum = self.partialSum[m] + output;
#pragma GCC unroll 12
    for (size_t j = i + 1; j < lineCount; ++j) sum = sum + self.chunkOutput[j][m];
    return sum;
  }

  // alongOneLine(m, x) of chunks.
  ZORVALITH_WIDE static float sample(FeedbackDelayNetworkChunks& chunks, size_t m, float x)
  {
    const OneLineAlong along{chunks};
    float output;
    if (m == chunks.goodSamples) return along.first(m, x, output);
    output = chunks.chunkOutput[i][m - 1];
    float before = along.written[2 * m - 1]; // the line's input one sample earlier
    return along.next(m, x, output, before);
  }

  // alongOneLine(from, to, inputs, outputs) of chunks.
  ZORVALITH_WIDE static void samples(FeedbackDelayNetworkChunks& chunks, size_t from, size_t to, const float* inputs,
                                     float* outputs)
  {
    const OneLineAlong along{chunks};
    size_t m = from;
    float output;
    if (m == chunks.goodSamples) {
      outputs[0] = along.first(m, inputs[0], output);
      ++m;
    } else {
      output = chunks.chunkOutput[i][m - 1];
    }
    float before = along.written[2 * m - 1]; // the line's input one sample earlier
    for (; m < to; ++m) outputs[m - from] = along.next(m, inputs[m - from], output, before);
  }
};

template <size_t... i> constexpr auto FeedbackDelayNetworkChunks::alongEachLine(std::index_sequence<i...>)
{
  struct Along {
    float (*sample)(FeedbackDelayNetworkChunks&, size_t, float);
    void (*samples)(FeedbackDelayNetworkChunks&, size_t, size_t, const float*, float*);
  };
  return std::array<Along, sizeof...(i)>{Along{&OneLineAlong<i>::sample, &OneLineAlong<i>::samples}...};
}

ZORVALITH_WIDE float FeedbackDelayNetworkChunks::alongOneLine(size_t m, float x)
{
  static constexpr auto along = alongEachLine(std::make_index_sequence<lineCount>());
  return along[firstBySample].sample(*this, m, x);
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::alongOneLine(size_t from, size_t to, const float* inputs,
                                                             float* outputs)
{
  static constexpr auto along = alongEachLine(std::make_index_sequence<lineCount>());
  along[firstBySample].samples(*this, from, to, inputs, outputs);
}

ZORVALITH_WIDE float FeedbackDelayNetworkChunks::sampleWithLinesBySample(size_t m, float x)
{
  FeedbackDelayNetwork& network = theNetwork;
  chunkInput[m] = x;
  if (m == goodSamples) {
    startLinesBySample(m); // and sample m's inputs with them
  } else {
    // As in process, each line's row goes on over the outputs one sample earlier (line j's at
    // earlier[j * chunkLength]), and its input is written.
    const auto at = chunk.writePointsAt(network.lines, m);
    const size_t feedbackLane = WideLanes::middlePairsSwappedLane(m); // sample m of the feedback
    const float* earlier = &chunkOutput[0][m - 1];
    for (uint32_t s = bySampleLines; s != 0; s &= s - 1) {
      const size_t i = size_t(__builtin_ctz(s));
      const float* row = &network.weights[i];
      const float feedback = addFrom(firstBySample, partialFeedback[i][feedbackLane],
                                     [&](size_t j) { return row[j * lineCount] * earlier[j * chunkLength]; });
      const float in = (x + feedback) * network.inputGain[i];
      network.lines.writeAfter(i, at, in, bySampleInput[i]);
      bySampleInput[i] = in;
    }
  }
  for (uint32_t s = bySampleLines; s != 0; s &= s - 1) {
    const size_t i = size_t(__builtin_ctz(s));
    chunkOutput[i][m] = network.lines.read(i, chunk.olderAt(i, m), chunk.fractionAt(i, m));
  }
  return addFrom(firstBySample, partialSum[m], [&](size_t j) { return chunkOutput[j][m]; });
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::chunkSamples(size_t from, size_t to, const float* inputs,
                                                             float* outputs)
{
  if (bySampleLines == 0) {
    for (size_t m = from; m < to; ++m) outputs[m] = chunkSample(m, inputs[m]);
    return;
  }
  // Lines by sample never leave the chunk, so goodSamples stays as it is, and none is at full
  // capacity.
  size_t m = from;
  for (; m < to && m < goodSamples; ++m) {
    chunkInput[m] = inputs[m];
    outputs[m] = chunkSum[m];
  }
  if (m == to) return;
  if (oneLineWithinRing)
    alongOneLine(m, to, inputs + m, outputs + m);
  else
    for (; m < to; ++m) outputs[m] = sampleWithLinesBySample(m, inputs[m]);
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::startLinesBySample(size_t m)
{
  FeedbackDelayNetwork& network = theNetwork;
  // Up to sample m the feedback came ahead from good outputs, so the inputs of the lines by sample up
  // to there are written at once.
  const LineInputs input{chunkInput, chunkFeedback, network.inputGain};
  for (uint32_t s = bySampleLines; s != 0; s &= s - 1) {
    const size_t i = size_t(__builtin_ctz(s));
    float inputs[chunkLength];
    WideLanes::store(inputs, input(i));
    chunk.writeLineFirst(network.lines, i, inputs, m + 1);
    bySampleInput[i] = inputs[m];
  }
}

ZORVALITH_WIDE bool FeedbackDelayNetworkChunks::feedbackBounded(uint32_t rows) const
{
  using namespace WideLanes;
  for (; rows != 0; rows &= rows - 1)
    if (laneBits(atLeast(splat(inputBound), magnitude(load(chunkFeedback[__builtin_ctz(rows)])))) != 0xff) return false;
  return true;
}

ZORVALITH_WIDE float FeedbackDelayNetworkChunks::leaveChunk(size_t m, float x)
{
  FeedbackDelayNetwork& network = theNetwork;
  if (left) return process(x);
  ChunkOf<lineCount> inputs;
  lineInputs(inputs);
  chunk.writeFirst(network.lines, network.lineTime, inputs, m);
  if (m > 0)
    for (size_t j = 0; j < lineCount; ++j) network.lineOutput[j] = chunkOutput[j][m - 1];
  left = true;
  goodSamples = 0;
  return process(x);
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::endChunk()
{
  using namespace WideLanes;
  FeedbackDelayNetwork& network = theNetwork;
  if (left) {
    left = false;
    return;
  }
  if (bySampleLines != 0 && goodSamples + 1 < chunkLength) {
    // The feedback of the samples after the first one by sample, from the outputs by sample: the
    // rows go on from the columns before the first line by sample, column by column.
    RowPairs rows{partialFeedback};
    for (size_t j = firstBySample; j < lineCount; ++j)
      rows.add(&weightsAlongHalfChunk[j * rowPairs],
               oneSampleLaterMiddlePairsSwappedInBothHalves(load(chunkOutput[j]), network.lineOutput[j]));
    rows.store(chunkFeedback);
  }
  // The chunk's last outputs are the ones before the next sample: copied one by one, which
  // costs less than gathers and lets the next chunk's loads of each take it from its store.
#pragma GCC unroll 12
  for (size_t j = 0; j < lineCount; ++j) network.lineOutput[j] = chunkOutput[j][chunkLength - 1];

  chunk.write(network.lines, LineInputs{chunkInput, chunkFeedback, network.inputGain});
  chunk.commit(network.lineTime);
}

ZORVALITH_WIDE void FeedbackDelayNetworkChunks::lineInputs(ChunkOf<lineCount>& inputs) const
{
  FeedbackDelayNetwork& network = theNetwork;
  const LineInputs input{chunkInput, chunkFeedback, network.inputGain};
  for (size_t i = 0; i < lineCount; ++i) WideLanes::store(inputs[i], input(i));
}

} // namespace SomeDSP

#else

namespace SomeDSP {
float FeedbackDelayNetworkChunks::process(float x) { return theNetwork.process(x); }
bool FeedbackDelayNetworkChunks::beginChunk() { return false; }
float FeedbackDelayNetworkChunks::lateSample(size_t, float x) { return theNetwork.process(x); }
void FeedbackDelayNetworkChunks::chunkSamples(size_t from, size_t to, const float* inputs, float* outputs)
{
  for (size_t m = from; m < to; ++m) outputs[m] = theNetwork.process(inputs[m]);
}
void FeedbackDelayNetworkChunks::endChunk() {}
} // namespace SomeDSP

#endif
