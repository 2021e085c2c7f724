#include "ui/child_window_layout.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

#include <algorithm>

namespace limdet {

namespace {

// A new results or report window is made shorter to fit below the others
// only down to this height.
constexpr int kSmallestChildHeight = 150;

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

void setClientSize(QMdiArea* area, QMdiSubWindow* sub, const QSize& size)
{
    const QMargins frame = sub->contentsMargins();
    sub->resize(size.width() + frame.left() + frame.right(), size.height() + frame.top() + frame.bottom());
    keepDesignedSize(sub);
    // A new window is placed where it can be seen whole when it fits.
    const QSize room = area->viewport()->size();
    const int x = std::max(0, std::min(sub->x(), room.width() - sub->width()));
    const int y = std::max(0, std::min(sub->y(), room.height() - sub->height()));
    sub->move(x, y);
}

void keepDesignedSize(QMdiSubWindow* sub) { sub->setProperty(kDesignedSize, sub->size()); }

void placeBelowOthers(QMdiArea* area, QMdiSubWindow* sub)
{
    // Below and to the right of every other child window by one title bar,
    // so that the windows underneath keep their title bars and close boxes
    // in reach; inside the client area, lower windows made shorter rather
    // than cut off.
    const int step = stackStep(sub);
    int x = 0;
    int y = 0;
    for (QMdiSubWindow* other : area->subWindowList()) {
        if (other == sub || !other->isVisible() || other->isMinimized())
            continue;
        x = std::max(x, other->x() + step);
        y = std::max(y, other->y() + step);
    }
    const QSize room = area->viewport()->size();
    int height = sub->height();
    // Never shorter than the window's own smallest size.
    const int smallest = std::max(kSmallestChildHeight, sub->minimumSizeHint().expandedTo(sub->minimumSize()).height());
    if (x + sub->width() > room.width())
        x = std::max(0, room.width() - sub->width());
    if (y + height > room.height()) {
        const int below = room.height() - y;
        if (below >= std::min(height, smallest))
            height = below;
        else
            y = std::max(0, room.height() - height);
    }
    sub->setGeometry(x, y, sub->width(), height);
}

void tileChildWindows(QMdiArea* area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    const int height = room.height() / static_cast<int>(windows.size());
    int top = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        sub->setGeometry(0, top, room.width(), height);
        top += height;
    }
}

void cascadeChildWindows(QMdiArea* area)
{
    // The whole client area when a window's own size is larger, so that
    // its pages and text stay usable.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    const QSize room = area->viewport()->size();
    int offset = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        // A window of the program keeps the size it was made with, moved
        // back from the offset where the client area is too small; any
        // other window is made to fit at its offset.
        const QVariant designed = sub->property(kDesignedSize);
        const QSize size = designed.isValid()
                               ? designed.toSize().boundedTo(room)
                               : sub->size().boundedTo(QSize(room.width() - offset, room.height() - offset));
        const int x = std::max(0, std::min(offset, room.width() - size.width()));
        const int y = std::max(0, std::min(offset, room.height() - size.height()));
        sub->setGeometry(x, y, size.width(), size.height());
        sub->raise();
        offset += stackStep(sub);
    }
}

} // namespace limdet
