#include "core/validation_analysis.h"

#include "core/conversions.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace limdet {

namespace {

using Ext = long double;

// The analysis works from centred sums (mean first, then the squares of the
// deviations), which keep their digits whatever the size of the values.
struct Centred {
    Ext mean = 0;
    Ext sumSquares = 0; // Σ(v − mean)²
};

Centred centred(const std::vector<double>& values)
{
    Centred c;
    if (values.empty())
        return c;
    // Identical values have no scatter at all, whatever the rounding of
    // their mean.
    if (std::all_of(values.begin(), values.end(), [&](double v) { return v == values.front(); })) {
        c.mean = values.front();
        return c;
    }
    for (double v : values)
        c.mean += v;
    c.mean /= static_cast<Ext>(values.size());
    for (double v : values)
        c.sumSquares += (v - c.mean) * (v - c.mean);
    return c;
}

double studentQuantile(int degreesOfFreedom, double probability)
{
    return boost::math::quantile(boost::math::students_t_distribution<double>(degreesOfFreedom), probability);
}

struct StudyData {
    std::vector<double> blanks;
    std::vector<PointAnalysis> points;
    std::vector<std::vector<double>> levelResponses;
};

// The study's values, read in the calculation's order with its conversions.
// Called after ComputeDetection has accepted the same texts, so nothing here
// can refuse what it took.
StudyData readStudy(const StudyView& study, const std::string& sep)
{
    StudyData data;
    const int blankCount = toWholeNumber(study.text(StudyField::BlankCount));
    for (int k = 1; k <= blankCount; ++k)
        data.blanks.push_back(toReal(study.cell(StudyGrid::Blanks, 1, k), sep));
    const int levelCount = toWholeNumber(study.text(StudyField::LevelCount));
    for (int i = 1; i <= levelCount; ++i) {
        const int replicates = toWholeNumber(replicateCountText(study, i));
        const double x = toReal(study.cell(StudyGrid::Levels, i, 1), sep);
        std::vector<double> responses;
        for (int j = 1; j <= replicates; ++j) {
            PointAnalysis point;
            point.level = i;
            point.replicate = j;
            point.x = x;
            // The rows as the calculation consumes them, level after level.
            point.y = toReal(study.cell(StudyGrid::Data, 1, static_cast<int>(dataRowOf(study, i, j))), sep);
            responses.push_back(point.y);
            data.points.push_back(point);
        }
        data.levelResponses.push_back(std::move(responses));
    }
    return data;
}

std::vector<double> responses(const std::vector<PointAnalysis>& points)
{
    std::vector<double> ys;
    for (const PointAnalysis& p : points)
        ys.push_back(p.y);
    return ys;
}

// Least-squares quadratic in u = x − x̄; its residual sum of squares.
std::optional<Ext> quadraticResidualSquares(const std::vector<PointAnalysis>& points, Ext meanX)
{
    Ext s[5] = {0, 0, 0, 0, 0}; // Σu^k
    Ext t[3] = {0, 0, 0};       // Σu^k·y
    for (const PointAnalysis& p : points) {
        const Ext u = p.x - meanX;
        Ext power = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += power;
            if (k < 3)
                t[k] += power * p.y;
            power *= u;
        }
    }
    // Normal equations, solved by Gaussian elimination with pivoting.
    Ext m[3][4] = {{s[0], s[1], s[2], t[0]}, {s[1], s[2], s[3], t[1]}, {s[2], s[3], s[4], t[2]}};
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col]))
                pivot = row;
        if (m[pivot][col] == 0)
            return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (int row = 0; row < 3; ++row) {
            if (row == col)
                continue;
            const Ext factor = m[row][col] / m[col][col];
            for (int k = col; k < 4; ++k)
                m[row][k] -= factor * m[col][k];
        }
    }
    const Ext c0 = m[0][3] / m[0][0], c1 = m[1][3] / m[1][1], c2 = m[2][3] / m[2][2];
    Ext sse = 0;
    for (const PointAnalysis& p : points) {
        const Ext u = p.x - meanX;
        const Ext e = p.y - (c0 + c1 * u + c2 * u * u);
        sse += e * e;
    }
    return sse;
}

} // namespace

