// The validation analysis in words: the names of the three approaches as an
// auditor knows them, the verdicts of the linearity and outlier tests in a
// plain sentence, and the warnings; the analysis report
// (core/analysis_report.h) is made of them.
#pragma once

#include "core/validation_analysis.h"

#include <string>
#include <vector>

namespace limdet {

struct SigmaApproach {
    const char* name;             // as the analysis window and pages name it
    double LimitsBySigma::*limit; // its member in ValidationAnalysis::lod / loq
};

// Blanks, residuals of the line, intercept, in that order.
const std::vector<SigmaApproach>& sigmaApproaches();

// One sentence each: the verdict with its numbers, or why the test does
// not apply.
std::string lackOfFitVerdict(const ValidationAnalysis& a, const std::string& decimalSeparator);
std::string mandelVerdict(const ValidationAnalysis& a, const std::string& decimalSeparator);
std::string grubbsVerdict(const std::optional<GrubbsTest>& test, const std::string& group,
                          const std::string& decimalSeparator);
std::string quantificationLimitText(const Din32645Limits& din, const std::string& decimalSeparator);

// The analysis' warnings, one sentence each, none for ordinary data: a
// negative slope (the limits 3.3·σ/b and 10·σ/b are negative and have no
// meaning; DIN 32645 takes the slope's size) and blanks without scatter at
// the data's resolution (the limits and the decision limit by the blanks
// cannot be determined; the residual and intercept approaches can). The
// analysis report carries them: the window and the first page show them
// first, its text ends with them.
std::vector<std::string> analysisWarnings(const ValidationAnalysis& a, const std::string& decimalSeparator);

// The analysis report's text (reportTextLines) of a study whose heading
// has only its units: what the main window compares to tell whether an
// open analysis window still shows the study as it is.
std::vector<std::string> validationAnalysisLines(const ValidationAnalysis& a, const std::string& units,
                                                 const std::string& decimalSeparator);

} // namespace limdet
