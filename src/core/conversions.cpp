#include "core/conversions.h"

#include "core/errors.h"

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

// The digits of a number read as one whole number m, as long as they
// surely fit: up to 19 digits in all, leading zeros included, always fit in
// 64 bits. Longer numbers are left to the general path.
struct WholeDigits {
    std::uint64_t m = 0;
    std::size_t count = 0;

    // Reads the digits from `p` on; returns the first byte that is not one.
    const char* read(const char* p, const char* end)
    {
        const char* const start = p;
        for (; p != end && isDigit(*p); ++p)
            m = m * 10 + static_cast<std::uint64_t>(*p - '0'); // wraps harmlessly past 19 digits
        count += static_cast<std::size_t>(p - start);
        return p;
    }
    bool exact() const { return count <= 19; }
};

// |value| of the digits m × 10^power when one correctly rounded operation
// gives it: m ≤ 2^53 and the power of ten is exact (Clinger's fast path).
// Nothing otherwise.
std::optional<double> exactlyRounded(const WholeDigits& digits, long power)
{
    constexpr std::uint64_t kExactWhole = std::uint64_t{1} << 53;
    if (!digits.exact())
        return std::nullopt;
    if (digits.m == 0)
        return 0.0;
    if (digits.m > kExactWhole || power < -kLargestExactPower || power > kLargestExactPower)
        return std::nullopt;
    const double whole = static_cast<double>(digits.m);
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
    // The number is located in one pass, its digits read as they pass.
    // Short ones are converted exactly from there; any other is rebuilt in
    // a plain form ("-123.45e-6") for from_chars, which ignores the C
    // locale, to round to the nearest double.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    WholeDigits digits;
    const std::size_t intStart = static_cast<std::size_t>(p - begin);
    p = digits.read(p, end);
    const std::size_t intLength = static_cast<std::size_t>(p - begin) - intStart;
    std::size_t fracStart = static_cast<std::size_t>(p - begin), fracLength = 0;
    const std::size_t separatorSize = decimalSeparator.size();
    if (separatorSize != 0 && static_cast<std::size_t>(end - p) >= separatorSize &&
        std::equal(p, p + separatorSize, decimalSeparator.data())) {
        p += separatorSize;
        fracStart = static_cast<std::size_t>(p - begin);
        p = digits.read(p, end);
        fracLength = static_cast<std::size_t>(p - begin) - fracStart;
    }
    if (intLength == 0 && fracLength == 0)
        notReal(text);

    long exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool expNegative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        const char* const expStart = p;
        for (; p != end && isDigit(*p); ++p) {
            if (exponent < 1000000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (p == expStart)
            notReal(text);
        if (expNegative)
            exponent = -exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        notReal(text);

    // The values a lab types ("0.00661", "12.5", "1.2E-3") have few digits
    // and a small exponent: their digits are an exact whole number below
    // 2^53, a power of ten up to 10^22 is exact as a double, and one IEEE
    // multiplication or division of the two is then correctly rounded, the
    // same double from_chars gives. Anything else takes the general path.
    if (const auto fast = exactlyRounded(digits, exponent - static_cast<long>(fracLength)))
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
    const auto [parsedTo, ec] = std::from_chars(plain, out, value, std::chars_format::general);
    if (parsedTo != out)
        notReal(text);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double is an error; too small is zero, as the
        // floating-point unit treats underflow.
        const std::string allDigits = text.substr(intStart, intLength) + text.substr(fracStart, fracLength);
        const std::size_t firstNonZero = allDigits.find_first_not_of('0');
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
