#include "core/result_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace limdet {

namespace {

// Digits carried by the decimal expansion the rounding starts from.
constexpr int kExpansionDigits = 18;

// The digits and exponent of a number in scientific notation as to_chars
// writes it ("d.ddde-x"): `digits` receives the digits, the exponent E
// gives the number as 0.d1d2...dk x 10^E. Returns k.
int scientificDigits(const char* text, const char* end, char* digits, int& exponent)
{
    int k = 0;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[k++] = *p;
    }
    // The exponent: 'e', a sign, two or three digits.
    int power = 0;
    bool negativePower = false;
    if (p != end) {
        ++p;
        if (p != end && (*p == '-' || *p == '+'))
            negativePower = *p++ == '-';
        for (; p != end; ++p)
            power = power * 10 + (*p - '0');
    }
    exponent = (negativePower ? -power : power) + 1;
    return k;
}

// The shortest digits that read back as |value| (Ryu's, through to_chars),
// rounded at digit `precision`, give the same digits as the 18-digit
// expansion rounded there whenever they do not end in a 5 right after that
// digit, for a normal double and up to 15 digits. The two differ by less
// than one unit in the double's last place, about 10^-16 of the value, and
// neither lies on the halfway point T between two numbers of `precision`
// digits: the shortest digits read back exactly on T only when they are T
// itself, and the expansion of 18 digits can reach T only from a value
// within 10^-18 of it, for which T would read back and be the shortest. So
// both lie on the same side of T, and when they need no rounding the
// expansion rounds back to them. Nothing when they cannot tell.
std::optional<int> shortestRoundedDigits(double value, int precision, char* digits, int& exponent)
{
    constexpr int kLargestShortcutPrecision = 15;
    if (precision > kLargestShortcutPrecision || std::fabs(value) < std::numeric_limits<double>::min())
        return std::nullopt;
    char buffer[32];
    const char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const int k = scientificDigits(buffer, end, digits, exponent);
    if (k == precision + 1 && digits[precision] == '5')
        return std::nullopt;
    return k;
}

// Rounds the k digits half up at digit `precision` (carrying into the
// exponent when 99...9 becomes 100...0) and drops trailing zeros; returns
// the number of digits left.
int roundHalfUp(char* digits, int k, int precision, int& exponent)
{
    if (precision < k) {
        const bool roundUp = digits[precision] >= '5';
        k = precision;
        if (roundUp) {
            int i = precision - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                // 99...9 carried over into a new leading digit.
                digits[0] = '1';
                for (int j = 1; j < k; ++j)
                    digits[j] = '0';
                ++exponent;
            }
        }
    }
    while (k > 0 && digits[k - 1] == '0')
        --k;
    return k;
}

// The significant digits of |value| (no trailing zeros, first digit not 0)
// and the exponent E with |value| = 0.d1d2...dk x 10^E, rounded half up at
// digit `precision` of the 18-digit expansion. `value` is finite, not zero.
// `digits` has room for kExpansionDigits; returns k.
int roundedDigits(double value, int precision, char* digits, int& exponent)
{
    if (const auto k = shortestRoundedDigits(value, precision, digits, exponent))
        return roundHalfUp(digits, *k, precision, exponent);
    // Scientific with 17 decimals gives d.ddddddddddddddddde±x: exactly 18
    // significant digits, the same text as printf's "%.17e" (correctly
    // rounded), without the C locale's decimal point.
    char buffer[64];
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                          std::chars_format::scientific, kExpansionDigits - 1)
                                .ptr;
    const int k = scientificDigits(buffer, end, digits, exponent);
    return roundHalfUp(digits, k, precision, exponent);
}

} // namespace

