#include "app/window_plugins.h"

#include "ui/interaction.h"
#include "ui/program_files.h"

// The plugins' folder relative to the programs' folder, from the install
// layout, and the archive window's file name (set by src/app/CMakeLists.txt).
#ifndef LIMDET_PLUGIN_RELATIVE_DIR
#define LIMDET_PLUGIN_RELATIVE_DIR "../lib/limdet"
#endif
#ifndef LIMDET_ARCHIVE_WINDOW_PLUGIN
#define LIMDET_ARCHIVE_WINDOW_PLUGIN "limdet_archive_window.so"
#endif

namespace limdet {

QStringList windowPluginLocations(const QString& programDir, const QString& fileName)
{
    return programFileLocations(programDir, QStringLiteral(LIMDET_PLUGIN_RELATIVE_DIR), fileName);
}

QString archiveWindowPluginName() { return QStringLiteral(LIMDET_ARCHIVE_WINDOW_PLUGIN); }

QWidget* makeArchiveWindow(QWidget* parent, StudyHost* host, Archive& archive)
{
    QString error;
    const auto* factory = loadWindowPlugin<ArchiveWindowFactory>(archiveWindowPluginName(), &error);
    if (!factory) {
        interaction().showError(parent, QStringLiteral("No se pudo abrir el archivo del laboratorio: falta su módulo "
                                                       "%1 (%2).")
                                            .arg(archiveWindowPluginName(), error));
        return nullptr;
    }
    return factory->makeWindow(host, archive);
}

} // namespace limdet
