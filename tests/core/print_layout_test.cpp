#include "core/print_layout.h"

#include "core/errors.h"
#include "recording_canvas.h"
#include "study_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace limdet {
namespace {

using testing::CanvasCall;
using testing::makeStudy;
using testing::RecordingCanvas;
using testing::workedExample;

// Short names for writing pages down.
CanvasCall begin() { return CanvasCall::begin(); }
CanvasCall end() { return CanvasCall::end(); }
CanvasCall abortJob() { return CanvasCall::abort(); }
CanvasCall arial(int points) { return CanvasCall::font("ARIAL", points); }
CanvasCall text(int x, int y, const std::string& s) { return CanvasCall::textAt(x, y, s); }
CanvasCall moveTo(int x, int y) { return CanvasCall::moveTo(x, y); }
CanvasCall lineTo(int x, int y) { return CanvasCall::lineTo(x, y); }

const std::string kTwentySpaces(20, ' ');

// Reports the first differing call rather than two long lists.
void expectCalls(const std::vector<CanvasCall>& actual, const std::vector<CanvasCall>& expected)
{
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "call " << i << ": expected " << ::testing::PrintToString(expected[i]) << ", got "
                          << ::testing::PrintToString(actual[i]);
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size())
        << "first extra call: " << ::testing::PrintToString(actual.size() > common ? actual[common] : expected[common]);
}

DetectionResult workedResult()
{
    DetectionResult r;
    ComputeDetection(workedExample(), ".", r);
    return r;
}

bool hasCall(const RecordingCanvas& canvas, CanvasCall::Kind kind)
{
    return std::any_of(canvas.calls.begin(), canvas.calls.end(),
                       [kind](const CanvasCall& c) { return c.kind == kind; });
}

// ---------------------------------------------------------------------------
// The four pages of the worked example, 600 dpi, 4800 pixels wide.
// Font model: 12 pt -> height 100, 50 px a character; 10 pt -> 41 px;
// 11 pt -> 45 px. Laser: line 100 px, column 12 px (x 45 = 540).
// DeskJet printer type: the same header font, so x 2 = 24.

TEST(LaserPrintPage, GeneralPageOfWorkedExample)
{
    RecordingCanvas canvas;
    LaserPrintout printout;
    printout.LaserGeneralPage(canvas, workedExample());

    const std::vector<CanvasCall> expected = {
        begin(),
        arial(12),
        text(1950, 300, "Control de Calidad"),                               // 18 chars: (4800 - 900) / 2
        text(1200, 400, "Límite de Detección y Cuantificación del Sistema"), // 48 chars
        moveTo(0, 500),
        lineTo(4800, 500),
        arial(10),
        text(2010, 600, "Información General"), // 19 × 41 = 779
        text(540, 700, "Variabilidad"),
        text(540, 800, "Blancos"),
        text(540, 900, "Nombre del Método: Valoración de cafeína"),
        text(540, 1000, "Nombre del Analista: Q. F. B. Ana López"),
        text(540, 1100, "Fecha: 17/12/2026"),
        text(540, 1200, "Unidades de la cantidad adicionada: mg"),
        text(540, 1300, "Nombre de la propiedad medida: Absorbancia"),
        text(540, 1400, "Número de determinaciones del blanco:"),
        text(540, 1500, kTwentySpaces + "5"),
        // Blank grid from line 17; columns at x 45 and 81; the empty corner draws nothing.
        text(540, 1800, "1 >>"),
        text(540, 1900, "2 >>"),
        text(540, 2000, "3 >>"),
        text(540, 2100, "4 >>"),
        text(540, 2200, "5 >>"),
        text(972, 1700, "Blancos"),
        text(972, 1800, "0.012"),
        text(972, 1900, "0.010"),
        text(972, 2000, "0.013"),
        text(972, 2100, "0.011"),
        text(972, 2200, "0.009"),
        // b = 5 + 18 = 23.
        text(540, 2400, "Número de niveles de cantidad adicionada:"),
        text(540, 2500, kTwentySpaces + "3"),
        // Level grid from line 28; columns at x 45, 100, 155, 210.
        text(540, 2900, "Valor >>"),
        text(540, 3000, "Replicación >>"),
        text(1200, 2800, "Nivel 1"),
        text(1200, 2900, "1"),
        text(1200, 3000, "3"),
        text(1860, 2800, "Nivel 2"),
        text(1860, 2900, "2"),
        text(1860, 3000, "3"),
        text(2520, 2800, "Nivel 3"),
        text(2520, 2900, "3"),
        text(2520, 3000, "3"),
        // Data grid from line 33; columns at x 45 and 116.
        text(540, 3400, "Nivel 1 , Replica 1"),
        text(540, 3500, "Nivel 1 , Replica 2"),
        text(540, 3600, "Nivel 1 , Replica 3"),
        text(540, 3700, "Nivel 2 , Replica 1"),
        text(540, 3800, "Nivel 2 , Replica 2"),
        text(540, 3900, "Nivel 2 , Replica 3"),
        text(540, 4000, "Nivel 3 , Replica 1"),
        text(540, 4100, "Nivel 3 , Replica 2"),
        text(540, 4200, "Nivel 3 , Replica 3"),
        text(1392, 3300, "Absorbancia"),
        text(1392, 3400, "0.105"),
        text(1392, 3500, "0.103"),
        text(1392, 3600, "0.104"),
        text(1392, 3700, "0.203"),
        text(1392, 3800, "0.206"),
        text(1392, 3900, "0.201"),
        text(1392, 4000, "0.305"),
        text(1392, 4100, "0.302"),
        text(1392, 4200, "0.307"),
        text(540, 5600, "Realizó: _________________________"),
        text(2700, 5600, "Revisó: _________________________"),
        text(4185, 5800, "NOLVIR v.w. 3.1"), // 4800 - 15 × 41
        moveTo(0, 5900),
        lineTo(4800, 5900),
        end(),
    };
    expectCalls(canvas.calls, expected);
}

