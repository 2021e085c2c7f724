#include "core/record_footer.h"

#include <algorithm>
#include <cstdlib>

namespace limdet {

namespace {

const char* const kFooterFont = "ARIAL";

// The room a line of text of `fontHeight` takes, with the space between lines.
int lineStep(int fontHeight)
{
    const int height = std::abs(fontHeight);
    return height + height / 4;
}

} // namespace

std::string signatureText(const ShownSignature& signature)
{
    std::string text = signature.name + ", " + signature.meaning + ", " + signature.time;
    if (signature.valid)
        return text + " (válida)";
    return text + (signature.problem.empty() ? " (no válida)" : " (no válida: " + signature.problem + ")");
}

std::string shortHash(const std::string& sha256) { return sha256.substr(0, 12); }

std::string recordIdentityText(const RecordStatus& status)
{
    if (!status.version)
        return "No guardado en el archivo del laboratorio";
    const std::string version =
        std::to_string(status.version->study) + ", versión " + std::to_string(status.version->version);
    if (status.changed)
        return "No guardado en el archivo del laboratorio: cambios sobre el estudio " + version;
    return "Estudio " + version + ", SHA-256 " + shortHash(status.version->sha256);
}

std::vector<std::string> recordSignaturePieces(const RecordStatus& status)
{
    if (!status.version || status.changed || status.signatures.empty())
        return {"Sin firmas"};
    std::vector<std::string> pieces;
    for (const ShownSignature& signature : status.signatures)
        pieces.push_back((pieces.empty() ? "Firmas: " : "") + signatureText(signature));
    return pieces;
}

std::string recordSignaturesText(const RecordStatus& status)
{
    std::string text;
    for (const std::string& piece : recordSignaturePieces(status))
        text += (text.empty() ? "" : "; ") + piece;
    return text;
}

std::string pageNumberText(int page, int pages)
{
    return "página " + std::to_string(page) + " de " + std::to_string(pages);
}

FooterCanvas::FooterCanvas(PrintCanvas& target, const PrintFooter* footer, int page)
    : target_(target), footer_(footer), page_(page)
{
}

void FooterCanvas::beginDoc()
{
    top_.reset();
    bottom_.reset();
    target_.beginDoc();
}

void FooterCanvas::endDoc()
{
    if (footer_)
        drawFooter();
    target_.endDoc();
}

void FooterCanvas::abortDoc() { target_.abortDoc(); }
int FooterCanvas::pageWidth() const { return target_.pageWidth(); }
int FooterCanvas::pageHeight() const { return target_.pageHeight(); }
void FooterCanvas::setFont(const std::string& name, int points) { target_.setFont(name, points); }
int FooterCanvas::fontHeight() const { return target_.fontHeight(); }
int FooterCanvas::fontSize() const { return target_.fontSize(); }
int FooterCanvas::textWidth(const std::string& text) const { return target_.textWidth(text); }

void FooterCanvas::textOut(int x, int y, const std::string& text)
{
    note(y, y + lineStep(target_.fontHeight()));
    target_.textOut(x, y, text);
}

void FooterCanvas::moveTo(int x, int y) { target_.moveTo(x, y); }

void FooterCanvas::lineTo(int x, int y)
{
    note(y, y);
    target_.lineTo(x, y);
}

void FooterCanvas::note(int top, int bottom)
{
    top_ = top_ ? std::min(*top_, top) : top;
    bottom_ = bottom_ ? std::max(*bottom_, bottom) : bottom;
}

// The lines are laid out at the footer's font, a line broken between the
// signatures where it is wider than the page; the page number stands at
// the right of the first line when there is room beside it, else on a
// line of its own.
void FooterCanvas::drawFooter()
{
    const PrintFooter& footer = *footer_;
    target_.setFont(kFooterFont, kFooterFontPoints);
    const int width = target_.pageWidth();
    const int step = lineStep(target_.fontHeight());
    const std::string pageText = pageNumberText(page_, kPrintedPages);
    const int pageTextWidth = target_.textWidth(pageText);
    const int space = target_.textWidth("    ");

    std::vector<std::string> lines = {recordIdentityText(footer.record)};
    const bool pageBeside = target_.textWidth(lines.front()) + space + pageTextWidth <= width;
    std::string line;
    for (const std::string& piece : recordSignaturePieces(footer.record)) {
        const std::string longer = line.empty() ? piece : line + "; " + piece;
        if (!line.empty() && target_.textWidth(longer) > width) {
            lines.push_back(line + ";");
            line = piece;
        } else {
            line = longer;
        }
    }
    lines.push_back(line);
    lines.push_back("Impreso por " + footer.userId + " (" + footer.fullName + "), " + footer.printedAt);
    if (!pageBeside)
        lines.push_back(std::string());

    const int height = step * static_cast<int>(lines.size());
    const int gap = step / 2;
    const int drawnTop = top_.value_or(target_.pageHeight());
    const int drawnBottom = bottom_.value_or(0);
    int y = target_.pageHeight() - height;
    if (y < drawnBottom + gap)
        y = height + gap <= drawnTop ? 0 : drawnBottom + gap;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty())
            target_.textOut(0, y, lines[i]);
        const bool pageLine = pageBeside ? i == 0 : i + 1 == lines.size();
        if (pageLine)
            target_.textOut(width - pageTextWidth, y, pageText);
        y += step;
    }
}

} // namespace limdet
