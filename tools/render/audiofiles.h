// The files zorvalith-render reads and writes. Every output goes to a temporary name beside
// its destination and is renamed when complete, so a file is there whole or not at all.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Render {

// A path as messages name it: in single quotes.
std::string quoted(const std::filesystem::path& path);

// An error about a file; the message names the file and what was wrong.
struct FileError : std::runtime_error {
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

struct StereoAudio {
  int rate = 0;
  std::vector<float> left;
  std::vector<float> right;
};

// Reads an audio file of one or two channels; mono goes to both sides. Throws FileError.
StereoAudio readStereoAudio(const std::filesystem::path& path);

// Reads a whole file; what names it in messages ("state file"). Throws FileError.
std::vector<char> readBytes(const std::filesystem::path& path, const std::string& what = "file");

// A file of bytes to be written later: its temporary file is opened at once, so that an
// unwritable destination fails before any work; the file appears only on commit.
class BytesWriter {
public:
  explicit BytesWriter(const std::filesystem::path& path);
  ~BytesWriter();
  BytesWriter(const BytesWriter&) = delete;
  BytesWriter& operator=(const BytesWriter&) = delete;

  void commit(const std::vector<char>& bytes);

private:
  std::filesystem::path path;
  std::filesystem::path temporary;
  std::FILE* file = nullptr;
};

// A 32-bit float stereo WAV file being written. It appears at its path only on commit; a
// writer destroyed without commit leaves nothing behind.
class WavWriter {
public:
  // Opens the temporary file at once, so that an unwritable destination fails before any work.
  WavWriter(const std::filesystem::path& path, int rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void write(const float* left, const float* right, int frames);
  void commit();

private:
  std::filesystem::path path;
  std::filesystem::path temporary;
  SNDFILE* file = nullptr;
  std::vector<float> interleaved;
};

// A name beside path that no other writer uses.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path);

} // namespace Render
