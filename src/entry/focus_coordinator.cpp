#include "entry/focus_coordinator.h"

#include "ui/error_guard.h"

#include <QApplication>
#include <QTabWidget>

namespace limdet {

namespace {
// Enough for every chain of redirects the window's handlers can make.
constexpr int kMaxSteps = 8;
} // namespace

FocusCoordinator::FocusCoordinator(QWidget* window, QTabWidget* notebook)
    : QObject(window), window_(window), notebook_(notebook)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusCoordinator::onFocusChanged);
}

void FocusCoordinator::addControl(QWidget* control, std::function<void()> onEnter, std::function<void()> onExit)
{
    controls_.insert(control, {std::move(onEnter), std::move(onExit)});
}

void FocusCoordinator::run(const std::function<void()>& handler)
{
    if (busy_) {
        handler();
        return;
    }
    busy_ = true;
    try {
        handler();
    } catch (...) {
        busy_ = false;
        failed_ = false;
        throw;
    }
    busy_ = false;
    settle();
}

int FocusCoordinator::pageOf(QWidget* control) const
{
    for (int i = 0; i < notebook_->count(); ++i) {
        if (notebook_->widget(i)->isAncestorOf(control))
            return i;
    }
    return -1;
}

void FocusCoordinator::showPage(int index) { notebook_->setCurrentIndex(index); }

void FocusCoordinator::moveFocus(QWidget* control)
{
    // A control on a page that is not in front cannot take the keys: the
    // move is dropped (the analyst has gone to another page).
    if (control->isEnabled() && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

void FocusCoordinator::fail(QWidget* control)
{
    const int page = pageOf(control);
    if (page >= 0 && notebook_->currentIndex() != page)
        showPage(page);
    moveFocus(control);
    failed_ = true;
    failedControl_ = control;
}

void FocusCoordinator::start(QWidget* control)
{
    busy_ = true;
    showPage(pageOf(control));
    moveFocus(control);
    current_ = control;
    busy_ = false;
}

void FocusCoordinator::onFocusChanged(QWidget*, QWidget*)
{
    if (!busy_)
        settle();
}

bool FocusCoordinator::insideWindow(QWidget* widget) const
{
    return widget && (widget == window_ || window_->isAncestorOf(widget));
}

QWidget* FocusCoordinator::controlOf(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != window_; w = w->parentWidget()) {
        if (controls_.contains(w))
            return w;
    }
    return nullptr;
}

void FocusCoordinator::settle()
{
    if (busy_)
        return;
    busy_ = true;
    for (int step = 0; step < kMaxSteps; ++step) {
        if (failed_) {
            // The check that failed has put its control in front; when that
            // control could not take the focus (a disabled grid), the focus
            // is where it stayed.
            failed_ = false;
            const QWidget* focus = QApplication::focusWidget();
            current_ = controlOf(const_cast<QWidget*>(focus)) == failedControl_
                           ? failedControl_.data()
                           : controlOf(const_cast<QWidget*>(focus));
            break;
        }
        QWidget* focus = QApplication::focusWidget();
        if (!insideWindow(focus))
            break;
        QWidget* target = controlOf(focus);
        if (target == current_)
            break;

        QWidget* leaving = current_;
        if (leaving) {
            const auto onExit = controls_.value(leaving).onExit;
            if (onExit && !runGuarded(window_, onExit)) {
                current_ = controlOf(QApplication::focusWidget());
                break; // the handler ended with the error box
            }
            if (failed_)
                continue;
            focus = QApplication::focusWidget();
            if (!insideWindow(focus))
                break;
            target = controlOf(focus);
        }
        current_ = target;
        if (target == leaving)
            break; // the exit handler kept the focus where it was
        const auto onEnter = target ? controls_.value(target).onEnter : nullptr;
        if (onEnter && !runGuarded(window_, onEnter))
            break;
    }
    failed_ = false;
    busy_ = false;
}

} // namespace limdet
