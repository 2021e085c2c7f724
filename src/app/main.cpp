// limdet start-up: application title and help file, the main window, the
// splash window (over it from its first paint on), the hidden auxiliary
// window, then the event loop with the main window maximised. Without a
// graphical session it says so in one line and ends.
#include "app/graphical_session.h"
#include "app/program_windows.h"
#include "core/study_file_disk.h"
#include "ui/error_guard.h"

#include <memory>

int main(int argc, char* argv[])
{
    if (!limdet::displayNamed(argc, argv)) {
        limdet::sayNoGraphicalSession();
        return 1;
    }
    // A save beyond the file-size limit fails with an error and keeps the
    // study open, instead of ending the program.
    limdet::applyFileSignalPolicy();
    const auto app = [&argc, argv] {
        const limdet::WindowSystemGuard guard;
        return std::make_unique<limdet::GuardedApplication>(argc, argv);
    }();
    QApplication::setApplicationName(QStringLiteral("limdet"));
    // The program's settings (the lab archive's place) in ~/.config/limdet/limdet.conf.
    QApplication::setOrganizationName(QStringLiteral("limdet"));
    // The application title names the message boxes (applicationTitle());
    // it is not made the display name, which would be appended to every
    // window caption.

    const std::unique_ptr<limdet::ProgramWindows> windows = limdet::showProgramWindows();
    return app->exec();
}
