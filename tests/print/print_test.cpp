// Printing from the windows: the print commands and their dialogs, the
// system print dialog before every page, and real pages written to PDF.
#include "../core/recording_canvas.h"
#include "app/main_window.h"
#include "core/regional_separator.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "entry/widget_study_view.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "pdf_text.h"
#include "print/deskjet_print_dialog.h"
#include "print/laser_print_dialog.h"
#include "print/printer_type_dialog.h"
#include "results/results_window.h"
#include "ui/archive_session.h"
#include "ui/error_guard.h"
#include "ui/record_status.h"
#include "worked_example_window.h"

#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace limdet;
using limdet::testing::CanvasCall;
using limdet::testing::fillWorkedExample;
using limdet::testing::MainWindowFixture;
using limdet::testing::modifiedMark;
using limdet::testing::newWorkedExample;
using limdet::testing::readBytes;
using limdet::testing::RecordingCanvas;
using limdet::testing::ScopedFakeInteraction;
using limdet::testing::typedHere;
using limdet::testing::typeWorkedExample;
using limdet::testing::workedExampleFileTypedHere;

namespace {

// Both pages of both layouts (the DeskJet path for either printer type) as
// drawn for `study`, the results page after a calculation with `separator`.
std::vector<CanvasCall> pagesOf(const StudyView& study, const std::string& separator)
{
    RecordingCanvas canvas;
    DetectionResult result;
    ComputeDetection(study, separator, result);
    LaserPrintout laser;
    laser.LaserGeneralPage(canvas, study);
    laser.LaserResultsPage(canvas, study, result, separator);
    DeskJetPrintout deskJet;
    for (PrinterType type : {PrinterType::DeskJet, PrinterType::LaserJet}) {
        deskJet.DeskJetGeneralPage(canvas, study, type);
        deskJet.DeskJetResultsPage(canvas, study, result, separator, type);
    }
    return canvas.calls;
}

} // namespace

class PrintTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printCommandsCheckTheStudyFirst();
    void cancelledPrintDialogPrintsNothing();
    void resultsPageToPdf_data();
    void resultsPageToPdf();
    void twoPressesGiveTwoJobsAndLeaveTheWindowsAlone();
    void abandonedGeneralPageLetsLaterJobsPrint();
    void noStudyNoPrint();
    void aceptarChecksTheStudyOpenAtThatMoment();
    void printerTypeDialogOpensTheChosenPath();
    void openedStudyPrintsAsTyped();
    void withoutAnArchiveNoPageHasAFooter();
};

void PrintTest::init() { QVERIFY(openMainWindow(QSize(1000, 700), false)); }

void PrintTest::cleanup() { closeMainWindow(); }

void PrintTest::printCommandsCheckTheStudyFirst()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    f->levelCountEdit->setText(QString());
    main_->printLaser();
    QCOMPARE((*fake_)->texts("message"), QStringList{"Falta capturar el número de niveles."});
    QVERIFY(!main_->laserDialog()->isVisible());

    f->levelCountEdit->setText(QStringLiteral("3"));
    main_->printLaser();
    QVERIFY(main_->laserDialog()->isVisible());
    QVERIFY(!main_->laserDialog()->isModal());
    QCOMPARE(main_->laserDialog()->windowTitle(), QString("opciones"));
    QCOMPARE(main_->laserDialog()->pageChoice->title(), QString("Imprimir en Lasser :"));
    QCOMPARE(main_->laserDialog()->chosenPage(), 0);
    main_->printDeskJet();
    QVERIFY(main_->deskJetDialog()->isVisible());
    QCOMPARE(main_->deskJetDialog()->pageChoice->title(), QString("Imprimir:"));
    QTest::mouseClick(main_->laserDialog()->cancelButton, Qt::LeftButton);
    QVERIFY(!main_->laserDialog()->isVisible());
}

void PrintTest::cancelledPrintDialogPrintsNothing()
{
    newWorkedExample(*main_);
    main_->printLaser();
    bool prepared = false;
    (*fake_)->onPrint = [&](QPrinter&) { prepared = true; };
    (*fake_)->printAnswers = {false};
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("print").size(), 1);
    QVERIFY(!prepared);
    QVERIFY(main_->laserDialog()->isVisible());
    QVERIFY((*fake_)->texts("error").isEmpty());
}

