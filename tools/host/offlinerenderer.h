// Plays a plug-in instance offline the way a host's audio thread does: stereo 32-bit buses,
// one process call per block with the block's parameter changes, notes and a playing
// transport. Blocks are split at note times, so every note starts on its own sample.
#pragma once

#include "plugininstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace VstHost {

struct Note {
  Steinberg::int16 pitch = 60;
  float velocity = 0.8f;                // 0..1
  std::int64_t start = 0;               // sample of the note-on
  std::optional<std::int64_t> end;      // sample of the note-off; held to the end without one
};

struct ParameterChange {
  Steinberg::Vst::ParamID id = 0;
  Steinberg::Vst::ParamValue normalized = 0;
};

// Stereo input, possibly shorter than the render (silence after it).
struct StereoInput {
  std::vector<float> left;
  std::vector<float> right;
};

struct RenderJob {
  std::int64_t length = 0;                    // samples
  std::vector<Note> notes;
  std::vector<ParameterChange> parameters;    // sent with the first block
  // Shared and never changed, so that a job is cheap to copy for each of many renders; null: silence.
  std::shared_ptr<const StereoInput> input;
};

struct Block {
  std::int64_t start;
  Steinberg::int32 size;
  bool operator==(const Block& other) const { return start == other.start && size == other.size; }
};

// Blocks covering [0, length), none longer than maxBlock, a new one beginning at every time in
// cuts that lies inside the render.
std::vector<Block> planBlocks(std::int64_t length, Steinberg::int32 maxBlock, std::vector<std::int64_t> cuts);

class OfflineRenderer {
public:
  // Receives each rendered block: the left and right output channels.
  using BlockSink = std::function<void(const float* left, const float* right, Steinberg::int32 size)>;
  // Told the samples done so far after each block; returning false stops the render.
  using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

  // Arranges stereo main buses and 32-bit offline processing at sampleRate with blocks of at
  // most maxBlock samples. Throws HostError when the processor refuses.
  OfflineRenderer(PluginInstance& instance, double sampleRate, Steinberg::int32 maxBlock);

  // Activates the processor (a fresh start), plays job and deactivates it again; the job's
  // parameters are in place before the activation and are sent again with the first block.
  // Returns false if progress stopped it. Throws HostError.
  bool render(const RenderJob& job, const BlockSink& sink, const Progress& progress = {});

private:
  struct TimedEvent {
    std::int64_t time;
    Steinberg::Vst::Event event;
  };
  struct BusBuffers {
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    Steinberg::Vst::AudioBusBuffers buffers;
  };

  void activate();
  void flushParameters(const std::vector<ParameterChange>& parameters);
  void arrangeBuses();
  void allocateBuses(Steinberg::Vst::BusDirection direction, std::vector<BusBuffers>& buses);
  std::vector<TimedEvent> timedEvents(const RenderJob& job) const;
  void fillInput(const RenderJob& job, const Block& block);
  void prepareProcessContext(const Block& block);

  PluginInstance& instance;
  double sampleRate;
  Steinberg::int32 maxBlock;
  std::vector<BusBuffers> inputBuses;
  std::vector<BusBuffers> outputBuses;
  std::vector<Steinberg::Vst::AudioBusBuffers> inputArray;
  std::vector<Steinberg::Vst::AudioBusBuffers> outputArray;
  EventList events;
  ParameterChanges changes;
  Steinberg::Vst::ProcessContext context{};
};

} // namespace VstHost
