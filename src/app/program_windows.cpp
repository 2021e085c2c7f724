#include "app/program_windows.h"

#include "app/main_window.h"
#include "app/splash_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>

namespace limdet {

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() = default;

std::unique_ptr<ProgramWindows> showProgramWindows()
{
    auto windows = std::make_unique<ProgramWindows>();

    // The standard dialogs speak Spanish like the rest of the program.
    if (windows->qtTranslator.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&windows->qtTranslator);

    windows->mainForm = std::make_unique<MainWindow>();
    windows->splash = std::make_unique<SplashWindow>();
    windows->splash->show();
    windows->mainForm->setSplash(windows->splash.get());

    // An empty auxiliary window that is never shown.
    windows->toprui = std::make_unique<QWidget>();
    windows->toprui->setObjectName(QStringLiteral("Toprui"));

    // Without a window manager "maximised" means nothing: fill the screen.
    MainWindow& mainForm = *windows->mainForm;
    if (const QScreen* screen = mainForm.screen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    mainForm.activateWindow();
    windows->splash->raise();
    return windows;
}

} // namespace limdet
