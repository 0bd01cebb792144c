/*
 * Plays a render job through a plug-in block by block. The constructor settles the bus layout and
 * processing setup, then allocates buffers that later renders reuse. A render flushes the job's
 * parameters, if it has any, through a short activation of their own, then activates again and
 * cuts the timeline at note events. For each block it refills the parameter, event, transport and
 * audio members that ProcessData points at, calls process and passes the main output to the sink.
 */
#include "offlinerenderer.h"

#include "error.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <string>

namespace VstHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A steady transport for the whole render: 120 quarter notes per minute in 4/4.
constexpr double tempo = 120.0;

// The division is in floating point because sampleRate is a double: sample 24000 at 48000 Hz is
// 0.5 seconds, times 120 / 60 gives quarter note 1.0.
double quarterNotesAt(std::int64_t sample, double sampleRate) { return sample / sampleRate * (tempo / 60.0); }

std::string describeSetup(double sampleRate, int32 maxBlock)
{
  return std::to_string(static_cast<long long>(sampleRate)) + " Hz with blocks of up to " +
         std::to_string(maxBlock) + " samples";
}

// Deactivates (ending processing first, if it was started) however a render is left.
struct ActiveScope {
  IComponent& component;
  // Stays null during a parameter flush, which never calls setProcessing(true); render sets it
  // once processing has started.
  IAudioProcessor* processing = nullptr;
  ~ActiveScope()
  {
    if (processing)
      processing->setProcessing(false);
    component.setActive(false);
  }
};

} // namespace

// Length 1000 with maxBlock 512 and a cut at 600 gives blocks at 0 (512 samples), 512 (88) and 600
// (400). maxBlock must be at least 1, or start would not advance; a length of 0 gives no blocks.
std::vector<Block> planBlocks(std::int64_t length, int32 maxBlock, std::vector<std::int64_t> cuts)
{
  std::sort(cuts.begin(), cuts.end());
  std::vector<Block> blocks;
  auto nextCut = cuts.begin();
  for (std::int64_t start = 0; start < length;) {
    // Passes over duplicates, negative times and a cut at the current start. The next cut then
    // lies beyond start, so no block comes out empty.
    while (nextCut != cuts.end() && *nextCut <= start)
      ++nextCut;
    std::int64_t end = std::min(length, start + maxBlock);
    if (nextCut != cuts.end())
      end = std::min(end, *nextCut);
    blocks.push_back(Block{start, static_cast<int32>(end - start)});
    start = end;
  }
  return blocks;
}

// The order matters: the bus arrangement is requested before setupProcessing, and the buffers are
// sized last, from the layout the processor ended up with.
OfflineRenderer::OfflineRenderer(PluginInstance& pluginInstance, double rate, int32 blockSize)
  : instance(pluginInstance), sampleRate(rate), maxBlock(blockSize)
{
  IAudioProcessor& processor = instance.processor();
  if (processor.canProcessSampleSize(kSample32) != kResultTrue)
    throw HostError("the processor cannot process 32-bit samples");
  arrangeBuses();

  ProcessSetup setup{kOffline, kSample32, maxBlock, sampleRate};
  if (processor.setupProcessing(setup) != kResultOk)
    throw HostError("the processor refused to run at " + describeSetup(sampleRate, maxBlock));
  allocateBuses(kInput, inputBuses);
  allocateBuses(kOutput, outputBuses);
  // render reads channels 0 and 1 of the first output bus without checking, so any other layout
  // has to stop here.
  if (outputBuses.empty() || outputBuses[0].channels.size() != 2)
    throw HostError("the processor has no stereo main output");
}

void OfflineRenderer::arrangeBuses()
{
  IComponent& component = instance.component();
  // Main buses stereo; any further buses keep the arrangement they have.
  auto arrangements = [&](BusDirection direction) {
    std::vector<SpeakerArrangement> result(static_cast<size_t>(component.getBusCount(kAudio, direction)));
    for (size_t bus = 0; bus < result.size(); ++bus) {
      result[bus] = SpeakerArr::kStereo;
      if (bus > 0)
        instance.processor().getBusArrangement(direction, static_cast<int32>(bus), result[bus]);
    }
    return result;
  };
  auto inputs = arrangements(kInput);
  auto outputs = arrangements(kOutput);
  // A processor may refuse the request and keep its own layout; the output check decides.
  instance.processor().setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()), outputs.data(),
                                          static_cast<int32>(outputs.size()));

  if (!inputs.empty())
    component.activateBus(kAudio, kInput, 0, true);
  if (!outputs.empty())
    component.activateBus(kAudio, kOutput, 0, true);
  if (component.getBusCount(kEvent, kInput) > 0)
    component.activateBus(kEvent, kInput, 0, true);
}

