// Results and report windows and the study file commands, end to end:
// what the windows show must be what limdet-calc computes from the saved
// file, and no failure may lose or damage a saved study.
#include "app/main_window.h"
#include "calc/calc_cli.h"
#include "core/file_separator.h"
#include "core/regional_separator.h"
#include "core/study_file.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "entry/widget_study_view.h"
#include "fake_interaction.h"
#include "file_bytes.h"
#include "main_window_fixture.h"
#include "print/laser_print_dialog.h"
#include "results/report_window.h"
#include "results/results_window.h"
#include "study_builder.h"
#include "ui/error_guard.h"
#include "worked_example_window.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace limdet;
using limdet::testing::fixturePath;
using limdet::testing::MainWindowFixture;
using limdet::testing::modifiedMark;
using limdet::testing::newWorkedExample;
using limdet::testing::openWorkedExample;
using limdet::testing::readBytes;
using limdet::testing::ScopedFakeInteraction;
using limdet::testing::writeBytes;

namespace {

// The worked example as the analyst leaves it in the window.

QStringList linesOf(const std::string& text)
{
    // A trailing newline makes split() end with an empty element, which is dropped so the list
    // lines up with a window's toPlainText().split('\n'); for example "a\nb\n" gives ["a","b",""]
    // and then ["a","b"], and an empty string gives [""] and then an empty list.
    QStringList lines = QString::fromStdString(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Collects the widget of each MDI subwindow that casts to W, skipping windows of other kinds;
// subWindowList() with no argument uses creation order, so index 0 is the oldest window of that
// kind and the last index is the newest.
template <typename W>
QList<W*> windowsOf(MainWindow& main)
{
    QList<W*> result;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        if (auto* w = qobject_cast<W*>(sub->widget()))
            result << w;
    return result;
}

} // namespace

// The fixture supplies the main_ window, the (*fake_) interaction that answers and records dialogs
// instead of showing them, and the scratch folder dir_; each slot below is one test case run
// between init() and cleanup().
class StudyWindowsTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resultsWindowsMatchLimdetCalc();
    void reportMatchesLimdetCalcAndClosesOnAKey();
    void reportKeepsItsLinesWhenACountDoesNotConvert();
    void notesFollowTheDescribedLines();
    void lastChildWindowClosingRestoresNewAndOpen();
    void popupItemRunsTheResultsCommand();
    void openIsUsableWheneverNoStudyWindowIsOpen();
    void openedStudyShowsItsResultsAndReport();
    void newWindowsLeaveTheWindowsBelowReachable();
    void reportClickedTwiceClosesOnce();
    void reportKeysScrollOrClose_data();
    void reportKeysScrollOrClose();
    void newWindowTakesTheKeyboard_data();
    void newWindowTakesTheKeyboard();
    void ctrlF4OnTheReportClosesItAlone_data();
    void ctrlF4OnTheReportClosesItAlone();
    void exitAsksTheStudyFirst();
    void studyCommandsWithoutAStudyDoNothing();
    void saveAsThenSaveWritesInPlace();
    void failedSaveAsKeepsTheStudysFile();
    void openedStudiesHoldTheirFileByteForByte_data();
    void openedStudiesHoldTheirFileByteForByte();
    void openedStudyIsReadOnlyWithItsLabels();
    void openedStudyComputesWithItsFilesSeparator();
    void failedWritesLeaveTheOldFile_data();
    void failedWritesLeaveTheOldFile();
    void fullDiskLeavesTheOldFile();
    void damagedFilesOpenNoWindow_data();
    void damagedFilesOpenNoWindow();
};

// Each test starts from a freshly opened main window of a fixed size, so window geometry checks
// and subwindow counts never depend on an earlier test; a failed open fails the test before its
// body runs.
void StudyWindowsTest::init() { QVERIFY(openMainWindow(QSize(1200, 900))); }

// Closing the main window after every test keeps windows, dialogs and recorded answers from
// leaking into the next case.
void StudyWindowsTest::cleanup() { closeMainWindow(); }

void StudyWindowsTest::resultsWindowsMatchLimdetCalc()
{
    // The study is saved first because limdet-calc reads only a file, so the comparison needs the
    // same study on disk that the windows compute from.
    newWorkedExample(*main_);
    const QString path = dir_->filePath("cafeina.w8b");
    (*fake_)->fileAnswers = {path};
    main_->saveAs();
    QVERIFY(QFile::exists(path));

    // Each call adds a new results window rather than reusing one, which is what the count of
    // three checks.
    for (int run = 0; run < 3; ++run)
        main_->showResults();
    QList<ResultsWindow*> windows = windowsOf<ResultsWindow>(*main_);
    QCOMPARE(windows.size(), 3);
    // limdet-calc is given the system's regional separator so its numbers are written with the
    // same separator the window uses and the lines can be compared exactly.
    const CalcOutcome calc = runCalc({path.toStdString()}, regionalDecimalSeparatorOfSystem());
    QCOMPARE(calc.exitCode, 0);
    // windows[2] is the newest window in creation order; its text must be limdet-calc's standard
    // output line for line.
    QCOMPARE(windows[2]->linesView->toPlainText().split('\n'), linesOf(calc.out));
    QCOMPARE(windows[2]->windowTitle(), QString("Límite de detección y cuantificación del sistema"));
    QVERIFY(windows[2]->linesView->isReadOnly());
    // The text is shown but both read-only and disabled, so the analyst cannot edit or select it.
    QVERIFY(!windows[2]->linesView->isEnabled());

    // The windows are closed through their QMdiSubWindow parent; the remaining window must keep
    // its own text after the others go.
    windows[0]->parentWidget()->close();
    windows[1]->parentWidget()->close();
    // QTRY_COMPARE polls because a closed subwindow may only leave the list once the event loop
    // has run.
    QTRY_COMPARE(windowsOf<ResultsWindow>(*main_).size(), 1);
    QCOMPARE(windowsOf<ResultsWindow>(*main_).first()->linesView->toPlainText().split('\n'), linesOf(calc.out));
    QVERIFY((*fake_)->texts("error").isEmpty());
}

void StudyWindowsTest::reportMatchesLimdetCalcAndClosesOnAKey()
{
    newWorkedExample(*main_);
    const QString path = dir_->filePath("cafeina.w8b");
    (*fake_)->fileAnswers = {path};
    main_->saveAs();
    // Calling the command twice gives two independent report windows, one per call.
    main_->showReport();
    main_->showReport();
    QList<ReportWindow*> reports = windowsOf<ReportWindow>(*main_);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0]->windowTitle(), QString("Informe"));
    // The --report switch makes limdet-calc write the report text rather than the results lines.
    const CalcOutcome calc = runCalc({"--report", path.toStdString()}, regionalDecimalSeparatorOfSystem());
    QCOMPARE(calc.exitCode, 0);
    QCOMPARE(reports[0]->reportView->toPlainText().split('\n'), linesOf(calc.out));

    // The first key in the text closes that report; the other stays.
    QPointer<ReportWindow> first = reports[0];
    // Any key in the report's text closes that report only; the QPointer becomes null once the
    // window is deleted, which QTRY_VERIFY waits for.
    QTest::keyClick(first->reportView, Qt::Key_X);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(windowsOf<ReportWindow>(*main_).size(), 1);
    QPointer<ReportWindow> second = reports[1];
    // A left click inside the viewport closes a report as well, and the click lands at (10,10) so
    // it falls within the text area.
    QTest::mouseClick(second->reportView->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(second.isNull());
}

