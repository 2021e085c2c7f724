// The text of the report window: the whole study as typed, then the
// computed results.
#pragma once

#include "core/detection.h"
#include "core/study.h"

#include <functional>
#include <string>

namespace limdet {

// Appends the report lines one at a time to `appendLine`, running
// ComputeDetection into `result` before the result lines. On a count that
// does not convert, a count no study can hold (StudyError with the
// completeness check's message) or a calculation fault it throws after the
// lines appended so far, so a window keeps the study part.
void buildReport(const StudyView& study, const std::string& decimalSeparator, DetectionResult& result,
                 const std::function<void(const std::string&)>& appendLine);

// The same for a study whose numbers are read with `readingSeparator` (the
// one its file uses) and whose results are written with `shownSeparator`.
void buildReport(const StudyView& study, const std::string& readingSeparator, const std::string& shownSeparator,
                 DetectionResult& result, const std::function<void(const std::string&)>& appendLine);

} // namespace limdet
