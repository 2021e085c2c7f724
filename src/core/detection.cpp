#include "core/detection.h"

#include "core/completeness.h"
#include "core/conversions.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "core/student_t.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace limdet {

namespace {

// Each statistic is evaluated at extended precision, as the laboratory's
// original calculator did, and every operation is checked: an invalid
// operation, a division by zero or an overflow ends the run at its line.
using Ext = long double;
using Kind = FloatingPointError::Kind;

class Checked {
public:
    explicit Checked(int line) : line_(line) {}

    Ext add(Ext a, Ext b) const { return finite(a + b); }
    Ext sub(Ext a, Ext b) const { return finite(a - b); }
    Ext mul(Ext a, Ext b) const { return finite(a * b); }
    Ext div(Ext a, Ext b) const
    {
        if (b == 0)
            fault(a == 0 ? Kind::InvalidOperation : Kind::DivisionByZero);
        return finite(a / b);
    }
    Ext sqrt(Ext a) const
    {
        if (a < 0)
            fault(Kind::InvalidOperation);
        return std::sqrt(a);
    }
    // Storing into a double overflows when the extended value is too large.
    double store(Ext value) const
    {
        const double stored = static_cast<double>(value);
        if (std::isinf(stored))
            fault(Kind::Overflow);
        return stored;
    }

private:
    Ext finite(Ext value) const
    {
        // One comparison for the usual case: it fails for NaN and infinity.
        if (!(std::fabs(value) <= std::numeric_limits<Ext>::max()))
            fault(std::isnan(value) ? Kind::InvalidOperation : Kind::Overflow);
        return value;
    }
    [[noreturn]] void fault(Kind kind) const { throw FloatingPointError(kind, line_); }

    int line_;
};

// Sums are held as doubles and rounded after each addition; a fault while
// summing belongs to no statistics line.
const Checked kSumming(0);

void accumulate(double& sum, Ext term) { sum = kSumming.store(kSumming.add(sum, term)); }

// ---- Cancellation ----
//
// The statistics are built from one-pass sums: n·Σv² − (Σv)², n·Σuv − Σu·Σv,
// Σy² − b·Σxy − a·Σy. Each sum is rounded to a double after every addition,
// so such a difference carries a rounding error of at most about
// 3·n·u times its largest term (n values summed, u = 2⁻⁵³ the rounding unit
// of a double). When the values share many leading digits (blanks of
// 100000025.1, 100000025.2, ...; responses near 10⁹) the terms agree in
// almost all their digits and the difference is nothing but that error.
//
// Criterion: a difference is lost to cancellation when its magnitude is no
// more than 10⁹ times that worst-case rounding error (so its rounding could
// reach the ninth significant digit, while results print up to eight), or
// when a sum of squares comes out negative, which only rounding can cause.
// For five blanks that is a difference below 1.7·10⁻⁶ of its terms, a
// coefficient of variation below about 0.15 %; ordinary studies lie far
// above it and keep the one-pass values digit for digit. Terms below the
// range of normal doubles (values of zero, or squares that underflowed,
// which is no fault) have no digits to lose: their difference is kept, a
// negative one of squares taken as 0.
//
// A difference lost to cancellation is taken again from centred sums of the
// values as read, at extended precision: the mean first, then Σ(v − mean)²
// or Σ(u − ū)(v − v̄). That is the true value to the precision of the
// values, exactly 0 for identical values, and never negative for squares.
constexpr Ext kPrintedDigitsGuard = 1e9L;

bool lostToCancellation(Ext difference, Ext largestTerm, std::int64_t count, bool sumOfSquares)
{
    if (std::fabs(largestTerm) < std::numeric_limits<double>::min())
        return false;
    if (sumOfSquares && difference < 0)
        return true;
    return std::fabs(difference) <= kPrintedDigitsGuard * worstRounding(largestTerm, count);
}

// Mean at extended precision, taken as the first value plus the mean
// deviation from it, so that identical values give that value exactly.
Ext meanOf(const Checked& c, const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    Ext deviations = 0;
    for (double v : values)
        deviations = c.add(deviations, c.sub(v, values.front()));
    return c.add(values.front(), c.div(deviations, static_cast<Ext>(values.size())));
}

// Σ(u − ū)(v − v̄) over paired values, with the correction term of the
// two-pass algorithm for the rounding of the means.
// The means are given: meanOf of u and of v.
Ext centredProduct(const Checked& c, const std::vector<double>& u, const std::vector<double>& v, Ext meanU, Ext meanV)
{
    Ext products = 0, sumU = 0, sumV = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const Ext du = c.sub(u[i], meanU);
        const Ext dv = c.sub(v[i], meanV);
        products = c.add(products, c.mul(du, dv));
        sumU = c.add(sumU, du);
        sumV = c.add(sumV, dv);
    }
    const Ext centred = c.sub(products, c.div(c.mul(sumU, sumV), static_cast<Ext>(u.size())));
    return &u == &v && centred < 0 ? 0 : centred;
}