void PrintTest::resultsPageToPdf_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("laser");
    QTest::newRow("laser 300 dpi") << 300 << true;
    QTest::newRow("laser 600 dpi") << 600 << true;
    QTest::newRow("DeskJet 300 dpi") << 300 << false;
    QTest::newRow("DeskJet 600 dpi") << 600 << false;
}

void PrintTest::resultsPageToPdf()
{
    QFETCH(int, dpi);
    QFETCH(bool, laser);
    newWorkedExample(*main_);
    PrintOptionsDialog* dialog = laser ? static_cast<PrintOptionsDialog*>(main_->laserDialog())
                                       : static_cast<PrintOptionsDialog*>(main_->deskJetDialog());
    laser ? main_->printLaser() : main_->printDeskJet();
    dialog->setChosenPage(1);
    const QString pdf = dir_->filePath(QStringLiteral("results_%1.pdf").arg(dpi));
    (*fake_)->printAnswers = {true};
    (*fake_)->onPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
    };
    QTest::mouseClick(dialog->acceptButton, Qt::LeftButton);
    QVERIFY((*fake_)->texts("error").isEmpty());
    QVERIFY(QFile::exists(pdf));
    const std::optional<QString> read = limdet::testing::pdfText(pdf);
    if (!read)
        QSKIP("pdftotext is not installed");
    // Every text of the page, as pdftotext reads it back (runs of blanks
    // collapsed on both sides).
    const QString text = read->simplified();
    const QStringList laserTexts = {
        "Control de Calidad",
        "Límite de Detección y Cuantificación del Sistema",
        "Variabilidad con respecto a Blancos",
        "Promedio Aritmético de los Blancos = 0.011",
        "Desviación Estándar de los Blancos = 0.00158114",
        "Pendiente = 0.10033333",
        "Límite Superior de Intervalo de Confianza = 0.10230946",
        "Límite Inferior del Intervalo de Confianza = 0.098357211",
        "Ordenada al Origen = 0.00333333",
        "Límite Superior de Intervalo de Confianza de la Ordenada al Origen = 0.00760224",
        "Límite Inferior del Intervalo de Confianza de la Ordenada al Origen = -0.000935578",
        "Desviación Estándar de Regresión = 0.00204707",
        "Coeficiente de Variación = 1.00346",
        "Coeficiente de Determinación = 0.99951459",
        "Límite de Detección \"Blancos\" = 0.0520042 mg",
        "Límite de Cuantificación \"Blancos\" = 0.157589 mg",
        "Nombre del método: Valoración de cafeína",
        "Nombre del Analista: Q. F. B. Ana López",
        "Unidades de la cantidad adicionada: mg",
        "Nombre de la propiedad medida: Absorbancia",
        "Fecha: 17/12/2026",
        "Realizó: _________________________",
        "NOLVIR v.w. 3.1"};
    const QStringList deskJetTexts = {
        "Calvendra",
        "Control de Calidad",
        "LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA",
        "Variabilidad con respecto a Blancos",
        "PROMEDIO ARITMÉTICO DE LOS BLANCOS = 0.011",
        "DESVIACIÓN ESTÁNDAR DE LOS BLANCOS = 0.00158114",
        "PENDIENTE = 0.10033333",
        "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA = 0.10230946",
        "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA = 0.098357211",
        "ORDENADA AL ORIGEN = 0.00333333",
        "LÍMITE SUPERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = 0.00760224",
        "LÍMITE INFERIOR DEL INTERVALO DE CONFIANZA DE LA ORDENADA AL ORIGEN = -0.000935578",
        "DESVIACIÓN ESTÁNDAR DE REGRESIÓN = 0.00204707",
        "COEFICIENTE DE VARIACIÓN = 1.00346",
        "COEFICIENTE DE DETERMINACIÓN = 0.99951459",
        "LÍMITE DE DETECCIÓN \"Blancos\" = 0.0520042 mg",
        "LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0.157589 mg",
        "Nombre del método:",
        "Valoración de cafeína",
        "Nombre del Analista:",
        "Q. F. B. Ana López",
        "Fecha:",
        "17/12/2026",
        "NOLVIR v.w. 3.1"};
    QStringList expected = laser ? laserTexts : deskJetTexts;
    // The results with the separator the study was typed with.
    expected.replaceInStrings(QRegularExpression(QStringLiteral("(= -?\\d+)\\.")), "\\1" + typedHere("."));
    // The reviewer's line starts 2,700 pixels in: on paper only where the
    // printable width reaches that far.
    if (laser && dpi >= 600)
        expected << "Revisó: _________________________";
    for (const QString& piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + " not in:\n" + text));
}

