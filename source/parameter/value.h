// One parameter value with its range, default, host flags and stream form.
//
// The current value is a single word, read and written whole (relaxed atomics compile to plain
// moves): the processor's setState may run on another thread while the audio thread renders.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/funknown.h"
#include "public.sdk/source/vst/vstparameters.h"
#include "scale.h"

namespace Steinberg {

// Lets the table hold integer and real parameters in one array and delete them through this base,
// hence the virtual destructor. The setters of both implementations bring out-of-range input into
// the scale's range, so setting never leaves a value outside it.
struct ValueInterface {
  virtual ~ValueInterface() = default;
  virtual double getPlainValue() const = 0;
  virtual uint32_t getPlainInt() const = 0;
  virtual double getNormalizedValue() const = 0;
  virtual double getDefaultNormalized() const = 0;
  virtual void setPlainInt(uint32_t value) = 0;
  virtual void setPlainValue(double value) = 0;
  virtual void setNormalizedValue(double value) = 0;
  virtual tresult readState(IBStreamer& streamer) = 0;
  virtual tresult writeState(IBStreamer& streamer) = 0;
  virtual tresult registerParameter(Vst::ParameterContainer& container) = 0;
  virtual Vst::ParamID getParameterId() const = 0;
};

// Widens an ASCII key into the host's UTF-16 title.
void widenAscii(const char* ascii, Vst::String128 out);

// On/off and integer parameters, 0..max.
struct IntValue : public ValueInterface {
  const SomeDSP::IntScale<double>& scale;
  const double defaultNormalized;
  // Relaxed order covers this word alone: a reader may see one parameter's new value together with
  // another's old one.
  std::atomic<uint32_t> value;
  // Kept as a pointer, so the text must outlive the object; the table passes string literals.
  const char* const name;
  const char* const unit = nullptr;
  const int32 flags;
  const int32 id;

  // The default is stored unclamped and divided by max, so it has to lie in 0..max, and max must
  // not be 0.
  IntValue(uint32_t defaultPlain, const SomeDSP::IntScale<double>& scale, const char* name,
           int32 flags, int32 id)
    : scale(scale)
    , defaultNormalized(double(defaultPlain) / double(scale.max))
    , value(defaultPlain)
    , name(name)
    , flags(flags)
    , id(id)
  {
  }

  double getPlainValue() const override { return double(load()); }
  uint32_t getPlainInt() const override { return load(); }
  // Dividing by max, not max + 1, puts the top integer at exactly 1. mapToPlain undoes it: a
  // toggle at 1 gives 1.0, then 2 * 1.0 = 2, capped to 1.
  double getNormalizedValue() const override { return double(load()) / double(scale.max); }
  double getDefaultNormalized() const override { return defaultNormalized; }

  void setPlainInt(uint32_t v) override { store(v < scale.max ? v : scale.max); }

  void setPlainValue(double x) override
  {
    // Truncation toward zero, then clamping; NaN takes the lower end like any value below 0.
    if (!(x >= 0.0)) return store(0);
    // Tested before the cast, since converting a double too large for uint32_t is undefined
    // behaviour.
    if (x >= double(scale.max)) return store(scale.max);
    store(uint32_t(x));
  }

  // Toggles switch at the midpoint: 0.49 gives 0.98, truncated to 0, while 0.5 gives 1.
  void setNormalizedValue(double n) override { store(scale.mapToPlain(n)); }

  tresult readState(IBStreamer& streamer) override
  {
    uint32 v;
    if (!streamer.readInt32u(v)) return kResultFalse;
    // Goes through the clamp, so a stored 7 for a toggle loads as 1.
    setPlainInt(v);
    return kResultOk;
  }

  tresult writeState(IBStreamer& streamer) override
  {
    return streamer.writeInt32u(load()) ? kResultOk : kResultFalse;
  }

  tresult registerParameter(Vst::ParameterContainer& container) override;

  Vst::ParamID getParameterId() const override { return Vst::ParamID(id); }

private:
  uint32_t load() const { return value.load(std::memory_order_relaxed); }
  void store(uint32_t v) { value.store(v, std::memory_order_relaxed); }
};

// Real-valued parameters on a linear or power-curve scale.
template <typename Scale> struct FloatValue : public ValueInterface {
  const double defaultNormalized;
  std::atomic<double> value;
  const Scale& scale;
  const char* const name;
  const char* const unit = nullptr;
  const int32 flags;
  const int32 id;

  // In the initializers, scale means the argument, not the member. That matters because value is
  // declared before scale and is therefore initialized while the member reference is still
  // unbound.
  FloatValue(double defaultNormalized, const Scale& scale, const char* name, int32 flags, int32 id)
    : defaultNormalized(defaultNormalized)
    , value(scale.mapToPlain(defaultNormalized))
    , scale(scale)
    , name(name)
    , flags(flags)
    , id(id)
  {
  }

  double getPlainValue() const override { return load(); }
  // Drops the fraction, so 0.75 gives 0. The cast is well defined because the table's scales lie
  // within 0..40.
  uint32_t getPlainInt() const override { return uint32_t(load()); }
  double getNormalizedValue() const override { return scale.mapToNormalized(load()); }
  double getDefaultNormalized() const override { return defaultNormalized; }

  void setPlainInt(uint32_t v) override { store(clampToRange(double(v))); }

  // NaN fails both comparisons in clampToRange and would pass straight through, so it is caught
  // here.
  void setPlainValue(double x) override { store(std::isnan(x) ? scale.min : clampToRange(x)); }

  void setNormalizedValue(double n) override
  {
    double clamped = std::isnan(n) ? 0.0 : n < 0.0 ? 0.0 : n > 1.0 ? 1.0 : n;
    store(scale.mapToPlain(clamped));
  }

  tresult readState(IBStreamer& streamer) override
  {
    double n;
    if (!streamer.readDouble(n)) return kResultFalse;
    setNormalizedValue(n);
    return kResultOk;
  }

  // The stream holds the normalized position, unlike IntValue's plain integer, so changing a
  // scale's range or power changes what saved states mean. On a LogScale the position is
  // recomputed with the inverse power and may differ in its last bits from the one set.
  tresult writeState(IBStreamer& streamer) override
  {
    return streamer.writeDouble(getNormalizedValue()) ? kResultOk : kResultFalse;
  }

  tresult registerParameter(Vst::ParameterContainer& container) override;

  Vst::ParamID getParameterId() const override { return Vst::ParamID(id); }

private:
  double clampToRange(double x) const { return x < scale.min ? scale.min : x > scale.max ? scale.max : x; }
  double load() const { return value.load(std::memory_order_relaxed); }
  void store(double v) { value.store(v, std::memory_order_relaxed); }
};

} // namespace Steinberg