std::optional<GrubbsTest> grubbsTest(const std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    if (n < 3)
        return std::nullopt;
    const Centred c = centred(values);
    const Ext sd = std::sqrt(c.sumSquares / (n - 1));
    if (sd == 0)
        return std::nullopt;
    GrubbsTest test;
    // Of values equally far from the mean (to rounding), the first.
    Ext farthest = -1;
    for (int i = 0; i < n; ++i) {
        const Ext distance = std::fabs(values[i] - c.mean);
        if (distance > farthest * (1 + 1e-12L)) {
            farthest = distance;
            test.index = i + 1;
        }
    }
    constexpr double alpha = 0.05;
    test.G = static_cast<double>(farthest / sd);
    const double t = studentQuantile(n - 2, 1 - alpha / (2.0 * n));
    test.Gcrit = (n - 1) / std::sqrt(static_cast<double>(n)) * std::sqrt(t * t / (n - 2 + t * t));
    test.outlier = test.G > test.Gcrit;
    return test;
}

BandPoint bandAt(const ValidationAnalysis& a, double x)
{
    const Ext spread = Ext(1) / a.dataPoints + (x - Ext(a.meanX)) * (x - Ext(a.meanX)) / a.sxx;
    const Ext scale = Ext(a.t) * a.detection.regressionSD;
    BandPoint band;
    band.x = x;
    band.confidence = static_cast<double>(scale * std::sqrt(spread));
    band.prediction = static_cast<double>(scale * std::sqrt(1 + spread));
    return band;
}

