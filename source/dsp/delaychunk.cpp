// Delay::process over a chunk on 256-bit lanes (AVX2, no FMA): the chunk's delays located at once,
// its points written, and then every sample's two points read. Lane by lane the arithmetic is that
// of setTime and process, so the bits are too.
#include "delay.h"

#include "widelanes.h"

namespace SomeDSP {

#if ZORVALITH_WIDE_LANES

ZORVALITH_WIDE bool Delay::processChunk(const float* in, const float* seconds, float* out)
{
  using namespace WideLanes;
  float* points = buffer.data();
  const int32_t size = int32_t(buffer.size()); // below 2^31 (see largestSize)
  if (size < int32_t(2 * chunkLength)) return false;

  // setTime for every sample of the chunk.
  const Float8 longest = splat(float(int64_t(buffer.size()) - 1));
  const Float8 delayPoints = load(seconds) * splat(rate);
  const Float8 capped = select(lessThan(longest, delayPoints), longest, delayPoints);
  const Float8 s = zeroUnless(greaterThan(capped, splat(0.0f)), capped); // NaN too
  const Int8 whole = truncate(s);
  const Float8 fraction = s - toFloat(whole);
  // Sample m reads whole points behind its own write, which lies 2 m points on from the chunk's
  // first; the chunk's later samples write the 2 (7 - m) points after it. So the reads stay clear
  // of them where no delay comes within the chunk's 2 chunkLength points of the line's size.
  if (anyLane(lessThan(splat(size - int32_t(2 * chunkLength)), whole))) return false;

  const int32_t first = int32_t(cursor.writeIndex);
  const Int8 ringSize = splat(size);
  const Int8 written = wrapBelow(splat(first) + laneNumbers() * splat(2), ringSize);
  const Int8 older = wrapBelow(written + ringSize - whole, ringSize);
  const Int8 next = older + splat(1);
  const Int8 newer = next ^ (next & equal(next, ringSize)); // the ring's start after its last point

  // Each sample's midpoint towards the input before it, then the input, in sample order.
  const Float8 x = load(in);
  const Float8 mid = x - (x - oneSampleLater(x, cursor.previous)) * splat(0.5f);
  const Float8 low = interleaveLow(mid, x), high = interleaveHigh(mid, x);
  const Float8 firstHalf = lowHalves(low, high), secondHalf = highHalves(low, high);
  if (first + int32_t(2 * chunkLength) <= size) {
    store(points + first, firstHalf);
    store(points + first + chunkLength, secondHalf);
  } else { // the points turn around the ring's end
    float chunkPoints[2 * chunkLength];
    store(chunkPoints, firstHalf);
    store(chunkPoints + chunkLength, secondHalf);
    for (size_t p = 0, to = size_t(first); p < 2 * chunkLength; ++p, to = wrap(to + 1)) points[to] = chunkPoints[p];
  }

  const Float8 olderPoints = gather(points, older), newerPoints = gather(points, newer);
  store(out, newerPoints - (newerPoints - olderPoints) * fraction);

  // The cursor as the last sample leaves it.
  int32_t lastNewer[chunkLength];
  store(lastNewer, newer);
  float lastFraction[chunkLength];
  store(lastFraction, fraction);
  const int32_t after = first + int32_t(2 * chunkLength);
  cursor.writeIndex = uint64_t(after >= size ? after - size : after);
  cursor.readIndex = wrap(uint64_t(lastNewer[chunkLength - 1]) + 1);
  cursor.fraction = lastFraction[chunkLength - 1];
  cursor.previous = in[chunkLength - 1];
  return true;
}

#else

bool Delay::processChunk(const float*, const float*, float*) { return false; }

#endif

} // namespace SomeDSP