TEST(LaserPrintPage, ResultsPageOfWorkedExample)
{
    RecordingCanvas canvas;
    LaserPrintout printout;
    printout.LaserResultsPage(canvas, workedExample(), workedResult(), ".");

    const std::vector<CanvasCall> expected = {
        begin(),
        arial(12),
        text(1950, 300, "Control de Calidad"),
        text(1200, 400, "Límite de Detección y Cuantificación del Sistema"),
        moveTo(0, 500),
        lineTo(4800, 500),
        arial(10),
        text(1682, 1100, "Variabilidad con respecto a Blancos"), // 35 × 41 = 1435
        text(540, 1300, "Promedio Aritmético de los Blancos = 0.011"),
        text(540, 1400, "Desviación Estándar de los Blancos = 0.00158114"),
        text(540, 1500, "Pendiente = 0.10033333"),
        text(540, 1600, "Límite Superior de Intervalo de Confianza = 0.10230946"),
        text(540, 1700, "Límite Inferior del Intervalo de Confianza = 0.098357211"),
        text(540, 1900, "Ordenada al Origen = 0.00333333"),
        text(540, 2000, "Límite Superior de Intervalo de Confianza de la Ordenada al Origen = 0.00760224"),
        text(540, 2100, "Límite Inferior del Intervalo de Confianza de la Ordenada al Origen = -0.000935578"),
        text(540, 2300, "Desviación Estándar de Regresión = 0.00204707"),
        text(540, 2400, "Coeficiente de Variación = 1.00346"),
        text(540, 2500, "Coeficiente de Determinación = 0.99951459"),
        text(540, 2700, "Límite de Detección \"Blancos\" = 0.0520042 mg"),
        text(540, 2800, "Límite de Cuantificación \"Blancos\" = 0.157589 mg"),
        text(540, 4500, "Nombre del método: Valoración de cafeína"),
        text(540, 4600, "Nombre del Analista: Q. F. B. Ana López"),
        text(540, 4700, "Unidades de la cantidad adicionada: mg"),
        text(540, 4800, "Nombre de la propiedad medida: Absorbancia"),
        text(540, 4900, "Fecha: 17/12/2026"),
        text(540, 5600, "Realizó: _________________________"),
        text(2700, 5600, "Revisó: _________________________"),
        text(4185, 5800, "NOLVIR v.w. 3.1"),
        moveTo(0, 5900),
        lineTo(4800, 5900),
        end(),
    };
    expectCalls(canvas.calls, expected);
}

