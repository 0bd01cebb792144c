/*
 * Reads audio and raw bytes into memory, and writes outputs through a temporary file in the
 * destination's own folder. A writer opens its temporary in the constructor; commit closes it and
 * then renames it to the destination, while destruction without commit closes and deletes it. The
 * file pointer carries that state: once it is null, the destructor has nothing left to do. Failed
 * opens, writes and renames are thrown as FileError with the path in the message.
 */
#include "audiofiles.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif

#include <atomic>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace Render {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

namespace {

std::string cannotWrite(const std::filesystem::path& path, const std::string& reason)
{
  return "cannot write " + quoted(path) + ": " + reason + " (allowed: a file in an existing, writable folder)";
}

// A descriptor for path that no child process inherits; on Windows, where names are wide, in
// binary mode.
int openDescriptor(const std::filesystem::path& path, int flags)
{
#ifdef _WIN32
  return _wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
  return open(path.c_str(), flags | O_CLOEXEC, 0666);
#endif
}

// Expects the temporary to be closed. A failed rename deletes it here, because commit has already
// set file to null and the destructor will not.
void renameInto(const std::filesystem::path& temporary, const std::filesystem::path& path)
{
  std::error_code failed;
  std::filesystem::rename(temporary, path, failed);
  if (failed) {
    std::filesystem::remove(temporary, failed);
    throw FileError(cannotWrite(path, failed.message()));
  }
}

} // namespace

// The process id keeps concurrent programs apart and the atomic counter keeps writers within one
// apart, also across threads: out.wav may become .out.wav.4321-0.partial. Staying in the same
// folder lets the final rename work without crossing file systems.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path)
{
  static std::atomic<unsigned> counter{0};
  auto name = "." + path.filename().string() + "." + std::to_string(getpid()) + "-" +
              std::to_string(counter++) + ".partial";
  return path.parent_path() / name;
}

StereoAudio readStereoAudio(const std::filesystem::path& path)
{
#ifdef _WIN32
  const std::string allowed = " (allowed: a WAV file)"; // the Windows build reads WAV alone
#else
  const std::string allowed = " (allowed: an audio file such as WAV, FLAC, AIFF or Ogg)";
#endif
  int descriptor = openDescriptor(path, O_RDONLY);
  if (descriptor < 0)
    throw FileError("cannot read input " + quoted(path) + ": " + std::generic_category().message(errno));
  SF_INFO info{};
  // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too and nothing here calls
  // close.
  SNDFILE* file = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
  if (!file)
    throw FileError("cannot read input " + quoted(path) + ": " + sf_strerror(nullptr) + allowed);
  if (info.channels < 1 || info.channels > 2) {
    sf_close(file);
    throw FileError("input " + quoted(path) + " has " + std::to_string(info.channels) +
                    " channels (allowed: 1 or 2)");
  }
  std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);

  StereoAudio audio;
  audio.rate = info.samplerate;
  const auto channels = static_cast<size_t>(info.channels);
  // Goes by the frames actually read, which may be fewer than info.frames. The right sample is at
  // channels - 1: for mono that is 0, the left sample again; for stereo, frame 3 takes samples 6
  // and 7.
  for (size_t frame = 0; frame < static_cast<size_t>(read); ++frame) {
    audio.left.push_back(frames[frame * channels]);
    audio.right.push_back(frames[frame * channels + channels - 1]);
  }
  return audio;
}

std::vector<char> readBytes(const std::filesystem::path& path, const std::string& what)
{
  const std::string failure = "cannot read " + what + " " + quoted(path) + ": ";
  std::error_code failed;
  // On some systems a folder opens like a file and fails only when read, so it is tested for
  // first.
  if (std::filesystem::is_directory(path, failed))
    throw FileError(failure + "it is a folder");
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    throw FileError(failure + std::generic_category().message(errno));
  std::vector<char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad())
    throw FileError(failure + std::generic_category().message(errno));
  return bytes;
}

BytesWriter::BytesWriter(const std::filesystem::path& destination)
  : path(destination), temporary(temporaryPathFor(destination))
{
  std::error_code failed;
  if (std::filesystem::is_directory(path, failed))
    throw FileError("cannot write " + quoted(path) + ": it is a folder");
  int descriptor = openDescriptor(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
  if (!file) {
    // Saved at once, since close may change errno before the message is built.
    const int error = errno;
    if (descriptor >= 0)
      close(descriptor);
    throw FileError(cannotWrite(path, std::generic_category().message(error)));
  }
}

BytesWriter::~BytesWriter()
{
  if (!file)
    return;
  std::fclose(file);
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
}

void BytesWriter::commit(const std::vector<char>& bytes)
{
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. It also flushes the
  // buffer, so it can report a full disk that fwrite did not see.
  written = std::fclose(file) == 0 && written;
  file = nullptr;
  if (!written) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw FileError(cannotWrite(path, std::generic_category().message(errno)));
  }
  renameInto(temporary, path);
}

WavWriter::WavWriter(const std::filesystem::path& destination, int rate)
  : path(destination), temporary(temporaryPathFor(destination))
{
  std::error_code failed;
  if (std::filesystem::is_directory(path, failed))
    throw FileError("cannot write " + quoted(path) + ": it is a folder (allowed: a file name; a folder with --seeds)");
  int descriptor = openDescriptor(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  if (descriptor < 0)
    throw FileError(cannotWrite(path, std::generic_category().message(errno)));
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!file) {
    std::string reason = sf_strerror(nullptr);
    // The destructor does not run for a constructor that throws, so the temporary is removed here.
    std::filesystem::remove(temporary, failed);
    throw FileError(cannotWrite(path, reason));
  }
#ifndef _WIN32
  // libsndfile would add a PEAK chunk, which carries the time of writing: without it the same
  // render gives the same bytes, whenever and wherever it runs. (Our Windows writer adds none.)
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
#endif
}

WavWriter::~WavWriter()
{
  if (!file)
    return;
  sf_close(file);
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
}

// Interleaves one block, so frame 1 lands at positions 2 and 3. The buffer is a member so that
// later blocks can reuse its memory. After a throw the file is still open, and the destructor
// discards it.
void WavWriter::write(const float* left, const float* right, int frames)
{
  interleaved.resize(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    interleaved[static_cast<size_t>(i) * 2] = left[i];
    interleaved[static_cast<size_t>(i) * 2 + 1] = right[i];
  }
  if (sf_writef_float(file, interleaved.data(), frames) != frames)
    throw FileError(cannotWrite(path, sf_strerror(file)));
}

void WavWriter::commit()
{
  // Closing completes the WAV header, so its result must be known before the rename. The handle is
  // gone afterwards, which is why the reason comes from the returned code.
  int closed = sf_close(file);
  file = nullptr;
  if (closed != 0) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw FileError(cannotWrite(path, sf_error_number(closed)));
  }
  renameInto(temporary, path);
}

} // namespace Render
