// The windows the program starts with: the Spanish texts of the standard
// dialogs, the main window (maximised), the splash window over it and the
// hidden auxiliary window. Shared by main() and the start-up benchmark, so
// both start the same program.
#pragma once

#include <QTranslator>
#include <QWidget>

#include <memory>

namespace limdet {

class TMainForm;
class TFshow;

struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();
    QTranslator qtTranslator;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TFshow> splash;
    std::unique_ptr<QWidget> toprui;
};

// Builds and shows the start-up windows; the caller runs the event loop.
std::unique_ptr<ProgramWindows> showProgramWindows();

} // namespace limdet
