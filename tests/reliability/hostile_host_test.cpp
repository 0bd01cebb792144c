// Hosts that call the processor out of order or hand it odd blocks: the plug-in neither crashes
// nor writes anything but silence or finite sound, and what it does is decided, not accidental.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "allocationcount.h"
#include "parameter.h"
#include "processorhost.h"

using namespace Steinberg;
using namespace HostFakes;
using Reliability::AllocationCount;
using Reliability::Processor;
using Reliability::ProcessorHost;

namespace {

using Output = std::vector<float>;

bool isFinite(const Output& samples)
{
  for (float x : samples)
    if (!std::isfinite(x)) return false;
  return true;
}

bool isSilent(const Output& samples)
{
  for (float x : samples)
    if (x != 0.0f) return false;
  return true;
}

// A block whose inputs carry a quiet signal instead of the fakes' ramps.
void quietInput(Block& block)
{
  for (auto& channel : block.in)
    for (size_t i = 0; i < channel.size(); ++i) channel[i] = float(int(i % 7) - 3) * 0.01f;
}

// Both channels of every block a host renders, one after the other, and the allocations that
// process made on the way.
class Session {
public:
  static constexpr int32 blockLength = 256;

  explicit Session(ProcessorHost& host) : host(host) {}

  void play(std::vector<Vst::Event> events = {})
  {
    Block block(blockLength);
    quietInput(block);
    block.events.events = std::move(events);
    {
      AllocationCount count;
      host.process(block);
      allocations += count();
    }
    for (int c = 0; c < 2; ++c)
      output[c].insert(output[c].end(), block.out[c].begin(), block.out[c].end());
  }

  // The output from block `first` on.
  Output from(int block, int c = 0) const
  {
    return Output(output[c].begin() + block * blockLength, output[c].end());
  }

  Output output[2];
  size_t allocations = 0;

private:
  ProcessorHost& host;
};

// What a block leaves in an output bus.
enum class Outcome { untouched, silent, finiteSound };

void expectOutcome(const Block& block, Outcome outcome)
{
  // A mono bus has only channel 0; the fakes' second buffer is not the host's then.
  const int channels = block.outputBus.numChannels < 2 ? 1 : 2;
  for (int c = 0; c < channels; ++c) {
    SCOPED_TRACE(c);
    switch (outcome) {
    case Outcome::untouched: EXPECT_TRUE(block.outputIsUntouched(c)); break;
    case Outcome::silent: EXPECT_TRUE(block.outputIsSilent(c)); break;
    case Outcome::finiteSound:
      EXPECT_TRUE(isFinite(block.out[c]));
      EXPECT_FALSE(block.outputIsUntouched(c));
      EXPECT_FALSE(block.outputIsSilent(c));
      break;
    }
  }
}

// One input bus and two output buses more than the processor declared: only bus 0 is its own.
struct ExtraBuses {
  std::vector<float> in[2], out[4];
  float* inChannels[2];
  float* outChannels[2][2];
  Vst::AudioBusBuffers inputs[2]{}, outputs[3]{};