void StudyWindowsTest::reportKeepsItsLinesWhenACountDoesNotConvert()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    // Cell (2,2) of the levels grid holds a replicate count; "2.5" cannot be read as an integer,
    // which stops the calculation partway.
    f->levelsGrid->setCells(2, 2, QStringLiteral("2.5"));
    // runGuarded catches the failure inside the call so that it appears as an error dialog on the
    // fake rather than escaping the test.
    runGuarded(main_.get(), [this] { main_->showReport(); });
    QCOMPARE((*fake_)->texts("error"), QStringList{"'2.5' is not a valid integer value."});
    const QList<ReportWindow*> reports = windowsOf<ReportWindow>(*main_);
    QCOMPARE(reports.size(), 1);
    const QStringList lines = reports[0]->reportView->toPlainText().split('\n');
    // The report keeps the lines written before the failure: its last line is the data column
    // header, 47 spaces followed by "Absorbancia", and no computed slope follows it.
    QCOMPARE(lines.last(), QString(47, ' ') + "Absorbancia");
    QVERIFY(!lines.contains("PENDIENTE = 0.10033333"));

    // The results command makes no window when the calculation stops.
    (*fake_)->shown.clear();
    runGuarded(main_.get(), [this] { main_->showResults(); });
    QCOMPARE((*fake_)->texts("error"), QStringList{"'2.5' is not a valid integer value."});
    QCOMPARE(windowsOf<ResultsWindow>(*main_).size(), 0);
}

// A falling line with identical blanks: the results and report windows
// keep their described lines and say below them, in the words limdet-calc
// writes on standard error for the saved study, that the limits mean
// nothing.
void StudyWindowsTest::notesFollowTheDescribedLines()
{
    main_->newStudy();
    StudyEntryWindow* f = main_->studyWindow();
    // Typed with the regional separator, as the analyst would.
    const std::string separator = regionalDecimalSeparatorOfSystem();
    // The blanks are all 0.000, so they have no spread, and the level means fall as the level
    // rises (0.905, 0.795, 0.705 at levels 1, 2, 3), so the least-squares slope is (0.705 −
    // 0.905)/2 = −0.1.
    StudyRecord study = limdet::testing::typedWithSeparator(
        limdet::testing::makeStudy({"0.000", "0.000", "0.000"},
                                   {{"1", {"0.90", "0.91"}}, {"2", {"0.80", "0.79"}}, {"3", {"0.70", "0.71"}}}),
        separator[0]);
    // The document name is set to the window's caption so the loaded study matches what the window
    // would save.
    study.setText(StudyField::DocumentName, f->windowTitle().toStdString());
    f->loadStudy(study);
    const QString path = dir_->filePath("decreciente.w8b");
    (*fake_)->fileAnswers = {path};
    main_->saveAs();
    main_->showResults();
    main_->showReport();
    QVERIFY((*fake_)->texts("error").isEmpty());

    const CalcOutcome results = runCalc({path.toStdString()}, separator);
    QCOMPARE(results.exitCode, 0);
    // limdet-calc still exits with 0; its two notes come on standard error, one per line.
    QStringList notes = linesOf(results.err);
    QCOMPARE(notes.size(), 2);
    for (QString& note : notes) {
        // Each standard error line starts with "limdet-calc: ", the file path and ": ", which is
        // stripped so that only the note text is compared with the windows.
        const QString prefix = "limdet-calc: " + path + ": ";
        QVERIFY(note.startsWith(prefix));
        note.remove(0, prefix.size());
    }
    QVERIFY(notes[0].startsWith("Atención: la pendiente es negativa (-0" + QString::fromStdString(separator) + "1)"));
    QVERIFY(notes[1].startsWith("Atención: los blancos no muestran dispersión"));
    // The results window shows limdet-calc's standard output followed directly by the notes.
    QCOMPARE(windowsOf<ResultsWindow>(*main_).first()->linesView->toPlainText().split('\n'),
             linesOf(results.out) + notes);
    const CalcOutcome report = runCalc({"--report", path.toStdString()}, separator);
    // The report run must raise the same notes, so its standard error equals the results run's.
    QCOMPARE(report.err, results.err);
    QCOMPARE(windowsOf<ReportWindow>(*main_).first()->reportView->toPlainText().split('\n'),
             linesOf(report.out) + QStringList{QString()} + notes);
}

