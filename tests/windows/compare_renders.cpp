// Compares two renders, 32-bit float WAV files: how many samples are bit-identical and the
// largest difference. Exits 0 when the largest difference is at most the tolerance given.
//
//   compare_renders EXPECTED.wav ACTUAL.wav TOLERANCE
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads two WAV files into flat sample lists, walks them side by side and turns the result into a
// printed line and an exit status. readFloatWav steps through the chunks, using little32 for their
// sizes, and stops at the first sample data; main compares only lists of equal, nonzero length.
// Status 1 means the renders differ too much or in length, 2 that the arguments or a file could
// not be used.
uint32_t little32(const char* p)
{
  // Plain char may be signed, and a byte such as 0xFF would then spread ones over the higher bits.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The samples of a WAV file of 32-bit floats; false with a reason for anything else.
bool readFloatWav(const char* path, std::vector<float>& samples, std::string& reason)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot open it";
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    reason = "not a WAV file";
    return false;
  }
  bool isFloat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = little32(&bytes[at + 4]);
    const size_t body = at + 8;
    // Checked before the body is touched, so a false size cannot lead the reads below past the end
    // of bytes.
    if (body + size > bytes.size()) {
      reason = "a chunk runs past the end";
      return false;
    }
    // Format tag 3 is IEEE float, and bytes 14 and 15 hold the bits per sample. This chunk must
    // come before the data, or the file is refused.
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16)
      isFloat = (bytes[body] == 3 && bytes[body + 1] == 0) && (bytes[body + 14] == 32 && bytes[body + 15] == 0);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (!isFloat) {
        reason = "not 32-bit floats";
        return false;
      }
      samples.resize(size / sizeof(float));
      std::memcpy(samples.data(), &bytes[body], samples.size() * sizeof(float));
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes with its body at 20 is followed by the
    // next at 26.
    at = body + size + (size % 2);
  }
  reason = "no sample data";
  return false;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: compare_renders EXPECTED.wav ACTUAL.wav TOLERANCE\n");
    return 2;
  }
  std::vector<float> expected, actual;
  std::string reason;
  for (auto [path, samples] : {std::pair{argv[1], &expected}, std::pair{argv[2], &actual}})
    if (!readFloatWav(path, *samples, reason)) {
      std::fprintf(stderr, "compare_renders: cannot read '%s': %s\n", path, reason.c_str());
      return 2;
    }
  if (expected.size() != actual.size() || expected.empty()) {
    std::fprintf(stderr, "compare_renders: %zu samples against %zu\n", expected.size(), actual.size());
    return 1;
  }
  const double tolerance = std::strtod(argv[3], nullptr);
  size_t identical = 0;
  // The sample count, which no index can reach, stands for no difference found yet.
  size_t firstDifference = expected.size();
  size_t largestAt = 0;
  double largest = 0;
  float peak = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    peak = std::fmax(peak, std::fabs(expected[i]));
    // Compares bits, not values: 0.0 and -0.0 are not identical here, though their difference is
    // 0.
    if (std::memcmp(&expected[i], &actual[i], sizeof(float)) == 0) {
      ++identical;
      continue;
    }
    if (firstDifference == expected.size())
      firstDifference = i;
    const double difference = std::fabs(double(expected[i]) - double(actual[i]));
    if (!(difference <= largest)) { // a NaN counts as the largest
      largest = difference;
      largestAt = i;
    }
  }
  std::printf("%s: %zu of %zu samples bit-identical; largest difference %.9g", argv[2], identical, expected.size(),
              largest);
  // Samples are interleaved in pairs, so halving an index gives its frame: sample 7 is in frame 3.
  if (identical != expected.size())
    std::printf(" (frame %zu); first difference at frame %zu", largestAt / 2, firstDifference / 2);
  std::printf("; peak level %.9g\n", double(peak));
  return largest <= tolerance ? 0 : 1;
}
