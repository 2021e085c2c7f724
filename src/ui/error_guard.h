// One guard around every handler: an error that a command does not handle
// ends that command and is shown in the error box (its text with a full
// stop added, titled with the application title); the program goes on.
#pragma once

#include <QApplication>

#include <functional>

class QWidget;

namespace limdet {

// Runs `handler`; returns false when it ended with an error (already shown).
bool runGuarded(QWidget* parent, const std::function<void()>& handler);

// The application object: no exception may cross the event loop, so an
// event handler that throws is caught here and shown the same way.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace limdet
