// The host's side of a process call and of the state streams, as small in-memory fakes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

namespace HostFakes {

using namespace Steinberg;

// The fakes live on the stack of a test: reference counting is a no-op.
#define HOST_FAKE_FUNKNOWN(Interface)                                                            \
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override                        \
  {                                                                                              \
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) { \
      *obj = this;                                                                               \
      return kResultOk;                                                                          \
    }                                                                                            \
    *obj = nullptr;                                                                              \
    return kNoInterface;                                                                         \
  }                                                                                              \
  uint32 PLUGIN_API addRef() override { return 1; }                                              \
  uint32 PLUGIN_API release() override { return 1; }

// What a host hands to initialize.
struct HostContext : FUnknown {
  // Answers to FUnknown alone: a plug-in that asks its context for any other host interface gets
  // kNoInterface and a null pointer.
  HOST_FAKE_FUNKNOWN(FUnknown)
};

struct ParamValueQueue : Vst::IParamValueQueue {
  struct Point {
    int32 sampleOffset;
    Vst::ParamValue value;
  };
  Vst::ParamID id;
  // Kept in the order of adding; nothing sorts the points or checks their offsets.
  std::vector<Point> points;

  // The parameters hide the members of the same name: outside the parentheses stands the member,
  // inside them the argument.
  ParamValueQueue(Vst::ParamID id, std::vector<Point> points) : id(id), points(std::move(points)) {}

  Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
  {
    // On a bad index both output arguments stay as the caller left them. The check also has to
    // precede the casts, since a negative index would turn into a huge one.
    if (index < 0 || index >= int32(points.size())) return kInvalidArgument;
    sampleOffset = points[size_t(index)].sampleOffset;
    value = points[size_t(index)].value;
    return kResultOk;
  }
  tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
  {
    // Taken before the push, so it is the position of the new point: 0 for the first. A point at
    // offset 2 added after one at offset 5 stays behind it.
    index = int32(points.size());
    points.push_back({sampleOffset, value});
    return kResultOk;
  }
  HOST_FAKE_FUNKNOWN(Vst::IParamValueQueue)
};

struct ParameterChanges : Vst::IParameterChanges {
  // Each queue has its own allocation, so pointers handed out by getParameterData and
  // addParameterData stay valid when the vector grows.
  std::vector<std::unique_ptr<ParamValueQueue>> queues; // a null entry stands for a missing queue

  // A queue with one point per value, at offsets 0, 1, 2, ...
  void add(Vst::ParamID id, std::vector<Vst::ParamValue> values)
  {
    std::vector<ParamValueQueue::Point> points;
    // The size before the push serves as the offset: values {1.0, 0.0} become the points (0, 1.0)
    // and (1, 0.0).
    for (auto value : values) points.push_back({int32(points.size()), value});
    queues.push_back(std::make_unique<ParamValueQueue>(id, std::move(points)));
  }
  // The entry counts in getParameterCount, yet getParameterData returns null for it, so a reader
  // has to cope with null inside the valid range.
  void addMissingQueue() { queues.push_back(nullptr); }

  int32 PLUGIN_API getParameterCount() override { return int32(queues.size()); }
  Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    return index >= 0 && index < int32(queues.size()) ? queues[size_t(index)].get() : nullptr;
  }
  Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
  {
    // No search for the ID: adding the same one twice makes two separate queues.
    index = int32(queues.size());
    queues.push_back(std::make_unique<ParamValueQueue>(id, std::vector<ParamValueQueue::Point>{}));
    return queues.back().get();
  }
  HOST_FAKE_FUNKNOWN(Vst::IParameterChanges)
};

struct EventList : Vst::IEventList {
  std::vector<Vst::Event> events;
  // The default matches no read, because getEvent refuses negative indexes before it compares.
  int32 unreadableIndex = -1; // getEvent fails at this index
  // When set, the list grows while it is read: each read reveals the next event, as a host
  // that appends late events might.
  bool revealsOneByOne = false;
  // Starts at 1 so that a reader finds the first event at all. With three events the count goes 1,
  // then 2 after reading index 0, then 3 after index 1. It isn't reset, so a second pass sees the
  // full list.
  int32 revealed = 1;

  int32 PLUGIN_API getEventCount() override
  {
    int32 size = int32(events.size());
    // The smaller of the two, so an empty list reports 0 and reading the last event doesn't push
    // the count past the end.
    return revealsOneByOne ? std::min(revealed, size) : size;
  }
  tresult PLUGIN_API getEvent(int32 index, Vst::Event& event) override
  {
    // Checked against the whole list and not the revealed part, so an event can be read before the
    // count includes it.
    if (index < 0 || index >= int32(events.size())) return kInvalidArgument;
    // Done before the unreadable check, so a failed read reveals the next event too and a reader
    // that skips the failure can go on.
    if (revealsOneByOne) revealed = std::max(revealed, index + 2);
    if (index == unreadableIndex) return kResultFalse;
    event = events[size_t(index)];
    return kResultOk;
  }
  tresult PLUGIN_API addEvent(Vst::Event& event) override
  {
    events.push_back(event);
    return kResultOk;
  }
  HOST_FAKE_FUNKNOWN(Vst::IEventList)
};

