// Notes that go with results the calculation gives without a fault but
// that mean less than they seem. Every channel of a command takes its
// notes from the one function of that command: the results and report
// windows and limdet-calc's results, report and JSON from detectionNotes,
// the validation analysis (its window, its text and limdet-calc --analysis)
// from analysisWarnings (core/validation_report.h).
#pragma once

#include "core/detection.h"

#include <string>
#include <vector>

namespace limdet {

// One sentence each, in this order, none for ordinary results:
//  - a negative slope: the limits computed with it have no meaning;
//  - blanks without scatter at the data's resolution (standard deviation
//    0): the limits by the blanks cannot be determined; the residual and
//    intercept approaches of the validation analysis can.
std::vector<std::string> detectionNotes(const DetectionResult& result, const std::string& decimalSeparator);

// The note on a negative slope alone, as every channel words it.
std::string negativeSlopeNote(double slope, const std::string& decimalSeparator);

} // namespace limdet
