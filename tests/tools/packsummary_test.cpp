// What a pack says and shows about its seeds: the index, --sort and --keep, and the contact
// sheet's pixels, from WAV files of known signals.
#include "audiofiles.h"
#include "options.h"
#include "packselection.h"
#include "packsummary.h"
#include "session.h"

#include "contactsheet.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Render::Measure;
using testing::HasSubstr;

// Writes WAV files of sines, decays and silence, runs the pack summary over them and compares the
// index rows and picture pixels with values that can be worked out by hand. In the fixture,
// writePack fills both the file list and the seed range, and summarize hands them with the options
// to SoundSummary, so sorting, keeping and output choices must be set before summarize is called.
// The tests at the end feed the --keep and --sort parsers directly and need no files. The rate is
// shared by the signals and by the frequency-to-row arithmetic, which must agree.
constexpr int rate = 48000;
// A frequency on a bin of the spectrogram's frames (2048 points at 48000 Hz), and so at its
// full level in the picture.
constexpr double binCentredHz = 43 * 48000.0 / 2048;

// A missing file gives an empty list, and a newline at the end of the file adds no extra entry, so
// the size is the number of rows including the header.
std::vector<std::string> lines(const fs::path& path)
{
  std::ifstream stream(path);
  std::vector<std::string> result;
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// Splits at plain commas and knows no quoting. getline yields nothing after a trailing comma, so
// that last empty field is added by hand: "8,0.00," gives "8", "0.00" and "".
std::vector<std::string> fields(const std::string& line)
{
  std::vector<std::string> result;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) result.push_back(field);
  if (!line.empty() && line.back() == ',') result.push_back("");
  return result;
}

// Pixels of a PNG file.
class Picture {
public:
  // Cairo returns a surface in an error state instead of null when the file cannot be read. Tests
  // therefore ask valid() before they look at pixels, and the destructor can release the surface
  // either way.
  explicit Picture(const fs::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  bool valid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // Cairo keeps a pixel as a 32-bit number in native byte order with red, green and blue from bit
  // 16 downwards, so 0xFF102030 gives 0x10, 0x20 and 0x30. Rows are stride bytes apart, which may
  // be more than four times the width. The coordinates are not checked and must lie inside the
  // picture.
  Analysis::Rgb at(int x, int y) const
  {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface) + x * 4, 4);
    return Analysis::Rgb{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                         static_cast<std::uint8_t>(pixel)};
  }

private:
  cairo_surface_t* surface;
};

