#include "fouriertransform.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <numbers>

namespace Analysis {
namespace {

// FFTW's planner is not thread-safe, while executing a plan on other arrays of the same
// alignment is: plans are made under one lock and kept for the life of the process.
std::mutex plannerLock;

fftw_plan planFor(size_t size)
{
  // Never freed, and so still reachable at exit, like the planner's own state.
  static auto* plans = new std::map<size_t, fftw_plan>;
  std::lock_guard lock(plannerLock);
  auto found = plans->find(size);
  if (found != plans->end()) return found->second;
  double* input = fftw_alloc_real(size);
  fftw_complex* output = fftw_alloc_complex(size / 2 + 1);
  // FFTW_ESTIMATE: the same plan, and so the same bits, on every run.
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(size), input, output, FFTW_ESTIMATE);
  fftw_free(input);
  fftw_free(output);
  if (!plan) throw std::bad_alloc();
  plans->emplace(size, plan);
  return plan;
}

} // namespace

PowerSpectrum::PowerSpectrum(size_t size) : frameSize(size), plan(planFor(size))
{
  std::lock_guard lock(plannerLock); // fftw_malloc shares the planner's bookkeeping
  input = fftw_alloc_real(size);
  output = fftw_alloc_complex(binCount());
}

PowerSpectrum::~PowerSpectrum()
{
  std::lock_guard lock(plannerLock);
  fftw_free(input);
  fftw_free(output);
}

void PowerSpectrum::compute(std::span<const double> frame, std::span<double> power)
{
  std::memcpy(input, frame.data(), frameSize * sizeof(double));
  auto* bins = static_cast<fftw_complex*>(output);
  fftw_execute_dft_r2c(plan, input, bins);
  for (size_t k = 0; k < binCount(); ++k) power[k] = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
}

std::vector<double> hannWindow(size_t size)
{
  std::vector<double> window(size);
  for (size_t i = 0; i < size; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size));
  return window;
}

} // namespace Analysis