Ext centredProduct(const Checked& c, const std::vector<double>& u, const std::vector<double>& v)
{
    if (u.empty())
        return 0;
    const Ext meanU = meanOf(c, u);
    const Ext meanV = &u == &v ? meanU : meanOf(c, v);
    return centredProduct(c, u, v, meanU, meanV);
}

// The one-pass difference `first − second` of a statistics line, or its
// centred counterpart when cancellation took its digits.
template <typename Centred>
Ext difference(const Checked& c, Ext first, Ext second, std::int64_t count, bool sumOfSquares, Centred centred)
{
    const Ext onePass = c.sub(first, second);
    if (lostToCancellation(onePass, std::max(std::fabs(first), std::fabs(second)), count, sumOfSquares))
        return centred();
    return sumOfSquares && onePass < 0 ? 0 : onePass;
}

// The residual sum of squares Σ(y − ȳ − b·(x − x̄))² of the least-squares
// line, b = Sxy ÷ Sxx from centred sums. Residuals no larger than the
// rounding of the typed values to doubles (twice the rounding unit of the
// largest response and of the line's rise over the largest quantity) mean
// the data lie on a line as typed: the sum is then 0, as for a line of
// whole numbers. `rounding` receives the worst-case rounding error of the
// sum: the line of centred sums misses the least-squares line by less than
// r at each point, which adds at most N·r² to the sum of squares, and each
// residual is evaluated to 3·N units of extended precision of its largest
// term ε, which adds at most 2·ε·Σ|e| ≤ 2·ε·√(N·Σe²).
Ext centredResiduals(const Checked& c, const std::vector<double>& xs, const std::vector<double>& ys, Ext& rounding)
{
    const Ext meanX = meanOf(c, xs);
    const Ext meanY = meanOf(c, ys);
    // The same means as centredProduct would take again: one pass each.
    const Ext b = c.div(centredProduct(c, xs, ys, meanX, meanY), centredProduct(c, xs, xs, meanX, meanX));
    Ext squares = 0, largestY = 0, largestX = 0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const Ext residual = c.sub(c.sub(ys[i], meanY), c.mul(b, c.sub(xs[i], meanX)));
        squares = c.add(squares, c.mul(residual, residual));
        largestY = std::max(largestY, std::fabs(static_cast<Ext>(ys[i])));
        largestX = std::max(largestX, std::fabs(static_cast<Ext>(xs[i])));
    }
    const Ext representation = 2 * kRoundingUnit * c.add(largestY, c.mul(std::fabs(b), largestX));
    const Ext noise = c.mul(c.mul(static_cast<Ext>(ys.size()), representation), representation);
    const auto n = static_cast<std::int64_t>(ys.size());
    rounding = noise + 2 * worstRounding(largestY + std::fabs(b) * largestX, n, kExtendedRoundingUnit) *
                           std::sqrt(static_cast<Ext>(n) * squares);
    return squares <= noise ? 0 : squares;
}

std::string pointCountMessage(std::int64_t n)
{
    return "La suma de las replicaciones de los niveles es " + std::to_string(n) +
           "; la regresión necesita al menos 2 datos.";
}

} // namespace

