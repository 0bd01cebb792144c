// Mappings between the host's normalized [0, 1] values and plain parameter values.
#pragma once

#include <cmath>
#include <cstdint>

namespace SomeDSP {

// Straight line from min at 0 to max at 1.
template <typename T> struct LinearScale {
  T span;
  T min;
  T max;

  constexpr LinearScale(T min, T max) : span(max - min), min(min), max(max) {}

  // Normalized in, plain out; the output is clamped (NaN gives min).
  T mapToPlain(T normalized) const
  {
    T plain = normalized * span + min;
    if (plain < min || std::isnan(plain)) return min;
    return plain < max ? plain : max;
  }

  // Plain in, normalized out, clamped to [0, 1] (NaN gives 0).
  T mapToNormalized(T plain) const
  {
    T ratio = (plain - min) / span;
    if (ratio < T(0) || std::isnan(ratio)) return T(0);
    return ratio < T(1) ? ratio : T(1);
  }
};

// Power curve, plain = n^power * span + min, named for its log-like feel on a knob.
template <typename T> struct LogScale {
  T span;
  T power;
  T inversePower;
  T min;
  T max;

  // The curve through (anchorNormalized, anchorPlain).
  LogScale(T min, T max, T anchorNormalized, T anchorPlain)
    : LogScale(min, max, std::log((anchorPlain - min) / (max - min)) / std::log(anchorNormalized), 0)
  {
  }

  // The curve with an exponent given to full precision, so that every platform's scale is the same
  // whatever its log() rounds to.
  static LogScale withPower(T min, T max, T power) { return LogScale(min, max, power, 0); }

  // Normalized in, plain out; below 0 or NaN gives min, above 1 gives max.
  T mapToPlain(T normalized) const
  {
    if (normalized < T(0) || std::isnan(normalized)) return min;
    if (normalized > T(1)) return max;
    return std::pow(normalized, power) * span + min;
  }

  // Plain in, normalized out; below min or NaN gives 0, above max gives 1.
  T mapToNormalized(T plain) const
  {
    if (plain < min || std::isnan(plain)) return T(0);
    if (plain > max) return T(1);
    return std::pow((plain - min) / span, inversePower);
  }

private:
  LogScale(T min, T max, T power, int)
    : span(max - min), power(power), inversePower(T(1) / power), min(min), max(max)
  {
  }
};

// Integers 0..max, each owning an equal share of the normalized range.
template <typename T> struct IntScale {
  uint32_t max;

  constexpr explicit IntScale(uint32_t max) : max(max) {}

  // Normalized in (clamped, NaN counts as 0), integer out.
  uint32_t mapToPlain(T normalized) const
  {
    T clamped = std::isnan(normalized) ? T(0)
      : normalized < T(0)              ? T(0)
      : normalized > T(1)              ? T(1)
                                       : normalized;
    T plain = (T(max) + T(1)) * clamped;
    return plain < T(max) ? uint32_t(plain) : max;
  }

  T mapToNormalized(T plain) const { return plain / T(max); }

  T getMax() const { return T(max); }
};

} // namespace SomeDSP
