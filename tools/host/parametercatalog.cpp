/*
 * Turns an edit controller's parameter list into records in user units and converts values both
 * ways. The constructor reads the list once and decides for each parameter whether the
 * controller's own plain values serve or its steps are counted instead; toNormalized and toPlain
 * then follow that decision.
 */
#include "parametercatalog.h"

#include "utf8.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VstHost {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string toUtf8(const TChar* text, size_t capacity)
{
  std::string result;
  for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
    char32_t code = static_cast<char16_t>(text[i]);
    bool pairs = code >= 0xD800 && code < 0xDC00 && i + 1 < capacity;
    char32_t low = pairs ? static_cast<char16_t>(text[i + 1]) : 0;
    if (pairs && low >= 0xDC00 && low < 0xE000) {
      // The two halves carry 10 bits each: D83D DE00 becomes 10000 + F400 + 200 = 1F600, all in
      // hex.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    appendUtf8(result, code);
  }
  return result;
}

bool ParameterDescription::accepts(double plain) const
{
  // NaN makes both range comparisons false, so without isfinite it would count as inside the
  // range.
  if (!std::isfinite(plain) || plain < minimum || plain > maximum)
    return false;
  return !stepped() || plain == std::floor(plain);
}

ParameterCatalog::ParameterCatalog(IEditController& editController) : controller(editController)
{
  for (int32 index = 0; index < controller.getParameterCount(); ++index) {
    ParameterInfo info{};
    if (controller.getParameterInfo(index, info) != kResultOk)
      continue;
    ParameterDescription parameter;
    parameter.id = info.id;
    parameter.key = toUtf8(info.title, sizeof(info.title) / sizeof(info.title[0]));
    parameter.stepCount = info.stepCount;
    parameter.flags = info.flags;
    parameter.minimum = controller.normalizedParamToPlain(info.id, 0.0);
    parameter.maximum = controller.normalizedParamToPlain(info.id, 1.0);
    // A stepped parameter whose plain range does not span its steps reports plain = normalized;
    // a user counts its steps instead, the way VST 3 spaces them over the normalized range.
    parameter.plainIsStepIndex = parameter.stepped() && parameter.maximum - parameter.minimum != info.stepCount;
    if (parameter.plainIsStepIndex) {
      parameter.minimum = 0;
      parameter.maximum = info.stepCount;
    }
    // A controller may map normalized 0 to the larger plain value; accepts needs the bounds in
    // order.
    if (parameter.minimum > parameter.maximum)
      std::swap(parameter.minimum, parameter.maximum);
    // Needs plainIsStepIndex settled, since toPlain branches on it.
    parameter.defaultPlain = toPlain(parameter, info.defaultNormalizedValue);
    parameters.push_back(parameter);
  }
}

const ParameterDescription* ParameterCatalog::find(std::string_view key) const
{
  // With equal titles the first parameter wins.
  auto found = std::find_if(parameters.begin(), parameters.end(),
                            [key](const ParameterDescription& parameter) { return parameter.key == key; });
  return found == parameters.end() ? nullptr : &*found;
}

std::string ParameterCatalog::keyList() const
{
  std::string list;
  for (const auto& parameter : parameters)
    list += (list.empty() ? "" : ", ") + parameter.key;
  return list;
}

double ParameterCatalog::toNormalized(const ParameterDescription& parameter, double plain) const
{
  // With a stepCount of 3, step 2 becomes 2 / 3 = 0.667.
  if (parameter.plainIsStepIndex)
    return plain / parameter.stepCount;
  return controller.plainParamToNormalized(parameter.id, plain);
}

double ParameterCatalog::toPlain(const ParameterDescription& parameter, double normalized) const
{
  // With a stepCount of 3, 0.667 * 4 = 2.67 gives step 2 again; normalized 1.0 would give 4, so
  // the result is capped at 3.
  if (parameter.plainIsStepIndex)
    return std::min<double>(parameter.stepCount, std::floor(normalized * (parameter.stepCount + 1)));
  return controller.normalizedParamToPlain(parameter.id, normalized);
}

} // namespace VstHost
