/*
 * Reads WAV samples as floats and writes 32-bit float WAV files on a descriptor the caller
 * supplies. Opening to read walks the chunks until the descriptor stands at the first sample, and
 * reads then run straight on from there, converting each stored sample. Opening to write puts out
 * a header with zero lengths, writes append samples and count frames, and closing seeks back to
 * fill in the real lengths. A file written without a successful sf_close therefore still claims to
 * be empty. Errors are kept in the handle, except those of a failed open, which leaves no handle
 * and uses a variable shared by the whole file.
 */
#include "sndfile.h"

#include <io.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The values index errorTexts, so both lists must keep the same order. sf_error_number also takes
// noError and unsupportedMode as the ends of the valid range, so a new error belongs between them.
enum Error {
  noError,
  notWav,
  malformed,
  unsupportedEncoding,
  systemError,
  unsupportedMode,
};

const char* const errorTexts[] = {
  "No error.",
  "File is not a WAV file.",
  "WAV file is malformed or cut short.",
  "WAV file has an encoding that cannot be read (allowed: 8, 16, 24 or 32-bit integers, 32 or 64-bit floats).",
  "System error.",
  "Only reading WAV files and writing 32-bit float WAV files are supported.",
};

Error lastOpenError = noError;

constexpr uint16_t formatPCM = 1;
constexpr uint16_t formatFloat = 3;
constexpr uint16_t formatExtensible = 0xFFFE;
// Where the sizes sit in the header that sf_close completes.
constexpr int64_t riffSizeOffset = 4;
// These offsets follow from the order in which floatHeader emits its fields: 12 bytes of RIFF
// header and 24 of format chunk put "fact" at 36, so its value is at 44, the data size at 52 and
// the first sample at 56. Changing a field there means changing them here.
constexpr int64_t factFramesOffset = 44;
constexpr int64_t dataSizeOffset = 52;
constexpr int64_t headerSize = 56;

// Each byte is widened to unsigned first, since shifting a promoted int by 24 could run into the
// sign bit.
uint32_t little32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t little16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

void putLittle32(std::vector<unsigned char>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void putLittle16(std::vector<unsigned char>& out, uint16_t v)
{
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(std::vector<unsigned char>& out, const char* tag)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(tag[i]));
}

