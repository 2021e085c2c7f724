#include "detection.h"
#include "errors.h"
#include "study_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <limits>

using namespace limdet;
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
    StudyRecord comma = makeStudy({"0,012", "0,010", "0,013", "0,011", "0,009"},
                                  {{"1", {"0,105", "0,103", "0,104"}},
                                   {"2", {"0,203", "0,206", "0,201"}},
                                   {"3", {"0,305", "0,302", "0,307"}}});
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
    StudyRecord withEmpty = makeStudy({"0.012", "0.010"}, {{"1", {"0.105", "0.103"}}, {"not read", {}}, {"3", {"0.305", "0.302"}}});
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
        {"line with negative residue", makeStudy(blanks, {{"1", {"0.01"}}, {"2", {"0.02"}}, {"3", {"0.029999999999999999"}}}),
         Kind::DivisionByZero, 14},
        // All responses equal: slope 0 and standard error 0.
        {"flat exact", makeStudy(blanks, {{"1", {"5"}}, {"2", {"5"}}, {"3", {"5"}}}), Kind::InvalidOperation, 14},
        // Slope 0 with scatter: the limits divide by the slope.
        {"flat with scatter", makeStudy(blanks, {{"1", {"1"}}, {"2", {"2"}}, {"3", {"1"}}}), Kind::DivisionByZero, 17},
        // Responses adding up to zero: the coefficient of variation.
        {"zero response sum", makeStudy(blanks, {{"1", {"-1"}}, {"2", {"0.5"}}, {"3", {"0.5"}}}), Kind::DivisionByZero, 15},
        // A sum of squares beyond the double range while summing.
        {"huge blanks", makeStudy({"1E200", "2E200"}, {{"1", {"1"}}, {"2", {"2.5"}}, {"3", {"3"}}}), Kind::Overflow, 0},
        // A response sum of a few denormals makes the percentage overflow.
        {"tiny response sum", makeStudy(blanks, {{"1", {"0.5"}}, {"2", {"-0.5"}}, {"3", {"4.9E-324"}}}), Kind::Overflow, 15},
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
    for (double kept : {r.variationCoeff, r.determinationCoeff, r.detectionLimit, r.quantificationLimit,
                        r.interceptSD, r.intercept, r.interceptUpper, r.interceptLower})
        EXPECT_EQ(kept, -999.0);
}

TEST(ComputeDetection, IdenticalBlanksHaveNoDispersion)
{
    for (const char* value : {"0.1", "0.3", "0.011", "7", "1E-5", "123.456", "-0.2"}) {
        const StudyRecord s = makeStudy(std::vector<std::string>(5, value),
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
