// The main window: start-up state, hints, the command-state table, the
// splash and About windows, Close, Exit, Tile, Cascade and the error box.
#include "about_box.h"
#include "command_states.h"
#include "error_guard.h"
#include "fake_interaction.h"
#include "help_viewer.h"
#include "main_form.h"
#include "splash.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

using namespace limdet;
using limdet::testing::ScopedFakeInteraction;

namespace {

// Every control the state table governs, and the others of the menus.
const QStringList kAllControls = {
    "FileMenu", "FileNewItem", "spdnuevo", "FileOpenItem", "spdabrir", "mnuclose", "spdclose", "FileSaveItem",
    "spdguardar", "FileSaveAsItem", "FilePrintItem", "PrintLasser", "spdprint", "PrintDeskjet", "spdprint1",
    "mnucalculos", "mnudunet", "mnuinforme", "WindowMenu", "WindowTileItem", "spdmosaico", "WindowCascadeItem",
    "spdcascada", "FileExitItem", "spdexit", "spdcontenido", "HelpMenu",
};

// The laboratory's reference table of command states, columns A to H.
struct ExpectedRow {
    QStringList controls;
    const char* columns; // one letter per column: '+' on, '-' off, '.' unchanged
};
const std::vector<ExpectedRow> kExpectedStates = {
    {{"FileNewItem", "spdnuevo"}, "+--..+.+"},
    {{"FileOpenItem", "spdabrir"}, "---..-.+"},
    {{"mnuclose", "spdclose"}, "-++..-.-"},
    {{"FileSaveItem", "spdguardar"}, "---++---"},
    {{"FileSaveAsItem"}, "---++---"},
    {{"FilePrintItem"}, "-.+.+---"},
    {{"PrintLasser", "spdprint"}, "-.+.+---"},
    {{"PrintDeskjet", "spdprint1"}, "-.+.+---"},
    {{"mnucalculos"}, "-..++..."},
    {{"mnudunet"}, "-...+---"},
    {{"mnuinforme"}, "-...+---"},
    {{"WindowTileItem", "spdmosaico"}, "-.+..-.-"},
    {{"WindowCascadeItem", "spdcascada"}, "-.+..-.-"},
    {{"FileExitItem", "spdexit"}, "+......."},
    {{"spdcontenido"}, "-......."},
};

void setAll(TMainForm& form, bool enabled)
{
    for (const ExpectedRow& row : kExpectedStates)
        for (const QString& control : row.controls)
            form.setControlEnabled(control, enabled);
}

// A child window whose close can be refused, standing in for a study window.
class RefusingWindow : public QWidget {
public:
    bool refuse = false;
    int closeQueries = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeQueries;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

// A widget whose event handler fails: the error must not cross the event loop.
class ThrowingWidget : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Fallo en el manejador");
        return QWidget::event(event);
    }
};

// Shows the main window with its "&Archivo" menu open.
QMenu* openFileMenu(TMainForm& form)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return nullptr;
    auto* fileMenu = form.findChild<QMenu*>("FileMenu");
    fileMenu->popup(form.mapToGlobal(QPoint(10, 10)));
    return QTest::qWaitForWindowExposed(fileMenu) ? fileMenu : nullptr;
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void startUpIsColumnA();
    void menusHaveTheirCaptionsShortcutsAndHelpContexts();
    void speedButtonsSitInOrder();
    void hintsSplitIntoTooltipAndStatusLine();
    void menuHighlightShowsTheLongHint();
    void stateTableColumns_data();
    void stateTableColumns();
    void studyCommandsNeedADataEntryWindow();
    void splashHidesAfterTheFirstActivation();
    void aboutBoxIsNewEachTimeAndFreedOnOk();
    void closeActsOnTheActiveChildOnly();
    void exitRunsEveryCloseQuery();
    void tileStacksWindowsAndCascadeOverlaps();
    void errorGuardShowsTheTextWithAFullStop();
    void errorInAnEventHandlerIsShownAndTheProgramGoesOn();
    void f1OnAHighlightedMenuItemOpensItsTopic();
    void f1ElsewhereDoesNothing();
    void helpCommandsReachTheViewer();
    void realMessageBoxIsAnsweredByItsButton();
};

