// Delay line with half-sample resolution: two stored points per input sample, read linearly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "lanes.h"

namespace SomeDSP {

class Delay {
public:
  // sampleRate in Hz; time and maxTime in seconds (maxTime fixes the capacity for good).
  Delay(double sampleRate, float time, float maxTime)
    : rate(float(sampleRate + sampleRate)), buffer(capacityFor(rate * maxTime), 0.0f)
  {
    setTime(time);
    reset();
  }

  // Number of stored points of a line with a capacity of maxTime seconds at rate points per second.
  static size_t capacityFor(float rate, float maxTime) { return capacityFor(rate * maxTime); }

  // Sets the delay in seconds; beyond the capacity it holds the capacity, negative or NaN give 0.
  void setTime(float seconds) { setTime(cursor, seconds); }

  // Writes one input sample and returns the delayed sample.
  float process(float x) { return process(cursor, x); }

  // As many calls of setTime(seconds[m]) and process(in[m]) as samples, into out[m].
  void process(const float* in, const float* seconds, float* out, size_t samples)
  {
    Cursor c = cursor; // a local, which the stores to the points cannot alias
    for (size_t m = 0; m < samples; ++m) {
      setTime(c, seconds[m]);
      out[m] = process(c, in[m]);
    }
    cursor = c;
  }

  // As many calls of setTime(seconds[m]) and process(in[m]) as a chunk has samples (chunkLength
  // of widelanes.h), into out[m], on 256-bit lanes (AVX2), giving the same bits (delaychunk.cpp).
  // Where a read would reach a point that a later sample of the chunk writes, the line being
  // short or some delay near its capacity, returns false and changes nothing (always without
  // AVX2).
  bool processChunk(const float* in, const float* seconds, float* out);

  // Silences the line; the read and write positions stay.
  void reset()
  {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    cursor.previous = 0.0f;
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

  // Where the line reads and writes, and its last input.
  struct Cursor {
    float fraction = 0; // fractional part of the delay, points
    float previous = 0; // last input
    uint64_t writeIndex = 0;
    uint64_t readIndex = 0;
  };

  void setTime(Cursor& c, float seconds) const
  {
    // Sizes and delays stay below 2^31 points, where the signed conversions give the values of
    // the unsigned ones in fewer instructions.
    const float points = seconds * rate;
    const float longest = float(int64_t(buffer.size()) - 1);
    float s = longest < points ? longest : points;
    if (!(s > 0.0f)) s = 0.0f;
    const auto whole = uint64_t(int64_t(s));
    c.fraction = s - float(int64_t(whole));
    const uint64_t back = c.writeIndex + buffer.size() - whole; // below twice the size
    c.readIndex = back >= buffer.size() ? back - buffer.size() : back;
  }

  float process(Cursor& c, float x)
  {
    buffer[c.writeIndex] = x - (x - c.previous) * 0.5f; // midpoint towards the previous input
    c.writeIndex = wrap(c.writeIndex + 1);
    buffer[c.writeIndex] = x;
    c.writeIndex = wrap(c.writeIndex + 1);
    c.previous = x;

    const uint64_t older = c.readIndex;
    const uint64_t newer = wrap(older + 1);
    c.readIndex = wrap(newer + 1);
    return buffer[newer] - (buffer[newer] - buffer[older]) * c.fraction;
  }

  float rate; // stored points per second
  Cursor cursor;
  std::vector<float> buffer;
};

} // namespace SomeDSP

namespace SomeDSP {

// n delay lines of one capacity that always advance together: they share one write position, and
// their points are stored line after line. Each line behaves exactly like a Delay whose setTime
// is called before every process. Positions are 32-bit so that they vectorise with the times
// (exact for lines below 2^30 points, gigabytes each).
template <size_t n> class DelayLines {
  static_assert(n % Lanes::width == 0);

public:
  // The two points one sample writes.
  struct Points {
    int32_t first;
    int32_t second;
  };

  // sampleRate in Hz; maxTime in seconds is the capacity of every line. The points go to
  // storage, pointsFor(sampleRate, maxTime) of them (silenced by reset before use), which the
  // owner of the lines keeps for them.
  DelayLines(double sampleRate, float maxTime, float* storage)
    : rate(float(sampleRate + sampleRate))
    , size(int32_t(Delay::capacityFor(rate, maxTime)))
    , longest(float(size - 1))
    , stored(storage)
  {
  }
  DelayLines(const DelayLines&) = delete;
  DelayLines& operator=(const DelayLines&) = delete;
  DelayLines(DelayLines&&) = default; // the storage stays where it is

  // Points that n lines of a capacity of maxTime seconds store.
  static size_t pointsFor(double sampleRate, float maxTime)
  {
    return n * Delay::capacityFor(float(sampleRate + sampleRate), maxTime);
  }

  // Read position and fraction of every line for a delay of seconds[i] (Delay::setTime, lane by
  // lane).
  void locate(const float* seconds, int32_t* older, float* fraction) const
  {
    const Geometry g = geometry(); // read before the stores, which may alias it
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += Lanes::width) locate(g, i, seconds, older, fraction);
  }

