#include "core/conversions.h"

#include "core/errors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace limdet {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipBlanks(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

// The text as the message shows it. A NUL byte (from a file or a paste)
// would end the message where it stands, since error texts travel as C
// strings: it is written as the two characters \0, which every code page
// shows.
std::string visible(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

[[noreturn]] void notInteger(const std::string& text)
{
    throw ConversionError("'" + visible(text) + "' is not a valid integer value");
}

[[noreturn]] void notReal(const std::string& text)
{
    throw ConversionError("'" + visible(text) + "' is not a valid floating point value");
}

} // namespace

std::int32_t toWholeNumber(const std::string& text)
{
    std::size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsStart = pos;
    std::int64_t magnitude = 0;
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    while (pos < text.size() && isDigit(text[pos])) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > limit)
            notInteger(text);
        ++pos;
    }
    if (pos == digitsStart)
        notInteger(text);
    pos = skipBlanks(text, pos);
    if (pos != text.size())
        notInteger(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

double toReal(const std::string& text, const std::string& decimalSeparator)
{
    // Rebuild the number in a plain form ("-123.45e-6") and let from_chars,
    // which ignores the C locale, round it to the nearest double. The
    // digits are only located here and copied once, into `plain`.
    std::size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t intStart = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    const std::size_t intLength = pos - intStart;
    std::size_t fracStart = pos, fracLength = 0;
    if (!decimalSeparator.empty() && text.compare(pos, decimalSeparator.size(), decimalSeparator) == 0) {
        pos += decimalSeparator.size();
        fracStart = pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        fracLength = pos - fracStart;
    }
    if (intLength == 0 && fracLength == 0)
        notReal(text);

    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool expNegative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            expNegative = text[pos] == '-';
            ++pos;
        }
        const std::size_t expStart = pos;
        while (pos < text.size() && isDigit(text[pos])) {
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos == expStart)
            notReal(text);
        if (expNegative)
            exponent = -exponent;
    }
    pos = skipBlanks(text, pos);
    if (pos != text.size())
        notReal(text);

    // On the stack for any number of sensible length.
    char shortPlain[64];
    std::string longPlain;
    char* plain = shortPlain;
    const std::size_t plainCapacity = intLength + fracLength + 24;
    if (plainCapacity > sizeof shortPlain) {
        longPlain.resize(plainCapacity);
        plain = longPlain.data();
    }
    char* out = plain;
    if (intLength == 0)
        *out++ = '0';
    else
        out = std::copy_n(text.data() + intStart, intLength, out);
    if (fracLength != 0) {
        *out++ = '.';
        out = std::copy_n(text.data() + fracStart, fracLength, out);
    }
    *out++ = 'e';
    out = std::to_chars(out, plain + plainCapacity, exponent).ptr;

    double value = 0.0;
    const auto [end, ec] = std::from_chars(plain, out, value, std::chars_format::general);
    if (end != out)
        notReal(text);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double is an error; too small is zero, as the
        // floating-point unit treats underflow.
        const std::string digits = text.substr(intStart, intLength) + text.substr(fracStart, fracLength);
        const std::size_t firstNonZero = digits.find_first_not_of('0');
        if (firstNonZero != std::string::npos) {
            const long magnitude = static_cast<long>(intLength) - static_cast<long>(firstNonZero) + exponent;
            if (magnitude > 0)
                notReal(text);
        }
        value = 0.0;
    } else if (ec != std::errc()) {
        notReal(text);
    }
    return negative ? -value : value;
}

} // namespace limdet
