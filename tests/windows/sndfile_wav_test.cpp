// The renderer's WAV files on Windows: what the stand-in for libsndfile reads and writes.
#include "sndfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Shifting the lowest byte out first makes the order little-endian, as WAV headers need: 44100,
// which is 0xAC44, becomes 44 AC 00 00.
void put32(Bytes& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(Bytes& out, uint16_t v)
{
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(Bytes& out, const char* tag)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(tag[i]));
}
// Copies the raw bytes of each value, so that a negative zero or a subnormal float enters the file
// with its exact bit pattern.
template <class T> Bytes bytesOf(std::initializer_list<T> values)
{
  Bytes out;
  for (T v : values) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
  }
  return out;
}

// Tag 1 stands for integer PCM, 3 for floating point and 6 for A-law. With extensible set, wavFile
// writes 0xFFFE in the usual place and moves the tag into the extension.
struct Format {
  uint16_t tag;
  uint16_t bits;
  bool extensible = false;
};

// A WAV file with one channel at 44100 Hz; an odd-sized chunk before the samples, as tagging
// tools leave them.
Bytes wavFile(const Format& format, const Bytes& samples, uint16_t channels = 1)
{
  Bytes fmt;
  put16(fmt, format.extensible ? 0xFFFE : format.tag);
  put16(fmt, channels);
  put32(fmt, 44100);
  // Bytes per second; multiplying before dividing keeps sizes that are no whole number of bytes
  // exact, so mono 12-bit gives 44100 * 12 / 8 = 66150.
  put32(fmt, 44100u * channels * format.bits / 8);
  put16(fmt, static_cast<uint16_t>(channels * format.bits / 8));
  put16(fmt, format.bits);
  if (format.extensible) {
    // The extension counts 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
    // GUID, which is the tag plus the 14 bytes below. The format chunk thus grows from 16 to 40
    // bytes.
    put16(fmt, 22);
    put16(fmt, format.bits);
    put32(fmt, 0);
    put16(fmt, format.tag); // the sub-format GUID begins with the format tag
    const unsigned char rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), rest, rest + 14);
  }
  Bytes out;
  putTag(out, "RIFF");
  put32(out, 0); // readers do not rely on it
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  putTag(out, "LIST");
  // The size says 3 although four bytes follow, because RIFF pads chunks to an even length without
  // counting the pad. A reader that skips only 3 bytes lands on the zero and misses the data tag.
  put32(out, 3);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  putTag(out, "data");
  put32(out, static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

class WavFile : public testing::Test {
protected:
  void TearDown() override
  {
    // Taking the error code keeps remove from throwing when a test has already deleted the file.
    std::error_code ignored;
    fs::remove(path, ignored);
  }

  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before it is opened again. Empty content still creates a file, of zero bytes. Binary mode
  // on both sides keeps the C runtime from translating line ends.
  int openForReading(const Bytes& content)
  {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  }

  int openForWriting() { return _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE); }

  Bytes contents() const
  {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path path = fs::temp_directory_path() / L"wav test \u00e9.wav";
};

TEST_F(WavFile, SamplesReadNormalisedAsLibsndfileDoes)
{
  struct Case {
    const char* name;
    Format format;
    Bytes samples;
    std::vector<float> expected;
  };
  // Eight-bit samples are unsigned around 128, so 0x00 gives (0 - 128) / 128 = -1. Wider integers
  // are signed and little-endian: the bytes 00 40 are 0x4000, and 16384 / 32768 = 0.5.
  const Case cases[] = {
    {"8-bit", {1, 8}, {0x00, 0x80, 0xFF}, {-1.0f, 0.0f, 127.0f / 128.0f}},
    {"16-bit", {1, 16}, {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}, {-1.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f}},
    {"24-bit", {1, 24}, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}, {-1.0f, 8388607.0f / 8388608.0f}},
    // 2^31 - 1 rounds to 2^31 as a float, as in libsndfile.
    {"32-bit", {1, 32}, {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, {-1.0f, 1.0f}},
    {"float", {3, 32}, bytesOf<float>({0.25f, -0.0f, 1.5e-40f}), {0.25f, -0.0f, 1.5e-40f}},
    {"double", {3, 64}, bytesOf<double>({0.1, -2.0}), {float(0.1), -2.0f}},
    {"extensible 16-bit", {1, 16, true}, {0x00, 0x40}, {0.5f}},
    {"extensible float", {3, 32, true}, bytesOf<float>({-0.75f}), {-0.75f}},
  };
  for (const auto& c : cases) {
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(openForReading(wavFile(c.format, c.samples)), SFM_READ, &info, SF_TRUE);
    ASSERT_NE(file, nullptr) << c.name << ": " << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, sf_count_t(c.expected.size())) << c.name;
    // One slot more than the file holds, and the read below asks for all of them, so the returned
    // count proves that reading stops at the end of the data. The filler 9 matches no expected
    // sample, so a slot left unwritten shows up.
    std::vector<float> samples(c.expected.size() + 1, 9.0f);
    EXPECT_EQ(sf_readf_float(file, samples.data(), sf_count_t(samples.size())), sf_count_t(c.expected.size())) << c.name;
    // Comparing bytes tells -0.0f from 0.0f, which == would call equal, and catches a subnormal
    // flushed to zero.
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(std::memcmp(&samples[i], &c.expected[i], sizeof(float)), 0)
        << c.name << " sample " << i << ": " << samples[i] << " instead of " << c.expected[i];
    EXPECT_EQ(sf_close(file), 0) << c.name;
  }
}

