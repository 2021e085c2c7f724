// The windows limdet keeps in Qt plugins (they alone use Qt Charts, which
// is loaded only when one of them is first opened): each plugin is found
// beside the program or in the install folder, loaded once and kept for
// the run. The validation analysis window (app/validation_plugin.h) and the
// archive window are loaded this way.
#pragma once

#include "ui/archive_window_factory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

class QWidget;

namespace limdet {

class Archive;
class StudyHost;

// Where a plugin file is looked for, in order: the install folder relative
// to the program's folder (bin -> lib/limdet), then the program's folder
// (the build tree).
QStringList windowPluginLocations(const QString& programDir, const QString& fileName);

// The plugin `fileName` as a `Factory`, loaded once and kept for the run;
// nullptr and the reason (Spanish) otherwise.
template <typename Factory>
const Factory* loadWindowPlugin(const QString& fileName, QString* error)
{
    static const Factory* factory = nullptr;
    if (factory)
        return factory;
    QStringList tried;
    for (const QString& path : windowPluginLocations(QCoreApplication::applicationDirPath(), fileName)) {
        if (!QFileInfo(path).isFile()) {
            tried << path;
            continue;
        }
        QPluginLoader plugin(path);
        factory = qobject_cast<Factory*>(plugin.instance());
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

// The archive window's plugin file name.
QString archiveWindowPluginName();

// The archive window on `archive`, not yet shown; nullptr after telling the
// analyst (over `parent`) that its plugin could not be loaded.
QWidget* makeArchiveWindow(QWidget* parent, StudyHost* host, Archive& archive);

} // namespace limdet
