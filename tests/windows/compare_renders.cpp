// Compares two renders written by render_scenario: how many samples are bit-identical and the
// largest difference. Exits 0 when the largest difference is at most the tolerance given.
//
//   compare_renders EXPECTED ACTUAL TOLERANCE
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool readFloats(const char* path, std::vector<float>& samples)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || bytes.size() % sizeof(float) != 0)
    return false;
  samples.resize(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), bytes.size());
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: compare_renders EXPECTED ACTUAL TOLERANCE\n");
    return 2;
  }
  std::vector<float> expected, actual;
  for (auto [path, samples] : {std::pair{argv[1], &expected}, std::pair{argv[2], &actual}})
    if (!readFloats(path, *samples)) {
      std::fprintf(stderr, "compare_renders: cannot read '%s' as 32-bit floats\n", path);
      return 2;
    }
  if (expected.size() != actual.size() || expected.empty()) {
    std::fprintf(stderr, "compare_renders: %zu samples against %zu\n", expected.size(), actual.size());
    return 1;
  }
  double tolerance = std::strtod(argv[3], nullptr);
  size_t identical = 0;
  size_t firstDifference = expected.size();
  size_t largestAt = 0;
  double largest = 0;
  float peak = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    peak = std::fmax(peak, std::fabs(expected[i]));
    if (std::memcmp(&expected[i], &actual[i], sizeof(float)) == 0) {
      ++identical;
      continue;
    }
    if (firstDifference == expected.size())
      firstDifference = i;
    double difference = std::fabs(double(expected[i]) - double(actual[i]));
    if (!(difference <= largest)) { // a NaN counts as the largest
      largest = difference;
      largestAt = i;
    }
  }
  std::printf("%zu of %zu samples bit-identical; largest difference %.9g", identical, expected.size(), largest);
  if (identical != expected.size())
    std::printf(" at sample %zu (frame %zu); first difference at sample %zu", largestAt, largestAt / 2, firstDifference);
  std::printf("; peak level %.9g\n", double(peak));
  return largest <= tolerance ? 0 : 1;
}