TEST(DeskJetPrintPage, GeneralPageOfWorkedExample)
{
    RecordingCanvas canvas;
    DeskJetPrintout printout;
    printout.DeskJetGeneralPage(canvas, workedExample(), PrinterType::DeskJet);

    const std::vector<CanvasCall> expected = {
        begin(),
        arial(12),
        text(2175, 500, "Calvendra"),
        text(1950, 600, "Control de Calidad"),
        text(1200, 700, "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA"),
        moveTo(0, 900),
        lineTo(4800, 900),
        arial(11),
        text(1972, 1000, "INFORMACIÓN GENERAL"), // 19 × 45 = 855
        text(24, 1200, "VARIABILIDAD"),
        text(24, 1300, "Blancos"),
        text(24, 1500, "Nombre del Método:"),
        text(24, 1600, "Valoración de cafeína"),
        text(24, 1700, "Nombre del Analista:"),
        text(24, 1800, "Q. F. B. Ana López"),
        text(24, 1900, "Fecha:"),
        text(24, 2000, "17/12/2026"),
        text(24, 2100, "Unidades de la cantidad adicionada:"),
        text(24, 2200, "mg"),
        text(24, 2300, "Nombre de la propiedad medida:"),
        text(24, 2400, "Absorbancia"),
        text(24, 2600, "Número de determinaciones del blanco:"),
        text(24, 2700, "5"),
        // Blank grid from line 29; columns at x 2 and 28.
        text(24, 3000, "1 >>"),
        text(24, 3100, "2 >>"),
        text(24, 3200, "3 >>"),
        text(24, 3300, "4 >>"),
        text(24, 3400, "5 >>"),
        text(336, 2900, "Blancos"),
        text(336, 3000, "0.012"),
        text(336, 3100, "0.010"),
        text(336, 3200, "0.013"),
        text(336, 3300, "0.011"),
        text(336, 3400, "0.009"),
        // b = 5 + 30 = 35.
        text(24, 3700, "Número de niveles de cantidad adicionada:"),
        text(24, 3800, "3"),
        // Level grid from line 40; columns at x 2, 33, 64, 95.
        text(24, 4100, "Valor >>"),
        text(24, 4200, "Replicación >>"),
        text(396, 4000, "Nivel 1"),
        text(396, 4100, "1"),
        text(396, 4200, "3"),
        text(768, 4000, "Nivel 2"),
        text(768, 4100, "2"),
        text(768, 4200, "3"),
        text(1140, 4000, "Nivel 3"),
        text(1140, 4100, "3"),
        text(1140, 4200, "3"),
        // Data grid from line 45; columns at x 2 and 43.
        text(24, 4600, "Nivel 1 , Replica 1"),
        text(24, 4700, "Nivel 1 , Replica 2"),
        text(24, 4800, "Nivel 1 , Replica 3"),
        text(24, 4900, "Nivel 2 , Replica 1"),
        text(24, 5000, "Nivel 2 , Replica 2"),
        text(24, 5100, "Nivel 2 , Replica 3"),
        text(24, 5200, "Nivel 3 , Replica 1"),
        text(24, 5300, "Nivel 3 , Replica 2"),
        text(24, 5400, "Nivel 3 , Replica 3"),
        text(516, 4500, "Absorbancia"),
        text(516, 4600, "0.105"),
        text(516, 4700, "0.103"),
        text(516, 4800, "0.104"),
        text(516, 4900, "0.203"),
        text(516, 5000, "0.206"),
        text(516, 5100, "0.201"),
        text(516, 5200, "0.305"),
        text(516, 5300, "0.302"),
        text(516, 5400, "0.307"),
        // No signatures; product line and rule at b + N + 17 = 61 and 62.
        text(4125, 6100, "NOLVIR v.w. 3.1"), // 4800 - 15 × 45
        moveTo(0, 6200),
        lineTo(4800, 6200),
        end(),
    };
    expectCalls(canvas.calls, expected);
}