  // Whether every delay of seconds lies within (0, longest] points, where locate's clamps leave it.
  bool within(const float* seconds) const
  {
    using namespace Lanes;
    bool inside = true;
    for (size_t i = 0; i < n; i += width) {
      const Float4 points = load(&seconds[i]) * splat(rate);
      inside = allLanes(greaterThan(points, splat(0.0f)) & atLeast(splat(longest), points)) && inside;
    }
    return inside;
  }

  // locate for delays that lie within (0, longest] points, which its clamps leave as they are.
  void locateWithin(const float* seconds, int32_t* older, float* fraction) const
  {
    using namespace Lanes;
    const Geometry g = geometry(); // read before the stores, which may alias it
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += width) {
      const Float4 points = load(&seconds[i]) * splat(g.rate);
      const Int4 whole = truncate(points);
      store(&fraction[i], points - toFloat(whole));
      store(&older[i], wrapBelow(splat(g.writeIndex + g.size) - whole, splat(g.size)));
    }
  }

  // The read positions from locate one sample on, for delays that stay as they were: a read
  // position is the write position less the delay.
  void moveOn(int32_t* older) const
  {
    using namespace Lanes;
    const int32_t lineSize = size; // read before the stores, which may alias it
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += width) {
      const Int4 moved = loadInt(&older[i]) + splat(2);
      store(&older[i], lineSize >= 2 ? wrapBelow(moved, splat(lineSize)) : splat(0)); // two points a sample
    }
  }

  // locate for lines first to first + 3.
  void locate(size_t first, const float* seconds, int32_t* older, float* fraction) const
  {
    locate(geometry(), first, seconds, older, fraction);
  }

  // What locate works from, for wider lanes.
  struct Geometry {
    float rate;
    float longest;
    int32_t size;
    int32_t writeIndex;
  };
  Geometry geometry() const { return {rate, longest, size, writeIndex}; }

  // locate for lines first to first + 3 of lines with geometry g.
  static void locate(const Geometry& g, size_t first, const float* seconds, int32_t* older, float* fraction)
  {
    using namespace Lanes;
    const Float4 points = load(&seconds[first]) * splat(g.rate);
    const Float4 capped = select(lessThan(splat(g.longest), points), splat(g.longest), points);
    const Float4 s = zeroUnless(greaterThan(capped, splat(0.0f)), capped); // NaN too
    const Int4 whole = truncate(s);
    store(&fraction[first], s - toFloat(whole));
    store(&older[first], wrapBelow(splat(g.writeIndex + g.size) - whole, splat(g.size)));
  }

  // Where this sample's midpoint and input go.
  Points points() const { return {writeIndex, wrap(writeIndex + 1)}; }

  // Writes input x into line i: the midpoint towards its previous input, then x itself.
  void write(size_t i, Points at, float x)
  {
    writeAfter(i, at, x, previous[i]);
    previous[i] = x;
  }

  // The same after the input before, leaving the line's previous input as it is.
  void writeAfter(size_t i, Points at, float x, float before)
  {
    float* line = &stored[i * size_t(size)];
    line[at.first] = x - (x - before) * 0.5f;
    line[at.second] = x;
  }

  // write for lines first to first + 3 at once.
  void write(size_t first, Points at, Lanes::Float4 x)
  {
    writeFour(&stored[first * size_t(size)], size_t(size), at, x, &previous[first]);
  }

  // write for every line at once, lines 4k to 4k + 3 from x[k].
  void write(Points at, const Lanes::Float4 (&x)[n / Lanes::width])
  {
    float* line = stored; // read before the stores, which may alias it
    const size_t stride = size_t(size);
#pragma GCC unroll 8
    for (size_t k = 0; k < n / Lanes::width; ++k, line += Lanes::width * stride)
      writeFour(line, stride, at, x[k], &previous[k * Lanes::width]);
  }

  // read for every line at once, lines 4k to 4k + 3 into outputs[k]: with one test for a pair
  // around the ring's end.
  void read(const int32_t* older, const float* fraction, Lanes::Float4 (&outputs)[n / Lanes::width]) const
  {
    using namespace Lanes;
    const float* line = stored; // read before the stores, which may alias it
    const size_t stride = size_t(size);
    const Int4 last = splat(size - 1);
    bool wraps = false;
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += width) wraps = anyEqual(loadInt(&older[i]), last) || wraps;
    if (wraps) {
#pragma GCC unroll 8
      for (size_t i = 0; i < n; i += width) outputs[i / width] = read(i, &older[i], load(&fraction[i]));
      return;
    }
