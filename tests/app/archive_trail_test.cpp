// The audit trail of what the analyst does in the program with a lab
// archive set up: opening a file, showing results, report and analysis,
// printing, exporting and changing the archive's settings, each found in
// the trail with its study, version and parameters, done as the analyst
// does it (menus, speed buttons, the dialogs' buttons through the scripted
// dialogs). Against SQLite and the PostgreSQL server of the test run.
#include "app/main_window.h"
#include "app/selftest_window.h"
#include "archive/archive.h"
#include "archive/archive_settings.h"
#include "archive/trail_texts.h"
#include "core/program_version.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "print/laser_print_dialog.h"
#include "ui/archive_session.h"
#include "ui/error_guard.h"
#include "ui/study_document.h"

#include "analysis_window.h"
#include "archive_places.h"
#include "desk_archive.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "pdf_text.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace limdet;
using limdet::testing::adminPassword;
using limdet::testing::AnalysisWindowParts;
using limdet::testing::analysisWindows;
using limdet::testing::analystPassword;
using limdet::testing::DeskArchiveFixture;
using limdet::testing::Driver;
using limdet::testing::fillWorkedExample;
using limdet::testing::makeArchive;
using limdet::testing::modifiedMark;
using limdet::testing::readBytes;
using limdet::testing::settingsFor;
using limdet::testing::writeChangedCopy;

namespace {

SignInAnswer ana() { return {QStringLiteral("ana"), analystPassword, QString()}; }

} // namespace

class ArchiveTrailTest : public QObject, public DeskArchiveFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyViewPrintAndExportIsRecordedWithItsVersion_data();
    void everyViewPrintAndExportIsRecordedWithItsVersion();
    void openingRecordsTheVersionOrTheHashOfAFileNotArchived();
    void withNobodySignedInNothingIsPrintedOrRecorded();
    void theProgramsVerificationIsRecordedWithItsVerdict();
    void aServerGoneRefusesCopiesAndLosesNothing();
    void aChangeOfTheArchiveIsRecordedByWhoSignsInThere();

private:
    // The trail's last entry, as another connection reads it.
    TrailEntry last() const { return Archive::open(place_->location())->trail().back(); }
    QAction* item(const char* name) const { return main_->findChild<QAction*>(QString::fromLatin1(name)); }
    // The laser print dialog's page `page` printed to a PDF file; the file's name.
    QString printLaser(int page);
};

void ArchiveTrailTest::initTestCase() { QVERIFY(useOwnSettingsFolder()); }

void ArchiveTrailTest::init() { QVERIFY(openDesk()); }

void ArchiveTrailTest::cleanup() { closeDesk(); }

QString ArchiveTrailTest::printLaser(int page)
{
    static int count = 0;
    const QString pdf = dir_->filePath(QStringLiteral("impreso_%1.pdf").arg(++count));
    main_->findChild<QToolButton*>(QStringLiteral("spdprint"))->click();
    main_->laserDialog()->setChosenPage(page);
    (*fake_)->printAnswers = {true};
    (*fake_)->onPrint = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    return pdf;
}

void ArchiveTrailTest::everyViewPrintAndExportIsRecordedWithItsVersion_data() { limdet::testing::addDriverRows(); }

