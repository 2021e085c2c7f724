// Where a study stands in the lab archive, as the study window shows it and
// as the foot of every printed page carries it while an archive is set up:
// the archived version and its short SHA-256 (or that what is shown is not
// in the archive), its signatures, and on paper who printed it, when, and
// the page. The foot goes in the page's free band below what the page
// draws, so it covers nothing of it; without a footer a page is drawn
// exactly as before.
#pragma once

#include "core/print_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace limdet {

// A signature as it is shown: who, with what meaning, when (local time as
// text), and whether it holds for the version now.
struct ShownSignature {
    std::string name;
    std::string meaning; // "Realizado por"
    std::string time;    // "17/12/2026 14:03:05"
    bool valid = false;
    std::string problem; // what is wrong, when not valid
};

// "Ana Pérez, Realizado por, 17/12/2026 14:03:05 (válida)", or
// "(no válida: …)" with what is wrong.
std::string signatureText(const ShownSignature& signature);

struct ArchivedRecord {
    long long study = 0;
    long long version = 0;
    std::string sha256; // lower-case hex
};

struct RecordStatus {
    // The archived version the study was last saved or opened as, if any.
    std::optional<ArchivedRecord> version;
    // Changed since: what is shown is not that version.
    bool changed = false;
    // The signatures of that version (only shown while unchanged).
    std::vector<ShownSignature> signatures;
};

// The first 12 hex digits of a SHA-256.
std::string shortHash(const std::string& sha256);

// "Estudio 12, versión 3, SHA-256 1a2b3c4d5e6f"; for a study not in the
// archive as it is, "No guardado en el archivo del laboratorio" (with the
// version it was changed from).
std::string recordIdentityText(const RecordStatus& status);

// "Firmas: " followed by each signature's text, or "Sin firmas", as the
// pieces a line may be broken between (the first carries "Firmas: ").
std::vector<std::string> recordSignaturePieces(const RecordStatus& status);

// The pieces joined with "; ".
std::string recordSignaturesText(const RecordStatus& status);

// The foot of a printed page.
struct PrintFooter {
    RecordStatus record;
    std::string userId; // who printed
    std::string fullName;
    std::string printedAt; // local time as text
};

// The printed report's pages: the general page is page 1 of 2, the results
// page 2 of 2, however each is printed.
constexpr int kPrintedPages = 2;
constexpr int kGeneralPageNumber = 1;
constexpr int kResultsPageNumber = 2;

// "página i de n".
std::string pageNumberText(int page, int pages);

// The footer's font, smaller than any page's body font.
constexpr int kFooterFontPoints = 8;

// Passes every call of a page through to `target` and notes how high and
// how low the page draws. With a footer, ending the job first draws the
// footer: at the foot of the printable area below everything drawn; when
// the page draws too low for it, in the free band above everything drawn;
// when neither band has room, right below what is drawn. Without a footer
// nothing is added.
class FooterCanvas : public PrintCanvas {
public:
    FooterCanvas(PrintCanvas& target, const PrintFooter* footer, int page);

    void beginDoc() override;
    void endDoc() override;
    void abortDoc() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setFont(const std::string& name, int points) override;
    int fontHeight() const override;
    int fontSize() const override;
    int textWidth(const std::string& text) const override;
    void textOut(int x, int y, const std::string& text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

private:
    void drawFooter();
    void note(int top, int bottom);

    PrintCanvas& target_;
    const PrintFooter* footer_;
    int page_;
    std::optional<int> top_;
    std::optional<int> bottom_;
};

} // namespace limdet
