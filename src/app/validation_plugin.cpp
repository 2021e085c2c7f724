#include "app/validation_plugin.h"

#include "ui/interaction.h"
#include "ui/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// The plugin's folder relative to the programs' folder, from the install
// layout, and its file name (set by src/app/CMakeLists.txt).
#ifndef LIMDET_PLUGIN_RELATIVE_DIR
#define LIMDET_PLUGIN_RELATIVE_DIR "../lib/limdet"
#endif
#ifndef LIMDET_VALIDATION_PLUGIN
#define LIMDET_VALIDATION_PLUGIN "limdet_validation.so"
#endif

// Defined only where the window is linked in; limdet itself leaves it null.
extern "C" QWidget* limdet_make_validation_window(limdet::StudyHost*, limdet::ValidationAnalysis*,
                                                  limdet::ValidationStudyHeading*, std::string*) __attribute__((weak));

namespace limdet {

namespace {

using MakeWindow = QWidget* (*)(StudyHost*, ValidationAnalysis*, ValidationStudyHeading*, std::string*);

// Loaded once and kept for the run; the error of the last try otherwise.
MakeWindow loadPlugin(QString* error)
{
    static MakeWindow make = nullptr;
    if (make)
        return make;
    QStringList tried;
    for (const QString& path : validationPluginLocations(QCoreApplication::applicationDirPath())) {
        if (!QFileInfo(path).isFile()) {
            tried << path;
            continue;
        }
        QLibrary plugin(path);
        make = reinterpret_cast<MakeWindow>(plugin.resolve("limdet_make_validation_window"));
        if (make)
            return make;
        *error = plugin.errorString();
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

QWidget* makeValidationWindow(QWidget* parent, StudyHost* host, ValidationAnalysis analysis,
                              ValidationStudyHeading heading, std::string decimalSeparator)
{
    MakeWindow make = limdet_make_validation_window;
    QString error;
    if (!make)
        make = loadPlugin(&error);
    if (!make) {
        interaction().showError(parent,
                                QStringLiteral("No se pudo abrir el análisis de validación: falta su módulo %1 (%2).")
                                    .arg(QStringLiteral(LIMDET_VALIDATION_PLUGIN), error));
        return nullptr;
    }
    return make(host, &analysis, &heading, &decimalSeparator);
}

} // namespace limdet
