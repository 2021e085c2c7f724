// The validation analysis as one line of JSON for limdet-calc --analysis
// --json: numbers as the shortest text that reads back as the same double,
// null where a test does not apply.
#pragma once

#include "core/validation_analysis.h"

#include <string>

namespace limdet {

// The object's members without its braces, so a caller may put the file's
// name first.
std::string analysisJsonMembers(const ValidationAnalysis& analysis);

// The shortest round-trip text of a double; null when it is not finite.
std::string shortestJsonNumber(double value);

} // namespace limdet
