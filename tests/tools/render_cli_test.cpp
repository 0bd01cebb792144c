// zorvalith-render as a user runs it: exit status, messages and the files it leaves.
#include "fakesynth/fakesynth.h"

#include "audiofiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <pty.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

// Starts the renderer executable as a separate process and checks what it leaves: exit status,
// captured text and files. Each test works in its own temporary folder, and runRender is the usual
// path from an argument list to an Outcome that the test then examines. One group of tests loads a
// fake plug-in whose output samples can be predicted exactly. The group compiled under
// ZORVALITH_BUNDLE names no plug-in except where a fake preset is made, and mostly compares one
// render with another. Text is captured through files in that same folder, so these are removed
// before a test lists the folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

// The status stays -1 when the process could not be started or was ended by a signal, so neither
// case can pass for a real exit status.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads the bytes unchanged, so it serves for binary comparison of audio files as well as for
// text. A file that cannot be opened gives an empty string rather than an error.
std::string readText(const fs::path& path)
{
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The renderer's command line with args: the words, and the argv that points into them.
struct CommandLine {
  std::vector<std::string> words;
  // These pointers aim into the strings of words, so words must not change once argv is filled,
  // and a copy of the struct would still point into the original's strings.
  std::vector<char*> argv;

  explicit CommandLine(const std::vector<std::string>& args) : words{RENDER_EXECUTABLE}
  {
    // Every word has to be in place before the first pointer is taken, because growing the vector
    // moves the strings.
    words.insert(words.end(), args.begin(), args.end());
    for (auto& word : words)
      argv.push_back(word.data());
    // posix_spawn and execv find the end of the arguments by this null pointer.
    argv.push_back(nullptr);
  }
};

// Runs the renderer with args, standard output and error captured in files of folder;
// whileRunning, if given, is called with its process id before it is waited for.
Outcome runRender(const fs::path& folder, const std::vector<std::string>& args,
                  const std::function<void(pid_t)>& whileRunning = {})
{
  // A local that lives until the function returns, so the strings behind argv outlast the spawn.
  CommandLine command(args);
  auto& argv = command.argv;

  auto outPath = folder / "stdout.txt";
  auto errPath = folder / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child, before the renderer starts. Both files therefore lie in the
  // test's folder while the renderer runs, and a callback or a folder listing made during that
  // time can meet them.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome run;
  // posix_spawn reports failure by a nonzero return. The wait is then skipped, the status stays -1
  // and the cleanup below still runs.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    if (whileRunning)
      whileRunning(pid);
    int status = 0;
    // Waiting comes after the callback: until then the process id stays reserved even if the
    // renderer has already ended, so a signal sent by the callback cannot reach an unrelated
    // process.
    waitpid(pid, &status, 0);
    // Only a normal exit yields a status. A renderer killed outright by SIGINT would give -1, so
    // the interruption test's 130 must come from the renderer's own exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = readText(outPath);
  run.err = readText(errPath);
  // Removed once read, so that filesIn reports just what the renderer and the test itself put
  // there.
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

// Lists folders as well as files, at every depth, relative to folder: a pack shows up as "pack",
// "pack/index.csv" and so on. The names are sorted because directory iteration has no defined
// order, and tests compare the list with a literal.
std::vector<std::string> filesIn(const fs::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder per test, removed afterwards.
class RenderCliTest : public testing::Test {
protected:
  fs::path folder;

  void SetUp() override
  {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "zorvalith-render-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Names no plug-in, so the renderer falls back to its default one unless args choose another.
  Outcome run(std::vector<std::string> args) { return runRender(folder, args); }
  Outcome runFake(std::vector<std::string> args)
  {
    // Put in front so that a case can add its own --plugin later on the line; the MissingPlugin
    // case does this and expects the later one to be reported.
    args.insert(args.begin(), {"--plugin", FAKE_SYNTH_BUNDLE});
    return run(args);
  }
  fs::path path(const std::string& name) const { return folder / name; }
  void writeFile(const std::string& name, size_t size) const
  {
    // The temporary stream is closed at the end of this statement, so the zero bytes are in the
    // file before the renderer is started.
    std::ofstream(path(name), std::ios::binary) << std::string(size, '\0');
  }
};

TEST_F(RenderCliTest, HelpPrintsUsageAndSucceeds)
{
  auto result = run({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith("usage: zorvalith-render -o OUT.wav"));
  EXPECT_EQ(result.err, "");
}

// One row of the table below. The arguments exclude the fake plug-in's, which runFake adds.
struct BadInput {
  const char* name;
  // A leading "@" stands for the test's folder, which does not exist yet when the table is built;
  // the test body replaces it.
  std::vector<std::string> args;
  // A fragment that standard error must contain, not the whole line.
  const char* message;
  int status = 2;   // 2 for a bad command line, 1 for a file or plug-in that fails
  // GoogleTest finds this by argument type and prints the case's name on failure instead of the
  // raw bytes of the struct.
  friend void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface is added separately because RenderCliTest already brings testing::Test;
// TestWithParam would bring it a second time.
class RenderBadInputTest : public RenderCliTest, public testing::WithParamInterface<BadInput> {};

// Every bad input: one line on standard error that names the problem, its exit status, and no
// file left behind (the folder holds only the prepared inputs).
TEST_P(RenderBadInputTest, FailsWithOneLineAndWritesNothing)
{
  // One byte short of the fake's 32, which gives the "has 31 bytes" message. The file of the right
  // size lets the case with both --state and --preset fail for the conflict and not for the
  // state's length.
  writeFile("short.state", FakeSynth::stateSize - 1);
  writeFile("right.state", FakeSynth::stateSize);
  writeFile("noise.wav", 100);
  // Taken after the inputs are written and before the run, so any difference later is the
  // renderer's doing.
  auto before = filesIn(folder);
  std::vector<std::string> args;
  // Copied by value, since the parameter is const and the word may be rewritten.
  for (std::string arg : GetParam().args) {
    // "@out.wav" becomes the path of out.wav in the folder, and "@missing/out.wav" a path whose
    // parent does not exist. A bare "@" leaves an empty name, which gives the folder itself, as
    // the cases about writing to a folder need.
    if (arg.rfind("@", 0) == 0)
      arg = path(arg.substr(1)).string();
    args.push_back(arg);
  }
  auto result = runFake(args);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_THAT(result.err, StartsWith("zorvalith-render: "));
  EXPECT_THAT(result.err, HasSubstr(GetParam().message));
  // One newline in the whole text, together with a newline as its last character, means exactly
  // one finished line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
  EXPECT_EQ(result.out, "");
  // Folders count too, so a pack folder created before the error was noticed would also fail here.
  EXPECT_EQ(filesIn(folder), before);
}

// Each row becomes a test of its own, named after the row by the function at the end, so names
// must be unique and made of letters and digits. Rows that give no status expect 2.
INSTANTIATE_TEST_SUITE_P(
  Cases, RenderBadInputTest,
  testing::Values(
    BadInput{"UnknownKey", {"-o", "@out.wav", "--set", "volume=1"},
             "unknown parameter 'volume' (allowed: level, on, steps, shift)"},
    BadInput{"ValueAboveRange", {"-o", "@out.wav", "--set", "level=4.5"}, "level=4.5 is out of range (allowed: 0 to 4)"},
    BadInput{"ToggleBetweenSteps", {"-o", "@out.wav", "--set", "on=0.5"}, "(allowed: 0 or 1)"},
    BadInput{"StepsNotWhole", {"-o", "@out.wav", "--set", "steps=2.5"}, "(allowed: whole numbers 0 to 10)"},
    BadInput{"ValueNotANumber", {"-o", "@out.wav", "--set", "level=loud"},
             "'loud' is not a number (allowed: a number in the parameter's own units"},
    BadInput{"LengthNotANumber", {"-o", "@out.wav", "--length", "long"},
             "--length 'long' is not a number (allowed: more than 0 s, up to 3600 s)"},
    BadInput{"VelocityNotANumber", {"-o", "@out.wav", "--note", "60:loud"}, "velocity 'loud' is not a number (allowed: 0 to 1)"},
    BadInput{"RateNotANumber", {"-o", "@out.wav", "--rate", "fast"},
             "--rate 'fast' is not a whole number (allowed: 8000 to 384000 Hz)"},
    BadInput{"SettingWithoutValue", {"-o", "@out.wav", "--set", "level"}, "expected KEY=VALUE"},
    BadInput{"PitchAboveRange", {"-o", "@out.wav", "--note", "128"}, "pitch 128 is out of range (allowed: 0 to 127)"},
    BadInput{"VelocityAboveOne", {"-o", "@out.wav", "--note", "60:1.5"}, "velocity 1.5 is out of range (allowed: 0 to 1)"},
    BadInput{"NoteAfterTheEnd", {"-o", "@out.wav", "--length", "1", "--note", "60:0.8:1"}, "not inside the render"},
    BadInput{"NoteOfNoLength", {"-o", "@out.wav", "--note", "60:0.8:0:0"}, "length 0 s is out of range"},
    BadInput{"RateTooLow", {"-o", "@out.wav", "--rate", "100"}, "--rate 100 Hz is out of range (allowed: 8000 to 384000 Hz)"},
    BadInput{"LengthZero", {"-o", "@out.wav", "--length", "0"}, "--length 0 s is out of range"},
    BadInput{"BlockZero", {"-o", "@out.wav", "--block", "0"}, "--block 0 is out of range (allowed: 1 to 65536)"},
    BadInput{"SeedsBackwards", {"-o", "@pack", "--seeds", "5-3"},
             "--seeds 5-3: the first seed is above the last (allowed: FIRST <= LAST)"},
    BadInput{"SeedsEmpty", {"-o", "@pack", "--seeds", ""}, "--seeds '' is not a range (allowed: FIRST-LAST"},
    BadInput{"SeedsWithoutLast", {"-o", "@pack", "--seeds", "5-"}, "--seeds '5-' is not a range (allowed: FIRST-LAST"},
    BadInput{"SeedsNegative", {"-o", "@pack", "--seeds", "-3-5"}, "--seeds '-3-5' is not a range (allowed: FIRST-LAST"},
    BadInput{"JobsZero", {"-o", "@pack", "--seeds", "1-2", "--jobs", "0"}, "--jobs 0 is out of range (allowed: 1 to 1024)"},
    BadInput{"JobsNotANumber", {"-o", "@pack", "--seeds", "1-2", "--jobs", "all"},
             "--jobs 'all' is not a whole number (allowed: 1 to 1024)"},
    BadInput{"JobsTooMany", {"-o", "@pack", "--seeds", "1-2", "--jobs", "5000"}, "(allowed: 1 to 1024)"},
    BadInput{"SeedsWithoutSeedParameter", {"-o", "@pack", "--seeds", "1-2"}, "the plug-in has no parameter 'seed'"},
    BadInput{"UnknownOption", {"-o", "@out.wav", "--loud"}, "unknown option '--loud'"},
    BadInput{"OptionWithoutValue", {"-o", "@out.wav", "--rate"}, "option --rate needs a value"},
    BadInput{"NoOutput", {}, "no output given"},
    BadInput{"MissingStateFile", {"-o", "@out.wav", "--state", "@missing.state"}, "cannot read", 1},
    BadInput{"StateOfWrongSize", {"-o", "@out.wav", "--state", "@short.state"}, "has 31 bytes (allowed: exactly 32", 1},
    BadInput{"UnreadableInput", {"-o", "@out.wav", "--input", "@noise.wav"}, "cannot read input", 1},
    BadInput{"OutputInMissingFolder", {"-o", "@missing/out.wav"}, "cannot write", 1},
    BadInput{"OutputIsAFolder", {"-o", "@"}, "it is a folder", 1},
    BadInput{"SaveStateInMissingFolder", {"-o", "@out.wav", "--save-state", "@missing/s.state"}, "cannot write", 1},
    BadInput{"MissingPlugin", {"-o", "@out.wav", "--plugin", "@Missing.vst3"}, "does not exist", 1},
    BadInput{"MissingPreset", {"-o", "@out.wav", "--preset", "@missing.vstpreset"},
             "missing.vstpreset': No such file or directory", 1},
    BadInput{"PresetThatIsAWavFile", {"-o", "@out.wav", "--preset", "@noise.wav"},
             "noise.wav': not a VST 3 preset (it does not begin with 'VST3')", 1},
    BadInput{"PresetAndState", {"-o", "@out.wav", "--state", "@right.state", "--preset", "@noise.wav"},
             "--state and --preset both choose where the render starts (allowed: one of them)"},
    BadInput{"NameWithoutSavePreset", {"-o", "@out.wav", "--name", "Bell"}, "(allowed: with --save-preset FILE)"},
    BadInput{"EmptyName", {"-o", "@out.wav", "--save-preset", "@p.vstpreset", "--name", ""}, "--name is empty"},
    // Names that reading a preset refuses are refused before one is written.
    BadInput{"NameWithDelete", {"-o", "@out.wav", "--save-preset", "@p.vstpreset", "--name", "Bell\x7f"},
             "--name has a control character or is not UTF-8"},
    BadInput{"NameNotUtf8", {"-o", "@out.wav", "--save-preset", "@p.vstpreset", "--name", "Bell\xff"},
             "--name has a control character or is not UTF-8"},
    BadInput{"SavePresetInMissingFolder", {"-o", "@out.wav", "--save-preset", "@missing/p.vstpreset"}, "cannot write", 1},
    BadInput{"ListPresetsOfMissingFolder", {"--list-presets", "@missing"}, "missing': no such folder", 1},
    BadInput{"UnknownSortColumn", {"-o", "@pack", "--seeds", "1-2", "--sort", "loudness"},
             "--sort: unknown column 'loudness' (allowed: seed, peak, rms, decay, centroid, rolloff, a leading - for "
             "high to low)", 2},
    BadInput{"BadKeepExpression", {"-o", "@pack", "--seeds", "1-2", "--keep", "centroid<4000 decay=2"},
             "--keep \"centroid<4000 decay=2\": expected <, <=, > or >= after 'decay'", 2},
    BadInput{"KeepOfAnUnknownColumn", {"-o", "@pack", "--seeds", "1-2", "--keep", "bright>2"},
             "unknown column 'bright' (allowed: COLUMN OP NUMBER", 2},
    BadInput{"SortWithoutSeeds", {"-o", "@out.wav", "--sort", "peak"}, "(allowed: with --seeds)", 2},
    BadInput{"SpectrogramOfAPack", {"-o", "@pack", "--seeds", "1-2", "--spectrogram", "@s.png"},
             "(allowed: without --seeds)", 2},
    BadInput{"SpectrogramInMissingFolder", {"-o", "@out.wav", "--spectrogram", "@missing/s.png"},
             "--spectrogram: cannot write", 2},
    BadInput{"SpectrogramIsAFolder", {"-o", "@out.wav", "--spectrogram", "@"}, "--spectrogram: cannot write", 2}),
  [](const auto& info) { return std::string(info.param.name); });

// The fake shows the held pitch on the left and its "level" on the right.
TEST_F(RenderCliTest, RendersTheDefaultNoteAsStereoFloatWav)
{
  // Without --note the default note is used, and it sounds for the whole render: 0.5 s at 8000 Hz
  // is 4000 samples.
  auto result = runFake({"-o", path("out.wav").string(), "--rate", "8000", "--length", "0.5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"out.wav"});
  auto audio = Render::readStereoAudio(path("out.wav"));
  EXPECT_EQ(audio.rate, 8000);
  // Exact comparison works because 60 and 1 are exact as floats. Samples this far above 1 also
  // show that the file keeps floats without clipping.
  EXPECT_EQ(audio.left, std::vector<float>(4000, 60.0f));
  EXPECT_EQ(audio.right, std::vector<float>(4000, 1.0f));
}

TEST_F(RenderCliTest, NotesStartAndEndOnTheirSamples)
{
  // A note reads pitch:velocity:start:length. At 8000 Hz the first runs from sample 2000 (0.25 s)
  // to 6000 (0.25 + 0.5 s). The second is listed later but starts earlier, at sample 1000 (0.125
  // s), and leaves its length out.
  auto result = runFake({"-o", path("out.wav").string(), "--rate", "8000", "--length", "1", "--block", "1000",
                         "--note", "64:1:0.25:0.5", "--note", "30:0.5:0.125"});
  ASSERT_EQ(result.status, 0) << result.err;
  auto audio = Render::readStereoAudio(path("out.wav"));
  ASSERT_EQ(audio.left.size(), 8000u);
  for (size_t i = 0; i < audio.left.size(); ++i) {
    // From sample 2000 the left channel shows 64 although pitch 30 began before it, and from 6000
    // it is back to 0.
    float expected = i < 1000 ? 0 : i < 2000 ? 30 : i < 6000 ? 64 : 0;
    // A fatal check, so a note shifted in time is reported once and not for thousands of samples.
    ASSERT_EQ(audio.left[i], expected) << "sample " << i;
  }
}

TEST_F(RenderCliTest, SettingsAndInputReachTheProcessor)
{
  {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path("in.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    float ramp[100];
    // Steps of 1/128 are exact in binary, and so are their sums with 60 and 3, which lets the loop
    // below compare without a tolerance.
    for (int i = 0; i < 100; ++i)
      ramp[i] = static_cast<float>(i) / 128;
    sf_writef_float(file, ramp, 100);
    // Closing completes the file, so it has to happen before the renderer opens it.
    sf_close(file);
  }
  auto result = runFake({"-o", path("out.wav").string(), "--rate", "8000", "--length", "0.025", "--set", "level=3",
                         "--input", path("in.wav").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  auto audio = Render::readStereoAudio(path("out.wav"));
  ASSERT_EQ(audio.right.size(), 200u);
  for (size_t i = 0; i < 200; ++i) {
    // The render is 200 samples (0.025 s at 8000 Hz) and the input 100, so silence follows the
    // input. The single input channel is added on both sides: sample 64 carries 0.5, giving 60.5
    // on the left and 3.5 on the right.
    float in = i < 100 ? static_cast<float>(i) / 128 : 0;
    ASSERT_EQ(audio.left[i], in + 60) << i;
    ASSERT_EQ(audio.right[i], in + 3) << i;
  }
}

TEST_F(RenderCliTest, InputAtAnotherRateIsRefused)
{
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // No samples are written, as the rate in the header is enough to cause the refusal.
  sf_close(sf_open(path("in.wav").c_str(), SFM_WRITE, &info));
  auto result = runFake({"-o", path("out.wav").string(), "--input", path("in.wav").string()});
  // Counted as a bad command line (2) and not a failing file (1), because the remedy is another
  // --rate.
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("(allowed: the same rate; set --rate 44100)"));
  EXPECT_FALSE(fs::exists(path("out.wav")));
}

TEST_F(RenderCliTest, SavedStateCarriesTheSettings)
{
  auto first = runFake({"-o", path("a.wav").string(), "--length", "0.01", "--set", "level=2", "--set", "steps=7",
                        "--save-state", path("s.state").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  auto state = Render::readBytes(path("s.state"));
  // Must hold before the copy below, which reads from these bytes.
  ASSERT_EQ(state.size(), static_cast<size_t>(FakeSynth::stateSize));
  double values[FakeSynth::parameterCount];
  // The fake's state begins with one double per parameter, stored as a fraction of its range:
  // level 2 of 0 to 4 is 0.5, and steps 7 of 0 to 10 is 0.7.
  std::memcpy(values, state.data(), sizeof(values));
  EXPECT_EQ(values[FakeSynth::level], 0.5);
  EXPECT_EQ(values[FakeSynth::steps], 0.7);

  // No --set here, so the level heard on the right channel can only come from the loaded state;
  // the default level would give 1 and not 2.
  auto second = runFake({"-o", path("b.wav").string(), "--length", "0.01", "--state", path("s.state").string()});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Render::readStereoAudio(path("b.wav")).right, Render::readStereoAudio(path("a.wav")).right);
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a.wav", "b.wav", "s.state"}));
}

#ifdef ZORVALITH_BUNDLE

// The shipped module, through the default plug-in path next to the executable.
class ZorvalithRenderTest : public RenderCliTest {
protected:
  // Renders 0.3 s to the named file in the test's folder and reads it back. Later words come from
  // the caller, so they can add settings.
  Render::StereoAudio render(const std::string& name, std::vector<std::string> args)
  {
    args.insert(args.begin(), {"-o", path(name).string(), "--length", "0.3"});
    auto result = run(args);
    // Not an ASSERT, because GoogleTest's fatal checks need a function that returns void.
    EXPECT_EQ(result.status, 0) << result.err;
    return Render::readStereoAudio(path(name));
  }
};

TEST_F(ZorvalithRenderTest, DefaultRenderSoundsTheSameOnBothChannels)
{
  auto audio = render("out.wav", {});
  // 0.3 s at the default rate, which this fixes at 48000 Hz.
  ASSERT_EQ(audio.left.size(), 14400u);
  EXPECT_EQ(audio.left, audio.right);
  // A silent render would also be equal on both channels; this rules it out.
  EXPECT_GT(*std::max_element(audio.left.begin(), audio.left.end()), 0.0f);
}

TEST_F(ZorvalithRenderTest, StateSavedAndLoadedGivesIdenticalAudio)
{
  auto first = render("a.wav", {"--set", "fdnFeedback=1.2", "--set", "seed=99", "--set", "stickDecay=0.5",
                                "--save-state", path("s.state").string()});
  EXPECT_EQ(fs::file_size(path("s.state")), 208u);
  auto second = render("b.wav", {"--state", path("s.state").string()});
  EXPECT_EQ(first.left, second.left);
  // Shows that the settings change the sound. Without it the equality above would also hold if
  // both the settings and the state were ignored.
  auto defaults = render("c.wav", {});
  EXPECT_NE(first.left, defaults.left);
}

TEST_F(ZorvalithRenderTest, SeedsWriteOneDistinctFilePerSeed)
{
  auto result = run({"-o", path("pack").string(), "--length", "0.3", "--seeds", "3-5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"pack", "pack/index.csv", "pack/seed-3.wav", "pack/seed-4.wav",
                                                       "pack/seed-5.wav", "pack/sheet.png"}));
  auto three = Render::readStereoAudio(path("pack/seed-3.wav"));
  auto four = Render::readStereoAudio(path("pack/seed-4.wav"));
  auto five = Render::readStereoAudio(path("pack/seed-5.wav"));
  // All three pairs are compared, since two differences do not imply the third.
  EXPECT_NE(three.left, four.left);
  EXPECT_NE(four.left, five.left);
  EXPECT_NE(three.left, five.left);

  // A seed of the pack sounds as it does alone.
  EXPECT_EQ(render("four.wav", {"--set", "seed=4"}).left, four.left);
}

// Files of folder whose names end in suffix, with their bytes.
std::map<std::string, std::string> filesEndingIn(const fs::path& folder, const std::string& suffix)
{
  // Keyed by bare file name, so the contents of two different folders can be compared directly.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // An empty suffix matches every regular file. Subfolders are skipped and not entered. The
    // length test must come first, because the unsigned subtraction after it would wrap for a name
    // shorter than the suffix.
    if (entry.is_regular_file() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      files[name] = readText(entry.path());
  }
  return files;
}

TEST_F(ZorvalithRenderTest, PackOnManyThreadsEqualsOneThreadBitForBit)
{
  // Seeds 10 to 21 are twelve files, which five jobs cannot share evenly.
  auto serial = run({"-o", path("serial").string(), "--length", "0.2", "--seeds", "10-21", "--jobs", "1"});
  ASSERT_EQ(serial.status, 0) << serial.err;
  auto parallel = run({"-o", path("parallel").string(), "--length", "0.2", "--seeds", "10-21", "--jobs", "5"});
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  // Standard error is a file here and not a terminal, so no progress line is expected either.
  EXPECT_EQ(parallel.err, "");
  // Guards the comparison below against passing with two empty packs.
  ASSERT_EQ(filesEndingIn(path("serial"), ".wav").size(), 12u);
  // The files, the index and the sheet alike.
  auto expected = filesEndingIn(path("serial"), "");
  EXPECT_EQ(expected.count("index.csv") + expected.count("sheet.png"), 2u);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of every file. The
  // index must match as well, so it cannot hold the pack's folder or the number of jobs.
  EXPECT_TRUE(filesEndingIn(path("parallel"), "") == expected);
}

// A seed whose file cannot be written (a folder has its name) stops the pack: one line, status
// 1, no temporary file left, and every file that is there is whole.
TEST_F(ZorvalithRenderTest, FailingSeedStopsThePackCleanly)
{
  // Supplies the complete bytes of every seed's file, against which the files of the stopped packs
  // are measured.
  auto reference = run({"-o", path("reference").string(), "--length", "0.2", "--seeds", "1-12", "--jobs", "1"});
  ASSERT_EQ(reference.status, 0) << reference.err;
  auto whole = filesEndingIn(path("reference"), ".wav");
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    fs::path pack = path(std::string("pack") + jobs);
    // Creates the pack folder too. A folder under the name of seed 6 blocks just that seed's file.
    fs::create_directories(pack / "seed-6.wav");
    auto result = run({"-o", pack.string(), "--length", "0.2", "--seeds", "1-12", "--jobs", jobs});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, StartsWith("zorvalith-render: cannot write '" + (pack / "seed-6.wav").string() + "'"));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    auto left = filesEndingIn(pack, "");
    // One job takes the seeds in order, so seeds 1 to 5 are written before 6 fails. With four jobs
    // the number depends on timing, so the count is compared with itself and only the loop below
    // restricts what is there.
    EXPECT_EQ(left.size(), std::string(jobs) == "1" ? 5u : left.size());
    for (const auto& [name, bytes] : left) {
      // The reference holds .wav names only, so a leftover temporary file, an index or a sheet
      // would fail here.
      ASSERT_TRUE(whole.count(name)) << name;
      EXPECT_TRUE(bytes == whole[name]) << name << " is not whole";
    }
    EXPECT_TRUE(fs::is_directory(pack / "seed-6.wav"));
  }
}

// Ranges and defaults with the fewest digits that name the same value through each scale: where
// the scales' arithmetic gives 3.9999999999999996, 0.09999999999999998 or 0.00010000000000000005,
// the listing says 4, 0.1 and 0.0001.
TEST_F(ZorvalithRenderTest, ListingShowsRangesAndDefaultsInTheFewestDigits)
{
  // Holds the printed texts and not numbers, because the digits themselves are under test.
  struct Row {
    std::string key, values, defaultValue;
    bool operator==(const Row& other) const
    {
      return key == other.key && values == other.values && defaultValue == other.defaultValue;
    }
  };
  // The order matters as well: rows are compared by position with the listing.
  const std::vector<Row> expected = {
    {"bypass", "0 or 1", "0"},
    {"seed", "whole numbers 0 to 16777215", "6583421"},
    {"retriggerTime", "0 or 1", "1"},
    {"retriggerStick", "0 or 1", "0"},
    {"retriggerTremolo", "0 or 1", "0"},
    {"fdn", "0 or 1", "1"},
    {"fdnTime", "0.0001 to 0.5", "0.01198824759177588"},
    {"fdnFeedback", "0 to 4", "0.1417242284959374"},
    {"fdnCascadeMix", "0 to 1", "0.2"},
    {"allpassMix", "0 to 1", "0.75"},
    {"allpass1Saturation", "0 or 1", "1"},
    {"allpass1Time", "0 to 0.005", "0.001"},
    {"allpass1Feedback", "0 to 0.9999", "0.9571577490060089"},
    {"allpass1HighpassCutoff", "1 to 40", "10"},
    {"allpass2Time", "0 to 0.005", "0.001"},
    {"allpass2Feedback", "0 to 0.9999", "0.9"},
    {"allpass2HighpassCutoff", "1 to 40", "10"},
    {"tremoloMix", "0 to 1", "0.2"},
    {"tremoloDepth", "0 to 1", "0.8"},
    {"tremoloFrequency", "0.1 to 20", "4"},
    {"tremoloDelayTime", "0.00003 to 0.001", "0.00003505154639175258"},
    {"randomTremoloDepth", "0 to 1", "0.35"},
    {"randomTremoloFrequency", "0 to 1", "0.35"},
    {"randomTremoloDelayTime", "0 to 1", "0.35"},
    {"stick", "0 or 1", "1"},
    {"stickDecay", "0.01 to 4", "0.1"},
    {"stickToneMix", "0 to 0.002", "0.0001"},
    {"smoothness", "0 to 0.5", "0.005"},
    {"gain", "0 to 4", "0.0266769488813414"},
    {"pitchBend", "0 to 1", "0.5"},
  };
  auto result = run({"--list-parameters"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  std::string line;
  // The header line is taken off first, so the loop sees parameters only.
  std::getline(lines, line);
  EXPECT_THAT(line, StartsWith("key "));
  std::vector<Row> listed;
  while (std::getline(lines, line)) {
    std::vector<std::string> columns;
    for (size_t begin = 0; begin < line.size();) {
      // Two or more spaces separate columns while single spaces belong to the text. A seed row
      // thus splits into "seed", "whole numbers 0 to 16777215" and "6583421".
      size_t gap = line.find("  ", begin);
      columns.push_back(line.substr(begin, gap == std::string::npos ? std::string::npos : gap - begin));
      // Skips the padding to the next column. Both a last column and a line ending in spaces set
      // begin to a value that ends the loop.
      begin = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
    }
    ASSERT_EQ(columns.size(), 3u) << line;
    listed.push_back(Row{columns[0], columns[1], columns[2]});
  }
  // Has to stop the test on a mismatch, as the loop below indexes both lists with one counter.
  ASSERT_EQ(listed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(listed[i] == expected[i]) << "listed: " << listed[i].key << " | " << listed[i].values << " | "
                                          << listed[i].defaultValue << "\nexpected: " << expected[i].key << " | "
                                          << expected[i].values << " | " << expected[i].defaultValue;

  // The same texts in messages, and read back they give the defaults' sound.
  auto refused = run({"-o", path("x.wav").string(), "--set", "tremoloFrequency=25"});
  EXPECT_THAT(refused.err, HasSubstr("(allowed: 0.1 to 20)"));
  auto typed = render("typed.wav", {"--set", "tremoloFrequency=4", "--set", "stickDecay=0.1", "--set",
                                    "stickToneMix=0.0001", "--set", "smoothness=0.005"});
  // The short decimals typed back must lead to the very samples of the untouched defaults, so the
  // shortened listing loses nothing audible.
  EXPECT_EQ(typed.left, render("defaults.wav", {}).left);
}

// A preset carries the whole sound: rendered from it, the audio and the saved state are those of
// the render that saved it.
TEST_F(ZorvalithRenderTest, SavedPresetLoadsBackToTheSameStateAndAudio)
{
  auto first = render("a.wav", {"--set", "fdnFeedback=1.2", "--set", "seed=99", "--set", "stickDecay=0.5",
                                "--save-state", path("a.state").string(), "--save-preset",
                                path("dark.vstpreset").string(), "--name", "Dark Ride"});
  auto second = render("b.wav", {"--preset", path("dark.vstpreset").string(), "--save-state", path("b.state").string()});
  EXPECT_EQ(first.left, second.left);
  auto state = Render::readBytes(path("b.state"));
  EXPECT_EQ(state.size(), 208u);
  // Equal audio alone could miss a parameter that is not heard in this render; the saved states
  // are compared byte for byte.
  EXPECT_EQ(state, Render::readBytes(path("a.state")));

  // The folder also holds audio and state files at this point, and the expected listing names only
  // the preset.
  auto list = run({"--list-presets", folder.string()});
  EXPECT_EQ(list.status, 0) << list.err;
  // The preset was saved without a category, so that column is blank: two spaces end the name
  // column, then eight of padding and two more lead to the file.
  EXPECT_EQ(list.out, "name       category  file\nDark Ride            dark.vstpreset\n");
}

TEST_F(ZorvalithRenderTest, SettingsApplyOnTopOfAPresetAndSeedsSweepIt)
{
  const std::vector<std::string> sound = {"--set", "fdnFeedback=0.8", "--set", "tremoloMix=0.6", "--set", "seed=5"};
  auto withSound = [&](std::vector<std::string> args) {
    // The shared settings go first, so a caller's --set for the same key comes later and wins:
    // seed=5 followed by seed=7 must render seed 7.
    args.insert(args.begin(), sound.begin(), sound.end());
    return args;
  };
  render("a.wav", withSound({"--save-preset", path("p.vstpreset").string()}));
  const std::string preset = path("p.vstpreset").string();

  auto onTop = render("on-top.wav", {"--preset", preset, "--set", "seed=7", "--set", "gain=0.05"});
  // The same sound spelled out without the preset, to show that the preset's values are kept
  // except where --set replaces them.
  auto direct = render("direct.wav", withSound({"--set", "seed=7", "--set", "gain=0.05"}));
  EXPECT_EQ(onTop.left, direct.left);

  // The length repeats the 0.3 s of render(), because whole sample lists are compared below.
  auto result = run({"-o", path("pack").string(), "--length", "0.3", "--preset", preset, "--seeds", "3-4"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Render::readStereoAudio(path("pack/seed-4.wav")).left,
            render("four.wav", withSound({"--set", "seed=4"})).left);
}

TEST_F(ZorvalithRenderTest, PresetOfAnotherPlugInIsRefused)
{
  // A well-formed preset made through the fake plug-in, so that only its class id can be the
  // reason for the refusal.
  auto fake = runFake({"-o", path("fake.wav").string(), "--length", "0.01", "--save-preset", path("fake.vstpreset").string()});
  ASSERT_EQ(fake.status, 0) << fake.err;
  auto result = run({"-o", path("out.wav").string(), "--preset", path("fake.vstpreset").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("fake.vstpreset': belongs to another plug-in (class id "));
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_FALSE(fs::exists(path("out.wav")));
}

// Interrupted as a user presses Ctrl-C once a few seeds are written: status 130, one line that
// counts the files written, and those files whole; the seeds in flight leave nothing.
TEST_F(ZorvalithRenderTest, InterruptedPackLeavesOnlyTheWholeFilesItCounts)
{
  const fs::path pack = path("pack");
  auto wavFiles = [&] {
    size_t count = 0;
    // The pack folder may not exist yet when polling starts. The error code turns that into a
    // count of 0 instead of an exception.
    std::error_code missing;
    for (fs::directory_iterator entry(pack, missing), end; !missing && entry != end; ++entry)
      count += entry->path().extension() == ".wav";
    return count;
  };
  // 5000 seeds of 2 s leave plenty of work after the third file appears, so the signal arrives in
  // the middle of the pack. The wait gives up after 6000 pauses of 10 ms, about a minute.
  auto result = runRender(folder, {"-o", pack.string(), "--length", "2", "--seeds", "1-5000", "--jobs", "4"},
                          [&](pid_t pid) {
                            // Bounded, so that a renderer that fails early cannot hang the test.
                            for (int wait = 0; wait < 6000 && wavFiles() < 3; ++wait)
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            kill(pid, SIGINT);
                          });
  // The usual shell convention for an interrupt: 128 plus signal number 2.
  EXPECT_EQ(result.status, 130);
  auto left = filesEndingIn(pack, "");
  // At least three, since files may still be finished between the last poll and the exit.
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(result.err, "zorvalith-render: interrupted after " + std::to_string(left.size()) +
                          " of 5000 files; the others were not written\n");
  for (const auto& [name, bytes] : left) {
    // An interrupted pack gets no index and no sheet, and a temporary file would show up here as
    // well.
    EXPECT_EQ(fs::path(name).extension(), ".wav") << name;
    // 2 s at 48000 Hz; a file cut short would have fewer samples.
    EXPECT_EQ(Render::readStereoAudio(pack / name).left.size(), 96000u) << name;
  }
}

// What the renderer writes to standard error when that is a terminal (standard output goes nowhere).
std::string stderrOnATerminal(const std::vector<std::string>& args)
{
  // Built before the fork, so the child has nothing to allocate and goes straight to execv.
  CommandLine command(args);
  auto& argv = command.argv;
  int terminal = -1;
  // The child starts with the new terminal as its standard input, output and error, while the
  // parent reads the other end through terminal.
  pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    int nowhere = open("/dev/null", O_WRONLY);
    // Takes standard output off the terminal, so the text collected is standard error alone.
    dup2(nowhere, STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  if (pid < 0)
    return "forkpty failed";
  std::string text;
  char buffer[4096];
  // Ends on 0 or on an error. On Linux the read fails once the child's side is closed, so an error
  // is the normal end here.
  for (ssize_t got; (got = read(terminal, buffer, sizeof(buffer))) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  close(terminal);
  // Comes after the reading: waiting first could block for good if the child filled the terminal's
  // buffer. The exit status is dropped.
  waitpid(pid, nullptr, 0);
  return text;
}

TEST_F(ZorvalithRenderTest, PackShowsSeedsDoneAndSpeedOnATerminal)
{
  auto shown = stderrOnATerminal({"-o", path("pack").string(), "--length", "0.2", "--seeds", "1-8", "--jobs", "2"});
  EXPECT_THAT(shown, HasSubstr("rendering seeds: 8/8 done, "));
  EXPECT_THAT(shown, HasSubstr(" seeds/s"));
  // The line is cleared at the end, leaving the terminal as it was.
  EXPECT_THAT(shown, testing::EndsWith("\r\033[K"));
  // The exit status is not available here, so the eight files stand as proof that the pack was
  // completed.
  EXPECT_EQ(filesEndingIn(path("pack"), ".wav").size(), 8u);
}

// Splits at every comma and knows no quoting, which is enough for the index as these tests use it.
std::vector<std::vector<std::string>> csvRows(const fs::path& path)
{
  std::vector<std::vector<std::string>> rows;
  std::ifstream stream(path);
  for (std::string line; std::getline(stream, line);) {
    rows.emplace_back();
    // The <= keeps an empty last cell. For "a,,b" begin goes 0, 2, 3 and yields "a", "" and "b";
    // it then becomes 5, past the length 4, and the loop ends.
    for (size_t begin = 0, comma; begin <= line.size(); begin = comma + 1) {
      // With no comma left, find returns npos, which min cuts to the end of the line.
      comma = std::min(line.find(',', begin), line.size());
      rows.back().push_back(line.substr(begin, comma - begin));
    }
  }
  return rows;
}

// The index lists the kept seeds in the asked order, and the folder holds their files alone.
TEST_F(ZorvalithRenderTest, SortAndKeepChooseThePacksSeedsAndOrder)
{
  auto all = run({"-o", path("all").string(), "--length", "0.5", "--seeds", "1-8"});
  ASSERT_EQ(all.status, 0) << all.err;
  auto everySeed = csvRows(path("all/index.csv"));
  // The header and one row for each of the eight seeds.
  ASSERT_EQ(everySeed.size(), 9u);
  std::vector<double> centroids;
  // Column 4 is the centroid, after seed, peak, rms and decay. Row 0 is the header and would not
  // convert to a number.
  for (size_t row = 1; row < everySeed.size(); ++row)
    centroids.push_back(std::stod(everySeed[row][4]));
  std::sort(centroids.begin(), centroids.end());
  // Between the fourth and fifth (the index rounds to 0.1 Hz, the measure is finer).
  const double median = (centroids[3] + centroids[4]) / 2;
  // The gap must be clearly wider than the rounding, so that the limit keeps exactly four seeds.
  ASSERT_GT(centroids[4] - centroids[3], 1);

  auto some = run({"-o", path("some").string(), "--length", "0.5", "--seeds", "1-8", "--sort", "-centroid", "--keep",
                   "centroid>=" + std::to_string(median)});
  ASSERT_EQ(some.status, 0) << some.err;
  auto kept = csvRows(path("some/index.csv"));
  // The header and the four seeds at or above the limit.
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(kept[0], everySeed[0]);
  std::vector<std::string> expectedFiles{"index.csv", "sheet.png"};
  // The first pack starts at seed 1 below a header, so a seed's number is also its row in
  // everySeed, which the last check of this loop uses.
  for (size_t row = 1; row < kept.size(); ++row) {
    EXPECT_GE(std::stod(kept[row][4]), median);
    // The first seed row follows the header and has no centroid before it to compare with.
    if (row > 1) {
      EXPECT_LE(std::stod(kept[row][4]), std::stod(kept[row - 1][4]));
    }
    // Column 6 holds the seed's file name relative to the pack.
    expectedFiles.push_back(kept[row][6]);
    // The same seed measures the same in both packs.
    EXPECT_EQ(kept[row], everySeed[std::stoul(kept[row][0])]);
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  // Files of seeds that were dropped would appear as extra names.
  EXPECT_EQ(filesIn(path("some")), expectedFiles);
}

TEST_F(ZorvalithRenderTest, FolderInTheWayOfThePacksIndexFailsBeforeAnySeedRenders)
{
  fs::create_directories(path("pack/index.csv"));
  auto result = run({"-o", path("pack").string(), "--length", "0.2", "--seeds", "1-3"});
  // Refused as a bad request (2), unlike a folder in the way of one seed's file, which fails
  // during the pack with 1.
  EXPECT_EQ(result.status, 2);
  EXPECT_THAT(result.err, HasSubstr("index.csv': a folder is in the way (allowed: "));
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // Only the folder made above is left, so not even the first seed was written.
  EXPECT_EQ(filesIn(path("pack")), std::vector<std::string>{"index.csv"});
}

TEST_F(ZorvalithRenderTest, SpectrogramIsWrittenBesideASingleRender)
{
  auto result = run({"-o", path("one.wav").string(), "--length", "0.5", "--spectrogram", path("one.png").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"one.png", "one.wav"}));
  auto png = Render::readBytes(path("one.png"));
  // Makes sure the bytes read on the next line exist.
  ASSERT_GT(png.size(), 24u);
  // A PNG file begins with one non-letter byte followed by these three letters.
  EXPECT_EQ(std::string(png.data() + 1, 3), "PNG");
}

TEST_F(ZorvalithRenderTest, SeedRangeIsCheckedAgainstTheSeedParameter)
{
  // The first seed is the highest allowed and the last is one above it, so the whole range has to
  // be checked before rendering starts; the pack folder must not even be created.
  auto result = run({"-o", path("pack").string(), "--seeds", "16777215-16777216"});
  EXPECT_NE(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("seed 16777216 is out of range (allowed: whole numbers 0 to 16777215)"));
  EXPECT_FALSE(fs::exists(path("pack")));
}

#endif

} // namespace
