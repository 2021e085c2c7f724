// What the calibration and residual plots of the validation analysis show,
// computed once for the analysis window's charts and the report's plots on
// paper: the axes on round values, the data, the line and its 95 % bands
// sampled along the x axis.
#pragma once

#include "core/axis_scale.h"
#include "core/validation_analysis.h"

#include <vector>

namespace limdet {

struct PlotPoint {
    double x = 0;
    double y = 0;
};

struct CalibrationPlot {
    AxisScale x, y;
    std::vector<PlotPoint> data;
    // At the same x from the axis' start to its end: the line, and the
    // line plus and minus each band's half-width.
    std::vector<PlotPoint> line, confidenceUpper, confidenceLower, predictionUpper, predictionLower;
};

// The x axis holds 0, every point and every finite limit of each σ (the
// window marks them), with a margin of 5 %; the y axis every point and the
// prediction band, with the same margin.
CalibrationPlot calibrationPlot(const ValidationAnalysis& analysis);

struct ResidualPlot {
    AxisScale x, y; // y symmetric about 0
    std::vector<PlotPoint> residuals;
};

// Residuals at the level of rounding noise, or none, are drawn on a scale
// well below the responses' resolution rather than magnified.
ResidualPlot residualPlot(const ValidationAnalysis& analysis);

} // namespace limdet
