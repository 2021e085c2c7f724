// Where the child windows of the main window's client area go: their size
// as made, the place of a new results or report window, Tile and Cascade.
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QSize;

namespace limdet {

// Sizes a child window so that its client area has `size`, keeps that as
// the size Cascade gives back to it, and moves it where it is seen whole
// when it fits.
void setClientSize(QMdiArea* area, QMdiSubWindow* sub, const QSize& size);

// Takes a child window's present size as the one Cascade gives it back.
void keepDesignedSize(QMdiSubWindow* sub);

// Holds a child window, frame and all, to the minimum size of the window
// it frames (the smallest at which everything in it stays usable); call
// again when that minimum changes. No arrangement makes it smaller: the
// client area scrolls instead.
void keepMinimumSize(QMdiSubWindow* sub);

// Places a new results or report window one title bar below and to the
// right of the other child windows, inside the client area.
void placeBelowOthers(QMdiArea* area, QMdiSubWindow* sub);

// One above another, each the full width of the client area, sharing its
// height; a window that needs more keeps its minimum height, and when they
// do not fit together the client area scrolls.
void tileChildWindows(QMdiArea* area);

// Each window one title bar below and to the right of the one behind it,
// the active one in front, every window at the size it was made with.
void cascadeChildWindows(QMdiArea* area);

} // namespace limdet
