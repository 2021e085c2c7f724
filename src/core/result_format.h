// The number format of every result shown or printed, and the 20 lines of
// the results window.
#pragma once

#include "core/detection.h"

#include <string>
#include <vector>

namespace limdet {

constexpr int kSlopePrecision = 8;   // slope, its limits, determination coefficient
constexpr int kDefaultPrecision = 6; // every other value

// General format with `precision` significant digits: the value's 18-digit
// decimal expansion rounded half up, fixed notation for 0.0001 <= |v| < 10^P,
// otherwise scientific ("1.23E-5", no plus sign); "INF", "NAN".
std::string formatResult(double value, int precision, const std::string& decimalSeparator);

// The 20 lines of the results window (line 1 first).
std::vector<std::string> resultsWindowLines(const DetectionResult& result, const std::string& units,
                                            const std::string& decimalSeparator);

// The same lines appended to `text`, each ended by "\n".
void appendResultsWindowText(std::string& text, const DetectionResult& result, const std::string& units,
                             const std::string& decimalSeparator);

} // namespace limdet
