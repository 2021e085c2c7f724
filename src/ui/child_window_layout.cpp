#include "ui/child_window_layout.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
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

// The child windows to arrange: shown and not minimised.
QList<QMdiSubWindow*> arrangedWindows(QMdiArea* area, QMdiArea::WindowOrder order)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(order)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    return windows;
}

// Arrangements start from the client area's origin, not from wherever it
// has been scrolled to.
void scrollToOrigin(QMdiArea* area)
{
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
}

// The heights of windows stacked in `room`: equal shares, but no window
// below its minimum; the others share what is left.
QList<int> sharedHeights(const QList<QMdiSubWindow*>& windows, int room)
{
    QList<int> heights(windows.size(), -1); // -1: takes a share
    for (bool changed = true; changed;) {
        changed = false;
        int left = room;
        int sharing = 0;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (heights[i] < 0)
                ++sharing;
            else
                left -= heights[i];
        }
        if (sharing == 0)
            break;
        const int share = std::max(0, left) / sharing;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (heights[i] < 0 && windows[i]->minimumHeight() > share) {
                heights[i] = windows[i]->minimumHeight();
                changed = true;
            }
        }
        if (!changed) {
            // The last sharing window takes the pixels the division leaves.
            int extra = std::max(0, left) - share * sharing;
            for (qsizetype i = windows.size() - 1; i >= 0; --i) {
                if (heights[i] >= 0)
                    continue;
                heights[i] = share + extra;
                extra = 0;
            }
        }
    }
    return heights;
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

void keepMinimumSize(QMdiSubWindow* sub)
{
    // The frame's own hint: the framed window's minimum, its title bar and
    // borders.
    sub->setMinimumSize(QSize(0, 0));
    sub->setMinimumSize(sub->minimumSizeHint());
}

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
    // Never shorter than the window's own smallest size (keepMinimumSize).
    const int smallest = std::max(kSmallestChildHeight, sub->minimumHeight());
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
    const QList<QMdiSubWindow*> windows = arrangedWindows(area, QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    scrollToOrigin(area);
    for (QMdiSubWindow* sub : windows)
        sub->showNormal();
    // The room of the client area without its scroll bars.
    QSize room = area->viewport()->size();
    if (area->verticalScrollBar()->isVisible())
        room.rwidth() += area->verticalScrollBar()->width();
    if (area->horizontalScrollBar()->isVisible())
        room.rheight() += area->horizontalScrollBar()->height();
    const QList<int> heights = sharedHeights(windows, room.height());
    int needed = 0;
    for (int height : heights)
        needed += height;
    // Taller than the client area: its vertical scroll bar takes its width.
    const int width =
        needed > room.height() ? room.width() - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : room.width();
    int top = 0;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        sub->setGeometry(0, top, std::max(width, sub->minimumWidth()), heights[i]);
        top += sub->height();
    }
}

void cascadeChildWindows(QMdiArea* area)
{
    // The whole client area when a window's own size is larger, so that
    // its pages and text stay usable.
    const QList<QMdiSubWindow*> windows = arrangedWindows(area, QMdiArea::StackingOrder);
    scrollToOrigin(area);
    const QSize room = area->viewport()->size();
    int offset = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        // A window of the program keeps the size it was made with, moved
        // back from the offset where the client area is too small; any
        // other window is made to fit at its offset. None is made smaller
        // than its minimum.
        const QVariant designed = sub->property(kDesignedSize);
        const QSize size =
            (designed.isValid() ? designed.toSize().boundedTo(room)
                                : sub->size().boundedTo(QSize(room.width() - offset, room.height() - offset)))
                .expandedTo(sub->minimumSize());
        const int x = std::max(0, std::min(offset, room.width() - size.width()));
        const int y = std::max(0, std::min(offset, room.height() - size.height()));
        sub->setGeometry(x, y, size.width(), size.height());
        sub->raise();
        offset += stackStep(sub);
    }
}

} // namespace limdet