  void attach(Block& block)
  {
    for (int c = 0; c < 2; ++c) {
      in[c].assign(block.in[c].size(), 0.5f);
      inChannels[c] = in[c].data();
    }
    for (int c = 0; c < 4; ++c) out[c].assign(block.out[0].size(), Block::untouched);
    for (int bus = 0; bus < 2; ++bus)
      for (int c = 0; c < 2; ++c) outChannels[bus][c] = out[2 * bus + c].data();

    inputs[0] = block.inputBus;
    outputs[0] = block.outputBus;
    stereo(inputs[1], inChannels);
    stereo(outputs[1], outChannels[0]);
    stereo(outputs[2], outChannels[1]);
    block.data.numInputs = 2;
    block.data.numOutputs = 3;
    block.data.inputs = inputs;
    block.data.outputs = outputs;
  }
  static void stereo(Vst::AudioBusBuffers& bus, float** channels)
  {
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
  }
  bool outputsUntouched() const
  {
    for (const auto& channel : out)
      for (float x : channel)
        if (x != Block::untouched) return false;
    return true;
  }
};

ExtraBuses extraBuses; // attached anew by the case that uses it

struct OddBlock {
  const char* name;
  std::function<void(Block&)> spoil;
  Outcome whileActive;      // also after deactivation: the engine is still there
  Outcome beforeActivation; // the engine has nothing to render with yet
};

const OddBlock oddBlocks[] = {
  {"an ordinary block", [](Block&) {}, Outcome::finiteSound, Outcome::silent},
  {"no parameter changes", [](Block& b) { b.data.inputParameterChanges = nullptr; },
   Outcome::finiteSound, Outcome::silent},
  {"parameter ids outside the table",
   [](Block& b) {
     b.changes.add(Steinberg::Synth::parameterCount, {1.0});
     b.changes.add(0xffffffff, {0.5});
     b.changes.add(Vst::kNoParamId - 1, {std::nan("")});
   },
   Outcome::finiteSound, Outcome::silent},
  {"no input channel array", [](Block& b) { b.inputBus.channelBuffers32 = nullptr; },
   Outcome::finiteSound, Outcome::silent},
  {"a null input channel", [](Block& b) { b.inChannels[0] = nullptr; }, Outcome::finiteSound,
   Outcome::silent},
  {"buses beyond the declared ones", [](Block& b) { extraBuses.attach(b); }, Outcome::finiteSound,
   Outcome::silent},
  {"no input bus", [](Block& b) { b.data.numInputs = 0; }, Outcome::untouched, Outcome::silent},
  {"a null input bus array", [](Block& b) { b.data.inputs = nullptr; }, Outcome::untouched,
   Outcome::silent},
  {"mono buses",
   [](Block& b) {
     b.inputBus.numChannels = 1;
     b.outputBus.numChannels = 1;
   },
   Outcome::untouched, Outcome::silent},
  {"zero samples", [](Block& b) { b.data.numSamples = 0; }, Outcome::untouched, Outcome::untouched},
  {"a negative sample count", [](Block& b) { b.data.numSamples = -5; }, Outcome::untouched,
   Outcome::untouched},
  {"64-bit samples", [](Block& b) { b.data.symbolicSampleSize = Vst::kSample64; },
   Outcome::untouched, Outcome::untouched},
  {"no process context", [](Block& b) { b.data.processContext = nullptr; }, Outcome::untouched,
   Outcome::silent},
  {"no event list", [](Block& b) { b.data.inputEvents = nullptr; }, Outcome::untouched,
   Outcome::silent},
};

// Blocks that leave the processor no output buffer to write: they only must not crash.
const std::pair<const char*, std::function<void(Block&)>> blocksWithoutOutput[] = {
  {"no output bus", [](Block& b) { b.data.numOutputs = 0; }},
  {"a null output bus array", [](Block& b) { b.data.outputs = nullptr; }},
  {"no output channel array", [](Block& b) { b.outputBus.channelBuffers32 = nullptr; }},
  {"null output channels",
   [](Block& b) {
     b.outChannels[0] = nullptr;
     b.outChannels[1] = nullptr;
   }},
};

enum class Lifecycle { beforeActivation, active, afterDeactivation };

const char* nameOf(Lifecycle lifecycle)
{
  switch (lifecycle) {
  case Lifecycle::beforeActivation: return "before activation";
  case Lifecycle::active: return "active";
  case Lifecycle::afterDeactivation: return "after deactivation";
  }
  return "";
}

// A processor in the given state; once it has been active, a struck chain rings in it.
IPtr<Processor> processorIn(Lifecycle lifecycle, HostContext& context)
{
  IPtr<Processor> processor = owned(new Processor);
  processor->initialize(&context);
  if (lifecycle == Lifecycle::beforeActivation) return processor;
  processor->setActive(true);
  Block strike;
  strike.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
  processor->process(strike.data);
  if (lifecycle == Lifecycle::afterDeactivation) processor->setActive(false);
  return processor;
}

} // namespace

TEST(HostileHost, OddBlocksGetSilenceFiniteSoundOrNothingInEveryLifecycleState)
{
  HostContext context;
  for (Lifecycle lifecycle :
       {Lifecycle::beforeActivation, Lifecycle::active, Lifecycle::afterDeactivation}) {
    SCOPED_TRACE(nameOf(lifecycle));
    for (const auto& odd : oddBlocks) {
      SCOPED_TRACE(odd.name);
      IPtr<Processor> processor = processorIn(lifecycle, context);
      Block block;
      quietInput(block);
      odd.spoil(block);
      EXPECT_EQ(processor->process(block.data), kResultOk);
      expectOutcome(block, lifecycle == Lifecycle::beforeActivation ? odd.beforeActivation
                                                                     : odd.whileActive);
      EXPECT_TRUE(extraBuses.outputsUntouched());
      processor->terminate();
    }
    for (const auto& [name, spoil] : blocksWithoutOutput) {
      SCOPED_TRACE(name);
      IPtr<Processor> processor = processorIn(lifecycle, context);
      Block block;
      spoil(block);
      EXPECT_EQ(processor->process(block.data), kResultOk);
      processor->terminate();
    }
  }
}