void StudyWindowsTest::lastChildWindowClosingRestoresNewAndOpen()
{
    newWorkedExample(*main_);
    main_->showResults();
    main_->showReport();
    // The study window closes first: the results and report stay, the
    // study commands go off, and with no study window New and Open are
    // usable again.
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QTRY_COMPARE(main_->mdiArea()->subWindowList().size(), 2);
    QVERIFY(main_->controlEnabled("FileNewItem"));
    QVERIFY(main_->controlEnabled("FileOpenItem"));
    // mnudunet, the results command, goes off once no study window remains, while mnuclose stays
    // on because other windows are still open.
    QVERIFY(!main_->controlEnabled("mnudunet"));
    QVERIFY(main_->controlEnabled("mnuclose"));
    windowsOf<ReportWindow>(*main_).first()->parentWidget()->close();
    QTRY_COMPARE(main_->mdiArea()->subWindowList().size(), 1);
    QVERIFY(main_->controlEnabled("FileOpenItem"));
    // The last one closing gives the state without a study.
    windowsOf<ResultsWindow>(*main_).first()->parentWidget()->close();
    QVERIFY(main_->controlEnabled("FileNewItem"));
    QVERIFY(main_->controlEnabled("spdabrir"));
    QVERIFY(!main_->controlEnabled("mnuclose"));
    QVERIFY(!main_->controlEnabled("spdmosaico"));
}

void StudyWindowsTest::popupItemRunsTheResultsCommand()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    // A disabled QAction ignores trigger(), so the popup item is enabled explicitly before it is
    // fired.
    f->gridResultsAction->setEnabled(true);
    f->gridResultsAction->trigger();
    QCOMPARE(windowsOf<ResultsWindow>(*main_).size(), 1);
    // The popup item's status tip is the same title the results window carries.
    QCOMPARE(f->gridResultsAction->statusTip(), QString("Límite de detección y cuantificación del sistema"));
}

void StudyWindowsTest::openIsUsableWheneverNoStudyWindowIsOpen()
{
    auto* open = main_->findChild<QToolButton*>("spdabrir");
    auto* close = main_->findChild<QAction*>("mnuclose");
    // A new study closed with "Cerrar": another study can be opened.
    QTest::mouseClick(main_->findChild<QToolButton*>("spdnuevo"), Qt::LeftButton);
    QVERIFY(!open->isEnabled());
    close->trigger();
    QVERIFY(!main_->studyWindow());
    QVERIFY(open->isEnabled());
    (*fake_)->fileAnswers = {fixturePath("worked_example.w8b")};
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(main_->studyWindow());
    QVERIFY(!open->isEnabled());

    // An opened study closed with its close box while its results stay.
    main_->showResults();
    // The study's subwindow, the first in creation order, is made active so that its close box is
    // the one used.
    main_->mdiArea()->setActiveSubWindow(main_->mdiArea()->subWindowList().first());
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    // The results window stays open, yet Open and New come back as soon as no study window
    // remains.
    QTRY_VERIFY(!main_->studyWindow());
    QVERIFY(open->isEnabled());
    QVERIFY(main_->findChild<QToolButton*>("spdnuevo")->isEnabled());
    (*fake_)->fileAnswers = {fixturePath("worked_example.w8b")};
    main_->findChild<QAction*>("FileOpenItem")->trigger();
    QVERIFY(main_->studyWindow());

    // "Cerrar" on the study while the results window stays open.
    main_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(main_->studyWindow()->parentWidget()));
    close->trigger();
    QTRY_VERIFY(!main_->studyWindow());
    QVERIFY(open->isEnabled());
    // Exactly two Open dialogs were shown, one for each open in this test.
    QCOMPARE((*fake_)->texts("open").size(), 2);
    QVERIFY((*fake_)->texts("error").isEmpty());
}

void StudyWindowsTest::openedStudyShowsItsResultsAndReport()
{
    const QString path = dir_->filePath("archivado.w8b");
    // The fixture is copied into the scratch folder so the test can check that its bytes stay
    // unchanged.
    QVERIFY(QFile::copy(fixturePath("worked_example.w8b"), path));
    const QByteArray original = readBytes(path);
    (*fake_)->fileAnswers = {path};
    main_->openStudy();
    QVERIFY(main_->studyWindow());

    auto* results = main_->findChild<QAction*>("mnudunet");
    auto* report = main_->findChild<QAction*>("mnuinforme");
    QVERIFY(main_->findChild<QMenu*>("mnucalculos")->isEnabled());
    QVERIFY(results->isEnabled() && report->isEnabled());
    results->trigger();
    report->trigger();
    QCOMPARE(windowsOf<ResultsWindow>(*main_).size(), 1);
    QCOMPARE(windowsOf<ReportWindow>(*main_).size(), 1);
    // limdet-calc on this PC: the same lines; a comma PC also says that the
    // file's numbers were read with the point.
    const std::string regional = regionalDecimalSeparatorOfSystem();
    // limdet-calc reads the copied file with this PC's regional separator, as the windows do.
    const CalcOutcome calc = runCalc({path.toStdString()}, regional);
    QCOMPARE(calc.exitCode, 0);
    QStringList expected = linesOf(calc.out);
    // On a PC whose separator is not the point, the window adds one last line saying that the
    // file's numbers were read with the point; separatorNotice builds that line.
    if (regional != ".")
        expected << QString::fromStdString(separatorNotice(".", regional));
    QCOMPARE(windowsOf<ResultsWindow>(*main_).first()->linesView->toPlainText().split('\n'), expected);
    const QStringList reportLines = windowsOf<ReportWindow>(*main_).first()->reportView->toPlainText().split('\n');
    QCOMPARE(reportLines.first(), QString("LÍMITE DE DETECCIÓN Y CUANTIFICACIÓN DEL SISTEMA"));
    QVERIFY(reportLines.contains("Nombre del Método: Valoración de cafeína"));
    // The quantification limit must appear with the regional separator, for example "0,157589" on
    // a comma PC.
    QVERIFY(
        !reportLines.filter(QString::fromStdString("LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0" + regional + "157589"))
             .isEmpty());
    // Showing changes nothing in the study.
    QCOMPARE(modifiedMark(*main_), QString());
    QCOMPARE(readBytes(path), original);
    QVERIFY((*fake_)->texts("error").isEmpty() && (*fake_)->texts("message").isEmpty());
}

