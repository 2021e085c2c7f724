// Start-up cost of the real main window (splash included) beside a bare
// QMainWindow with a QMdiArea: each run builds and shows its window and
// quits as soon as the event loop is idle. Time it from outside, e.g.
//   hyperfine 'bench_startup' 'bench_startup --bare'
//   /usr/bin/time -v bench_startup
#include "error_guard.h"
#include "main_form.h"
#include "splash.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    limdet::GuardedApplication app(argc, argv);
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<limdet::TFshow> splash;
    if (bare) {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea(window.get()));
    } else {
        auto form = std::make_unique<limdet::TMainForm>();
        splash = std::make_unique<limdet::TFshow>();
        splash->show();
        form->setSplash(splash.get());
        window = std::move(form);
    }
    window->showMaximized();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
