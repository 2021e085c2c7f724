/*
 * Tests the text-to-number conversions. toWholeNumber takes optional spaces, a sign and decimal
 * digits within the 32-bit int range; toReal is given the decimal separator and refuses the other
 * one. Every refusal throws ConversionError whose message quotes the exact text. The nearest
 * double is checked against std::from_chars over fixed and random mantissas. The last test passes
 * texts with embedded NUL bytes through errorBoxText.
 */
#include "core/conversions.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace limdet;

TEST(WholeNumber, AcceptsBlanksSignAndDigitsWithin32Bits)
{
    // The last case is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int,
    // so writing -2147483648 would negate a wider type.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"5", 5},
        {"05", 5},
        {" 7", 7},
        {"7  ", 7},
        {"  -12 ", -12},
        {"+3", 3},
        {"0", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toWholeNumber(c.text), c.value) << c.text;
}

// Only the space counts as a blank, so "\t5" is refused. The two out-of-range texts are one past
// each end of the int range.
TEST(WholeNumber, RefusesEverythingElseWithTheExactMessage)
{
    for (const char* text : {"", " ", "2.5", "2,5", "1e3", "0x10", "$10", "1 000", "- 5", "+", "five", "5a",
                             "2147483648", "-2147483649", "99999999999999999999", "\t5"}) {
        try {
            toWholeNumber(text);
            ADD_FAILURE() << "converted: '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

// The exponent letter is accepted in either case. A point may start or end the number. "1E-400"
// underflows to 0.0 without an error, whereas "1E400" in the next test is refused.
TEST(Real, ConvertsWithEitherRegionalSeparator)
{
    const struct {
        const char* text;
        const char* separator;
        double value;
    } cases[] = {
        {"0.5", ".", 0.5},       {"0,5", ",", 0.5},
        {" -1.25 ", ".", -1.25}, {"+3", ".", 3.0},
        {".5", ".", 0.5},        {"5.", ".", 5.0},
        {"1E3", ".", 1000.0},    {"1e-3", ".", 0.001},
        {"2,5e+2", ",", 250.0},  {"0.012", ".", 0.012},
        {"007", ",", 7.0},       {"1E-400", ".", 0.0},
        {"0.1", ".", 0.1},       {"1.7976931348623157E308", ".", 1.7976931348623157e308},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toReal(c.text, c.separator), c.value) << c.text << " with " << c.separator;
}

// Overflow ("1E400", "-1E309") is refused with the same message as malformed text, and so are a
// lone point, hex, INF and NAN.
TEST(Real, RefusesOtherSeparatorsAndForms)
{
    const struct {
        const char* text;
        const char* separator;
    } cases[] = {
        {"0.5", ","}, {"0,5", "."}, {"1,000.5", "."}, {"1.2.3", "."},  {"", "."},     {" ", "."},
        {".", "."},   {"E5", "."},  {"1E", "."},      {"1E+", "."},    {"0x1A", "."}, {"INF", "."},
        {"NAN", "."}, {"1 5", "."}, {"1E400", "."},   {"-1E309", "."}, {"1d3", "."},  {"5 %", "."},
    };
    for (const auto& c : cases) {
        try {
            toReal(c.text, c.separator);
            ADD_FAILURE() << "converted: '" << c.text << "' with " << c.separator;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid floating point value");
        }
    }
}

TEST(Real, RoundsToTheNearestDouble)
{
    EXPECT_EQ(toReal("0.30000000000000004", "."), 0.30000000000000004);
    EXPECT_EQ(toReal("2.059", "."), 2.059);
    // signbit is needed because EXPECT_EQ treats -0.0 and 0.0 as equal.
    EXPECT_TRUE(std::signbit(toReal("-0", ".")));
}

// Short numbers are converted by one exact multiplication or division;
// whatever their digits and exponent, the double must be the nearest one,
// as from_chars finds it. The cases straddle the limits of that shortcut:
// 2^53 as the digits' whole number, 19 and 20 significant digits, 10^22 as
// the power of ten, and leading and trailing zeros.
TEST(Real, AgreesWithTheNearestDoubleAcrossDigitsAndExponents)
{
    // The reference uses from_chars, which reads '.' regardless of locale. Checking that ptr
    // reached the end ensures the whole text was parsed, so the expected value is not cut short.
    const auto nearest = [](const std::string& plain) {
        double value = 0;
        const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
        EXPECT_EQ(result.ptr, plain.data() + plain.size()) << plain;
        return value;
    };
    std::vector<std::string> mantissas = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740991",
        "900719925474099.3",
        "18014398509481985",
        "1234567890123456789",
        "12345678901234567891",
        "0.000000000000000000001",
        "100000000000000000000000",
        "4503599627370497.5",
        "0.1",
        "0.3",
        "2.059",
        "000123.4500",
        "7",
        "0.0066",
        "99999999999999999999",
    };
    // A fixed seed makes the random mantissas the same on every run, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 400; ++i) {
        // 1 to 21 digits with the point anywhere among them.
        const int length = 1 + static_cast<int>(random() % 21);
        std::string digits;
        for (int d = 0; d < length; ++d)
            digits += static_cast<char>('0' + random() % 10);
        // The point position runs from 0 to the digit count. For example, "482" with point 0 gives
        // ".482", and with point 3 gives "482.".
        const std::size_t point = random() % (digits.size() + 1);
        mantissas.push_back(digits.substr(0, point) + "." + digits.substr(point));
    }
    for (const std::string& mantissa : mantissas) {
        // The exponents cluster around ±22 and 0, where the exact shortcut stops applying.
        for (const int exponent : {-30, -23, -22, -21, -17, -5, -1, 0, 1, 3, 7, 15, 21, 22, 23, 30}) {
            const std::string text = mantissa + "E" + std::to_string(exponent);
            std::string withComma = text;
            // Only the first '.' is replaced. Fixed mantissas without a point, such as "7", are
            // left unchanged.
            if (const std::size_t point = withComma.find('.'); point != std::string::npos)
                withComma[point] = ',';
            const double expected = nearest(text);
            EXPECT_EQ(toReal(text, "."), expected) << text;
            // The comma form is negated so that sign handling is checked too; the result must be
            // exactly -expected.
            EXPECT_EQ(toReal("-" + withComma, ","), -expected) << withComma;
        }
    }
}

// A NUL byte in a text (read from a file or pasted) is shown as \0 and the
// message goes on to its end: the error box and limdet-calc take the
// message as a C string, which used to end at the NUL ("'0.012.").
TEST(ConversionMessages, ShowANulByteAndTheWholeText)
{
    using namespace std::string_literals;
    // The s literals keep embedded NULs inside the std::string. "0.0\0" "12" is split in two so
    // that \0 followed by 12 is not read as the octal escape \012.
    const struct {
        std::string text;
        bool real;
        std::string message;
    } cases[] = {
        {"0.012\0"s, true, "'0.012\\0' is not a valid floating point value"},
        {"0.0\0"
         "12"s,
         true, "'0.0\\012' is not a valid floating point value"},
        {"\0"s, true, "'\\0' is not a valid floating point value"},
        {"\0\0"s, true, "'\\0\\0' is not a valid floating point value"},
        {"5\0"s, false, "'5\\0' is not a valid integer value"},
        {"\0"
         "3"s,
         false, "'\\03' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            if (c.real)
                toReal(c.text, ".");
            else
                toWholeNumber(c.text);
            ADD_FAILURE() << "converted: " << c.message;
        } catch (const ConversionError& e) {
            // As the error box reads it: through the C string.
            EXPECT_EQ(errorBoxText(e.what()), c.message + ".");
        }
    }
}