std::string formatResult(double value, int precision, const std::string& decimalSeparator)
{
    precision = std::clamp(precision, 1, kExpansionDigits);

    if (value == 0)
        return "0"; // negative zero too

    // The sign comes first, also before INF and NAN.
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return text + "INF";
    if (std::isnan(value))
        return text + "NAN";

    char digits[kExpansionDigits];
    int exponent = 0;
    const int k = roundedDigits(value, precision, digits, exponent);

    if (exponent >= -3 && exponent <= precision) {
        // Fixed notation: 0.0001 <= |value| < 10^P after rounding.
        if (exponent <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text.append(digits, static_cast<std::size_t>(k));
        } else if (k <= exponent) {
            text.append(digits, static_cast<std::size_t>(k));
            text.append(static_cast<std::size_t>(exponent - k), '0');
        } else {
            text.append(digits, static_cast<std::size_t>(exponent));
            text += decimalSeparator;
            text.append(digits + exponent, static_cast<std::size_t>(k - exponent));
        }
        return text;
    }

    // Scientific notation: d1[.d2...dk]E[-]n, never a plus sign.
    text += digits[0];
    if (k > 1) {
        text += decimalSeparator;
        text.append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    text += 'E';
    char power[8];
    text.append(power, std::to_chars(power, power + sizeof power, exponent - 1).ptr); // minus sign only
    return text;
}

namespace {

// Hands the 20 lines of the results window to `line(prefix, value, units)`:
// the line is prefix + value (+ " " + units when `units` is given).
template <typename Line>
void writeResultsWindow(const DetectionResult& result, const std::string& units, const std::string& separator,
                        Line line)
{
    const auto p6 = [&](double value) { return formatResult(value, kDefaultPrecision, separator); };
    const auto p8 = [&](double value) { return formatResult(value, kSlopePrecision, separator); };
    const std::string none;

    line("", none, nullptr);
    line("VARIABILIDAD \"Blancos\"", none, nullptr);
    line("PROMEDIO ARITMÉTICO DE LOS BLANCOS = ", p6(result.blankMean), nullptr);
    line("DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = ", p6(result.blankSD), nullptr);
    line("PENDIENTE = ", p8(result.slope), nullptr);
    line("LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = ", p8(result.slopeUpper), nullptr);
    line("LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = ", p8(result.slopeLower), nullptr);
    line("", none, nullptr);
    line("ORDENADA AL ORIGEN = ", p6(result.intercept), nullptr);
    line("LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = ", p6(result.interceptUpper), nullptr);
    line("LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = ", p6(result.interceptLower), nullptr);
    line("", none, nullptr);
    line("DESVIACIÓN ESTÁNDAR DE REGRESIÓN = ", p6(result.regressionSD), nullptr);
    line("COEFICIENTE DE VARIACIÓN = ", p6(result.variationCoeff), nullptr);
    line("COEFICIENTE DE DETERMINACIÓN = ", p8(result.determinationCoeff), nullptr);
    line("", none, nullptr);
    // The units follow a blank even when the units field is empty.
    line("LÍMITE DE DETECCIÓN \"Blancos\" = ", p6(result.detectionLimit), &units);
    line("LÍMITE DE CUANTIFICACIÓN \"Blancos\" = ", p6(result.quantificationLimit), &units);
    line("", none, nullptr);
    line("", none, nullptr);
}

} // namespace

std::vector<std::string> resultsWindowLines(const DetectionResult& result, const std::string& units,
                                            const std::string& decimalSeparator)
{
    std::vector<std::string> lines;
    lines.reserve(20);
    writeResultsWindow(result, units, decimalSeparator,
                       [&lines](const char* prefix, const std::string& value, const std::string* unitsAfter) {
                           std::string& line = lines.emplace_back(prefix);
                           line += value;
                           if (unitsAfter) {
                               line += ' ';
                               line += *unitsAfter;
                           }
                       });
    return lines;
}

void appendResultsWindowText(std::string& text, const DetectionResult& result, const std::string& units,
                             const std::string& decimalSeparator)
{
    writeResultsWindow(result, units, decimalSeparator,
                       [&text](const char* prefix, const std::string& value, const std::string* unitsAfter) {
                           text += prefix;
                           text += value;
                           if (unitsAfter) {
                               text += ' ';
                               text += *unitsAfter;
                           }
                           text += '\n';
                       });
}

} // namespace limdet
