#include "app/graphical_session.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace limdet {

namespace {

// A message held while the window system is being opened.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The toolkit's fatal error when no platform can be opened.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        sayNoGraphicalSession();
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        previousHandler(type, context, text);
        return;
    }
    heldMessages().push_back({type, context.file, context.line, context.function, context.category, text});
}

bool nonEmpty(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

} // namespace

void sayNoGraphicalSession()
{
    std::fputs("limdet: se necesita una sesión gráfica; no se pudo abrir la pantalla para mostrar las ventanas.\n",
               stderr);
    std::fflush(stderr);
}

bool displayNamed(int argc, char** argv)
{
    if (nonEmpty("DISPLAY") || nonEmpty("WAYLAND_DISPLAY") || nonEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

WindowSystemGuard::WindowSystemGuard() { previousHandler = qInstallMessageHandler(holdMessage); }

WindowSystemGuard::~WindowSystemGuard()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : heldMessages()) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        previousHandler(message.type, context, message.text);
    }
    heldMessages().clear();
}

} // namespace limdet
