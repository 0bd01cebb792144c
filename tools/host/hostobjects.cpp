/*
 * Keeps the events, parameter points and controller edits that pass between host and plug-in in
 * plain containers behind the VST 3 interfaces. A controller's edit waits in the component handler
 * until takeEdits turns it into a point in a parameter's queue. Event and queue lookups check the
 * index first and leave the caller's output untouched when it is out of range.
 */
#include "hostobjects.h"

namespace VstHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

int32 PLUGIN_API EventList::getEventCount() { return static_cast<int32>(events.size()); }

tresult PLUGIN_API EventList::getEvent(int32 index, Event& event)
{
  if (index < 0 || index >= getEventCount())
    return kInvalidArgument;
  event = events[static_cast<size_t>(index)];
  return kResultOk;
}

// Events keep the order of the calls; nothing here sorts them by sample offset.
tresult PLUGIN_API EventList::addEvent(Event& event)
{
  events.push_back(event);
  return kResultOk;
}

int32 PLUGIN_API ParameterValueQueue::getPointCount() { return static_cast<int32>(points.size()); }

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  if (index < 0 || index >= getPointCount())
    return kInvalidArgument;
  sampleOffset = points[static_cast<size_t>(index)].sampleOffset;
  value = points[static_cast<size_t>(index)].value;
  return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  // Points stay ordered by offset; a point at an existing offset replaces it.
  size_t position = 0;
  // With points at 0 and 64, offset 32 stops at position 1 and is inserted between them, while
  // offset 64 also stops at 1 but overwrites that value.
  while (position < points.size() && points[position].sampleOffset < sampleOffset)
    ++position;
  if (position < points.size() && points[position].sampleOffset == sampleOffset)
    points[position].value = value;
  else
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(position), Point{sampleOffset, value});
  index = static_cast<int32>(position);
  return kResultOk;
}

int32 PLUGIN_API ParameterChanges::getParameterCount() { return static_cast<int32>(queues.size()); }

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= getParameterCount())
    return nullptr;
  return &queues[static_cast<size_t>(index)];
}

// Asking again for a known id returns its existing queue, so an id never has two queues.
IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
  for (size_t i = 0; i < queues.size(); ++i) {
    if (queues[i].getParameterId() == id) {
      index = static_cast<int32>(i);
      return &queues[i];
    }
  }
  queues.emplace_back(id);
  index = static_cast<int32>(queues.size() - 1);
  return &queues.back();
}

void ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value)
{
  int32 queueIndex = 0;
  int32 pointIndex = 0;
  addParameterData(id, queueIndex)->addPoint(sampleOffset, value, pointIndex);
}

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID) { return kResultOk; }

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue value)
{
  edits.push_back(Edit{id, value});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID) { return kResultOk; }

// An offline host has no running engine to restart; it accepts the request.
tresult PLUGIN_API ComponentHandler::restartComponent(int32) { return kResultOk; }

void ComponentHandler::takeEdits(ParameterChanges& changes)
{
  // All edits land at offset 0, where a later point replaces an earlier one: edits of 0.2 and then
  // 0.7 to one parameter leave a single point of 0.7.
  for (const auto& edit : edits)
    changes.add(edit.id, 0, edit.value);
  edits.clear();
}

} // namespace VstHost
