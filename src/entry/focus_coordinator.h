// Focus events of the data-entry window with their desktop meaning: when
// the focus moves from one control of the window to another, the exit
// handler of the control left runs, then the enter handler of the control
// entered. A handler may show a message, switch the page and move the
// focus; the focus then ends where the last handler put it and only that
// control's enter handler runs. A failed check wins: its page and control
// keep the focus and any move under way is dropped. Moving to another
// window or to the menu runs no handler.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QTabWidget;
class QWidget;

namespace limdet {

class FocusCoordinator : public QObject {
    Q_OBJECT
public:
    FocusCoordinator(QWidget* window, QTabWidget* notebook);

    void addControl(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit);

    // Runs a handler (a key, a click, a command) as one step: the focus
    // moves it makes are settled afterwards, with exit and enter handlers.
    void run(const std::function<void()>& handler);

    // For handlers: show a page; give a control the focus.
    void showPage(int index);
    void moveFocus(QWidget* control);
    // A failed check: the page holding `control` comes to the front and
    // `control` keeps the focus; nothing else moves in this step.
    void fail(QWidget* control);

    // The window's first focus: `control`, on its page, with no handler.
    void start(QWidget* control);

    QWidget* currentControl() const { return current_; }
    int pageOf(QWidget* control) const;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    void settle();
    QWidget* controlOf(QWidget* widget) const;
    bool insideWindow(QWidget* widget) const;

    struct Handlers {
        std::function<void()> onEnter;
        std::function<void()> onExit;
    };

    QWidget* window_;
    QTabWidget* notebook_;
    QHash<QWidget*, Handlers> controls_;
    QPointer<QWidget> current_;
    QPointer<QWidget> failedControl_;
    bool failed_ = false;
    bool busy_ = false;
};

} // namespace limdet