void ArchiveTrailTest::everyViewPrintAndExportIsRecordedWithItsVersion()
{
    QFETCH(Driver, driver);
    startWith(driver, {ana()});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    QVERIFY(clickButton("spdnuevo"));
    StudyEntryWindow* f = main_->studyWindow();
    fillWorkedExample(f);
    // The analyst's Enter in the responses grid makes results and printing available.
    f->responsesGrid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(item("mnudunet")->isEnabled());
    (*fake_)->fileAnswers = {path};
    QVERIFY(clickButton("spdguardar"));
    const SavedVersion saved = *f->document().archivedVersion();
    const QString of = QStringLiteral(" de la versión %2 del estudio %1").arg(saved.study).arg(saved.number);
    const auto expectLast = [&](const QString& action, const QString& text) {
        const TrailEntry entry = last();
        QCOMPARE(entry.action, action);
        QCOMPARE(entry.userId, QStringLiteral("ana"));
        QCOMPARE(entry.study, std::optional<qint64>(saved.study));
        QCOMPARE(entry.version, std::optional<qint64>(saved.number));
        QCOMPARE(parameter(entry.parameters, QStringLiteral("document")), std::optional<QString>(path));
        QCOMPARE(trailActionText(entry), text);
    };

    item("mnudunet")->trigger();
    expectLast(QStringLiteral("results.shown"),
               QStringLiteral("Vio los resultados de detección y cuantificación") + of + QLatin1Char('.'));
    item("mnuinforme")->trigger();
    expectLast(QStringLiteral("report.shown"), QStringLiteral("Vio el informe") + of + QLatin1Char('.'));

    const QString general = printLaser(0);
    QVERIFY(QFile::exists(general));
    expectLast(QStringLiteral("study.printed"),
               QStringLiteral("Imprimió la página «Información y Datos Generales» (Lasser)") + of + QLatin1Char('.'));
    printLaser(1);
    expectLast(QStringLiteral("study.printed"),
               QStringLiteral("Imprimió la página «Límite de Detección y Cuantificación del Sistema» (Lasser)") + of +
                   QLatin1Char('.'));
    // The print dialog cancelled: nothing printed, nothing recorded.
    const qint64 head = last().sequence;
    main_->laserDialog()->setChosenPage(0);
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QCOMPARE(last().sequence, head);

    // A cell changed and not saved yet: the views say so.
    QString cell = f->responsesGrid->cells(1, 9);
    cell[cell.size() - 1] = cell.back() == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    f->responsesGrid->setCells(1, 9, cell);
    main_->setModified(true);
    item("mnuvalidacion")->trigger();
    QCOMPARE(analysisWindows(*main_).size(), 1);
    const QString changed = of + QStringLiteral(", con cambios sin guardar.");
    expectLast(QStringLiteral("analysis.shown"), QStringLiteral("Vio el análisis de validación") + changed);

    const AnalysisWindowParts analysis(analysisWindows(*main_).first());
    QVERIFY(analysis.complete());
    const struct {
        QPushButton* button;
        const char* file;
        const char* format;
    } exports[] = {{analysis.exportCsvButton, "análisis.csv", "CSV"},
                   {analysis.exportPdfButton, "análisis.pdf", "PDF"}};
    for (const auto& exported : exports) {
        const QString file = dir_->filePath(QString::fromUtf8(exported.file));
        (*fake_)->fileAnswers = {file};
        QTest::mouseClick(exported.button, Qt::LeftButton);
        QVERIFY(QFile::exists(file));
        expectLast(QStringLiteral("study.exported"),
                   QStringLiteral("Exportó el análisis de validación en %1 al archivo %2")
                           .arg(QLatin1String(exported.format), file) +
                       changed);
        QCOMPARE(parameter(last().parameters, QStringLiteral("sha256")),
                 std::optional<QString>(sha256Hex(readBytes(file))));
    }
    const QString printed = dir_->filePath(QStringLiteral("análisis-impreso.pdf"));
    (*fake_)->printAnswers = {true};
    (*fake_)->onPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    };
    QTest::mouseClick(analysis.printButton, Qt::LeftButton);
    QVERIFY(QFile::exists(printed));
    expectLast(QStringLiteral("study.printed"), QStringLiteral("Imprimió el análisis de validación (A4)") + changed);
    QCOMPARE((*fake_)->texts("error"), QStringList());
    // Exported and printed, every page names the version the study was
    // saved as, that it has changes since, who printed it, and its number.
    for (const QString& file : {dir_->filePath(QStringLiteral("análisis.pdf")), printed}) {
        const std::optional<QString> text = limdet::testing::pdfText(file);
        if (!text)
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QStringList pages = text->split('\f', Qt::SkipEmptyParts).filter(QRegularExpression("\\S"));
        QVERIFY(pages.size() >= 3);
        for (int p = 0; p < pages.size(); ++p) {
            const QString page = pages[p].simplified();
            for (const QString& part :
                 {QStringLiteral("Registro: estudio %1, versión %2 · SHA-256 %3 · con cambios sin guardar")
                      .arg(saved.study)
                      .arg(saved.number)
                      .arg(saved.sha256.left(12)),
                  QStringLiteral("Firmas: ninguna"), QStringLiteral("Impreso por Ana Pérez el "),
                  QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())})
                QVERIFY2(page.contains(part), qPrintable(file + ": " + part + " | " + page.right(300)));
        }
    }
    // Once signed, the export shows the signature, checked, in the
    // signature block and in every page's footer.
    archiveSession()->archive()->sign(saved.study, saved.number, SignatureMeaning::Performed, analystPassword);
    const QString signedPdf = dir_->filePath(QStringLiteral("firmado.pdf"));
    (*fake_)->fileAnswers = {signedPdf};
    QTest::mouseClick(analysis.exportPdfButton, Qt::LeftButton);
    const QStringList signedPages = limdet::testing::pdfText(signedPdf)
                                        .value_or(QString())
                                        .split('\f', Qt::SkipEmptyParts)
                                        .filter(QRegularExpression("\\S"));
    QVERIFY(signedPages.size() >= 3);
    const QRegularExpression footer(QStringLiteral("Firmas: Realizado por Ana Pérez, \\d\\d/\\d\\d/\\d{4} "
                                                   "\\d\\d:\\d\\d \\(UTC[+−]\\d\\d:\\d\\d\\) Impreso"));
    for (const QString& page : signedPages)
        QVERIFY2(footer.match(page.simplified()).hasMatch(), qPrintable(page.simplified().right(300)));
    QVERIFY2(QRegularExpression(QStringLiteral("Firmas Firmas electrónicas de la versión Significado Nombre Fecha y "
                                               "hora Estado Realizado por Ana Pérez [^ ]+ [^ ]+ \\([^)]+\\) Válida"))
                 .match(signedPages.last().simplified())
                 .hasMatch(),
             qPrintable(signedPages.last().simplified()));
    QVERIFY(Archive::open(place_->location())->verify().intact);
}

