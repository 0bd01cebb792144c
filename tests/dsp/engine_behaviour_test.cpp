/*
 * Drives engines through short block-by-block runs and judges the sound by comparing runs bit for
 * bit or by testing for exact silence. An EngineRun describes a run: its parameters go in before
 * setup, and its events callback fires in each block between setParameters and process, so a
 * change made by an event may have to wait for the next block's setParameters. Small builders make
 * such callbacks and combine them, and the parameterized suite holds pairs of runs that must agree
 * from a given block on. The last two tests call the engine directly, for the lane path and for
 * in-place buffers.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "scenarios.h"
#include "synthengine.h"

namespace Steinberg::Synth {
namespace {

using ID = ParameterId::ID;
using Events = std::function<void(SynthEngine&, size_t block)>;

constexpr double sampleRate = 22050;
// A default run of 24 blocks is 24 * 256 = 6144 samples, about 0.28 s at 22050 Hz.
constexpr size_t blockSize = 256;

struct EngineRun {
  std::vector<std::pair<ID, double>> parameters; // normalized, before setup
  Events events;                                 // after each block's setParameters
  bool input = false;
  size_t blocks = 24;
};

// Renders block by block like the processor and returns channel 0 (checking channel 1 equals it).
std::vector<float> render(const EngineRun& run)
{
  auto engine = std::make_unique<SynthEngine>();
  for (const auto& [id, value] : run.parameters) engine->param.values[id]->setNormalizedValue(value);
  engine->setup(sampleRate);

  // The seed is fixed and the noise is drawn even when the run passes no input, so two runs with
  // input hear the same samples.
  SomeDSP::Lcg32 noise{1};
  std::vector<float> in0(blockSize), in1(blockSize), out0(blockSize), out1(blockSize), all;
  for (size_t block = 0; block < run.blocks; ++block) {
    engine->setParameters();
    if (run.events) run.events(*engine, block);
    for (size_t i = 0; i < blockSize; ++i) {
      // A 32-bit integer times 2^-33 lies between -0.25 and 0.25.
      in0[i] = float(int32_t(noise.next())) * 0x1p-33f;
      in1[i] = float(int32_t(noise.next())) * 0x1p-33f;
    }
    engine->process(blockSize, run.input ? in0.data() : nullptr, run.input ? in1.data() : nullptr, out0.data(),
                    out1.data());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    for (size_t i = 0; i < blockSize; ++i) EXPECT_EQ(Scenarios::bitsOf(out0[i]), Scenarios::bitsOf(out1[i]));
    all.insert(all.end(), out0.begin(), out0.end());
  }
  return all;
}

// Leaving blocks at 0 means up to the end of the run. For example, fromBlock 10 and blocks 14 take
// samples 2560 to 6143, the last of a 24-block run.
std::vector<uint32_t> bits(const std::vector<float>& samples, size_t fromBlock = 0, size_t blocks = 0)
{
  const size_t begin = fromBlock * blockSize;
  const size_t end = blocks ? begin + blocks * blockSize : samples.size();
  std::vector<uint32_t> out;
  for (size_t i = begin; i < end; ++i) out.push_back(Scenarios::bitsOf(samples[i]));
  return out;
}

bool silent(const std::vector<float>& samples, size_t fromBlock = 0, size_t blocks = 0)
{
  const size_t begin = fromBlock * blockSize;
  const size_t end = blocks ? begin + blocks * blockSize : samples.size();
  // Negative zero equals 0.0f and passes as silence, while a NaN differs from it and counts as
  // sound.
  for (size_t i = begin; i < end; ++i)
    if (samples[i] != 0.0f) return false;
  return true;
}

Events noteAt(size_t atBlock, int32_t id, int16_t pitch, float velocity)
{
  // Captures by value, since the callback runs long after the arguments are gone.
  return [=](SynthEngine& engine, size_t block) {
    if (block == atBlock) engine.noteOn(id, pitch, 0.0f, velocity);
  };
}

Events both(Events first, Events second)
{
  // Calls first before second within a block, so the order of nesting decides the order of events
  // that share a block, such as two note-ons in block 0.
  return [=](SynthEngine& engine, size_t block) {
    first(engine, block);
    second(engine, block);
  };
}

Events noteOffAt(size_t atBlock, int32_t id)
{
  return [=](SynthEngine& engine, size_t block) {
    if (block == atBlock) engine.noteOff(id);
  };
}

TEST(Engine, SilentBeforeTheFirstNoteOnEvenWithInput)
{
  EngineRun run;
  run.input = true;
  EXPECT_TRUE(silent(render(run)));
}

TEST(Engine, NoteOnWithInputSounds)
{
  EngineRun run;
  run.input = true;
  run.events = noteAt(2, 1, 60, 1.0f);
  const auto out = render(run);
  EXPECT_TRUE(silent(out, 0, 2));
  // The note arrives in block 2, which is left out of both checks: silence is required before it
  // and sound somewhere after it.
  EXPECT_FALSE(silent(out, 3));
}

TEST(Engine, StickOffAddsNoExcitation)
{
  EngineRun run;
  run.parameters = {{ID::stick, 0.0}};
  run.events = noteAt(0, 1, 60, 1.0f);
  EXPECT_TRUE(silent(render(run)));
  run.input = true; // the note still sets the velocity
  EXPECT_FALSE(silent(render(run), 1));
}

// Pairs of runs that must sound identical from a given block on.
struct SameSound {
  const char* behaviour;
  EngineRun a, b;
  // Blocks before this one may differ; the rest of the run is compared to its end.
  size_t fromBlock;
};

class EngineSameSound : public ::testing::TestWithParam<SameSound> {};

TEST_P(EngineSameSound, RendersIdenticalBits)
{
  const auto& c = GetParam();
  const auto a = render(c.a);
  const auto b = render(c.b);
  // Without this, two runs that are both silent would pass as the same sound.
  EXPECT_FALSE(silent(a, c.fromBlock));
  EXPECT_EQ(bits(a, c.fromBlock), bits(b, c.fromBlock));
}

// Leaves retriggerTime at its default, whereas the cases without it set it to 0.0.
const std::vector<std::pair<ID, double>> retriggerStickAndTremolo = {{ID::retriggerStick, 1.0},
                                                                     {ID::retriggerTremolo, 1.0}};

// Both note-ons fall between two process calls, so no sample is rendered between them. Whatever
// the first one advanced is the only thing that can set this run apart from one with a single
// note.
Events twoNoteOnsInBlockZero(bool startupBetween)
{
  return [=](SynthEngine& engine, size_t block) {
    if (block != 0) return;
    engine.noteOn(1, 60, 0.0f, 0.8f);
    if (startupBetween) engine.startup();
    engine.noteOn(1, 60, 0.0f, 0.8f);
  };
}

// Where the newest note is released in block 5, the comparison starts at 6: events run after the
// block's setParameters, so the older velocity is taken up one block later. The other cases must
// match from the first sample.
INSTANTIATE_TEST_SUITE_P(
  Notes, EngineSameSound,
  ::testing::Values(
    SameSound{"NoteOffOfAnUnknownIdChangesNothing",
              {{}, both(noteAt(0, 1, 60, 0.5f), noteOffAt(3, 99))},
              {{}, noteAt(0, 1, 60, 0.5f)},
              0},
    SameSound{"ReleasingEveryNoteKeepsTheLastVelocity",
              {{}, both(noteAt(0, 1, 60, 0.5f), noteOffAt(3, 1))},
              {{}, noteAt(0, 1, 60, 0.5f)},
              0},
    SameSound{"ReleasingTheNewestHandsBackTheOlderVelocityAtTheNextBlock",
              {{}, both(both(noteAt(0, 1, 60, 0.25f), noteAt(0, 2, 64, 1.0f)), noteOffAt(5, 2))},
              {{}, both(noteAt(0, 1, 60, 0.25f), noteAt(0, 2, 64, 0.25f))},
              6},
    SameSound{"ReleasingTheOlderKeepsTheNewestVelocity",
              {{}, both(both(noteAt(0, 1, 60, 0.25f), noteAt(0, 2, 64, 1.0f)), noteOffAt(5, 1))},
              {{}, both(noteAt(0, 1, 60, 0.25f), noteAt(0, 2, 64, 1.0f))},
              0},
    SameSound{"PitchBendChangesNothing",
              {{{ID::pitchBend, 0.0}}, noteAt(0, 1, 60, 1.0f)},
              {{{ID::pitchBend, 1.0}}, noteAt(0, 1, 60, 1.0f)},
              0},
    SameSound{
      "TremoloMixZeroRemovesTheTremolo",
      {{{ID::tremoloMix, 0.0}, {ID::tremoloDepth, 1.0}, {ID::tremoloFrequency, 1.0}, {ID::tremoloDelayTime, 1.0}},
       noteAt(0, 1, 60, 1.0f)},
      {{{ID::tremoloMix, 0.0}, {ID::tremoloDepth, 0.0}, {ID::tremoloFrequency, 0.0}, {ID::tremoloDelayTime, 0.0}},
       noteAt(0, 1, 60, 1.0f)},
      0},
    SameSound{"RetriggerTimeRepeatsTheNetworkAtEveryNote",
              {retriggerStickAndTremolo, twoNoteOnsInBlockZero(false)},
              {retriggerStickAndTremolo, noteAt(0, 1, 60, 0.8f)},
              0},
    SameSound{
      "WithoutRetriggerTimeStartupRepeatsTheNetwork",
      {{{ID::retriggerTime, 0.0}, {ID::retriggerStick, 1.0}, {ID::retriggerTremolo, 1.0}}, twoNoteOnsInBlockZero(true)},
      {{{ID::retriggerTime, 0.0}, {ID::retriggerStick, 1.0}, {ID::retriggerTremolo, 1.0}}, noteAt(0, 1, 60, 0.8f)},
      0}),
  [](const auto& info) { return std::string(info.param.behaviour); });

// The counterpart of the startup case above: the same parameters and notes but no startup in
// between, and here the sounds must differ.
TEST(Engine, WithoutRetriggerTimeTheNetworkMovesOnFromNoteToNote)
{
  EngineRun twice{{{ID::retriggerTime, 0.0}, {ID::retriggerStick, 1.0}, {ID::retriggerTremolo, 1.0}},
                  twoNoteOnsInBlockZero(false)};
  EngineRun once{twice.parameters, noteAt(0, 1, 60, 0.8f)};
  EXPECT_NE(bits(render(twice)), bits(render(once)));
}

TEST(Engine, SameSeedSameSoundOtherSeedOtherSound)
{
  std::vector<std::vector<uint32_t>> sounds;
  for (double seed : {0.0, 0.5, 1.0}) {
    EngineRun run{{{ID::seed, seed}}, noteAt(0, 1, 60, 1.0f)};
    const auto first = bits(render(run));
    EXPECT_EQ(first, bits(render(run))) << seed;
    // Compares with every seed tried before, so the third seed is checked against both others.
    for (const auto& other : sounds) EXPECT_NE(first, other) << seed;
    sounds.push_back(first);
  }
}

TEST(Engine, FdnOffFreezesTheNetworksUntilSwitchedOnAgain)
{
  // Only the cascade is heard: the allpass stages and the tremolo are mixed out, smoothing is off
  // and the stick ends within the first block, so nothing reaches the networks while they rest.
  const std::vector<std::pair<ID, double>> cascadeOnly = {
    {ID::allpassMix, 0.0}, {ID::tremoloMix, 0.0}, {ID::smoothness, 0.0}, {ID::stickDecay, 0.0}};
  // Being constexpr, these can be read in the lambda below without being captured.
  constexpr size_t offFrom = 4, onFrom = 10;
  EngineRun paused{cascadeOnly, both(noteAt(0, 1, 60, 1.0f), [](SynthEngine& engine, size_t block) {
                     if (block == offFrom) engine.param.values[ID::fdn]->setNormalizedValue(0.0);
                     if (block == onFrom) engine.param.values[ID::fdn]->setNormalizedValue(1.0);
                     // The block's own setParameters has already run when events fire, so it is
                     // called again to make the switch count from this block rather than the next.
                     if (block == offFrom || block == onFrom) engine.setParameters();
                   })};
  EngineRun running{cascadeOnly, noteAt(0, 1, 60, 1.0f)};
  const auto a = render(paused);
  const auto b = render(running);
  EXPECT_TRUE(silent(a, offFrom, onFrom - offFrom));
  EXPECT_FALSE(silent(b, offFrom, onFrom - offFrom));
  // A frozen network resumes where it stopped, so block 10 of the paused run must equal block 4 of
  // the running one. The 14 blocks compared are the 24 - 10 left in the paused run, against blocks
  // 4 to 17 of the other.
  EXPECT_EQ(bits(a, onFrom, 14), bits(b, offFrom, 14));
}

TEST(Engine, SetupTakesTheChosenLanePathWhereTheProcessorCanRunIt)
{
  auto engine = std::make_unique<SynthEngine>();
  engine->setup(sampleRate);
  EXPECT_EQ(engine->lanePath(), SomeDSP::fastestLanePath());
  for (const LanePath path : Scenarios::everyLanePath) {
    SCOPED_TRACE(SomeDSP::nameOf(path));
    engine->setup(sampleRate, path);
    // A path that can't run here falls back to four lanes instead of failing.
    EXPECT_EQ(engine->lanePath(), SomeDSP::canRun(path) ? path : LanePath::fourLanes);
  }
  // Setup without a path goes back to the fastest one, so an earlier explicit choice must not
  // stick.
  engine->setup(sampleRate);
  EXPECT_EQ(engine->lanePath(), SomeDSP::fastestLanePath());
}

TEST(Engine, InPlaceBuffersRenderLikeSeparateOnes)
{
  SynthEngine separate, inPlace;
  separate.setup(sampleRate);
  inPlace.setup(sampleRate);
  SomeDSP::Lcg32 noise{3};
  std::vector<float> in0(blockSize), in1(blockSize), out0(blockSize), out1(blockSize);
  std::vector<float> io0(blockSize), io1(blockSize);
  for (size_t block = 0; block < 8; ++block) {
    for (SynthEngine* engine : {&separate, &inPlace}) {
      engine->setParameters();
      if (block == 1) engine->noteOn(1, 70, 0.0f, 1.0f);
    }
    for (size_t i = 0; i < blockSize; ++i) {
      // Refilled for each block, because process has overwritten the io buffers with its output.
      io0[i] = in0[i] = float(int32_t(noise.next())) * 0x1p-33f;
      io1[i] = in1[i] = float(int32_t(noise.next())) * 0x1p-33f;
    }
    separate.process(blockSize, in0.data(), in1.data(), out0.data(), out1.data());
    inPlace.process(blockSize, io0.data(), io1.data(), io0.data(), io1.data());
    ASSERT_EQ(out0, io0) << block;
    ASSERT_EQ(out1, io1) << block;
  }
}

} // namespace
} // namespace Steinberg::Synth