void MainFormTest::startUpIsColumnA()
{
    TMainForm form;
    form.show();
    const QStringList usable = {"FileMenu", "FileNewItem", "spdnuevo", "FileExitItem", "spdexit"};
    for (const QString& control : kAllControls)
        QVERIFY2(form.controlEnabled(control) == usable.contains(control), qPrintable(control));
    // The help items keep their own states inside a menu that stays disabled.
    QVERIFY(form.findChild<QAction*>("HelpContentsItem")->isEnabled());
    QVERIFY(!form.findChild<QMenu*>("HelpMenu")->isEnabled());
    QVERIFY(!form.controlVisible("PrintDeskjet"));
    QVERIFY(!form.controlVisible("spdprint1"));
    QVERIFY(!form.controlVisible("HelpHowToUseItem"));
    QVERIFY(form.controlVisible("spdprint"));
    QCOMPARE(form.findChild<QLabel*>("Paneld")->text(), QString("F1 <Ayuda>"));
    QCOMPARE(form.statusLine(), QString());
    QCOMPARE(form.estado(), QString());
    QCOMPARE(form.windowTitle(), QString("Límite de Detección y Cuantificación del Sistema (Blancos)"));
    QCOMPARE(form.findChild<QLabel*>("StatusLine")->width(), 336);
    QCOMPARE(form.findChild<QLabel*>("estado")->width(), 132);
}

void MainFormTest::menusHaveTheirCaptionsShortcutsAndHelpContexts()
{
    TMainForm form;
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        int helpContext;
    } items[] = {
        {"FileNewItem", "&Nuevo", "Ctrl+N", 2},
        {"FileOpenItem", "&Abrir...", "Ctrl+A", 3},
        {"mnuclose", "C&errar", "", 4},
        {"FileSaveItem", "&Guardar", "Ctrl+G", 5},
        {"FileSaveAsItem", "Guardar &como...", "", 6},
        {"PrintLasser", "Lasser", "", 0},
        {"PrintDeskjet", "Deskjet", "", 0},
        {"FileExitItem", "&Salir", "", 8},
        {"mnudunet", "&Detección y Cuantificación", "", 11},
        {"mnuinforme", "&Informe", "", 19},
        {"WindowTileItem", "&Mosaico", "", 20},
        {"WindowCascadeItem", "&Cascada", "", 20},
        {"HelpContentsItem", "&Contenido", "F1", 31},
        {"HelpSearchItem", "&Buscar ayuda sobre...", "Ctrl+F1", 32},
        {"HelpHowToUseItem", "Como &usar  la ayuda", "", 0},
        {"HelpAboutItem", "&Acerca...", "", 33},
    };
    for (const auto& item : items) {
        const auto* action = form.findChild<QAction*>(item.name);
        QVERIFY2(action, item.name);
        QCOMPARE(action->text(), QString::fromUtf8(item.caption));
        QCOMPARE(action->shortcut().toString(), QString(item.shortcut));
        QCOMPARE(action->property("helpContext").toInt(), item.helpContext);
    }
    QStringList titles;
    for (QAction* menu : form.menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles, QStringList({"&Archivo", "&Cálculos", "&Ventana", "A&yuda"}));
    QCOMPARE(form.findChild<QMenu*>("FilePrintItem")->title(), QString("&Imprimir..."));
}

void MainFormTest::speedButtonsSitInOrder()
{
    TMainForm form;
    const struct {
        const char* name;
        int left;
        int size;
    } buttons[] = {
        {"spdnuevo", 8, 25},  {"spdabrir", 40, 25},   {"spdguardar", 64, 25}, {"spdprint", 96, 23},
        {"spdprint1", 120, 23}, {"spdclose", 148, 25}, {"spdexit", 174, 25},   {"spdmosaico", 204, 25},
        {"spdcascada", 228, 25}, {"spdcontenido", 252, 25},
    };
    for (const auto& b : buttons) {
        const auto* button = form.findChild<QToolButton*>(b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->geometry().left(), b.left);
        QCOMPARE(button->size(), QSize(b.size, b.size));
        QVERIFY2(!button->icon().isNull(), b.name);
    }
    QCOMPARE(form.findChild<QWidget*>("SpeedBar")->height(), 33);
}

void MainFormTest::hintsSplitIntoTooltipAndStatusLine()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const struct {
        const char* button;
        const char* tooltip;
        const char* status;
    } cases[] = {
        {"spdnuevo", "Nuevo", "Crea un nuevo archivo"},
        {"spdprint", "Imprimir en Lasser", "Imprimir en Lasser"},
        {"spdguardar", "Guardar", "Guarda el archivo "},
        {"spdexit", "Salir", "Salir del módulo \"FERNIQ (Blancos)\""},
    };
    for (const auto& c : cases) {
        auto* button = form.findChild<QToolButton*>(c.button);
        QCOMPARE(button->toolTip(), QString::fromUtf8(c.tooltip));
        // Pointing at the button puts its long hint on the status line.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(form.statusLine(), QString::fromUtf8(c.status));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(form.statusLine(), QString());
    }
    // A button keeps its own hint while its shared command changes state.
    form.setControlEnabled("FileOpenItem", true);
    QCOMPARE(form.findChild<QToolButton*>("spdabrir")->toolTip(), QString("Abrir"));
    QCOMPARE(form.findChild<QToolButton*>("spdabrir")->statusTip(), QString("Abre un archivo de los Blancos"));
}

