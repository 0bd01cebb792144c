/*
 * Builds a working plug-in from a module's factory: creates and initialises the processor, finds
 * its controller, links the two and brings the controller in step with the processor's state. The
 * controller is either a separate object or the component itself, and the flag recording which
 * decides whether linking and a second terminate are needed. Teardown runs in the reverse order,
 * in the destructor for a finished instance and in a guard when construction fails midway. Saved
 * state is the processor's bytes, given to both halves when restored.
 */
#include "plugininstance.h"

#include "error.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/common/memorystream.h"

namespace VstHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Releases what the constructor built when a later step of it fails.
struct Unwind {
  // These refer to the constructor's own variables, so the guard sees whatever has been built by
  // the time it runs. A constructor that throws does not get its class's destructor run, and
  // releasing the pointers alone would skip terminate.
  IPtr<IComponent>& component;
  IPtr<IEditController>& controller;
  bool& controllerInitialised;
  bool armed = true;
  ~Unwind()
  {
    if (!armed)
      return;
    // False for a controller that failed to initialise, and for one that is the component itself,
    // which is terminated just once below.
    if (controller && controllerInitialised)
      controller->terminate();
    controller = nullptr;
    if (component)
      component->terminate();
    component = nullptr;
  }
};

} // namespace

PluginInstance::PluginInstance(const Module& module, FUnknown* hostContext)
{
  const ClassRecord* record = module.findClass(kVstAudioEffectClass);
  if (!record)
    throw HostError("plug-in '" + module.binaryPath().string() + "' offers no class of category \"" +
                    kVstAudioEffectClass + "\"");
  // A copy, so later error messages can name the plug-in without going back to the module's list.
  processorRecord = *record;

  componentPtr = module.create<IComponent>(record->classId);
  if (!componentPtr)
    throw HostError("the factory did not create the processor \"" + record->name + "\"");
  // Declared before the guard, so that it still exists when the guard's destructor reads it.
  bool controllerInitialised = false;
  Unwind unwind{componentPtr, controllerPtr, controllerInitialised};
  if (componentPtr->initialize(hostContext) != kResultOk)
    throw HostError("the processor \"" + record->name + "\" failed to initialise");

  // Asks the component for a second interface; the result is null if it has none.
  processorPtr = FUnknownPtr<IAudioProcessor>(componentPtr);
  if (!processorPtr)
    throw HostError("the component \"" + record->name + "\" is not an audio processor");

  // A controller of its own class, or else the component itself as controller.
  TUID controllerId = {};
  // A failed call and an invalid id both mean that no separate controller class is named.
  if (componentPtr->getControllerClassId(controllerId) == kResultOk && FUID::fromTUID(controllerId).isValid()) {
    controllerPtr = module.create<IEditController>(FUID::fromTUID(controllerId));
    if (!controllerPtr)
      throw HostError("the factory did not create the controller that \"" + record->name + "\" names");
    if (controllerPtr->initialize(hostContext) != kResultOk)
      throw HostError("the controller of \"" + record->name + "\" failed to initialise");
    controllerInitialised = true;
  } else {
    controllerPtr = FUnknownPtr<IEditController>(componentPtr);
    controllerIsComponent = true;
    if (!controllerPtr)
      throw HostError("the processor \"" + record->name + "\" names no controller");
  }
  // The last step that can throw a HostError is done, and the destructor takes over the cleanup.
  unwind.armed = false;

  connectComponents();
  controllerPtr->setComponentHandler(&handler);
  // The controller starts from the processor's state, as after loading a project.
  MemoryStream state;
  if (componentPtr->getState(&state) == kResultOk) {
    // Writing left the position at the end; without the rewind the controller would read nothing.
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    controllerPtr->setComponentState(&state);
  }
}

// Runs only for a fully constructed instance, so the controller and component are not null. The
// handler and the connection go first, while both halves are still initialised.
PluginInstance::~PluginInstance()
{
  controllerPtr->setComponentHandler(nullptr);
  disconnectComponents();
  // When both are one object, the terminate further down covers it.
  if (!controllerIsComponent)
    controllerPtr->terminate();
  // These references are dropped before the component is terminated, so the component's own
  // pointer is the last one held here.
  controllerPtr = nullptr;
  processorPtr = nullptr;
  componentPtr->terminate();
  componentPtr = nullptr;
}

void PluginInstance::connectComponents()
{
  if (controllerIsComponent)
    return;
  FUnknownPtr<IConnectionPoint> componentPoint(componentPtr);
  FUnknownPtr<IConnectionPoint> controllerPoint(controllerPtr);
  // The link is made in both directions or not at all; a plug-in without connection points still
  // loads.
  if (!componentPoint || !controllerPoint)
    return;
  componentPoint->connect(controllerPoint);
  controllerPoint->connect(componentPoint);
  connected = true;
}

void PluginInstance::disconnectComponents()
{
  if (!connected)
    return;
  // The interfaces are queried again instead of being stored. connected is set only after both
  // queries succeeded, so they are used here without a null check.
  FUnknownPtr<IConnectionPoint> componentPoint(componentPtr);
  FUnknownPtr<IConnectionPoint> controllerPoint(controllerPtr);
  componentPoint->disconnect(controllerPoint);
  controllerPoint->disconnect(componentPoint);
  connected = false;
}

std::vector<char> PluginInstance::getState() const
{
  MemoryStream stream;
  if (componentPtr->getState(&stream) != kResultOk)
    throw HostError("the processor \"" + processorRecord.name + "\" failed to write its state");
  const char* bytes = stream.getData();
  // The bytes are copied out because the stream's buffer goes away with the stream.
  return std::vector<char>(bytes, bytes + stream.getSize());
}

// The processor comes first. If the controller then refuses, the processor already holds the new
// state and is not rolled back.
void PluginInstance::setState(const std::vector<char>& state) const
{
  // MemoryStream reads from the caller's bytes without copying them; it only reads here.
  auto* bytes = const_cast<char*>(state.data());
  MemoryStream processorStream(bytes, static_cast<TSize>(state.size()));
  if (componentPtr->setState(&processorStream) != kResultOk)
    throw HostError("the processor \"" + processorRecord.name + "\" refused the state");
  // A second stream starts at the first byte again, wherever the processor stopped reading.
  MemoryStream controllerStream(bytes, static_cast<TSize>(state.size()));
  if (controllerPtr->setComponentState(&controllerStream) != kResultOk)
    throw HostError("the controller of \"" + processorRecord.name + "\" refused the state");
}

} // namespace VstHost
