// The processor component: hands the host's blocks, parameter changes and notes to the engine.
#pragma once

#include "public.sdk/source/vst/vstaudioeffect.h"
#include "synthengine.h"

namespace Steinberg::Synth {

class PlugProcessor : public Vst::AudioEffect {
public:
  PlugProcessor();

  tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE;
  tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                        Vst::SpeakerArrangement* outputs,
                                        int32 numOuts) SMTG_OVERRIDE;
  tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE;
  tresult PLUGIN_API process(Vst::ProcessData& data) SMTG_OVERRIDE;
  tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE;
  tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE;

protected:
  // ProcessContext::state of the last block that had a context; 0 while inactive.
  uint64 lastTransportState = 0;
  // The engine has DSP objects only after its first setup.
  bool isEngineSetUp = false;
  SynthEngine engine;

private:
  void applyParameterChanges(Vst::IParameterChanges* changes);
  void followTransport(uint32 state);
  void handleEvents(Vst::IEventList& events);
  void bypass(Vst::ProcessData& data);
  void render(Vst::ProcessData& data);
};

} // namespace Steinberg::Synth
