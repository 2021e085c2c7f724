// limdet start-up: application title and help file, the main window, the
// splash window (over it from its first paint on), the hidden auxiliary
// window, then the event loop with the main window maximised.
#include "app/program_windows.h"
#include "core/study_file_disk.h"
#include "ui/error_guard.h"

int main(int argc, char* argv[])
{
    // A save beyond the file-size limit fails with an error and keeps the
    // study open, instead of ending the program.
    limdet::applyFileSignalPolicy();
    limdet::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("limdet"));
    // The application title names the message boxes (applicationTitle());
    // it is not made the display name, which would be appended to every
    // window caption.

    const std::unique_ptr<limdet::ProgramWindows> windows = limdet::showProgramWindows();
    return app.exec();
}
