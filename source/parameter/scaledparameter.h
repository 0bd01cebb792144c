// Host parameter that converts between normalized values, plain values and text through a scale.
#pragma once

#include "pluginterfaces/base/ustring.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg::Vst {

// Reads a plain number from the start of a host's text, as "%lf" does: true only when a number
// was actually read. (The SDK's own scan reports success on Windows for any non-empty text.)
bool scanPlainNumber(const TChar* text, double& value);

// Formats a plain value with the given number of decimals into a host text buffer.
void formatPlainNumber(double plain, int32 precision, String128 text);

template <typename Scale> class ScaledParameter : public Parameter {
public:
  ScaledParameter(const TChar* title, ParamID tag, const TChar* units,
                  ParamValue defaultValueNormalized, int32 flags, const Scale& scale)
    : Parameter(title, tag, units, defaultValueNormalized, 0, flags, kRootUnitId, nullptr)
    , scale(scale)
  {
    precision = 16;
  }

  OBJ_METHODS(ScaledParameter, Parameter)

  void toString(ParamValue normalized, String128 text) const override
  {
    formatPlainNumber(toPlain(normalized), precision, text);
  }

  bool fromString(const TChar* text, ParamValue& normalized) const override
  {
    if (!scanPlainNumber(text, normalized)) return false;
    normalized = toNormalized(normalized);
    return true;
  }

  ParamValue toPlain(ParamValue normalized) const override { return scale.mapToPlain(normalized); }

  ParamValue toNormalized(ParamValue plain) const override { return scale.mapToNormalized(plain); }

private:
  const Scale& scale;
};

} // namespace Steinberg::Vst
