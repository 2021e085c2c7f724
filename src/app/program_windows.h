// The windows the program starts with: the Spanish texts of the standard
// dialogs, the main window (maximised), the splash window over it and the
// hidden auxiliary window. Shared by main() and the start-up benchmark, so
// both start the same program.
#pragma once

#include <QTranslator>
#include <QWidget>

#include <memory>

namespace limdet {

class MainWindow;
class SplashWindow;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    QTranslator qtTranslator;
    std::unique_ptr<MainWindow> mainForm;
    std::unique_ptr<SplashWindow> splash;
    std::unique_ptr<QWidget> toprui;
};

// Builds and shows the start-up windows; the caller runs the event loop.
std::unique_ptr<ProgramWindows> showProgramWindows();

} // namespace limdet
