// The validation analysis window: its tables and plots hold the core's
// numbers, and its PDF and CSV files hold what it shows.
#include "app/main_window.h"
#include "core/study.h"
#include "core/validation_analysis.h"
#include "entry/study_entry_window.h"
#include "fake_interaction.h"
#include "results/validation_window.h"
#include "small_filesystem.h"
#include "study_builder.h"

#include <QAbstractSeries>
#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace limdet;
using limdet::testing::ScopedFakeInteraction;

namespace {

// The worked example, typed with the decimal separator `sep`.
StudyRecord workedExampleStudy(char sep = '.')
{
    return limdet::testing::typedWithSeparator(limdet::testing::workedExample(), sep);
}

// Ten levels of ten replicates: a CSV of nearly 12 KB.
StudyRecord hundredPointStudy()
{
    std::vector<limdet::testing::LevelData> levels;
    for (int i = 1; i <= 10; ++i) {
        limdet::testing::LevelData level{std::to_string(i) + ".0123457", {}};
        for (int j = 1; j <= 10; ++j)
            level.responses.push_back("0." + std::to_string(100000000 * i + 3712345 * j));
        levels.push_back(level);
    }
    return limdet::testing::makeStudy({"0.012", "0.010", "0.013", "0.011", "0.009"}, levels);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename Series>
Series* seriesNamed(QChart* chart, const char* name)
{
    for (QAbstractSeries* series : chart->series())
        if (series->objectName() == QLatin1String(name))
            return qobject_cast<Series*>(series);
    return nullptr;
}

} // namespace

class ValidationWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesShowTheCoreNumbers();
    void plotsHoldThePointsLineAndBands();
    void limitsMarkedForTheChosenApproach();
    void outliersAreHighlighted();
    void pdfHoldsEverySection();
    void csvFollowsTheDecimalSeparator();
    void failedExportKeepsTheOldFile();
    void exportOnAFullDisk_data();
    void exportOnAFullDisk();
    void opensFromTheMenuForAnOpenedStudy();

private:
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<ValidationWindow> window_;
    ValidationAnalysis analysis_;
    std::unique_ptr<ScopedFakeInteraction> fake_;

    void openWindow(const StudyRecord& study, const std::string& separator = ".")
    {
        analysis_ = AnalyseValidation(study, separator);
        window_ = std::make_unique<ValidationWindow>(
            main_.get(), analysis_,
            ValidationStudyHeading{"Valoración de cafeína", "Ana", "17/12/2026", "mg", "Absorbancia"}, separator);
        window_->resize(900, 700);
        window_->show();
    }
};

void ValidationWindowTest::init()
{
    fake_ = std::make_unique<ScopedFakeInteraction>();
    main_ = std::make_unique<MainWindow>();
    openWindow(workedExampleStudy());
}

void ValidationWindowTest::cleanup()
{
    window_.reset();
    main_.reset();
    fake_.reset();
}

void ValidationWindowTest::tablesShowTheCoreNumbers()
{
    QCOMPARE(window_->windowTitle(), QString("Análisis de validación"));
    QCOMPARE(window_->sections->count(), 4);
    QTableWidget* limits = window_->limitsTable;
    QCOMPARE(limits->rowCount(), 3);
    QCOMPARE(limits->item(0, 0)->text(), QString("Desviación estándar de los blancos"));
    QCOMPARE(limits->item(1, 0)->text(), QString("Desviación estándar residual de la regresión"));
    QCOMPARE(limits->item(2, 0)->text(), QString("Desviación estándar de la ordenada al origen"));
    QCOMPARE(limits->item(0, 1)->text(), QString("0.0520042"));
    QCOMPARE(limits->item(1, 1)->text(), QString("0.0673287"));
    QCOMPARE(limits->item(2, 1)->text(), QString("0.0593784"));
    QCOMPARE(limits->item(0, 2)->text(), QString("0.157589"));
    QCOMPARE(window_->dinTable->item(2, 1)->text(), QString("0.271696"));

    QCOMPARE(window_->pointsTable->rowCount(), 9);
    QCOMPARE(window_->pointsTable->item(8, 3)->text(), QString("0.307"));
    QCOMPARE(window_->pointsTable->item(8, 8)->text(), QString("100.886"));
    QVERIFY(window_->linearityText->toPlainText().contains("F = 0.439024"));
    QVERIFY(window_->linearityText->toPlainText().contains("Prueba de Mandel"));
}

