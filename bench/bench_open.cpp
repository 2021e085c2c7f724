// Open of the largest study the reader takes, from Return in the file
// dialog to the first paint of the study window, beside New from its
// command to the same paint. Drives the real program's file dialog: the
// file name is typed into it and Return pressed. Needs a display (Xvfb).
// Prints the first Open (the dialog is built then), the medians of the
// following ones and of New, and the goal.
#include "app/main_window.h"
#include "app/program_windows.h"
#include "core/study.h"
#include "core/study_file.h"
#include "entry/study_entry_window.h"
#include "maximal_study.h"
#include "ui/error_guard.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace limdet;
using limdet::bench::maximalStudy;

// Times from a start mark to the first paint of the study window.
class StudyWindowPaint : public QObject {
public:
    StudyWindowPaint() { qApp->installEventFilter(this); }
    void arm(std::function<void(double)> done)
    {
        done_ = std::move(done);
        start_ = Clock::now();
    }
    void mark() { start_ = Clock::now(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (qobject_cast<StudyEntryWindow*>(w)) {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
                    auto done = std::move(done_);
                    done_ = nullptr;
                    QTimer::singleShot(0, qApp, [done, ms] { done(ms); });
                    break;
                }
            }
        }
        return false;
    }

private:
    std::function<void(double)> done_;
    Clock::time_point start_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("limdet-bench"));
    const auto windows = showProgramWindows();
    MainWindow& main = *windows->mainForm;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("maximo.w8b"));
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << encodeStudyFile(maximalStudy());

    StudyWindowPaint paint;
    std::vector<double> opens, news;
    std::function<void()> next;
    const auto closeStudy = [&main] { main.closeWindowCommand(); };

    // Types the name into the open file dialog once it is up, and presses Return.
    std::function<void()> answerDialog = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !dialog->isVisible()) {
            QTimer::singleShot(5, qApp, answerDialog);
            return;
        }
        name->setText(path);
        paint.mark();
        QApplication::postEvent(name, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QApplication::postEvent(name, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    };

    next = [&] {
        if (static_cast<int>(opens.size()) < runs) {
            paint.arm([&](double ms) {
                opens.push_back(ms);
                closeStudy();
                QTimer::singleShot(20, qApp, next);
            });
            QTimer::singleShot(0, qApp, answerDialog);
            main.openStudy();
            return;
        }
        if (static_cast<int>(news.size()) < runs) {
            paint.arm([&](double ms) {
                news.push_back(ms);
                closeStudy();
                QTimer::singleShot(20, qApp, next);
            });
            main.newStudy();
            return;
        }
        const double first = opens.front();
        opens.erase(opens.begin());
        const double open = median(opens), created = median(news);
        std::printf("Open, Return in the dialog to the study window painted: first %.1f ms, then median %.1f ms "
                    "(goal <= 20 ms)\n",
                    first, open);
        std::printf("New, command to the study window painted: median %.1f ms; Open/New ratio %.2f\n", created,
                    open / created);
        QCoreApplication::exit(open <= 20 ? 0 : 1);
    };
    // Past the splash and the first activation.
    QTimer::singleShot(500, qApp, next);
    return app.exec();
}
