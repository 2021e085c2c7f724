#include "report_text.h"

#include "conversions.h"
#include "result_format.h"

namespace limdet {

namespace {

std::string spaces(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

} // namespace

void buildReport(const StudyView& study, const std::string& decimalSeparator, DetectionResult& result,
                 const std::function<void(const std::string&)>& appendLine)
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
    const int blanks = toWholeNumber(study.text(StudyField::BlankCount));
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
    for (int j = 1; j <= levels; ++j) {
        appendLine("Nivel " + std::to_string(j) + spaces(9) + study.cell(StudyGrid::Levels, j, 1) + spaces(14) +
                   study.cell(StudyGrid::Levels, j, 2));
    }

    appendLine("");
    appendLine(spaces(47) + property);
    // The replicate counts are converted here, when the data lines need
    // them; a count that is not a whole number ends the report after the
    // lines above.
    int dataRows = 0;
    for (int j = 1; j <= levels; ++j)
        dataRows += toWholeNumber(study.cell(StudyGrid::Levels, j, 2));
    for (int r = 1; r <= dataRows; ++r)
        appendLine(study.cell(StudyGrid::Data, 0, r) + spaces(12) + study.cell(StudyGrid::Data, 1, r));

    ComputeDetection(study, decimalSeparator, result);

    const auto p6 = [&](double value) { return formatResult(value, kDefaultPrecision, decimalSeparator); };
    const auto p8 = [&](double value) { return formatResult(value, kSlopePrecision, decimalSeparator); };

    appendLine("");
    appendLine("LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA");
    appendLine("VARIABILIDAD \"Blancos\"");
    appendLine("");
    appendLine("PROMEDIO ARITMÉTICO DE LOS BLANCOS = " + p6(result.blankMean));
    appendLine("DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = " + p6(result.blankSD));
    appendLine("PENDIENTE = " + p8(result.slope));
    appendLine("LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = " + p8(result.slopeUpper));
    appendLine("LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = " + p8(result.slopeLower));
    appendLine("");
    appendLine("ORDENADA AL ORIGEN = " + p6(result.intercept));
    appendLine("LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = " + p6(result.interceptUpper));
    appendLine("LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE ORDENADA AL ORIGEN = " + p6(result.interceptLower));
    appendLine("");
    appendLine("DESVIACIÓN ESTÁNDAR DE REGRESIÓN = " + p6(result.regressionSD));
    appendLine("COEFICIENTE DE VARIACIÓN = " + p6(result.variationCoeff));
    appendLine("COEFICIENTE DE DETERMINACIÓN = " + p8(result.determinationCoeff));
    appendLine("");
    // The report's label of the limit of detection has two blanks before
    // the quoted word; the one of the limit of quantification has one.
    appendLine("LÍMITE DE DETECCIÓN  \"Blancos\" = " + p6(result.detectionLimit) + " " + units);
    appendLine("LÍMITE DE CUANTIFICACIÓN \"Blancos\" = " + p6(result.quantificationLimit) + " " + units);
}

} // namespace limdet