// The raw pointers are taken once the channels have their final size, and buses is not resized
// afterwards, so they stay valid. The AudioBusBuffers copied into array share them and own
// nothing. Because it appends to array, it runs once per direction.
void OfflineRenderer::allocateBuses(BusDirection direction, std::vector<BusBuffers>& buses)
{
  IComponent& component = instance.component();
  buses.resize(static_cast<size_t>(component.getBusCount(kAudio, direction)));
  for (size_t bus = 0; bus < buses.size(); ++bus) {
    BusInfo info{};
    component.getBusInfo(kAudio, direction, static_cast<int32>(bus), info);
    auto& buffers = buses[bus];
    // A negative count would turn into a huge size_t, so it is raised to 0. Each channel holds
    // maxBlock samples, the longest block that planBlocks makes.
    buffers.channels.assign(static_cast<size_t>(std::max<int32>(info.channelCount, 0)),
                            std::vector<float>(static_cast<size_t>(maxBlock)));
    for (auto& channel : buffers.channels)
      buffers.pointers.push_back(channel.data());
    buffers.buffers.numChannels = static_cast<int32>(buffers.channels.size());
    buffers.buffers.channelBuffers32 = buffers.pointers.data();
  }
  auto& array = direction == kInput ? inputArray : outputArray;
  for (auto& bus : buses)
    array.push_back(bus.buffers);
}

// The events keep sampleOffset 0 because render starts a block at each event's time. A note that
// starts outside [0, length) is left out together with its note-off.
std::vector<OfflineRenderer::TimedEvent> OfflineRenderer::timedEvents(const RenderJob& job) const
{
  std::vector<TimedEvent> timed;
  for (size_t index = 0; index < job.notes.size(); ++index) {
    const Note& note = job.notes[index];
    if (note.start < 0 || note.start >= job.length)
      continue;
    Event on{};
    on.type = Event::kNoteOnEvent;
    on.noteOn.pitch = note.pitch;
    on.noteOn.velocity = note.velocity;
    on.noteOn.noteId = static_cast<int32>(index);
    on.noteOn.length = note.end ? static_cast<int32>(*note.end - note.start) : 0;
    on.ppqPosition = quarterNotesAt(note.start, sampleRate);
    timed.push_back(TimedEvent{note.start, on});
    // A note that ends at or after the end of the render gets no note-off and is still held when
    // the render stops.
    if (note.end && *note.end < job.length) {
      Event off{};
      off.type = Event::kNoteOffEvent;
      off.noteOff.pitch = note.pitch;
      off.noteOff.noteId = static_cast<int32>(index);
      off.ppqPosition = quarterNotesAt(*note.end, sampleRate);
      timed.push_back(TimedEvent{*note.end, off});
    }
  }
  // In time order; at one time the note-offs go first, so a note can end and strike again.
  std::stable_sort(timed.begin(), timed.end(), [](const TimedEvent& a, const TimedEvent& b) {
    bool aOff = a.event.type == Event::kNoteOffEvent;
    bool bOff = b.event.type == Event::kNoteOffEvent;
    // Events of the same kind at one time compare equal, and the stable sort keeps them in the
    // order of job.notes.
    return a.time != b.time ? a.time < b.time : aOff && !bOff;
  });
  return timed;
}

// Clears the buffers first, since they still hold the previous block. Left and right are each
// copied up to their own end and the rest stays silent; a mono main input gets the left channel
// alone.
void OfflineRenderer::fillInput(const RenderJob& job, const Block& block)
{
  for (auto& bus : inputBuses)
    for (auto& channel : bus.channels)
      std::fill(channel.begin(), channel.end(), 0.0f);
  if (inputBuses.empty() || !job.input)
    return;
  const std::vector<float>* sources[] = {&job.input->left, &job.input->right};
  for (size_t c = 0; c < 2 && c < inputBuses[0].channels.size(); ++c) {
    const auto& source = *sources[c];
    for (int32 i = 0; i < block.size; ++i) {
      auto at = static_cast<size_t>(block.start + i);
      if (at >= source.size())
        break;
      inputBuses[0].channels[c][static_cast<size_t>(i)] = source[at];
    }
  }
}