void ValidationWindowTest::plotsHoldThePointsLineAndBands()
{
    auto* points = seriesNamed<QScatterSeries>(window_->calibrationChart, "datos");
    QVERIFY(points);
    QCOMPARE(points->count(), 9);
    QCOMPARE(points->at(8), QPointF(3, 0.307));

    auto* line = seriesNamed<QLineSeries>(window_->calibrationChart, "recta");
    auto* upper = seriesNamed<QLineSeries>(window_->calibrationChart, "confianzasuperior");
    auto* prediction = seriesNamed<QLineSeries>(window_->calibrationChart, "prediccionsuperior");
    QVERIFY(line && upper && prediction);
    // Along the line, the band is the core's half-width at that x.
    for (int i : {0, line->count() / 2, line->count() - 1}) {
        const QPointF on = line->at(i);
        QCOMPARE(on.y(), analysis_.detection.intercept + analysis_.detection.slope * on.x());
        QVERIFY(qFuzzyCompare(upper->at(i).y() - on.y(), bandAt(analysis_, on.x()).confidence));
        QVERIFY(qFuzzyCompare(prediction->at(i).y() - on.y(), bandAt(analysis_, on.x()).prediction));
    }

    auto* residuals = seriesNamed<QScatterSeries>(window_->residualChart, "residuos");
    QVERIFY(residuals);
    QCOMPARE(residuals->count(), 9);
    QCOMPARE(residuals->at(5).y(), analysis_.points[5].residual);
}

void ValidationWindowTest::limitsMarkedForTheChosenApproach()
{
    auto* mark = seriesNamed<QLineSeries>(window_->calibrationChart, "marcald");
    QVERIFY(mark);
    QCOMPARE(mark->at(0).x(), analysis_.lod.blank);
    window_->approachChoice->setCurrentIndex(1);
    QCOMPARE(mark->at(0).x(), analysis_.lod.residual);
    QCOMPARE(mark->name(), QString("LD = 0.0673287"));
    QCOMPARE(seriesNamed<QLineSeries>(window_->calibrationChart, "marcalc")->at(0).x(), analysis_.loq.residual);
}

void ValidationWindowTest::outliersAreHighlighted()
{
    StudyRecord study = workedExampleStudy();
    // Level 2 gets a fourth, far replicate.
    study.setCell(StudyGrid::Levels, 2, 2, "6");
    study.setRowCount(StudyGrid::Data, 13);
    const char* responses[] = {"0.105", "0.103", "0.104", "0.203", "0.206", "0.201",
                               "0.202", "0.204", "0.260", "0.305", "0.302", "0.307"};
    for (int row = 1; row <= 12; ++row)
        study.setCell(StudyGrid::Data, 1, row, responses[row - 1]);
    openWindow(study);
    QTableWidget* outliers = window_->outliersTable;
    QCOMPARE(outliers->item(2, 0)->text(), QString("Nivel 2"));
    QCOMPARE(outliers->item(2, 4)->text(), QString("Valor 6 atípico"));
    QVERIFY(outliers->item(2, 1)->text().contains("[0.26]"));
    QVERIFY(outliers->item(2, 0)->background().color() != outliers->item(1, 0)->background().color());
    // The flagged point's row in the points table too, and only it.
    QVERIFY(window_->pointsTable->item(8, 0)->background().color() !=
            window_->pointsTable->item(7, 0)->background().color());
}