void PrintTest::twoPressesGiveTwoJobsAndLeaveTheWindowsAlone()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    main_->showResults();
    const DetectionResult shown = main_->detectionResult();
    auto* results = qobject_cast<ResultsWindow*>(main_->mdiArea()->subWindowList().last()->widget());
    QVERIFY(results);
    const QString shownText = results->linesView->toPlainText();

    // An edit after the results window: the printed page uses it, the window does not.
    f->responsesGrid->setCells(1, 9, typedHere("0.400"));
    main_->printLaser();
    QStringList files;
    (*fake_)->printAnswers = {true, true};
    (*fake_)->onPrint = [&](QPrinter& printer) {
        files << dir_->filePath(QStringLiteral("job%1.pdf").arg(files.size() + 1));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(files.last());
    };
    main_->laserDialog()->setChosenPage(0);
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    main_->laserDialog()->setChosenPage(1);
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("print").size(), 2);
    QCOMPARE(files.size(), 2);
    QVERIFY(QFile::exists(files[0]) && QFile::exists(files[1]));
    QVERIFY(main_->laserDialog()->isVisible());
    QVERIFY(std::memcmp(&shown, &main_->detectionResult(), sizeof shown) == 0);
    QCOMPARE(results->linesView->toPlainText(), shownText);
    QVERIFY(main_->laserDialog()->result().slope > shown.slope);
}

void PrintTest::abandonedGeneralPageLetsLaterJobsPrint()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    main_->printLaser();
    f->levelsGrid->setCells(2, 2, QStringLiteral("2.5")); // edited while the dialog is open
    const QString first = dir_->filePath("abandoned.pdf");
    const QString second = dir_->filePath("later.pdf");
    QStringList targets = {first, second};
    (*fake_)->printAnswers = {true, true};
    (*fake_)->onPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(targets.takeFirst());
    };
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("error"), QStringList{"'2.5' is not a valid integer value."});

    f->levelsGrid->setCells(2, 2, QStringLiteral("3"));
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("error").size(), 1);
    QVERIFY(QFile::exists(second));
    QVERIFY(QFile(second).size() > 0);
}

void PrintTest::noStudyNoPrint()
{
    newWorkedExample(*main_);
    main_->printLaser();
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QTRY_VERIFY(!main_->studyWindow());
    QVERIFY(main_->laserDialog()->isVisible()); // the dialog outlives the study window
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("message"), QStringList{"No hay ningún estudio abierto para imprimir."});
    QVERIFY((*fake_)->texts("print").isEmpty());
}

void PrintTest::aceptarChecksTheStudyOpenAtThatMoment()
{
    // Both dialogs stay open while the analyst goes on working.
    StudyEntryWindow* f = newWorkedExample(*main_);
    main_->printLaser();
    main_->printDeskJet();
    (*fake_)->printAnswers = {true, true, true, true};
    (*fake_)->onPrint = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_->filePath(QStringLiteral("page.pdf")));
    };
    // The study edited after the dialog opened: the count is missing now.
    f->levelCountEdit->setText(QString());
    for (PrintOptionsDialog* dialog : {static_cast<PrintOptionsDialog*>(main_->laserDialog()),
                                       static_cast<PrintOptionsDialog*>(main_->deskJetDialog())}) {
        QTest::mouseClick(dialog->acceptButton, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
    }
    QCOMPARE((*fake_)->texts("message"),
             QStringList({"Falta capturar el número de niveles.", "Falta capturar el número de niveles."}));
    QVERIFY((*fake_)->texts("print").isEmpty());

    // That study closed and a new, empty one begun: it is the one checked.
    main_->setModified(false);
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QTRY_VERIFY(!main_->studyWindow());
    main_->newStudy();
    QVERIFY(main_->laserDialog()->isVisible());
    (*fake_)->shown.clear();
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("message"),
             QStringList{"El número de celdas de captura para los niveles, no coincide con el número de niveles "
                         "especificado."});
    QVERIFY((*fake_)->texts("print").isEmpty());
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("page.pdf"))));

    // Once complete, Aceptar prints it.
    fillWorkedExample(main_->studyWindow());
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE((*fake_)->texts("print").size(), 1);
    QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("page.pdf"))));
    QVERIFY((*fake_)->texts("error").isEmpty());
}

