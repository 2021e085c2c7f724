// The validation analysis as one line of JSON for limdet-calc --analysis
// --json: numbers as the shortest text that reads back as the same double,
// null where a test does not apply.
#pragma once

#include "core/validation_analysis.h"

#include <string>
#include <vector>

namespace limdet {

struct AnalysisReport;

// The object's members without its braces, so a caller may put the file's
// name first.
std::string analysisJsonMembers(const ValidationAnalysis& analysis);

// The report's numbers, then "decimalSeparator" (the separator the file
// was read with) and "warnings" only where they have something to say, so
// that the objects of ordinary studies keep their members.
std::string analysisJsonMembers(const AnalysisReport& report);

// Bytes as a JSON string; a byte that is not part of well-formed UTF-8
// becomes U+FFFD, so the text stays valid JSON.
std::string jsonString(const std::string& bytes);
std::string jsonStrings(const std::vector<std::string>& texts);

// The shortest round-trip text of a double; null when it is not finite.
std::string shortestJsonNumber(double value);

} // namespace limdet
