// Plays one fixed scenario through a module with the host library, the way the renderer does,
// and writes the output as raw little-endian 32-bit floats, left and right interleaved. Built
// for Linux and for Windows, so that both builds of the module can be compared sample by sample.
//
//   render_scenario PLUGIN OUTPUT
#include "module.h"
#include "offlinerenderer.h"
#include "parameter.h"
#include "plugininstance.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdio>
#include <exception>
#include <fstream>

namespace {

using namespace Steinberg;
using Synth::ParameterId::ID;

constexpr int sampleRate = 48000;
constexpr int maxBlock = 512;

VstHost::RenderJob scenario()
{
  VstHost::RenderJob job;
  job.length = 3 * sampleRate;
  // Notes at odd times split blocks; the retriggers and the held last note exercise both the
  // note-on and the note-off paths.
  job.notes = {{60, 0.8f, 0, 9000}, {67, 0.35f, 20011, 40000}, {48, 1.0f, 61237, {}}, {72, 0.6f, 100003, 120000}};
  // Normalized values away from the defaults, so that every stage shapes the sound.
  job.parameters = {{ID::seed, 0.25}, {ID::retriggerTime, 1}, {ID::retriggerTremolo, 1}, {ID::fdnTime, 0.4},
                    {ID::fdnFeedback, 0.7}, {ID::allpass1Saturation, 1}, {ID::allpassMix, 0.6},
                    {ID::tremoloMix, 0.5}, {ID::tremoloFrequency, 0.6}, {ID::randomTremoloDepth, 0.3},
                    {ID::stickToneMix, 0.7}, {ID::smoothness, 0.2}, {ID::pitchBend, 0.6}};
  // A decaying click train on the input for the first quarter second, made without maths
  // functions so that both platforms feed the same samples.
  float level = 0.5f;
  for (int i = 0; i < sampleRate / 4; ++i) {
    job.inputLeft.push_back(i % 1200 == 0 ? level : 0.0f);
    job.inputRight.push_back(i % 1200 == 600 ? -level : 0.0f);
    level *= 0.99995f;
  }
  return job;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_scenario PLUGIN OUTPUT\n");
    return 2;
  }
  try {
    auto module = VstHost::Module::load(argv[1]);
    auto host = owned(new Vst::HostApplication());
    VstHost::PluginInstance instance(*module, host);
    VstHost::OfflineRenderer renderer(instance, sampleRate, maxBlock);
    std::ofstream out(argv[2], std::ios::binary);
    renderer.render(scenario(), [&](const float* left, const float* right, int32 frames) {
      for (int32 i = 0; i < frames; ++i) {
        out.write(reinterpret_cast<const char*>(&left[i]), sizeof(float));
        out.write(reinterpret_cast<const char*>(&right[i]), sizeof(float));
      }
    });
    out.close();
    if (!out) {
      std::fprintf(stderr, "render_scenario: cannot write '%s'\n", argv[2]);
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "render_scenario: %s\n", error.what());
    return 1;
  }
}