void ValidationWindowTest::pdfHoldsEverySection()
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath("analisis.pdf");
    (*fake_)->fileAnswers.push_back(path);
    QTest::mouseClick(window_->exportPdfButton, Qt::LeftButton);
    QCOMPARE((*fake_)->shown.back().kind, QString("save"));
    QProcess process;
    process.start(pdftotext, {"-layout", path, "-"});
    QVERIFY(process.waitForFinished());
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* expected : {"0.0520042", "0.0673287", "0.0593784", "Valoración de cafeína", "Calibración",
                                 "Residuos", "Linealidad y valores atípicos", "DIN 32645"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QProcess pages;
    pages.start(QStandardPaths::findExecutable("pdfinfo"), {path});
    QVERIFY(pages.waitForFinished());
    QVERIFY(QString::fromUtf8(pages.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+4")));
}

void ValidationWindowTest::csvFollowsTheDecimalSeparator()
{
    QTemporaryDir dir;
    for (const auto& [separator, field] : {std::pair<std::string, QString>{".", ","}, {",", ";"}}) {
        openWindow(workedExampleStudy(separator[0]), separator);
        const QString path = dir.filePath(QString::fromStdString("puntos" + separator + ".csv"));
        (*fake_)->fileAnswers.push_back(path);
        QTest::mouseClick(window_->exportCsvButton, Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines[0].startsWith(QString("\uFEFFNivel") + field + "Réplica"));
        const QStringList last = lines[9].split(field);
        QCOMPARE(last.size(), 9);
        QCOMPARE(last[3], QString::fromStdString(separator == "." ? "0.307" : "0,307"));
    }
}

void ValidationWindowTest::failedExportKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath("no/existe/analisis.pdf");
    (*fake_)->fileAnswers.push_back(missingFolder);
    QTest::mouseClick(window_->exportPdfButton, Qt::LeftButton);
    QCOMPARE((*fake_)->shown.back().kind, QString("error"));
    QVERIFY((*fake_)->shown.back().text.contains("No se pudo guardar el archivo PDF"));
    QVERIFY(!QFile::exists(missingFolder));
}

void ValidationWindowTest::exportOnAFullDisk_data()
{
    QTest::addColumn<QString>("kind");        // "CSV" or "PDF"
    QTest::addColumn<QByteArray>("existing"); // the file the export replaces; empty: none
    QTest::addColumn<qint64>("leave");        // bytes the disk has free
    QTest::addColumn<bool>("large");          // a study of 100 points
    const QByteArray old = "Nivel;Réplica\r\n1;1\r\n";
    QTest::newRow("new CSV, disk full") << "CSV" << QByteArray() << qint64(0) << false;
    QTest::newRow("CSV over another, disk full") << "CSV" << old << qint64(0) << false;
    QTest::newRow("CSV of nearly 12 KB over another, 8 KiB free") << "CSV" << old << qint64(8192) << true;
    QTest::newRow("new PDF, disk full") << "PDF" << QByteArray() << qint64(0) << false;
    QTest::newRow("PDF over another, 8 KiB free") << "PDF" << old << qint64(8192) << false;
}

// On a full disk an export says so in Spanish, leaves the file it would
// replace as it was and no partial file.
void ValidationWindowTest::exportOnAFullDisk()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, existing);
    QFETCH(qint64, leave);
    QFETCH(bool, large);
    if (large)
        openWindow(hundredPointStudy());
    QPushButton* button = kind == "CSV" ? window_->exportCsvButton : window_->exportPdfButton;
    const QString suffix = kind.toLower();

    // With room to spare; the space left below cuts it short.
    QTemporaryDir dir;
    const QString roomy = dir.filePath("completo." + suffix);
    (*fake_)->fileAnswers.push_back(roomy);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY((*fake_)->texts("error").isEmpty());
    const qint64 size = readBytes(roomy).size();
    QVERIFY2(size > leave + (leave > 0 ? 2048 : 0), qPrintable(QString::number(size)));
    if (large)
        QVERIFY2(size > 11500, qPrintable(QString::number(size)));

    const QString disk = dir.filePath("disco");
    QVERIFY(QDir().mkpath(disk));
    const QString path = disk + "/analisis." + suffix;
    QString why;
    const std::optional<QVariantMap> found = limdet::testing::runOnSmallFilesystem(
        disk, 64,
        [&] {
            QVariantMap f;
            if (!existing.isEmpty()) {
                QFile file(path);
                f["old written"] = file.open(QIODevice::WriteOnly) && file.write(existing) == existing.size();
            }
            f["free"] = limdet::testing::fillFilesystem(disk, leave);
            (*fake_)->shown.clear();
            (*fake_)->fileAnswers.push_back(path);
            QTest::mouseClick(button, Qt::LeftButton);
            f["errors"] = (*fake_)->texts("error");
            f["bytes"] = readBytes(path);
            f["files"] = QDir(disk).entryList(QDir::Files | QDir::Hidden);
            return f;
        },
        &why);
    if (!found)
        QSKIP(qPrintable("No small filesystem can be mounted here: " + why));
    if (!existing.isEmpty())
        QVERIFY(found->value("old written").toBool());
    QCOMPARE(found->value("free").toLongLong(), leave);
    QCOMPARE(found->value("errors").toStringList(),
             QStringList{QString("No se pudo guardar el archivo %1 \"%2\": no queda espacio en el disco. %3")
                             .arg(kind, path,
                                  existing.isEmpty() ? "No se ha creado ningún archivo."
                                                     : "El archivo que ya tenía ese nombre no ha cambiado.")});
    QCOMPARE(found->value("bytes").toByteArray(), existing);
    const QStringList files =
        existing.isEmpty() ? QStringList{"relleno"} : QStringList{"analisis." + suffix, "relleno"};
    QCOMPARE(found->value("files").toStringList(), files);
}

// The archived worked example, opened and analysed through the real
// menu items, as a reviewer would.
void ValidationWindowTest::opensFromTheMenuForAnOpenedStudy()
{
    window_.reset();
    auto* item = main_->findChild<QAction*>("mnuvalidacion");
    QVERIFY(item);
    QCOMPARE(item->text(), QString("&Análisis de validación"));
    QVERIFY(!item->isEnabled());
    (*fake_)->fileAnswers.push_back(QStringLiteral(LIMDET_FIXTURES "/worked_example.w8b"));
    main_->findChild<QAction*>("FileOpenItem")->trigger();
    QVERIFY(main_->dataEntryWindow());
    QVERIFY(item->isEnabled());
    QCOMPARE(item->isEnabled(), main_->findChild<QAction*>("mnudunet")->isEnabled());
    item->trigger();
    auto* analysis = main_->findChild<ValidationWindow*>();
    QVERIFY(analysis);
    QVERIFY(qobject_cast<QMdiSubWindow*>(analysis->parentWidget()));
    QCOMPARE(analysis->limitsTable->item(1, 1)->text(), QString("0.0673287"));
    // Closing the study leaves the analysis open, and the command follows
    // the results command.
    main_->dataEntryWindow()->parentWidget()->close();
    QCOMPARE(item->isEnabled(), main_->findChild<QAction*>("mnudunet")->isEnabled());
}

QTEST_MAIN(ValidationWindowTest)
#include "validation_window_test.moc"
