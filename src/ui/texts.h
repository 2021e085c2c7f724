// Texts several windows show, kept once. Like every text of the windows
// they go through the translation system (Spanish is the source language),
// under one context, so one translation serves every window.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace limdet::texts {

// The OK button of the program's boxes and dialogs.
inline QString accept() { return QCoreApplication::translate("limdet", "Aceptar"); }

// The line under the product name in the splash window and the About box.
inline QString qualityControl() { return QCoreApplication::translate("limdet", "Control de Calidad"); }

} // namespace limdet::texts