void StudyWindowsTest::newWindowsLeaveTheWindowsBelowReachable()
{
    newWorkedExample(*main_);
    // Two reports and three results windows are added in mixed order; together with the study
    // window that makes six subwindows.
    for (const bool results : {false, true, true, false, true})
        results ? main_->showResults() : main_->showReport();
    const QList<QMdiSubWindow*> subs = main_->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(subs.size(), 6);
    QWidget* viewport = main_->mdiArea()->viewport();
    for (QMdiSubWindow* sub : subs) {
        // Every window lies wholly inside the MDI viewport, so no part of it is off-screen.
        QVERIFY(viewport->rect().contains(sub->geometry()));
        // The right end of its title bar, where the close box sits, is not
        // under any window opened after it.
        const int titleBar = sub->widget()->geometry().top();
        // Six pixels left of the right edge, in the middle of the title bar, is where the close
        // box is tested.
        const QPoint closeBox(sub->geometry().right() - 6, sub->y() + titleBar / 2);
        // childAt returns the topmost widget at the point; if it is this subwindow or one of its
        // children, no later window covers that spot.
        QWidget* hit = viewport->childAt(closeBox);
        QVERIFY2(hit && (hit == sub || sub->isAncestorOf(hit)), qPrintable(sub->windowTitle()));
        // and its title can be clicked to bring it forward.
        const QPoint title(sub->x() + 40, sub->y() + titleBar / 2);
        hit = viewport->childAt(title);
        QVERIFY2(hit && (hit == sub || sub->isAncestorOf(hit)), qPrintable(sub->windowTitle()));
    }
    // The newest report is whole inside the client area: its text is not cut.
    QVERIFY(subs.last()->height() >= 150);
}

void StudyWindowsTest::reportClickedTwiceClosesOnce()
{
    newWorkedExample(*main_);
    main_->showReport();
    auto* report = windowsOf<ReportWindow>(*main_).first();
    // A click and then a key each ask the report to close; the second request must not close
    // anything else.
    QTest::mouseClick(report->reportView->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(report->reportView, Qt::Key_A);
    QTRY_COMPARE(windowsOf<ReportWindow>(*main_).size(), 0);
    // The short wait lets any second close that was deferred run before the checks below.
    QTest::qWait(50);
    // The study window is still open, and so are its commands.
    QVERIFY(main_->studyWindow());
    QVERIFY(main_->controlEnabled("mnuclose"));
    // New stays off because the study window is still open.
    QVERIFY(!main_->controlEnabled("FileNewItem"));
}

void StudyWindowsTest::reportKeysScrollOrClose_data()
{
    QTest::addColumn<int>("key");
    // Key and modifiers are stored as int so that QFETCH can read them back as plain columns.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect"); // where the text goes, or "closes"
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* effect;
    } rows[] = {
        {"Down", Qt::Key_Down, {}, "down"},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, "down"},
        {"Up", Qt::Key_Up, {}, "up"},
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, "up"},
        {"Page Down", Qt::Key_PageDown, {}, "down"},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, "down"},
        {"Page Up", Qt::Key_PageUp, {}, "up"},
        {"Ctrl+Page Up", Qt::Key_PageUp, Qt::ControlModifier, "up"},
        {"Home", Qt::Key_Home, {}, "top"},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "top"},
        {"End", Qt::Key_End, {}, "bottom"},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, "bottom"},
        {"Down on the keypad", Qt::Key_Down, Qt::KeypadModifier, "down"},
        {"Left", Qt::Key_Left, {}, "stays"}, // the lines wrap: nothing to the side
        {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier, "stays"},
        {"Ctrl alone", Qt::Key_Control, {}, "stays"},
        {"Shift alone", Qt::Key_Shift, {}, "stays"},
        {"Alt alone", Qt::Key_Alt, {}, "stays"},
        {"AltGr alone", Qt::Key_AltGr, {}, "stays"},
        {"Meta alone", Qt::Key_Meta, {}, "stays"},
        {"Caps Lock", Qt::Key_CapsLock, {}, "stays"},
        {"a letter", Qt::Key_A, {}, "closes"},
        {"Escape", Qt::Key_Escape, {}, "closes"},
        {"Enter", Qt::Key_Return, {}, "closes"},
        {"Space", Qt::Key_Space, {}, "closes"},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, "closes"},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, "closes"},
        {"F5", Qt::Key_F5, {}, "closes"},
    };
    // Each row becomes a named test case; the name shows up in failure output.
    for (const auto& row : rows)
        QTest::newRow(row.name) << int(row.key) << int(row.modifiers) << QString(row.effect);
}

// The report is read with the keyboard: the navigation keys scroll its
// text, a modifier pressed alone does nothing, any other key closes it.
void StudyWindowsTest::reportKeysScrollOrClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    newWorkedExample(*main_);
    main_->showReport();
    QPointer<ReportWindow> report = windowsOf<ReportWindow>(*main_).first();
    QScrollBar* bar = report->reportView->verticalScrollBar();
    // More than four steps of scroll range are needed so that both "up" and "down" from the middle
    // can be seen.
    QVERIFY(bar->maximum() > 4); // more text than the window shows
    const int middle = bar->maximum() / 2;
    // Starting in the middle lets every effect, whether up, down, top, bottom or stays, show up as
    // a distinct scroll-bar value.
    bar->setValue(middle);

    // Sent with no text: keys such as AltGr have no character of their own.
    QTest::sendKeyEvent(QTest::Click, report->reportView, Qt::Key(key), QString(), Qt::KeyboardModifiers(modifiers));
    if (effect == "closes") {
        // A closing key deletes the report, but the study window behind it must stay.
        QTRY_VERIFY(report.isNull());
        QVERIFY(main_->studyWindow());
        return;
    }
    // Twenty milliseconds lets a deferred close run, so a surviving report really means the key
    // did not close it.
    QTest::qWait(20); // a close would come once the key has been dealt with
    QVERIFY(report);
    if (effect == "down")
        QVERIFY(bar->value() > middle);
    else if (effect == "up")
        QVERIFY(bar->value() < middle);
    else if (effect == "top")
        QCOMPARE(bar->value(), 0);
    else if (effect == "bottom")
        QCOMPARE(bar->value(), bar->maximum());
    else
        QCOMPARE(bar->value(), middle);
    // No key in these rows opens a further report or closes a second one.
    QCOMPARE(windowsOf<ReportWindow>(*main_).size(), 1);
}

