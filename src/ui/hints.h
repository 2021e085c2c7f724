// Hints of the form "short|long": the short part is the tooltip, the long
// part goes to the status line; a hint without "|" serves for both.
#pragma once

#include <QString>

class QAction;

namespace limdet {

struct Hint {
    QString shortText;
    QString longText;
};

Hint splitHint(const QString& hint);
void applyHint(QAction* action, const QString& hint);

} // namespace limdet
