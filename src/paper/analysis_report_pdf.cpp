/*
 * Lays out the analysis report on a paged paint device and, through analysisReportPdf, writes it
 * as an A4 PDF/A-1b held in memory. paintAnalysisReport runs paintDocument twice. The first pass
 * uses a Paper with no painter and only counts pages; the second draws them, so each footer can
 * read "Página i de n". Paper holds the page geometry, the current y and the page number. Each
 * paint helper measures with Paper's font metrics, calls ensure or newPage to break pages, draws,
 * then advances y. Drawing calls do nothing without a painter, but measuring and advancing still
 * happen, so both passes break pages at the same places.
 */
#include "paper/analysis_report_pdf.h"

#include "core/program_version.h"
#include "core/validation_report.h"
#include "paper/fonts.h"
#include "paper/report_plots.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>
#include <variant>

namespace limdet {

namespace {

// Every string here is translated under the one context "AnalysisReportPdf", not under a class
// name.
QString tr(const char* text) { return QCoreApplication::translate("AnalysisReportPdf", text); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A fixed number of the settings (the 0.01 of α) with the separator.
QString constant(const QString& digits, const std::string& separator)
{
    // Works on a copy of `digits` with each '.' replaced by the separator; for example "3.3" with
    // "," gives "3,3".
    return QString(digits).replace('.', qs(separator));
}

// The record's identification in `pattern` (study, version, short hash),
// and whether the study shown had changes not saved yet.
QString recordText(const ReportRecord& record, const QString& pattern)
{
    // The three %n markers are filled in order with the study, the version and the first 12
    // characters of the hash.
    QString text = pattern.arg(record.study).arg(record.version).arg(shortHash(record.sha256));
    if (record.modified)
        text += tr(" · con cambios sin guardar");
    return text;
}

// The first three are fills for table header rows, flagged table rows and the warnings box; kRule
// is the colour of the rules under the header and above the footer.
const QColor kHeaderFill(232, 232, 232);
const QColor kFlaggedFill(255, 214, 214);
const QColor kWarningFill(255, 244, 194);
const QColor kRule(120, 120, 120);

// The pages' fonts, in points.
struct Fonts {
    QFont title = sansFontPoints(17, true);
    QFont subtitle = sansFontPoints(10.5);
    QFont section = sansFontPoints(12, true);
    QFont caption = sansFontPoints(9.5, true);
    QFont body = sansFontPoints(9.5);
    QFont label = sansFontPoints(9.5, true);
    QFont cell = sansFontPoints(8.5);
    QFont cellBold = sansFontPoints(8.5, true);
    QFont small = sansFontPoints(7.5);
};

// The pages as they are laid out: one pass counts them (no painter), the
// second draws them knowing how many there are. Every measure comes from
// the device's font metrics, so both passes break the pages at the same
// places.
class Paper {
public:
    // painter is null in the counting pass, and pageCount is 0 there because the footer text that
    // uses it is never drawn.
    Paper(QPagedPaintDevice& device, const AnalysisReport& report, const ReportPrinting& printing, QPainter* painter,
          int pageCount)
        : device_(device), report_(report), printing_(printing), painter_(painter), pageCount_(pageCount)
    {
        // Device units per point. At the 600 dpi used for the PDF this is about 8.33, so the
        // 42-point margin below is about 350 device units.
        pt_ = device.logicalDpiY() / 72.0;
        const double margin = 42 * pt_;
        // Side margins are 42 pt and top and bottom margins 33.6 pt (0.8 × 42).
        page_ = QRectF(0, 0, device.width(), device.height()).adjusted(margin, margin * 0.8, -margin, -margin * 0.8);
        const double headerHeight = metrics(fonts_.small).height() + 6 * pt_;
        // The footer height depends on page_ (through pageNumberWidth and the text width), so
        // page_ must be set first. area_ must come last because it needs both the header height
        // and the footer height.
        footerHeight_ = footerTextHeight() + 8 * pt_;
        area_ = page_.adjusted(0, headerHeight + 8 * pt_, 0, -(footerHeight_ + 8 * pt_));
    }

    double pt() const { return pt_; }
    const Fonts& fonts() const { return fonts_; }
    const QRectF& area() const { return area_; }
    double y() const { return y_; }
    double left() const { return area_.left(); }
    double width() const { return area_.width(); }
    int pages() const { return page_number_; }
    QPainter* painter() const { return painter_; }

    // Measures against the device itself, so all sizes are in device units at its resolution and
    // are the same in both passes.
    QFontMetricsF metrics(const QFont& font) const { return QFontMetricsF(font, &device_); }

    // The height of `text` wrapped to `width`.
    double textHeight(const QString& text, const QFont& font, double width, int flags = 0) const
    {
        // Uses an effectively unbounded height so only the wrap width limits the text. Empty text
        // is measured as a single space, so an empty line still takes one line's height.
        return metrics(font)
            .boundingRect(QRectF(0, 0, width, 1e9), flags | Qt::TextWordWrap,
                          text.isEmpty() ? QStringLiteral(" ") : text)
            .height();
    }

    // Must be called before anything is laid out; paintDocument calls it first. It makes page 1
    // current and draws its header and footer.
    void start()
    {
        page_number_ = 1;
        y_ = area_.top();
        decorate();
    }

    // Only the drawing pass asks the device for a new page; the counting pass just increments the
    // number, so both passes reach the same count.
    void newPage()
    {
        if (painter_)
            device_.newPage();
        ++page_number_;
        y_ = area_.top();
        decorate();
    }

    // A new page unless `height` fits below; true when it started one.
    bool ensure(double height)
    {
        // No break when the block fits, or when nothing has been placed on this page yet (y_ still
        // at the top). So a block taller than the whole area starts on the current page instead of
        // opening blank pages one after another.
        if (y_ + height <= area_.bottom() || y_ <= area_.top())
            return false;
        newPage();
        return true;
    }

    void advance(double height) { y_ += height; }
    double room() const { return area_.bottom() - y_; }

    // A paragraph of `text` across the area (or `width` from `x`).
    void paragraph(const QString& text, const QFont& font, double after = 0)
    {
        // The whole paragraph must fit, otherwise it moves to a new page; it is never split across
        // pages.
        const double height = textHeight(text, font, area_.width());
        ensure(height);
        drawText(QRectF(area_.left(), y_, area_.width(), height), Qt::TextWordWrap, text, font);
        y_ += height + after;
    }

    // Does nothing in the counting pass. The pen is reset to black on every call because line()
    // leaves its own pen set.
    void drawText(const QRectF& rect, int flags, const QString& text, const QFont& font) const
    {
        if (!painter_)
            return;
        painter_->setFont(font);
        painter_->setPen(Qt::black);
        painter_->drawText(rect, flags, text);
    }

    void fill(const QRectF& rect, const QColor& color) const
    {
        if (painter_)
            painter_->fillRect(rect, color);
    }

    // `width` is in points and is scaled to device units by pt_; the default is half a point.
    void line(const QPointF& from, const QPointF& to, double width = 0.5, const QColor& color = Qt::black) const
    {
        if (!painter_)
            return;
        painter_->setPen(QPen(color, width * pt_));
        painter_->drawLine(from, to);
    }

private:
    // The footer's lines: with a record, the record, its signatures and
    // who printed it; the page number on the last line, at the right.
    QStringList footerLines() const
    {
        // Without a record there are no footer lines, and the footer holds only the page number;
        // footerTextHeight still reserves one line of small text for it.
        if (!printing_.record)
            return {};
        const ReportRecord& record = *printing_.record;
        QStringList signatures;
        for (const ReportSignature& s : record.signatures)
            signatures
                << tr("%1 %2, %3%4").arg(s.meaning, s.fullName, s.signedAt, s.valid ? QString() : tr(" (no válida)"));
        return {recordText(record, tr("Registro: estudio %1, versión %2 · SHA-256 %3")),
                tr("Firmas: %1").arg(signatures.isEmpty() ? tr("ninguna") : signatures.join(QStringLiteral("; "))),
                tr("Impreso por %1 el %2").arg(record.printedBy, record.printedAt)};
    }

    double pageNumberWidth() const
    {
        // The width kept free for the page number is that of "Página 999 de 999" plus 12 pt, so
        // the wrapped footer lines stay clear of any page number up to three digits.
        return metrics(fonts_.small).horizontalAdvance(tr("Página %1 de %2").arg(999).arg(999)) + 12 * pt_;
    }

    double footerTextHeight() const
    {
        const QStringList lines = footerLines();
        double height = 0;
        for (const QString& line : lines)
            height += textHeight(line, fonts_.small, page_.width() - pageNumberWidth());
        // Never less than one line of small text, so the page number still has room when there is
        // no record.
        return std::max(height, metrics(fonts_.small).height());
    }

    // The header and footer of the page begun.
    void decorate()
    {
        // Only the drawing pass draws. The heights it relies on were already fixed in the
        // constructor, so skipping it changes no page break.
        if (!painter_)
            return;
        const QFontMetricsF small = metrics(fonts_.small);
        const AnalysisHeading& h = report_.heading;
        // The header's left text is the title, the method and the document's file name without its
        // folder, joined by dashes and elided in the middle to three quarters of the page width.
        // The program version goes on the right.
        QStringList names{analysisReportTitle()};
        if (!h.method.empty())
            names << qs(h.method);
        if (!h.document.empty())
            names << QFileInfo(qs(h.document)).fileName();
        const QRectF header(page_.left(), page_.top(), page_.width(), small.height());
        drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
                 small.elidedText(names.join(QStringLiteral(" — ")), Qt::ElideMiddle, page_.width() * 0.75),
                 fonts_.small);
        drawText(header, Qt::AlignRight | Qt::AlignVCenter, tr("limdet %1").arg(QLatin1String(kProgramVersion)),
                 fonts_.small);
        line(QPointF(page_.left(), header.bottom() + 3 * pt_), QPointF(page_.right(), header.bottom() + 3 * pt_), 0.5,
             kRule);

        // The footer's rule lies exactly footerHeight_ above the bottom of page_, and its text
        // starts 4 pt below that rule.
        const double top = page_.bottom() - footerHeight_ + 4 * pt_;
        line(QPointF(page_.left(), top - 4 * pt_), QPointF(page_.right(), top - 4 * pt_), 0.5, kRule);
        double y = top;
        const double textWidth = page_.width() - pageNumberWidth();
        for (const QString& text : footerLines()) {
            const double height = textHeight(text, fonts_.small, textWidth);
            drawText(QRectF(page_.left(), y, textWidth, height), Qt::TextWordWrap, text, fonts_.small);
            y += height;
        }
        // Drawn bottom-right in the strip to the right of the footer lines. The total comes from
        // the counting pass.
        drawText(QRectF(page_.left(), page_.bottom() - small.height(), page_.width(), small.height()),
                 Qt::AlignRight | Qt::AlignBottom, tr("Página %1 de %2").arg(page_number_).arg(pageCount_),
                 fonts_.small);
    }

    // References only: the device, report and printing data must outlive the Paper, as they do in
    // paintAnalysisReport.
    QPagedPaintDevice& device_;
    const AnalysisReport& report_;
    const ReportPrinting& printing_;
    QPainter* painter_;
    int pageCount_;
    Fonts fonts_;
    double pt_ = 1;
    QRectF page_, area_;
    double footerHeight_ = 0;
    double y_ = 0;
    // Stays 0 until start() is called.
    int page_number_ = 0;
};

// A table's columns: as wide as their widest number or longest word needs,
// the rest of the width to the columns of words.
std::vector<double> columnWidths(const Paper& paper, const std::vector<QString>& headers,
                                 const std::vector<std::vector<QString>>& rows, const std::vector<bool>& wraps)
{
    // `least` is the narrowest width a column allows: its longest word when it wraps, otherwise
    // its whole text. The header always counts by its longest word. `natural` is the width of the
    // whole text on one line, but for the header only half its width, so headers may wrap to about
    // two lines.
    const double padding = 8 * paper.pt();
    const QFontMetricsF cell = paper.metrics(paper.fonts().cell), bold = paper.metrics(paper.fonts().cellBold);
    const std::size_t n = headers.size();
    std::vector<double> least(n, 0), natural(n, 0);
    const auto longestWord = [](const QFontMetricsF& metrics, const QString& text) {
        double width = 0;
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word));
        return width;
    };
    for (std::size_t c = 0; c < n; ++c) {
        least[c] = longestWord(bold, headers[c]) + padding;
        natural[c] = std::max(least[c], bold.horizontalAdvance(headers[c]) * 0.5 + padding);
        for (const auto& row : rows) {
            // A row with fewer cells than headers counts as empty text in the missing columns.
            const QString& text = c < row.size() ? row[c] : QString();
            const double whole = cell.horizontalAdvance(text) + padding;
            // Columns that do not wrap (numbers, or text with no space) get their whole text as
            // their minimum, so they break only when the table must be shrunk.
            least[c] = std::max(least[c], wraps[c] ? longestWord(cell, text) + padding : whole);
            natural[c] = std::max(natural[c], whole);
        }
    }
    std::vector<double> widths = least;
    double total = 0;
    for (double w : widths)
        total += w;
    // The room left goes to each column in proportion to what it lacks of
    // its natural width, then evenly.
    double lacking = 0;
    for (std::size_t c = 0; c < n; ++c)
        lacking += natural[c] - least[c];
    // Example with width 500 and least widths summing to 300: if the columns lack 400 in all,
    // share is 0.5, each gets half of what it lacks, and room ends at 0. If they lack 100, all
    // reach natural width and the remaining 100 is split evenly, 25 each over four columns.
    double room = paper.width() - total;
    if (room > 0 && lacking > 0) {
        const double share = std::min(1.0, room / lacking);
        for (std::size_t c = 0; c < n; ++c)
            widths[c] += (natural[c] - least[c]) * share;
        room -= std::min(room, lacking);
    }
    // When even the minimums do not fit, every column is scaled by width / total. For example, a
    // total of 600 on a width of 500 scales each column by 500/600.
    if (room > 0)
        for (double& w : widths)
            w += room / n;
    else if (room < 0) // no way to fit: narrower in proportion
        for (double& w : widths)
            w *= paper.width() / (paper.width() - room);
    return widths;
}