// A window opened from the menu has the keyboard on its first control, not
// on its frame: the report's text takes the analyst's next key and closes.
// (The results window has no control that takes keys.)
void StudyWindowsTest::newWindowTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    // Each row pairs a menu command's object name with the object name of the window it must open.
    QTest::newRow("report") << "mnuinforme"
                            << "frminforme";
    QTest::newRow("analysis") << "mnuvalidacion"
                              << "Fvalidacion";
    QTest::newRow("new study") << "FileNewItem"
                               << "Finforma";
}

void StudyWindowsTest::newWindowTakesTheKeyboard()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    // The main window has to be shown and active before QApplication::focusWidget() can report
    // anything.
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    // The worked example is saved under this path and opened from it, so the report and analysis
    // commands have a study to work on.
    QVERIFY(openWorkedExample(*main_, *fake_, dir_->filePath("cafeina.w8b")));
    main_->findChild<QAction*>(item)->trigger();
    // The command's new window becomes the active subwindow, and the check confirms it is the
    // expected kind.
    QWidget* opened = main_->mdiArea()->activeSubWindow()->widget();
    QCOMPARE(opened->objectName(), window);
    QWidget* focus = QApplication::focusWidget();
    // On failure the message names the class of the widget that does have focus, or "nothing".
    QVERIFY2(focus && opened->isAncestorOf(focus), focus ? focus->metaObject()->className() : "nothing");
    if (window == "frminforme") {
        const QPointer<QWidget> report = opened;
        // The key goes to whatever has focus; for the report that focus widget is its text, so the
        // key must close it.
        QTest::keyClick(focus, Qt::Key_X);
        QTRY_VERIFY(report.isNull());
    }
}

void StudyWindowsTest::ctrlF4OnTheReportClosesItAlone_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("opened study") << true;
    QTest::newRow("typed study, not saved") << false;
}

// Ctrl+F4 as the analyst types it on the report: Ctrl goes down, the
// program runs on, then F4. The report closes; the study behind it stays,
// unasked, with its changes.
void StudyWindowsTest::ctrlF4OnTheReportClosesItAlone()
{
    QFETCH(bool, opened);
    if (opened) {
        QVERIFY(openWorkedExample(*main_, *fake_, dir_->filePath("ejemplo.w8b")));
    } else {
        StudyEntryWindow* f = newWorkedExample(*main_);
        // Typing a period into the analyst field changes the study, so the modified mark reads
        // "Modificado".
        QTest::keyClick(f->analystEdit, Qt::Key_Period);
        QCOMPARE(modifiedMark(*main_), QString("Modificado"));
    }
    QPointer<StudyEntryWindow> study = main_->studyWindow();
    QVERIFY(study);
    main_->showReport();
    QPointer<ReportWindow> report = windowsOf<ReportWindow>(*main_).first();
    // The report's subwindow is activated and its text focused, so the keys below start on the
    // report.
    main_->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(report->parentWidget()));
    report->reportView->setFocus();
    QCOMPARE(QApplication::focusWidget(), report->reportView);

    // Each key goes where the focus is at that moment.
    const auto target = [this]() -> QWidget* {
        return QApplication::focusWidget() ? QApplication::focusWidget() : main_.get();
    };
    QTest::keyPress(target(), Qt::Key_Control);
    // The pause between the Ctrl press and the F4 press lets the event loop run, as a person's
    // typing would.
    QTest::qWait(50);
    QTest::keyPress(target(), Qt::Key_F4, Qt::ControlModifier);
    QTest::qWait(50);
    QTest::keyRelease(target(), Qt::Key_F4, Qt::ControlModifier);
    QTest::keyRelease(target(), Qt::Key_Control);
    // Ctrl+F4 closes the report.
    QTRY_VERIFY(report.isNull());
    QTest::qWait(50);
    // The study window must survive Ctrl+F4, and the next checks confirm that no save question was
    // asked and the modified mark is unchanged.
    QVERIFY2(study, "the study window behind the report closed too");
    QCOMPARE(main_->studyWindow(), study.data());
    QVERIFY((*fake_)->texts("question").isEmpty());
    QCOMPARE(modifiedMark(*main_), opened ? QString() : QString("Modificado"));
    // Only the study window is left.
    QCOMPARE(main_->mdiArea()->subWindowList().size(), 1);
}

void StudyWindowsTest::exitAsksTheStudyFirst()
{
    newWorkedExample(*main_);
    main_->showResults();
    main_->setModified(true);
    (*fake_)->yesNoAnswers = {std::nullopt}; // the question dismissed: the study stays
    main_->exitProgram();
    QVERIFY(main_->isVisible());
    QVERIFY(main_->studyWindow());
    // The exit asks about the study before closing any window, so the results window is still
    // there after the cancel.
    QCOMPARE(windowsOf<ResultsWindow>(*main_).size(), 1); // nothing closed before the study's answer
}

void StudyWindowsTest::studyCommandsWithoutAStudyDoNothing()
{
    // With no study, checkStudyComplete() returns false, and the four commands that follow neither
    // open a window nor show a dialog.
    QVERIFY(!main_->checkStudyComplete());
    main_->showResults();
    main_->showReport();
    main_->save();
    main_->saveAs();
    QVERIFY(main_->mdiArea()->subWindowList().isEmpty());
    QVERIFY((*fake_)->shown.empty());
}

