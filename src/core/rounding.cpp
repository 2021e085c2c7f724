/*
 * Computes the worst-case rounding bound and sets to zero any value that rounding alone could
 * explain.
 */
#include "core/rounding.h"

#include <cmath>

namespace limdet {

long double worstRounding(long double largestTerm, std::int64_t count, long double unit)
{
    return 3 * static_cast<long double>(count) * unit * std::fabs(largestTerm);
}

long double resolvedValue(long double value, long double rounding)
{
    // Equality counts as rounding: a magnitude exactly at the bound becomes 0.
    return std::fabs(value) <= rounding ? 0.0L : value;
}

} // namespace limdet