void ComputeDetection(const StudyView& study, const std::string& sep, DetectionResult& result,
                      DetectionDetails* details)
{
    // Step 1: clear.
    int rowOffset = 0;
    double sumB = 0, sumB2 = 0, sumX = 0, sumX2 = 0, sumY = 0, sumY2 = 0, sumXY = 0;
    // The values as read, for the centred sums.
    std::vector<double> blanks, xs, ys;

    // Room for the values of any study the data grid holds, without
    // trusting a count that has not been checked yet.
    blanks.reserve(kMaxBlanks);
    xs.reserve(kMaxDataRows);
    ys.reserve(kMaxDataRows);

    // Step 2: blank sums. Both sums take the cell's one conversion (the
    // same text always converts to the same value).
    const int blankCount = toWholeNumber(study.text(StudyField::BlankCount));
    for (int k = 1; k <= blankCount; ++k) {
        const double b = toReal(study.cell(StudyGrid::Blanks, 1, k), sep);
        accumulate(sumB, b);
        accumulate(sumB2, static_cast<Ext>(b) * b);
        blanks.push_back(b);
    }

    // Step 3: regression sums, data rows consumed level by level.
    // A negative count, or counts that run past the data grid's capacity,
    // would address rows that cannot exist: the study is refused before
    // they are read, so the row offset stays within 0..100.
    const int levelCount = toWholeNumber(study.text(StudyField::LevelCount));
    std::vector<int> countsSoFar;
    countsSoFar.reserve(kMaxLevels);
    for (int i = 1; i <= levelCount; ++i) {
        const int replicates = toWholeNumber(replicateCountText(study, i));
        countsSoFar.push_back(replicates);
        if (replicates < 0 || replicates > kMaxDataRows - rowOffset) {
            auto problem = replicateCountProblem(study, levelCount);
            if (!problem)
                problem = replicateCountProblem(countsSoFar);
            throw StudyError(*problem);
        }
        // The added quantity is converted after the level's first
        // response, as each row reads it, and once: every row of the level
        // takes the same value from the same text.
        double x = 0;
        for (int j = 1; j <= replicates; ++j) {
            const double y = toReal(study.cell(StudyGrid::Data, 1, rowOffset + j), sep);
            accumulate(sumY, y);
            accumulate(sumY2, static_cast<Ext>(y) * y);
            if (j == 1)
                x = toReal(study.cell(StudyGrid::Levels, i, 1), sep);
            accumulate(sumX, x);
            accumulate(sumX2, static_cast<Ext>(x) * x);
            accumulate(sumXY, static_cast<Ext>(y) * x);
            ys.push_back(y);
            xs.push_back(x);
        }
        rowOffset += replicates;
    }

    // Step 4: N, the sum of the replicate counts converted above (the same
    // texts give the same counts when converted again).
    std::int64_t points = 0;
    for (const int replicates : countsSoFar)
        points += replicates;

    // Step 5: nb, the blank count converted above.
    const int nb = blankCount;

    // A regression needs two points; the t table ends at 326.
    if (points < 2)
        throw StudyError(pointCountMessage(points));
    if (points > kStudentTEntries + 2)
        throw StudyError("La suma de las replicaciones de los niveles es " + std::to_string(points) +
                         "; la tabla de t de Student admite a lo más " + std::to_string(kStudentTEntries + 2) +
                         " datos.");
    const int n = static_cast<int>(points);
    const Ext N = n;

    // Step 6: statistics, line by line.
    {
        const Checked c(1);
        result.blankMean = c.store(c.div(sumB, nb));
    }
    {
        const Checked c(2);
        // In 64 bits: a blank count read as -2147483648 must not overflow.
        const std::int64_t d = (std::int64_t{nb} - 1) * nb;
        Ext spread = difference(c, c.mul(nb, sumB2), c.mul(sumB, sumB), nb, true,
                                [&] { return c.mul(nb, centredProduct(c, blanks, blanks)); });
        // Identical blanks have no dispersion at all, even where their
        // squares fall below the range of normal doubles.
        if (std::all_of(blanks.begin(), blanks.end(), [&](double b) { return b == blanks.front(); }))
            spread = 0;
        result.blankSD = c.store(c.sqrt(c.div(spread, static_cast<Ext>(d))));
    }
    // N·Sxx, N·Sxy and N·Syy of lines 3 and 16.
    const auto nSxx = [&](const Checked& c) {
        return difference(c, c.mul(N, sumX2), c.mul(sumX, sumX), n, true,
                          [&] { return c.mul(N, centredProduct(c, xs, xs)); });
    };
    const auto nSxy = [&](const Checked& c) {
        return difference(c, c.mul(N, sumXY), c.mul(sumX, sumY), n, false,
                          [&] { return c.mul(N, centredProduct(c, xs, ys)); });
    };
    const auto nSyy = [&](const Checked& c) {
        return difference(c, c.mul(N, sumY2), c.mul(sumY, sumY), n, true,
                          [&] { return c.mul(N, centredProduct(c, ys, ys)); });
    };
    // Sxx = Σx² − (Σx)² ÷ N of lines 9 and 19.
    const auto sxxOf = [&](const Checked& c) {
        return difference(c, sumX2, c.div(c.mul(sumX, sumX), N), n, true, [&] { return centredProduct(c, xs, xs); });
    };
    {
        const Checked c(3);
        result.slope = c.store(c.div(nSxy(c), nSxx(c)));
    }
    double a;
    {
        const Checked c(4);
        a = c.store(c.div(c.sub(sumY, c.mul(result.slope, sumX)), N));
    }
    double sse;
    Ext sseRounding;
    {
        const Checked c(5);
        const Ext explained = c.mul(result.slope, sumXY);
        const Ext offset = c.mul(a, sumY);
        const Ext onePass = c.sub(c.sub(sumY2, explained), offset);
        const Ext largest = std::max({std::fabs(static_cast<Ext>(sumY2)), std::fabs(explained), std::fabs(offset)});
        // With two points the line passes through both and line 7 divides
        // by zero whatever the residue; the one-pass value is kept.
        if (n > 2 && lostToCancellation(onePass, largest, n, true)) {
            sse = c.store(centredResiduals(c, xs, ys, sseRounding));
        } else {
            sse = c.store(onePass);
            sseRounding = worstRounding(largest, n);
        }
    }
    const double dof = static_cast<double>(n - 2); // line 6
    double residualVariance;
    {
        const Checked c(7);
        residualVariance = c.store(c.div(sse, dof));
    }
    {
        const Checked c(8);
        // A residual sum of squares is never negative in exact arithmetic.
        result.regressionSD = c.store(c.sqrt(residualVariance < 0 ? 0 : residualVariance));
    }
    double sxx;
    {
        const Checked c(9);
        sxx = c.store(sxxOf(c));
    }
    double sb;
    {
        const Checked c(10);
        sb = c.store(c.div(result.regressionSD, c.sqrt(sxx)));
    }
    const double t = StudentT95(n - 2); // line 11
    {
        const Checked c(12);
        result.slopeUpper = c.store(c.add(c.mul(t, sb), result.slope));
    }
    {
        const Checked c(13);
        result.slopeLower = c.store(c.sub(result.slope, c.mul(t, sb)));
    }
    {
        const Checked c(14);
        result.slopeT = c.store(c.div(result.slope, sb));
    }
    {
        const Checked c(15);
        result.variationCoeff = c.store(c.div(c.mul(c.mul(result.regressionSD, 100), N), sumY));
    }
    {
        const Checked c(16);
        const Ext sxy = nSxy(c);
        const Ext syy = nSyy(c);
        const Ext sxxN = nSxx(c);
        result.determinationCoeff = c.store(c.div(c.mul(sxy, sxy), c.mul(syy, sxxN)));
    }
    double detection, quantification;
    {
        const Checked c(17);
        detection = c.store(c.div(c.mul(3.3L, result.blankSD), result.slope));
        quantification = c.store(c.div(c.mul(10, result.blankSD), result.slope));
    }
    double meanX;
    {
        const Checked c(18);
        meanX = c.store(c.div(sumX, N));
    }
    {
        const Checked c(19);
        const Ext centred = sxxOf(c);
        const Ext radicand = c.add(c.div(c.mul(meanX, meanX), centred), c.div(1, N));
        result.interceptSD = c.store(c.mul(c.sqrt(radicand), result.regressionSD));
    }
    {
        const Checked c(20);
        result.intercept = c.store(c.div(c.sub(sumY, c.mul(result.slope, sumX)), N));
    }
    {
        const Checked c(21);
        result.interceptUpper = c.store(c.add(c.mul(t, result.interceptSD), result.intercept));
    }
    {
        const Checked c(22);
        result.interceptLower = c.store(c.sub(result.intercept, c.mul(t, result.interceptSD)));
    }
    result.detectionLimit = detection; // line 23
    result.quantificationLimit = quantification;

    if (details) {
        details->dataPoints = n;
        details->t = t;
        details->residualSquaresRounding = static_cast<double>(sseRounding);
        details->blanks = std::move(blanks);
        details->xs = std::move(xs);
        details->ys = std::move(ys);
        details->replicates = std::move(countsSoFar);
    }
}

} // namespace limdet
