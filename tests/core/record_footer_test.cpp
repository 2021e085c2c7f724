// The foot of the printed pages while a lab archive is set up, drawn on the
// recording canvas: where it goes on each page of both paths, what it says,
// and that it covers nothing the page draws.
#include "core/record_footer.h"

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
using testing::RecordingCanvas;
using testing::workedExample;

// Font model at 600 dpi: 8 pt is 67 pixels high (a line of the footer 83),
// 33 pixels a character.
constexpr int kStep = 83;

ShownSignature signature(const std::string& name, const std::string& meaning, bool valid = true)
{
    return {name, meaning, "17/12/2026 14:03:05", valid, valid ? "" : "la versión cambió después de firmarla"};
}

PrintFooter footerWith(std::vector<ShownSignature> signatures)
{
    PrintFooter footer;
    footer.record.version = ArchivedRecord{12, 3, "1a2b3c4d5e6f7a8b9c0d"};
    footer.record.signatures = std::move(signatures);
    footer.userId = "ana";
    footer.fullName = "Ana Pérez";
    footer.printedAt = "17/12/2026 15:20:00";
    return footer;
}

const PrintFooter kSignedOnce = footerWith({signature("Ana Pérez", "Realizado por")});

// One page of one path, drawn with or without a footer.
using DrawPage = std::function<void(PrintCanvas&, const PrintFooter*)>;

struct PageCase {
    const char* name;
    DrawPage draw;
    int page;    // its number in "página i de 2"
    int footerY; // where the footer's first line goes on an 8 × 11 inch page
};

std::vector<PageCase> everyPage()
{
    static const StudyRecord study = workedExample();
    static const DetectionResult result = [] {
        DetectionResult r;
        ComputeDetection(study, ".", r);
        return r;
    }();
    const int foot = 6600 - 3 * kStep;
    return {
        {"laser general", [](PrintCanvas& c, const PrintFooter* f) { LaserPrintout().LaserGeneralPage(c, study, f); },
         1, foot},
        {"laser results",
         [](PrintCanvas& c, const PrintFooter* f) { LaserPrintout().LaserResultsPage(c, study, result, ".", f); }, 2,
         foot},
        {"DeskJet general",
         [](PrintCanvas& c, const PrintFooter* f) {
             DeskJetPrintout().DeskJetGeneralPage(c, study, PrinterType::DeskJet, f);
         },
         1, foot},
        {"DeskJet results",
         [](PrintCanvas& c, const PrintFooter* f) {
             DeskJetPrintout().DeskJetResultsPage(c, study, result, ".", PrinterType::DeskJet, f);
         },
         2, foot},
        // At 14 points the page runs past the paper's foot (its closing rule
        // at line 62 is 7,254 pixels down): the footer goes in the free band
        // above the header.
        {"DeskJet general, LaserJet fonts",
         [](PrintCanvas& c, const PrintFooter* f) {
             DeskJetPrintout().DeskJetGeneralPage(c, study, PrinterType::LaserJet, f);
         },
         1, 0},
        {"DeskJet results, LaserJet fonts",
         [](PrintCanvas& c, const PrintFooter* f) {
             DeskJetPrintout().DeskJetResultsPage(c, study, result, ".", PrinterType::LaserJet, f);
         },
         2, foot},
    };
}

// The rows a page's drawing covers, from its recorded calls: a text from
// its top down by its font's height, a rule on its row.
struct Extent {
    int top = 1 << 30;
    int bottom = -(1 << 30);
};

Extent extentOf(const std::vector<CanvasCall>& calls)
{
    Extent extent;
    int points = 0;
    for (const CanvasCall& call : calls) {
        if (call.kind == CanvasCall::Kind::Font)
            points = call.x;
        const int height = call.kind == CanvasCall::Kind::Text ? points * 600 / 72 : 0;
        if (call.kind == CanvasCall::Kind::Text || call.kind == CanvasCall::Kind::LineTo) {
            extent.top = std::min(extent.top, call.y);
            extent.bottom = std::max(extent.bottom, call.y + height);
        }
    }
    return extent;
}

