/*
 * Reads finished audio files back, measures their left channel and turns the result into an index
 * with contact sheets, or into one full-width spectrogram. For a pack, finish() goes through
 * summarizePack, which fills a SeedRow per file, splits the rows by --keep, sorts the kept ones,
 * draws the sheets, writes the index and then deletes the dropped files. Measuring and drawing
 * both run through forEachIndex, whose threads write to separate elements of vectors sized
 * beforehand and so need no lock. The constructor belongs before the rendering, as it refuses
 * blocked paths and opens the spectrogram file.
 */
#include "packsummary.h"

#include "audiofiles.h"
#include "parallel.h"
#include "progress.h"
#include "session.h"

#include "contactsheet.h"
#include "soundmeasures.h"
#include "spectrogram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Render {
namespace {

constexpr size_t tilesPerSheet = 1024;
constexpr const char* indexName = "index.csv";

// The instrument writes the same signal to both channels: the left one is measured.
struct Channel {
  // A double, so that a sample count divided by it gives fractional seconds.
  double rate = 0;
  std::vector<float> samples;
};

Channel readChannel(const std::filesystem::path& path)
{
  StereoAudio audio = readStereoAudio(path);
  return Channel{static_cast<double>(audio.rate), std::move(audio.left)};
}

// Runs work(i) for every i below count on the pack's threads, showing what on a terminal; the
// first failure is rethrown once all have stopped. Throws Interrupted once stop is set.
template <class Work>
void forEachIndex(size_t count, unsigned threads, const std::atomic<bool>& stop, const std::string& what, Work work)
{
  TerminalProgress progress;
  const size_t done = runInParallel(
    count, threads, stop,
    [&](size_t index, const KeepGoing&) {
      // Runs on several threads at once, so work may write to nothing shared except the element
      // that belongs to its index.
      work(index);
      return true;
    },
    [&](size_t completed) {
      progress.show(what, static_cast<std::int64_t>(completed), static_cast<std::int64_t>(count));
    });
  // Work that throws is rethrown by runInParallel, and the task above always returns true, so a
  // short count here means that stop was set. A stop that comes after the last index is done is
  // not reported.
  if (done < count)
    throw Interrupted("interrupted while " + what + "; the seeds' files are written, the pack's index is not");
}

// Holds the measures twice: as measured, where a missing decay stays missing and can be printed as
// such, and as plain doubles for sorting and filtering.
struct SeedRow {
  std::uint32_t seed = 0;
  std::filesystem::path path;
  Analysis::SoundMeasures measures{};
  MeasureValues values{};
};

MeasureValues valuesOf(std::uint32_t seed, const Analysis::SoundMeasures& measures)
{
  MeasureValues values{};
  values[static_cast<size_t>(Measure::seed)] = seed;
  values[static_cast<size_t>(Measure::peak)] = measures.peakDb;
  values[static_cast<size_t>(Measure::rms)] = measures.rmsFirstSecondDb;
  // A sound that never fell 60 dB within the file counts as infinitely long, so it sorts after
  // every finite decay and passes a condition such as decay>2.
  values[static_cast<size_t>(Measure::decay)] = measures.decay60Seconds.value_or(
    std::numeric_limits<double>::infinity());
  values[static_cast<size_t>(Measure::centroid)] = measures.centroidHz;
  values[static_cast<size_t>(Measure::rolloff)] = measures.rolloff85Hz;
  return values;
}

std::string fixed(double value, int decimals)
{
  char text[48];
  // snprintf cuts a longer number at 47 characters instead of writing past the buffer.
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

// dBFS with two decimals; silence as -inf.
std::string decibels(double value) { return std::isinf(value) ? "-inf" : fixed(value, 2); }

// Fields must follow the order of measureColumns(), with the file name last. A missing decay is an
// empty field, so a row may begin 7,-3.02,-18.50,,812.4 and the later columns stay in place.
std::string indexText(const std::vector<SeedRow>& rows)
{
  std::string text;
  for (const auto& column : measureColumns()) text += std::string(column.header) + ",";
  text += "file\n";
  for (const auto& row : rows) {
    const auto& m = row.measures;
    text += std::to_string(row.seed) + "," + decibels(m.peakDb) + "," + decibels(m.rmsFirstSecondDb) + ","
      + (m.decay60Seconds ? fixed(*m.decay60Seconds, 3) : "") + "," + fixed(m.centroidHz, 1) + ","
      + fixed(m.rolloff85Hz, 1) + "," + row.path.filename().string() + "\n";
  }
  return text;
}

std::string decayText(const Analysis::SoundMeasures& m)
{
  return m.decay60Seconds ? fixed(*m.decay60Seconds, 2) + " s" : "rings on";
}

// The unit is chosen before rounding: 1234 gives "1.2 kHz", 1000 gives "1.0 kHz" and 999.6 gives
// "1000 Hz".
std::string frequencyText(double hz) { return hz >= 1000 ? fixed(hz / 1000, 1) + " kHz" : fixed(hz, 0) + " Hz"; }

void writeFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
  BytesWriter writer(path);
  writer.commit(bytes);
}

// Spectrogram and waveform are computed for the same width, so that a column of one covers the
// same stretch of time as that column of the other.
Analysis::SoundPicture pictureOf(const Channel& channel, Analysis::TileSize size, std::string caption)
{
  return Analysis::SoundPicture{
    std::move(caption), Analysis::computeSpectrogram(channel.samples, channel.rate, size.width, size.spectrogramHeight),
    Analysis::computeWaveform(channel.samples, size.width)};
}

std::string sortText(const RenderOptions& options)
{
  if (!options.sort) return "by seed";
  for (const auto& column : measureColumns())
    if (column.measure == options.sort->measure)
      return std::string("by ") + column.name + (options.sort->descending ? ", high to low" : "");
  return "";
}

// The names of the sheets of count seeds: sheet.png, or for more than one sheet holds
// sheet-1.png, sheet-2.png, ...
std::vector<std::string> sheetNames(size_t count)
{
  // Rounds up: 1024 seeds fit one sheet and 1025 need two. The lower bound of 1 gives a pack with
  // no kept seed a sheet as well.
  const size_t sheets = std::max<size_t>(1, (count + tilesPerSheet - 1) / tilesPerSheet);
  if (sheets == 1) return {"sheet.png"};
  std::vector<std::string> names;
  for (size_t sheet = 1; sheet <= sheets; ++sheet) names.push_back("sheet-" + std::to_string(sheet) + ".png");
  return names;
}

// A caption's two measures: the time to fall 60 dB and the centroid, or, in a sheet sorted by
// another measure, that one and the centroid.
struct CaptionMeasures {
  Measure first = Measure::decay;
  Measure second = Measure::centroid;
};

CaptionMeasures captionMeasuresFor(const RenderOptions& options)
{
  CaptionMeasures caption;
  // The seed opens every caption and the centroid is already its second measure, so sorting by
  // either leaves the decay in first place.
  if (options.sort && options.sort->measure != Measure::seed && options.sort->measure != Measure::centroid)
    caption.first = options.sort->measure;
  return caption;
}

std::string measureText(const SeedRow& row, Measure measure)
{
  switch (measure) {
  case Measure::peak: return decibels(row.measures.peakDb) + " dBFS";
  case Measure::rms: return decibels(row.measures.rmsFirstSecondDb) + " dB RMS";
  case Measure::decay: return decayText(row.measures);
  case Measure::centroid: return frequencyText(row.measures.centroidHz);
  case Measure::rolloff: return frequencyText(row.measures.rolloff85Hz) + " roll-off";
  // Leaves the switch for the return below. Without a default label, compilers can warn when a new
  // Measure is not handled.
  case Measure::seed: break;
  }
  return std::to_string(row.seed);
}

std::string measureMeaning(Measure measure)
{
  switch (measure) {
  case Measure::peak: return "peak";
  case Measure::rms: return "RMS of the first second";
  case Measure::decay: return "time to fall 60 dB";
  case Measure::centroid: return "centroid";
  case Measure::rolloff: return "85 % roll-off";
  case Measure::seed: break;
  }
  return "seed";
}

void writeSheets(const std::filesystem::path& folder, const std::vector<SeedRow>& rows, const std::string& heading,
                 CaptionMeasures caption, unsigned threads, const std::atomic<bool>& stop)
{
  const std::string note = "caption: seed, " + measureMeaning(caption.first) + ", " + measureMeaning(caption.second);
  const std::vector<std::string> names = sheetNames(rows.size());
  for (size_t sheet = 0; sheet < names.size(); ++sheet) {
    const size_t first = sheet * tilesPerSheet;
    // Cannot wrap, because the names were counted from the same rows. 2500 rows give sheets of
    // 1024, 1024 and 452 tiles; no rows give one sheet without tiles.
    const size_t count = std::min(tilesPerSheet, rows.size() - first);
    // Pictures are held for one sheet at a time, and the audio is read again for each tile, so a
    // large pack never has all its samples in memory.
    std::vector<Analysis::SoundPicture> tiles(count);
    forEachIndex(count, threads, stop, "drawing " + names[sheet], [&](size_t i) {
      const SeedRow& row = rows[first + i];
      tiles[i] = pictureOf(readChannel(row.path), Analysis::sheetTileSize,
                           std::to_string(row.seed) + "  " + measureText(row, caption.first) + "  "
                             + measureText(row, caption.second));
    });
    std::string title = heading;
    if (names.size() > 1) title += "; sheet " + std::to_string(sheet + 1) + " of " + std::to_string(names.size());
    writeFile(folder / names[sheet], Analysis::drawContactSheet(tiles, title, note));
  }
}

// The order of the steps protects the audio: an interruption or a failed write before the index is
// complete leaves every seed's file in place, including those --keep would drop.
void summarizePack(const RenderOptions& options, const std::vector<std::filesystem::path>& files,
                   const std::atomic<bool>& stop)
{
  std::vector<SeedRow> rows(files.size());
  forEachIndex(files.size(), options.jobs, stop, "measuring seeds", [&](size_t i) {
    SeedRow& row = rows[i];
    // The seed comes from the position alone, so files must be in seed order without gaps: with a
    // first seed of 100, files[3] is seed 103.
    row.seed = options.seeds->first + static_cast<std::uint32_t>(i);
    row.path = files[i];
    const Channel channel = readChannel(row.path);
    row.measures = Analysis::measureSound(channel.samples, channel.rate);
    row.values = valuesOf(row.seed, row.measures);
  });
  std::vector<SeedRow> kept;
  std::vector<std::filesystem::path> dropped;
  // Kept rows are moved from, so only the size of rows is used after this loop.
  for (auto& row : rows) {
    if (keeps(options.keep, row.values))
      kept.push_back(std::move(row));
    else
      dropped.push_back(row.path);
  }
  // Rows arrive in seed order and a stable sort keeps that order among equal values.
  if (options.sort)
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const SeedRow& a, const SeedRow& b) { return options.sort->before(a.values, b.values); });

  const std::string heading = "seeds " + std::to_string(options.seeds->first) + "-"
    + std::to_string(options.seeds->last) + ": " + std::to_string(kept.size()) + " of " + std::to_string(rows.size())
    + " kept, " + sortText(options);
  writeSheets(options.output, kept, heading, captionMeasuresFor(options), options.jobs, stop);
  // The index last: once it is there, the summary is complete.
  writeFile(options.output / indexName, [&] {
    std::string text = indexText(kept);
    return std::vector<char>(text.begin(), text.end());
  }());
  for (const auto& path : dropped) {
    std::error_code failed;
    // remove also returns false without an error when the file is already gone, which is accepted.
    // A real error ends the loop and leaves the remaining dropped files.
    if (!std::filesystem::remove(path, failed) && failed)
      throw FileError("cannot remove " + quoted(path) + ", a seed --keep drops: " + failed.message());
  }
}