TEST(HostileHost, HugeBlockRendersFiniteSoundWithoutAllocating)
{
  constexpr int32 huge = 1 << 16; // far beyond the 4096 samples the host announced
  ProcessorHost host;
  Session(host).play({noteOn(1, 60, 0.0f, 1.0f)});
  Block block(huge);
  quietInput(block);
  {
    AllocationCount allocations;
    host.process(block);
    EXPECT_EQ(allocations(), 0u);
  }
  expectOutcome(block, Outcome::finiteSound);
}

// The engine keeps the newest 128 held notes and forgets older ones; a note-on never allocates.
// Releasing the newest 128 of 200 therefore leaves no note held, exactly as releasing all 200.
TEST(HostileHost, MoreThan128HeldNotesKeepTheNewestAndNeverAllocate)
{
  std::vector<Vst::Event> twoHundredNotes, releaseNewest128, releaseAll;
  for (int32 id = 0; id < 200; ++id) twoHundredNotes.push_back(noteOn(id, int16(id % 128), 0.0f, float(id + 1) / 200.0f));
  for (int32 id = 199; id >= 72; --id) releaseNewest128.push_back(noteOff(id));
  for (int32 id = 199; id >= 0; --id) releaseAll.push_back(noteOff(id));

  ProcessorHost hostA, hostB;
  Session a(hostA), b(hostB);
  a.play(twoHundredNotes);
  a.play(releaseNewest128);
  EXPECT_EQ(a.allocations, 0u);
  b.play(twoHundredNotes);
  b.play(releaseAll);
  for (int block = 0; block < 8; ++block) {
    a.play();
    b.play({noteOff(12345)}); // a note-off that matches nothing changes nothing
  }
  EXPECT_TRUE(isFinite(a.output[0]));
  EXPECT_FALSE(isSilent(a.output[0]));
  EXPECT_EQ(a.output[0], b.output[0]);
}

// A second setActive(true) without setActive(false) between sets the engine up again, just as
// the host's proper deactivation and activation would.
TEST(HostileHost, ActivatingTwiceSoundsLikeReactivating)
{
  ProcessorHost twice, reactivated;
  Session a(twice), b(reactivated);
  for (Session* session : {&a, &b}) {
    session->play({noteOn(1, 50, 0.0f, 0.7f)});
    for (int block = 0; block < 10; ++block) session->play();
  }
  ASSERT_EQ(twice->setActive(true), kResultOk);
  ASSERT_EQ(reactivated->setActive(false), kResultOk);
  ASSERT_EQ(reactivated->setActive(true), kResultOk);
  for (Session* session : {&a, &b}) {
    session->play({noteOn(2, 57, 0.0f, 0.9f)});
    for (int block = 0; block < 10; ++block) session->play();
  }
  EXPECT_FALSE(isSilent(a.from(11)));
  EXPECT_EQ(a.output[0], b.output[0]);
  EXPECT_EQ(a.output[1], b.output[1]);
}

// After setActive(false) the engine keeps its objects, so a host that goes on processing hears
// the chain ring on as if it had never been deactivated.
TEST(HostileHost, ProcessAfterDeactivationRingsOnUnchanged)
{
  ProcessorHost deactivated, active;
  Session a(deactivated), b(active);
  a.play({noteOn(1, 64, 0.0f, 1.0f)});
  b.play({noteOn(1, 64, 0.0f, 1.0f)});
  ASSERT_EQ(deactivated->setActive(false), kResultOk);
  for (int block = 0; block < 10; ++block) {
    a.play();
    b.play();
  }
  EXPECT_FALSE(isSilent(a.output[0]));
  EXPECT_EQ(a.output[0], b.output[0]);
}

// terminate without setActive(false) frees everything (the sanitizer build checks for leaks), and
// the same object initializes and plays again.
TEST(HostileHost, TerminateWithoutDeactivationThenPlayAgain)
{
  IPtr<Processor> processor = owned(new Processor);
  HostContext context;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(processor->initialize(&context), kResultOk);
    EXPECT_EQ(processor->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    ASSERT_EQ(processor->setActive(true), kResultOk);
    Output sound;
    for (int block = 0; block < 20; ++block) {
      Block ring(256);
      quietInput(ring);
      if (block == 0) ring.events.events = {noteOn(1, 60, 0.0f, 1.0f)};
      processor->process(ring.data);
      sound.insert(sound.end(), ring.out[0].begin(), ring.out[0].end());
    }
    EXPECT_TRUE(isFinite(sound));
    EXPECT_FALSE(isSilent(sound));
    ASSERT_EQ(processor->terminate(), kResultOk);
  }
}
