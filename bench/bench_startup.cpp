// Start-up to the first paint of the main window, and the peak resident
// memory at that moment, for the real program and for a bare frame of the
// same shape (QMainWindow, QMdiArea, a menu bar of four menus and a tool bar
// of ten buttons). Both are maximised the same way and stop at the same
// moment: the first paint of their main window has been flushed. (limdet's
// splash window comes up right after that moment, over the main window.)
//
// Built twice: bench_startup starts the real program's windows,
// bench_bare_frame (LIMDET_BARE_FRAME_ONLY) the bare frame, linked with Qt
// Widgets alone. Each prints one line: "<wall clock ns at first paint>
// <peak RSS kB>". The launching script (bench/startup.py) takes the wall
// clock just before it starts the process, so dynamic loading is counted.
#ifndef LIMDET_BARE_FRAME_ONLY
#include "app/main_window.h"
#include "app/program_windows.h"
#include "ui/error_guard.h"
#endif

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

long long wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Quits once the watched window's first paint has been handed to the
// window system.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [] {
                std::printf("%lld %ld\n", wallClockNs(), peakResidentKb());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

#ifdef LIMDET_BARE_FRAME_ONLY
std::unique_ptr<QMainWindow> showBareFrame()
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QMdiArea(window.get()));
    for (const char* title : {"&Archivo", "&Cálculos", "&Ventana", "A&yuda"})
        window->menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Elemento"));
    QToolBar* bar = window->addToolBar(QStringLiteral("Barra"));
    for (int i = 0; i < 10; ++i)
        bar->addAction(QStringLiteral("B%1").arg(i));
    if (const QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    return window;
}
#endif

} // namespace

#ifdef LIMDET_BARE_FRAME_ONLY
// The bare frame as a program of its own, linked with Qt Widgets alone, so
// that it loads no more than such a program would.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<QMainWindow> bareFrame = showBareFrame();
    FirstPaint watch(bareFrame.get());
    return app.exec();
}
#else
int main(int argc, char* argv[])
{
    limdet::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("limdet"));
    const std::unique_ptr<limdet::ProgramWindows> program = limdet::showProgramWindows();
    FirstPaint watch(program->mainForm.get());
    return app.exec();
}
#endif
