#include "core/detection.h"
#include "core/errors.h"
#include "study_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace limdet;
using limdet::testing::LevelData;
using limdet::testing::makeStudy;
using limdet::testing::workedExample;
using Kind = FloatingPointError::Kind;

namespace {

// Relative agreement to the digits the laboratory's worked example lists.
void expectClose(double actual, double expected, const char* name)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-6) << name;
}

DetectionResult sentinel()
{
    DetectionResult r;
    for (double* f : {&r.blankMean, &r.blankSD, &r.slope, &r.slopeUpper, &r.slopeLower, &r.slopeT, &r.regressionSD,
                      &r.variationCoeff, &r.determinationCoeff, &r.detectionLimit, &r.quantificationLimit,
                      &r.interceptSD, &r.intercept, &r.interceptUpper, &r.interceptLower})
        *f = -999.0;
    return r;
}

} // namespace

TEST(ComputeDetection, WorkedExample)
{
    DetectionResult r;
    DetectionDetails details;
    ComputeDetection(workedExample(), ".", r, &details);
    EXPECT_EQ(details.dataPoints, 9);
    EXPECT_EQ(details.t, 2.3646);
    expectClose(r.blankMean, 0.011, "blankMean");
    expectClose(r.blankSD, 0.00158114, "blankSD");
    expectClose(r.slope, 0.10033333, "slope");
    expectClose(r.slopeUpper, 0.10230946, "slopeUpper");
    expectClose(r.slopeLower, 0.098357211, "slopeLower");
    expectClose(r.slopeT, 120.057, "slopeT");
    expectClose(r.regressionSD, 0.00204707, "regressionSD");
    expectClose(r.variationCoeff, 1.00346, "variationCoeff");
    expectClose(r.determinationCoeff, 0.99951459, "determinationCoeff");
    expectClose(r.detectionLimit, 0.0520042, "detectionLimit");
    expectClose(r.quantificationLimit, 0.157589, "quantificationLimit");
    expectClose(r.interceptSD, 0.00180534, "interceptSD");
    expectClose(r.intercept, 0.00333333, "intercept");
    expectClose(r.interceptUpper, 0.00760224, "interceptUpper");
    expectClose(r.interceptLower, -0.000935578, "interceptLower");
}

TEST(ComputeDetection, RepeatedRunsAreIdenticalAndSeeEdits)
{
    StudyRecord study = workedExample();
    DetectionResult first, second;
    ComputeDetection(study, ".", first);
    ComputeDetection(study, ".", second);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

    study.setCell(StudyGrid::Data, 1, 9, "0.400");
    ComputeDetection(study, ".", second);
    EXPECT_GT(second.slope, first.slope);
}

