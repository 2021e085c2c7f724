#include "ui/analysis_report_pdf.h"

#include "ui/fonts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AnalysisReportPdf", text); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Lines of text down a page, a new page when one does not fit.
class PageWriter {
public:
    PageWriter(QPagedPaintDevice& device, QPainter& painter) : device_(device), painter_(painter)
    {
        const int margin = points(40);
        area_ = painter.viewport().adjusted(margin, margin, -margin, -margin);
        y_ = area_.top();
        body_ = sansFont(12);
        body_.setPointSizeF(9.5);
        bold_ = body_;
        bold_.setBold(true);
        title_ = sansFont(12, true);
        title_.setPointSizeF(13);
    }

    int points(double value) const { return static_cast<int>(value * device_.logicalDpiY() / 72.0); }

    void newPage()
    {
        device_.newPage();
        y_ = area_.top();
    }

    void title(const QString& line) { text(line, title_); }
    void line(const QString& line) { text(line, body_); }
    void boldLine(const QString& line) { text(line, bold_); }
    void gap(double pointsDown) { y_ += points(pointsDown); }

    // A figure over the page's width and a little more than half its
    // height.
    QRectF figureArea()
    {
        const QRectF target(area_.left(), y_, area_.width(), area_.height() * 0.55);
        y_ += static_cast<int>(target.height()) + points(8);
        return target;
    }

private:
    void text(const QString& line, const QFont& font)
    {
        painter_.setFont(font);
        const QRect bounds =
            painter_.boundingRect(QRect(area_.left(), y_, area_.width(), area_.height()), Qt::TextWordWrap, line);
        if (y_ + bounds.height() > area_.bottom())
            newPage();
        painter_.drawText(QRect(area_.left(), y_, area_.width(), bounds.height()), Qt::TextWordWrap, line);
        y_ += std::max(bounds.height(), QFontMetrics(font, &device_).lineSpacing());
    }

    QPagedPaintDevice& device_;
    QPainter& painter_;
    QRect area_;
    int y_ = 0;
    QFont body_, bold_, title_;
};

void paintHeading(PageWriter& page, const AnalysisReport& report, const QString& printDate)
{
    const AnalysisHeading& h = report.heading;
    for (const QString& line :
         {tr("Método: ") + qs(h.method), tr("Analista: ") + qs(h.analyst), tr("Fecha del análisis: ") + qs(h.date),
          tr("Propiedad medida: ") + qs(h.property), tr("Unidades: ") + qs(h.units),
          tr("Archivo del estudio: ") + qs(h.document), tr("Fecha de impresión: ") + printDate})
        page.line(line);
    page.gap(8);
    const std::vector<std::string> warnings = reportNotices(report);
    if (warnings.empty())
        return;
    page.boldLine(tr("Advertencias"));
    for (const std::string& warning : warnings)
        page.line(qs(warning));
    page.gap(6);
}

} // namespace

void paintAnalysisReport(QPagedPaintDevice& device, const AnalysisReport& report,
                         const ReportFigurePainter& paintFigure, const QString& printDate)
{
    QPainter painter(&device);
    PageWriter page(device, painter);
    bool first = true;
    for (const ReportSection& section : report.sections) {
        if (!first)
            page.newPage();
        page.title(tr("Análisis de validación — ") + qs(section.title));
        if (first)
            paintHeading(page, report, printDate);
        first = false;
        for (const ReportBlock& block : section.blocks) {
            if (const auto* figure = std::get_if<ReportFigure>(&block)) {
                const QRectF target = page.figureArea();
                if (paintFigure) {
                    painter.save();
                    paintFigure(painter, *figure, target);
                    painter.restore();
                }
                continue;
            }
            if (!shownInDocuments(blockMedium(block)))
                continue;
            for (const std::string& line : blockLines(block))
                page.line(qs(line));
            page.gap(6);
        }
    }
}

QByteArray analysisReportPdf(const AnalysisReport& report, const ReportFigurePainter& paintFigure)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        writer.setTitle(tr("Análisis de validación"));
        writer.setCreator(QStringLiteral("limdet"));
        paintAnalysisReport(writer, report, paintFigure, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    return pdf.data();
}

} // namespace limdet
