// One plug-in instance as a host holds it: the processor component and its edit controller,
// both created through the module's factory, initialised with the host context and connected
// to each other only through their interfaces.
#pragma once

#include "hostobjects.h"
#include "module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

namespace VstHost {

class PluginInstance {
public:
  // Creates the module's first class of category "Audio Module Class" and the controller it
  // names. hostContext is handed to both initialize calls and must outlive the instance, as
  // must module. Throws HostError.
  PluginInstance(const Module& module, Steinberg::FUnknown* hostContext);
  // Disconnects, terminates and releases both components.
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  const ClassRecord& processorClass() const { return processorRecord; }
  Steinberg::Vst::IComponent& component() const { return *componentPtr; }
  Steinberg::Vst::IAudioProcessor& processor() const { return *processorPtr; }
  Steinberg::Vst::IEditController& controller() const { return *controllerPtr; }
  ComponentHandler& componentHandler() { return handler; }

  // The processor's state as getState writes it. Throws HostError.
  std::vector<char> getState() const;
  // Hands the bytes to the processor's setState and then to the controller's setComponentState,
  // as a host does when it loads a project. Throws HostError if either refuses them.
  void setState(const std::vector<char>& state) const;

private:
  void connectComponents();
  void disconnectComponents();

  ClassRecord processorRecord;
  Steinberg::IPtr<Steinberg::Vst::IComponent> componentPtr;
  Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorPtr;
  Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPtr;
  bool controllerIsComponent = false;
  bool connected = false;
  ComponentHandler handler;
};

} // namespace VstHost