// Every page of both paths is the page as laid out, and then, before the job
// ends, the footer in its own font: the record, the page number at the
// right of the first line, the signatures and who printed it, clear of
// everything the page draws.
TEST(RecordFooter, EveryPageOfBothPathsEndsWithIt)
{
    for (const PageCase& page : everyPage()) {
        SCOPED_TRACE(page.name);
        RecordingCanvas plain;
        page.draw(plain, nullptr);
        RecordingCanvas footed;
        page.draw(footed, &kSignedOnce);

        std::vector<CanvasCall> expected(plain.calls.begin(), plain.calls.end() - 1);
        const int y = page.footerY;
        const std::string pageText = "página " + std::to_string(page.page) + " de 2";
        const std::vector<CanvasCall> footer = {
            CanvasCall::font("ARIAL", 8),
            CanvasCall::textAt(0, y, "Estudio 12, versión 3, SHA-256 1a2b3c4d5e6f"),
            CanvasCall::textAt(4800 - 13 * 33, y, pageText),
            CanvasCall::textAt(0, y + kStep, "Firmas: Ana Pérez, Realizado por, 17/12/2026 14:03:05 (válida)"),
            CanvasCall::textAt(0, y + 2 * kStep, "Impreso por ana (Ana Pérez), 17/12/2026 15:20:00"),
            CanvasCall::end(),
        };
        expected.insert(expected.end(), footer.begin(), footer.end());
        EXPECT_EQ(footed.calls, expected);

        const Extent drawn = extentOf(plain.calls);
        const int footerBottom = y + 3 * kStep;
        EXPECT_TRUE(footerBottom <= drawn.top || y >= drawn.bottom)
            << "footer rows " << y << ".." << footerBottom << ", page rows " << drawn.top << ".." << drawn.bottom;
        EXPECT_LE(footerBottom, 6600);
    }
}

// Where the footer goes when the page leaves little room: at the foot of
// the printable area, else above the header, else right below the page's
// lowest drawing (its signature lines wrapped, a page number without room
// beside the first line on a line of its own).
TEST(RecordFooter, TakesTheFreeBandThereIs)
{
    const std::vector<ShownSignature> three = {signature("Ana Pérez", "Realizado por"),
                                               signature("Luis Gómez", "Revisado por"),
                                               signature("Marta Ruiz", "Aprobado por", false)};
    struct Case {
        const char* name;
        int pageWidth, pageHeight;
        std::vector<ShownSignature> signatures;
        std::vector<std::pair<int, std::string>> lines; // y, text at x 0
        CanvasCall pageNumber;
    };
    // The laser results page draws from row 300 (its header) to 5,903 (the
    // product line's foot; its rule is at 5,900).
    const std::string identity = "Estudio 12, versión 3, SHA-256 1a2b3c4d5e6f";
    const std::string printed = "Impreso por ana (Ana Pérez), 17/12/2026 15:20:00";
    const std::string ana = "Ana Pérez, Realizado por, 17/12/2026 14:03:05 (válida)";
    const std::string luis = "Luis Gómez, Revisado por, 17/12/2026 14:03:05 (válida)";
    const std::string marta =
        "Marta Ruiz, Aprobado por, 17/12/2026 14:03:05 (no válida: la versión cambió después de firmarla)";
    const Case cases[] = {
        {"room at the foot",
         4800,
         6600,
         {three[0]},
         {{6351, identity}, {6434, "Firmas: " + ana}, {6517, printed}},
         CanvasCall::textAt(4371, 6351, "página 2 de 2")},
        {"no room at the foot: above the header",
         4800,
         5950,
         {three[0]},
         {{0, identity}, {83, "Firmas: " + ana}, {166, printed}},
         CanvasCall::textAt(4371, 0, "página 2 de 2")},
        {"room in neither band: below the page",
         4800,
         5950,
         three,
         {{5944, identity}, {6027, "Firmas: " + ana + "; " + luis + ";"}, {6110, marta}, {6193, printed}},
         CanvasCall::textAt(4371, 5944, "página 2 de 2")},
        {"no room beside the record",
         1800,
         6600,
         {},
         {{6268, identity}, {6351, "Sin firmas"}, {6434, printed}},
         CanvasCall::textAt(1800 - 13 * 33, 6517, "página 2 de 2")},
    };
    DetectionResult result;
    ComputeDetection(workedExample(), ".", result);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas(600, c.pageWidth, c.pageHeight);
        const PrintFooter footer = footerWith(c.signatures);
        LaserPrintout().LaserResultsPage(canvas, workedExample(), result, ".", &footer);
        const auto font = std::find(canvas.calls.begin(), canvas.calls.end(), CanvasCall::font("ARIAL", 8));
        ASSERT_NE(font, canvas.calls.end());
        std::vector<CanvasCall> drawn(font + 1, canvas.calls.end() - 1);
        std::vector<CanvasCall> expected;
        for (const auto& [y, text] : c.lines)
            expected.push_back(CanvasCall::textAt(0, y, text));
        expected.insert(c.name == std::string("no room beside the record") ? expected.end() : expected.begin() + 1,
                        c.pageNumber);
        EXPECT_EQ(drawn, expected);
        for (const CanvasCall& call : drawn)
            EXPECT_LE(call.x + testing::utf8Length(call.text) * 33, c.pageWidth) << call.text;
    }
}