void MainFormTest::menuHighlightShowsTheLongHint()
{
    TMainForm form;
    QMenu* fileMenu = openFileMenu(form);
    QVERIFY(fileMenu);
    const struct {
        const char* item;
        const char* status;
    } cases[] = {
        {"FileNewItem", "Crea un nuevo archivo"},
        {"FileExitItem", "Salir del módulo DRENTAX"},
        {"FileSaveAsItem", "Guarda el archivo con un nuevo nombre y/o trayectoria"},
    };
    for (const auto& c : cases) {
        fileMenu->setActiveAction(form.findChild<QAction*>(c.item));
        QCOMPARE(form.statusLine(), QString::fromUtf8(c.status));
    }
    fileMenu->close();
}

void MainFormTest::stateTableColumns_data()
{
    QTest::addColumn<int>("column");
    for (int c = 0; c < 8; ++c)
        QTest::newRow(QByteArray(1, static_cast<char>('A' + c)).constData()) << c;
}

void MainFormTest::stateTableColumns()
{
    QFETCH(int, column);
    TMainForm form;
    form.adoptDataEntryWindow(new QWidget);
    for (bool baseline : {true, false}) {
        setAll(form, baseline);
        applyCommandStates(form, static_cast<StateColumn>(column));
        for (const ExpectedRow& row : kExpectedStates) {
            const char setting = row.columns[column];
            const bool expected = setting == '.' ? baseline : setting == '+';
            for (const QString& control : row.controls)
                QVERIFY2(form.controlEnabled(control) == expected,
                         qPrintable(QString("%1 from all %2").arg(control, baseline ? "on" : "off")));
        }
    }
}

void MainFormTest::studyCommandsNeedADataEntryWindow()
{
    TMainForm form;
    applyCommandStates(form, StateColumn::E);
    for (const char* control : {"FileSaveItem", "spdguardar", "FileSaveAsItem", "FilePrintItem", "PrintLasser",
                                "spdprint", "mnudunet", "mnuinforme", "mnucalculos"})
        QVERIFY2(!form.controlEnabled(control), control);
}

void MainFormTest::splashHidesAfterTheFirstActivation()
{
    TMainForm form;
    TFshow splash;
    QCOMPARE(splash.size(), QSize(508, 421));
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.Timer1->isSingleShot());
    QCOMPARE(splash.Timer1->interval(), 3000);
    QVERIFY(!splash.Timer1->isActive());
    splash.show();
    form.setSplash(&splash);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(splash.Timer1->isActive());
    QTest::qWait(2000);
    QVERIFY(splash.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 2500);

    // A later activation starts the timer again; the splash stays hidden.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(splash.Timer1->isActive());
    QVERIFY(!splash.isVisible());
}

void MainFormTest::aboutBoxIsNewEachTimeAndFreedOnOk()
{
    TMainForm form;
    form.show();
    form.HelpAbout();
    form.HelpAbout();
    QList<TAboutBox*> boxes = form.findChildren<TAboutBox*>();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(!boxes[0]->isModal());
    QCOMPARE(boxes[0]->windowTitle(), QString("Acerca de"));
    QCOMPARE(boxes[0]->size(), QSize(364, 252));
    QPointer<TAboutBox> first = boxes[0];
    QTest::mouseClick(first->OKButton, Qt::LeftButton);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(form.findChildren<TAboutBox*>().size(), 1);
}

void MainFormTest::closeActsOnTheActiveChildOnly()
{
    ScopedFakeInteraction fake;
    TMainForm form;
    form.show();
    auto* study = new RefusingWindow;
    form.adoptDataEntryWindow(study);
    applyCommandStates(form, StateColumn::B);
    QPointer<QWidget> results = new QWidget;
    QMdiSubWindow* resultsSub = form.addChildWindow(results);
    form.mdiArea()->setActiveSubWindow(resultsSub);

    form.mnucloseClick();
    QTRY_VERIFY(results.isNull());
    QVERIFY(form.controlEnabled("mnuclose")); // states untouched: column B still holds
    QVERIFY(!form.controlEnabled("FileNewItem"));

    // A refused close of the study window changes no state.
    study->refuse = true;
    form.mdiArea()->setActiveSubWindow(form.mdiArea()->subWindowList().first());
    form.mnucloseClick();
    QCOMPARE(study->closeQueries, 1);
    QVERIFY(form.controlEnabled("mnuclose"));

    study->refuse = false;
    form.mnucloseClick();
    QVERIFY(form.controlEnabled("FileNewItem"));
    QVERIFY(!form.controlEnabled("FileOpenItem")); // Close leaves Open disabled
    QVERIFY(!form.controlEnabled("mnuclose"));
}

