// The processor's translation of host calls into engine calls, against a recording engine.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hostfakes.h"
#include "plugids.h"
#include "plugprocessor.h"

using namespace Steinberg;
using namespace Steinberg::Synth;
using namespace HostFakes;
using Calls = std::vector<std::string>;

namespace {

// Opens the processor's protected members to the tests.
struct Processor : PlugProcessor {
  using PlugProcessor::engine;
  using PlugProcessor::lastTransportState;
};

// The transport bit that matters to these tests: the engine's startup call is expected when it
// goes from clear to set between two blocks.
constexpr uint32 playing = Vst::ProcessContext::kPlaying;

// A fresh processor after initialize.
class InitializedProcessor : public ::testing::Test {
protected:
  // The test framework builds a new fixture for each test, so no test inherits parameters or
  // transport state. owned takes over the reference that new created, and the processor is
  // released together with the fixture.
  IPtr<Processor> processor = owned(new Processor);
  // Returned by reference so that a test can clear the log in place between blocks.
  Calls& calls() { return processor->engine.calls; }
  ParameterTable& table() { return processor->engine.param; }

  // A fatal failure here makes the test framework skip the test body, so tests may rely on an
  // initialized processor.
  void SetUp() override { ASSERT_EQ(processor->initialize(nullptr), kResultOk); }
  void TearDown() override { processor->terminate(); }

  tresult process(Block& block) { return processor->process(block.data); }
};

// Initialized and active, with the activation's own calls forgotten.
class ActiveProcessor : public InitializedProcessor {
protected:
  void SetUp() override
  {
    InitializedProcessor::SetUp();
    ASSERT_EQ(processor->setActive(true), kResultOk);
    // Without this, expected logs would have to begin with the "setup 44100" entry that activation
    // records.
    calls().clear();
  }
};

// Turns a whole table into bytes, so that comparing two tables also reveals a change to a
// parameter the test did not think of.
Bytes stateOf(ParameterTable& table)
{
  return bytesWrittenBy([&](IBStream* stream) { table.writeState(stream); });
}

} // namespace

TEST_F(InitializedProcessor, DeclaresStereoBusesAndOneEventChannel)
{
  struct Expected {
    Vst::MediaType type;
    Vst::BusDirection direction;
    const char16_t* name;
    int32 channelCount;
  };
  const Expected buses[] = {
    {Vst::kAudio, Vst::kInput, u"StereoInput", 2},
    {Vst::kAudio, Vst::kOutput, u"StereoOutput", 2},
    {Vst::kEvent, Vst::kInput, u"EventInput", 1},
  };
  for (const auto& expected : buses) {
    ASSERT_EQ(processor->getBusCount(expected.type, expected.direction), 1);
    Vst::BusInfo info{};
    ASSERT_EQ(processor->getBusInfo(expected.type, expected.direction, 0, info), kResultOk);
    // The bus name is a fixed array of 16-bit characters; building a string from it compares the
    // text up to the terminator instead of two addresses.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), expected.name);
    EXPECT_EQ(info.channelCount, expected.channelCount);
    EXPECT_EQ(info.busType, Vst::kMain);
    EXPECT_EQ(info.flags, uint32(Vst::BusInfo::kDefaultActive));
  }
  EXPECT_EQ(processor->getBusCount(Vst::kEvent, Vst::kOutput), 0);
  // Starts at a value other than stereo, so a call that leaves the variable unwritten cannot pass
  // the check below.
  Vst::SpeakerArrangement arrangement = 0;
  EXPECT_EQ(processor->getBusArrangement(Vst::kOutput, 0, arrangement), kResultTrue);
  EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);
}

