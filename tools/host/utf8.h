// UTF-8 text: encoding one code point, and checking text from files.
#pragma once

#include <string>

namespace VstHost {

// Appends the UTF-8 form of code, a Unicode scalar value.
void appendUtf8(std::string& out, char32_t code);

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string& text);

} // namespace VstHost
