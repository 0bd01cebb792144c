/*
 * Publishes the entries of a ParameterTable to the host, copies a processor state into those host
 * parameters, and answers requests for the editor view and for MIDI mappings. Initialization has
 * to come first, because setComponentState addresses parameters by the ids registered there. Both
 * build a temporary table, so the controller keeps no values outside the SDK's parameter
 * container.
 */
#include "plugcontroller.h"

#include <cstring>

#include "parameter.h"
#include "plugeditor.h"

namespace Steinberg::Synth {

tresult PLUGIN_API PlugController::initialize(FUnknown* context)
{
  tresult result = EditController::initialize(context);
  if (result != kResultOk) return result;
  // Without a host context the base accepts a second call; the parameters must not double.
  if (parameters.getParameterCount() != 0) return kResultFalse;

  // Only a source of ids, scales and defaults; it is gone on return while the registered
  // parameters stay.
  ParameterTable table;
  for (auto& value : table.values)
    if (value->registerParameter(parameters) != kResultOk) return kResultFalse;
  return kResultOk;
}

tresult PLUGIN_API PlugController::setComponentState(IBStream* state)
{
  // Decode the whole state first, so that a short stream changes nothing.
  ParameterTable table;
  if (table.readState(state) != kResultOk) return kResultFalse;

  Vst::IEditController* controller = this;
  for (auto& value : table.values)
    if (controller->setParamNormalized(value->getParameterId(), value->getNormalizedValue())
        != kResultOk)
      return kResultFalse;
  return kResultOk;
}

IPlugView* PLUGIN_API PlugController::createView(FIDString name)
{
  if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0) return nullptr;
  return new Vst::PlugEditor(this);
}

tresult PLUGIN_API PlugController::getMidiControllerAssignment(int32 /*busIndex*/, int16 /*channel*/,
                                                               Vst::CtrlNumber midiControllerNumber,
                                                               Vst::ParamID& id)
{
  switch (midiControllerNumber) {
    case Vst::kCtrlVolume:
    // Volume and expression share gain, so whichever moved last holds. Bus and channel play no
    // part.
    case Vst::kCtrlExpression: id = ParameterId::gain; return kResultOk;
    case Vst::kPitchBend: id = ParameterId::pitchBend; return kResultOk;
    default: return kResultFalse;
  }
}

} // namespace Steinberg::Synth