// A table with its caption and header row; the header again at the top of
// each page it goes on to. Numbers right-aligned; flagged rows shaded.
void paintTable(Paper& paper, const ReportTable& table, const QString& caption)
{
    // A header gets " (unit)" appended only when the column has a unit.
    std::vector<QString> headers;
    for (const ReportColumn& column : table.columns)
        headers.push_back(qs(column.header) + (column.unit.empty() ? QString() : " (" + qs(column.unit) + ')'));
    std::vector<std::vector<QString>> cells;
    std::vector<bool> wraps(headers.size(), false);
    for (const ReportRow& row : table.rows) {
        std::vector<QString> texts;
        // Cells beyond the number of columns are dropped. A column wraps only if it holds a Text
        // cell that contains a space.
        for (std::size_t c = 0; c < row.cells.size() && c < headers.size(); ++c) {
            texts.push_back(qs(row.cells[c].text));
            if (row.cells[c].kind == ReportCell::Kind::Text && texts.back().contains(' '))
                wraps[c] = true;
        }
        cells.push_back(std::move(texts));
    }
    const std::vector<double> widths = columnWidths(paper, headers, cells, wraps);
    // A column of numbers is right-aligned, its header too.
    std::vector<bool> numeric(headers.size(), !table.rows.empty());
    for (const ReportRow& row : table.rows)
        for (std::size_t c = 0; c < row.cells.size() && c < numeric.size(); ++c)
            if (row.cells[c].kind == ReportCell::Kind::Text)
                numeric[c] = false;
    // Cell padding: 4 pt on each side and 2.5 pt above and below the text.
    const double pad = 4 * paper.pt(), vpad = 2.5 * paper.pt();
    const Fonts& f = paper.fonts();

    // A row is as tall as its tallest cell wrapped to the column's inner width, plus the vertical
    // padding.
    const auto rowHeight = [&](const std::vector<QString>& texts, const QFont& font) {
        double height = 0;
        for (std::size_t c = 0; c < texts.size(); ++c)
            height = std::max(height, paper.textHeight(texts[c], font, widths[c] - 2 * pad));
        return height + 2 * vpad;
    };
    // Draws at the current y and then advances. It never breaks a page itself; callers make sure
    // the row fits first.
    const auto drawRow = [&](const std::vector<QString>& texts, const QFont& font, bool header, bool flagged) {
        const double height = rowHeight(texts, font);
        double x = paper.left();
        const QRectF whole(x, paper.y(), paper.width(), height);
        if (header)
            paper.fill(whole, kHeaderFill);
        else if (flagged)
            paper.fill(whole, kFlaggedFill);
        for (std::size_t c = 0; c < texts.size(); ++c) {
            const int align = (numeric[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap;
            paper.drawText(QRectF(x + pad, paper.y() + vpad, widths[c] - 2 * pad, height - 2 * vpad), align, texts[c],
                           font);
            x += widths[c];
        }
        paper.line(QPointF(paper.left(), paper.y() + height), QPointF(paper.left() + paper.width(), paper.y() + height),
                   header ? 0.7 : 0.3, header ? Qt::black : QColor(170, 170, 170));
        paper.advance(height);
    };
    // No caption takes no height; otherwise its wrapped height plus 3 pt.
    const double captionHeight =
        caption.isEmpty() ? 0 : paper.textHeight(caption, f.caption, paper.width()) + 3 * paper.pt();
    const double headerHeight = rowHeight(headers, f.cellBold);
    // A continued heading re-measures the caption because " (continuación)" may make it wrap
    // differently. Each heading repeats the header row.
    const auto heading = [&](bool continued) {
        const QString text = continued ? caption + tr(" (continuación)") : caption;
        const double height =
            continued ? paper.textHeight(text, f.caption, paper.width()) + 3 * paper.pt() : captionHeight;
        paper.drawText(QRectF(paper.left(), paper.y(), paper.width(), height), Qt::TextWordWrap, text, f.caption);
        paper.advance(height);
        drawRow(headers, f.cellBold, true, false);
    };
    // A short table stays whole on one page; a long one starts where its
    // first row fits.
    double whole = captionHeight + headerHeight;
    for (const auto& texts : cells)
        whole += rowHeight(texts, f.cell);
    const double firstRow = cells.empty() ? 0 : rowHeight(cells.front(), f.cell);
    paper.ensure(whole <= paper.area().height() / 3 ? whole : captionHeight + headerHeight + firstRow);
    heading(false);
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const double height = rowHeight(cells[r], f.cell);
        // A row that would cross the bottom starts a new page with the caption marked as continued
        // and the header row repeated. Rows themselves are never split.
        if (paper.y() + height > paper.area().bottom()) {
            paper.newPage();
            heading(true);
        }
        // `cells` has exactly one entry per table row, so index r also picks the matching flagged
        // state.
        drawRow(cells[r], f.cell, false, table.rows[r].flagged);
    }
    // 10 pt of space after each table.
    paper.advance(10 * paper.pt());
}

// Labels and values in two columns, each label as wide as the widest.
void paintFields(Paper& paper, const std::vector<std::pair<QString, QString>>& fields, const QFont& labelFont,
                 const QFont& valueFont)
{
    // The label column is the widest label plus 8 pt. Each field is as tall as its wrapped value
    // or its label, whichever is taller, and is moved whole to a new page if it does not fit.
    double labelWidth = 0;
    for (const auto& field : fields)
        labelWidth = std::max(labelWidth, paper.metrics(labelFont).horizontalAdvance(field.first));
    labelWidth += 8 * paper.pt();
    for (const auto& [label, value] : fields) {
        const double height = std::max(paper.textHeight(value, valueFont, paper.width() - labelWidth),
                                       paper.textHeight(label, labelFont, labelWidth));
        paper.ensure(height);
        paper.drawText(QRectF(paper.left(), paper.y(), labelWidth, height), Qt::AlignLeft | Qt::AlignTop, label,
                       labelFont);
        paper.drawText(QRectF(paper.left() + labelWidth, paper.y(), paper.width() - labelWidth, height),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value, valueFont);
        paper.advance(height + 1.5 * paper.pt());
    }
}

// Breaks the page unless the title and `keepWith` points of what follows fit together, so a title
// is not left alone at the bottom of a page. It adds 4 pt above the title and advances by the
// measured height in total.
void sectionTitle(Paper& paper, const QString& title, double keepWith)
{
    const double height = paper.textHeight(title, paper.fonts().section, paper.width()) + 6 * paper.pt();
    paper.ensure(height + keepWith);
    paper.advance(4 * paper.pt());
    paper.drawText(QRectF(paper.left(), paper.y(), paper.width(), height), Qt::AlignLeft | Qt::AlignTop, title,
                   paper.fonts().section);
    paper.advance(height - 4 * paper.pt());
}

// The title is drawn without a page check because this runs right after start(), at the top of
// page 1.
void paintTitleBlock(Paper& paper, const AnalysisReport& report, const ReportPrinting& printing)
{
    const Fonts& f = paper.fonts();
    const double titleHeight = paper.textHeight(analysisReportTitle(), f.title, paper.width());
    paper.drawText(QRectF(paper.left(), paper.y(), paper.width(), titleHeight), Qt::AlignLeft, analysisReportTitle(),
                   f.title);
    paper.advance(titleHeight);
    paper.paragraph(tr("Límites de detección y de cuantificación del sistema"), f.subtitle, 6 * paper.pt());
    paper.line(QPointF(paper.left(), paper.y()), QPointF(paper.left() + paper.width(), paper.y()), 1.0);
    paper.advance(6 * paper.pt());

    const AnalysisHeading& h = report.heading;
    // The first five fields always appear, even when empty. The study file and the record appear
    // only when present, and the program and print date always come last.
    std::vector<std::pair<QString, QString>> fields{
        {tr("Método:"), qs(h.method)},           {tr("Analista:"), qs(h.analyst)},
        {tr("Fecha del análisis:"), qs(h.date)}, {tr("Propiedad medida:"), qs(h.property)},
        {tr("Unidades:"), qs(h.units)},
    };
    // A report made from an archived version's bytes has no file of its own.
    if (!h.document.empty())
        fields.push_back({tr("Archivo del estudio:"), qs(h.document)});
    if (printing.record)
        fields.push_back({tr("Registro:"), recordText(*printing.record, tr("Estudio %1, versión %2 (SHA-256 %3)"))});
    fields.push_back({tr("Programa:"), tr("limdet %1").arg(QLatin1String(kProgramVersion))});
    fields.push_back({tr("Fecha de impresión:"), printing.printDate});
    paintFields(paper, fields, f.label, f.body);
    paper.advance(4 * paper.pt());

    // The settings the numbers were computed with.
    const std::string& sep = report.decimalSeparator;
    paper.paragraph(tr("Parámetros del cálculo"), f.caption, 2 * paper.pt());
    std::vector<std::pair<QString, QString>> settings{
        {tr("Separador decimal:"), sep == ","   ? tr("coma (,)")
                                   : sep == "." ? tr("punto (.)")
                                                : qs(sep)},
        {tr("Regresión:"), tr("mínimos cuadrados sin ponderar; intervalos de confianza al 95 %, t de la tabla "
                              "con N − 2 grados de libertad")},
        {tr("Límites por σ:"), tr("LD = %1 σ / b, LC = 10 σ / b").arg(constant(QStringLiteral("3.3"), sep))},
        {tr("DIN 32645:"),
         tr("α = β = %1, k = 3, una medición de la muestra").arg(constant(QStringLiteral("0.01"), sep))},
        {tr("Linealidad:"), tr("falta de ajuste al 95 %; prueba de Mandel al 99 %")},
        {tr("Valores atípicos:"), tr("prueba de Grubbs bilateral, α = %1").arg(constant(QStringLiteral("0.05"), sep))},
    };
    paintFields(paper, settings, f.label, f.body);
    paper.advance(8 * paper.pt());

    // With no notices no warnings box is drawn. Otherwise the box is measured first, moved whole
    // to a new page if needed, filled, and then its texts are drawn using a local y.
    const std::vector<std::string> notices = reportNotices(report);
    if (notices.empty())
        return;
    const double pad = 5 * paper.pt();
    double height = paper.textHeight(tr("Advertencias"), f.label, paper.width() - 2 * pad);
    for (const std::string& notice : notices)
        height += paper.textHeight(qs(notice), f.body, paper.width() - 2 * pad) + 2 * paper.pt();
    paper.ensure(height + 2 * pad);
    paper.fill(QRectF(paper.left(), paper.y(), paper.width(), height + 2 * pad), kWarningFill);
    double y = paper.y() + pad;
    const auto put = [&](const QString& text, const QFont& font) {
        const double h = paper.textHeight(text, font, paper.width() - 2 * pad);
        paper.drawText(QRectF(paper.left() + pad, y, paper.width() - 2 * pad, h), Qt::TextWordWrap, text, font);
        y += h + 2 * paper.pt();
    };
    put(tr("Advertencias"), f.label);
    for (const std::string& notice : notices)
        put(qs(notice), f.body);
    paper.advance(height + 2 * pad + 8 * paper.pt());
}

// Points below a title that its table or paragraph needs on the same page.
constexpr double kTableLead = 70;

// Half the area's height or 0.68 of its width, whichever is smaller. For example, with an area 700
// tall and 510 wide this gives min(350, 346.8) = 346.8.
double figureHeight(const Paper& paper) { return std::min(paper.area().height() * 0.5, paper.width() * 0.68); }

// The figure is kept whole on one page. The advance happens in both passes, so the counting pass
// places later content where the drawing pass will.
void paintFigure(Paper& paper, const AnalysisReport& report, const ReportFigure& figure)
{
    const double height = figureHeight(paper);
    paper.ensure(height);
    if (QPainter* painter = paper.painter())
        paintReportFigure(*painter, QRectF(paper.left(), paper.y(), paper.width(), height), report, figure, paper.pt());
    paper.advance(height + 10 * paper.pt());
}

// The title is kept together with the first line. Each line is its own paragraph, so page breaks
// fall only between lines.
void paintParagraph(Paper& paper, const ReportParagraph& paragraph)
{
    const Fonts& f = paper.fonts();
    const double first =
        paragraph.lines.empty() ? 0 : paper.textHeight(qs(paragraph.lines.front()), f.body, paper.width());
    paper.ensure(paper.textHeight(qs(paragraph.title), f.caption, paper.width()) + first);
    paper.paragraph(qs(paragraph.title), f.caption, 3 * paper.pt());
    for (const std::string& line : paragraph.lines)
        paper.paragraph(qs(line), f.body, 4 * paper.pt());
    paper.advance(6 * paper.pt());
}

// The signatures of the record, or lines to sign by hand.
void paintSignatures(Paper& paper, const ReportPrinting& printing)
{
    const Fonts& f = paper.fonts();
    const double pt = paper.pt();
    // An empty vector for the reference to bind to when there is no record.
    const std::vector<ReportSignature> none;
    const std::vector<ReportSignature>& signatures = printing.record ? printing.record->signatures : none;
    if (!signatures.empty()) {
        ReportTable table;
        // Every cell is Text, so no column is right-aligned, and columns whose text contains
        // spaces may wrap.
        table.columns = {{"Significado", "", ""}, {"Nombre", "", ""}, {"Fecha y hora", "", ""}, {"Estado", "", ""}};
        for (const ReportSignature& s : signatures) {
            // An invalid signature shows its problem in the state column.
            const QString state = s.valid ? tr("Válida") : tr("No válida: %1").arg(s.problem);
            table.rows.push_back({{{ReportCell::Kind::Text, s.meaning.toStdString()},
                                   {ReportCell::Kind::Text, s.fullName.toStdString()},
                                   {ReportCell::Kind::Text, s.signedAt.toStdString()},
                                   {ReportCell::Kind::Text, state.toStdString()}},
                                  {},
                                  !s.valid});
        }
        sectionTitle(paper, tr("Firmas"), 40 * pt);
        paintTable(paper, table, tr("Firmas electrónicas de la versión"));
        return;
    }
    const QStringList meanings{tr("Realizado por"), tr("Revisado por"), tr("Aprobado por")};
    // Each row of hand-signing lines is 40 pt tall, and the section title is kept with all three
    // rows (120 pt).
    const double rowHeight = 40 * pt;
    sectionTitle(paper, tr("Firmas"), rowHeight * meanings.size());
    const double labelWidth = paper.metrics(f.label).horizontalAdvance(tr("Realizado por")) + 12 * pt;
    // Three equal slots after the labels. Each line is 8 pt shorter than its slot and the slots
    // are 12 pt apart, so the last line ends 8 pt inside the right edge.
    const double lineWidth = (paper.width() - labelWidth - 24 * pt) / 3;
    for (const QString& meaning : meanings) {
        // The signing line sits 14 pt above the row's bottom. The label is bottom-aligned on it,
        // and the small caption goes 2 pt below it.
        const double base = paper.y() + rowHeight - 14 * pt;
        paper.drawText(
            QRectF(paper.left(), base - paper.metrics(f.label).height(), labelWidth, paper.metrics(f.label).height()),
            Qt::AlignLeft | Qt::AlignBottom, meaning + ':', f.label);
        double x = paper.left() + labelWidth;
        for (const QString& under : {tr("Nombre"), tr("Firma"), tr("Fecha y hora")}) {
            paper.line(QPointF(x, base), QPointF(x + lineWidth - 8 * pt, base), 0.6);
            paper.drawText(QRectF(x, base + 2 * pt, lineWidth, paper.metrics(f.small).height()), Qt::AlignLeft, under,
                           f.small);
            x += lineWidth + 12 * pt;
        }
        paper.advance(rowHeight);
    }
}

// Fixed order: title block, then the regression table as section 1, then each report section
// numbered from 2, then the signatures. Blocks not shown in documents are skipped, but their
// section's title still prints.
void paintDocument(Paper& paper, const AnalysisReport& report, const ReportPrinting& printing)
{
    paper.start();
    paintTitleBlock(paper, report, printing);
    int number = 1;
    const ReportTable regression = regressionTable(report);
    sectionTitle(paper, tr("%1. Regresión lineal").arg(number++), kTableLead * paper.pt());
    paintTable(paper, regression, qs(regression.title));
    for (const ReportSection& section : report.sections) {
        // The title stays with the beginning of its first block.
        double lead = 0;
        for (const ReportBlock& block : section.blocks)
            if (shownInDocuments(blockMedium(block))) {
                // The title must fit with a whole figure when the first shown block is a figure,
                // and with 70 pt otherwise; it needs 0 when no block is shown.
                lead = std::holds_alternative<ReportFigure>(block) ? figureHeight(paper) : kTableLead * paper.pt();
                break;
            }
        sectionTitle(paper, tr("%1. %2").arg(number++).arg(qs(section.title)), lead);
        for (const ReportBlock& block : section.blocks) {
            if (!shownInDocuments(blockMedium(block)))
                continue;
            if (const auto* table = std::get_if<ReportTable>(&block))
                paintTable(paper, *table, qs(table->title));
            else if (const auto* paragraph = std::get_if<ReportParagraph>(&block))
                paintParagraph(paper, *paragraph);
            else if (const auto* figure = std::get_if<ReportFigure>(&block))
                paintFigure(paper, report, *figure);
        }
    }
    paintSignatures(paper, printing);
}

} // namespace

