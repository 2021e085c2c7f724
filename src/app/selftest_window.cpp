#include "app/selftest_window.h"

#include "ui/fonts.h"
#include "ui/help_context.h"
#include "ui/interaction.h"
#include "ui/replacing_file_writer.h"
#include "ui/study_trail.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace limdet {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont pageFont()
{
    static const QStringList families = installedFamily(
        {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Courier New")});
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QString pageLines(const SelfTestReport& report)
{
    QStringList lines;
    for (const std::string& line : selfTestTextLines(report))
        lines << qs(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

SelfTestWindow::SelfTestWindow(QWidget* parent, const std::vector<ReferenceStudy>& references,
                               const std::string& decimalSeparator)
    : QDialog(parent), report_(runSelfTest(references, currentSelfTestRun(), decimalSeparator))
{
    setObjectName(QStringLiteral("SelfTestWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(tr("Verificación del programa"));
    setHelpContext(this, 34);

    verdictLabel = new QLabel(qs(report_.verdict), this);
    verdictLabel->setObjectName(QStringLiteral("verdictLabel"));
    verdictLabel->setTextFormat(Qt::PlainText);
    verdictLabel->setWordWrap(true);
    verdictLabel->setFont(sansFont(13, true));
    verdictLabel->setStyleSheet(report_.passed ? QStringLiteral("color: #006400;") : QStringLiteral("color: #b00000;"));

    pageText = new QPlainTextEdit(this);
    pageText->setObjectName(QStringLiteral("pageText"));
    pageText->setReadOnly(true);
    pageText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = pageFont();
    font.setPixelSize(12);
    pageText->setFont(font);
    pageText->setPlainText(pageLines(report_));

    printButton = new QPushButton(tr("Imprimir…"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    pdfButton = new QPushButton(tr("Guardar PDF…"), this);
    pdfButton->setObjectName(QStringLiteral("pdfButton"));
    closeButton = new QPushButton(tr("Cerrar"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(printButton, &QPushButton::clicked, this, &SelfTestWindow::printClick);
    connect(pdfButton, &QPushButton::clicked, this, &SelfTestWindow::pdfClick);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(printButton);
    buttons->addWidget(pdfButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(verdictLabel);
    layout->addWidget(pageText, 1);
    layout->addLayout(buttons);

    const QFontMetrics metrics(font);
    resize(metrics.horizontalAdvance(QString(108, QLatin1Char('M'))) + 40, 640);

    // With a lab archive and someone signed in, the run enters the trail.
    recordAction(this, Recording::View, QStringLiteral("selftest.run"),
                 {{QStringLiteral("result"), report_.passed ? QStringLiteral("pass") : QStringLiteral("fail")},
                  {QStringLiteral("checks"), QString::number(report_.checks)},
                  {QStringLiteral("failures"), QString::number(report_.failures)},
                  {QStringLiteral("version"), qs(report_.run.version)}});
}

void SelfTestWindow::printClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setDocName(tr("Verificación del programa"));
    if (interaction().runPrintDialog(this, printer))
        paintSelfTestPage(printer, report_);
}

void SelfTestWindow::pdfClick()
{
    if (const std::optional<QString> path =
            askExportFileName(this, tr("Guardar PDF"), tr("Documento PDF (*.pdf)"), QStringLiteral("pdf")))
        writePdf(*path);
}

bool SelfTestWindow::writePdf(const QString& path)
{
    // Drawn in memory first, then saved whole: a failed write leaves any
    // earlier file of that name as it was.
    if (const std::optional<FileWriteFailure> failure = writeFileReplacing(path, selfTestPdf(report_))) {
        interaction().showError(this, fileWriteFailureMessage(QStringLiteral("PDF"), path, *failure));
        return false;
    }
    return true;
}

void paintSelfTestPage(QPagedPaintDevice& device, const SelfTestReport& report)
{
    QStringList lines;
    for (const std::string& line : selfTestTextLines(report))
        lines << qs(line);
    const QRectF area(0, 0, device.width(), device.height()); // inside the margins
    QPainter painter(&device);
    QFont font = pageFont();
    font.setPointSizeF(9);
    {
        // The widest line sets the size: every column stays on its line.
        const QFontMetricsF metrics(font, &device);
        qreal widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > area.width())
            font.setPointSizeF(std::floor(9 * area.width() / widest * 10) / 10);
    }
    painter.setFont(font);
    const QFontMetricsF metrics(font, &device);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal footerHeight = 2.5 * lineHeight;
    const int perPage = std::max(1, int((area.height() - footerHeight) / lineHeight));
    const int pages = std::max(1, int((lines.size() + perPage - 1) / perPage));
    const QString footer = QCoreApplication::translate("SelfTestWindow", "%1 · limdet %2 · %3")
                               .arg(qs(report.title), qs(report.run.version), qs(report.run.dateTime));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        for (int i = 0; i < perPage && page * perPage + i < lines.size(); ++i)
            painter.drawText(QPointF(0, metrics.ascent() + i * lineHeight), lines[page * perPage + i]);
        const qreal top = area.height() - 1.5 * lineHeight;
        painter.drawLine(QPointF(0, top - 0.5 * lineHeight), QPointF(area.width(), top - 0.5 * lineHeight));
        const QString number =
            QCoreApplication::translate("SelfTestWindow", "página %1 de %2").arg(page + 1).arg(pages);
        painter.drawText(QRectF(0, top, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(footer, Qt::ElideRight,
                                            area.width() - metrics.horizontalAdvance(number + QStringLiteral("    "))));
        painter.drawText(QRectF(0, top, area.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter, number);
    }
}

QByteArray selfTestPdf(const SelfTestReport& report)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(600);
        writer.setTitle(qs(report.title));
        writer.setCreator(QStringLiteral("limdet"));
        paintSelfTestPage(writer, report);
    }
    return pdf.data();
}

} // namespace limdet