// Each optional field set here needs its flag in state to count. The transport never loops or
// jumps, so both sample clocks equal block.start.
void OfflineRenderer::prepareProcessContext(const Block& block)
{
  context = ProcessContext{};
  context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                  ProcessContext::kProjectTimeMusicValid | ProcessContext::kContTimeValid;
  context.sampleRate = sampleRate;
  context.projectTimeSamples = block.start;
  context.continousTimeSamples = block.start;
  context.projectTimeMusic = quarterNotesAt(block.start, sampleRate);
  context.tempo = tempo;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;
}

// Callers create their ActiveScope only after this returns, so a refused activation is not
// followed by a deactivation.
void OfflineRenderer::activate()
{
  if (instance.component().setActive(true) != kResultOk)
    throw HostError("the processor refused to start at " + describeSetup(sampleRate, maxBlock));
}

// A default ProcessData has no samples and no buses, so this process call carries parameters
// alone. render clears changes again before its first block.
void OfflineRenderer::flushParameters(const std::vector<ParameterChange>& parameters)
{
  changes.clear();
  for (const auto& change : parameters)
    changes.add(change.id, 0, change.normalized);
  ProcessData data;
  data.processMode = kOffline;
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = &changes;
  instance.processor().process(data);
}

bool OfflineRenderer::render(const RenderJob& job, const BlockSink& sink, const Progress& progress)
{
  IComponent& component = instance.component();
  IAudioProcessor& processor = instance.processor();
  // The controller follows what the processor is sent, as it would from automation.
  for (const auto& change : job.parameters)
    instance.controller().setParamNormalized(change.id, change.normalized);

  // A processor may take its starting values from its parameters when it is activated: the
  // values reach it first in a flush (a block of no samples), so that they hold from the first
  // sample instead of gliding there from the previous ones.
  if (!job.parameters.empty()) {
    // The inner scope ends with a deactivation, so the activate below is a new start that finds
    // the values in place.
    activate();
    ActiveScope flushing{component};
    flushParameters(job.parameters);
  }

  activate();
  ActiveScope active{component};
  processor.setProcessing(true);
  active.processing = &processor;

  auto timed = timedEvents(job);
  std::vector<std::int64_t> cuts;
  for (const auto& event : timed)
    cuts.push_back(event.time);
  auto nextEvent = timed.begin();

  ProcessData data;
  data.processMode = kOffline;
  data.symbolicSampleSize = kSample32;
  data.numInputs = static_cast<int32>(inputArray.size());
  data.numOutputs = static_cast<int32>(outputArray.size());
  data.inputs = inputArray.data();
  data.outputs = outputArray.data();
  data.inputParameterChanges = &changes;
  data.inputEvents = &events;
  data.processContext = &context;

  bool first = true;
  for (const Block& block : planBlocks(job.length, maxBlock, cuts)) {
    changes.clear();
    if (first)
      for (const auto& change : job.parameters)
        changes.add(change.id, 0, change.normalized);
    instance.componentHandler().takeEdits(changes);
    first = false;

    // Blocks begin at event times, so the block's events all fall on its first sample.
    events.clear();
    // Each event time is also a cut, so a block starts exactly there; an event that matched no
    // block would hold back all later ones.
    for (; nextEvent != timed.end() && nextEvent->time == block.start; ++nextEvent)
      events.addEvent(nextEvent->event);

    fillInput(job, block);
    // A processor that writes nothing then gives silence instead of repeating the last block.
    for (auto& bus : outputBuses)
      for (auto& channel : bus.channels)
        std::fill(channel.begin(), channel.end(), 0.0f);
    prepareProcessContext(block);
    data.numSamples = block.size;
    processor.process(data);

    // The sink must use or copy the samples before it returns, as the next block overwrites them.
    sink(outputBuses[0].channels[0].data(), outputBuses[0].channels[1].data(), block.size);
    if (progress && !progress(block.start + block.size, job.length))
      return false;
  }
  return true;
}

} // namespace VstHost