// Open records the file and either the archived version its bytes are or
// their SHA-256; what is then shown of it names that version.
void ArchiveTrailTest::openingRecordsTheVersionOrTheHashOfAFileNotArchived()
{
    startWith(Driver::Sqlite, {ana()});
    const QString path = dir_->filePath(QStringLiteral("estudio.w8b"));
    QVERIFY(savedWorkedExample(path));
    main_->closeWindowCommand();

    (*fake_)->fileAnswers = {path};
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    TrailEntry entry = last();
    QCOMPARE(entry.action, QStringLiteral("study.opened"));
    QCOMPARE(entry.study, std::optional<qint64>(1));
    QCOMPARE(entry.version, std::optional<qint64>(1));
    QCOMPARE(trailActionText(entry), QStringLiteral("Abrió el archivo %1: versión 1 del estudio 1.").arg(path));
    item("mnudunet")->trigger();
    QCOMPARE(trailActionText(last()),
             QStringLiteral("Vio los resultados de detección y cuantificación de la versión 1 del estudio 1."));
    main_->closeWindowCommand();
    main_->closeWindowCommand();

    const QString outside = dir_->filePath(QStringLiteral("cambiado fuera.w8b"));
    const QByteArray bytes = writeChangedCopy(path, outside);
    QVERIFY(!bytes.isEmpty());
    (*fake_)->fileAnswers = {outside};
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    entry = last();
    QCOMPARE(entry.action, QStringLiteral("study.opened"));
    QVERIFY(!entry.study);
    QCOMPARE(parameter(entry.parameters, QStringLiteral("sha256")), std::optional<QString>(sha256Hex(bytes)));
    QCOMPARE(trailActionText(entry),
             QStringLiteral("Abrió el archivo %1, que no está en el archivo del laboratorio (SHA-256 %2).")
                 .arg(outside, sha256Hex(bytes)));
    item("mnuinforme")->trigger();
    QCOMPARE(trailActionText(last()), QStringLiteral("Vio el informe de un estudio no archivado (%1).").arg(outside));
    QCOMPARE((*fake_)->texts("error"), QStringList());
}

// Nobody signed in: views are not recorded and go on; a copy is refused,
// since its record could not be written.
void ArchiveTrailTest::withNobodySignedInNothingIsPrintedOrRecorded()
{
    startWith(Driver::Sqlite, {});
    QVERIFY(!archiveSession()->user());
    const qint64 head = last().sequence;
    QVERIFY(clickButton("spdnuevo"));
    fillWorkedExample(main_->studyWindow());
    main_->studyWindow()->responsesGrid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const int windows = main_->mdiArea()->subWindowList().size();
    item("mnudunet")->trigger();
    QCOMPARE(main_->mdiArea()->subWindowList().size(), windows + 1);
    const QString pdf = printLaser(0);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE((*fake_)->texts("error"),
             QStringList{QStringLiteral("Inicie sesión en el archivo del laboratorio para imprimir o exportar: cada "
                                        "copia de un estudio queda registrada con su autor. No se imprimió ni se "
                                        "exportó nada.")});
    QCOMPARE(last().sequence, head);
}

// "Ayuda › Verificación del programa" is evidence a lab files: with
// someone signed in, each run enters the trail with its verdict.
void ArchiveTrailTest::theProgramsVerificationIsRecordedWithItsVerdict()
{
    startWith(Driver::Sqlite, {ana()});
    item("HelpSelfTestItem")->trigger();
    auto* window = main_->findChild<SelfTestWindow*>();
    QVERIFY(window);
    const TrailEntry entry = last();
    QCOMPARE(entry.action, QStringLiteral("selftest.run"));
    QCOMPARE(entry.userId, QStringLiteral("ana"));
    QVERIFY(!entry.study);
    QCOMPARE(trailActionText(entry), QStringLiteral("Verificó el programa (versión %1): los %2 valores de referencia "
                                                    "coinciden.")
                                         .arg(QLatin1String(kProgramVersion))
                                         .arg(window->report().checks));
    QVERIFY((*fake_)->texts("error").isEmpty());
}

