// The validation analysis in words: verdicts that match their numbers and
// every section in the text.
#include "core/validation_report.h"
#include "study_builder.h"

#include <gtest/gtest.h>

using namespace limdet;
using limdet::testing::makeStudy;
using limdet::testing::workedExample;

namespace {

// Plain substring search, so each check passes wherever the phrase sits in the verdict text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(ValidationReport, VerdictsFollowTheirNumbers)
{
    ValidationAnalysis a = AnalyseValidation(workedExample(), ".");
    EXPECT_TRUE(contains(lackOfFitVerdict(a, "."), "F = 0.439024"));
    EXPECT_TRUE(contains(lackOfFitVerdict(a, "."), "No hay evidencia de falta de ajuste"));
    // The same analysis formatted with "," changes only the decimal separator, so the verdict
    // formats the stored numbers each time it is called.
    EXPECT_TRUE(contains(lackOfFitVerdict(a, ","), "F = 0,439024"));
    EXPECT_TRUE(contains(mandelVerdict(a, "."), "la calibración es lineal"));

    // Setting F to twice Fcrit puts it above the critical value, so the verdict must change; this
    // shows the verdict follows the stored numbers.
    a.lackOfFit->F = a.lackOfFit->Fcrit * 2;
    EXPECT_TRUE(contains(lackOfFitVerdict(a, "."), "La recta no describe los datos"));
    // The Mandel verdict reads the linear flag, so clearing it alone is enough to switch the
    // wording.
    a.mandel->linear = false;
    EXPECT_TRUE(contains(mandelVerdict(a, "."), "no es lineal"));

    // With no lack-of-fit result, the verdict is a fixed sentence followed by the stored reason,
    // compared whole.
    a.lackOfFit.reset();
    a.lackOfFitReason = "Sin réplicas.";
    EXPECT_EQ(lackOfFitVerdict(a, "."), "Falta de ajuste: no aplica. Sin réplicas.");
}

TEST(ValidationReport, GrubbsFlagsWithoutRemoving)
{
    // The far value 3.0 is the sixth, and verdicts name a value by its 1-based position, hence "El
    // valor 6".
    const auto outlier = grubbsTest({1.0, 1.1, 0.9, 1.05, 0.95, 3.0});
    const std::string text = grubbsVerdict(outlier, "blancos", ".");
    EXPECT_TRUE(contains(text, "El valor 6 es atípico"));
    EXPECT_TRUE(contains(text, "no se ha eliminado"));
    // A test that did not run gives a "no aplica" verdict that still names its label.
    EXPECT_TRUE(contains(grubbsVerdict(std::nullopt, "nivel 2", "."), "nivel 2: no aplica"));

    // A verdict that follows from ties says so, with the numbers.
    EXPECT_EQ(grubbsVerdict(grubbsTest({0.105, 0.105, 0.106}), "nivel 1", ","),
              "Grubbs, nivel 1: G = 1,1547, G crítico (95 %) = 1,1543. No concluyente: el valor 3 sólo se aparta por "
              "valores iguales a la resolución de los datos; la prueba no puede decir si es atípico.");
}

TEST(ValidationReport, LinesHoldEverySection)
{
    const ValidationAnalysis a = AnalyseValidation(workedExample(), ".");
    // Joining with "\n" lets the checks below anchor on the start or end of a line.
    const std::vector<std::string> lines = validationAnalysisLines(a, "mg", ".");
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    for (const SigmaApproach& approach : sigmaApproaches())
        EXPECT_TRUE(contains(all, approach.name)) << approach.name;
    EXPECT_TRUE(contains(all, "LD = 0.0520042 mg"));
    EXPECT_TRUE(contains(all, "LD = 0.0673287 mg"));
    EXPECT_TRUE(contains(all, "LD = 0.0593784 mg"));
    EXPECT_TRUE(contains(all, "Límite de cuantificación: 0.271696 mg"));
    EXPECT_TRUE(contains(all, "Grubbs, nivel 3"));
    // The leading "\n" makes this match only the start of a table line.
    EXPECT_TRUE(contains(all, "\n3; 3; 3; 0.307; "));
    EXPECT_TRUE(contains(all, "\n2; 0.0016135; 0.00510233\n")) << all;
}

TEST(ValidationReport, QuantificationLimitNotDeterminableInWords)
{
    const ValidationAnalysis a =
        AnalyseValidation(makeStudy({"0.01", "0.02"}, {{"1", {"0.10"}}, {"2", {"0.30"}}, {"3", {"0.31"}}}), ".");
    const std::vector<std::string> lines = validationAnalysisLines(a, "mg", ".");
    bool found = false;
    for (const std::string& line : lines)
        found = found || line == "Límite de cuantificación: no determinable (la calibración es demasiado corta o "
                                 "dispersa)";
    EXPECT_TRUE(found);
}
