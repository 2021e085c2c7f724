#include "main_form.h"

#include "about_box.h"
#include "command_states.h"
#include "command_table.h"
#include "completeness.h"
#include "error_guard.h"
#include "finforma.h"
#include "fonts.h"
#include "focus_coordinator.h"
#include "help_context.h"
#include "help_viewer.h"
#include "hints.h"
#include "interaction.h"
#include "print_dialogs.h"
#include "splash.h"
#include "string_grid.h"
#include "svg_pixmap.h"
#include "widget_study_view.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace limdet {

namespace {

constexpr int kBarHeight = 33;
constexpr int kStatusLineWidth = 336;
constexpr int kEstadoWidth = 132;
// A new results or report window is made shorter to fit below the others
// only down to this height.
constexpr int kSmallestChildHeight = 150;
// The command state as the table set it: a hidden action reports itself
// disabled, whatever its state.
const char* const kEnabled = "commandEnabled";

// Menus let a disabled item be highlighted, so its hint and its help topic
// are still at hand.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The program's window keys, taken before any shortcut or control sees them:
// F1 anywhere in the program's windows opens the topic of the control that
// has the focus (or of its window), of the highlighted menu item or of the
// open menu, or the contents; Ctrl+F4 in the main window closes the active
// child window, wherever the focus is.
class WindowKeyFilter : public QObject {
public:
    explicit WindowKeyFilter(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool help = key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier;
        const bool closeChild = key->key() == Qt::Key_F4 && modifiers == Qt::ControlModifier;
        if (!help && !closeChild)
            return false;
        QWidget* widget = qobject_cast<QWidget*>(watched);
        // A window without a focused control gets the key itself.
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            for (QWidget* topLevel : QApplication::topLevelWidgets()) {
                if (topLevel->windowHandle() == window)
                    widget = topLevel;
            }
        }
        if (!widget || !ownedByForm(widget->window()))
            return false;
        // A modal box or dialog keeps its keys: help could not be used
        // while it is up.
        if (QApplication::activeModalWidget())
            return false;
        if (closeChild && widget->window() != form_)
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            if (help)
                form_->contextHelp(widget);
            else
                form_->closeActiveChildWindow();
        }
        return true;
    }

private:
    bool ownedByForm(const QWidget* window) const
    {
        for (const QWidget* w = window; w; w = w->parentWidget()) {
            if (w == form_)
                return true;
        }
        return false;
    }
    TMainForm* form_;
};

QLabel* sunkenPanel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Límite de Detección y Cuantificación del Sistema (Blancos)"));
    setWindowIcon(svgIcon(QStringLiteral(":/limdet.svg")));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* speedBar = new QFrame(central);
    speedBar->setObjectName(QStringLiteral("SpeedBar"));
    speedBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    speedBar->setFixedHeight(kBarHeight);
    layout->addWidget(speedBar);

    mdiArea_ = new QMdiArea(central);
    mdiArea_->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(mdiArea_, 1);
    layout->addWidget(buildStatusBar());
    setCentralWidget(central);

    buildMenus();
    buildSpeedBar(speedBar);
    FormCreate();
    applyCommandStates(*this, StateColumn::A);

    qApp->installEventFilter(new WindowKeyFilter(this));
}

// The print dialogs (laser options, printer type and margin, DeskJet
// options) are made together when a print command first needs one, then
// kept hidden between uses so their choices last for the run. Making them
// at start-up would open the print system before the first window shows.
void TMainForm::ensurePrintDialogs() const
{
    if (foprt1_)
        return;
    auto* self = const_cast<TMainForm*>(this);
    foprt1_ = new TFoprt1(self, self);
    fopprt_ = new TFOPPRT(self);
    foprt_ = new TFoprt(self, fopprt_, self);
    fopprt_->setPrintDialogs(foprt_, foprt1_);
}

TFoprt1* TMainForm::laserDialog() const
{
    ensurePrintDialogs();
    return foprt1_;
}

TFoprt* TMainForm::deskJetDialog() const
{
    ensurePrintDialogs();
    return foprt_;
}

TFOPPRT* TMainForm::printerTypeDialog() const
{
    ensurePrintDialogs();
    return fopprt_;
}

void TMainForm::FormCreate()
{
    // Hints of menus, items and buttons reach the status line through
    // status-tip events; ShowHint is their one handler.
    ShowHint(QString());
}

