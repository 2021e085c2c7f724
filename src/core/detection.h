// The limit of detection and quantification from a study's blanks and its
// calibration series: blank mean and deviation, an unweighted least-squares
// line with 95 % confidence limits, and the two limits.
#pragma once

#include "core/study.h"

#include <string>
#include <vector>

namespace limdet {

struct DetectionResult {
    double blankMean = 0;
    double blankSD = 0;
    double slope = 0;
    double slopeUpper = 0;
    double slopeLower = 0;
    double slopeT = 0;
    double regressionSD = 0;
    double variationCoeff = 0;
    double determinationCoeff = 0;
    double detectionLimit = 0;
    double quantificationLimit = 0;
    double interceptSD = 0;
    double intercept = 0;
    double interceptUpper = 0;
    double interceptLower = 0;
};

// Counts of the last run, for output that names them.
struct DetectionDetails {
    int dataPoints = 0; // N
    double t = 0;       // StudentT95 entry N - 2
    // The worst-case rounding error of line 5's residual sum of squares as
    // it was computed (one-pass or centred; see detection.cpp).
    double residualSquaresRounding = 0;
    // The values as converted, in the order read: the blanks, every data
    // point's added quantity and response, and each level's replicate
    // count; whoever needs them again need not convert the texts again.
    std::vector<double> blanks, xs, ys;
    std::vector<int> replicates;
};

// Reads and converts the study in the fixed order (blank count, blanks,
// level count, then per level its replicate count, responses and added
// quantity) and fills the record line by line. A text that does not convert
// throws ConversionError; an invalid operation, division by zero or
// overflow throws FloatingPointError at its line, leaving the fields
// written before it with their new values. Fewer than 2 data points, or
// more than the t table covers, throw StudyError before any statistic; so
// do a negative replicate count and replicate counts that add up to more
// rows than the data grid holds, with the completeness check's message,
// before the first response is read. Differences of one-pass sums that
// cancellation has emptied are taken from centred sums (see detection.cpp).
void ComputeDetection(const StudyView& study, const std::string& decimalSeparator, DetectionResult& result,
                      DetectionDetails* details = nullptr);

} // namespace limdet
