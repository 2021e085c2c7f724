// The command states as the analyst meets them: every event of the state
// table brought about as the analyst does it (buttons clicked, menu items
// chosen, keys typed, windows closed), and after each one every menu, menu
// item and speed button read from the screen. Each row's command is run
// through its own menu item or speed button.
#include "app/main_window.h"
#include "entry/string_grid.h"
#include "entry/study_entry_window.h"
#include "expected_command_states.h"
#include "fake_interaction.h"
#include "help/help_viewer.h"
#include "main_window_fixture.h"
#include "print/deskjet_print_dialog.h"
#include "print/laser_print_dialog.h"
#include "print/printer_type_dialog.h"
#include "results/report_window.h"
#include "results/results_window.h"
#include "ui/error_guard.h"
#include "worked_example_window.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace limdet;
using limdet::testing::ExpectedRow;
using limdet::testing::fillWorkedExample;
using limdet::testing::kExpectedStates;
using limdet::testing::modifiedMark;
using limdet::testing::realEnabled;
using limdet::testing::ScopedFakeInteraction;

namespace {

// What every control should show: the table's columns applied in the
// order the events happened.
class ExpectedScreen {
public:
    void apply(char column)
    {
        const int index = column - 'A';
        for (const ExpectedRow& row : kExpectedStates) {
            const char setting = row.columns[index];
            if (setting == '.')
                continue;
            for (const QString& control : row.controls)
                enabled_[control] = setting == '+';
        }
    }

    // Every control on the screen as expected; the "&Archivo" menu always
    // usable, the "&Ventana" menu while any child window is open.
    QString mismatches(const MainWindow& form) const
    {
        QStringList wrong;
        for (const auto& [control, enabled] : enabled_) {
            const bool shown = enabled && form.controlVisible(control);
            if (realEnabled(form, control) != shown)
                wrong << QStringLiteral("%1 should be %2").arg(control, shown ? "on" : "off");
        }
        bool childWindows = false;
        for (const QMdiSubWindow* sub : form.mdiArea()->subWindowList())
            childWindows = childWindows || !sub->isHidden();
        for (const auto& [menu, enabled] :
             {std::pair<const char*, bool>{"FileMenu", true}, {"WindowMenu", childWindows}})
            if (realEnabled(form, menu) != enabled)
                wrong << QString::fromLatin1(menu);
        // A menu and its entry on the menu bar always agree.
        for (const QMenu* menu : form.findChildren<QMenu*>()) {
            if (menu->menuAction() && menu->isEnabled() != menu->menuAction()->isEnabled())
                wrong << menu->objectName() + QStringLiteral(" (menu and its entry differ)");
        }
        return wrong.join(QStringLiteral(", "));
    }

private:
    std::map<QString, bool> enabled_;
};

QToolButton* button(MainWindow& form, const char* name) { return form.findChild<QToolButton*>(name); }
QAction* item(MainWindow& form, const char* name) { return form.findChild<QAction*>(name); }
void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5)); }

template <typename W>
int windowsOf(MainWindow& form)
{
    int count = 0;
    for (QMdiSubWindow* sub : form.mdiArea()->subWindowList())
        count += qobject_cast<W*>(sub->widget()) ? 1 : 0;
    return count;
}

QMdiSubWindow* frameOf(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }

} // namespace

class CommandStatesTest : public QObject {
    Q_OBJECT

private slots:
    void everyEventAsTheAnalystMeetsIt();
};

#define CHECK_SCREEN(event)                                                                                            \
    do {                                                                                                               \
        const QString wrong = expected.mismatches(form);                                                               \
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral(event ": ") + wrong));                                     \
    } while (false)