void TMainForm::connectCommand(QAction* action, void (TMainForm::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
}

void TMainForm::buildMenus()
{
    menuStyle_ = new MenuStyle;
    menuStyle_->setParent(this);
    QMenuBar* bar = menuBar();
    for (const MenuEntry& entry : menuEntries()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(entry.caption));
        menu->setObjectName(QString::fromLatin1(entry.name));
        applyHint(menu->menuAction(), QString::fromUtf8(entry.hint));
        setHelpContext(menu->menuAction(), entry.helpContext);
        menu->installEventFilter(this);
        menu->setStyle(menuStyle_);
        menus_.insert(menu->objectName(), menu);
        setControlEnabled(menu->objectName(), entry.enabled);
    }
    for (const MenuItemEntry& entry : menuItemEntries()) {
        QMenu* menu = menus_.value(QString::fromLatin1(entry.menu));
        if (!entry.name) {
            menu->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(entry.name);
        QAction* action = nullptr;
        if (entry.isSubmenu) {
            QMenu* submenu = menu->addMenu(QString::fromUtf8(entry.caption));
            submenu->setObjectName(name);
            submenu->installEventFilter(this);
            submenu->setStyle(menuStyle_);
            menus_.insert(name, submenu);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(QString::fromUtf8(entry.caption));
            action->setObjectName(name);
            actions_.insert(name, action);
            connectCommand(action, entry.handler);
        }
        if (entry.hint)
            applyHint(action, QString::fromUtf8(entry.hint));
        if (entry.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        setHelpContext(action, entry.helpContext);
        action->setVisible(entry.visible);
        setControlEnabled(name, entry.enabled);
    }
}

void TMainForm::buildSpeedBar(QWidget* bar)
{
    for (const SpeedButtonEntry& entry : speedButtonEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(entry.left, (kBarHeight - entry.size) / 2, entry.size, entry.size);
        button->setIcon(entry.disabledGlyph
                            ? svgIcon(QStringLiteral(":/glyphs/%1.svg").arg(name),
                                      QStringLiteral(":/glyphs/%1_disabled.svg").arg(name))
                            : svgIcon(QStringLiteral(":/glyphs/%1.svg").arg(name)));
        button->setIconSize(QSize(entry.size - 7, entry.size - 7));
        // The button keeps its own hint; the command and its state are the
        // shared action's.
        const Hint hint = splitHint(QString::fromUtf8(entry.hint));
        button->setToolTip(hint.shortText);
        button->setStatusTip(hint.longText);
        QAction* action = entry.action ? actions_.value(QString::fromLatin1(entry.action)) : nullptr;
        if (!action) {
            action = new QAction(this);
            action->setObjectName(name);
            actions_.insert(name, action);
            connectCommand(action, entry.handler);
            action->setVisible(entry.visible);
            setControlEnabled(name, entry.enabled);
        }
        const auto sync = [button, action] {
            button->setEnabled(action->isEnabled());
            button->setVisible(action->isVisible());
        };
        connect(action, &QAction::changed, button, sync);
        sync();
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        actions_.insert(name, action);
        buttons_.insert(name, button);
    }
}

QWidget* TMainForm::buildStatusBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedHeight(kBarHeight);
    bar->setFont(sansFont(11, true));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 3, 2, 3);
    layout->setSpacing(2);
    statusLine_ = sunkenPanel(bar, "StatusLine");
    statusLine_->setFixedWidth(kStatusLineWidth);
    paneld_ = sunkenPanel(bar, "Paneld");
    paneld_->setText(QStringLiteral("F1 <Ayuda>"));
    estado_ = sunkenPanel(bar, "estado");
    estado_->setFixedWidth(kEstadoWidth);
    layout->addWidget(statusLine_);
    layout->addWidget(paneld_, 1);
    layout->addWidget(estado_);
    return bar;
}

void TMainForm::setControlEnabled(const QString& name, bool enabled)
{
    if (QMenu* menu = menus_.value(name)) {
        menu->menuAction()->setEnabled(enabled);
        menu->menuAction()->setProperty(kEnabled, enabled);
        menu->setEnabled(enabled);
    } else if (QAction* action = actions_.value(name)) {
        action->setEnabled(enabled);
        action->setProperty(kEnabled, enabled);
    }
}

bool TMainForm::controlEnabled(const QString& name) const
{
    if (QMenu* menu = menus_.value(name))
        return menu->menuAction()->property(kEnabled).toBool();
    QAction* action = actions_.value(name);
    return action && action->property(kEnabled).toBool();
}

bool TMainForm::controlVisible(const QString& name) const
{
    if (QMenu* menu = menus_.value(name))
        return menu->menuAction()->isVisible();
    if (QToolButton* button = buttons_.value(name))
        return !button->isHidden();
    QAction* action = actions_.value(name);
    return action && action->isVisible();
}

