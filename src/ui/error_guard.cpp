#include "ui/error_guard.h"

#include "core/errors.h"
#include "ui/interaction.h"

#include <QWidget>

#include <exception>

namespace limdet {

namespace {

void showUnhandled(QWidget* parent, const char* what)
{
    interaction().showError(parent, QString::fromStdString(errorBoxText(what)));
}

} // namespace

bool runGuarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showUnhandled(parent, e.what());
    } catch (...) {
        showUnhandled(parent, "Error interno");
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded(QApplication::activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace limdet
