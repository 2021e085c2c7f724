// The scale of a plot's axis on round values, shared by the analysis
// window's charts and the report's plots on paper: ticks every 1, 2 or 5
// times a power of ten, each label with the decimals of the step.
#pragma once

#include <string>

namespace limdet {

struct AxisScale {
    double min = 0;
    double max = 1;
    double step = 1;
    int ticks = 2;    // min, min + step, …, max
    int decimals = 0; // of every tick's label
};

// The axis from `min` to `max`, widened to ticks on round values: the
// smallest step of 1, 2 or 5 times a power of ten that needs at most
// `mostIntervals` intervals. A range that is empty or not finite is
// widened around its value (0 to 1 when not finite).
AxisScale roundAxisScale(double min, double max, int mostIntervals = 8);

// The label of the tick `index` (0 at min), with the scale's decimals and
// `decimalSeparator`; never "-0".
std::string axisTickLabel(const AxisScale& scale, int index, const std::string& decimalSeparator);

} // namespace limdet