QString TMainForm::estado() const { return estado_->text(); }
void TMainForm::setEstado(const QString& text) { estado_->setText(text); }
QString TMainForm::statusLine() const { return statusLine_->text(); }

void TMainForm::ShowHint(const QString& hint) { statusLine_->setText(hint); }

QMdiSubWindow* TMainForm::addChildWindow(QWidget* child)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    return sub;
}

namespace {
// The size a child window was made with, which Cascade gives back to it.
const char* const kDesignedSize = "designedSize";

// How far each window of a stack is moved from the one below it: the
// height of a title bar, so that every title bar and close box stays in
// sight.
int stackStep(const QMdiSubWindow* sub)
{
    const int titleBar = sub->widget() ? sub->widget()->geometry().top() : sub->contentsMargins().top();
    return std::max(titleBar, 20);
}
} // namespace

void TMainForm::setClientSize(QMdiSubWindow* sub, const QSize& size)
{
    const QMargins frame = sub->contentsMargins();
    sub->resize(size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom());
    keepChildWindowSize(sub);
    // A new window is placed where it can be seen whole when it fits.
    const QSize area = mdiArea_->viewport()->size();
    const int x = std::max(0, std::min(sub->x(), area.width() - sub->width()));
    const int y = std::max(0, std::min(sub->y(), area.height() - sub->height()));
    sub->move(x, y);
}

void TMainForm::keepChildWindowSize(QMdiSubWindow* sub) { sub->setProperty(kDesignedSize, sub->size()); }

void TMainForm::placeNewChildWindow(QMdiSubWindow* sub)
{
    // Below and to the right of every other child window by one title bar,
    // so that the windows underneath keep their title bars and close boxes
    // in reach; inside the client area, lower windows made shorter rather
    // than cut off.
    const int step = stackStep(sub);
    int x = 0;
    int y = 0;
    for (QMdiSubWindow* other : mdiArea_->subWindowList()) {
        if (other == sub || !other->isVisible() || other->isMinimized())
            continue;
        x = std::max(x, other->x() + step);
        y = std::max(y, other->y() + step);
    }
    const QSize area = mdiArea_->viewport()->size();
    int height = sub->height();
    if (x + sub->width() > area.width())
        x = std::max(0, area.width() - sub->width());
    if (y + height > area.height()) {
        const int room = area.height() - y;
        if (room >= std::min(height, kSmallestChildHeight))
            height = room;
        else
            y = std::max(0, area.height() - height);
    }
    sub->setGeometry(x, y, sub->width(), height);
}

QWidget* TMainForm::dataEntryWindow() const { return dataEntry_; }

TFinforma* TMainForm::studyWindow() const { return qobject_cast<TFinforma*>(dataEntry_.data()); }

void TMainForm::releaseDataEntryWindow(QWidget* window)
{
    if (dataEntry_ == window)
        dataEntry_ = nullptr;
}

void TMainForm::watchMenu(QMenu* menu)
{
    menu->installEventFilter(this);
    menu->setStyle(menuStyle_);
}