void StudyWindowsTest::saveAsThenSaveWritesInPlace()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    main_->setModified(true);
    // Save on a new study asks for a name, proposing "Nuevo".
    (*fake_)->fileAnswers = {dir_->filePath("Nuevo")};
    main_->save();
    QCOMPARE((*fake_)->shown.size(), std::size_t(1));
    const auto& dialog = (*fake_)->shown.front();
    QCOMPARE(dialog.kind, QString("save"));
    QCOMPARE(dialog.text, QString("Guardar como"));
    // The proposed name is "Nuevo", and the dialog adds the default suffix "w8b", so the file is
    // written as Nuevo.w8b.
    QCOMPARE(dialog.fileOptions.initialName, QString("Nuevo"));
    QCOMPARE(dialog.fileOptions.defaultSuffix, QString("w8b"));
    QCOMPARE(dialog.fileOptions.filter, QString("Nolvir v.w. 3.0 (*.w8b)"));
    QVERIFY(dialog.fileOptions.overwritePrompt);
    const QString path = dir_->filePath("Nuevo.w8b");
    QVERIFY(QFile::exists(path));
    // After saving, the caption becomes the full path and the modified mark clears.
    QCOMPARE(f->windowTitle(), path);
    QCOMPARE(modifiedMark(*main_), QString());
    // The file must equal the worked example as typed on this PC, byte for byte.
    QCOMPARE(readBytes(path), testing::workedExampleFileTypedHere());

    // A later Save writes in place, without a dialog.
    (*fake_)->shown.clear();
    // Changing response cell (1,9) gives the next Save something different to write.
    f->responsesGrid->setCells(1, 9, QStringLiteral("0.308"));
    main_->setModified(true);
    main_->save();
    QVERIFY((*fake_)->shown.empty());
    QCOMPARE(f->windowTitle(), path);
    // The changed value appears followed by a CRLF line end, which shows the file was rewritten in
    // place.
    QVERIFY(readBytes(path).contains("0.308\r\n"));
    QCOMPARE(modifiedMark(*main_), QString());

    // A cancelled Save As changes nothing.
    main_->setModified(true);
    // No path is supplied for this Save As, so it is cancelled; the caption stays and the study
    // stays modified.
    main_->saveAs();
    QCOMPARE(f->windowTitle(), path);
    QCOMPARE(modifiedMark(*main_), QString("Modificado"));
}

// A Save As that fails leaves a saved study with its own file: the
// caption, the name the dialog proposes next and the file Save writes to.
void StudyWindowsTest::failedSaveAsKeepsTheStudysFile()
{
    StudyEntryWindow* f = newWorkedExample(*main_);
    const QString path = dir_->filePath("estudio.w8b");
    (*fake_)->fileAnswers = {path};
    // saveStudy() returns true once the first save succeeds, and from then on the study has its
    // own file.
    QVERIFY(main_->saveStudy());
    f->responsesGrid->setCells(1, 9, QStringLiteral("0.308"));
    main_->setModified(true);
    (*fake_)->fileAnswers = {dir_->filePath("no/existe/otro.w8b")};
    QVERIFY(!runGuarded(main_.get(), [this] { main_->saveAs(); }));
    QCOMPARE((*fake_)->texts("error").size(), 1);
    // After the failure the caption and the current file name still point at the earlier file, and
    // the study remains modified.
    QCOMPARE(f->windowTitle(), path);
    QCOMPARE(main_->currentFileName(), path);
    QCOMPARE(modifiedMark(*main_), QString("Modificado"));

    (*fake_)->shown.clear();
    // A plain Save now writes to the earlier file without showing any dialog, including an error.
    QVERIFY(runGuarded(main_.get(), [this] { main_->save(); }));
    QVERIFY2((*fake_)->shown.empty(), qPrintable((*fake_)->texts("error").join('|')));
    QVERIFY(readBytes(path).contains("0.308\r\n"));
    QCOMPARE(modifiedMark(*main_), QString());
}

void StudyWindowsTest::openedStudiesHoldTheirFileByteForByte_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("worked example") << "worked_example.w8b";
    QTest::newRow("29 lines") << "five_blanks_two_levels.w8b";
    QTest::newRow("20 lines") << "twenty_lines.w8b";
    QTest::newRow("texts as typed, hidden column") << "texts_as_typed.w8b";
}

void StudyWindowsTest::openedStudiesHoldTheirFileByteForByte()
{
    QFETCH(QString, name);
    const QString path = dir_->filePath(name);
    // fixturePath takes a C string, so the QString row name is converted to Latin-1 first.
    QVERIFY(QFile::copy(fixturePath(name.toLatin1().constData()), path));
    const QByteArray original = readBytes(path);
    (*fake_)->fileAnswers = {path};
    // The study is marked modified before Open; Open leaves the mark as it was, as checked below.
    main_->setModified(true);
    main_->openStudy();
    StudyEntryWindow* f = main_->studyWindow();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), path);
    QCOMPARE(main_->currentFileName(), path);
    QCOMPARE(modifiedMark(*main_), QString("Modificado")); // Open leaves it
    // The first dialog shown is Open's file dialog, titled "Abrir Documento", which requires an
    // existing file.
    const auto& dialog = (*fake_)->shown.front();
    QCOMPARE(dialog.text, QString("Abrir Documento"));
    QVERIFY(dialog.fileOptions.mustExist);

    // The window holds the file's study exactly: written out, it gives the
    // file's bytes. An opened study is never written back, though.
    QCOMPARE(QByteArray::fromStdString(encodeStudyFile(WidgetStudyView(*f))), original);
    // saveStudy() refuses an opened study, and the close below must not write the file back
    // either.
    QVERIFY(!main_->saveStudy());
    // The file is removed before closing, so if it existed again afterwards, the close would have
    // written it.
    QVERIFY(QFile::remove(path));
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QVERIFY(!QFile::exists(path));
    // The close asks no question.
    QCOMPARE((*fake_)->texts("question"), QStringList());
}

void StudyWindowsTest::openedStudyIsReadOnlyWithItsLabels()
{
    (*fake_)->fileAnswers = {fixturePath("worked_example.w8b")};
    main_->openStudy();
    StudyEntryWindow* f = main_->studyWindow();
    QVERIFY(f);
    QVERIFY(f->methodEdit->isReadOnly());
    // An opened study can be viewed and scrolled but not edited.
    QVERIFY(f->responsesGrid->isReadOnly()); // looked at, scrolled, never changed
    QCOMPARE(f->methodEdit->text(), QString("Valoración de cafeína"));
    // Labelled as after typing: the level headers as "Aceptar niveles" writes
    // them, the data column titled with the measured property.
    QCOMPARE(f->levelsGrid->cells(2, 0), QString("Nivel 2"));
    QCOMPARE(f->blanksGrid->cells(0, 3), QString("3 >>"));
    QCOMPARE(f->responsesGrid->cells(0, 4), QString("Nivel 2 , Replica 1"));
    QCOMPARE(f->responsesGrid->cells(1, 0), QString("Absorbancia"));
    QCOMPARE(f->responsesGrid->rowCount(), 10);
    // Column C: viewed and printed, not saved.
    for (const char* on : {"mnuclose", "spdprint", "FilePrintItem", "PrintLasser", "WindowTileItem", "spdcascada"})
        QVERIFY2(main_->controlEnabled(on), on);
    for (const char* off : {"FileNewItem", "FileOpenItem", "FileSaveItem", "FileSaveAsItem", "spdguardar"})
        QVERIFY2(!main_->controlEnabled(off), off);
    // The second print button stays hidden.
    QVERIFY(!main_->controlVisible("spdprint1"));
}