void MainFormTest::exitRunsEveryCloseQuery()
{
    TMainForm form;
    form.show();
    auto* study = new RefusingWindow;
    auto* other = new RefusingWindow;
    form.adoptDataEntryWindow(study);
    form.addChildWindow(other);
    study->refuse = true;
    form.FileExit();
    QVERIFY(form.isVisible());
    QCOMPARE(study->closeQueries, 1);

    study->refuse = false;
    form.FileExit();
    QVERIFY(!form.isVisible());
    QCOMPARE(study->closeQueries, 2);
    QCOMPARE(other->closeQueries, 1);
}

void MainFormTest::tileStacksWindowsAndCascadeOverlaps()
{
    TMainForm form;
    form.resize(800, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 3; ++i)
        subs << form.addChildWindow(new QWidget);
    form.WindowTile();
    const int width = form.mdiArea()->viewport()->width();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(subs[i]->width(), width);
        QCOMPARE(subs[i]->x(), 0);
        if (i > 0)
            QCOMPARE(subs[i]->y(), subs[i - 1]->geometry().bottom() + 1);
    }
    form.WindowCascade();
    QVERIFY(subs[1]->x() > subs[0]->x());
    QVERIFY(subs[1]->y() > subs[0]->y());
}

void MainFormTest::errorGuardShowsTheTextWithAFullStop()
{
    ScopedFakeInteraction fake;
    QVERIFY(!runGuarded(nullptr, [] { throw std::runtime_error("Floating point division by zero"); }));
    QVERIFY(!runGuarded(nullptr, [] { throw std::runtime_error("Ya termina en punto."); }));
    QVERIFY(runGuarded(nullptr, [] {}));
    QCOMPARE(fake->texts("error"), QStringList({"Floating point division by zero.", "Ya termina en punto."}));
    QCOMPARE(applicationTitle(), QString("Límite de Detección y Cuantificación del Sistema"));
}

void MainFormTest::errorInAnEventHandlerIsShownAndTheProgramGoesOn()
{
    ScopedFakeInteraction fake;
    ThrowingWidget widget;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&widget, &event);
    QCOMPARE(fake->texts("error"), QStringList({"Fallo en el manejador."}));
    QVERIFY(widget.isEnabled()); // and the program goes on
}

void MainFormTest::f1OnAHighlightedMenuItemOpensItsTopic()
{
    ScopedFakeInteraction fake;
    TMainForm form;
    QMenu* fileMenu = openFileMenu(form);
    QVERIFY(fileMenu);
    fileMenu->setActiveAction(form.findChild<QAction*>("FileSaveItem"));
    QTest::keyClick(fileMenu, Qt::Key_F1);
    QVERIFY(fake->texts("error").isEmpty());
    auto* viewer = form.findChild<HelpViewer*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->currentContext(), 5);
    QVERIFY(!fileMenu->isVisible());
}

void MainFormTest::f1ElsewhereDoesNothing()
{
    ScopedFakeInteraction fake;
    TMainForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F1);
    QTest::keyClick(&form, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(!form.findChild<HelpViewer*>());
    QVERIFY(fake->shown.empty());
}

void MainFormTest::helpCommandsReachTheViewer()
{
    ScopedFakeInteraction fake;
    TMainForm form;
    form.HelpContents();
    auto* viewer = form.findChild<HelpViewer*>();
    QVERIFY(viewer);
    QCOMPARE(viewer->currentContext(), -1);
    form.HelpHowToUse();
    QCOMPARE(form.findChildren<HelpViewer*>().size(), 1);
    QCOMPARE(viewer->currentContext(), -2);
    form.HelpSearch();
    QVERIFY(viewer->searchVisible());
    form.showHelpContext(19);
    QCOMPARE(viewer->currentContext(), 19);
    QVERIFY(fake->shown.empty());
}

void MainFormTest::realMessageBoxIsAnsweredByItsButton()
{
    // The one test of the real dialogs: a box is answered by clicking its button.
    QtInteraction real;
    QString seenTitle, seenText;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenTitle = box->windowTitle();
        seenText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    real.showMessage(nullptr, "Falta capturar el número de niveles.");
    QCOMPARE(seenTitle, applicationTitle());
    QCOMPARE(seenText, QString("Falta capturar el número de niveles."));

    QTimer::singleShot(50, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(real.askYesNo(nullptr, "Guardar archivo?", "Confirmación", QMessageBox::Question, true),
             std::optional<bool>(false));

    // Esc is no answer at all.
    QTimer::singleShot(50, [] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    QCOMPARE(real.askYesNo(nullptr, "Guardar archivo?", "Confirmación", QMessageBox::Question, true),
             std::optional<bool>());
}

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
