// The one error type of the host library: a message that says what went wrong and what is allowed.
#pragma once

#include <stdexcept>
#include <string>

namespace VstHost {

struct HostError : std::runtime_error {
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace VstHost
