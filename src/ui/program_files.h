// Where the program finds a file it installs beside itself (its help file,
// its plugins).
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace limdet {

// In the order they are tried: `relativeDir` from the program's folder (the
// installed layout, bin -> share/limdet or lib/limdet, so that an install
// can be moved), then the program's own folder (a build tree).
inline QStringList programFileLocations(const QString& programDir, const QString& relativeDir, const QString& name)
{
    const QDir folder(programDir);
    return {QDir::cleanPath(folder.filePath(relativeDir + QLatin1Char('/') + name)), folder.filePath(name)};
}

} // namespace limdet