// The weights add up to 1, so the result stays on the 0 to 255 scale of the channels.
double brightness(Analysis::Rgb c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

// Allows one step per channel for rounding on the way through the drawing and the PNG.
void expectNear(Analysis::Rgb actual, Analysis::Rgb expected)
{
  EXPECT_NEAR(actual.red, expected.red, 1);
  EXPECT_NEAR(actual.green, expected.green, 1);
  EXPECT_NEAR(actual.blue, expected.blue, 1);
}

// The y of the pixel row that shows frequency hz in a spectrogram drawn in rect.
int rowOf(Analysis::Rect rect, double hz)
{
  // The frequency axis is logarithmic: 0 at the lowest frequency shown and 1 at half the sample
  // rate.
  const double fraction = std::log(hz / Analysis::spectrogramLowestHz)
    / std::log(rate / 2.0 / Analysis::spectrogramLowestHz);
  // Picture rows count downwards, so the lowest frequency is on the last row. With a height of
  // 100, a fraction of 0.5 lands 50 rows above it, at y + 49. A frequency of exactly half the rate
  // would fall one row above the rectangle, so hz must stay below it.
  return rect.y + rect.height - 1 - static_cast<int>(std::floor(fraction * rect.height));
}

class PackSummaryTest : public testing::Test {
protected:
  fs::path folder;
  Render::RenderOptions options;
  std::vector<fs::path> files;

  void SetUp() override
  {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string. The result
    // is a new folder for each test.
    std::string pattern = (fs::temp_directory_path() / "zorvalith-pack-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    options.output = folder;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Seeds from first on, one signal each (seconds -> sample), as the renderer writes them.
  void writePack(std::uint32_t first, double seconds, const std::vector<std::function<double(double)>>& signals)
  {
    // The range includes both ends: three signals from seed 7 give 7 to 9. An empty signal list
    // would wrap below first, so at least one signal is needed.
    options.seeds = Render::SeedRange{first, first + static_cast<std::uint32_t>(signals.size()) - 1};
    for (size_t i = 0; i < signals.size(); ++i) {
      files.push_back(folder / ("seed-" + std::to_string(first + i) + ".wav"));
      // Rounded rather than truncated, so that a product a hair below a whole number does not lose
      // its last sample.
      std::vector<float> samples(static_cast<size_t>(std::llround(seconds * rate)));
      for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<float>(signals[i](static_cast<double>(n) / rate));
      Render::WavWriter writer(files.back(), rate);
      // The same samples go to both channels, so the measures do not depend on how the channels
      // are combined.
      writer.write(samples.data(), samples.data(), static_cast<int>(samples.size()));
      writer.commit();
    }
  }
  void summarize()
  {
    // This is the stop flag that finish watches; false means that no stop was requested.
    const std::atomic<bool> running{false};
    Render::SoundSummary(options).finish(files, running);
  }
};

// The closure captures by value, so it stays usable after the arguments are gone.
std::function<double(double)> sine(double hz, double amplitude)
{
  return [=](double t) { return amplitude * std::sin(2 * std::numbers::pi * hz * t); };
}
const std::function<double(double)> silence = [](double) { return 0.0; };

TEST_F(PackSummaryTest, IndexHasAHeaderAndOneRowOfMeasuresPerSeed)
{
  // A drop of 60 dB is a factor of 1000 in amplitude, so exp(-t / tau) has to reach 1/1000 at 0.5
  // s, which gives a tau of about 0.072 s.
  const double tau = 0.5 / std::log(1000.0); // falls 60 dB in 0.5 s
  // Seed 7 decays, seed 8 is a steady full-scale sine and seed 9 is silent, one kind of row each.
  writePack(7, 2,
            {[&](double t) { return 0.5 * std::exp(-t / tau) * std::sin(2 * std::numbers::pi * 1000 * t); },
             sine(2000, 1.0), silence});
  summarize();
  auto index = lines(folder / "index.csv");
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index[0], "seed,peak_dbfs,rms_1s_dbfs,decay60_s,centroid_hz,rolloff85_hz,file");

  auto decaying = fields(index[1]);
  // Fatal, because fields up to index 6 are read below.
  ASSERT_EQ(decaying.size(), 7u) << index[1];
  EXPECT_EQ(decaying[0], "7");
  // The first crest, a quarter period in, has already fallen by 0.03 dB.
  EXPECT_NEAR(std::stod(decaying[1]), -6.05, 0.01);
  EXPECT_NEAR(std::stod(decaying[3]), 0.5, 0.002);
  EXPECT_NEAR(std::stod(decaying[4]), 1000, 2);
  EXPECT_EQ(decaying[6], "seed-7.wav");

  // At 2000 Hz a period is 24 samples, so the crest falls exactly on a sample and the peak is
  // 0.00. The RMS of a sine is its peak divided by the square root of 2, or -3.01 dB. The steady
  // tone does not fall by 60 dB, so its decay field is empty. The rolloff is left open here and
  // checked with a tolerance on the next line.
  EXPECT_THAT(fields(index[2]), testing::ElementsAre("8", "0.00", "-3.01", "", "2000.0", testing::_, "seed-8.wav"));
  EXPECT_NEAR(std::stod(fields(index[2])[5]), 2000, 1);
  // Silence has no finite level, so both levels read -inf; the decay stays empty, and the two
  // frequencies are written as 0.0 instead of the result of a division by zero.
  EXPECT_THAT(fields(index[3]), testing::ElementsAre("9", "-inf", "-inf", "", "0.0", "0.0", "seed-9.wav"));
}

TEST_F(PackSummaryTest, SortOrdersTheRowsAndKeepDropsTheOthersFiles)
{
  // Seed 3 is silent and fails the peak condition, and seed 4 at 8000 Hz fails the centroid one.
  // The remaining 1, 2 and 5 have centroids of 3000, 500 and 1500 Hz, which in descending order
  // gives 1, 5, 2.
  writePack(1, 1, {sine(3000, 0.1), sine(500, 0.5), silence, sine(8000, 0.3), sine(1500, 0.05)});
  options.sort = Render::parseSortOption("-centroid");
  options.keep = Render::parseKeepOption("peak>-100 centroid<5000");
  summarize();
  std::vector<std::string> seeds;
  // The header goes through the same split, so its first field, "seed", leads the expected list.
  for (const auto& line : lines(folder / "index.csv")) seeds.push_back(fields(line)[0]);
  EXPECT_EQ(seeds, (std::vector<std::string>{"seed", "1", "5", "2"}));
  // Keeping works on the files too: what is left out of the index is deleted from the folder.
  for (int seed : {1, 2, 5}) EXPECT_TRUE(fs::exists(folder / ("seed-" + std::to_string(seed) + ".wav"))) << seed;
  for (int seed : {3, 4}) EXPECT_FALSE(fs::exists(folder / ("seed-" + std::to_string(seed) + ".wav"))) << seed;
  Picture sheet(folder / "sheet.png");
  ASSERT_TRUE(sheet.valid());
  EXPECT_EQ(sheet.width(), Analysis::contactSheetLayout(3).width);
  EXPECT_EQ(sheet.height(), Analysis::contactSheetLayout(3).height);
}

// The tiles of a louder and a quieter sine and of silence: each tile shows its own level in the
// one colour scale, and so the louder tile is brighter at the sine's frequency, while neither
// differs where both are silent.
TEST_F(PackSummaryTest, SheetDrawsEveryTileOnTheSameColourScale)
{
  writePack(20, 1, {sine(binCentredHz, 0.001), sine(binCentredHz, 0.01), silence});
  options.sort = Render::parseSortOption("-peak");
  summarize();
  Picture sheet(folder / "sheet.png");
  ASSERT_TRUE(sheet.valid());
  const auto layout = Analysis::contactSheetLayout(3);
  ASSERT_EQ(sheet.width(), layout.width);
  ASSERT_EQ(sheet.height(), layout.height);

  // Sorted by peak, high to low: seed 21 (-40 dB), 20 (-60 dB), 22 (silent).
  const auto louder = layout.spectrogram(0);
  const auto quieter = layout.spectrogram(1);
  const auto silent = layout.spectrogram(2);
  // The middle column is far from the start and end of the sound, where a frame would hold only
  // part of the sine.
  const int middle = louder.width / 2;
  const Analysis::Rgb loudPixel = sheet.at(louder.x + middle, rowOf(louder, binCentredHz));
  const Analysis::Rgb quietPixel = sheet.at(quieter.x + middle, rowOf(quieter, binCentredHz));
  expectNear(loudPixel, Analysis::colourForLevel(-40));
  expectNear(quietPixel, Analysis::colourForLevel(-60));
  // A clear margin on the 0 to 255 scale, so the order of the two does not hang on rounding.
  EXPECT_GT(brightness(loudPixel), brightness(quietPixel) + 20);
  // -1000 lies far below any level drawn here and so stands for the colour at the bottom of the
  // scale.
  expectNear(sheet.at(silent.x + middle, rowOf(silent, binCentredHz)), Analysis::colourForLevel(-1000));

  // Far from the sine, every tile is at the bottom of the scale.
  for (const auto& tile : {louder, quieter, silent})
    expectNear(sheet.at(tile.x + middle, rowOf(tile, 10000)), Analysis::colourForLevel(-1000));
}

TEST_F(PackSummaryTest, SheetHasOneTilePerKeptSeedInTheIndexOrder)
{
  // Seed 2 is silent and the others are equal at -40 dB. If its tile stayed on the sheet, one of
  // the three pixels would show the bottom colour instead.
  writePack(1, 0.5, {sine(binCentredHz, 0.01), silence, sine(binCentredHz, 0.01), sine(binCentredHz, 0.01)});
  options.keep = Render::parseKeepOption("peak>-100");
  summarize();
  Picture sheet(folder / "sheet.png");
  ASSERT_TRUE(sheet.valid());
  const auto layout = Analysis::contactSheetLayout(3);
  EXPECT_EQ(sheet.width(), layout.width);
  EXPECT_EQ(sheet.height(), layout.height);
  for (size_t tile = 0; tile < 3; ++tile) {
    const auto place = layout.spectrogram(tile);
    expectNear(sheet.at(place.x + place.width / 2, rowOf(place, binCentredHz)), Analysis::colourForLevel(-40));
  }
}

TEST_F(PackSummaryTest, KeepingNoSeedLeavesAHeaderAndAnEmptySheet)
{
  writePack(1, 0.5, {sine(binCentredHz, 0.01), silence});
  // No signal here can pass: 0.01 is -40 dB, and silence is minus infinity.
  options.keep = Render::parseKeepOption("peak>0");
  summarize();
  EXPECT_EQ(lines(folder / "index.csv"),
            std::vector<std::string>{"seed,peak_dbfs,rms_1s_dbfs,decay60_s,centroid_hz,rolloff85_hz,file"});
  Picture sheet(folder / "sheet.png");
  ASSERT_TRUE(sheet.valid());
  // An empty selection still produces a readable picture, of the size the layout gives for zero
  // tiles.
  EXPECT_EQ(sheet.width(), Analysis::contactSheetLayout(0).width);
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(files[1]));
}

TEST_F(PackSummaryTest, StopLeavesTheFilesWithoutIndexOrSheet)
{
  writePack(1, 0.5, {sine(binCentredHz, 0.01), silence});
  options.keep = Render::parseKeepOption("peak>-100");
  // Already set when finish begins, so the run is interrupted before it writes or deletes
  // anything.
  const std::atomic<bool> stopped{true};
  EXPECT_THROW(Render::SoundSummary(options).finish(files, stopped), Render::Interrupted);
  EXPECT_FALSE(fs::exists(folder / "index.csv"));
  EXPECT_FALSE(fs::exists(folder / "sheet.png"));
  EXPECT_TRUE(fs::exists(files[0]));
  // The silent seed would have been dropped by the condition, so its file shows that nothing was
  // deleted before the stop was noticed.
  EXPECT_TRUE(fs::exists(files[1]));
}

TEST_F(PackSummaryTest, FolderInTheWayOfTheSheetIsRefusedBeforeRendering)
{
  // More seeds than the 1024 that fit on one sheet, so numbered sheets are to be expected and
  // sheet-2.png is among their names.
  options.seeds = Render::SeedRange{1, 2000};
  fs::create_directories(folder / "sheet-2.png");
  try {
    // The constructor itself has to refuse, since it runs before time is spent on rendering.
    Render::SoundSummary summary(options);
    ADD_FAILURE() << "a folder in the way was taken";
  } catch (const Render::UsageError& error) {
    EXPECT_THAT(error.what(), HasSubstr("sheet-2.png': a folder is in the way"));
  }
  // Twenty seeds fit on one sheet, so the folder called sheet-2.png is in nobody's way.
  options.seeds = Render::SeedRange{1, 20};
  // Braces are needed: with parentheses the statement would declare a variable called options
  // instead of building a temporary from it.
  EXPECT_NO_THROW(Render::SoundSummary{options});
  // A pack that --keep leaves on one sheet.
  fs::create_directories(folder / "sheet.png");
  options.seeds = Render::SeedRange{1, 2000};
  EXPECT_THROW(Render::SoundSummary{options}, Render::UsageError);
}

TEST_F(PackSummaryTest, MoreSeedsThanOneSheetHoldsGoOnNumberedSheets)
{
  // One more than a sheet holds, so the second sheet has a single tile.
  std::vector<std::function<double(double)>> signals(1025, sine(binCentredHz, 0.01));
  // At 0.01 s a file has just 480 samples, which keeps more than a thousand of them quick to write
  // and measure.
  writePack(0, 0.01, signals);
  summarize();
  EXPECT_FALSE(fs::exists(folder / "sheet.png"));
  Picture first(folder / "sheet-1.png");
  Picture second(folder / "sheet-2.png");
  ASSERT_TRUE(first.valid());
  ASSERT_TRUE(second.valid());
  EXPECT_EQ(first.width(), Analysis::contactSheetLayout(1024).width);
  EXPECT_EQ(first.height(), Analysis::contactSheetLayout(1024).height);
  EXPECT_EQ(second.width(), Analysis::contactSheetLayout(1).width);
  EXPECT_EQ(second.height(), Analysis::contactSheetLayout(1).height);
  EXPECT_FALSE(fs::exists(folder / "sheet-3.png"));
  // The index is not split like the sheets: it has the header and 1025 rows.
  EXPECT_EQ(lines(folder / "index.csv").size(), 1026u);
}

TEST_F(PackSummaryTest, SpectrogramOfASingleRenderIsDrawnAtFullWidth)
{
  writePack(0, 1, {sine(binCentredHz, 0.01)});
  // writePack has set a seed range; clearing it afterwards turns the options into those of a
  // single render.
  options.seeds.reset();
  options.spectrogram = folder / "one.png";
  summarize();
  Picture picture(folder / "one.png");
  ASSERT_TRUE(picture.valid());
  const auto layout = Analysis::fullWidthLayout();
  EXPECT_EQ(picture.width(), layout.width);
  EXPECT_EQ(picture.height(), layout.height);
  const auto place = layout.spectrogram;
  // The same logarithmic mapping as rowOf, written out for the full-width picture.
  const int row = place.y + place.height - 1
    - static_cast<int>(std::floor(std::log(binCentredHz / Analysis::spectrogramLowestHz)
                                  / std::log(rate / 2.0 / Analysis::spectrogramLowestHz) * place.height));
  expectNear(picture.at(place.x + place.width / 2, row), Analysis::colourForLevel(-40));
  // A single render gets its picture but no index.
  EXPECT_FALSE(fs::exists(folder / "index.csv"));
}

// One case: a --keep expression, the measures of one seed in the order of the columns, and whether
// that seed passes.
struct Condition {
  const char* text;
  Render::MeasureValues values; // seed, peak, rms, decay, centroid, rolloff
  bool kept;
};

class KeepGrammarTest : public testing::TestWithParam<Condition> {};

TEST_P(KeepGrammarTest, KeepsTheSeedsWhoseMeasuresPass)
{
  EXPECT_EQ(Render::keeps(Render::parseKeepOption(GetParam().text), GetParam().values), GetParam().kept);
}

// The decay of a sound that does not fall by 60 dB counts as infinite, so it passes decay>2 and
// fails decay<3.
constexpr double rings = INFINITY;
// The level of silence, below any finite limit.
constexpr double silent = -INFINITY;
// The cases cover both sides of a limit (4000 fails < and passes <=), spaces and commas between
// conditions, infinite measures, two conditions on one column, and header names in place of short
// ones. They are named by index because the expressions contain characters that a test name may
// not have.
INSTANTIATE_TEST_SUITE_P(Cases, KeepGrammarTest,
                         testing::Values(Condition{"centroid<4000 decay>2", {1, -10, -20, 2.5, 3000, 5000}, true},
                                         Condition{"centroid<4000 decay>2", {1, -10, -20, 1.5, 3000, 5000}, false},
                                         Condition{"centroid<4000 decay>2", {1, -10, -20, rings, 3000, 5000}, true},
                                         Condition{"centroid<4000 decay>2", {1, -10, -20, 2.5, 4000, 5000}, false},
                                         Condition{"centroid<=4000", {1, -10, -20, 2.5, 4000, 5000}, true},
                                         Condition{" peak >= -20 ,rms<-30 ", {1, -20, -31, 1, 1, 1}, true},
                                         Condition{"peak>-60", {1, silent, silent, rings, 0, 0}, false},
                                         Condition{"decay<3", {1, -10, -20, rings, 0, 0}, false},
                                         Condition{"seed>=10 seed<=12", {12, 0, 0, 0, 0, 0}, true},
                                         Condition{"centroid_hz<1e3 rolloff85_hz>500", {1, 0, 0, 0, 999, 501}, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct BadExpression {
  const char* text;
  const char* message;
};

TEST(PackSelectionTest, BadExpressionsNameWhatIsAllowed)
{
  // The number has to end where the condition ends: "4000decay" is not split into 4000 and a new
  // condition. "inf" is refused as a limit, although a measure itself may be infinite.
  for (const auto& bad : {BadExpression{"loudness<3",
                                        "unknown column 'loudness' (allowed: COLUMN OP NUMBER, COLUMN one "
                                        "of seed, peak, rms, decay, centroid, rolloff, OP one of <, <=, > or >=)"},
                          BadExpression{"centroid=4000", "expected <, <=, > or >= after 'centroid'"},
                          BadExpression{"centroid<", "expected a number after 'centroid<'"},
                          BadExpression{"centroid<abc", "expected a number after 'centroid<'"},
                          BadExpression{"centroid<4000decay>2", "expected a number after 'centroid<'"},
                          BadExpression{"decay>inf", "expected a number after 'decay>'"},
                          BadExpression{"<5", "expected a column at '<5'"}, BadExpression{"", "no condition"},
                          BadExpression{" , ", "no condition"}}) {
    try {
      Render::parseKeepOption(bad.text);
      ADD_FAILURE() << bad.text << " was taken";
    } catch (const Render::UsageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(bad.message)) << bad.text;
      // The message must start by quoting the option as the user typed it, even when that is empty
      // or just a comma.
      EXPECT_THAT(error.what(), testing::StartsWith("--keep \"" + std::string(bad.text) + "\": "));
    }
  }
}

TEST(PackSelectionTest, SortTakesAColumnByNameOrHeaderAndADirection)
{
  // A column goes by its short name or by its index header, and a single leading minus means
  // descending.
  EXPECT_EQ(Render::parseSortOption("decay").measure, Measure::decay);
  EXPECT_FALSE(Render::parseSortOption("decay").descending);
  EXPECT_EQ(Render::parseSortOption("-rms_1s_dbfs").measure, Measure::rms);
  EXPECT_TRUE(Render::parseSortOption("-rms_1s_dbfs").descending);
  EXPECT_THROW(Render::parseSortOption("brightness"), Render::UsageError);
  // One minus is the direction; a second one is not skipped and leaves no known column name.
  EXPECT_THROW(Render::parseSortOption("--decay"), Render::UsageError);
  EXPECT_THROW(Render::parseSortOption(""), Render::UsageError);
}

} // namespace