TEST(DeskJetPrintPage, ResultsPageOfWorkedExample)
{
    RecordingCanvas canvas;
    DeskJetPrintout printout;
    printout.DeskJetResultsPage(canvas, workedExample(), workedResult(), ".", PrinterType::DeskJet);

    const std::vector<CanvasCall> expected = {
        begin(),
        arial(12),
        text(2175, 500, "Calvendra"),
        text(1950, 600, "Control de Calidad"),
        text(1200, 700, "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA"),
        moveTo(0, 900),
        lineTo(4800, 900),
        arial(11),
        text(1612, 1100, "Variabilidad con respecto a Blancos"), // 35 × 45 = 1575
        text(24, 1300, "PROMEDIO ARITMÉTICO DE LOS BLANCOS = 0.011"),
        text(24, 1400, "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = 0.00158114"),
        text(24, 1500, "PENDIENTE = 0.10033333"),
        text(24, 1600, "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = 0.10230946"),
        text(24, 1700, "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = 0.098357211"),
        text(24, 1900, "ORDENADA AL ORIGEN = 0.00333333"),
        text(24, 2000, "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = 0.00760224"),
        text(24, 2100, "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = -0.000935578"),
        text(24, 2300, "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = 0.00204707"),
        text(24, 2400, "COEFICIENTE DE VARIACIÓN = 1.00346"),
        text(24, 2500, "COEFICIENTE DE DETERMINACIÓN = 0.99951459"),
        text(24, 2700, "LÍMITE DE DETECCIÓN \"Blancos\" = 0.0520042 mg"),
        text(24, 2800, "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0.157589 mg"),
        text(24, 3400, "Nombre del método:"),
        text(24, 3500, "Valoración de cafeína"),
        text(24, 3600, "Nombre del Analista:"),
        text(24, 3700, "Q. F. B. Ana López"),
        text(24, 3800, "Fecha:"),
        text(24, 3900, "17/12/2026"),
        text(4125, 4100, "NOLVIR v.w. 3.1"),
        moveTo(0, 4300),
        lineTo(4800, 4300),
        end(),
    };
    expectCalls(canvas.calls, expected);
}

// ---------------------------------------------------------------------------
// Layout values.

TEST(PrintLayout, LaserValuesAreTakenAtTheHeaderFont)
{
    RecordingCanvas canvas;
    LaserPrintout printout;
    printout.LaserResultsPage(canvas, workedExample(), workedResult(), ".");
    const PageLayout& layout = printout.layout();
    EXPECT_EQ(layout.headerFontSize, 12);
    EXPECT_EQ(layout.bodyFontSize, 10);
    // 12 pt, not the body's 10 pt (83 px, 10 px a column).
    EXPECT_EQ(layout.lineHeight, 100);
    EXPECT_EQ(layout.columnUnit, 12);
}

struct DeskJetSizeCase {
    PrinterType type;
    int headerPoints, bodyPoints, lineHeight, columnUnit;
    CanvasCall calvendra, firstResult, productLine, ruleEnd;
};

TEST(DeskJetPrintPage, FontSizesFollowThePrinterType)
{
    const DeskJetSizeCase cases[] = {
        {PrinterType::DeskJet, 12, 11, 100, 12, text(2175, 500, "Calvendra"),
         text(24, 1300, "PROMEDIO ARITMÉTICO DE LOS BLANCOS = 0.011"), text(4125, 4100, "NOLVIR v.w. 3.1"),
         lineTo(4800, 4300)},
        // 14 pt: height round(116.67) = 117, 58 px a character; body 13 pt: 54 px.
        {PrinterType::LaserJet, 14, 13, 117, 14, text(2139, 585, "Calvendra"),
         text(28, 1521, "PROMEDIO ARITMÉTICO DE LOS BLANCOS = 0.011"), text(3990, 4797, "NOLVIR v.w. 3.1"),
         lineTo(4800, 5031)},
    };
    for (const DeskJetSizeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        RecordingCanvas canvas;
        DeskJetPrintout printout;
        printout.DeskJetResultsPage(canvas, workedExample(), workedResult(), ".", c.type);

        EXPECT_EQ(printout.layout().headerFontSize, c.headerPoints);
        EXPECT_EQ(printout.layout().bodyFontSize, c.bodyPoints);
        EXPECT_EQ(printout.layout().lineHeight, c.lineHeight);
        EXPECT_EQ(printout.layout().columnUnit, c.columnUnit);
        ASSERT_GE(canvas.calls.size(), 3u);
        EXPECT_EQ(canvas.calls[1], arial(c.headerPoints));
        EXPECT_NE(std::find(canvas.calls.begin(), canvas.calls.end(), arial(c.bodyPoints)), canvas.calls.end());
        EXPECT_EQ(canvas.calls[2], c.calvendra);
        EXPECT_NE(std::find(canvas.calls.begin(), canvas.calls.end(), c.firstResult), canvas.calls.end());
        EXPECT_NE(std::find(canvas.calls.begin(), canvas.calls.end(), c.productLine), canvas.calls.end());
        EXPECT_EQ(canvas.calls[canvas.calls.size() - 2], c.ruleEnd);
    }
}

