#include "core/report_text.h"

#include "core/errors.h"
#include "study_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace limdet {
namespace {

// The worked example as another analyst typed it: the blank count with a
// leading zero, which the report keeps on its count line, and a text in the
// hidden data column, which no report shows.
StudyRecord workedExampleStudy()
{
    StudyRecord study = testing::workedExample();
    study.setText(StudyField::MethodName, "Cafeína por UV");
    study.setText(StudyField::AnalystName, "M. López");
    study.setText(StudyField::AnalysisDate, "12/03/1998");
    study.setText(StudyField::BlankCount, "05");
    study.setCell(StudyGrid::Data, kHiddenDataColumn, 1, "oculto");
    return study;
}

const std::vector<std::string> kWorkedExampleReport = {
    "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA",
    "VARIABILIDAD POR BLANCOS",
    "",
    "INFORMACIÓN GENERAL",
    "",
    "Nombre del Método: Cafeína por UV",
    "Nombre del Analista: M. López",
    "Fecha: 12/03/1998",
    "Unidades de la cantidad adicionada:",
    "mg",
    "Nombre de la propiedad medida:",
    "Absorbancia",
    "",
    "INFORMACIÓN DEL BLANCO",
    "",
    "Número de determinaciones del blanco:",
    "05",
    "",
    "     Blancos",
    "1>>  0.012",
    "2>>  0.010",
    "3>>  0.013",
    "4>>  0.011",
    "5>>  0.009",
    "",
    "INFORMACIÓN DE NIVELES",
    "",
    "Número de niveles de cantidad adicionada:",
    "3",
    "",
    "                    Valor        Replicación ",
    "Nivel 1         1              3",
    "Nivel 2         2              3",
    "Nivel 3         3              3",
    "",
    "                                               Absorbancia",
    "Nivel 1 , Replica 1            0.105",
    "Nivel 1 , Replica 2            0.103",
    "Nivel 1 , Replica 3            0.104",
    "Nivel 2 , Replica 1            0.203",
    "Nivel 2 , Replica 2            0.206",
    "Nivel 2 , Replica 3            0.201",
    "Nivel 3 , Replica 1            0.305",
    "Nivel 3 , Replica 2            0.302",
    "Nivel 3 , Replica 3            0.307",
    "",
    "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA",
    "VARIABILIDAD \"Blancos\"",
    "",
    "PROMEDIO ARITMÉTICO DE LOS BLANCOS = 0.011",
    "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = 0.00158114",
    "PENDIENTE = 0.10033333",
    "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = 0.10230946",
    "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = 0.098357211",
    "",
    "ORDENADA AL ORIGEN = 0.00333333",
    "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = 0.00760224",
    "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = -0.000935578",
    "",
    "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = 0.00204707",
    "COEFICIENTE DE VARIACIÓN = 1.00346",
    "COEFICIENTE DE DETERMINACIÓN = 0.99951459",
    "",
    "LÍMITE DE DETECCIÓN  \"Blancos\" = 0.0520042 mg",
    "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0.157589 mg",
};

std::size_t indexOf(const std::string& line)
{
    const auto it = std::find(kWorkedExampleReport.begin(), kWorkedExampleReport.end(), line);
    return static_cast<std::size_t>(it - kWorkedExampleReport.begin());
}

// The line of 47 blanks and the property, the last line before the data lines.
std::size_t propertyLineIndex() { return indexOf(std::string(47, ' ') + "Absorbancia"); }

std::vector<std::string> prefix(std::size_t count)
{
    return {kWorkedExampleReport.begin(), kWorkedExampleReport.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Runs the report, keeping the lines appended before any error.
struct ReportRun {
    std::vector<std::string> lines;
    DetectionResult result;

    void build(const StudyView& study, const std::string& separator = ".")
    {
        buildReport(study, separator, result, [this](const std::string& line) { lines.push_back(line); });
    }
};

TEST(Report, WorkedExample)
{
    ReportRun run;
    run.build(workedExampleStudy());
    EXPECT_EQ(run.lines, kWorkedExampleReport);
}

TEST(Report, ResultsFollowTheRegionalSeparator)
{
    // Typed texts are copied as they are; only the computed numbers take
    // the separator.
    StudyRecord study = workedExampleStudy();
    for (int k = 1; k <= 5; ++k) {
        std::string text = study.cell(StudyGrid::Blanks, 1, k);
        text[1] = ',';
        study.setCell(StudyGrid::Blanks, 1, k, text);
    }
    for (int r = 1; r <= 9; ++r) {
        std::string text = study.cell(StudyGrid::Data, 1, r);
        text[1] = ',';
        study.setCell(StudyGrid::Data, 1, r, text);
    }

    ReportRun run;
    run.build(study, ",");
    ASSERT_EQ(run.lines.size(), kWorkedExampleReport.size());
    EXPECT_EQ(run.lines[indexOf("1>>  0.012")], "1>>  0,012");
    EXPECT_EQ(run.lines[indexOf("Nivel 1 , Replica 1            0.105")], "Nivel 1 , Replica 1            0,105");
    EXPECT_EQ(run.lines[indexOf("PENDIENTE = 0.10033333")], "PENDIENTE = 0,10033333");
    EXPECT_EQ(run.lines.back(), "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0,157589 mg");
}

TEST(Report, ReplicateCountThatIsNotWholeStopsBeforeTheDataLines)
{
    StudyRecord study = workedExampleStudy();
    study.setCell(StudyGrid::Levels, 2, 2, "2.5");

    ReportRun run;
    run.result.slope = -1; // must stay untouched: the calculation never runs
    try {
        run.build(study);
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'2.5' is not a valid integer value");
    }

    // The level line shows the count as typed; everything up to the
    // property line stays, no data or result line follows.
    std::vector<std::string> expected = prefix(propertyLineIndex() + 1);
    expected[indexOf("Nivel 2         2              3")] = "Nivel 2         2              2.5";
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.result.slope, -1);
}

TEST(Report, CalculationFailureKeepsTheStudyPart)
{
    // An empty response passes through the report as text but does not
    // convert in the calculation.
    StudyRecord study = workedExampleStudy();
    study.setCell(StudyGrid::Data, 1, 9, "");

    ReportRun run;
    try {
        run.build(study);
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "'' is not a valid floating point value");
    }

    std::vector<std::string> expected = prefix(propertyLineIndex() + 10);
    expected.back() = "Nivel 3 , Replica 3            ";
    EXPECT_EQ(run.lines, expected);
}

// Counts that no study can hold are refused, with the completeness check's
// message, right after they are converted: the report keeps the lines
// written so far and never loops over rows that cannot exist.
TEST(Report, CountsNoStudyCanHoldStopWhereTheyAreRead)
{
    const std::string tooMany = "; la captura de datos admite a lo más 100 datos.";
    const struct {
        const char* what;
        StudyField field;                    // a count field, or
        std::vector<const char*> replicates; // the three replicate counts
        const char* text;
        std::string message;
        std::string lastLine; // of the worked example's report, the last one kept
    } cases[] = {
        {"largest blank count",
         StudyField::BlankCount,
         {},
         "2147483647",
         "Datos fuera de rango, 2-10 determinaciones del blanco",
         "     Blancos"},
        {"negative blank count",
         StudyField::BlankCount,
         {},
         "-2147483648",
         "Datos fuera de rango, 2-10 determinaciones del blanco",
         "     Blancos"},
        {"largest level count",
         StudyField::LevelCount,
         {},
         "2147483647",
         "Datos fuera de rango, 2-10 Número de Niveles",
         std::string(20, ' ') + "Valor" + std::string(8, ' ') + "Replicación "},
        {"largest replicate count",
         StudyField::MethodName,
         {"3", "2147483647", "3"},
         nullptr,
         "La suma de las replicaciones de los niveles es 2147483653" + tooMany,
         std::string(47, ' ') + "Absorbancia"},
        {"smallest replicate count, then -1",
         StudyField::MethodName,
         {"-2147483648", "-1", "3"},
         nullptr,
         "El número de replicaciones del nivel 1 no puede ser negativo.",
         std::string(47, ' ') + "Absorbancia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StudyRecord study = workedExampleStudy();
        if (c.text)
            study.setText(c.field, c.text);
        for (std::size_t i = 0; i < c.replicates.size(); ++i)
            study.setCell(StudyGrid::Levels, static_cast<int>(i) + 1, 2, c.replicates[i]);

        ReportRun run;
        run.result.slope = -1;
        try {
            run.build(study);
            ADD_FAILURE() << "no error";
        } catch (const StudyError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(run.lines.size(), indexOf(c.lastLine) + 1);
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), c.lastLine);
        EXPECT_EQ(run.result.slope, -1);
    }
}

TEST(Report, NoReplicatesStillWritesThePropertyLine)
{
    StudyRecord study = workedExampleStudy();
    for (int i = 1; i <= 3; ++i)
        study.setCell(StudyGrid::Levels, i, 2, "0");

    // With no data point the calculation refuses the study.
    ReportRun run;
    EXPECT_THROW(run.build(study), StudyError);

    std::vector<std::string> expected = prefix(propertyLineIndex() + 1);
    for (const char* level :
         {"Nivel 1         1              3", "Nivel 2         2              3", "Nivel 3         3              3"})
        expected[indexOf(level)].back() = '0';
    EXPECT_EQ(run.lines, expected);
}

} // namespace
} // namespace limdet