// _read may deliver less than asked, so this loops until size bytes have arrived. The end of the
// file counts as failure, while a size of 0 succeeds without reading.
bool readFully(int fd, void* buffer, size_t size)
{
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    int got = _read(fd, bytes, static_cast<unsigned>(size));
    if (got <= 0)
      return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool writeFully(int fd, const void* buffer, size_t size)
{
  const auto* bytes = static_cast<const char*>(buffer);
  while (size > 0) {
    int put = _write(fd, bytes, static_cast<unsigned>(size));
    if (put <= 0)
      return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

} // namespace

struct sf_private_tag {
  sf_private_tag(int fd, bool closeDescriptor, bool writing) : fd(fd), closeDescriptor(closeDescriptor), writing(writing) {}

  int fd;
  bool closeDescriptor;
  bool writing;
  // Set by a failed read or write and never cleared, so sf_close still reports it after later
  // calls succeed.
  Error error = noError;
  int channels = 0;
  int samplerate = 0;
  // Reading: the encoding and the frames left.
  uint16_t encoding = 0;
  int bytesPerSample = 0;
  sf_count_t framesLeft = 0;
  // Writing: the frames so far.
  sf_count_t framesWritten = 0;
  std::vector<unsigned char> buffer;
};

namespace {

// As libsndfile does, a descriptor handed over for closing is closed when the open fails.
SNDFILE* failOpen(SNDFILE* file, Error error)
{
  // Recorded here because the handle that would carry the error is about to be deleted.
  lastOpenError = error;
  if (file && file->closeDescriptor)
    _close(file->fd);
  delete file;
  return nullptr;
}

// Reads the chunks up to the samples: the format and the data chunk's size.
Error readHeader(SNDFILE& file, SF_INFO& info)
{
  unsigned char riff[12];
  if (!readFully(file.fd, riff, sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return notWav;
  bool haveFormat = false;
  for (;;) {
    unsigned char chunk[8];
    if (!readFully(file.fd, chunk, sizeof(chunk)))
      return malformed;
    const uint32_t size = little32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The bit depth ends at byte 16, so a shorter chunk cannot be decoded; the upper limit
      // bounds the allocation below.
      if (size < 16 || size > 1024)
        return malformed;
      std::vector<unsigned char> format(size);
      if (!readFully(file.fd, format.data(), size))
        return malformed;
      file.encoding = little16(&format[0]);
      file.channels = little16(&format[2]);
      info.samplerate = static_cast<int>(little32(&format[4]));
      const int bits = little16(&format[14]);
      // The extensible format names the real encoding in its sub-format's first two bytes.
      if (file.encoding == formatExtensible && size >= 26)
        file.encoding = little16(&format[24]);
      file.bytesPerSample = (bits + 7) / 8;
      // sampleAt relies on this check: it tells floats apart only as 4 bytes or else 8, and takes
      // any integer not of 1, 2 or 3 bytes as 32-bit. An extensible chunk too short to hold a
      // sub-format keeps its own code and is refused here too.
      const bool known = (file.encoding == formatPCM && bits >= 8 && bits <= 32 && bits % 8 == 0) ||
                         (file.encoding == formatFloat && (bits == 32 || bits == 64));
      if (!known || file.channels < 1)
        return unsupportedEncoding;
      haveFormat = true;
      // Chunks are padded to an even length, so an odd size leaves one byte to step over. Skipped
      // chunks are treated alike: one of 5 bytes moves the position by 6.
      if (size % 2 == 1 && _lseeki64(file.fd, 1, SEEK_CUR) < 0)
        return malformed;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat)
        return malformed;
      // The format checks ensure the divisor is not zero. A trailing partial frame is dropped:
      // 1000 bytes of 24-bit stereo, at 6 bytes a frame, give 166 frames.
      file.framesLeft = size / (static_cast<uint32_t>(file.bytesPerSample) * static_cast<uint32_t>(file.channels));
      break;
    } else if (_lseeki64(file.fd, size + (size % 2), SEEK_CUR) < 0) {
      return malformed;
    }
  }
  info.channels = file.channels;
  info.frames = file.framesLeft;
  info.sections = 1;
  info.seekable = 1;
  const int subtype = file.encoding == formatFloat ? (file.bytesPerSample == 8 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT)
                      : file.bytesPerSample == 1 ? SF_FORMAT_PCM_U8
                      : file.bytesPerSample == 2 ? SF_FORMAT_PCM_16
                      : file.bytesPerSample == 3 ? SF_FORMAT_PCM_24
                                                 : SF_FORMAT_PCM_32;
  info.format = SF_FORMAT_WAV | subtype;
  return noError;
}

std::vector<unsigned char> floatHeader(int channels, int rate, sf_count_t frames)
{
  const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 4);
  std::vector<unsigned char> header;
  putTag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes. For 100 stereo frames the data
  // takes 800 bytes, this field holds 848 and the file is 856 bytes long.
  putLittle32(header, static_cast<uint32_t>(headerSize - 8) + dataSize);
  putTag(header, "WAVE");
  putTag(header, "fmt ");
  putLittle32(header, 16);
  putLittle16(header, formatFloat);
  putLittle16(header, static_cast<uint16_t>(channels));
  putLittle32(header, static_cast<uint32_t>(rate));
  putLittle32(header, static_cast<uint32_t>(rate * channels * 4));
  putLittle16(header, static_cast<uint16_t>(channels * 4));
  putLittle16(header, 32);
  // Files of other encodings than integers carry their length in frames.
  putTag(header, "fact");
  putLittle32(header, 4);
  putLittle32(header, static_cast<uint32_t>(frames));
  putTag(header, "data");
  putLittle32(header, dataSize);
  return header;
}

// One sample at p, as libsndfile normalises it.
float sampleAt(const unsigned char* p, uint16_t encoding, int bytes)
{
  if (encoding == formatFloat) {
    if (bytes == 4) {
      float value;
      // Copied rather than read through a cast pointer, as p points into a byte buffer and need
      // not be aligned for a float.
      std::memcpy(&value, p, 4);
      return value;
    }
    double value;
    std::memcpy(&value, p, 8);
    return static_cast<float>(value);
  }
  switch (bytes) {
    case 1:
      // 8-bit samples are unsigned with silence at 128, so 0 becomes -1, 128 becomes 0 and 255
      // becomes 0.9921875.
      return static_cast<float>(int(p[0]) - 128) * (1.0f / 0x80);
    case 2:
      return static_cast<float>(static_cast<int16_t>(little16(p))) * (1.0f / 0x8000);
    case 3:
      // The three bytes go into the top of the word so that the shift back down by 8 extends the
      // sign: 00 00 80 becomes 0x80000000, then -8388608, and scales to -1.
      return static_cast<float>(static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) *
             (1.0f / 0x800000);
    default:
      // Scaled as a double, because a float cannot hold every 32-bit integer; rounding happens
      // once, in the final conversion.
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(little32(p))) * (1.0 / 0x80000000));
  }
}

} // namespace

SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor)
{
  if (!info || fd < 0)
    return failOpen(nullptr, systemError);
  auto* file = new SNDFILE(fd, closeDescriptor == SF_TRUE, mode == SFM_WRITE);
  if (mode == SFM_READ) {
    Error error = readHeader(*file, *info);
    if (error != noError)
      return failOpen(file, error);
  } else if (mode == SFM_WRITE) {
    if (info->format != (SF_FORMAT_WAV | SF_FORMAT_FLOAT) || info->channels < 1 || info->samplerate < 1)
      return failOpen(file, unsupportedMode);
    file->channels = info->channels;
    file->samplerate = info->samplerate;
    // Reserves the header's 56 bytes so that samples can follow at once. sf_close patches it at
    // absolute offsets, so fd must be seekable and stand at the start of the file.
    auto header = floatHeader(info->channels, info->samplerate, 0);
    if (!writeFully(fd, header.data(), header.size()))
      return failOpen(file, systemError);
  } else {
    return failOpen(file, unsupportedMode);
  }
  lastOpenError = noError;
  return file;
}

sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count)
{
  if (!file || file->writing || count <= 0)
    return 0;
  // Stopping at framesLeft keeps chunks that follow the samples from being read as sound. Once it
  // reaches 0, the call returns 0 without setting an error.
  const sf_count_t wanted = count < file->framesLeft ? count : file->framesLeft;
  const size_t frameBytes = static_cast<size_t>(file->bytesPerSample) * static_cast<size_t>(file->channels);
  file->buffer.resize(static_cast<size_t>(wanted) * frameBytes);
  if (!readFully(file->fd, file->buffer.data(), file->buffer.size())) {
    // The data ended before the size in its header was reached. The whole block is given up, and
    // the stored error tells this 0 from the normal end.
    file->error = malformed;
    return 0;
  }
  const size_t samples = static_cast<size_t>(wanted) * static_cast<size_t>(file->channels);
  for (size_t i = 0; i < samples; ++i)
    frames[i] = sampleAt(&file->buffer[i * static_cast<size_t>(file->bytesPerSample)], file->encoding, file->bytesPerSample);
  file->framesLeft -= wanted;
  return wanted;
}

sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count)
{
  if (!file || !file->writing || count <= 0)
    return 0;
  // Little-endian floats are the machine's own.
  if (!writeFully(file->fd, frames, static_cast<size_t>(count) * static_cast<size_t>(file->channels) * sizeof(float))) {
    // framesWritten stays as it was, and the stored error makes sf_close leave the header's
    // lengths unpatched.
    file->error = systemError;
    return 0;
  }
  file->framesWritten += count;
  return count;
}

int sf_close(SNDFILE* file)
{
  if (!file)
    return systemError;
  int result = file->error;
  if (file->writing && result == noError) {
    // The sizes, now that they are known.
    auto header = floatHeader(file->channels, file->samplerate, file->framesWritten);
    // Only the three length fields are rewritten, and the chain stops at the first seek or write
    // that fails.
    const bool patched = _lseeki64(file->fd, riffSizeOffset, SEEK_SET) == riffSizeOffset &&
                         writeFully(file->fd, &header[riffSizeOffset], 4) &&
                         _lseeki64(file->fd, factFramesOffset, SEEK_SET) == factFramesOffset &&
                         writeFully(file->fd, &header[factFramesOffset], 4) &&
                         _lseeki64(file->fd, dataSizeOffset, SEEK_SET) == dataSizeOffset &&
                         writeFully(file->fd, &header[dataSizeOffset], 4);
    if (!patched)
      result = systemError;
  }
  // The descriptor is closed even after an earlier error, and that earlier error is the one
  // returned.
  if (file->closeDescriptor && _close(file->fd) != 0 && result == noError)
    result = systemError;
  delete file;
  return result;
}

const char* sf_strerror(SNDFILE* file) { return sf_error_number(file ? file->error : lastOpenError); }

const char* sf_error_number(int error)
{
  if (error < noError || error > unsupportedMode)
    return "Unknown error.";
  return errorTexts[error];
}
