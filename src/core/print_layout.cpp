#include "core/print_layout.h"

#include "core/completeness.h"
#include "core/conversions.h"
#include "core/errors.h"
#include "core/record_footer.h"
#include "core/result_format.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace limdet {

namespace {

const char* const kFontName = "ARIAL";
const char* const kProductLine = "NOLVIR v.w. 3.1";
const char* const kDoneBy = "Realizó: _________________________";
const char* const kCheckedBy = "Revisó: _________________________";

// Draws at (column, line) positions of one job's layout values.
class PageWriter {
public:
    PageWriter(PrintCanvas& canvas, const PageLayout& layout) : canvas_(canvas), layout_(layout) {}

    int x(int column) const { return column * layout_.columnUnit; }
    int y(int line) const { return line * layout_.lineHeight; }

    void text(int column, int line, const std::string& text) { canvas_.textOut(x(column), y(line), text); }

    // Integer division truncating toward zero: a text wider than the page
    // starts left of the printable area.
    void centred(int line, const std::string& text)
    {
        canvas_.textOut((canvas_.pageWidth() - canvas_.textWidth(text)) / 2, y(line), text);
    }

    void rightAligned(int line, const std::string& text)
    {
        canvas_.textOut(canvas_.pageWidth() - canvas_.textWidth(text), y(line), text);
    }

    void rule(int line)
    {
        canvas_.moveTo(0, y(line));
        canvas_.lineTo(canvas_.pageWidth(), y(line));
    }

    void bodyFont() { canvas_.setFont(kFontName, layout_.bodyFontSize); }

    // Cells of columns 0..lastColumn, rows 0..lastRow, column by column;
    // column c at firstColumn + c × columnStep, row r at firstLine + r.
    // Empty cells draw nothing.
    void grid(const StudyView& study, StudyGrid which, int lastColumn, int lastRow, int firstColumn, int columnStep,
              int firstLine)
    {
        for (int c = 0; c <= lastColumn; ++c) {
            for (int r = 0; r <= lastRow; ++r) {
                const std::string cell = study.cell(which, c, r);
                if (!cell.empty())
                    text(firstColumn + columnStep * c, firstLine + r, cell);
            }
        }
    }

private:
    PrintCanvas& canvas_;
    const PageLayout& layout_;
};

// Begins the job, takes the layout values at the header font and draws the
// header block through `drawBlock`. Once the job is begun, any failure
// abandons it before the error goes on.
template <typename DrawBlock>
void startJob(PrintCanvas& canvas, PageLayout& layout, int headerSize, int bodySize, DrawBlock drawBlock)
{
    layout.headerFontSize = headerSize;
    layout.bodyFontSize = bodySize;
    canvas.beginDoc();
    try {
        canvas.setFont(kFontName, layout.headerFontSize);
        layout.lineHeight = std::abs(canvas.fontHeight());
        layout.columnUnit = canvas.fontSize();
        PageWriter page(canvas, layout);
        drawBlock(page);
    } catch (...) {
        canvas.abortDoc();
        throw;
    }
}

// Draws the page body of a begun job and ends it; a failure, such as a
// count that is not a whole number, abandons the job instead.
template <typename DrawBody>
void finishJob(PrintCanvas& canvas, const PageLayout& layout, DrawBody drawBody)
{
    try {
        PageWriter page(canvas, layout);
        page.bodyFont();
        drawBody(page);
    } catch (...) {
        canvas.abortDoc();
        throw;
    }
    canvas.endDoc();
}

// The counts convert as they are drawn. A count that could not be a
// study's (blanks or levels outside 2..10, replicate counts that are
// negative or run past the data grid) is refused with the completeness
// check's message, which abandons the job: every line number below then
// stays small, whatever the counts typed.
int blankCountOf(const StudyView& study)
{
    const int blanks = toWholeNumber(study.text(StudyField::BlankCount));
    if (const auto problem = blankCountProblem(blanks))
        throw StudyError(*problem);
    return blanks;
}

int levelCountOf(const StudyView& study)
{
    const int levels = toWholeNumber(study.text(StudyField::LevelCount));
    if (const auto problem = levelCountProblem(levels))
        throw StudyError(*problem);
    return levels;
}

// Sum of the replicate counts of levels 1..levels, converted in order.
int replicatesOf(const StudyView& study, int levels)
{
    std::vector<int> counts;
    for (int i = 1; i <= levels; ++i)
        counts.push_back(toWholeNumber(replicateCountText(study, i)));
    if (const auto problem = replicateCountProblem(counts))
        throw StudyError(*problem);
    int total = 0;
    for (int count : counts)
        total += count;
    return total;
}

struct ResultLine {
    int line;
    double DetectionResult::*field;
    int precision;
    const char* laserLabel;
    const char* deskJetLabel;
};

const ResultLine kResultLines[] = {
    {13, &DetectionResult::blankMean, kDefaultPrecision,
     "Promedio Aritmético de los Blancos = ", "PROMEDIO ARITMÉTICO DE LOS BLANCOS = "},
    {14, &DetectionResult::blankSD, kDefaultPrecision,
     "Desviación Estándar de los Blancos = ", "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = "},
    {15, &DetectionResult::slope, kSlopePrecision, "Pendiente = ", "PENDIENTE = "},
    {16, &DetectionResult::slopeUpper, kSlopePrecision,
     "Límite Superior de Intervalo de Confianza = ", "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = "},
    {17, &DetectionResult::slopeLower, kSlopePrecision,
     "Límite Inferior del Intervalo de Confianza = ", "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = "},
    {19, &DetectionResult::intercept, kDefaultPrecision, "Ordenada al Origen = ", "ORDENADA AL ORIGEN = "},
    {20, &DetectionResult::interceptUpper, kDefaultPrecision,
     "Límite Superior de Intervalo de Confianza de la Ordenada al Origen = ",
     "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = "},
    {21, &DetectionResult::interceptLower, kDefaultPrecision,
     "Límite Inferior del Intervalo de Confianza de la Ordenada al Origen = ",
     "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = "},
    {23, &DetectionResult::regressionSD, kDefaultPrecision,
     "Desviación Estándar de Regresión = ", "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = "},
    {24, &DetectionResult::variationCoeff, kDefaultPrecision,
     "Coeficiente de Variación = ", "COEFICIENTE DE VARIACIÓN = "},
    {25, &DetectionResult::determinationCoeff, kSlopePrecision,
     "Coeficiente de Determinación = ", "COEFICIENTE DE DETERMINACIÓN = "},
    {27, &DetectionResult::detectionLimit, kDefaultPrecision,
     "Límite de Detección \"Blancos\" = ", "LÍMITE DE DETECCIÓN \"Blancos\" = "},
    {28, &DetectionResult::quantificationLimit, kDefaultPrecision,
     "Límite de Cuantificación \"Blancos\" = ", "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = "},
};

// The thirteen result lines at `column`; the two limits carry the units.
void drawResultLines(PageWriter& page, int column, bool laser, const DetectionResult& result, const std::string& units,
                     const std::string& decimalSeparator)
{
    for (const ResultLine& line : kResultLines) {
        std::string text = laser ? line.laserLabel : line.deskJetLabel;
        text += formatResult(result.*line.field, line.precision, decimalSeparator);
        if (line.field == &DetectionResult::detectionLimit || line.field == &DetectionResult::quantificationLimit)
            text += " " + units;
        page.text(column, line.line, text);
    }
}

} // namespace