void CommandStatesTest::everyEventAsTheAnalystMeetsIt()
{
    ScopedFakeInteraction fake;
    QTemporaryDir dir;
    MainWindow form;
    form.resize(1100, 800);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ExpectedScreen expected;

    // A: start-up.
    expected.apply('A');
    CHECK_SCREEN("start-up");
    // Help from its speed button and its menu items, without a study.
    click(button(form, "spdcontenido"));
    auto* viewer = form.findChild<HelpViewer*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->currentContext(), int(HelpViewer::kContentsContext));
    item(form, "HelpSearchItem")->trigger();
    QVERIFY(viewer->searchVisible());
    item(form, "HelpAboutItem")->trigger();
    QCOMPARE(form.findChildren<QDialog*>("AboutBox").size(), 1);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // B: New, by its speed button.
    click(button(form, "spdnuevo"));
    StudyEntryWindow* study = form.studyWindow();
    QVERIFY(study);
    expected.apply('B');
    CHECK_SCREEN("New");

    // D: the analyst reaches the data grid: its page by the tab, a click in
    // a cell.
    fillWorkedExample(study);
    QTest::mouseClick(study->pages->tabBar(), Qt::LeftButton, {}, study->pages->tabBar()->tabRect(3).center());
    QTest::mouseClick(study->responsesGrid->viewport(), Qt::LeftButton, {},
                      study->responsesGrid->visualRect(study->responsesGrid->model()->index(1, 1)).center());
    QVERIFY(fake->shown.empty());
    expected.apply('D');
    CHECK_SCREEN("data grid entered");

    // E: a key typed in the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // no edit under way
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(modifiedMark(form), QString());
    QTest::keyClick(QApplication::focusWidget(), '5');
    QCOMPARE(modifiedMark(form), QString("Modificado"));
    expected.apply('E');
    CHECK_SCREEN("key typed in the data grid");

    // The study's commands, each from its button or menu item; none of them
    // changes a state.
    const QString saved = dir.filePath("estudio.w8b");
    fake->fileAnswers = {saved};
    click(button(form, "spdguardar"));
    QVERIFY(QFile::exists(saved));
    const QString savedAs = dir.filePath("copia.w8b");
    fake->fileAnswers = {savedAs};
    item(form, "FileSaveAsItem")->trigger();
    QVERIFY(QFile::exists(savedAs));
    item(form, "mnudunet")->trigger();
    QCOMPARE(windowsOf<ResultsWindow>(form), 1);
    item(form, "mnuinforme")->trigger();
    QCOMPARE(windowsOf<ReportWindow>(form), 1);
    click(button(form, "spdprint"));
    QVERIFY(form.laserDialog()->isVisible());
    form.laserDialog()->cancelButton->click();
    item(form, "PrintLasser")->trigger();
    QVERIFY(form.laserDialog()->isVisible());
    form.laserDialog()->cancelButton->click();
    QVERIFY(fake->texts("error").isEmpty() && fake->texts("message").isEmpty());
    CHECK_SCREEN("the study's commands");

    // F: "Cerrar" on the study window; its results and report stay.
    form.mdiArea()->setActiveSubWindow(frameOf(study));
    item(form, "mnuclose")->trigger();
    QTRY_VERIFY(!form.studyWindow());
    QCOMPARE(form.mdiArea()->subWindowList().size(), 2);
    expected.apply('G'); // its own close handling runs first
    expected.apply('F');
    CHECK_SCREEN("Cerrar on the study window");

    // C: Open, by its speed button.
    fake->fileAnswers = {saved};
    click(button(form, "spdabrir"));
    study = form.studyWindow();
    QVERIFY(study);
    expected.apply('C');
    CHECK_SCREEN("Open");
    // An opened study's results and report, its windows arranged.
    item(form, "mnudunet")->trigger();
    QCOMPARE(windowsOf<ResultsWindow>(form), 2);
    // Tiled, the windows take the client area's width (beside its scroll
    // bar when they need more height than it has).
    click(button(form, "spdmosaico"));
    QTRY_COMPARE(frameOf(study)->width(), form.mdiArea()->viewport()->width());
    item(form, "WindowCascadeItem")->trigger();
    QVERIFY(frameOf(study)->width() < form.mdiArea()->viewport()->width());
    item(form, "WindowTileItem")->trigger();
    QTRY_COMPARE(frameOf(study)->width(), form.mdiArea()->viewport()->width());
    click(button(form, "spdcascada"));
    QVERIFY(frameOf(study)->width() < form.mdiArea()->viewport()->width());
    CHECK_SCREEN("an opened study's commands");

    // G: the study window closed by its own close box while others remain.
    QVERIFY(frameOf(study)->close());
    QTRY_VERIFY(!form.studyWindow());
    expected.apply('G');
    CHECK_SCREEN("study window closed, others open");

    // H: the other windows closed with Ctrl+F4, the last one giving the
    // state without a study.
    while (QMdiSubWindow* active = form.mdiArea()->activeSubWindow()) {
        const qsizetype before = form.mdiArea()->subWindowList().size();
        QTest::keyClick(&form, Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(form.mdiArea()->subWindowList().size(), before - 1);
        if (before == 1)
            expected.apply('H');
        CHECK_SCREEN("a child window closed");
        Q_UNUSED(active);
    }
    QVERIFY(form.mdiArea()->subWindowList().isEmpty());

    // Exit, by its speed button.
    click(button(form, "spdexit"));
    QVERIFY(!form.isVisible());
    QVERIFY(fake->texts("error").isEmpty());
}

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    CommandStatesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "command_states_test.moc"
