// Help context numbers of windows and controls: F1 opens the topic of the
// control that has the focus, or of the nearest window around it that has
// one.
#pragma once

class QObject;
class QWidget;

namespace limdet {

void setHelpContext(QObject* object, int context);
// The help context of `object` itself; 0 when it has none.
int helpContext(const QObject* object);
// The help context of `widget` or of the nearest of its parents that has
// one; 0 when none of them has.
int helpContextAround(const QWidget* widget);

} // namespace limdet