TEST_F(WavFile, InfoTellsRateChannelsFramesAndEncoding)
{
  SF_INFO info{};
  // Two channels of 3 bytes make 6 bytes per frame, so 12 bytes are the 2 frames expected below.
  SNDFILE* file = sf_open_fd(openForReading(wavFile({1, 24}, Bytes(12, 0), 2)), SFM_READ, &info, SF_TRUE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 2);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  sf_close(file);
}

TEST_F(WavFile, FilesItCannotReadAreRefusedWithAReason)
{
  Bytes noFormat = wavFile({1, 16}, {0, 0});
  // Offset 12 follows the RIFF tag, the size and the WAVE tag, 4 bytes each, and is where the
  // format chunk's own tag starts.
  std::memcpy(&noFormat[12], "junk", 4); // the format chunk becomes an unknown one
  Bytes cutShort = wavFile({1, 16}, {0, 0});
  // Thirty bytes are the 12-byte RIFF header, the 8-byte chunk header and only 10 of the 16 format
  // bytes that the chunk size promises.
  cutShort.resize(30);
  struct Case {
    const char* name;
    Bytes content;
    const char* reason;
  };
  // Each reason is a fragment looked up within the message, so the rest of the wording may change
  // without breaking the test.
  const Case cases[] = {
    {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
    {"empty", {}, "not a WAV file"},
    {"12-bit", wavFile({1, 12}, {0, 0}), "encoding that cannot be read"},
    {"a-law", wavFile({6, 8}, {0}), "encoding that cannot be read"},
    {"samples before the format", noFormat, "malformed"},
    {"cut short", cutShort, "malformed"},
  };
  for (const auto& c : cases) {
    SF_INFO info{};
    EXPECT_EQ(sf_open_fd(openForReading(c.content), SFM_READ, &info, SF_TRUE), nullptr) << c.name;
    // A failed open leaves no handle to ask, so the reason is fetched with a null one.
    EXPECT_NE(std::string(sf_strerror(nullptr)).find(c.reason), std::string::npos) << c.name << ": " << sf_strerror(nullptr);
    // The failed open closed the descriptor: the file can go.
    EXPECT_TRUE(fs::remove(path)) << c.name;
  }
}

TEST_F(WavFile, WrittenFloatFileCarriesItsSizesAndReadsBackBitForBit)
{
  // Six values make three stereo frames. They include a negative zero, a subnormal and a value
  // above 1, which would not survive rounding or clipping.
  const std::vector<float> frames{0.5f, -0.25f, -0.0f, 1.5e-40f, 3.0f, -1.0f};
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open_fd(openForWriting(), SFM_WRITE, &info, SF_TRUE);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_float(file, frames.data(), 2), 2);
    // Counts are in frames but the pointer moves in floats: the first call took 2 frames of 2
    // channels, so the third frame starts at index 4.
    EXPECT_EQ(sf_writef_float(file, frames.data() + 4, 1), 1);
    EXPECT_EQ(sf_close(file), 0);
  }
  const Bytes bytes = contents();
  // The header takes 56 bytes: 12 for RIFF, 24 for the format chunk, 12 for the fact chunk and 8
  // for the data header. With 24 bytes of samples the file has 80, and its RIFF size field must
  // say 72.
  ASSERT_EQ(bytes.size(), 56u + frames.size() * 4);
  // Each byte is widened to unsigned before the shift; as a promoted int, a high byte moved by 24
  // could reach the sign bit.
  auto at32 = [&](size_t i) { return uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24; };
  EXPECT_EQ(at32(4), bytes.size() - 8);  // RIFF
  EXPECT_EQ(at32(24), 48000u);           // rate
  EXPECT_EQ(at32(44), 3u);               // fact: frames
  EXPECT_EQ(at32(52), frames.size() * 4); // data

  SF_INFO info{};
  SNDFILE* file = sf_open_fd(_wopen(path.c_str(), _O_RDONLY | _O_BINARY), SFM_READ, &info, SF_TRUE);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  std::vector<float> read(frames.size());
  EXPECT_EQ(sf_readf_float(file, read.data(), 3), 3);
  EXPECT_EQ(std::memcmp(read.data(), frames.data(), frames.size() * sizeof(float)), 0);
  sf_close(file);
}

TEST_F(WavFile, WritingOtherEncodingsIsRefused)
{
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  int descriptor = openForWriting();
  EXPECT_EQ(sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE), nullptr);
  EXPECT_NE(std::string(sf_strerror(nullptr)).find("32-bit float"), std::string::npos);
  _close(descriptor);
}

} // namespace