#pragma GCC unroll 8
    for (size_t i = 0; i < n; i += width, line += width * stride)
      outputs[i / width] = readFour(line, stride, &older[i], load(&fraction[i]));
  }

  // read for lines first to first + 3 at once.
  Lanes::Float4 read(size_t first, Lanes::Int4 older, Lanes::Float4 fraction) const
  {
    int32_t at[Lanes::width];
    Lanes::store(at, older);
    return read(first, at, fraction);
  }
  // The same with their read positions at[0] to at[3] (from memory, where they are read singly).
  Lanes::Float4 read(size_t first, const int32_t* at, Lanes::Float4 fraction) const
  {
    using namespace Lanes;
    const float* line = &stored[first * size_t(size)];
    const size_t stride = size_t(size);
    if (!anyEqual(loadInt(at), splat(size - 1))) return readFour(line, stride, at, fraction);
    float o[width], r[width]; // some pair wraps around the ring
    for (size_t k = 0; k < width; ++k, line += stride) {
      o[k] = line[at[k]];
      r[k] = line[wrap(at[k] + 1)];
    }
    const Float4 olderPoints = load(o), newerPoints = load(r);
    return newerPoints - (newerPoints - olderPoints) * fraction;
  }

  // Output of line i for a position from locate, after this sample's write.
  float read(size_t i, int32_t older, float fraction) const
  {
    const float o = stored[i * size_t(size) + size_t(older)];
    const float r = newerPoint(i, older);
    return r - (r - o) * fraction;
  }

  // The newer of the two points that a read of line i at older interpolates between.
  float newerPoint(size_t i, int32_t older) const { return stored[i * size_t(size) + size_t(wrap(older + 1))]; }

  // Moves the shared write position past the sample written.
  void advance() { writeIndex = after(writeIndex); }
  // The same after samples samples (at most half a line of them).
  void advance(size_t samples)
  {
    const int32_t moved = writeIndex + int32_t(2 * samples);
    writeIndex = moved >= size ? moved - size : moved;
  }

  // The write position one sample after the one at index.
  int32_t after(int32_t index) const { return wrap(wrap(index + 1) + 1); }
  // A point index one past the last one brought back to 0, around the ring.
  int32_t wrap(int32_t index) const { return index >= size ? 0 : index; }

  // Every eighth sample (a cache line of points), asks for the points that every line will write
  // and read a cache line or two ahead of now (older from locate). The lines lie far apart, more
  // streams than the processor's prefetcher follows, and together they outgrow its caches. The
  // points to be written were last touched a whole ring ago; the ones to be read, a delay ago.
  // Either way a request a chunk or two ahead is answered in time, and nothing farther ahead
  // would stay in the first-level cache until it is used.
  void prefetch(const int32_t* older) const
  {
    if ((writeIndex >> 1) % (pointsPerCacheLine / 2) == 0) prefetchAhead(older);
  }

  // prefetch's requests, made whenever called (chunks ask through prefetchingChunkAhead). The reads
  // are asked for without turning around the ring's end: at a line's end the request goes to the next line's start
  // instead, for the last cache line of each round only, and a prefetch never faults.
  void prefetchAhead(const int32_t* older) const
  {
    const Prefetch ask = prefetchingAhead();
#pragma GCC unroll 12
    for (size_t i = 0; i < n; ++i) ask(i, older[i]);
  }

  // prefetchAhead line by line, for the lines of one chunk: ask(i, older) for line i.
  struct Prefetch {
    const float* stored;
    size_t size;
    ptrdiff_t written;    // where the lines write ahead
    ptrdiff_t readsAhead; // points ahead of the reads asked for
    bool on;
    void operator()(size_t i, int32_t older) const { (*this)(stored + i * size, older); }
    // The same for the line whose points start at line.
    void operator()(const float* line, int32_t older) const
    {
      if (on) ask(line, older);
    }
    // The requests whatever on says, for callers that look at it once for many lines.
    void ask(const float* line, int32_t older) const { ask(line, pointsOn(line, older)); }
    // The same with the line's reads from p on, so that the requests share the addresses of the
    // write and the reads (a register and an offset each).
    void ask(const float* line, const float* p) const
    {
      Lanes::prefetch(line + written);
      Lanes::prefetch(pointsOn(p, readsAhead));
    }
    // The reads of the line whose points start at line from first to last, either way round, at
    // four points evenly apart (every cache line of them up to three cache lines apart): for reads
    // that move faster than along the ring.
    void reads(const float* line, int32_t first, int32_t last) const
    {
      if (!on) return;
      const int32_t apart = (last - first) / 3;
      for (int32_t k = 0; k < 4; ++k) Lanes::prefetch(pointsOn(line, first + k * apart));
    }
  };
  Prefetch prefetchingAhead() const
  {
    // Only lines that outgrow the core's caches are asked for (see largestCachedSize).
    return {stored, size_t(size), ptrdiff_t(ahead(writeIndex)), readAhead, size > largestCachedSize};
  }
  // The same for a chunk's reads, 16 points along the ring from any point: mostly two cache lines,
  // the one that the chunk before read too (and asked for), and the one that holds the last
  // point. Each chunk asks for the line that holds the next one's last point.
  Prefetch prefetchingChunkAhead() const
  {
    return {stored, size_t(size), ptrdiff_t(ahead(writeIndex)), chunkReadAhead, size > largestCachedSize};
  }

  // Silences every line; the write position stays.
  void reset()
  {
    std::fill(stored, stored + n * size_t(size), 0.0f);
    std::fill(std::begin(previous), std::end(previous), 0.0f);
  }

  // Number of stored points of each line.
  size_t lineSize() const { return size_t(size); }

  // For wider lanes: the points, line i from i * lineSize() on, and each line's last input.
  float* storage() { return stored; }
  const float* storage() const { return stored; }
  float* lastInputs() { return previous; }

