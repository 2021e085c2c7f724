#include "conversions.h"

#include "errors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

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

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long kLargestExactPower = 22;

// |value| of the digits int.frac × 10^exponent when one correctly rounded
// operation gives it: the digits form a whole number m ≤ 2^53 and the
// power of ten left over is exact (Clinger's fast path). Nothing otherwise.
std::optional<double> exactlyRounded(const char* text, std::size_t intStart, std::size_t intLength,
                                     std::size_t fracStart, std::size_t fracLength, long exponent)
{
    constexpr std::uint64_t kExactWhole = std::uint64_t{1} << 53;
    std::uint64_t m = 0;
    int significant = 0; // digits from the first non-zero one on
    const auto take = [&](std::size_t start, std::size_t length) {
        for (std::size_t i = start; i < start + length; ++i) {
            const int digit = text[i] - '0';
            if (significant != 0 || digit != 0) {
                // 19 digits always fit in 64 bits.
                if (++significant > 19)
                    return false;
                m = m * 10 + static_cast<std::uint64_t>(digit);
            }
        }
        return true;
    };
    if (!take(intStart, intLength) || !take(fracStart, fracLength))
        return std::nullopt;
    if (m == 0)
        return 0.0;
    if (m > kExactWhole)
        return std::nullopt;
    const long power = exponent - static_cast<long>(fracLength);
    if (power < -kLargestExactPower || power > kLargestExactPower)
        return std::nullopt;
    const double whole = static_cast<double>(m);
    return power < 0 ? whole / kExactPowersOfTen[-power] : whole * kExactPowersOfTen[power];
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
    if (!decimalSeparator.empty() && text.size() - pos >= decimalSeparator.size()
        && std::equal(decimalSeparator.begin(), decimalSeparator.end(), text.begin() + static_cast<std::ptrdiff_t>(pos))) {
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

    // The values a lab types ("0.00661", "12.5", "1.2E-3") have few digits
    // and a small exponent: their digits are an exact whole number below
    // 2^53, a power of ten up to 10^22 is exact as a double, and one IEEE
    // multiplication or division of the two is then correctly rounded, the
    // same double from_chars gives. Anything else takes the general path.
    if (const auto fast = exactlyRounded(text.data(), intStart, intLength, fracStart, fracLength, exponent))
        return negative ? -*fast : *fast;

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
