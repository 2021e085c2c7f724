// The two text-to-number conversions used by every consumer of a study.
// They follow the regional decimal separator, which the caller passes in
// (the desktop program takes it from the system's regional settings).
#pragma once

#include <cstdint>
#include <string>

namespace limdet {

// Whole number: optional blanks, optional sign, decimal digits, optional
// blanks, within 32 bits. Throws ConversionError
// "'<text>' is not a valid integer value", with a NUL byte of the text
// shown as \0 (backslash, zero), in both messages.
std::int32_t toWholeNumber(const std::string& text);

// Real: optional blanks, optional sign, digits with at most one decimal
// separator (the regional one only), optional exponent (E or e, optional
// sign, digits), optional blanks. Throws ConversionError
// "'<text>' is not a valid floating point value", also when the value lies
// beyond the range of a double.
double toReal(const std::string& text, const std::string& decimalSeparator);

} // namespace limdet
