// What a render says and shows about its sound once the audio is written: a pack's index.csv
// (the measures of every seed) and contact sheet, or the spectrogram of a single file.
#pragma once

#include "options.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace Render {

class BytesWriter;

class SoundSummary {
public:
  // Checks what this build can draw, that no folder is in the way of a pack's index or sheets,
  // and opens the --spectrogram file at once, so that a bad value fails before anything renders.
  // Throws UsageError.
  explicit SoundSummary(const RenderOptions& options);
  ~SoundSummary();

  // Once every file is complete: files are the pack's, in seed order from the first seed, or
  // the one file of a single render. Drops the files of the seeds that --keep does not keep.
  // Throws FileError, or Interrupted once stop is set.
  void finish(const std::vector<std::filesystem::path>& files, const std::atomic<bool>& stop);

private:
  const RenderOptions& options;
  std::unique_ptr<BytesWriter> spectrogramWriter;
};

} // namespace Render
