// The parameters a controller publishes, described in the units a user types: key (the title),
// plain range, whether only whole steps are allowed, and the conversion to normalized values.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <string_view>
#include <vector>

namespace VstHost {

struct ParameterDescription {
  Steinberg::Vst::ParamID id = 0;
  std::string key;                      // the parameter's title
  Steinberg::int32 stepCount = 0;       // 0: continuous; 1: on/off; more: that many steps
  Steinberg::int32 flags = 0;           // ParameterInfo flags
  double minimum = 0;                   // plain value at normalized 0
  double maximum = 1;                   // plain value at normalized 1
  double defaultPlain = 0;
  // Stepped parameters whose controller reports plain = normalized are given in steps 0..stepCount.
  bool plainIsStepIndex = false;

  bool stepped() const { return stepCount > 0; }
  // Whether plain is a value this parameter takes: inside the range, and whole when stepped.
  bool accepts(double plain) const;
};

class ParameterCatalog {
public:
  // Reads every parameter of controller, which must outlive the catalog.
  explicit ParameterCatalog(Steinberg::Vst::IEditController& controller);

  const std::vector<ParameterDescription>& all() const { return parameters; }
  // The parameter with this key, or null.
  const ParameterDescription* find(std::string_view key) const;
  // The keys in the controller's order, comma-separated.
  std::string keyList() const;

  // The normalized value of an accepted plain value.
  double toNormalized(const ParameterDescription& parameter, double plain) const;
  // The plain value of a normalized value.
  double toPlain(const ParameterDescription& parameter, double normalized) const;

private:
  Steinberg::Vst::IEditController& controller;
  std::vector<ParameterDescription> parameters;
};

// UTF-8 form of a UTF-16 text that ends at its terminator or at capacity.
std::string toUtf8(const Steinberg::Vst::TChar* text, size_t capacity);

} // namespace VstHost