TEST_F(InitializedProcessor, SecondInitializeAddsNoBuses)
{
  // Declared before the processor that receives its address, so it is destroyed after it.
  HostContext host;
  IPtr<Processor> withHost = owned(new Processor);
  ASSERT_EQ(withHost->initialize(&host), kResultOk);

  // Both kinds of context are repeated because a remembered context pointer cannot reveal an
  // earlier initialize when that pointer was null. In either case the repeat must report
  // kResultFalse and leave one bus of each kind instead of two.
  for (Processor* twice : {processor.get(), withHost.get()}) {
    FUnknown* context = twice == withHost.get() ? &host : nullptr;
    EXPECT_EQ(twice->initialize(context), kResultFalse);
    EXPECT_EQ(twice->getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(twice->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(twice->getBusCount(Vst::kEvent, Vst::kInput), 1);
  }
  // The fixture's TearDown terminates only its own processor, so this one has to be ended here.
  withHost->terminate();
}

TEST_F(InitializedProcessor, KeepsTheAudioEffectDefaults)
{
  EXPECT_EQ(processor->canProcessSampleSize(Vst::kSample32), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(Vst::kSample64), kResultFalse);
  EXPECT_EQ(processor->getLatencySamples(), 0u);
  EXPECT_EQ(processor->getTailSamples(), 0u);

  TUID controller;
  ASSERT_EQ(processor->getControllerClassId(controller), kResultOk);
  // A TUID is a plain character array, so it is converted to an FUID to compare the id by value.
  EXPECT_EQ(FUID::fromTUID(controller), ControllerClassId);
}

TEST_F(InitializedProcessor, AcceptsOnlyEqualArrangementsOnOneBusEachSide)
{
  using namespace Vst::SpeakerArr;
  struct Case {
    const char* name;
    std::vector<Vst::SpeakerArrangement> inputs, outputs;
    tresult result;
    // What the output bus must report afterwards; a refused request has to leave the stereo
    // arrangement from initialize in place.
    Vst::SpeakerArrangement outputAfter;
  };
  const Case cases[] = {
    {"stereo to stereo", {kStereo}, {kStereo}, kResultTrue, kStereo},
    {"mono to mono is handed to the base", {kMono}, {kMono}, kResultTrue, kMono},
    {"stereo to mono", {kStereo}, {kMono}, kResultFalse, kStereo},
    {"two inputs", {kStereo, kStereo}, {kStereo}, kResultFalse, kStereo},
    {"no buses", {}, {}, kResultFalse, kStereo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mono case leaves its processor in mono, so sharing one between cases would spoil the
    // "outputAfter" checks that follow it.
    IPtr<Processor> fresh = owned(new Processor);
    ASSERT_EQ(fresh->initialize(nullptr), kResultOk);
    // The cases are const while the call takes pointers to mutable arrangements, hence the copies.
    auto inputs = c.inputs, outputs = c.outputs;
    EXPECT_EQ(fresh->setBusArrangements(inputs.data(), int32(inputs.size()), outputs.data(),
                                        int32(outputs.size())),
              c.result);
    Vst::SpeakerArrangement arrangement = 0;
    fresh->getBusArrangement(Vst::kOutput, 0, arrangement);
    EXPECT_EQ(arrangement, c.outputAfter);
    fresh->terminate();
  }
}

// Activates three times: before any setupProcessing, after an accepted setup, and after a refused
// one. Only activation reaches the engine's log; deactivation and setupProcessing add nothing to
// it.
TEST_F(InitializedProcessor, ActivationSetsTheEngineUpAtTheStoredSampleRate)
{
  ASSERT_EQ(processor->setActive(true), kResultOk);
  ASSERT_EQ(processor->setActive(false), kResultOk);

  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(processor->setActive(true), kResultOk);
  ASSERT_EQ(processor->setActive(false), kResultOk);

  // Refused because of the 64-bit sample size, so its 96000 Hz must not replace the stored rate
  // and the third activation still logs 48000.
  Vst::ProcessSetup doubles{Vst::kRealtime, Vst::kSample64, 512, 96000.0};
  EXPECT_EQ(processor->setupProcessing(doubles), kResultFalse);
  ASSERT_EQ(processor->setActive(true), kResultOk);

  EXPECT_EQ(calls(), (Calls{"setup 44100", "setup 48000", "setup 48000"}));
}

TEST_F(InitializedProcessor, ProcessBeforeActivationWritesSilence)
{
  // Before the first activation the output is zeroed even without a context, whereas an activated
  // processor leaves the output untouched in that case.
  for (bool withContext : {true, false}) {
    SCOPED_TRACE(withContext ? "with a context" : "without a context");
    Block block;
    if (!withContext) block.data.processContext = nullptr;
    // Transport, note and parameter change are all supplied, so an empty log proves that neither
    // startup, noteOn nor setParameters reached the engine.
    block.context.state = playing;
    block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
    block.changes.add(ParameterId::gain, {1.0});

    EXPECT_EQ(process(block), kResultOk);
    EXPECT_TRUE(block.outputIsSilent(0));
    EXPECT_TRUE(block.outputIsSilent(1));
    EXPECT_EQ(calls(), Calls{});
    EXPECT_EQ(table().values[ParameterId::gain]->getPlainValue(), 4.0); // changes still apply
  }
}

TEST_F(ActiveProcessor, RendersBlockAfterItsNotes)
{
  Block block;
  // The pressure event sits between two notes and must be passed over without ending the loop:
  // three events give two note calls.
  block.events.events = {noteOn(5, 60, -12.5f, 0.75f), polyPressure(5), noteOff(5)};

  EXPECT_EQ(process(block), kResultOk);
  EXPECT_EQ(calls(), (Calls{"setParameters", "noteOn 5 60 -12.5 0.75", "noteOff 5", "process 16"}));
  // Repeats the recording engine's own float addition, so exact comparison is valid: an input of
  // 0.25 must come out as 1000.25 on the left and 2000.25 on the right.
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < block.out[c].size(); ++i)
      EXPECT_EQ(block.out[c][i], block.in[c][i] + (c == 0 ? SynthEngine::leftMark : SynthEngine::rightMark));
}

TEST_F(ActiveProcessor, BlockWithoutContextOnlyAppliesParameterChanges)
{
  Block block;
  // A missing context stops the block right after the parameter changes: gain reaches its plain
  // value of 4, yet there is no setParameters, no note and no write to the output.
  block.data.processContext = nullptr;
  block.changes.add(ParameterId::gain, {1.0});
  block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};

  EXPECT_EQ(process(block), kResultOk);
  EXPECT_EQ(calls(), Calls{});
  EXPECT_EQ(table().values[ParameterId::gain]->getPlainValue(), 4.0);
  EXPECT_TRUE(block.outputIsUntouched(0));
  EXPECT_TRUE(block.outputIsUntouched(1));
}

// Each case breaks a single condition for rendering. The transport edge and the parameters must
// still reach the engine, while the note is dropped and the output buffers are not even zeroed.
TEST_F(ActiveProcessor, UnrenderableBlocksRefreshTheEngineButRenderNothing)
{
  struct Case {
    const char* name;
    std::function<void(Block&)> spoil;
  };
  const Case cases[] = {
    {"mono input", [](Block& b) { b.inputBus.numChannels = 1; }},
    {"mono output", [](Block& b) { b.outputBus.numChannels = 1; }},
    {"zero samples", [](Block& b) { b.data.numSamples = 0; }},
    {"64-bit samples", [](Block& b) { b.data.symbolicSampleSize = Vst::kSample64; }},
    {"no input bus", [](Block& b) { b.data.numInputs = 0; }},
    {"no output bus", [](Block& b) { b.data.numOutputs = 0; }},
    {"no event list", [](Block& b) { b.data.inputEvents = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Deactivation sets the remembered transport state back to 0, so the playing bit is a fresh
    // rising edge in each case and "startup" is expected every time. The processor is not
    // activated again; having been activated once by the fixture, it is still expected to call the
    // engine.
    ASSERT_EQ(processor->setActive(false), kResultOk); // forget the transport
    calls().clear();
    Block block;
    block.context.state = playing;
    block.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
    block.changes.add(ParameterId::seed, {1.0});
    c.spoil(block);

    EXPECT_EQ(process(block), kResultOk);
    EXPECT_EQ(calls(), (Calls{"startup", "setParameters"}));
    EXPECT_EQ(processor->lastTransportState, playing);
    // The normalized maximum of 1.0 maps to 16777215, which is 2^24 - 1.
    EXPECT_EQ(table().values[ParameterId::seed]->getPlainInt(), 16777215u);
    EXPECT_TRUE(block.outputIsUntouched(0));
    EXPECT_TRUE(block.outputIsUntouched(1));
  }
}

// All three events must arrive in order. A loop that fetched the count just once, before the first
// event, could stop early when the list's count grows during reading.
TEST_F(ActiveProcessor, EventCountIsReadAgainAfterEveryEvent)
{
  Block block;
  block.events.events = {noteOn(1, 60, 0.0f, 1.0f), noteOn(2, 62, 0.0f, 1.0f), noteOff(1)};
  block.events.revealsOneByOne = true;

  process(block);
  EXPECT_EQ(calls(), (Calls{"setParameters", "noteOn 1 60 0 1", "noteOn 2 62 0 1", "noteOff 1",
                            "process 16"}));
}

TEST_F(ActiveProcessor, UnreadableEventIsSkipped)
{
  Block block;
  block.events.events = {noteOn(1, 60, 0.0f, 1.0f), noteOn(2, 62, 0.0f, 1.0f), noteOff(1)};
  // Index 1 is the second noteOn. The noteOff behind it must still be delivered, so a failed read
  // skips one event rather than ending the loop.
  block.events.unreadableIndex = 1;

  process(block);
  EXPECT_EQ(calls(), (Calls{"setParameters", "noteOn 1 60 0 1", "noteOff 1", "process 16"}));
}

TEST_F(ActiveProcessor, ParameterQueuesApplyTheirLastPointOnly)
{
  struct Case {
    const char* name;
    std::function<void(ParameterChanges&)> queues;
    // Makes the same change directly on a default table, which then serves as the reference for
    // the processor's table.
    std::function<void(ParameterTable&)> expectedChange;
  };
  const Case cases[] = {
    {"two points in one queue: the later one counts",
     [](ParameterChanges& q) { q.add(ParameterId::gain, {1.0, 0.25}); },
     [](ParameterTable& t) { t.values[ParameterId::gain]->setNormalizedValue(0.25); }},
    {"several queues",
     [](ParameterChanges& q) {
       q.add(ParameterId::bypass, {1.0});
       q.add(ParameterId::pitchBend, {0.0, 0.5, 0.875});
     },
     [](ParameterTable& t) {
       t.values[ParameterId::bypass]->setNormalizedValue(1.0);
       t.values[ParameterId::pitchBend]->setNormalizedValue(0.875);
     }},
    {"ids outside the table are ignored",
     [](ParameterChanges& q) {
       q.add(30, {1.0});
       // Read as a signed 32-bit number this id is -1, so a range check that only tests the upper
       // bound after such a conversion would let it through.
       q.add(0xffffffff, {1.0});
     },
     [](ParameterTable&) {}},
    {"an empty queue changes nothing", [](ParameterChanges& q) { q.add(ParameterId::gain, {}); },
     [](ParameterTable&) {}},
    {"a missing queue is skipped",
     [](ParameterChanges& q) {
       // The valid queue comes after the missing one, so the case also shows that the loop carries
       // on.
       q.addMissingQueue();
       q.add(ParameterId::seed, {0.5});
     },
     [](ParameterTable& t) { t.values[ParameterId::seed]->setNormalizedValue(0.5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Values persist in a processor from block to block, so each case needs a new one to be
    // comparable with a default table.
    IPtr<Processor> fresh = owned(new Processor);
    ASSERT_EQ(fresh->setActive(true), kResultOk);
    Block block;
    c.queues(block.changes);
    fresh->process(block.data);

    ParameterTable expected;
    c.expectedChange(expected);
    EXPECT_EQ(stateOf(fresh->engine.param), stateOf(expected));
  }
}

TEST_F(ActiveProcessor, BypassCopiesInputWhenBuffersDiffer)
{
  Block block;
  block.changes.add(ParameterId::bypass, {1.0});

  process(block);
  // The bypass change already governs the block that carries it: parameters are refreshed, but no
  // "process" entry follows.
  EXPECT_EQ(calls(), Calls{"setParameters"});
  EXPECT_EQ(block.out[0], block.in[0]);
  EXPECT_EQ(block.out[1], block.in[1]);
}

TEST_F(ActiveProcessor, BypassInPlaceLeavesBuffersAlone)
{
  Block block;
  block.changes.add(ParameterId::bypass, {1.0});
  // Copied beforehand, because the channel is input and output at once and a stray write would
  // alter both sides of a later comparison.
  auto original = block.in[0];
  block.outChannels[0] = block.inChannels[0]; // channel 0 in place, channel 1 separate

  process(block);
  EXPECT_EQ(block.in[0], original);
  // The block's own left output buffer is no longer referenced by any channel pointer, so it must
  // keep its initial content. The right channel is still copied, which shows that the in-place
  // decision is made per channel.
  EXPECT_TRUE(block.outputIsUntouched(0));
  EXPECT_EQ(block.out[1], block.in[1]);
}

TEST_F(ActiveProcessor, BypassSkipsMissingChannelBuffers)
{
  struct Case {
    const char* name;
    std::function<void(Block&)> remove;
    // If neither flag is set for a channel, its output must equal its input. A missing input gives
    // zeros, a missing output gives an untouched buffer, and the other channel is copied as usual.
    bool silent[2];    // output channel written with zeros
    bool untouched[2]; // output channel not written at all
  };
  const Case cases[] = {
    {"no left input", [](Block& b) { b.inChannels[0] = nullptr; }, {true, false}, {false, false}},
    {"no left output", [](Block& b) { b.outChannels[0] = nullptr; }, {false, false}, {true, false}},
    {"no input buffers at all", [](Block& b) { b.inputBus.channelBuffers32 = nullptr; },
     {true, true}, {false, false}},
    {"no output buffers at all", [](Block& b) { b.outputBus.channelBuffers32 = nullptr; },
     {false, false}, {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block block;
    block.changes.add(ParameterId::bypass, {1.0});
    c.remove(block);

    EXPECT_EQ(process(block), kResultOk);
    for (int ch = 0; ch < 2; ++ch) {
      if (c.silent[ch])
        EXPECT_TRUE(block.outputIsSilent(ch)) << "channel " << ch;
      else if (c.untouched[ch])
        EXPECT_TRUE(block.outputIsUntouched(ch)) << "channel " << ch;
      else
        EXPECT_EQ(block.out[ch], block.in[ch]) << "channel " << ch;
    }
  }
}

// Notes received during bypass go to the engine although it renders nothing, so its note state is
// up to date when rendering resumes.
TEST_F(ActiveProcessor, BypassedBlockStillPassesNotesToTheEngine)
{
  Block bypassed;
  bypassed.changes.add(ParameterId::bypass, {1.0});
  bypassed.events.events = {noteOn(3, 64, 0.0f, 0.5f)};
  process(bypassed);

  Block resumed;
  // Bypass is lifted by the same block that renders again, which is why the second setParameters
  // is followed directly by "process 16".
  resumed.changes.add(ParameterId::bypass, {0.0});
  process(resumed);

  EXPECT_EQ(calls(), (Calls{"setParameters", "noteOn 3 64 0 0.5", "setParameters", "process 16"}));
  EXPECT_EQ(bypassed.out[0], bypassed.in[0]);
}

TEST_F(ActiveProcessor, MissingOutputBufferSilencesTheOtherInsteadOfRendering)
{
  Block block;
  // The engine writes to both outputs without checking them, so it must not be called with one
  // missing. The remaining channel gets zeros instead of stale data.
  block.outChannels[0] = nullptr;

  EXPECT_EQ(process(block), kResultOk);
  EXPECT_EQ(calls(), Calls{"setParameters"});
  EXPECT_TRUE(block.outputIsSilent(1));
}

TEST_F(ActiveProcessor, TransportStartCallsStartupOnRisingEdgeOnly)
{
  // Carries a second bit next to the playing bit, so the edge must be found by testing the playing
  // bit alone while the whole state value is remembered.
  constexpr uint32 playingInCycle = playing | Vst::ProcessContext::kCycleActive;
  enum Step { block, blockWithoutContext, reactivate };
  struct Case {
    Step step;
    uint32 state;
    bool startup;
  };
  // The steps share one processor and depend on their order, since each result follows from the
  // state left by the step before. For example, kTempoValid lacks the playing bit and so counts as
  // stopped, which makes the next playing block a new start.
  const Case steps[] = {
    {block, 0, false},
    {block, playing, true},
    {block, playing, false},
    {blockWithoutContext, 0, false},
    {block, playing, false}, // a context-less block does not reset the remembered state
    {block, Vst::ProcessContext::kTempoValid, false},
    {block, playingInCycle, true},
    {reactivate, 0, false},
    {block, playing, true}, // deactivation forgets the transport
  };
  int index = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << index++);
    // Also removes the "setup" entry that a reactivate step leaves behind, so the front of the log
    // belongs to this step's block.
    calls().clear();
    if (s.step == reactivate) {
      processor->setActive(false);
      EXPECT_EQ(processor->lastTransportState, 0u);
      processor->setActive(true);
      continue;
    }
    Block b;
    b.context.state = s.state;
    if (s.step == blockWithoutContext) b.data.processContext = nullptr;
    // Taken before the call because a block without a context must leave the remembered state
    // exactly as it was.
    uint64 before = processor->lastTransportState;
    process(b);

    // Startup has to be the first entry, ahead of setParameters; the empty check covers the
    // context-less step, which logs nothing.
    bool started = !calls().empty() && calls().front() == "startup";
    EXPECT_EQ(started, s.startup);
    EXPECT_EQ(processor->lastTransportState, s.step == block ? uint64(s.state) : before);
  }
}
