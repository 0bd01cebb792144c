// The power spectrum of real frames of one length, through FFTW. Plans are made once per length
// for the whole process and shared, so that many frames and many threads pay for planning once.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

typedef struct fftw_plan_s* fftw_plan;

namespace Analysis {

class PowerSpectrum {
public:
  // For frames of size samples (at least 1). Thread-safe; the plan is cached by size.
  explicit PowerSpectrum(size_t size);
  ~PowerSpectrum();
  PowerSpectrum(const PowerSpectrum&) = delete;
  PowerSpectrum& operator=(const PowerSpectrum&) = delete;

  size_t size() const { return frameSize; }
  // Bins 0 to size/2, bin k at k / size of the sample rate.
  size_t binCount() const { return frameSize / 2 + 1; }

  // |X[k]|^2 of frame (size values) into power (binCount values). One object per thread.
  void compute(std::span<const double> frame, std::span<double> power);

private:
  size_t frameSize;
  fftw_plan plan;
  double* input;
  void* output; // fftw_complex[binCount]
};

// The Hann window of size points, periodic (its power sums exactly to 3/8 of size).
std::vector<double> hannWindow(size_t size);

} // namespace Analysis
