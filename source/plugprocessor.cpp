#include "plugprocessor.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "plugids.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace Steinberg::Synth {

namespace {

constexpr int32 stereoChannels = 2;

// Channel c of a bus, or null when the host gave no buffer for it.
float* channel(const Vst::AudioBusBuffers& bus, int32 c)
{
  return bus.channelBuffers32 && c < bus.numChannels ? bus.channelBuffers32[c] : nullptr;
}

// The block renders only with one stereo 32-bit bus on each side and at least one sample.
bool isRenderableBlock(const Vst::ProcessData& data)
{
  return data.numInputs != 0 && data.numOutputs != 0 && data.inputs && data.outputs
    && data.numSamples > 0 && data.inputs[0].numChannels == stereoChannels
    && data.outputs[0].numChannels == stereoChannels && data.symbolicSampleSize != Vst::kSample64;
}

// Each block runs in one known floating-point mode, whatever the host left set: rounding to
// nearest (the engine's bits depend on it), every exception masked (a host that traps them must
// not see the infinities that hostile input can make) and subnormal numbers flushed to zero (a
// decaying tail of them costs many times the work of normal numbers). The host's mode, sticky
// flags included, comes back when the block ends.
class EngineFloatingPointMode {
public:
#if defined(__SSE__) || defined(_M_X64)
  EngineFloatingPointMode() : hostMode(_mm_getcsr()) { _mm_setcsr(engineMode); }
  ~EngineFloatingPointMode() { _mm_setcsr(hostMode); }

private:
  static constexpr unsigned exceptionsMaskedRoundingToNearest = 0x1f80;
  static constexpr unsigned flushToZero = 0x8000;      // results that would be subnormal become 0
  static constexpr unsigned denormalsAreZero = 0x0040; // subnormal operands count as 0
  static constexpr unsigned engineMode
    = exceptionsMaskedRoundingToNearest | flushToZero | denormalsAreZero;
  unsigned hostMode;
#endif
};

// Note events come from the host unchecked. The engine gets note numbers in VST 3's 0..127,
// tunings that keep every stick frequency finite and velocities in 0..1; NaN counts as 0.
constexpr int16 highestPitch = 127;
constexpr float widestTuning = 12700.0f; // cents: a retune never spans more than the note range

int16 playablePitch(int16 pitch) { return std::clamp<int16>(pitch, 0, highestPitch); }

float playableTuning(float cents)
{
  return std::isnan(cents) ? 0.0f : std::clamp(cents, -widestTuning, widestTuning);
}

float playableVelocity(float velocity) { return velocity > 0.0f ? std::min(velocity, 1.0f) : 0.0f; }

// Zeroes every channel buffer of the first output bus of a 32-bit block.
void writeSilence(const Vst::ProcessData& data)
{
  if (data.numOutputs == 0 || !data.outputs || data.numSamples <= 0
      || data.symbolicSampleSize != Vst::kSample32)
    return;
  for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
    if (float* out = channel(data.outputs[0], c)) std::fill_n(out, data.numSamples, 0.0f);
}

} // namespace

PlugProcessor::PlugProcessor() { setControllerClass(ControllerClassId); }

tresult PLUGIN_API PlugProcessor::initialize(FUnknown* context)
{
  tresult result = AudioEffect::initialize(context);
  if (result != kResultOk) return result;
  // Without a host context the base accepts a second call; the buses must not double.
  if (!audioInputs.empty()) return kResultFalse;

  addAudioInput(STR16("StereoInput"), Vst::SpeakerArr::kStereo, Vst::kMain,
                Vst::BusInfo::kDefaultActive);
  addAudioOutput(STR16("StereoOutput"), Vst::SpeakerArr::kStereo, Vst::kMain,
                 Vst::BusInfo::kDefaultActive);
  addEventInput(STR16("EventInput"), 1, Vst::kMain, Vst::BusInfo::kDefaultActive);
  return kResultOk;
}