// Horizontal positions are columns of a point-size unit and do not follow
// the resolution; vertical ones are lines of the font height and do.
TEST(PrintLayout, ResolutionScalesOnlyVerticalPositions)
{
    struct Case {
        int dpi, pageWidth, lineHeight;
        CanvasCall heading, checkedBy, productLine;
    };
    const Case cases[] = {
        {600, 4800, 100, text(540, 700, "Variabilidad"), text(2700, 5600, "Revisó: _________________________"),
         text(4185, 5800, "NOLVIR v.w. 3.1")},
        // 300 dpi: 12 pt is 50 px high; 10 pt is 20 px a character. The
        // checked-by line starts beyond the 2400 px page.
        {300, 2400, 50, text(540, 350, "Variabilidad"), text(2700, 2800, "Revisó: _________________________"),
         text(2100, 2900, "NOLVIR v.w. 3.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        RecordingCanvas canvas(c.dpi, c.pageWidth);
        LaserPrintout printout;
        printout.LaserGeneralPage(canvas, workedExample());
        EXPECT_EQ(printout.layout().lineHeight, c.lineHeight);
        EXPECT_EQ(printout.layout().columnUnit, 12);
        EXPECT_EQ(canvas.findText("Variabilidad"), c.heading);
        EXPECT_EQ(canvas.findText("Revisó: _________________________"), c.checkedBy);
        EXPECT_EQ(canvas.findText("NOLVIR v.w. 3.1"), c.productLine);
    }
}

TEST(PrintLayout, EveryJobTakesItsValuesAgain)
{
    LaserPrintout printout;
    RecordingCanvas fine(600, 4800);
    printout.LaserGeneralPage(fine, workedExample());
    ASSERT_EQ(printout.layout().lineHeight, 100);

    RecordingCanvas coarse(300, 2400);
    printout.LaserResultsPage(coarse, workedExample(), workedResult(), ".");
    EXPECT_EQ(printout.layout().lineHeight, 50);
    EXPECT_EQ(coarse.findText("Pendiente = 0.10033333"), text(540, 750, "Pendiente = 0.10033333"));

    DeskJetPrintout deskJet;
    RecordingCanvas first;
    deskJet.DeskJetGeneralPage(first, workedExample(), PrinterType::LaserJet);
    ASSERT_EQ(deskJet.layout().columnUnit, 14);
    RecordingCanvas second;
    deskJet.DeskJetGeneralPage(second, workedExample(), PrinterType::DeskJet);
    EXPECT_EQ(deskJet.layout().columnUnit, 12);
    EXPECT_EQ(deskJet.layout().bodyFontSize, 11);
    EXPECT_EQ(second.findText("VARIABILIDAD"), text(24, 1200, "VARIABILIDAD"));
}

// Centred x is (page width - text width) / 2 truncated toward zero, so a
// text wider than the page starts left of it.
TEST(PrintLayout, CentredTextWiderThanThePageStartsLeftOfIt)
{
    RecordingCanvas canvas(600, 1001);
    LaserPrintout printout;
    printout.LaserResultsPage(canvas, workedExample(), workedResult(), ".");
    EXPECT_EQ(canvas.calls[2], text(50, 300, "Control de Calidad"));                                 // 101 / 2
    EXPECT_EQ(canvas.calls[3], text(-699, 400, "Límite de Detección y Cuantificación del Sistema")); // -1399 / 2
    EXPECT_EQ(canvas.calls[5], lineTo(1001, 500));
    EXPECT_EQ(canvas.findText("Variabilidad con respecto a Blancos"),
              text(-217, 1100, "Variabilidad con respecto a Blancos")); // (1001 - 1435) / 2
    EXPECT_EQ(canvas.findText("NOLVIR v.w. 3.1"), text(386, 5800, "NOLVIR v.w. 3.1"));
}

// The DeskJet product line and closing rule follow the data (b + N + 17,
// b + N + 18 with b = nb + 30); the laser ones stay at lines 58 and 59.
TEST(PrintLayout, ProductLineFollowsTheDataOnlyOnDeskJet)
{
    const std::vector<std::string> two(2, "0.1");
    const std::vector<std::string> ten(10, "0.1");
    struct Case {
        const char* name;
        StudyRecord study;
        int deskJetProductY, deskJetRuleY;
    };
    const Case cases[] = {
        {"nb 5, N 9", workedExample(), 6100, 6200},
        {"nb 2, N 4", makeStudy(two, {{"1", two}, {"2", two}}), 5300, 5400},
        {"nb 10, N 20", makeStudy(ten, {{"1", ten}, {"2", ten}}), 7700, 7800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas deskJetCanvas;
        DeskJetPrintout deskJet;
        deskJet.DeskJetGeneralPage(deskJetCanvas, c.study, PrinterType::DeskJet);
        const std::vector<CanvasCall>& dj = deskJetCanvas.calls;
        ASSERT_GE(dj.size(), 4u);
        EXPECT_EQ(dj[dj.size() - 4], text(4125, c.deskJetProductY, "NOLVIR v.w. 3.1"));
        EXPECT_EQ(dj[dj.size() - 3], moveTo(0, c.deskJetRuleY));
        EXPECT_EQ(dj[dj.size() - 2], lineTo(4800, c.deskJetRuleY));

        RecordingCanvas laserCanvas;
        LaserPrintout laser;
        laser.LaserGeneralPage(laserCanvas, c.study);
        const std::vector<CanvasCall>& lz = laserCanvas.calls;
        ASSERT_GE(lz.size(), 6u);
        EXPECT_EQ(lz[lz.size() - 6], text(540, 5600, "Realizó: _________________________"));
        EXPECT_EQ(lz[lz.size() - 4], text(4185, 5800, "NOLVIR v.w. 3.1"));
        EXPECT_EQ(lz[lz.size() - 3], moveTo(0, 5900));
    }
}

// With nb = 10 the laser data rows start at line 38 and run over the fixed
// signature line; the page is not extended.
TEST(LaserPrintPage, LongDataRunsOverTheFixedFooter)
{
    const std::vector<std::string> ten(10, "0.1");
    RecordingCanvas canvas;
    LaserPrintout printout;
    printout.LaserGeneralPage(canvas, makeStudy(ten, {{"1", ten}, {"2", ten}}));
    EXPECT_EQ(canvas.findText("Nivel 2 , Replica 10"), text(540, 5800, "Nivel 2 , Replica 10"));
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), begin()), 1);
    EXPECT_EQ(canvas.calls.back(), end());
}

