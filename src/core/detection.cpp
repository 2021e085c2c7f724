#include "detection.h"

#include "conversions.h"
#include "errors.h"
#include "student_t.h"

#include <cmath>
#include <cstdint>
#include <string>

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
        if (std::isnan(value))
            fault(Kind::InvalidOperation);
        if (std::isinf(value))
            fault(Kind::Overflow);
        return value;
    }
    [[noreturn]] void fault(Kind kind) const { throw FloatingPointError(kind, line_); }

    int line_;
};

// Sums are held as doubles and rounded after each addition; a fault while
// summing belongs to no statistics line.
const Checked kSumming(0);

void accumulate(double& sum, Ext term) { sum = kSumming.store(kSumming.add(sum, term)); }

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
    bool blanksIdentical = true;
    double firstBlank = 0;

    // Step 2: blank sums; the cell is converted once for each sum.
    const int blankCount = toWholeNumber(study.text(StudyField::BlankCount));
    for (int k = 1; k <= blankCount; ++k) {
        const double b = toReal(study.cell(StudyGrid::Blanks, 1, k), sep);
        accumulate(sumB, b);
        const double b2 = toReal(study.cell(StudyGrid::Blanks, 1, k), sep);
        accumulate(sumB2, static_cast<Ext>(b2) * b2);
        if (k == 1)
            firstBlank = b;
        else if (b != firstBlank)
            blanksIdentical = false;
    }

    // Step 3: regression sums, data rows consumed level by level.
    const int levelCount = toWholeNumber(study.text(StudyField::LevelCount));
    for (int i = 1; i <= levelCount; ++i) {
        const int replicates = toWholeNumber(study.cell(StudyGrid::Levels, i, 2));
        for (int j = 1; j <= replicates; ++j) {
            const double y = toReal(study.cell(StudyGrid::Data, 1, rowOffset + j), sep);
            accumulate(sumY, y);
            accumulate(sumY2, static_cast<Ext>(y) * y);
            const double x = toReal(study.cell(StudyGrid::Levels, i, 1), sep);
            accumulate(sumX, x);
            accumulate(sumX2, static_cast<Ext>(x) * x);
            accumulate(sumXY, static_cast<Ext>(y) * x);
        }
        rowOffset += toWholeNumber(study.cell(StudyGrid::Levels, i, 2));
    }

    // Step 4: N, the replicate counts converted again.
    std::int64_t points = 0;
    const int levelsAgain = toWholeNumber(study.text(StudyField::LevelCount));
    for (int i = 1; i <= levelsAgain; ++i)
        points += toWholeNumber(study.cell(StudyGrid::Levels, i, 2));

    // Step 5: nb.
    const int nb = toWholeNumber(study.text(StudyField::BlankCount));

    // A regression needs two points; the t table ends at 326.
    if (points < 2)
        throw StudyError(pointCountMessage(points));
    if (points > kStudentTEntries + 2)
        throw StudyError("La suma de las replicaciones de los niveles es " + std::to_string(points) +
                         "; la tabla de t de Student admite a lo más " +
                         std::to_string(kStudentTEntries + 2) + " datos.");
    const int n = static_cast<int>(points);
    const Ext N = n;

    // Step 6: statistics, line by line.
    {
        const Checked c(1);
        result.blankMean = c.store(c.div(sumB, nb));
    }
    {
        const Checked c(2);
        const int d = (nb - 1) * nb;
        Ext radicand = c.div(c.sub(c.mul(nb, sumB2), c.mul(sumB, sumB)), d);
        // The radicand is never negative in exact arithmetic; identical
        // blanks have no dispersion at all, whatever the rounding of the sums.
        if (blanksIdentical || radicand < 0)
            radicand = 0;
        result.blankSD = c.store(c.sqrt(radicand));
    }
    {
        const Checked c(3);
        result.slope = c.store(c.div(c.sub(c.mul(N, sumXY), c.mul(sumX, sumY)),
                                     c.sub(c.mul(N, sumX2), c.mul(sumX, sumX))));
    }
    double a;
    {
        const Checked c(4);
        a = c.store(c.div(c.sub(sumY, c.mul(result.slope, sumX)), N));
    }
    double sse;
    {
        const Checked c(5);
        sse = c.store(c.sub(c.sub(sumY2, c.mul(result.slope, sumXY)), c.mul(a, sumY)));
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
        sxx = c.store(c.sub(sumX2, c.div(c.mul(sumX, sumX), N)));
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
        const Ext sxy = c.sub(c.mul(N, sumXY), c.mul(sumX, sumY));
        const Ext syy = c.sub(c.mul(N, sumY2), c.mul(sumY, sumY));
        const Ext sxxN = c.sub(c.mul(N, sumX2), c.mul(sumX, sumX));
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
        const Ext centred = c.sub(sumX2, c.div(c.mul(sumX, sumX), N));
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
    }
}

} // namespace limdet
