/*
 * Holds the parameter table, its scales and the number scanner to fixed expectations. The value
 * tests feed a fresh ParameterTable normalized or plain numbers and read back what the scales made
 * of them. The state tests work on raw bytes: writeState turns a table into a vector, the test
 * cuts, extends or patches it, and readState plays it into a table. Fields lie in id order without
 * padding, 4 bytes for an integer and 8 for a double, so adding, removing or reordering an entry
 * shifts the offsets after it.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "parameter.h"
#include "public.sdk/source/common/memorystream.h"
#include "scaledparameter.h"
#include "scales.h"

using namespace Steinberg;
using namespace Steinberg::Synth;
using ID = ParameterId::ID;

namespace {

// Eight 4-byte integers and 22 8-byte doubles: 8 * 4 + 22 * 8 = 208.
constexpr size_t stateSize = 208;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Copies the bytes out because the stream's memory goes away on return. The check is EXPECT, since
// gtest's fatal ASSERT does not compile in a function that returns a value.
std::vector<uint8_t> writeState(ParameterTable& table)
{
  MemoryStream stream;
  EXPECT_EQ(table.writeState(&stream), kResultOk);
  auto data = reinterpret_cast<const uint8_t*>(stream.getData());
  return {data, data + stream.getSize()};
}

// Hands the result back unchecked, so that a test can expect a failure. Without the seek the table
// would start reading behind the bytes just written.
tresult readState(ParameterTable& table, const std::vector<uint8_t>& bytes)
{
  MemoryStream stream;
  int32 written = 0;
  // An empty vector may have a null data pointer, so nothing is written and the table meets a
  // stream of size 0.
  if (!bytes.empty()) stream.write(const_cast<uint8_t*>(bytes.data()), int32(bytes.size()), &written);
  stream.seek(0, IBStream::kIBSeekSet, nullptr);
  return table.readState(&stream);
}

// Puts the lowest byte first whatever the host's own order: 7, 0, 0, 0 gives 7.
uint32_t uint32At(const std::vector<uint8_t>& bytes, size_t offset)
{
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16
    | uint32_t(bytes[offset + 3]) << 24;
}

// Stores the lowest byte first, like uint32At. Copying the bits instead of converting the number
// lets a NaN arrive as it is, and the offset needs no alignment.
void putDouble(std::vector<uint8_t>& bytes, size_t offset, double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
}

// A stream that accepts only the first `capacity` bytes written to it.
class ShortStream : public MemoryStream {
public:
  explicit ShortStream(int32 capacity) : capacity(capacity) {}
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    // Shrinks as the stream fills: with a capacity of 30 and 24 bytes held, an 8-byte write gets
    // only 6 bytes through.
    int32 room = capacity - int32(getSize());
    return MemoryStream::write(buffer, numBytes < room ? numBytes : room, numBytesWritten);
  }

private:
  int32 capacity;
};

} // namespace

// Ids double as indices into values, which the other tests rely on. The casts are unchecked, so
// each must name the concrete type behind its entry. In VST 3 flags, 65537 is the bypass bit 65536
// plus the automation bit 1.
TEST(ParameterTable, HoldsThirtyEntriesInIdOrder)
{
  ParameterTable table;
  ASSERT_EQ(table.values.size(), 30u);
  for (size_t i = 0; i < table.values.size(); ++i) EXPECT_EQ(table.values[i]->getParameterId(), i);
  EXPECT_STREQ(static_cast<IntValue&>(*table.values[ID::fdn]).name, "fdn");
  EXPECT_STREQ(static_cast<FloatValue<SomeDSP::LinearScale<double>>&>(*table.values[ID::pitchBend]).name,
               "pitchBend");
  EXPECT_EQ(static_cast<IntValue&>(*table.values[ID::bypass]).flags, 65537);
  EXPECT_EQ(static_cast<IntValue&>(*table.values[ID::seed]).flags, 1);
}

TEST(ParameterTable, DefaultStateIsTheDocumentedLayout)
{
  ParameterTable table;
  auto bytes = writeState(table);
  // Fatal, because the checks below index the bytes up to the last one.
  ASSERT_EQ(bytes.size(), stateSize);
  const uint32_t leadingIntegers[] = {0, 6583421, 1, 0, 0, 1};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(uint32At(bytes, 4 * i), leadingIntegers[i]) << "field " << i;
  EXPECT_EQ(uint32At(bytes, 56), 1u); // allpass1Saturation
  EXPECT_EQ(uint32At(bytes, 164), 1u); // stick

  struct Field { size_t offset; double normalized; };
  // Steps of 12 instead of 8 between offsets mark an integer in between: 48 to 60 holds the one at
  // 56, and 156 to 168 the one at 164.
  const Field doubles[] = {{24, 0.2},   {32, 0.5},  {40, 0.5},  {48, 0.75},  {60, 0.5},  {68, 0.75},
                           {76, 0.5},   {84, 0.5},  {92, 0.5},  {100, 0.5},  {108, 0.2}, {116, 0.8},
                           {124, 0.5},  {132, 0.25}, {140, 0.35}, {148, 0.35}, {156, 0.35}, {168, 0.5},
                           {176, 0.5},  {184, 0.1}, {192, 0.5},  {200, 0.5}};
  for (auto field : doubles) {
    double stored;
    // Offsets such as 60 are not multiples of 8, so the double is copied out rather than read
    // through a cast pointer.
    std::memcpy(&stored, &bytes[field.offset], 8);
    EXPECT_NEAR(stored, field.normalized, 1e-12) << "offset " << field.offset;
  }
}

// Each case names a point its curve must pass through. The exponent rebuilt from that point may
// differ from the stored one by one step between neighbouring doubles, which nextafter measures at
// the exponent's own size.
TEST(Scales, TabledExponentsAreTheAnchorFormulaToTheLastPlace)
{
  using SomeDSP::LogScale;
  struct Case { const LogScale<double>& scale; double anchorNormalized, anchorPlain; };
  const Case cases[] = {
    {Scales::fdnTimeScale, 0.5, 0.1},           {Scales::fdnFeedbackScale, 0.75, 1.0},
    {Scales::fdnCascadeMixScale, 0.5, 0.2},     {Scales::allpassTimeScale, 0.5, 0.001},
    {Scales::allpassFeedbackScale, 0.5, 0.9},   {Scales::allpassHighpassCutoffScale, 0.5, 10.0},
    {Scales::tremoloFrequencyScale, 0.5, 4.0},  {Scales::tremoloDelayTimeScale, 0.5, 0.0001},
    {Scales::stickDecayScale, 0.5, 0.1},        {Scales::stickToneMixScale, 0.5, 0.0001},
    {Scales::smoothnessScale, 0.5, 0.125},      {Scales::gainScale, 0.75, 0.5},
  };
  for (const auto& c : cases) {
    LogScale<double> fromAnchor(c.scale.min, c.scale.max, c.anchorNormalized, c.anchorPlain);
    EXPECT_LE(std::fabs(fromAnchor.power - c.scale.power),
              std::nextafter(c.scale.power, 1e300) - c.scale.power)
      << "exponent " << c.scale.power;
    EXPECT_EQ(c.scale.inversePower, 1.0 / c.scale.power);
    EXPECT_NEAR(c.scale.mapToPlain(c.anchorNormalized), c.anchorPlain, 1e-12);
  }
  // The loop tolerates a step of difference; these two must be the exact doubles. The second is
  // log2(20), so 0.5 raised to it is 0.05.
  EXPECT_EQ(Scales::tremoloDelayTimeScale.power, 3.792557920129524);
  EXPECT_EQ(Scales::stickToneMixScale.power, 4.321928094887362);
}

// Each integer owns an equal share of [0, 1]. Seed has 16777216 values, so 0.5 lands on 0.5 *
// 16777216 = 8388608, while 1.0 would give 16777216, one too many, and is held at 16777215. In the
// last case the product is about 6583421.39, which truncates to the expected value.
TEST(IntValue, NormalizedInputLandsOnOwnedShare)
{
  ParameterTable table;
  struct Case { ID id; double normalized; uint32_t plain; };
  const Case cases[] = {
    {ID::fdn, 0.49999, 0},        {ID::fdn, 0.5, 1},           {ID::fdn, 1.0, 1},
    {ID::fdn, -3.0, 0},           {ID::fdn, notANumber, 0},           {ID::fdn, 7.0, 1},
    {ID::seed, 0.5, 8388608},     {ID::seed, 1.0, 16777215},   {ID::seed, 0.0, 0},
    {ID::seed, 6583421.0 / 16777215.0, 6583421},
  };
  for (auto c : cases) {
    table.values[c.id]->setNormalizedValue(c.normalized);
    EXPECT_EQ(table.values[c.id]->getPlainInt(), c.plain) << "id " << c.id << " n " << c.normalized;
  }
}

TEST(IntValue, EveryIntegerSurvivesTheNormalizedRoundTrip)
{
  // Both ends, their neighbours and the two values beside the middle are where a rounding slip
  // would first move a result into the next share.
  for (uint32_t v : {0u, 1u, 2u, 6583421u, 8388607u, 8388608u, 16777214u, 16777215u})
    EXPECT_EQ(Scales::seedScale.mapToPlain(Scales::seedScale.mapToNormalized(v)), v);
  for (uint32_t v : {0u, 1u})
    EXPECT_EQ(Scales::toggleScale.mapToPlain(Scales::toggleScale.mapToNormalized(v)), v);
}

// The fraction goes first: 3.9 becomes 3 and then fdn's maximum 1, and 12.9 becomes 12, not 13. A
// bare cast of 1e12 or NaN to uint32_t would be undefined, hence those two cases.
TEST(IntValue, PlainInputIsTruncatedThenClamped)
{
  ParameterTable table;
  struct Case { ID id; double plain; uint32_t expected; };
  const Case cases[] = {{ID::seed, -2.5, 0},          {ID::fdn, 3.9, 1},   {ID::seed, 12.9, 12},
                        {ID::seed, 1e12, 16777215},   {ID::seed, notANumber, 0},  {ID::fdn, -0.5, 0}};
  for (auto c : cases) {
    table.values[c.id]->setPlainValue(c.plain);
    EXPECT_EQ(table.values[c.id]->getPlainInt(), c.expected) << c.plain;
  }
  table.values[ID::bypass]->setPlainInt(7);
  EXPECT_EQ(table.values[ID::bypass]->getPlainInt(), 1u);
}

// A tolerance of 0 makes EXPECT_NEAR demand equality, so the ends of the curve must be hit exactly
// while the inner point may carry rounding.
TEST(FloatValue, NormalizedInputIsClampedOntoTheCurve)
{
  ParameterTable table;
  auto& gain = *table.values[ID::gain];
  struct Case { double normalized, plain, tolerance; };
  const Case cases[] = {{0.75, 0.5, 1e-12}, {1.0, 4.0, 0}, {2.0, 4.0, 0}, {-1.0, 0.0, 0}, {notANumber, 0.0, 0}};
  for (auto c : cases) {
    gain.setNormalizedValue(c.normalized);
    EXPECT_NEAR(gain.getPlainValue(), c.plain, c.tolerance) << c.normalized;
  }
  // Nothing has set this entry, so these are its defaults.
  auto& feedback = *table.values[ID::allpass2Feedback];
  EXPECT_NEAR(feedback.getPlainValue(), 0.9, 1e-12);
  EXPECT_NEAR(feedback.getNormalizedValue(), 0.5, 1e-12);
  // The default must outlive the writes above, the last of which left gain at 0.
  EXPECT_NEAR(table.values[ID::gain]->getDefaultNormalized(), 0.5, 0);
}

// NaN takes the low end of the scale, here 1 and not 0. The integer setter clamps as well, and the
// integer getter truncates.
TEST(FloatValue, PlainInputIsClampedToTheScale)
{
  ParameterTable table;
  auto& cutoff = *table.values[ID::allpass1HighpassCutoff]; // 1..40 Hz
  struct Case { double plain, expected; };
  const Case cases[] = {{0.0, 1.0}, {100.0, 40.0}, {notANumber, 1.0}, {12.5, 12.5}};
  for (auto c : cases) {
    cutoff.setPlainValue(c.plain);
    EXPECT_EQ(cutoff.getPlainValue(), c.expected) << c.plain;
  }
  cutoff.setPlainInt(1000);
  EXPECT_EQ(cutoff.getPlainValue(), 40.0);
  cutoff.setPlainValue(12.9);
  EXPECT_EQ(cutoff.getPlainInt(), 12u);
}

TEST(StateStream, EmptyStreamFailsAndChangesNothing)
{
  ParameterTable table;
  // 42 differs from the default 6583421, so a fall back to defaults would show up too.
  table.values[ID::seed]->setPlainInt(42);
  EXPECT_EQ(readState(table, {}), kResultFalse);
  EXPECT_EQ(table.values[ID::seed]->getPlainInt(), 42u);
  EXPECT_EQ(table.readState(nullptr), kResultFalse);
  EXPECT_EQ(table.writeState(nullptr), kResultFalse);
}

// Ids 0 to 15 are 7 integers and 9 doubles, 28 + 72 = 100 bytes. The source doubles sit at the top
// of their ranges and the defaults lie below, so each double reveals which side of the cut it came
// from.
TEST(StateStream, ShortStreamKeepsWhatWasReadBeforeTheGap)
{
  ParameterTable source;
  for (auto& value : source.values) value->setNormalizedValue(1.0);
  auto bytes = writeState(source);
  bytes.resize(100); // ends right after allpass2Feedback (id 15)

  ParameterTable table;
  EXPECT_EQ(readState(table, bytes), kResultFalse);
  ParameterTable defaults;
  for (size_t id = 0; id < parameterCount; ++id) {
    double expected = id <= ID::allpass2Feedback ? source.values[id]->getPlainValue()
                                                 : defaults.values[id]->getPlainValue();
    EXPECT_EQ(table.values[id]->getPlainValue(), expected) << "id " << id;
  }
}

TEST(StateStream, LongerStreamReadsLikeItsFirst208Bytes)
{
  ParameterTable source;
  for (auto& value : source.values) value->setNormalizedValue(0.3);
  auto bytes = writeState(source);
  // If taken for fields, the 92 extra bytes would read as NaN or huge integers.
  bytes.resize(300, 0xff);

  ParameterTable table;
  EXPECT_EQ(readState(table, bytes), kResultOk);
  bytes.resize(stateSize);
  ParameterTable exact;
  EXPECT_EQ(readState(exact, bytes), kResultOk);
  EXPECT_EQ(writeState(table), writeState(exact));
}

// Bad content is no read error: each field is pulled into its own range and the result stays
// kResultOk. Patching byte 0 alone is enough for 7, as the default bypass leaves the other three
// at 0.
TEST(StateStream, OutOfRangeContentLandsOnTheRangeEnds)
{
  ParameterTable table;
  auto bytes = writeState(table);
  bytes[0] = 7;                    // bypass 7 gives 1
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xff; // seed above max
  putDouble(bytes, 24, 1.5);       // fdnTime above 1 gives max
  putDouble(bytes, 32, -0.5);      // fdnFeedback below 0 gives min
  putDouble(bytes, 40, notANumber);       // fdnCascadeMix NaN gives min
  EXPECT_EQ(readState(table, bytes), kResultOk);
  EXPECT_EQ(table.values[ID::bypass]->getPlainInt(), 1u);
  EXPECT_EQ(table.values[ID::seed]->getPlainInt(), 16777215u);
  EXPECT_EQ(table.values[ID::fdnTime]->getPlainValue(), 0.5);
  EXPECT_EQ(table.values[ID::fdnFeedback]->getPlainValue(), 0.0);
  EXPECT_EQ(table.values[ID::fdnCascadeMix]->getPlainValue(), 0.0);
}

TEST(StateStream, RefusedBytesFailTheWrite)
{
  ParameterTable table;
  // 0 refuses everything, 3 splits the first integer, 24 ends just before the first double, 30
  // splits that double and 207 lacks only the final byte.
  for (int32 capacity : {0, 3, 24, 30, 207}) {
    ShortStream stream(capacity);
    EXPECT_EQ(table.writeState(&stream), kResultFalse) << capacity;
  }
  ShortStream roomy(stateSize);
  EXPECT_EQ(table.writeState(&roomy), kResultOk);
}

// A number at the start is enough, so "12abc" gives 12, but a lone sign or point is refused. The
// value is compared only after acceptance; what a refusal leaves in it is not tested.
TEST(ScaledParameterText, OnlyTextThatHoldsANumberIsAccepted)
{
  struct Case { const char* text; bool accepted; double value; };
  const Case cases[] = {{"10", true, 10.0},   {" -5", true, -5.0},  {"2.5e1", true, 25.0},
                        {"12abc", true, 12.0}, {"abc", false, 0.0}, {"", false, 0.0},
                        {"-", false, 0.0},     {".", false, 0.0}};
  for (auto c : cases) {
    Vst::String128 wide;
    widenAscii(c.text, wide);
    double value = -1.0;
    EXPECT_EQ(Vst::scanPlainNumber(wide, value), c.accepted) << '"' << c.text << '"';
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // The digit behind the accented letter must not rescue the text.
  Vst::TChar nonAscii[] = {0x00e9, '1', 0};
  double value;
  EXPECT_FALSE(Vst::scanPlainNumber(nonAscii, value));
  EXPECT_FALSE(Vst::scanPlainNumber(nullptr, value));
}
