// The validation analysis window, from the plugin limdet_validation.so:
// the window is the one user of Qt Charts (and through it of OpenGL), which
// limdet loads only when the window is first opened instead of at every
// start. A program that links the window itself (its tests) uses it
// directly, without the plugin.
#pragma once

#include "results/validation_window.h"

#include <QString>

#include <string>

namespace limdet {

// The window, not yet shown; nullptr after telling the analyst (over
// `parent`) that the plugin could not be loaded.
QWidget* makeValidationWindow(QWidget* parent, StudyHost* host, ValidationAnalysis analysis,
                              ValidationStudyHeading heading, std::string decimalSeparator);

// Where the plugin is looked for, in order: the install folder relative to
// the program's folder (bin -> lib/limdet), then the program's folder (the
// build tree).
QStringList validationPluginLocations(const QString& programDir);

} // namespace limdet
