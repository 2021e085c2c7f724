#include "ui/hints.h"

#include <QAction>

namespace limdet {

Hint splitHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

void applyHint(QAction* action, const QString& hint)
{
    const Hint parts = splitHint(hint);
    action->setToolTip(parts.shortText);
    action->setStatusTip(parts.longText);
}

} // namespace limdet
