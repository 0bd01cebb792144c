// A minimal VST 3 instrument module for testing the host: what it hears is visible in its
// output, so a test can check what the host sent and when.
//   left  = input left + pitch of the held note (+ 1000 in a block without a playing transport)
//   right = input right + the plain "level" it had when it was activated
// Its state is its four normalized parameter values as doubles (32 bytes).
#include "fakesynth.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstcomponent.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <array>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

// The edit controller refers to the view interface's id; the installed SDK sources define it nowhere.
namespace Steinberg {
DEF_CLASS_IID(IPlugView)
}

namespace {

// These two ids hold the module together: Processor names controllerId as its partner, and Factory
// publishes both and matches requested ids against them.
const FUID processorId(0x1F2E3D4C, 0x5B6A7988, 0x97A6B5C4, 0xD3E2F101);
const FUID controllerId(0x0A1B2C3D, 0x4E5F6071, 0x8293A4B5, 0xC6D7E8F9);

using Values = std::array<double, FakeSynth::parameterCount>;

// Reads the doubles little-endian in parameter id order and returns false for a null or too short
// stream. A failed read may leave the array partly overwritten, so the callers read into a local
// array and use it after success.
bool readValues(IBStream* stream, Values& values)
{
  if (!stream)
    return false;
  IBStreamer streamer(stream, kLittleEndian);
  for (auto& value : values)
    if (!streamer.readDouble(value))
      return false;
  return true;
}

// Parameter changes and restored state go into the values array, while the audible level is a copy
// taken in setActive. A level must therefore arrive before activation to be heard on the right
// channel.
class Processor : public Component, public IAudioProcessor {
public:
  Processor() { setControllerClass(controllerId); }

  tresult PLUGIN_API initialize(FUnknown* context) override
  {
    tresult result = Component::initialize(context);
    if (result != kResultOk)
      return result;
    // process relies on this layout: it uses bus 0 on each side and channels 0 and 1 of its
    // buffers.
    audioInputs.push_back(owned(new AudioBus(STR16("In"), kMain, BusInfo::kDefaultActive, SpeakerArr::kStereo)));
    audioOutputs.push_back(owned(new AudioBus(STR16("Out"), kMain, BusInfo::kDefaultActive, SpeakerArr::kStereo)));
    eventInputs.push_back(owned(new EventBus(STR16("Notes"), kMain, BusInfo::kDefaultActive, 1)));
    return kResultOk;
  }

  tresult PLUGIN_API setActive(TBool state) override
  {
    if (state) {
      // The plain level is fixed here for the whole active period: a normalized 0.75 becomes 0.75
      // * 4 = 3, and a later change is heard after the next activation.
      levelAtActivation = static_cast<float>(values[FakeSynth::level] * FakeSynth::levelMaximum);
      // A note held before deactivation must not sound on in the next run.
      heldPitch = 0;
    }
    return Component::setActive(state);
  }

  tresult PLUGIN_API setState(IBStream* stream) override
  {
    // Reading into a local array first keeps the current values whole when the stream ends early.
    Values read{};
    if (!readValues(stream, read))
      return kResultFalse;
    values = read;
    return kResultOk;
  }

  tresult PLUGIN_API getState(IBStream* stream) override
  {
    if (!stream)
      return kResultFalse;
    // Byte order and element order must match readValues, because this output is fed back to
    // setState and to the controller's setComponentState.
    IBStreamer streamer(stream, kLittleEndian);
    for (double value : values)
      if (!streamer.writeDouble(value))
        return kResultFalse;
    return kResultOk;
  }

  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override
  {
    // The counts are tested first, so the arrays are indexed only when there is one arrangement on
    // each side.
    bool stereo = numIns == 1 && numOuts == 1 && inputs[0] == SpeakerArr::kStereo && outputs[0] == SpeakerArr::kStereo;
    return stereo ? kResultOk : kResultFalse;
  }
  tresult PLUGIN_API getBusArrangement(BusDirection, int32 index, SpeakerArrangement& arrangement) override
  {
    // The direction does not matter, since input and output both have a single stereo bus at index
    // 0.
    if (index != 0)
      return kInvalidArgument;
    arrangement = SpeakerArr::kStereo;
    return kResultOk;
  }
  tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultTrue : kResultFalse; }
  uint32 PLUGIN_API getLatencySamples() override { return 0; }
  tresult PLUGIN_API setupProcessing(ProcessSetup&) override { return kResultOk; }
  tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
  uint32 PLUGIN_API getTailSamples() override { return 0; }