// ---------------------------------------------------------------------------
// Failures.

struct BadCountCase {
    const char* name;
    std::function<void(StudyRecord&)> spoil;
    const char* message;
    CanvasCall laserLastDrawn;
    CanvasCall deskJetLastDrawn;
};

// Runs both general pages on the spoiled worked example and checks that the
// job is abandoned (never ended) right after the last cell drawn, with the
// error of type Error going on.
template <typename Error>
void expectAbandonedGeneralPages(const BadCountCase& c)
{
    SCOPED_TRACE(c.name);
    StudyRecord study = workedExample();
    c.spoil(study);

    for (bool laser : {true, false}) {
        SCOPED_TRACE(laser ? "laser" : "DeskJet");
        RecordingCanvas canvas;
        try {
            if (laser)
                LaserPrintout().LaserGeneralPage(canvas, study);
            else
                DeskJetPrintout().DeskJetGeneralPage(canvas, study, PrinterType::DeskJet);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        ASSERT_GE(canvas.calls.size(), 2u);
        EXPECT_EQ(canvas.calls.front(), begin());
        EXPECT_EQ(canvas.calls.back(), abortJob());
        EXPECT_EQ(canvas.calls[canvas.calls.size() - 2], laser ? c.laserLastDrawn : c.deskJetLastDrawn);
        EXPECT_FALSE(hasCall(canvas, CanvasCall::Kind::End));
        EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), abortJob()), 1);
    }
}

// A count that is not a whole number stops the general page where it is
// read: the job is abandoned (never ended) and the error goes on.
TEST(PrintLayout, GeneralPageAbandonsTheJobOnABadCount)
{
    const BadCountCase cases[] = {
        {"blank count", [](StudyRecord& s) { s.setText(StudyField::BlankCount, "cinco"); },
         "'cinco' is not a valid integer value", text(540, 1500, kTwentySpaces + "cinco"), text(24, 2700, "cinco")},
        {"level count", [](StudyRecord& s) { s.setText(StudyField::LevelCount, "3.0"); },
         "'3.0' is not a valid integer value", text(540, 2500, kTwentySpaces + "3.0"), text(24, 3800, "3.0")},
        // The level grid, "2.5" included, is drawn before N is needed.
        {"replicate count", [](StudyRecord& s) { s.setCell(StudyGrid::Levels, 2, 2, "2.5"); },
         "'2.5' is not a valid integer value", text(2520, 3000, "3"), text(1140, 4200, "3")},
    };
    for (const BadCountCase& c : cases)
        expectAbandonedGeneralPages<ConversionError>(c);
}

