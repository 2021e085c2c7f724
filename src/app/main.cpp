// limdet start-up: application title and help file, the main window, the
// splash window (shown at once), the hidden auxiliary window, then the
// event loop with the main window maximised.
#include "error_guard.h"
#include "main_form.h"
#include "splash.h"
#include "study_file_disk.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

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

    // The standard dialogs speak Spanish like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    limdet::TMainForm mainForm;
    limdet::TFshow splash;
    splash.show();
    mainForm.setSplash(&splash);

    // An empty auxiliary window that is never shown.
    QWidget toprui;
    toprui.setObjectName(QStringLiteral("Toprui"));

    // Without a window manager "maximised" means nothing: fill the screen.
    if (const QScreen* screen = mainForm.screen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    mainForm.activateWindow();
    splash.raise();
    return app.exec();
}
