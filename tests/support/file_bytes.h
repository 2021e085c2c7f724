// Files as the window tests see them: their bytes read and written whole,
// and the fixtures' paths.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace limdet::testing {

// The whole file; empty when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` as the whole file; false when they were not all written.
[[nodiscard]] inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// The path of a file of tests/fixtures.
inline QString fixturePath(const char* name) { return QStringLiteral(LIMDET_FIXTURES "/") + QString::fromLatin1(name); }

} // namespace limdet::testing
