// Started where no window can be shown (no display, or a display or window
// system that cannot be opened), the program says so in one Spanish line on
// standard error and ends with exit code 1, instead of aborting with the
// toolkit's fatal error and its diagnostics.
#pragma once

namespace limdet {

// Writes the line, the program's name first, to standard error.
void sayNoGraphicalSession();

// True when the environment or the command line names somewhere to show
// windows: a display (DISPLAY, WAYLAND_DISPLAY), a platform
// (QT_QPA_PLATFORM) or a -platform argument.
bool displayNamed(int argc, char** argv);

// While alive (around making the application object): a window system that
// cannot be opened ends the program with the line and exit code 1; every
// other message is held and passed on as it goes.
class WindowSystemGuard {
public:
    WindowSystemGuard();
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;
};

} // namespace limdet