QMdiSubWindow* TMainForm::adoptDataEntryWindow(QWidget* window)
{
    dataEntry_ = window;
    return addChildWindow(window);
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TMainForm::FormActivate()
{
    if (splash_)
        splash_->Timer1->start();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    // A menu opened on its own sends its items' hints to itself.
    if (menu && event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Every child window's close query runs first, the study's before the
    // others; one that refuses keeps the program open.
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (sub->widget() == dataEntry_ && !sub->close()) {
            event->ignore();
            return;
        }
    }
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    for (QWidget* window : findChildren<QWidget*>()) {
        if (window->isWindow() && window->isVisible())
            window->close();
    }
    event->accept();
}

void TMainForm::FileNew()
{
    setEstado(QString());
    showStudyWindow(new TFinforma(this), StateColumn::B);
}

void TMainForm::showStudyWindow(TFinforma* form, StateColumn column)
{
    setHelpContext(form, 2);
    QMdiSubWindow* sub = adoptDataEntryWindow(form);
    setClientSize(sub, QSize(691, 382));
    applyCommandStates(*this, column);
    mdiArea_->setActiveSubWindow(sub);
    form->ThojasEnter();
}

void TMainForm::CheckStudyComplete()
{
    studyIncomplete = false;
    TFinforma* form = studyWindow();
    if (!form) {
        // The study commands need the data-entry window.
        studyIncomplete = true;
        return;
    }
    const auto failure = checkStudyCounts(WidgetStudyView(*form));
    if (!failure)
        return;
    interaction().showMessage(this, QString::fromStdString(failure->message));
    studyIncomplete = true;
    QWidget* control = failure->focus == StudyControl::BlankCount   ? static_cast<QWidget*>(form->eblanco)
                       : failure->focus == StudyControl::LevelCount ? static_cast<QWidget*>(form->enivel)
                                                                    : static_cast<QWidget*>(form->stgnivel);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        mdiArea_->setActiveSubWindow(sub);
    form->focus().run([form, control] { form->focus().fail(control); });
}

namespace {
void showPrintDialog(QDialog* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
} // namespace

void TMainForm::PrintLasserClick()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return;
    showPrintDialog(laserDialog());
}

void TMainForm::FilePrint()
{
    CheckStudyComplete();
    if (studyIncomplete)
        return;
    showPrintDialog(deskJetDialog());
}

void TMainForm::mnuoprtClick() { interaction().execDialog(*printerTypeDialog()); }

void TMainForm::mnucloseClick()
{
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    if (!active)
        return;
    if (!dataEntry_ || active->widget() != dataEntry_) {
        active->close();
        return;
    }
    // The data-entry window's close query may offer to save the study; the
    // states change only when it really closed.
    if (active->close())
        applyCommandStates(*this, StateColumn::F);
}

void TMainForm::FileExit() { close(); }

void TMainForm::WindowTile()
{
    // One above another, each the full width of the client area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea_->viewport()->rect();
    const int height = area.height() / static_cast<int>(windows.size());
    int top = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        sub->setGeometry(0, top, area.width(), height);
        top += height;
    }
}

void TMainForm::WindowCascade()
{
    // Each window one title bar below and to the right of the one behind
    // it, the active one in front, every window at the size it was made
    // with (or the whole client area when that is smaller), so that its
    // pages and text stay usable.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    const QSize area = mdiArea_->viewport()->size();
    int offset = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        // A window of the program keeps the size it was made with, moved
        // back from the offset where the client area is too small; any
        // other window is made to fit at its offset.
        const QVariant designed = sub->property(kDesignedSize);
        const QSize size = designed.isValid()
                               ? designed.toSize().boundedTo(area)
                               : sub->size().boundedTo(QSize(area.width() - offset, area.height() - offset));
        const int x = std::max(0, std::min(offset, area.width() - size.width()));
        const int y = std::max(0, std::min(offset, area.height() - size.height()));
        sub->setGeometry(x, y, size.width(), size.height());
        sub->raise();
        offset += stackStep(sub);
    }
}

void TMainForm::closeActiveChildWindow()
{
    // As its close box does, so a study window still asks before its
    // changes are lost.
    runGuarded(this, [this] {
        if (QMdiSubWindow* active = mdiArea_->activeSubWindow())
            active->close();
    });
}

void TMainForm::contextHelp(QWidget* target)
{
    runGuarded(this, [this, target] {
        int context = 0;
        if (auto* menu = qobject_cast<QMenu*>(target)) {
            // The highlighted item's topic, else the open menu's own.
            context = helpContext(menu->activeAction());
            if (context <= 0)
                context = helpContext(menu->menuAction());
            // A popup menu of a window without topics of its own: the window's.
            if (context <= 0)
                context = helpContextAround(menu->parentWidget());
            while (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                popup->close();
        } else if (auto* bar = qobject_cast<QMenuBar*>(target)) {
            context = helpContext(bar->activeAction());
        } else if (qobject_cast<HelpViewer*>(target->window())) {
            HelpHowToUse();
            return;
        } else {
            context = helpContextAround(target);
            // With the focus on none of its controls, the active child
            // window is the one the analyst is working in.
            if (context <= 0 && target->window() == this && mdiArea_->activeSubWindow())
                context = helpContextAround(mdiArea_->activeSubWindow()->widget());
        }
        if (context > 0)
            showHelpContext(context);
        else
            HelpContents();
    });
}

void TMainForm::HelpContents() { HelpViewer::invoke(this, helpFilePath(), HelpCommand::Contents); }
void TMainForm::HelpSearch() { HelpViewer::invoke(this, helpFilePath(), HelpCommand::PartialKey, 0, QString()); }
void TMainForm::HelpHowToUse() { HelpViewer::invoke(this, helpFilePath(), HelpCommand::HelpOnHelp); }
void TMainForm::showHelpContext(int context)
{
    HelpViewer::invoke(this, helpFilePath(), HelpCommand::Context, context);
}

void TMainForm::HelpAbout()
{
    auto* box = new TAboutBox(this);
    box->show();
}

} // namespace limdet