// ---- Laser path ----

void LaserPrintout::LaserPageHeader(PrintCanvas& canvas)
{
    startJob(canvas, layout_, 12, 10, [](PageWriter& page) {
        page.centred(3, "Control de Calidad");
        page.centred(4, "Límite de Detección y Cuantificación del Sistema");
        page.rule(5);
    });
}

void LaserPrintout::LaserGeneralPage(PrintCanvas& target, const StudyView& study, const PrintFooter* footer)
{
    FooterCanvas canvas(target, footer, kGeneralPageNumber);
    LaserPageHeader(canvas);
    finishJob(canvas, layout_, [&study](PageWriter& page) {
        constexpr int left = 45;
        page.centred(6, "Información General");
        page.text(left, 7, "Variabilidad");
        page.text(left, 8, "Blancos");
        page.text(left, 9, "Nombre del Método: " + study.text(StudyField::MethodName));
        page.text(left, 10, "Nombre del Analista: " + study.text(StudyField::AnalystName));
        page.text(left, 11, "Fecha: " + study.text(StudyField::AnalysisDate));
        page.text(left, 12, "Unidades de la cantidad adicionada: " + study.text(StudyField::QuantityUnits));
        page.text(left, 13, "Nombre de la propiedad medida: " + study.text(StudyField::PropertyName));

        const std::string countIndent(20, ' ');
        page.text(left, 14, "Número de determinaciones del blanco:");
        page.text(left, 15, countIndent + study.text(StudyField::BlankCount));
        const int blanks = blankCountOf(study);
        page.grid(study, StudyGrid::Blanks, 1, blanks, left, 36, 17);

        const int base = blanks + 18;
        page.text(left, base + 1, "Número de niveles de cantidad adicionada:");
        page.text(left, base + 2, countIndent + study.text(StudyField::LevelCount));
        const int levels = levelCountOf(study);
        page.grid(study, StudyGrid::Levels, levels, 2, left, 55, base + 5);

        const int replicates = replicatesOf(study, levels);
        page.grid(study, StudyGrid::Data, 1, replicates, left, 71, base + 10);

        page.text(left, 56, kDoneBy);
        page.text(225, 56, kCheckedBy);
        page.rightAligned(58, kProductLine);
        page.rule(59);
    });
}

