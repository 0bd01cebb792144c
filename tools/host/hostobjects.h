// The objects a host hands to a processor for one block (event list, parameter changes) and
// to a controller for its edits (component handler). The host owns them: a plug-in uses them
// only during the call, so they count no references.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <deque>
#include <vector>

namespace VstHost {

// The FUnknown part of a host-owned object answering one interface.
template <class Interface> class HostOwned : public Interface {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
  {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid)) {
      *object = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *object = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

protected:
  ~HostOwned() = default;
};

class EventList : public HostOwned<Steinberg::Vst::IEventList> {
public:
  Steinberg::int32 PLUGIN_API getEventCount() override;
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& event) override;

  void clear() { events.clear(); }

private:
  std::vector<Steinberg::Vst::Event> events;
};

class ParameterValueQueue : public HostOwned<Steinberg::Vst::IParamValueQueue> {
public:
  explicit ParameterValueQueue(Steinberg::Vst::ParamID id) : id(id) {}

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  Steinberg::int32 PLUGIN_API getPointCount() override;
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

private:
  struct Point {
    Steinberg::int32 sampleOffset;
    Steinberg::Vst::ParamValue value;
  };
  Steinberg::Vst::ParamID id;
  std::vector<Point> points;
};

// One queue per parameter id, in the order the ids were first added; queues never move, so a
// queue handed out stays valid while more are added.
class ParameterChanges : public HostOwned<Steinberg::Vst::IParameterChanges> {
public:
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  // Adds one point to the queue of id.
  void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
  void clear() { queues.clear(); }

private:
  std::deque<ParameterValueQueue> queues;
};

// Receives the controller's edits; the host sends each performed value to the processor with
// the next block, as automation.
class ComponentHandler : public HostOwned<Steinberg::Vst::IComponentHandler> {
public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

  // Moves the edits performed since the last call into changes, at sample offset 0.
  void takeEdits(ParameterChanges& changes);

private:
  struct Edit {
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
  };
  std::vector<Edit> edits;
};

} // namespace VstHost
