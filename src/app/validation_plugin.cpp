#include "app/validation_plugin.h"

#include "app/window_plugins.h"
#include "ui/interaction.h"

// The plugin's file name (set by src/app/CMakeLists.txt).
#ifndef LIMDET_VALIDATION_PLUGIN
#define LIMDET_VALIDATION_PLUGIN "limdet_validation.so"
#endif

namespace limdet {

QStringList validationPluginLocations(const QString& programDir)
{
    return windowPluginLocations(programDir, QStringLiteral(LIMDET_VALIDATION_PLUGIN));
}

QWidget* makeValidationWindow(QWidget* parent, StudyHost* host, AnalysisReport report)
{
    QString error;
    const auto* factory = loadWindowPlugin<AnalysisWindowFactory>(QStringLiteral(LIMDET_VALIDATION_PLUGIN), &error);
    if (!factory) {
        interaction().showError(parent,
                                QStringLiteral("No se pudo abrir el análisis de validación: falta su módulo %1 (%2).")
                                    .arg(QStringLiteral(LIMDET_VALIDATION_PLUGIN), error));
        return nullptr;
    }
    return factory->makeWindow(host, std::move(report));
}

} // namespace limdet