  tresult PLUGIN_API process(ProcessData& data) override
  {
    // Parameters are taken before the check for an empty block, so a call with zero samples can
    // still deliver them.
    if (auto* changes = data.inputParameterChanges) {
      for (int32 index = 0; index < changes->getParameterCount(); ++index) {
        IParamValueQueue* queue = changes->getParameterData(index);
        int32 offset = 0;
        double value = 0;
        // The last point of a queue wins and its sample offset is ignored, so a change holds for
        // the whole block. The id check keeps the write inside the array.
        if (queue && queue->getParameterId() < FakeSynth::parameterCount &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
          values[queue->getParameterId()] = value;
      }
    }
    // A call without samples ends here, before any event or audio buffer is touched.
    if (data.numSamples == 0)
      return kResultOk;
    if (auto* events = data.inputEvents) {
      for (int32 index = 0; index < events->getEventCount(); ++index) {
        Event event{};
        events->getEvent(index, event);
        if (event.type == Event::kNoteOnEvent) {
          // One note is held at a time. If 72 starts while 60 is held, 72 replaces it, and the
          // later note off of 60 is ignored because its id no longer matches. Event offsets are
          // not read, so a note takes effect from the first sample of its block; exact timing
          // needs a block that starts at the note.
          heldPitch = event.noteOn.pitch;
          heldNote = event.noteOn.noteId;
        } else if (event.type == Event::kNoteOffEvent && event.noteOff.noteId == heldNote) {
          heldPitch = 0;
        }
      }
    }
    // A missing process context counts as not playing, so that block is marked with the extra 1000
    // too.
    bool playing = data.processContext && (data.processContext->state & ProcessContext::kPlaying);
    float left = static_cast<float>(heldPitch) + (playing ? 0.0f : 1000.0f);
    for (int32 i = 0; i < data.numSamples; ++i) {
      data.outputs[0].channelBuffers32[0][i] = data.inputs[0].channelBuffers32[0][i] + left;
      data.outputs[0].channelBuffers32[1][i] = data.inputs[0].channelBuffers32[1][i] + levelAtActivation;
    }
    return kResultOk;
  }

  OBJ_METHODS(Processor, Component)
  DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
  END_DEFINE_INTERFACES(Component)
  REFCOUNT_METHODS(Component)

private:
  // Indexed by parameter id, and equal to the controller's defaults: 0.25 is a plain level of 1,
  // and 0.5 is a plain shift of 0.
  Values values{0.25, 0.0, 0.0, 0.5};
  float levelAtActivation = 0;
  int16 heldPitch = 0;
  int32 heldNote = -1;
};

class Controller : public EditController {
public:
  tresult PLUGIN_API initialize(FUnknown* context) override
  {
    tresult result = EditController::initialize(context);
    if (result != kResultOk)
      return result;
    // The parameter container takes over the new object. Range parameters take their default as a
    // plain value, here 1, which is 0.25 normalized.
    parameters.addParameter(new RangeParameter(STR16("level"), FakeSynth::level, nullptr, 0, FakeSynth::levelMaximum,
                                               0.25 * FakeSynth::levelMaximum));
    parameters.addParameter(STR16("on"), nullptr, 1, 0, ParameterInfo::kCanAutomate, FakeSynth::on);
    parameters.addParameter(STR16("steps"), nullptr, FakeSynth::stepsCount, 0, ParameterInfo::kCanAutomate,
                            FakeSynth::steps);
    // Four steps between -2 and 2 give the five values -2, -1, 0, 1 and 2.
    parameters.addParameter(new RangeParameter(STR16("shift"), FakeSynth::shift, nullptr, -2, 2, 0, 4));
    return kResultOk;
  }

  tresult PLUGIN_API setComponentState(IBStream* stream) override
  {
    Values read{};
    if (!readValues(stream, read))
      return kResultFalse;
    // The array index serves as the parameter id. Nothing is set until the whole stream has been
    // read, so a short one changes no parameter.
    for (int32 id = 0; id < FakeSynth::parameterCount; ++id)
      setParamNormalized(static_cast<ParamID>(id), read[static_cast<size_t>(id)]);
    return kResultOk;
  }
};

// The cast picks one of several FUnknown bases; without it the conversion would be ambiguous. The
// caller receives the object's first reference.
FUnknown* createProcessor(void*) { return static_cast<IAudioProcessor*>(new Processor); }
FUnknown* createController(void*) { return static_cast<IEditController*>(new Controller); }

class Factory : public IPluginFactory2 {
public:
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
  {
    *info = PFactoryInfo("Test Vendor", "", "", PFactoryInfo::kUnicode);
    return kResultOk;
  }
  int32 PLUGIN_API countClasses() override { return 2; }
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
  {
    // Filled from getClassInfo2, so the older and the newer call cannot disagree about a class.
    PClassInfo2 full;
    if (getClassInfo2(index, &full) != kResultOk)
      return kInvalidArgument;
    *info = PClassInfo(full.cid, full.cardinality, full.category, full.name);
    return kResultOk;
  }
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
  {
    TUID cid;
    if (index == 0) {
      processorId.toTUID(cid);
      *info = PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "FakeSynth", 1, "Instrument", "",
                          "1.0.0", "VST 3");
    } else if (index == 1) {
      controllerId.toTUID(cid);
      *info = PClassInfo2(cid, PClassInfo::kManyInstances, kVstComponentControllerClass, "FakeSynthController", 0, "",
                          "", "1.0.0", "VST 3");
    } else {
      return kInvalidArgument;
    }
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** object) override
  {
    // The id arrives as raw bytes behind a string type, not as text.
    FUID wanted = FUID::fromTUID(reinterpret_cast<const char*>(cid));
    FUnknown* instance = wanted == processorId ? createProcessor(nullptr)
                         : wanted == controllerId ? createController(nullptr)
                                                  : nullptr;
    *object = nullptr;
    if (!instance)
      return kNoInterface;
    // A successful query adds the caller's reference, so the one from creation is released
    // afterwards. If the interface is not supported, that release destroys the object and the
    // caller gets the error.
    tresult result = instance->queryInterface(iid, object);
    instance->release();
    return result;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
  {
    // The three ids lead to the same pointer, and no reference is counted because addRef and
    // release do nothing.
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid)) {
      *object = static_cast<IPluginFactory2*>(this);
      return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
  }
  // The module keeps the one factory for its whole life.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

// A single static object, so GetPluginFactory returns the same address on each call.
Factory factory;

} // namespace

extern "C" {
SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() { return &factory; }
SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) { return true; }
SMTG_EXPORT_SYMBOL bool ModuleExit() { return true; }
}