#undef HOST_FAKE_FUNKNOWN

inline Vst::Event noteOn(int32 noteId, int16 pitch, float tuning, float velocity)
{
  // Zeroes the bus index, the flags and the musical position, which the helpers leave alone.
  Vst::Event event{};
  event.type = Vst::Event::kNoteOnEvent;
  event.sampleOffset = 17; // offsets are ignored: every note acts before the first sample
  // Filled by position: channel, pitch, tuning, velocity, length, note ID.
  event.noteOn = {0, pitch, tuning, velocity, 0, noteId};
  return event;
}

inline Vst::Event noteOff(int32 noteId)
{
  Vst::Event event{};
  event.type = Vst::Event::kNoteOffEvent;
  // Filled by position in an order unlike that of note-on: channel, pitch, velocity, note ID,
  // tuning. The pitch is 60 whatever the note was, so only the ID ties this event to its note-on.
  event.noteOff = {0, 60, 0.0f, noteId, 0.0f};
  return event;
}

inline Vst::Event polyPressure(int32 noteId)
{
  Vst::Event event{};
  event.type = Vst::Event::kPolyPressureEvent;
  // Channel 0, pitch 60, pressure 0.5 and the ID; as with noteOff, the pitch is fixed.
  event.polyPressure = {0, 60, 0.5f, noteId};
  return event;
}

// One stereo 32-bit block with a process context, its parameter changes and its events. Inputs
// hold distinct ramps; outputs start at `untouched` so that writes are visible.
struct Block {
  static constexpr float untouched = -123.0f;

  std::vector<float> in[2], out[2];
  // These point into the vectors above, so resizing in or out after construction would leave them
  // dangling.
  float* inChannels[2];
  float* outChannels[2];
  Vst::AudioBusBuffers inputBus{}, outputBus{};
  Vst::ProcessContext context{};
  ParameterChanges changes;
  EventList events;
  Vst::ProcessData data{};

  explicit Block(int32 numSamples = 16)
  {
    for (int c = 0; c < 2; ++c) {
      in[c].resize(size_t(numSamples));
      // The first channel runs 0.125, 1.125, 2.125 and the second 0.25, 1.25, 2.25: the fractions
      // differ, so swapped or mixed channels show in a comparison.
      for (int32 i = 0; i < numSamples; ++i) in[c][size_t(i)] = float(c + 1) * 0.125f + float(i);
      out[c].assign(size_t(numSamples), untouched);
      inChannels[c] = in[c].data();
      outChannels[c] = out[c].data();
    }
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inChannels;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outChannels;
    // The state flags stay zero, meaning that the transport is stopped; a test that needs it
    // running sets kPlaying itself.
    context.sampleRate = 48000.0;

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    // Only the input side is connected: the output parameter changes and output events stay null.
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.processContext = &context;
  }
  // data points at this object's own buses, context, changes and events; a copy would still point
  // at those of the original.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  bool outputIsUntouched(int c) const
  {
    // An exact comparison is enough, because the marker is stored and never calculated. A block of
    // no samples counts as untouched, and as silent below.
    return std::all_of(out[c].begin(), out[c].end(), [](float x) { return x == untouched; });
  }
  bool outputIsSilent(int c) const
  {
    // Negative zero passes as silence, while a NaN fails.
    return std::all_of(out[c].begin(), out[c].end(), [](float x) { return x == 0.0f; });
  }
};

using Bytes = std::vector<uint8_t>;

// The bytes written to a stream by `write(IBStream*)`.
template <typename Writer> Bytes bytesWrittenBy(Writer write)
{
  MemoryStream stream;
  write(&stream);
  auto data = reinterpret_cast<const uint8_t*>(stream.getData());
  // Copied out because the stream and its memory end with this function. The size is that of the
  // whole stream, wherever the writer left its position.
  return Bytes(data, data + stream.getSize());
}

// A readable stream holding the given bytes.
inline void fill(MemoryStream& stream, const Bytes& bytes)
{
  int32 written = 0;
  // The stream's write takes a non-const pointer but only reads from it. Empty input skips the
  // call, as data() may be null then.
  if (!bytes.empty()) stream.write(const_cast<uint8_t*>(bytes.data()), int32(bytes.size()), &written);
  // Writing leaves the position at the end, where a read would find nothing. The stream should be
  // fresh: older content would be overwritten from its current position, not cleared.
  stream.seek(0, IBStream::kIBSeekSet, nullptr);
}

} // namespace HostFakes