// decayText is asked only when a decay exists, so its own "rings on" does not appear in this
// caption.
std::string measuresCaption(const std::string& name, const Analysis::SoundMeasures& m)
{
  return name + ":  peak " + decibels(m.peakDb) + " dBFS,  RMS of the first second " + decibels(m.rmsFirstSecondDb)
    + " dBFS,  " + (m.decay60Seconds ? "falls 60 dB in " + decayText(m) : "rings past the end") + ",  centroid "
    + frequencyText(m.centroidHz) + ",  85 % roll-off " + frequencyText(m.rolloff85Hz);
}

} // namespace

// Keeps a reference to the options, which must therefore outlive this object.
SoundSummary::SoundSummary(const RenderOptions& renderOptions) : options(renderOptions)
{
  // The names come from the whole range, as the number of kept seeds is not known yet: seeds
  // 0-2999 check sheet-1.png to sheet-3.png, sheet.png and index.csv. The count is widened to
  // size_t before 1 is added, so the full 32-bit range does not wrap to 0 where size_t is 64 bits.
  if (options.seeds) {
    // Folders in the way of the pack's index or sheets would fail it after all the rendering.
    // (--keep may leave few enough seeds for one sheet.)
    std::vector<std::string> names = sheetNames(static_cast<size_t>(options.seeds->last - options.seeds->first) + 1);
    names.push_back("sheet.png");
    names.push_back(indexName);
    for (const auto& name : names) {
      std::error_code failed;
      // With an error code, a path that does not exist or cannot be examined counts as no folder
      // instead of throwing.
      if (std::filesystem::is_directory(options.output / name, failed))
        throw UsageError("cannot write the pack's " + quoted(options.output / name)
                         + ": a folder is in the way (allowed: a pack folder without folders named index.csv or "
                           "sheet*.png)");
    }
  }
  if (!options.spectrogram) return;
  try {
    spectrogramWriter = std::make_unique<BytesWriter>(*options.spectrogram);
  } catch (const FileError& error) {
    // Rethrown as UsageError so that the message names the option and the failure counts as a bad
    // command line.
    throw UsageError(std::string("--spectrogram: ") + error.what());
  }
}

// Defined here because the unique_ptr needs the complete BytesWriter to delete it, and the header
// only declares that class.
SoundSummary::~SoundSummary() = default;

void SoundSummary::finish(const std::vector<std::filesystem::path>& files, const std::atomic<bool>& stop)
{
  if (options.seeds) {
    summarizePack(options, files, stop);
  } else if (spectrogramWriter && !files.empty()) {
    // A single file is handled on the calling thread and does not look at stop.
    const Channel channel = readChannel(files.front());
    const auto measures = Analysis::measureSound(channel.samples, channel.rate);
    const std::string name = files.front().filename().string();
    const auto picture = pictureOf(channel, Analysis::fullWidthSize, measuresCaption(name, measures));
    // The second argument is the duration in seconds: 96000 samples at 48000 give 2.
    spectrogramWriter->commit(Analysis::drawFullWidth(picture, channel.samples.size() / channel.rate, name));
  }
}

} // namespace Render
