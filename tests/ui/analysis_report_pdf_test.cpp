// The analysis report's PDF, written without a window: a page for each
// section, each block of the documents once and on its section's page, the
// figures drawn by the painter given, the heading and the warnings on the
// first page only.
#include "core/analysis_report.h"
#include "pdf_text.h"
#include "study_builder.h"
#include "ui/analysis_report_pdf.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <variant>

using namespace limdet;
using limdet::testing::makeStudy;
using limdet::testing::workedExample;

namespace {

// A stand-in for the window's charts: the figure's title and kind in its
// place.
void standInFigure(QPainter& painter, const ReportFigure& figure, const QRectF& target)
{
    painter.drawRect(target);
    painter.drawText(target, Qt::AlignCenter,
                     QStringLiteral("FIGURA %1 %2")
                         .arg(figure.kind == ReportFigure::Kind::Calibration ? "calibracion" : "residuos",
                              QString::fromStdString(figure.title)));
}

AnalysisReport report(const StudyRecord& study, const std::string& readingNotice = {})
{
    AnalysisHeading heading{"Valoración de cafeína", "Ana", "17/12/2026", "mg", "Absorbancia", "/datos/cafeina.w8b"};
    heading.readingNotice = readingNotice;
    return buildAnalysisReport(AnalyseValidation(study, "."), heading, ".");
}

// The PDF's pages as pdftotext reads them, each with its white space
// collapsed; nothing without pdftotext.
std::optional<QStringList> pages(const AnalysisReport& report)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("analisis.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(analysisReportPdf(report, standInFigure)) <= 0)
        return QStringList{};
    file.close();
    const std::optional<QString> text = limdet::testing::pdfText(path);
    if (!text)
        return std::nullopt;
    QStringList result;
    for (const QString& page : text->split('\f', Qt::SkipEmptyParts))
        if (!page.trimmed().isEmpty())
            result << page.simplified();
    return result;
}

// A block's text as it reads on a page.
QString blockText(const ReportBlock& block)
{
    QStringList lines;
    for (const std::string& line : blockLines(block))
        lines << QString::fromStdString(line);
    return lines.join(' ').simplified();
}

} // namespace

class AnalysisReportPdfTest : public QObject {
    Q_OBJECT
private slots:
    void eachSectionOnItsPageOnce();
    void headingAndWarningsOnTheFirstPageOnly();
    void longTablesGoOnToTheNextPage();
};

void AnalysisReportPdfTest::eachSectionOnItsPageOnce()
{
    const AnalysisReport worked = report(workedExample());
    const std::optional<QStringList> text = pages(worked);
    if (!text)
        QSKIP("pdftotext (poppler-utils) is not installed");
    QCOMPARE(text->size(), static_cast<int>(worked.sections.size()));
    for (std::size_t s = 0; s < worked.sections.size(); ++s) {
        const ReportSection& section = worked.sections[s];
        const QString& page = text->at(static_cast<int>(s));
        const QString title = QStringLiteral("Análisis de validación — ") + QString::fromStdString(section.title);
        QVERIFY2(page.startsWith(title), qPrintable(page.left(200)));
        QCOMPARE(page.count(QStringLiteral("Análisis de validación — ")), 1);
        for (const ReportBlock& block : section.blocks) {
            if (const auto* figure = std::get_if<ReportFigure>(&block)) {
                QCOMPARE(page.count(QString::fromStdString("FIGURA ") +
                                    (figure->kind == ReportFigure::Kind::Calibration ? "calibracion" : "residuos")),
                         1);
                continue;
            }
            const QString expected = blockText(block);
            // Each block of the documents once on its section's page and on
            // no other; the window's own blocks on none.
            const int wanted = shownInDocuments(blockMedium(block)) ? 1 : 0;
            for (int p = 0; p < text->size(); ++p)
                QVERIFY2(text->at(p).count(expected) == (p == static_cast<int>(s) ? wanted : 0),
                         qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(expected.left(80))));
        }
    }
    // The limits come after the heading; the figure before the table it
    // goes with.
    QVERIFY(text->at(0).indexOf(QStringLiteral("Fecha de impresión: ")) <
            text->at(0).indexOf(QStringLiteral("Límites de detección")));
    QVERIFY(text->at(2).indexOf(QStringLiteral("FIGURA residuos")) < text->at(2).indexOf(QStringLiteral("Puntos:")));
}

void AnalysisReportPdfTest::headingAndWarningsOnTheFirstPageOnly()
{
    const std::string notice = "Aviso: los números del archivo usan , como separador decimal.";
    const AnalysisReport falling = report(
        makeStudy({"0.5", "0.5"}, {{"1", {"0.30", "0.31"}}, {"2", {"0.20", "0.21"}}, {"3", {"0.10", "0.11"}}}), notice);
    QCOMPARE(falling.warnings.size(), std::size_t(2));
    const std::optional<QStringList> text = pages(falling);
    if (!text)
        QSKIP("pdftotext (poppler-utils) is not installed");
    QCOMPARE(text->size(), 4);
    QStringList expected{QStringLiteral("Método: Valoración de cafeína"),
                         QStringLiteral("Analista: Ana"),
                         QStringLiteral("Fecha del análisis: 17/12/2026"),
                         QStringLiteral("Archivo del estudio: "),
                         QStringLiteral("/datos/cafeina.w8b"),
                         QStringLiteral("Advertencias"),
                         QString::fromStdString(notice)};
    for (const std::string& warning : falling.warnings)
        expected << QString(QString::fromStdString(warning)).simplified();
    for (const QString& part : expected) {
        QCOMPARE(text->at(0).count(part), 1);
        for (int p = 1; p < text->size(); ++p)
            QVERIFY2(!text->at(p).contains(part), qPrintable(part));
    }
    // The warnings before the limits.
    QVERIFY(text->at(0).indexOf(QStringLiteral("Advertencias")) <
            text->at(0).indexOf(QStringLiteral("Límites de detección")));
}

// A section longer than a page goes on over the following pages; the next
// section still starts a page of its own.
void AnalysisReportPdfTest::longTablesGoOnToTheNextPage()
{
    std::vector<limdet::testing::LevelData> levels;
    for (int i = 1; i <= 10; ++i) {
        limdet::testing::LevelData level{std::to_string(i), {}};
        // Thousandths written out, whatever the C library's locale.
        for (int j = 0; j < 10; ++j) {
            const int thousandths = 100 * i + (i * 7 + j * 3) % 11;
            const std::string digits = std::to_string(1000 + thousandths % 1000).substr(1);
            level.responses.push_back(std::to_string(thousandths / 1000) + "." + digits);
        }
        levels.push_back(level);
    }
    const AnalysisReport large = report(makeStudy({"0.012", "0.010", "0.013"}, levels));
    const std::optional<QStringList> text = pages(large);
    if (!text)
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY2(text->size() > 4, qPrintable(QString::number(text->size())));
    const QString all = text->join(' ');
    for (const ReportRow& row : findTable(large, "points")->rows) {
        QStringList cells;
        for (const ReportCell& cell : row.cells)
            cells << QString::fromStdString(cell.text);
        QCOMPARE(all.count(cells.join(QStringLiteral("; "))), 1);
    }
    QVERIFY(text->last().startsWith(QStringLiteral("Análisis de validación — Linealidad y valores atípicos")));
}

QTEST_MAIN(AnalysisReportPdfTest)
#include "analysis_report_pdf_test.moc"