// What the footer and the study window say of the record.
TEST(RecordFooter, SaysWhereTheRecordStands)
{
    struct Case {
        const char* name;
        RecordStatus status;
        const char* identity;
        const char* signatures;
    };
    const ArchivedRecord version{7, 2, "00ff00ff00ff00ff00ff"};
    const Case cases[] = {
        {"archived, unsigned", {version, false, {}}, "Estudio 7, versión 2, SHA-256 00ff00ff00ff", "Sin firmas"},
        {"archived, signed twice",
         {version, false, {signature("Ana Pérez", "Realizado por"), signature("Luis Gómez", "Revisado por", false)}},
         "Estudio 7, versión 2, SHA-256 00ff00ff00ff",
         "Firmas: Ana Pérez, Realizado por, 17/12/2026 14:03:05 (válida); Luis Gómez, Revisado por, 17/12/2026 "
         "14:03:05 (no válida: la versión cambió después de firmarla)"},
        // The version's signatures do not sign what was changed since.
        {"changed since",
         {version, true, {signature("Ana Pérez", "Realizado por")}},
         "No guardado en el archivo del laboratorio: cambios sobre el estudio 7, versión 2",
         "Sin firmas"},
        {"never archived", {std::nullopt, true, {}}, "No guardado en el archivo del laboratorio", "Sin firmas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordIdentityText(c.status), c.identity);
        EXPECT_EQ(recordSignaturesText(c.status), c.signatures);
    }
    EXPECT_EQ(signatureText({"Luis Gómez", "Revisado por", "01/02/2027 08:00:00", false, ""}),
              "Luis Gómez, Revisado por, 01/02/2027 08:00:00 (no válida)");
}

// A page abandoned on a bad count gets no footer: nothing is drawn after
// the job is abandoned.
TEST(RecordFooter, AbandonedPageGetsNone)
{
    StudyRecord study = workedExample();
    study.setText(StudyField::BlankCount, "x");
    for (bool laser : {true, false}) {
        SCOPED_TRACE(laser ? "laser" : "DeskJet");
        RecordingCanvas canvas;
        if (laser)
            EXPECT_THROW(LaserPrintout().LaserGeneralPage(canvas, study, &kSignedOnce), ConversionError);
        else
            EXPECT_THROW(DeskJetPrintout().DeskJetGeneralPage(canvas, study, PrinterType::DeskJet, &kSignedOnce),
                         ConversionError);
        EXPECT_EQ(canvas.calls.back(), CanvasCall::abort());
        EXPECT_FALSE(canvas.findText("Impreso por ana (Ana Pérez), 17/12/2026 15:20:00").has_value());
    }
}

} // namespace
} // namespace limdet