void LaserPrintout::LaserResultsPage(PrintCanvas& target, const StudyView& study, DetectionResult result,
                                     const std::string& decimalSeparator, const PrintFooter* footer)
{
    FooterCanvas canvas(target, footer, kResultsPageNumber);
    LaserPageHeader(canvas);
    finishJob(canvas, layout_, [&](PageWriter& page) {
        constexpr int left = 45;
        page.centred(11, "Variabilidad con respecto a Blancos");
        drawResultLines(page, left, true, result, study.text(StudyField::QuantityUnits), decimalSeparator);

        page.text(left, 45, "Nombre del método: " + study.text(StudyField::MethodName));
        page.text(left, 46, "Nombre del Analista: " + study.text(StudyField::AnalystName));
        page.text(left, 47, "Unidades de la cantidad adicionada: " + study.text(StudyField::QuantityUnits));
        page.text(left, 48, "Nombre de la propiedad medida: " + study.text(StudyField::PropertyName));
        page.text(left, 49, "Fecha: " + study.text(StudyField::AnalysisDate));
        page.text(left, 56, kDoneBy);
        page.text(225, 56, kCheckedBy);
        page.rightAligned(58, kProductLine);
        page.rule(59);
    });
}

// ---- DeskJet path ----

void DeskJetPrintout::DeskJetPageHeader(PrintCanvas& canvas, PrinterType type)
{
    const bool laserJet = type == PrinterType::LaserJet;
    startJob(canvas, layout_, laserJet ? 14 : 12, laserJet ? 13 : 11, [](PageWriter& page) {
        page.centred(5, "Calvendra");
        page.centred(6, "Control de Calidad");
        page.centred(7, "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA");
        page.rule(9);
    });
}

void DeskJetPrintout::DeskJetGeneralPage(PrintCanvas& target, const StudyView& study, PrinterType type,
                                         const PrintFooter* footer)
{
    FooterCanvas canvas(target, footer, kGeneralPageNumber);
    DeskJetPageHeader(canvas, type);
    finishJob(canvas, layout_, [&study](PageWriter& page) {
        constexpr int left = 2;
        page.centred(10, "INFORMACIÓN GENERAL");
        page.text(left, 12, "VARIABILIDAD");
        page.text(left, 13, "Blancos");
        page.text(left, 15, "Nombre del Método:");
        page.text(left, 16, study.text(StudyField::MethodName));
        page.text(left, 17, "Nombre del Analista:");
        page.text(left, 18, study.text(StudyField::AnalystName));
        page.text(left, 19, "Fecha:");
        page.text(left, 20, study.text(StudyField::AnalysisDate));
        page.text(left, 21, "Unidades de la cantidad adicionada:");
        page.text(left, 22, study.text(StudyField::QuantityUnits));
        page.text(left, 23, "Nombre de la propiedad medida:");
        page.text(left, 24, study.text(StudyField::PropertyName));

        page.text(left, 26, "Número de determinaciones del blanco:");
        page.text(left, 27, study.text(StudyField::BlankCount));
        const int blanks = blankCountOf(study);
        page.grid(study, StudyGrid::Blanks, 1, blanks, left, 26, 29);

        const int base = blanks + 30;
        page.text(left, base + 2, "Número de niveles de cantidad adicionada:");
        page.text(left, base + 3, study.text(StudyField::LevelCount));
        const int levels = levelCountOf(study);
        page.grid(study, StudyGrid::Levels, levels, 2, left, 31, base + 5);

        const int replicates = replicatesOf(study, levels);
        page.grid(study, StudyGrid::Data, 1, replicates, left, 41, base + 10);

        page.rightAligned(base + replicates + 17, kProductLine);
        page.rule(base + replicates + 18);
    });
}

void DeskJetPrintout::DeskJetResultsPage(PrintCanvas& target, const StudyView& study, DetectionResult result,
                                         const std::string& decimalSeparator, PrinterType type,
                                         const PrintFooter* footer)
{
    FooterCanvas canvas(target, footer, kResultsPageNumber);
    DeskJetPageHeader(canvas, type);
    finishJob(canvas, layout_, [&](PageWriter& page) {
        constexpr int left = 2;
        page.centred(11, "Variabilidad con respecto a Blancos");
        drawResultLines(page, left, false, result, study.text(StudyField::QuantityUnits), decimalSeparator);

        page.text(left, 34, "Nombre del método:");
        page.text(left, 35, study.text(StudyField::MethodName));
        page.text(left, 36, "Nombre del Analista:");
        page.text(left, 37, study.text(StudyField::AnalystName));
        page.text(left, 38, "Fecha:");
        page.text(left, 39, study.text(StudyField::AnalysisDate));
        page.rightAligned(41, kProductLine);
        page.rule(43);
    });
}

} // namespace limdet