// The same title is used in the page headers, the title block and the PDF metadata.
QString analysisReportTitle() { return tr("Análisis de validación"); }

// Returns the text unchanged when it is not an ISO date-time. Otherwise it gives it in the fixed
// UTC offset as "dd/MM/yyyy HH:mm (UTC±hh:mm)". For example, an offset of -16200 s gives 270
// minutes, shown as "UTC−04:30" with a true minus sign.
QString signatureTimeText(const QString& signedUtc, int utcOffsetSeconds)
{
    QDateTime time = QDateTime::fromString(signedUtc, Qt::ISODateWithMs);
    if (!time.isValid())
        return signedUtc;
    time = time.toTimeZone(QTimeZone(utcOffsetSeconds));
    const int minutes = std::abs(utcOffsetSeconds) / 60;
    return QStringLiteral("%1 (UTC%2%3:%4)")
        .arg(time.toString(QStringLiteral("dd/MM/yyyy HH:mm")), utcOffsetSeconds < 0 ? QStringLiteral("−") : "+")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The first 12 characters; a shorter string is returned whole.
QString shortHash(const QString& sha256) { return sha256.left(12); }

// Returns the number of the last page drawn. The QPainter begins on the device here and ends when
// the function returns.
int paintAnalysisReport(QPagedPaintDevice& device, const AnalysisReport& report, const ReportPrinting& printing)
{
    // First the pages are counted, then drawn with "Página i de n".
    Paper count(device, report, printing, nullptr, 0);
    paintDocument(count, report, printing);
    QPainter painter(&device);
    Paper paper(device, report, printing, &painter, count.pages());
    paintDocument(paper, report, printing);
    return paper.pages();
}

// A4 with zero device margins, so Paper's own margins are the only ones. At 600 dpi one point is
// about 8.33 device units. The writer lives in an inner scope so that it is finished with the
// buffer before the bytes are returned.
QByteArray analysisReportPdf(const AnalysisReport& report, const ReportPrinting& printing)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(600);
        QStringList title{analysisReportTitle()};
        if (!report.heading.method.empty())
            title << qs(report.heading.method);
        writer.setTitle(title.join(QStringLiteral(" — ")));
        writer.setCreator(QStringLiteral("limdet %1").arg(QLatin1String(kProgramVersion)));
        paintAnalysisReport(writer, report, printing);
    }
    return pdf.data();
}

} // namespace limdet
