#include "ui/help_context.h"

#include <QVariant>
#include <QWidget>

namespace limdet {

namespace {
const char* const kHelpContext = "helpContext";
}

void setHelpContext(QObject* object, int context) { object->setProperty(kHelpContext, context); }

int helpContext(const QObject* object) { return object ? object->property(kHelpContext).toInt() : 0; }

int helpContextAround(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const int context = helpContext(w); context > 0)
            return context;
    }
    return 0;
}

} // namespace limdet
