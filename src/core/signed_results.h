// The results of a study as an electronic signature covers them: every
// number of the results window and of the validation analysis, computed
// from the study file's bytes and written with the decimal point whatever
// the locale, as one canonical text (docs/archive.md, "Signatures"). The
// same bytes give the same text on every PC that runs this version.
#pragma once

#include "core/program_version.h"

#include <string>

namespace limdet {

// "limdet-results-1", then the 20 lines of the results window, then the
// validation analysis as limdet-calc --analysis writes it, each line ended
// by "\n". Throws (StudyError, ConversionError, FloatingPointError, …) with
// the calculation's message when the study cannot be read or computed.
std::string canonicalResultsText(const std::string& studyFileBytes);

} // namespace limdet