void PrintTest::printerTypeDialogOpensTheChosenPath()
{
    newWorkedExample(*main_);
    PrinterTypeDialog* type = main_->printerTypeDialog();
    QCOMPARE(type->windowTitle(), QString("Opciones de impresión"));
    QCOMPARE(type->printerType(), PrinterType::DeskJet);
    QCOMPARE(type->marginButtons->checkedId(), 1);
    (*fake_)->onDialog = [type](QDialog&) {
        type->printerButtons->button(1)->setChecked(true);
        type->acceptClicked();
        return 1;
    };
    main_->choosePrinterType();
    QCOMPARE((*fake_)->texts("dialog"), QStringList{"Opciones de impresión"});
    QVERIFY(main_->laserDialog()->isVisible());
    QVERIFY(!main_->deskJetDialog()->isVisible());
    QCOMPARE(type->printerType(), PrinterType::LaserJet);

    type->printerButtons->button(0)->setChecked(true);
    type->acceptClicked();
    QVERIFY(main_->deskJetDialog()->isVisible());
}

// The worked example typed along the guided keys and saved, then opened
// from its file (the fixture's bytes where the separator is the point):
// both print exactly alike, drawing call by drawing call, the data
// column's title and the level headers included.
void PrintTest::openedStudyPrintsAsTyped()
{
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    main_->newStudy();
    typeWorkedExample(main_->studyWindow());
    QVERIFY((*fake_)->shown.empty());
    const std::string separator = main_->decimalSeparator();
    QCOMPARE(separator, regionalDecimalSeparatorOfSystem());
    const std::vector<CanvasCall> typed = pagesOf(WidgetStudyView(*main_->studyWindow()), separator);

    const QString path = dir_->filePath(QStringLiteral("ejemplo.w8b"));
    (*fake_)->fileAnswers = {path, path};
    main_->save();
    QCOMPARE(readBytes(path), workedExampleFileTypedHere());
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QTRY_VERIFY(!main_->studyWindow());
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    QVERIFY(main_->studyWindow()->isReadOnlyStudy());
    QCOMPARE(main_->decimalSeparator(), separator);
    const std::vector<CanvasCall> opened = pagesOf(WidgetStudyView(*main_->studyWindow()), separator);

    for (std::size_t i = 0; i < std::min(opened.size(), typed.size()); ++i)
        QVERIFY2(opened[i] == typed[i],
                 qPrintable(QStringLiteral("call %1: \"%2\" at (%3, %4) opened, \"%5\" at (%6, %7) typed")
                                .arg(i)
                                .arg(QString::fromStdString(opened[i].text))
                                .arg(opened[i].x)
                                .arg(opened[i].y)
                                .arg(QString::fromStdString(typed[i].text))
                                .arg(typed[i].x)
                                .arg(typed[i].y)));
    QCOMPARE(opened.size(), typed.size());
    QVERIFY((*fake_)->texts("error").isEmpty());
}

// Without a lab archive the pages are exactly as laid out: no footer is
// made, and nothing of one reaches the paper on either page of either path.
void PrintTest::withoutAnArchiveNoPageHasAFooter()
{
    QVERIFY(!archiveSession());
    newWorkedExample(*main_);
    QVERIFY(!printFooter(main_->studyDocument()).has_value());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    main_->printLaser();
    main_->printDeskJet();
    for (PrintOptionsDialog* dialog : {static_cast<PrintOptionsDialog*>(main_->laserDialog()),
                                       static_cast<PrintOptionsDialog*>(main_->deskJetDialog())}) {
        for (int page : {0, 1}) {
            const QString pdf = dir_->filePath(QStringLiteral("%1_%2.pdf").arg(dialog->objectName()).arg(page));
            dialog->setChosenPage(page);
            (*fake_)->printAnswers = {true};
            (*fake_)->onPrint = [&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            };
            QTest::mouseClick(dialog->acceptButton, Qt::LeftButton);
            const QString text = limdet::testing::pdfText(pdf).value_or(QString());
            QVERIFY2(text.contains(QStringLiteral("NOLVIR v.w. 3.1")), qPrintable(pdf));
            for (const char* footer : {"página", "Impreso por", "SHA-256", "Firmas", "archivo del laboratorio"})
                QVERIFY2(!text.contains(QString::fromUtf8(footer)), footer);
        }
    }
    QVERIFY((*fake_)->texts("error").isEmpty());
}

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    PrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "print_test.moc"
