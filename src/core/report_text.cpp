#include "core/report_text.h"

#include "core/completeness.h"
#include "core/conversions.h"
#include "core/errors.h"
#include "core/result_format.h"

#include <vector>

namespace limdet {

namespace {

std::string spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

} // namespace

void buildReport(const StudyView& study, const std::string& decimalSeparator, DetectionResult& result,
                 const std::function<void(const std::string&)>& appendLine)
{
    buildReport(study, decimalSeparator, decimalSeparator, result, appendLine);
}

void buildReport(const StudyView& study, const std::string& readingSeparator, const std::string& decimalSeparator,
                 DetectionResult& result, const std::function<void(const std::string&)>& appendLine)
{
    const std::string units = study.text(StudyField::QuantityUnits);
    const std::string property = study.text(StudyField::PropertyName);

    appendLine("LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA");
    appendLine("VARIABILIDAD POR BLANCOS");
    appendLine("");
    appendLine("INFORMACIÓN GENERAL");
    appendLine("");
    appendLine("Nombre del Método: " + study.text(StudyField::MethodName));
    appendLine("Nombre del Analista: " + study.text(StudyField::AnalystName));
    appendLine("Fecha: " + study.text(StudyField::AnalysisDate));
    appendLine("Unidades de la cantidad adicionada:");
    appendLine(units);
    appendLine("Nombre de la propiedad medida:");
    appendLine(property);
    appendLine("");

    // Counts are written as typed (a leading zero stays) and converted only
    // to drive their loop.
    appendLine("INFORMACIÓN DEL BLANCO");
    appendLine("");
    appendLine("Número de determinaciones del blanco:");
    appendLine(study.text(StudyField::BlankCount));
    appendLine("");
    appendLine("     Blancos");
    // A count that could not be a study's is refused with the completeness
    // check's message before its loop runs, like one that does not convert.
    const int blanks = toWholeNumber(study.text(StudyField::BlankCount));
    if (const auto problem = blankCountProblem(blanks))
        throw StudyError(*problem);
    for (int i = 1; i <= blanks; ++i)
        appendLine(std::to_string(i) + ">>  " + study.cell(StudyGrid::Blanks, 1, i));

    appendLine("");
    appendLine("INFORMACIÓN DE NIVELES");
    appendLine("");
    appendLine("Número de niveles de cantidad adicionada:");
    appendLine(study.text(StudyField::LevelCount));
    appendLine("");
    appendLine(spaces(20) + "Valor" + spaces(8) + "Replicación ");
    const int levels = toWholeNumber(study.text(StudyField::LevelCount));
    if (const auto problem = levelCountProblem(levels))
        throw StudyError(*problem);
    for (int j = 1; j <= levels; ++j) {
        appendLine("Nivel " + std::to_string(j) + spaces(9) + study.cell(StudyGrid::Levels, j, 1) + spaces(14) +
                   replicateCountText(study, j));
    }

    appendLine("");
    appendLine(spaces(47) + property);
    // The replicate counts are converted here, when the data lines need
    // them; a count that is not a whole number ends the report after the
    // lines above.
    std::vector<int> counts;
    for (int j = 1; j <= levels; ++j)
        counts.push_back(toWholeNumber(replicateCountText(study, j)));
    if (const auto problem = replicateCountProblem(counts))
        throw StudyError(*problem);
    int dataRows = 0;
    for (int count : counts)
        dataRows += count;
    for (int r = 1; r <= dataRows; ++r)
        appendLine(study.cell(StudyGrid::Data, 0, r) + spaces(12) + study.cell(StudyGrid::Data, 1, r));

    ComputeDetection(study, readingSeparator, result);

    const auto p6 = [&](double value) { return formatResult(value, kDefaultPrecision, decimalSeparator); };

    appendLine("");
    appendLine("LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA");
    // From "VARIABILIDAD" to the blank line before the limits the report
    // repeats the results window, with one more blank line after the
    // heading; the two limit lines differ.
    const std::vector<std::string> results = resultsWindowLines(result, units, decimalSeparator);
    appendLine(results[1]);
    appendLine("");
    for (std::size_t line = 2; line <= 15; ++line)
        appendLine(results[line]);
    // The report's label of the limit of detection has two blanks before
    // the quoted word; the one of the limit of quantification has one.
    appendLine("LÍMITE DE DETECCIÓN  \"Blancos\" = " + p6(result.detectionLimit) + " " + units);
    appendLine("LÍMITE DE CUANTIFICACIÓN \"Blancos\" = " + p6(result.quantificationLimit) + " " + units);
}

} // namespace limdet
