#include "app/validation_plugin.h"

#include "ui/interaction.h"
#include "ui/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

// The plugin's folder relative to the programs' folder, from the install
// layout, and its file name (set by src/app/CMakeLists.txt).
#ifndef LIMDET_PLUGIN_RELATIVE_DIR
#define LIMDET_PLUGIN_RELATIVE_DIR "../lib/limdet"
#endif
#ifndef LIMDET_VALIDATION_PLUGIN
#define LIMDET_VALIDATION_PLUGIN "limdet_validation.so"
#endif

namespace limdet {

namespace {

// The plugin's factory, loaded once and kept for the run; nullptr and the
// reason of the last try otherwise.
const AnalysisWindowFactory* loadPlugin(QString* error)
{
    static const AnalysisWindowFactory* factory = nullptr;
    if (factory)
        return factory;
    QStringList tried;
    for (const QString& path : validationPluginLocations(QCoreApplication::applicationDirPath())) {
        if (!QFileInfo(path).isFile()) {
            tried << path;
            continue;
        }
        QPluginLoader plugin(path);
        factory = qobject_cast<AnalysisWindowFactory*>(plugin.instance());
        if (factory)
            return factory;
        *error = plugin.errorString();
        if (plugin.isLoaded()) {
            *error = QStringLiteral("%1 no es el módulo de esta versión").arg(path);
            plugin.unload();
        }
        return nullptr;
    }
    *error = QStringLiteral("no está en %1").arg(tried.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace

QStringList validationPluginLocations(const QString& programDir)
{
    return programFileLocations(programDir, QStringLiteral(LIMDET_PLUGIN_RELATIVE_DIR),
                                QStringLiteral(LIMDET_VALIDATION_PLUGIN));
}

QWidget* makeValidationWindow(QWidget* parent, StudyHost* host, AnalysisReport report)
{
    QString error;
    const AnalysisWindowFactory* factory = loadPlugin(&error);
    if (!factory) {
        interaction().showError(parent,
                                QStringLiteral("No se pudo abrir el análisis de validación: falta su módulo %1 (%2).")
                                    .arg(QStringLiteral(LIMDET_VALIDATION_PLUGIN), error));
        return nullptr;
    }
    return factory->makeWindow(host, std::move(report));
}

} // namespace limdet