// Counts that no study can hold, up to the ends of the 32-bit range, stop
// the general page the same way with the completeness check's message,
// instead of looping over rows and lines that cannot exist.
TEST(PrintLayout, GeneralPageRefusesCountsNoStudyCanHold)
{
    const auto replicates = [](const char* first, const char* second) {
        return [first, second](StudyRecord& s) {
            s.setCell(StudyGrid::Levels, 1, 2, first);
            s.setCell(StudyGrid::Levels, 2, 2, second);
        };
    };
    const BadCountCase cases[] = {
        {"largest blank count", [](StudyRecord& s) { s.setText(StudyField::BlankCount, "2147483647"); },
         "Datos fuera de rango, 2-10 determinaciones del blanco", text(540, 1500, kTwentySpaces + "2147483647"),
         text(24, 2700, "2147483647")},
        {"negative blank count", [](StudyRecord& s) { s.setText(StudyField::BlankCount, "-2147483648"); },
         "Datos fuera de rango, 2-10 determinaciones del blanco", text(540, 1500, kTwentySpaces + "-2147483648"),
         text(24, 2700, "-2147483648")},
        {"largest level count", [](StudyRecord& s) { s.setText(StudyField::LevelCount, "2147483647"); },
         "Datos fuera de rango, 2-10 Número de Niveles", text(540, 2500, kTwentySpaces + "2147483647"),
         text(24, 3800, "2147483647")},
        {"largest replicate count", replicates("2147483647", "1"),
         "La suma de las replicaciones de los niveles es 2147483651; la captura de datos admite a lo más 100 datos.",
         text(2520, 3000, "3"), text(1140, 4200, "3")},
        {"smallest replicate count, then -1", replicates("-2147483648", "-1"),
         "El número de replicaciones del nivel 1 no puede ser negativo.", text(2520, 3000, "3"), text(1140, 4200, "3")},
    };
    for (const BadCountCase& c : cases)
        expectAbandonedGeneralPages<StudyError>(c);
}

TEST(PrintLayout, ResultsPageConvertsNothing)
{
    StudyRecord study = workedExample();
    study.setText(StudyField::BlankCount, "cinco");
    study.setText(StudyField::LevelCount, "3.0");
    study.setCell(StudyGrid::Levels, 2, 2, "2.5");
    const DetectionResult result = workedResult();

    RecordingCanvas laserCanvas;
    LaserPrintout().LaserResultsPage(laserCanvas, study, result, ".");
    EXPECT_EQ(laserCanvas.calls.back(), end());
    EXPECT_FALSE(hasCall(laserCanvas, CanvasCall::Kind::Abort));
    EXPECT_TRUE(laserCanvas.findText("Límite de Cuantificación \"Blancos\" = 0.157589 mg"));

    RecordingCanvas deskJetCanvas;
    DeskJetPrintout().DeskJetResultsPage(deskJetCanvas, study, result, ".", PrinterType::DeskJet);
    EXPECT_EQ(deskJetCanvas.calls.back(), end());
    EXPECT_FALSE(hasCall(deskJetCanvas, CanvasCall::Kind::Abort));
}

TEST(PrintLayout, ResultNumbersFollowTheDecimalSeparator)
{
    RecordingCanvas canvas;
    DeskJetPrintout().DeskJetResultsPage(canvas, workedExample(), workedResult(), ",", PrinterType::DeskJet);
    EXPECT_EQ(canvas.findText("PENDIENTE = 0,10033333"), text(24, 1500, "PENDIENTE = 0,10033333"));
    EXPECT_EQ(canvas.findText("LÍMITE DE DETECCIÓN \"Blancos\" = 0,0520042 mg"),
              text(24, 2700, "LÍMITE DE DETECCIÓN \"Blancos\" = 0,0520042 mg"));
}

} // namespace
} // namespace limdet
