// Scripted runs of an engine with the SynthEngine interface, driven block by block in the
// processor's order, and fingerprints of their output bits.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cpufeatures.h"
#include "lcg32.h"
#include "parameter.h"

namespace Steinberg::Synth::Scenarios {

using ID = ParameterId::ID;

// Which input channels carry the scenario's test noise; the others are null.
enum class Input { none, left, right, both };

// Something that happens before the samples of one block.
struct Action {
  // Within a block, render() applies setups, then parameters, then startups, whatever their order
  // in the list. Note events come last and share one pass, so they keep their listed order among
  // themselves.
  enum class Kind { setup, parameter, startup, noteOn, noteOff };
  Kind kind;
  // Counts blocks from 0, not samples, so the moment depends on the scenario's block sizes. An
  // action whose block lies beyond the end of the run is never applied.
  size_t block;
  double value = 0;          // sample rate (setup) or normalized value (parameter)
  ID parameter = ID::bypass; // parameter
  int32_t noteId = 0;        // noteOn, noteOff
  int16_t pitch = 0;         // noteOn
  float tuning = 0;          // noteOn, cents
  float velocity = 0;        // noteOn
};

inline Action setupAt(size_t block, double sampleRate)
{
  Action a{Action::Kind::setup, block};
  a.value = sampleRate;
  return a;
}

inline Action parameterAt(size_t block, ID id, double normalized)
{
  Action a{Action::Kind::parameter, block};
  a.parameter = id;
  a.value = normalized;
  return a;
}

inline Action startupAt(size_t block) { return Action{Action::Kind::startup, block}; }

inline Action noteOnAt(size_t block, int32_t noteId, int16_t pitch, float tuning, float velocity)
{
  Action a{Action::Kind::noteOn, block};
  a.noteId = noteId;
  a.pitch = pitch;
  a.tuning = tuning;
  a.velocity = velocity;
  return a;
}

inline Action noteOffAt(size_t block, int32_t noteId)
{
  Action a{Action::Kind::noteOff, block};
  a.noteId = noteId;
  return a;
}

struct Scenario {
  std::string name;
  double sampleRate;              // Hz, for the first setup
  std::vector<size_t> blockSizes; // cycled; the last block may be shorter
  size_t length;                  // samples in all
  Input input = Input::none;
  // Applied in order, so a later pair for the same parameter replaces an earlier one. The pinned
  // scenarios use this to set all parameters first and then override a few.
  std::vector<std::pair<ID, double>> initial; // normalized values set before the first setup
  std::vector<Action> actions;
};

// Sets every parameter to the same normalized value (bypass excepted: the engine never reads it).
inline std::vector<std::pair<ID, double>> everyParameterAt(double normalized)
{
  std::vector<std::pair<ID, double>> values;
  for (uint32_t id = ID::seed; id < parameterCount; ++id) values.emplace_back(ID(id), normalized);
  return values;
}

// How a scenario sets its engine up at a sample rate: as the processor does.
struct SetupAtRate {
  template <typename Engine> void operator()(Engine& engine, double sampleRate) const { engine.setup(sampleRate); }
};

// The same on the lane path chosen, for the shipped engine.
struct SetupOnPath {
  SomeDSP::LanePath path;
  template <typename Engine> void operator()(Engine& engine, double sampleRate) const
  {
    engine.setup(sampleRate, path);
  }
};

// Renders a scenario, each setup through setup(engine, sampleRate); sink(out0, out1, length)
// sees every block.
template <typename Engine, typename Sink, typename Setup = SetupAtRate>
void render(Engine& engine, const Scenario& scenario, Sink&& sink, const Setup& setup = {})
{
  for (const auto& [id, normalized] : scenario.initial) engine.param.values[id]->setNormalizedValue(normalized);
  setup(engine, scenario.sampleRate);

  SomeDSP::Lcg32 noise{12345u};
  const bool left = scenario.input == Input::left || scenario.input == Input::both;
  const bool right = scenario.input == Input::right || scenario.input == Input::both;

  size_t largest = 0;
  for (size_t size : scenario.blockSizes) largest = size > largest ? size : largest;
  std::vector<float> in0(largest), in1(largest), out0(largest), out1(largest);

  auto runActions = [&](size_t block, Action::Kind kind) {
    for (const auto& action : scenario.actions) {
      if (action.block != block || action.kind != kind) continue;
      switch (kind) {
      case Action::Kind::setup: setup(engine, action.value); break;
      case Action::Kind::parameter: engine.param.values[action.parameter]->setNormalizedValue(action.value); break;
      case Action::Kind::startup: engine.startup(); break;
      default: break;
      }
    }
  };

  size_t done = 0;
  for (size_t block = 0; done < scenario.length; ++block) {
    const size_t blockSize = scenario.blockSizes[block % scenario.blockSizes.size()];
    const size_t length = std::min(blockSize, scenario.length - done);

    // The processor's order: activation, automation, transport start, refresh, notes, render.
    runActions(block, Action::Kind::setup);
    runActions(block, Action::Kind::parameter);
    runActions(block, Action::Kind::startup);
    engine.setParameters();
    for (const auto& action : scenario.actions) {
      if (action.block != block) continue;
      if (action.kind == Action::Kind::noteOn)
        engine.noteOn(action.noteId, action.pitch, action.tuning, action.velocity);
      else if (action.kind == Action::Kind::noteOff)
        engine.noteOff(action.noteId);
    }

    for (size_t i = 0; i < length; ++i) {
      // Uniform noise in [-0.25, 0.25), exact in single precision.
      in0[i] = (float(noise.next() >> 8) * 0x1p-24f - 0.5f) * 0.5f;
      in1[i] = (float(noise.next() >> 8) * 0x1p-24f - 0.5f) * 0.5f;
    }
    engine.process(length, left ? in0.data() : nullptr, right ? in1.data() : nullptr, out0.data(), out1.data());
    sink(out0.data(), out1.data(), length);
    done += length;
  }
}

// Copies the representation instead of converting the value, so differences that a float
// comparison hides remain visible: 0.0f gives 0x00000000 and -0.0f gives 0x80000000, and NaNs can
// be compared too.
inline uint32_t bitsOf(float x)
{
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// FNV-1a over the bit patterns of both channels (sample by sample), and five sampled bit patterns.
struct Fingerprint {
  static constexpr size_t probeCount = 5;

  uint64_t hash = 14695981039346656037ull;
  std::array<uint32_t, probeCount> probes{};

  // Feeds the four bytes lowest first by shifting, so the hash doesn't depend on the byte order of
  // the host. The order of calls matters: the same words added in another order give another hash.
  // The multiplication wraps modulo 2^64.
  void add(uint32_t bits)
  {
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
};

// Probes at 1/5, 2/5, 3/5, 4/5 of the run and its last sample.
inline size_t probeIndex(const Scenario& scenario, size_t probe)
{
  return probe + 1 < Fingerprint::probeCount ? scenario.length * (probe + 1) / Fingerprint::probeCount
                                             : scenario.length - 1;
}

template <typename Engine, typename Setup = SetupAtRate>
Fingerprint fingerprint(const Scenario& scenario, const Setup& setup = {})
{
  Fingerprint result;
  size_t index = 0;
  Engine engine;
  render(
    engine, scenario,
    [&](const float* out0, const float* out1, size_t length) {
      for (size_t i = 0; i < length; ++i, ++index) {
        result.add(bitsOf(out0[i]));
        result.add(bitsOf(out1[i]));
        for (size_t probe = 0; probe < Fingerprint::probeCount; ++probe)
          if (probeIndex(scenario, probe) == index) result.probes[probe] = bitsOf(out0[i]);
      }
    },
    setup);
  return result;
}

} // namespace Steinberg::Synth::Scenarios

namespace SomeDSP {
// The lane path's name in test names and messages.
inline void PrintTo(LanePath path, std::ostream* out) { *out << nameOf(path); }
} // namespace SomeDSP

namespace Steinberg::Synth::Scenarios {

// Every lane path the shipped engine has, for tests run on each (SomeDSP::canRun tells which this
// build on this processor can run).
inline const SomeDSP::LanePath everyLanePath[] = {SomeDSP::LanePath::fourLanes, SomeDSP::LanePath::eightLanes};

// Varied runs over sample rates, block sizes, notes and every parameter at its extremes.
inline std::vector<Scenario> pinnedScenarios()
{
  std::vector<Scenario> list;

  list.push_back({"DefaultsNotesAt44100Block512",
                  44100,
                  {512},
                  26460,
                  Input::none,
                  {},
                  {noteOnAt(0, 1, 60, 0, 0.8f), noteOnAt(20, 2, 72, 0, 0.5f), noteOffAt(30, 2), noteOffAt(40, 1),
                   noteOnAt(45, 3, 48, 0, 1.0f)}});

  list.push_back({"DefaultsInputAt48000Block64",
                  48000,
                  {64},
                  19200,
                  Input::both,
                  {},
                  {noteOnAt(10, 5, 69, 0, 1.0f), startupAt(150), noteOnAt(160, 6, 81, 50, 0.3f), noteOffAt(200, 6)}});

  list.push_back({"EveryParameterMaxAt22050Block4096",
                  22050,
                  {4096},
                  22050,
                  Input::both,
                  everyParameterAt(1.0),
                  {noteOnAt(0, 1, 127, 100, 1.0f), noteOnAt(2, 2, 0, -100, 0.5f), noteOffAt(3, 1), startupAt(4),
                   noteOnAt(4, 3, 64, 0, 1.0f)}});

  auto minimum = everyParameterAt(0.0);
  for (ID id : {ID::fdn, ID::stick, ID::allpass1Saturation}) minimum.emplace_back(id, 1.0);
  minimum.emplace_back(ID::gain, 1.0);
  list.push_back({"EveryLevelMinWithSwitchesOnAt96000Block7",
                  96000,
                  {7},
                  14400,
                  Input::left,
                  minimum,
                  {noteOnAt(2, 1, 36, 0, 1.0f), noteOnAt(700, 2, 100, -37.5f, 0.75f), noteOffAt(1500, 2)}});

  auto maximum = everyParameterAt(1.0);
  for (ID id :
       {ID::retriggerTime, ID::retriggerStick, ID::retriggerTremolo, ID::fdn, ID::allpass1Saturation, ID::stick})
    maximum.emplace_back(id, 0.0);
  maximum.emplace_back(ID::gain, 0.6);
  list.push_back({"EveryLevelMaxWithSwitchesOffAt192000Block1",
                  192000,
                  {1},
                  9600,
                  Input::right,
                  maximum,
                  {noteOnAt(0, 9, 60, 0, 0.9f), noteOnAt(5000, 10, 61, 0, 0.2f)}});

  std::vector<std::pair<ID, double>> alternating;
  for (uint32_t id = ID::seed; id < parameterCount; ++id) alternating.emplace_back(ID(id), id % 2 == 0 ? 1.0 : 0.0);
  alternating.emplace_back(ID::gain, 0.5);
  alternating.emplace_back(ID::stickDecay, 0.4);
  alternating.emplace_back(ID::allpassMix, 1.0);
  list.push_back(
    {"AlternatingExtremesAutomatedAt48000MixedBlocks",
     48000,
     {1, 7, 64, 512},
     24000,
     Input::both,
     alternating,
     {noteOnAt(0, 1, 57, 12.5f, 0.9f), parameterAt(20, ID::fdn, 0.0), parameterAt(20, ID::allpass1Saturation, 1.0),
      noteOnAt(24, 2, 90, 0, 0.6f), parameterAt(40, ID::fdn, 1.0), parameterAt(40, ID::smoothness, 1.0),
      parameterAt(41, ID::allpassMix, 0.0), parameterAt(44, ID::tremoloMix, 1.0), startupAt(60),
      parameterAt(60, ID::stick, 0.0), noteOnAt(60, 3, 30, 0, 1.0f), noteOffAt(70, 3), setupAt(80, 44100),
      parameterAt(80, ID::stick, 1.0), parameterAt(80, ID::smoothness, 0.0), parameterAt(80, ID::fdnTime, 0.0),
      noteOnAt(81, 4, 75, -3, 0.7f), parameterAt(100, ID::seed, 0.0), noteOnAt(100, 5, 75, -3, 0.7f)}});

  list.push_back(
    {"PitchAndVelocityExtremesAt88200Block333",
     88200,
     {333},
     26460,
     Input::none,
     {{ID::stickDecay, 0.75}, {ID::stickToneMix, 1.0}, {ID::retriggerStick, 1.0}},
     {noteOnAt(0, 1, 0, -100, 1.0f), noteOnAt(10, 2, 127, 100, 0.001f), noteOnAt(20, 3, 69, 0, 0.0f), noteOffAt(25, 3),
      noteOffAt(26, 77), noteOnAt(40, 4, 127, -100, 1.0f), noteOnAt(40, 5, 1, 0, 0.5f), noteOffAt(60, 5)}});

  list.push_back(
    {"GlidingAutomationAt44100Block64",
     44100,
     {64},
     22050,
     Input::left,
     {{ID::smoothness, 1.0}},
     {noteOnAt(0, 1, 62, 0, 1.0f), parameterAt(30, ID::fdnFeedback, 1.0), parameterAt(30, ID::allpassMix, 0.0),
      parameterAt(60, ID::tremoloDepth, 1.0), parameterAt(60, ID::tremoloFrequency, 1.0),
      parameterAt(90, ID::tremoloDelayTime, 1.0), parameterAt(90, ID::gain, 0.0), parameterAt(120, ID::gain, 1.0),
      parameterAt(120, ID::fdnCascadeMix, 0.0), noteOnAt(150, 2, 65, 0, 0.4f), parameterAt(200, ID::smoothness, 0.0),
      parameterAt(200, ID::allpass2Feedback, 1.0), parameterAt(250, ID::allpass1Feedback, 0.0)}});

  // New delay times at the second note glide on for seconds at the longest smoothing, until
  // their steps fall below what moves them, short of their targets.
  list.push_back({"GlidesStuckShortOfTheirTargetsAt22050Block256",
                  22050,
                  {256},
                  132352,
                  Input::both,
                  {{ID::fdn, 1.0},
                   {ID::allpass1Saturation, 1.0},
                   {ID::stick, 1.0},
                   {ID::stickDecay, 1.0},
                   {ID::smoothness, 1.0},
                   {ID::retriggerTime, 0.0}},
                  {noteOnAt(0, 1, 60, 0, 0.8f), noteOnAt(86, 2, 67, 0, 0.8f)}});

  return list;
}

} // namespace Steinberg::Synth::Scenarios