// The server goes away: a view is shown and the analyst told it was not
// recorded; printing and exporting are refused with the archive's reason;
// the study stays open and modified. Once the server is back the archive
// is reached again and the next view is recorded.
void ArchiveTrailTest::aServerGoneRefusesCopiesAndLosesNothing()
{
    limdet::testing::OwnServer server;
    startOn(server.location(), {ana()});
    QVERIFY(archiveSession()->user());
    QVERIFY(clickButton("spdnuevo"));
    fillWorkedExample(main_->studyWindow());
    main_->studyWindow()->responsesGrid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));
    const qint64 head = Archive::open(server.location())->trail().back().sequence;
    QVERIFY(server.halt());

    const int windows = main_->mdiArea()->subWindowList().size();
    item("mnudunet")->trigger();
    QCOMPARE(main_->mdiArea()->subWindowList().size(), windows + 1);
    QStringList errors = (*fake_)->texts("error");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.back().startsWith(QStringLiteral("No se registró la acción en el archivo del laboratorio.")),
             qPrintable(errors.back()));
    QVERIFY(errors.back().endsWith(QStringLiteral("Lo que se muestra no quedó registrado en el archivo del "
                                                  "laboratorio.")));

    const QString pdf = printLaser(0);
    QVERIFY(!QFile::exists(pdf));
    errors = (*fake_)->texts("error");
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.back().endsWith(QStringLiteral("Sin su registro no se imprime ni se exporta: no se imprimió ni "
                                                  "se exportó nada. El estudio sigue abierto como estaba.")));

    item("mnuvalidacion")->trigger();
    QCOMPARE(analysisWindows(*main_).size(), 1);
    const AnalysisWindowParts analysis(analysisWindows(*main_).first());
    const QString csv = dir_->filePath(QStringLiteral("análisis.csv"));
    (*fake_)->fileAnswers = {csv};
    QTest::mouseClick(analysis.exportCsvButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(csv));
    QCOMPARE((*fake_)->texts("error").size(), 4);
    QVERIFY(main_->studyWindow());
    QCOMPARE(modifiedMark(*main_), QStringLiteral("Modificado"));

    QVERIFY(server.resume());
    {
        auto reopened = Archive::open(server.location());
        QCOMPARE(reopened->trail().back().sequence, head);
        QVERIFY(reopened->verify().intact);
    }
    item("mnuinforme")->trigger();
    QCOMPARE((*fake_)->texts("error").size(), 4);
    auto reopened = Archive::open(server.location());
    QCOMPARE(reopened->trail().back().sequence, head + 1);
    QCOMPARE(reopened->trail().back().action, QStringLiteral("report.shown"));
    QVERIFY(reopened->verify().intact);
}

// Configuring the archive is recorded in the archive now set up, by the
// first one to sign in there, even when that is after a cancelled sign-in.
void ArchiveTrailTest::aChangeOfTheArchiveIsRecordedByWhoSignsInThere()
{
    startWith(Driver::Sqlite, {ana()});
    const QString file = place_->location().file;
    ArchiveSetup setup;
    setup.settings = settingsFor(place_->location());
    setup.settings.idleMinutes = 7;
    (*fake_)->setupAnswers = {setup};
    QVERIFY(runGuarded(main_.get(), [this] { main_->archiveSetup(); }));
    QCOMPARE(main_->findChild<QLabel*>(QStringLiteral("usuario"))->text(), QStringLiteral("Sin sesión"));
    QCOMPARE(last().action, QStringLiteral("session.signed_out"));

    (*fake_)->signInAnswers = {ana()};
    main_->archiveSignIn();
    const TrailEntry entry = last();
    QCOMPARE(entry.action, QStringLiteral("archive.settings_changed"));
    QCOMPARE(entry.userId, QStringLiteral("ana"));
    QCOMPARE(trailActionText(entry),
             QStringLiteral("Configuró el puesto %1 para usar el archivo local %2 (antes: %2); la sesión se bloquea "
                            "tras 7 minutos sin actividad.")
                 .arg(QSysInfo::machineHostName(), file));
    // Recorded once.
    main_->archiveSignIn();
    QVERIFY(!archiveSession()->user());
    (*fake_)->signInAnswers = {ana()};
    main_->archiveSignIn();
    QCOMPARE(last().action, QStringLiteral("session.signed_in"));
}

QTEST_MAIN(ArchiveTrailTest)
#include "archive_trail_test.moc"
