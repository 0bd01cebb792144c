// The summary where the build has no sound analysis (FFTW and cairo are Linux libraries here):
// packs are their WAV files alone, and the options that need pictures or measures are refused.
#include "packsummary.h"

#include "audiofiles.h"

namespace Render {

SoundSummary::SoundSummary(const RenderOptions& renderOptions) : options(renderOptions)
{
  if (options.sort || !options.keep.empty() || options.spectrogram)
    throw UsageError("--sort, --keep and --spectrogram need the sound analysis, which this build leaves out "
                     "(allowed: the Linux renderer)");
}

SoundSummary::~SoundSummary() = default;

void SoundSummary::finish(const std::vector<std::filesystem::path>&, const std::atomic<bool>&) {}

} // namespace Render