private:
  // read for the four lines from line on (stride points apart) at at[0] to at[3], where no pair
  // wraps around the ring.
  static Lanes::Float4 readFour(const float* line, size_t stride, const int32_t* at, Lanes::Float4 fraction)
  {
    using namespace Lanes;
    const Float4 low = loadPairs(line + at[0], line + stride + at[1]);
    const Float4 high = loadPairs(line + 2 * stride + at[2], line + 3 * stride + at[3]);
    const Float4 olderPoints = evenLanes(low, high), newerPoints = oddLanes(low, high);
    return newerPoints - (newerPoints - olderPoints) * fraction;
  }

  // write for the four lines from line on (stride points apart), whose previous inputs are
  // before[0] to before[3].
  static void writeFour(float* line, size_t stride, Points at, Lanes::Float4 x, float* before)
  {
    using namespace Lanes;
    const Float4 mid = x - (x - load(before)) * splat(0.5f);
    store(before, x);
    if (at.second == at.first + 1) {
      storePairs(line + at.first, line + stride + at.first, interleaveLow(mid, x));
      storePairs(line + 2 * stride + at.first, line + 3 * stride + at.first, interleaveHigh(mid, x));
      return;
    }
    for (size_t k = 0; k < width; ++k, line += stride) { // the pair wraps around the ring
      line[at.first] = lane(mid, k);
      line[at.second] = lane(x, k);
    }
  }

  static constexpr int32_t pointsPerCacheLine = 16;
  static constexpr int32_t writeAhead = 2 * pointsPerCacheLine; // points ahead of the write position
  static constexpr int32_t readAhead = pointsPerCacheLine;      // points ahead of the reads
  // Points ahead of a chunk's first read: the last point of the next chunk's reads.
  static constexpr int32_t chunkReadAhead = 2 * pointsPerCacheLine - 1;
  // Lines of up to 16 KB (the allpass sections' rings) stay in the core's caches by themselves;
  // asking for them costs more than it brings.
  static constexpr int32_t largestCachedSize = 4096;
  static_assert(largestCachedSize > writeAhead);

  // The address of the point at index from line, wherever that lies (a prefetch's target).
  static const float* pointsOn(const float* line, int32_t index)
  {
    return reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(line) + sizeof(float) * size_t(index));
  }

  // The position writeAhead points on, around the ring (for lines longer than that).
  int32_t ahead(int32_t index) const
  {
    const int32_t later = index + writeAhead;
    return later >= size ? later - size : later;
  }

  float rate;    // stored points per second
  int32_t size;  // points per line
  float longest; // longest delay, points
  int32_t writeIndex = 0;
  float previous[n]{}; // last input of each line
  float* stored;       // the points, line i from i * size on
};

} // namespace SomeDSP