// The worked example typed on a PC whose decimal separator is the other one
// of point and comma opens here and computes with the separator its file
// uses: the results, the report and the printed results page alike, the
// file untouched. A file whose numbers mix both is refused at Open, naming
// the first cell of each, and nothing opens.
void StudyWindowsTest::openedStudyComputesWithItsFilesSeparator()
{
    const std::string regional = regionalDecimalSeparatorOfSystem();
    // The file is written with the separator this PC does not use, whichever of point and comma
    // that is.
    const std::string other = regional == "," ? "." : ",";
    StudyRecord typedThere = testing::typedWithSeparator(testing::workedExample(), other.front());
    const QString path = dir_->filePath("otro_separador.w8b");
    const QByteArray bytes = QByteArray::fromStdString(encodeStudyFile(typedThere));
    QVERIFY(writeBytes(path, bytes));
    (*fake_)->fileAnswers = {path};
    main_->openStudy();
    QVERIFY(main_->studyWindow());
    // The main window takes its decimal separator from the opened file, not from the system.
    QCOMPARE(main_->decimalSeparator(), other);
    // Cell (1,1) of the blanks grid, the first blank, is shown as in the file, for example "0,012"
    // on a point PC.
    QCOMPARE(main_->studyWindow()->blanksGrid->cells(1, 1), QString::fromStdString("0" + other + "012"));

    main_->showResults();
    main_->showReport();
    QVERIFY2((*fake_)->texts("error").isEmpty(), qPrintable((*fake_)->texts("error").join('|')));
    // Shown with the analyst's separator, and the last line says how the
    // file's numbers were read.
    QStringList expected = QString::fromUtf8(readBytes(fixturePath("worked_example.results.txt"))).split('\n');
    expected.removeLast(); // after the last line end
    // Every point in the fixture becomes the regional separator, because the window shows numbers
    // the analyst's way.
    expected.replaceInStrings(".", QString::fromStdString(regional));
    // The expected lines end with the notice that the file's numbers were read with the other
    // separator.
    expected << QString::fromStdString(separatorNotice(other, regional));
    const QStringList shown = windowsOf<ResultsWindow>(*main_).first()->linesView->toPlainText().split('\n');
    QCOMPARE(shown, expected);
    const QStringList report = windowsOf<ReportWindow>(*main_).first()->reportView->toPlainText().split('\n');
    QVERIFY(!report.filter(QString::fromStdString("LÍMITE DE CUANTIFICACIÓN \"Blancos\" = 0" + regional + "157589"))
                 .isEmpty());
    QCOMPARE(report.last(), QString::fromStdString(separatorNotice(other, regional)));

    // The printed results page: the dialog's own calculation, the same numbers.
    main_->printLaser();
    main_->laserDialog()->setChosenPage(1);
    (*fake_)->printAnswers = {true};
    (*fake_)->onPrint = [this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_->filePath("resultados.pdf"));
    };
    QTest::mouseClick(main_->laserDialog()->acceptButton, Qt::LeftButton);
    QVERIFY2((*fake_)->texts("error").isEmpty(), qPrintable((*fake_)->texts("error").join('|')));
    // The dialog computes its own DetectionResult; a raw byte comparison with the main window's
    // result shows that both calculations produced the same values.
    QVERIFY(std::memcmp(&main_->laserDialog()->result(), &main_->detectionResult(), sizeof(DetectionResult)) == 0);
    main_->laserDialog()->hide();
    // Opening, computing and printing left the file's bytes untouched.
    QCOMPARE(readBytes(path), bytes);

    // A study typed here keeps the regional separator.
    main_->setModified(false);
    for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList())
        sub->close();
    QTRY_VERIFY(main_->mdiArea()->subWindowList().isEmpty());
    newWorkedExample(*main_);
    // A study typed here uses the regional separator again, not the one left over from the opened
    // file.
    QCOMPARE(main_->decimalSeparator(), regional);

    // Both separators in one file: refused, nothing opens.
    main_->setModified(false);
    QVERIFY(main_->mdiArea()->subWindowList().first()->close());
    QTRY_VERIFY(!main_->studyWindow());
    // One response cell is rewritten with the regional separator, so the file's numbers now mix
    // both separators.
    typedThere.setCell(StudyGrid::Data, 1, 4, "0" + regional + "203");
    QVERIFY(writeBytes(path, QByteArray::fromStdString(encodeStudyFile(typedThere))));
    (*fake_)->shown.clear();
    (*fake_)->fileAnswers = {path};
    QVERIFY(!runGuarded(main_.get(), [this] { main_->openStudy(); }));
    // The error message names each separator in Spanish: "el punto" for the point and "la coma"
    // for the comma.
    const auto named = [](const std::string& separator) { return separator == "." ? "el punto" : "la coma"; };
    // The error names the first cell written with each separator and refuses the file.
    QCOMPARE((*fake_)->texts("error"), QStringList{QString::fromStdString(
                                           "Los números mezclan los dos separadores decimales: Blanco 1 ('0" + other +
                                           "012') usa " + named(other) + " y Nivel 2, réplica 1 ('0" + regional +
                                           "203') usa " + named(regional) + "; todos deben usar el mismo.")});
    QVERIFY(!main_->studyWindow());
    QVERIFY(main_->mdiArea()->subWindowList().isEmpty());
}