TEST(ComputeDetection, CommaSeparatorReadsCommaTexts)
{
    StudyRecord dotted = workedExample();
    StudyRecord comma = makeStudy(
        {"0,012", "0,010", "0,013", "0,011", "0,009"},
        {{"1", {"0,105", "0,103", "0,104"}}, {"2", {"0,203", "0,206", "0,201"}}, {"3", {"0,305", "0,302", "0,307"}}});
    DetectionResult a, b;
    ComputeDetection(dotted, ".", a);
    ComputeDetection(comma, ",", b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_THROW(ComputeDetection(dotted, ",", b), ConversionError);
}

TEST(ComputeDetection, LevelWithoutReplicatesAddsNoPoint)
{
    // Level 2 has no replicates: its added quantity is never read, and the
    // data rows of level 3 follow those of level 1 directly.
    StudyRecord withEmpty =
        makeStudy({"0.012", "0.010"}, {{"1", {"0.105", "0.103"}}, {"not read", {}}, {"3", {"0.305", "0.302"}}});
    StudyRecord without = makeStudy({"0.012", "0.010"}, {{"1", {"0.105", "0.103"}}, {"3", {"0.305", "0.302"}}});
    DetectionResult a, b;
    DetectionDetails da, db;
    ComputeDetection(withEmpty, ".", a, &da);
    ComputeDetection(without, ".", b, &db);
    EXPECT_EQ(da.dataPoints, 4);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(ComputeDetection, ConvertsInReadingOrderAndStopsAtTheFirstBadText)
{
    const struct {
        const char* what;
        StudyGrid grid;
        int col, row;
        const char* text;
        const char* message;
    } cases[] = {
        {"blank", StudyGrid::Blanks, 1, 2, "", "'' is not a valid floating point value"},
        {"replicate count", StudyGrid::Levels, 2, 2, "2.5", "'2.5' is not a valid integer value"},
        {"response", StudyGrid::Data, 1, 4, "abc", "'abc' is not a valid floating point value"},
        {"added quantity", StudyGrid::Levels, 3, 1, "1,5", "'1,5' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        StudyRecord s = workedExample();
        s.setCell(c.grid, c.col, c.row, c.text);
        DetectionResult r = sentinel();
        try {
            ComputeDetection(s, ".", r);
            ADD_FAILURE() << c.what;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(r.blankMean, -999.0) << "no statistic before all texts are read: " << c.what;
    }
    // A bad blank is met before a bad response.
    StudyRecord s = workedExample();
    s.setCell(StudyGrid::Data, 1, 1, "bad response");
    s.setCell(StudyGrid::Blanks, 1, 5, "bad blank");
    DetectionResult r;
    try {
        ComputeDetection(s, ".", r);
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'bad blank' is not a valid floating point value");
    }
}

TEST(ComputeDetection, FaultsEndTheRunAtTheirLine)
{
    const std::vector<std::string> blanks = {"0.012", "0.010", "0.013"};
    const struct {
        const char* what;
        StudyRecord study;
        Kind kind;
        int line;
    } cases[] = {
        // N = 2: the residual variance divides by N - 2 (here a non-zero
        // rounding residue over zero).
        {"two points", makeStudy(blanks, {{"1", {"0.1"}}, {"2", {"0.2"}}}), Kind::DivisionByZero, 7},
        // ... and an exact zero over zero.
        {"two points on an exact line", makeStudy(blanks, {{"1", {"1"}}, {"2", {"2"}}}), Kind::InvalidOperation, 7},
        // Whole-number levels all equal: 0 / 0 for the slope.
        {"equal levels", makeStudy(blanks, {{"2", {"0.1", "0.2"}}, {"2", {"0.3", "0.4"}}}), Kind::InvalidOperation, 3},
        // Exactly on a line: SSE = 0, so the slope's standard error is 0.
        {"exact line", makeStudy(blanks, {{"1", {"1"}}, {"2", {"2"}}, {"3", {"3"}}}), Kind::DivisionByZero, 14},
        // On a line but SSE comes out as a negative rounding residue: taken
        // as zero, so it faults where an exact line does, not in the root.
        {"line with negative residue",
         makeStudy(blanks, {{"1", {"0.01"}}, {"2", {"0.02"}}, {"3", {"0.029999999999999999"}}}), Kind::DivisionByZero,
         14},
        // All responses equal: slope 0 and standard error 0.
        {"flat exact", makeStudy(blanks, {{"1", {"5"}}, {"2", {"5"}}, {"3", {"5"}}}), Kind::InvalidOperation, 14},
        // Slope 0 with scatter: the limits divide by the slope.
        {"flat with scatter", makeStudy(blanks, {{"1", {"1"}}, {"2", {"2"}}, {"3", {"1"}}}), Kind::DivisionByZero, 17},
        // Responses adding up to zero: the coefficient of variation.
        {"zero response sum", makeStudy(blanks, {{"1", {"-1"}}, {"2", {"0.5"}}, {"3", {"0.5"}}}), Kind::DivisionByZero,
         15},
        // The same with values of many digits, which the one-pass sums
        // turn into rounding noise: equal levels and equal responses still
        // give exactly zero.
        {"equal levels near 1e6", makeStudy(blanks, {{"1000000.1", {"0.1", "0.2"}}, {"1000000.1", {"0.3", "0.4"}}}),
         Kind::InvalidOperation, 3},
        {"flat exact near 1e9",
         makeStudy(blanks, {{"1", {"1000000000.1", "1000000000.1"}}, {"2", {"1000000000.1"}}, {"3", {"1000000000.1"}}}),
         Kind::InvalidOperation, 14},
        // A sum of squares beyond the double range while summing.
        {"huge blanks", makeStudy({"1E200", "2E200"}, {{"1", {"1"}}, {"2", {"2.5"}}, {"3", {"3"}}}), Kind::Overflow, 0},
        // A response sum of a few denormals makes the percentage overflow.
        {"tiny response sum", makeStudy(blanks, {{"1", {"0.5"}}, {"2", {"-0.5"}}, {"3", {"4.9E-324"}}}), Kind::Overflow,
         15},
    };
    for (const auto& c : cases) {
        DetectionResult r = sentinel();
        try {
            ComputeDetection(c.study, ".", r);
            ADD_FAILURE() << c.what << ": no fault";
        } catch (const FloatingPointError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
            EXPECT_EQ(e.line(), c.line) << c.what;
        }
    }
}

TEST(ComputeDetection, FaultMessagesAreThePlatformTexts)
{
    EXPECT_STREQ(FloatingPointError(Kind::InvalidOperation, 1).what(), "Invalid floating point operation");
    EXPECT_STREQ(FloatingPointError(Kind::DivisionByZero, 1).what(), "Floating point division by zero");
    EXPECT_STREQ(FloatingPointError(Kind::Overflow, 1).what(), "Floating point overflow");
}

TEST(ComputeDetection, FieldsBeforeTheFaultingLineKeepTheirNewValues)
{
    DetectionResult r = sentinel();
    const StudyRecord s = makeStudy({"0.012", "0.010", "0.013"}, {{"1", {"-1"}}, {"2", {"0.5"}}, {"3", {"0.5"}}});
    EXPECT_THROW(ComputeDetection(s, ".", r), FloatingPointError); // line 15
    for (double written : {r.blankMean, r.blankSD, r.slope, r.regressionSD, r.slopeUpper, r.slopeLower, r.slopeT})
        EXPECT_NE(written, -999.0);
    for (double kept : {r.variationCoeff, r.determinationCoeff, r.detectionLimit, r.quantificationLimit, r.interceptSD,
                        r.intercept, r.interceptUpper, r.interceptLower})
        EXPECT_EQ(kept, -999.0);
}

TEST(ComputeDetection, IdenticalBlanksHaveNoDispersion)
{
    for (const char* value : {"0.1", "0.3", "0.011", "7", "1E-5", "123.456", "-0.2"}) {
        const StudyRecord s =
            makeStudy(std::vector<std::string>(5, value),
                      {{"1", {"0.105", "0.103"}}, {"2", {"0.203", "0.206"}}, {"3", {"0.305", "0.307"}}});
        DetectionResult r;
        ComputeDetection(s, ".", r);
        EXPECT_EQ(r.blankSD, 0.0) << value;
        EXPECT_EQ(r.detectionLimit, 0.0) << value;
        EXPECT_EQ(r.quantificationLimit, 0.0) << value;
        EXPECT_DOUBLE_EQ(r.blankMean, std::stod(value)) << value;
    }
}

TEST(ComputeDetection, UnderflowIsNoFault)
{
    const StudyRecord s = makeStudy({"1E-200", "2E-200", "3E-200"},
                                    {{"1", {"0.105", "0.103"}}, {"2", {"0.203", "0.206"}}, {"3", {"0.305", "0.307"}}});
    DetectionResult r;
    ComputeDetection(s, ".", r);
    EXPECT_EQ(r.blankSD, 0.0); // the squares underflow to zero
    EXPECT_GT(r.blankMean, 0.0);
}

TEST(ComputeDetection, RefusesFewerThanTwoPointsBeforeAnyStatistic)
{
    const struct {
        const char* what;
        StudyRecord study;
        const char* count;
    } cases[] = {
        {"no replicates", makeStudy({"0.1", "0.2"}, {{"1", {}}, {"2", {}}}), "0"},
        {"one replicate", makeStudy({"0.1", "0.2"}, {{"1", {"0.5"}}, {"2", {}}}), "1"},
    };
    for (const auto& c : cases) {
        DetectionResult r = sentinel();
        try {
            ComputeDetection(c.study, ".", r);
            ADD_FAILURE() << c.what;
        } catch (const StudyError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("La suma de las replicaciones de los niveles es ") + c.count +
                                                 "; la regresión necesita al menos 2 datos.");
        }
        EXPECT_EQ(r.blankMean, -999.0) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Cancellation. Values that share many leading digits make the one-pass
// differences n·Σv² − (Σv)² pure rounding noise; the results must be those
// of the same values without their common offset.

namespace {

struct OffsetCase {
    const char* what;
    StudyRecord offset;   // the values as typed, with a large common part
    StudyRecord plain;    // the same values without it
    double responseShift; // what the offset adds to the intercept
};

void expectRelative(double actual, double expected, double tolerance, const char* name)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << name;
}

} // namespace

TEST(ComputeDetection, BlanksWithManyCommonDigitsKeepTheirDeviation)
{
    const std::vector<LevelData> levels = {
        {"1", {"0.105", "0.103"}}, {"2", {"0.203", "0.206"}}, {"3", {"0.305", "0.307"}}};
    const struct {
        const char* what;
        std::vector<std::string> blanks;
        double sd; // of the decimal values
    } cases[] = {
        // The one-pass radicand comes out negative: SD and limits were 0.
        {"1e8, four blanks", {"100000025.1", "100000025.2", "100000025.1", "100000025.3"}, 0.0957427107756338},
        // ... or positive noise: the SD came out far too large.
        {"1e8, five blanks",
         {"123456789.12", "123456789.13", "123456789.11", "123456789.12", "123456789.14"},
         0.0114017542509914},
        {"1e10, three blanks", {"12345678901.5", "12345678901.7", "12345678901.6"}, 0.1},
        {"negative 1e9", {"-987654321.01", "-987654321.03", "-987654321.02"}, 0.01},
    };
    for (const auto& c : cases) {
        DetectionResult r;
        ComputeDetection(makeStudy(c.blanks, levels), ".", r);
        // The typed values are rounded to doubles, about 1e-8 .. 1e-6 apart here.
        EXPECT_NEAR(r.blankSD, c.sd, c.sd * 2e-5) << c.what;
        EXPECT_NEAR(r.detectionLimit, 3.3 * r.blankSD / r.slope, 1e-12) << c.what;
        EXPECT_GT(r.detectionLimit, 0.0) << c.what;
        EXPECT_GT(r.quantificationLimit, 0.0) << c.what;
    }
}

TEST(ComputeDetection, IdenticalLargeBlanksHaveExactlyNoDispersion)
{
    for (const char* value : {"100000025.1", "123456789012.3", "9.87654321E15", "-4444444.444444"}) {
        for (int count : {2, 3, 5, 7, 10}) {
            const StudyRecord s =
                makeStudy(std::vector<std::string>(count, value),
                          {{"1", {"0.105", "0.103"}}, {"2", {"0.203", "0.206"}}, {"3", {"0.305", "0.307"}}});
            DetectionResult r;
            ComputeDetection(s, ".", r);
            EXPECT_EQ(r.blankSD, 0.0) << value << " x " << count;
            EXPECT_EQ(r.detectionLimit, 0.0) << value << " x " << count;
        }
    }
}

TEST(ComputeDetection, LargeResponsesAndLevelsGiveTheLineOfTheirScatter)
{
    const std::vector<std::string> blanks = {"0.012", "0.010", "0.013", "0.011", "0.009"};
    const OffsetCase cases[] = {
        // Responses near 1e9: the one-pass sums made the line fault with
        // "Floating point division by zero".
        {"responses near 1e9",
         makeStudy(blanks, {{"1", {"1000000000.12", "1000000000.14", "1000000000.13"}},
                            {"2", {"1000000000.23", "1000000000.21", "1000000000.24"}},
                            {"3", {"1000000000.32", "1000000000.35", "1000000000.33"}}}),
         makeStudy(blanks,
                   {{"1", {"0.12", "0.14", "0.13"}}, {"2", {"0.23", "0.21", "0.24"}}, {"3", {"0.32", "0.35", "0.33"}}}),
         1e9},
        // Added quantities near 1e6 with a small step.
        {"levels near 1e6",
         makeStudy(blanks, {{"1000000.1", {"0.105", "0.103", "0.104"}},
                            {"1000000.2", {"0.203", "0.206", "0.201"}},
                            {"1000000.3", {"0.305", "0.302", "0.307"}}}),
         makeStudy(blanks, {{"0.1", {"0.105", "0.103", "0.104"}},
                            {"0.2", {"0.203", "0.206", "0.201"}},
                            {"0.3", {"0.305", "0.302", "0.307"}}}),
         0},
    };
    for (const OffsetCase& c : cases) {
        DetectionResult offset, plain;
        try {
            ComputeDetection(c.offset, ".", offset);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        ComputeDetection(c.plain, ".", plain);
        SCOPED_TRACE(c.what);
        // The typed values are rounded to doubles 1.2e-7 apart near 1e9.
        expectRelative(offset.slope, plain.slope, 2e-6, "slope");
        expectRelative(offset.slopeUpper, plain.slopeUpper, 2e-6, "slopeUpper");
        expectRelative(offset.slopeLower, plain.slopeLower, 2e-6, "slopeLower");
        expectRelative(offset.slopeT, plain.slopeT, 2e-5, "slopeT");
        expectRelative(offset.regressionSD, plain.regressionSD, 2e-5, "regressionSD");
        expectRelative(offset.determinationCoeff, plain.determinationCoeff, 2e-6, "determinationCoeff");
        expectRelative(offset.detectionLimit, plain.detectionLimit, 2e-6, "detectionLimit");
        expectRelative(offset.quantificationLimit, plain.quantificationLimit, 2e-6, "quantificationLimit");
        if (c.responseShift != 0) {
            EXPECT_NEAR(offset.intercept, plain.intercept + c.responseShift, 1e-5);
            expectRelative(offset.interceptSD, plain.interceptSD, 1e-5, "interceptSD");
        }
    }
}

// Replicate counts whose data rows cannot exist (negative, or more rows in
// all than the data grid holds, up to the ends of the 32-bit range) are
// refused before any datum is read or any statistic written; the row
// arithmetic never overflows.
TEST(ComputeDetection, RefusesReplicateCountsWhoseRowsCannotExist)
{
    const std::string tooMany = "; la captura de datos admite a lo más 100 datos.";
    std::vector<LevelData> hundredAndOne = {
        {"1", std::vector<std::string>(50, "0.1")}, {"2", std::vector<std::string>(50, "0.2")}, {"3", {"0.3"}}};
    hundredAndOne[1].responses[7] = "0.21";
    const struct {
        const char* what;
        StudyRecord study;
        std::vector<const char*> counts; // replaces the typed counts when given
        std::string message;
    } cases[] = {
        {"largest count",
         workedExample(),
         {"2147483647", "3", "3"},
         "La suma de las replicaciones de los niveles es 2147483653" + tooMany},
        {"largest count last",
         workedExample(),
         {"3", "3", "2147483647"},
         "La suma de las replicaciones de los niveles es 2147483653" + tooMany},
        {"smallest count, then -1",
         workedExample(),
         {"-2147483648", "-1", "3"},
         "El número de replicaciones del nivel 1 no puede ser negativo."},
        {"negative count between two levels",
         workedExample(),
         {"3", "-1", "3"},
         "El número de replicaciones del nivel 2 no puede ser negativo."},
        {"101 data typed",
         makeStudy({"0.012", "0.010"}, hundredAndOne),
         {},
         "La suma de las replicaciones de los niveles es 101" + tooMany},
    };
    for (const auto& c : cases) {
        StudyRecord s = c.study;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            s.setCell(StudyGrid::Levels, static_cast<int>(i) + 1, 2, c.counts[i]);
        DetectionResult r = sentinel();
        try {
            ComputeDetection(s, ".", r);
            ADD_FAILURE() << c.what << ": computed";
        } catch (const StudyError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        EXPECT_EQ(r.blankMean, -999.0) << c.what;
    }
}
