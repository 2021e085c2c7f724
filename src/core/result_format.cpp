#include "core/result_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace limdet {

namespace {

// Digits carried by the decimal expansion the rounding starts from.
constexpr int kExpansionDigits = 18;

// The significant digits of |value| (no trailing zeros, first digit not 0)
// and the exponent E with |value| = 0.d1d2...dk x 10^E, rounded half up at
// digit `precision` of the 18-digit expansion. `value` is finite, not zero.
void roundedDigits(double value, int precision, std::string& digits, int& exponent)
{
    // "%.17e" gives d.ddddddddddddddddde±x: exactly 18 significant digits.
    // The decimal point is taken from the C locale, so it is skipped by kind
    // rather than by position.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    digits.clear();
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
    }
    exponent = std::atoi(*p == 'e' ? p + 1 : p) + 1;

    if (precision < kExpansionDigits) {
        const bool roundUp = digits[precision] >= '5';
        digits.resize(precision);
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
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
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

    std::string digits;
    int exponent = 0;
    roundedDigits(value, precision, digits, exponent);
    const int k = static_cast<int>(digits.size());

    if (exponent >= -3 && exponent <= precision) {
        // Fixed notation: 0.0001 <= |value| < 10^P after rounding.
        if (exponent <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (k <= exponent) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent - k), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(exponent));
            text += decimalSeparator;
            text.append(digits, static_cast<std::size_t>(exponent), std::string::npos);
        }
        return text;
    }

    // Scientific notation: d1[.d2...dk]E[-]n, never a plus sign.
    text += digits[0];
    if (k > 1) {
        text += decimalSeparator;
        text.append(digits, 1, std::string::npos);
    }
    text += 'E';
    text += std::to_string(exponent - 1); // to_string writes the minus sign only
    return text;
}

std::vector<std::string> resultsWindowLines(const DetectionResult& result, const std::string& units,
                                            const std::string& decimalSeparator)
{
    const auto p6 = [&](double value) { return formatResult(value, kDefaultPrecision, decimalSeparator); };
    const auto p8 = [&](double value) { return formatResult(value, kSlopePrecision, decimalSeparator); };

    return {
        "",
        "VARIABILIDAD \"Blancos\"",
        "PROMEDIO ARITMÉTICO DE LOS BLANCOS = " + p6(result.blankMean),
        "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = " + p6(result.blankSD),
        "PENDIENTE = " + p8(result.slope),
        "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = " + p8(result.slopeUpper),
        "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = " + p8(result.slopeLower),
        "",
        "ORDENADA AL ORIGEN = " + p6(result.intercept),
        "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = " + p6(result.interceptUpper),
        "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = " + p6(result.interceptLower),
        "",
        "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = " + p6(result.regressionSD),
        "COEFICIENTE DE VARIACIÓN = " + p6(result.variationCoeff),
        "COEFICIENTE DE DETERMINACIÓN = " + p8(result.determinationCoeff),
        "",
        // The units follow a blank even when the units field is empty.
        "LÍMITE DE DETECCIÓN \"Blancos\" = " + p6(result.detectionLimit) + " " + units,
        "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = " + p6(result.quantificationLimit) + " " + units,
        "",
        "",
    };
}

} // namespace limdet