void StudyWindowsTest::failedWritesLeaveTheOldFile_data()
{
    // Targets starting with '/' are used as given; all others are placed in the scratch folder.
    QTest::addColumn<QString>("target"); // relative to the scratch folder, or absolute
    QTest::addColumn<QString>("replicates");
    QTest::addColumn<QString>("text");
    // An empty expected message means any system description is accepted, as long as there is
    // exactly one error and it ends with a period.
    QTest::addColumn<QString>("message"); // empty: any system description
    QTest::newRow("replicate count 2.5") << "old.w8b"
                                         << "2.5"
                                         << ""
                                         << "'2.5' is not a valid integer value.";
    QTest::newRow("text the code page cannot hold") << "old.w8b"
                                                    << "3"
                                                    << "αβ"
                                                    << "";
    QTest::newRow("missing folder") << "no/such/folder/old.w8b"
                                    << "3"
                                    << ""
                                    << "";
    // /proc/version cannot be replaced, so this row fails at the write rather than at encoding.
    QTest::newRow("target that cannot be replaced") << "/proc/version"
                                                    << "3"
                                                    << ""
                                                    << "";
}

void StudyWindowsTest::failedWritesLeaveTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(QString, replicates);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString path = target.startsWith('/') ? target : dir_->filePath(target);
    const QString old = dir_->filePath("old.w8b");
    // A file with known bytes stands where old.w8b is written, so the test can tell whether a
    // failed write damaged it.
    QVERIFY(writeBytes(old, "previous study\r\n"));

    StudyEntryWindow* f = newWorkedExample(*main_);
    // Cell (2,2) of the levels grid is the replicate count; "2.5" makes the save fail before any
    // file is written.
    f->levelsGrid->setCells(2, 2, replicates);
    if (!text.isEmpty())
        f->methodEdit->setText(text);
    main_->setModified(true);
    (*fake_)->fileAnswers = {path};
    QVERIFY(!runGuarded(main_.get(), [this] { main_->saveAs(); }));
    const QStringList errors = (*fake_)->texts("error");
    QCOMPARE(errors.size(), 1);
    if (!message.isEmpty())
        QCOMPARE(errors.first(), message);
    QVERIFY(errors.first().endsWith('.'));
    QCOMPARE(readBytes(old), QByteArray("previous study\r\n"));
    // After the failure the scratch folder holds only old.w8b, which shows no partial or temporary
    // file was left behind.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"old.w8b"}); // no half-written file
    QCOMPARE(modifiedMark(*main_), QString("Modificado"));
    // The new study keeps its caption "Nuevo" and its modified mark, since it was never saved.
    QCOMPARE(f->windowTitle(), QString("Nuevo"));
    QVERIFY(main_->controlEnabled("mnuclose"));
    // No override cursor remains set after the failed save.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void StudyWindowsTest::fullDiskLeavesTheOldFile()
{
    // The disk fills during the write: a child process limited to 64-byte
    // files writes the study over an existing one.
    const QString path = dir_->filePath("full.w8b");
    QVERIFY(writeBytes(path, "previous study\r\n"));
    newWorkedExample(*main_);
    (*fake_)->fileAnswers = {path};
    int pipeFd[2];
    // The pipe carries the child's error text back to the parent.
    QVERIFY(pipe(pipeFd) == 0);
    // fork() gives a child process with its own copy of the main window, whose size limit cannot
    // affect the test process.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are 64 bytes, which is smaller than the study being
        // written.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child's Save As runs through runGuarded, so a failed write becomes an error text
        // recorded by the fake.
        const bool written = runGuarded(main_.get(), [this] { main_->saveAs(); });
        const QByteArray error = (*fake_)->texts("error").join('|').toUtf8();
        [[maybe_unused]] ssize_t n = write(pipeFd[1], error.constData(), static_cast<size_t>(error.size()));
        // _exit ends the child without running destructors or exit handlers for its copy of the
        // test's objects; the exit code is 1 when the save failed.
        _exit(written ? 0 : 1);
    }
    // The parent closes its write end so that read() returns 0 once the child has exited and
    // closed its own copy.
    close(pipeFd[1]);
    QByteArray message;
    char buffer[512];
    // The parent reads until end of file, because the message may come in more than one chunk.
    for (ssize_t n; (n = read(pipeFd[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status));
    // Exit code 1 shows that the save reported failure.
    QCOMPARE(WEXITSTATUS(status), 1);
    QVERIFY2(!message.isEmpty() && message.endsWith('.'), message.constData());
    // The earlier file keeps its bytes, and no other file appears in the folder.
    QCOMPARE(readBytes(path), QByteArray("previous study\r\n"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"full.w8b"});
}

void StudyWindowsTest::damagedFilesOpenNoWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Each row is a damaged file paired with the exact error expected, or an empty string when
    // only a check on the error's text applies.
    QTest::newRow("LF line ends") << QByteArray("M\nA\nF\nmg\nP\n5\n1\n2\n3\n4\n5\n")
                                  << "'' is not a valid integer value.";
    QTest::newRow("cut by 0x1A") << QByteArray("M\r\nA\r\nF\r\nu\r\nP\r\n\x1a"
                                               "5\r\n")
                                 << "'' is not a valid integer value.";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "'' is not a valid integer value.";
    // For this row the expected message is left empty; the test only requires the error to contain
    // "10".
    QTest::newRow("over capacity") << QByteArray("M\r\nA\r\nF\r\nu\r\nP\r\n11\r\n") << "";
}

void StudyWindowsTest::damagedFilesOpenNoWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = dir_->filePath("damaged.w8b");
    QVERIFY(writeBytes(path, bytes));
    (*fake_)->fileAnswers = {path};
    // runGuarded reports the failed open, and exactly one error dialog is shown.
    QVERIFY(!runGuarded(main_.get(), [this] { main_->openStudy(); }));
    const QStringList errors = (*fake_)->texts("error");
    QCOMPARE(errors.size(), 1);
    if (!message.isEmpty())
        QCOMPARE(errors.first(), message);
    else
        QVERIFY(errors.first().contains("10"));
    // A refused file opens no window and leaves the commands in their start-up state.
    QVERIFY(main_->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!main_->studyWindow());
    QVERIFY(main_->controlEnabled("FileNewItem")); // still the start-up states
    QVERIFY(!main_->controlEnabled("mnuclose"));
    // No override cursor remains set after the failed open.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

int main(int argc, char* argv[])
{
    // GuardedApplication is constructed before the test object, and QTest::qExec runs every
    // private slot, each one between init() and cleanup().
    GuardedApplication app(argc, argv);
    StudyWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "study_windows_test.moc"