tresult PLUGIN_API PlugProcessor::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                     Vst::SpeakerArrangement* outputs, int32 numOuts)
{
  // Input and output always have the same layout; only stereo renders.
  if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != outputs[0])
    return kResultFalse;
  return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API PlugProcessor::setActive(TBool state)
{
  if (state) {
    engine.setup(processSetup.sampleRate);
    isEngineSetUp = true;
  } else {
    lastTransportState = 0; // the next playing block after activation counts as a start
  }
  return AudioEffect::setActive(state);
}

tresult PLUGIN_API PlugProcessor::setState(IBStream* state) { return engine.param.readState(state); }

tresult PLUGIN_API PlugProcessor::getState(IBStream* state) { return engine.param.writeState(state); }

tresult PLUGIN_API PlugProcessor::process(Vst::ProcessData& data)
{
  [[maybe_unused]] EngineFloatingPointMode floatingPointMode;
  applyParameterChanges(data.inputParameterChanges);
  if (!isEngineSetUp) {
    writeSilence(data); // a host that processes before activating gets silence, not garbage
    return kResultOk;
  }
  if (!data.processContext) return kResultOk;

  followTransport(data.processContext->state);
  engine.setParameters();
  if (!isRenderableBlock(data) || !data.inputEvents) return kResultOk;

  handleEvents(*data.inputEvents);
  if (engine.param.values[ParameterId::bypass]->getPlainInt() != 0)
    bypass(data);
  else
    render(data);
  return kResultOk;
}

void PlugProcessor::applyParameterChanges(Vst::IParameterChanges* changes)
{
  if (!changes) return;
  for (int32 index = 0; index < changes->getParameterCount(); ++index) {
    Vst::IParamValueQueue* queue = changes->getParameterData(index);
    if (!queue) continue;
    Vst::ParamID id = queue->getParameterId();
    int32 pointCount = queue->getPointCount();
    if (!isParameterId(id) || pointCount <= 0) continue;

    // The last point holds for the whole block.
    int32 offset;
    Vst::ParamValue value;
    if (queue->getPoint(pointCount - 1, offset, value) == kResultOk)
      engine.param.values[id]->setNormalizedValue(value);
  }
}

void PlugProcessor::followTransport(uint32 state)
{
  constexpr uint64 playing = Vst::ProcessContext::kPlaying;
  if (!(lastTransportState & playing) && (state & playing)) engine.startup();
  lastTransportState = state;
}

void PlugProcessor::handleEvents(Vst::IEventList& events)
{
  // All notes of a block act before its first sample. The count is read again after every event.
  for (int32 index = 0; index < events.getEventCount(); ++index) {
    Vst::Event event;
    if (events.getEvent(index, event) != kResultOk) continue;
    switch (event.type) {
      case Vst::Event::kNoteOnEvent:
        engine.noteOn(event.noteOn.noteId, playablePitch(event.noteOn.pitch),
                      playableTuning(event.noteOn.tuning), playableVelocity(event.noteOn.velocity));
        break;
      case Vst::Event::kNoteOffEvent: engine.noteOff(event.noteOff.noteId); break;
      default: break;
    }
  }
}

void PlugProcessor::bypass(Vst::ProcessData& data)
{
  for (int32 c = 0; c < data.inputs[0].numChannels; ++c) {
    const float* in = channel(data.inputs[0], c);
    float* out = channel(data.outputs[0], c);
    if (!out || in == out) continue;
    if (in)
      std::copy_n(in, data.numSamples, out);
    else
      std::fill_n(out, data.numSamples, 0.0f);
  }
}

void PlugProcessor::render(Vst::ProcessData& data)
{
  float* out0 = channel(data.outputs[0], 0);
  float* out1 = channel(data.outputs[0], 1);
  if (!out0 || !out1) return writeSilence(data); // the engine always writes both channels
  engine.process(size_t(data.numSamples), channel(data.inputs[0], 0), channel(data.inputs[0], 1),
                 out0, out1);
}

} // namespace Steinberg::Synth
