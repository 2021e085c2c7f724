#include "core/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace limdet {

AxisScale roundAxisScale(double min, double max, int mostIntervals)
{
    if (!std::isfinite(min) || !std::isfinite(max)) {
        min = 0;
        max = 1;
    }
    if (!(max > min)) {
        const double pad = min != 0 ? std::fabs(min) / 10 : 1;
        min -= pad;
        max += pad;
    }
    mostIntervals = std::max(1, mostIntervals);
    for (double power = std::pow(10.0, std::floor(std::log10((max - min) / mostIntervals)));; power *= 10) {
        for (double multiple : {1.0, 2.0, 5.0}) {
            const double step = multiple * power;
            const double low = std::floor(min / step);
            const double high = std::ceil(max / step);
            if (high - low > mostIntervals)
                continue;
            AxisScale scale;
            scale.min = low * step;
            scale.max = high * step;
            scale.step = step;
            scale.ticks = static_cast<int>(high - low) + 1;
            scale.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
            return scale;
        }
    }
}

std::string axisTickLabel(const AxisScale& scale, int index, const std::string& decimalSeparator)
{
    double value = scale.min + scale.step * index;
    // A tick that is 0 but for the rounding of the sum.
    if (std::fabs(value) < scale.step * 1e-9)
        value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", scale.decimals, value);
    std::string text;
    for (const char* c = buffer; *c; ++c)
        text += *c == '.' || *c == ',' ? decimalSeparator : std::string(1, *c);
    return text;
}

} // namespace limdet
