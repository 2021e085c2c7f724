// The validation analysis window, from the Qt plugin limdet_validation.so:
// the window is the one user of Qt Charts (and through it of OpenGL), which
// limdet loads only when the window is first opened instead of at every
// start. The test programs open it the same way.
#pragma once

#include "ui/analysis_window_factory.h"

#include <QString>

#include <string>

namespace limdet {

// The window, not yet shown; nullptr after telling the analyst (over
// `parent`) that the plugin could not be loaded.
QWidget* makeValidationWindow(QWidget* parent, StudyHost* host, AnalysisReport report);

// Where the plugin is looked for, in order: the install folder relative to
// the program's folder (bin -> lib/limdet), then the program's folder (the
// build tree).
QStringList validationPluginLocations(const QString& programDir);

} // namespace limdet
