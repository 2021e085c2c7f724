// The verification of the program's calculations: the reference studies it
// ships pass, and a value that does not match its reference is reported as
// FAIL with what was expected and what was obtained.
#include "core/selftest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace limdet;

namespace {

const SelfTestRun kRun{"9.9", "17/12/2026 10:30:00 CET", "equipo-de-prueba (Linux, x86_64)"};

std::string fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

const SelfTestValue* findValue(const SelfTestReport& report, const std::string& name)
{
    for (const SelfTestStudy& study : report.studies)
        for (const SelfTestValue& value : study.values)
            if (value.name == name)
                return &value;
    return nullptr;
}

// The line of the page that lists `name`.
std::string lineOf(const std::vector<std::string>& lines, const std::string& name)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind("   " + name + " ", 0) == 0; });
    return found == lines.end() ? std::string() : *found;
}

// What the check of the edge cases below obtains.
double gObtained = 0;

} // namespace

// Whatever the C library's locale: the desktop program runs under the
// analyst's, where the decimal point of the C functions may be a comma.
TEST(SelfTest, EveryReferenceStudyPassesWithThisProgram)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "es_ES.UTF-8"}) {
        if (!std::setlocale(LC_NUMERIC, locale))
            ADD_FAILURE() << "locale " << locale << " not installed";
        for (const char* separator : {".", ","}) {
            const SelfTestReport report = runSelfTest(referenceStudies(), kRun, separator);
            ASSERT_EQ(report.studies.size(), referenceStudies().size());
            int checks = 0;
            for (const SelfTestStudy& study : report.studies) {
                EXPECT_FALSE(study.source.empty()) << study.title;
                EXPECT_FALSE(study.values.empty()) << study.title;
                for (const SelfTestValue& value : study.values) {
                    ++checks;
                    EXPECT_TRUE(value.passed) << study.title << ": " << value.name << " expected " << value.expected
                                              << ", obtained " << value.obtained;
                }
            }
            EXPECT_EQ(report.checks, checks);
            EXPECT_EQ(report.failures, 0);
            EXPECT_TRUE(report.passed);
            EXPECT_EQ(report.verdict.rfind("Veredicto: PASS.", 0), 0u) << report.verdict;
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The worked example inside the program is the laboratory's file, byte for
// byte: a change to either would leave the other checking something else.
TEST(SelfTest, WorkedExampleIsTheLaboratorysFile)
{
    const std::string file = fileBytes(LIMDET_FIXTURES "/worked_example.w8b");
    ASSERT_FALSE(file.empty());
    int found = 0;
    for (const ReferenceStudy& reference : referenceStudies())
        if (reference.title.rfind("Ejemplo resuelto", 0) == 0) {
            EXPECT_EQ(reference.studyFile, file) << reference.title;
            ++found;
        }
    EXPECT_EQ(found, 2);
}

TEST(SelfTest, AWrongExpectationIsReportedWithExpectedAndObtained)
{
    std::vector<ReferenceStudy> references = referenceStudies();
    ReferenceCheck& slope = references[0].checks[2];
    ASSERT_EQ(slope.name, "Pendiente");
    slope.expected = "0.10033343"; // one digit off

    const SelfTestReport report = runSelfTest(references, kRun, ",");
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.failures, 1);
    const SelfTestValue* value = findValue(report, "Pendiente");
    ASSERT_TRUE(value);
    EXPECT_FALSE(value->passed);
    EXPECT_EQ(value->expected, "0,10033343");
    EXPECT_EQ(value->obtained, "0,100333333");
    EXPECT_TRUE(findValue(report, "Pendiente b")->passed);
    EXPECT_EQ(report.verdict.rfind("Veredicto: FAIL. 1 de " + std::to_string(report.checks) + " valores", 0), 0u)
        << report.verdict;

    const std::vector<std::string> lines = selfTestTextLines(report);
    const std::string line = lineOf(lines, "Pendiente");
    EXPECT_NE(line.find("0,10033343"), std::string::npos) << line;
    EXPECT_NE(line.find("0,100333333"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "FAIL") << line;
    EXPECT_NE(std::find_if(lines.end() - 3, lines.end(),
                           [](const std::string& l) { return l.rfind("Veredicto: FAIL. 1 de ", 0) == 0; }),
              lines.end());
    // Every other value still says PASS.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.size() > 4 && l.substr(l.size() - 4) == "FAIL"; }),
              1);

    const std::string json = selfTestJson(report);
    EXPECT_NE(json.find("\"passed\": false"), std::string::npos);
    EXPECT_NE(json.find("{\"name\": \"Pendiente\", \"expected\": 0.10033343, \"tolerance\": 5e-09, \"obtained\": "
                        "0.10033333333333339, \"result\": \"FAIL\"}"),
              std::string::npos)
        << json;
}

// The tolerance is the published rounding: half a unit of the last digit
// printed, or the one stated; a value on its edge passes.
TEST(SelfTest, ToleranceIsThePublishedRounding)
{
    const struct {
        const char* expected;
        const char* tolerance;
        double obtained;
        const char* shown; // the tolerance as the page shows it
        bool passed;
    } cases[] = {
        {"1.93", "", 1.935, "± 0.005", true},
        {"1.93", "", 1.925, "± 0.005", true},
        {"1.93", "", 1.9351, "± 0.005", false},
        {"1.93", "", 1.9249, "± 0.005", false},
        {"0.2950", "", 0.29494, "± 0.00005", false},
        {"0.2950", "0.0001", 0.29494, "± 0.0001", true},
        {"-0.000935578", "", -0.0009355785, "± 0.0000000005", true},
        {"120", "", 120.6, "± 0.5", false},
        {"2.020", "", 2.0195, "± 0.0005", true},
    };
    for (const auto& c : cases) {
        gObtained = c.obtained;
        const std::vector<ReferenceStudy> references = {
            {"Caso", "Fuente", "", {}, {{"Valor", c.expected, c.tolerance, [](const ReferenceComputation&) {
                                             return std::optional<double>(gObtained);
                                         }}}}};
        const SelfTestReport report = runSelfTest(references, kRun, ".");
        const SelfTestValue& value = report.studies.at(0).values.at(0);
        EXPECT_EQ(value.passed, c.passed) << c.expected << " vs " << c.obtained;
        EXPECT_EQ(value.tolerance, c.shown) << c.expected;
        EXPECT_EQ(report.passed, c.passed) << c.expected;
    }
}

// A reference the program refuses, or a value it does not give, fails
// with the reason where the number would be.
TEST(SelfTest, AValueNotObtainedFailsWithTheReason)
{
    std::vector<ReferenceStudy> references = referenceStudies();
    ReferenceStudy& refused = references[2];
    ASSERT_EQ(refused.title, "Calibración por fluorescencia");
    const std::size_t blank = refused.studyFile.find("\r\n2.0\r\n");
    ASSERT_NE(blank, std::string::npos);
    refused.studyFile.replace(blank, 7, "\r\n2,0x\r\n");
    references[3].group = {0.4, 0.4}; // too few values for Grubbs' test

    const SelfTestReport report = runSelfTest(references, kRun, ".");
    EXPECT_FALSE(report.passed);
    EXPECT_EQ(report.failures, 4 + 2);
    for (const SelfTestValue& value : report.studies[2].values) {
        EXPECT_FALSE(value.passed) << value.name;
        EXPECT_FALSE(value.obtainedValue) << value.name;
        EXPECT_EQ(value.obtained, "'2,0x' is not a valid floating point value") << value.name;
    }
    EXPECT_EQ(report.studies[3].values[0].obtained, "sin valor");

    const std::vector<std::string> lines = selfTestTextLines(report);
    const auto reason =
        std::find(lines.begin(), lines.end(), "      Obtenido: '2,0x' is not a valid floating point value");
    ASSERT_NE(reason, lines.end());
    EXPECT_EQ(reason[-1].substr(reason[-1].size() - 4), "FAIL");
    const std::string json = selfTestJson(report);
    EXPECT_NE(json.find("\"obtained\": null, \"reason\": \"sin valor\", \"result\": \"FAIL\""), std::string::npos);
}

TEST(SelfTest, PageNamesTheRunAndKeepsItsColumns)
{
    const SelfTestReport report = runSelfTest(referenceStudies(), kRun, ",");
    const std::vector<std::string> lines = selfTestTextLines(report);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Verificación del programa");
    const std::string page = [&] {
        std::ostringstream text;
        for (const std::string& line : lines)
            text << line << '\n';
        return text.str();
    }();
    for (const char* expected :
         {"Versión del programa: limdet 9.9\n", "Fecha y hora:         17/12/2026 10:30:00 CET\n",
          "Equipo:               equipo-de-prueba (Linux, x86_64)\n", "1. Ejemplo resuelto del programa: resultados\n",
          "Fuente: Miller y Miller"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected;

    // Each value's result stands in the column of the heading's "Resultado",
    // whatever the length of its name and numbers.
    std::size_t column = std::string::npos;
    int rows = 0;
    for (const std::string& line : lines) {
        const auto width = [](const std::string& text) {
            return static_cast<std::size_t>(std::count_if(
                text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        };
        if (line.find("Resultado") != std::string::npos)
            column = width(line) - width("Resultado");
        else if (line.size() > 4 && (line.substr(line.size() - 4) == "PASS")) {
            EXPECT_EQ(width(line) - 4, column) << line;
            ++rows;
        }
    }
    EXPECT_EQ(rows, report.checks);
    EXPECT_NE(lineOf(lines, "Promedio de los blancos").find("0,011"), std::string::npos);
}
