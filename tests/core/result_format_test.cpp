#include "core/result_format.h"
#include "study_builder.h"

#include "scratch_files.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace limdet {
namespace {

struct FormatCase {
    double value;
    int precision;
    const char* separator;
    const char* expected;
};

// Where a case turns on the double's own decimal expansion, the comment
// gives its 18 significant digits (printf "%.17e"), which is what the
// rounding looks at.
const FormatCase kFormatCases[] = {
    // Everyday results.
    {0.5, 6, ".", "0.5"},
    {12.3456789, 6, ".", "12.3457"},
    {100, 6, ".", "100"},
    {1200, 6, ".", "1200"},
    {0.000123456789, 6, ".", "0.000123457"},
    {0.0000123, 6, ".", "1.23E-5"},
    {1234567, 6, ".", "1.23457E6"},
    {-2.5, 6, ".", "-2.5"},
    {0.100333333333, 8, ".", "0.10033333"},
    {-0.00093557812, 6, ".", "-0.000935578"},

    // Zero, negative zero, infinities and not-a-number.
    {0.0, 6, ".", "0"},
    {-0.0, 6, ".", "0"},
    {std::numeric_limits<double>::infinity(), 6, ".", "INF"},
    {-std::numeric_limits<double>::infinity(), 8, ".", "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), 6, ".", "NAN"},

    // Edges of fixed notation: 0.0001 <= |v| < 10^P.
    {0.0001, 6, ".", "0.0001"},
    {0.00001, 6, ".", "1E-5"},
    {-0.00001, 6, ".", "-1E-5"},
    {999999, 6, ".", "999999"},
    {1000000, 6, ".", "1E6"},
    {12345678, 8, ".", "12345678"},
    {123456789, 8, ".", "1.2345679E8"},
    {1.5e20, 6, ".", "1.5E20"},
    {1e-300, 6, ".", "1E-300"},
    // Three-digit exponents and all 18 digits of the expansion.
    {4.9406564584124654e-324, 6, ".", "4.94066E-324"}, // the smallest double, 4.94065645841246544e-324
    {1.7976931348623157e308, 8, ".", "1.7976931E308"},
    {0.1, 18, ".", "0.100000000000000006"},

    // Rounding half up, with carry.
    {999999.5, 6, ".", "1E6"},         // exact in binary; carries out of 6 nines into 10^6
    {0.999999995, 8, ".", "1"},        // 9.99999995000000030e-01
    {0.00009999995, 6, ".", "0.0001"}, // 9.99999500000000013e-05: the carry brings it into fixed notation
    // 9.99999949999999971e-01: the digit after the 7th is 4, after the 8th 9.
    {0.99999995, 7, ".", "0.9999999"},
    {0.99999995, 8, ".", "0.99999995"},
    // 9.99999949999999977e-05: the 7th digit rounds up and carries into
    // fixed notation; at 7 digits the 8th digit, 4, keeps it just below.
    {0.000099999995, 6, ".", "0.0001"},
    {0.000099999995, 7, ".", "9.999999E-5"},
    // The binary value is 1000.00499999999999545..., but its 18-digit
    // expansion reads 1.00000500000000000e+03, and the rounding starts from
    // those 18 digits: the 5 rounds up.
    {1000.005, 6, ".", "1000.01"},
    {1.000135, 6, ".", "1.00014"},

    // The regional separator is a string put in place of the point.
    {0.5, 6, ",", "0,5"},
    {12.3456789, 6, ",", "12,3457"},
    {100, 6, ",", "100"},
    {0.0000123, 6, ",", "1,23E-5"},
    {1234567, 6, ",", "1,23457E6"},
    {-0.00093557812, 6, ",", "-0,000935578"},
    {0.99999995, 8, ",", "0,99999995"},
    {0.000099999995, 7, ",", "9,999999E-5"},
    {0.5, 6, "\xd9\xab",
     "0\xd9\xab"
     "5"}, // Arabic decimal separator, two bytes in UTF-8
};

TEST(ResultFormat, FormatsValues)
{
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(formatResult(c.value, c.precision, c.separator), c.expected)
            << "value " << c.value << " precision " << c.precision << " separator " << c.separator;
    }
}

// The worked example's results as the calculation gives them (their
// published values are checked in the calculation's tests).
DetectionResult workedExampleResult()
{
    DetectionResult r;
    ComputeDetection(limdet::testing::workedExample(), ".", r);
    return r;
}

TEST(ResultFormat, ResultsWindowLines)
{
    // The worked example's results window, as the laboratory's records list it.
    const std::vector<std::string> expected = limdet::testing::fixtureLines("worked_example.results.txt");
    ASSERT_EQ(expected.size(), 20u);
    EXPECT_EQ(resultsWindowLines(workedExampleResult(), "mg", "."), expected);
}

// limdet-calc writes the window as one text: the same lines, each ended by
// a line feed.
TEST(ResultFormat, ResultsWindowTextIsTheLinesJoined)
{
    DetectionResult odd = workedExampleResult();
    odd.slope = -std::numeric_limits<double>::infinity();
    odd.blankSD = 0.0000123;
    for (const DetectionResult& result : {workedExampleResult(), odd}) {
        for (const char* units : {"mg", "", "µg/mL"}) {
            for (const char* separator : {".", ","}) {
                std::string joined;
                for (const std::string& line : resultsWindowLines(result, units, separator))
                    joined += line + "\n";
                std::string text = "kept ";
                appendResultsWindowText(text, result, units, separator);
                EXPECT_EQ(text, "kept " + joined) << units << " " << separator;
            }
        }
    }
}

TEST(ResultFormat, ResultsWindowLinesWithCommaAndNoUnits)
{
    const std::vector<std::string> lines = resultsWindowLines(workedExampleResult(), "", ",");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[4], "PENDIENTE = 0,10033333");
    EXPECT_EQ(lines[10], "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = -0,000935578");
    // Empty units still leave the blank after the value.
    EXPECT_EQ(lines[16], "LÍMITE DE DETECCIÓN \"Blancos\" = 0,0520042 ");
    EXPECT_EQ(lines[17], "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0,157589 ");
}

} // namespace
} // namespace limdet