ValidationAnalysis AnalyseValidation(const StudyView& study, const std::string& sep)
{
    ValidationAnalysis a;
    DetectionDetails details;
    ComputeDetection(study, sep, a.detection, &details);
    a.dataPoints = details.dataPoints;
    a.t = details.t;
    StudyData data = readStudy(study, sep);
    const DetectionResult& d = a.detection;
    const Ext b = d.slope;
    const int N = a.dataPoints;

    // Limits by the three choices of σ, as the results window computes its own.
    for (auto [set, factor] : {std::pair<LimitsBySigma*, Ext>{&a.lod, 3.3L}, {&a.loq, 10.0L}}) {
        set->blank = static_cast<double>(factor * d.blankSD / b);
        set->residual = static_cast<double>(factor * d.regressionSD / b);
        set->intercept = static_cast<double>(factor * d.interceptSD / b);
    }

    std::vector<double> xs;
    for (const PointAnalysis& p : data.points)
        xs.push_back(p.x);
    const Centred cx = centred(xs);
    a.meanX = static_cast<double>(cx.mean);
    a.sxx = static_cast<double>(cx.sumSquares);

    // Points: fitted value, residual, back-calculated quantity, recovery.
    Ext sse = 0;
    for (PointAnalysis& p : data.points) {
        const Ext fitted = d.intercept + b * p.x;
        p.fitted = static_cast<double>(fitted);
        p.residual = static_cast<double>(p.y - fitted);
        p.standardized = static_cast<double>((p.y - fitted) / d.regressionSD);
        p.backCalculated = static_cast<double>((p.y - Ext(d.intercept)) / b);
        if (p.x != 0)
            p.recovery = static_cast<double>(100 * ((p.y - Ext(d.intercept)) / b) / p.x);
        sse += (p.y - fitted) * (p.y - fitted);
    }

    // DIN 32645. The limits are quantities, so a falling line (negative
    // slope) gives them by the size of its slope.
    {
        constexpr double alpha = 0.01;
        constexpr int k = 3;
        const Ext sx0 = d.regressionSD / std::fabs(b);
        const Ext spreadAtZero = 1 + Ext(1) / N + cx.mean * cx.mean / cx.sumSquares;
        a.din32645.decisionLimit =
            static_cast<double>(sx0 * studentQuantile(N - 2, 1 - alpha) * std::sqrt(spreadAtZero));
        a.din32645.detectionLimit = 2 * a.din32645.decisionLimit;
        // x = K·√(1 + 1/N + (x − x̄)²/Sxx) with K = k·s_x0·t: the positive
        // root of A·x² + B·x + C = 0, unique when K < √Sxx.
        const Ext K = k * sx0 * studentQuantile(N - 2, 1 - alpha / 2);
        if (K < std::sqrt(cx.sumSquares)) {
            const Ext K2 = K * K;
            const Ext A = 1 - K2 / cx.sumSquares;
            const Ext B = 2 * K2 * cx.mean / cx.sumSquares;
            const Ext C = -K2 * spreadAtZero;
            const Ext root = std::sqrt(B * B - 4 * A * C);
            // The form without cancellation for either sign of B.
            const Ext x = B >= 0 ? -2 * C / (B + root) : (root - B) / (2 * A);
            a.din32645.quantificationLimit = static_cast<double>(x);
        }
        const int nb = static_cast<int>(data.blanks.size());
        a.din32645.blankDecisionLimit = static_cast<double>(
            d.blankSD / std::fabs(b) * studentQuantile(nb - 1, 1 - alpha) * std::sqrt(1 + Ext(1) / nb));
    }

    // Bands at each distinct x, ascending; the groups of equal x.
    std::map<double, std::vector<double>> groups;
    for (const PointAnalysis& p : data.points)
        groups[p.x].push_back(p.y);
    for (const auto& group : groups)
        a.bands.push_back(bandAt(a, group.first));
    const int k = static_cast<int>(groups.size());

    // Lack of fit.
    Ext pureError = 0;
    for (const auto& group : groups)
        pureError += centred(group.second).sumSquares;
    if (k < 3) {
        a.lackOfFitReason = "Se necesitan al menos 3 cantidades adicionadas distintas.";
    } else if (N == k) {
        a.lackOfFitReason = "Ninguna cantidad adicionada tiene réplicas: no hay error puro.";
    } else if (pureError == 0) {
        a.lackOfFitReason = "Las réplicas de cada cantidad adicionada son idénticas: no hay error puro.";
    } else {
        LackOfFitTest test;
        test.df1 = k - 2;
        test.df2 = N - k;
        const Ext lackOfFit = std::max<Ext>(sse - pureError, 0);
        test.F = static_cast<double>((lackOfFit / test.df1) / (pureError / test.df2));
        const boost::math::fisher_f_distribution<double> f(test.df1, test.df2);
        test.p = boost::math::cdf(boost::math::complement(f, test.F));
        test.Fcrit = boost::math::quantile(f, 0.95);
        a.lackOfFit = test;
    }

    // Mandel.
    if (k < 3) {
        a.mandelReason = "Se necesitan al menos 3 cantidades adicionadas distintas.";
    } else if (N < 4) {
        a.mandelReason = "Se necesitan al menos 4 datos.";
    } else if (const std::optional<Ext> quadratic = quadraticResidualSquares(data.points, cx.mean);
               !quadratic || *quadratic <= 1e-20L * centred(responses(data.points)).sumSquares) {
        // Left over by rounding alone: the curve passes through every point.
        a.mandelReason = "La curva de segundo grado pasa por todos los puntos: no hay dispersión que comparar.";
    } else {
        MandelTest test;
        const Ext sy1Squared = Ext(d.regressionSD) * d.regressionSD;
        const Ext sy2Squared = *quadratic / (N - 3);
        test.PW = static_cast<double>(((N - 2) * sy1Squared - (N - 3) * sy2Squared) / sy2Squared);
        test.Fcrit = boost::math::quantile(boost::math::fisher_f_distribution<double>(1, N - 3), 0.99);
        test.linear = test.PW <= test.Fcrit;
        a.mandel = test;
    }

    // Grubbs, flags only.
    a.grubbsBlanks = grubbsTest(data.blanks);
    for (const std::vector<double>& responses : data.levelResponses)
        a.grubbsLevels.push_back(grubbsTest(responses));

    a.points = std::move(data.points);
    a.blanks = std::move(data.blanks);
    return a;
}

} // namespace limdet
