// The worst-case rounding error of sums of rounded values, shared by the
// calculation's cancellation guard and the validation analysis' rule for
// results that rounding alone could have produced.
#pragma once

#include <cstdint>
#include <limits>

namespace limdet {

// u = 2⁻⁵³, the rounding unit of a double.
constexpr long double kRoundingUnit = std::numeric_limits<double>::epsilon() / 2;
// The rounding unit of the extended precision the statistics are
// evaluated in (2⁻⁶⁴ on x86).
constexpr long double kExtendedRoundingUnit = std::numeric_limits<long double>::epsilon() / 2;

// The worst-case rounding error of a sum or difference whose terms are at
// most `largestTerm` in magnitude and are built from `count` values, each
// sum rounded after every addition to a number whose rounding unit is
// `unit` (a double's by default): 3·count·unit·|largestTerm|.
long double worstRounding(long double largestTerm, std::int64_t count, long double unit = kRoundingUnit);

// `value`, or exactly 0 when its magnitude is no more than `rounding`, the
// worst-case rounding error of its computation: a value that rounding alone
// could have produced is no result.
long double resolvedValue(long double value, long double rounding);

} // namespace limdet
