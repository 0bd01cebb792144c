/*
 * Keeps a processor's buses and process setup and answers the host's negotiation of both. A
 * derived class appends its buses with the add methods; the getters and the arrangement calls then
 * work on the same inherited lists, in the order of addition. setupProcessing stores a setup only
 * after canProcessSampleSize has accepted its sample format. The audio work itself belongs to the
 * derived class's process.
 */
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Steinberg {
namespace Vst {

namespace {

// FCast gives null for a bus of another class, so a bad index and a wrong bus type look the same
// to the caller.
template <typename BusType> BusType* busAt(BusList& list, int32 index)
{
  if (index < 0 || index >= int32(list.size())) return nullptr;
  return FCast<BusType>(list[size_t(index)].get());
}

// The false tells IPtr to take over the reference that the new bus starts with instead of adding
// one. The list thus owns the bus, and the returned pointer is only borrowed.
template <typename BusType> BusType* appendBus(BusList& list, BusType* bus)
{
  list.push_back(IPtr<Bus>(bus, false));
  return bus;
}

// Applies the first `count` arrangements to the audio buses of one direction.
void applyArrangements(BusList& list, const SpeakerArrangement* arrangements, int32 count)
{
  for (int32 index = 0; index < count; ++index)
    if (auto bus = busAt<AudioBus>(list, index)) bus->setArrangement(arrangements[index]);
}

} // namespace

AudioEffect::AudioEffect()
{
  processSetup.processMode = kRealtime;
  processSetup.symbolicSampleSize = kSample32;
  processSetup.maxSamplesPerBlock = 1024;
  processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                     int32 flags)
{
  return appendBus(audioInputs, new AudioBus(name, busType, flags, arr));
}

AudioBus* AudioEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags)
{
  return appendBus(audioOutputs, new AudioBus(name, busType, flags, arr));
}

EventBus* AudioEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
  return appendBus(eventInputs, new EventBus(name, busType, flags, channels));
}

EventBus* AudioEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
  return appendBus(eventOutputs, new EventBus(name, busType, flags, channels));
}

AudioBus* AudioEffect::getAudioInput(int32 index) { return busAt<AudioBus>(audioInputs, index); }
AudioBus* AudioEffect::getAudioOutput(int32 index) { return busAt<AudioBus>(audioOutputs, index); }
EventBus* AudioEffect::getEventInput(int32 index) { return busAt<EventBus>(eventInputs, index); }
EventBus* AudioEffect::getEventOutput(int32 index) { return busAt<EventBus>(eventOutputs, index); }

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
  // All checks come before the first change, so a refused call leaves every bus as it was. A null
  // array is accepted with a count of zero, as for an instrument without inputs.
  if (numIns < 0 || numOuts < 0) return kInvalidArgument;
  if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kInvalidArgument;
  // Fewer arrangements than buses are fine: with two outputs and numOuts 1, only output 0 changes.
  // With numOuts 3 the call is refused.
  if (numIns > int32(audioInputs.size()) || numOuts > int32(audioOutputs.size())) return kResultFalse;
  applyArrangements(audioInputs, inputs, numIns);
  applyArrangements(audioOutputs, outputs, numOuts);
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index,
                                                  SpeakerArrangement& arr)
{
  BusList* list = getBusList(kAudio, dir);
  // The index is tested here, before busAt, so that a bad one gives kInvalidArgument and a bus
  // that is not an audio bus gives kResultFalse.
  if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
  auto bus = busAt<AudioBus>(*list, index);
  if (!bus) return kResultFalse;
  arr = bus->getArrangement();
  return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& newSetup)
{
  // This is a virtual call, so a derived class that also accepts 64-bit samples only has to
  // override canProcessSampleSize. A refused setup leaves the previous one in force.
  if (canProcessSampleSize(newSetup.symbolicSampleSize) != kResultTrue) return kResultFalse;
  processSetup = newSetup;
  return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
