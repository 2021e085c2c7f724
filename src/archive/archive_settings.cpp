/*
 * Stores the archive choice in QSettings under the group "archive", reads it back, and turns it
 * into an ArchiveLocation once a server password is supplied. The password is never part of
 * ArchiveSettings: location() takes it as an argument, and operator== compares only the stored
 * fields. Loading returns nothing unless the stored kind has what it needs, so a half-written
 * group reads as no archive.
 */
#include "archive/archive_settings.h"

#include <QSettings>

namespace limdet {

namespace {
const QString kGroup = QStringLiteral("archive");
const QString kLocal = QStringLiteral("local");
const QString kServer = QStringLiteral("server");
} // namespace

ArchiveLocation ArchiveSettings::location(const QString& serverPassword) const
{
    if (kind == ArchiveLocation::Kind::LocalFile)
        return ArchiveLocation::localFile(file);
    // server() leaves the TLS mode and CA file at their defaults, so they are copied in
    // afterwards.
    ArchiveLocation location = ArchiveLocation::server(host, port, database, user, serverPassword);
    location.tlsMode = tlsMode;
    location.tlsCaFile = tlsCaFile;
    return location;
}

bool ArchiveSettings::operator==(const ArchiveSettings& other) const
{
    // idleMinutes is compared too, so a change of the idle time alone makes two settings differ.
    return kind == other.kind && file == other.file && host == other.host && port == other.port &&
           database == other.database && user == other.user && tlsMode == other.tlsMode &&
           tlsCaFile == other.tlsCaFile && idleMinutes == other.idleMinutes;
}

std::optional<ArchiveSettings> loadArchiveSettings(QSettings& settings)
{
    settings.beginGroup(kGroup);
    const QString kind = settings.value(QStringLiteral("kind")).toString();
    ArchiveSettings archive;
    archive.file = settings.value(QStringLiteral("file")).toString();
    archive.host = settings.value(QStringLiteral("host")).toString();
    archive.port = settings.value(QStringLiteral("port"), 5432).toInt();
    archive.database = settings.value(QStringLiteral("database")).toString();
    archive.user = settings.value(QStringLiteral("user")).toString();
    // Settings written before TLS was chosen take libpq's default.
    archive.tlsMode = settings.value(QStringLiteral("tls_mode"), QStringLiteral("prefer")).toString();
    archive.tlsCaFile = settings.value(QStringLiteral("tls_ca_file")).toString();
    archive.idleMinutes = settings.value(QStringLiteral("idle_minutes"), 15).toInt();
    settings.endGroup();
    // A missing, zero or negative idle time becomes 15 minutes, e.g. 0 → 15.
    if (archive.idleMinutes < 1)
        archive.idleMinutes = 15;
    // A local archive needs a file name and a server needs host and database; anything else,
    // including a kind that is neither "local" nor "server", gives std::nullopt.
    if (kind == kLocal && !archive.file.isEmpty()) {
        archive.kind = ArchiveLocation::Kind::LocalFile;
        return archive;
    }
    // An unknown TLS mode is kept: the connection refuses it with a message,
    // rather than the program working without its archive.
    if (kind == kServer && !archive.host.isEmpty() && !archive.database.isEmpty()) {
        archive.kind = ArchiveLocation::Kind::Server;
        return archive;
    }
    return std::nullopt;
}

void saveArchiveSettings(QSettings& settings, const ArchiveSettings& archive)
{
    // The whole group is removed first, so keys of the other kind, or a CA file since cleared, do
    // not linger.
    settings.remove(kGroup);
    settings.beginGroup(kGroup);
    const bool local = archive.kind == ArchiveLocation::Kind::LocalFile;
    settings.setValue(QStringLiteral("kind"), local ? kLocal : kServer);
    if (local) {
        settings.setValue(QStringLiteral("file"), archive.file);
    } else {
        settings.setValue(QStringLiteral("host"), archive.host);
        settings.setValue(QStringLiteral("port"), archive.port);
        settings.setValue(QStringLiteral("database"), archive.database);
        settings.setValue(QStringLiteral("user"), archive.user);
        settings.setValue(QStringLiteral("tls_mode"), archive.tlsMode);
        // The CA file is written only when one is named; loading then reads its absence as empty.
        if (!archive.tlsCaFile.isEmpty())
            settings.setValue(QStringLiteral("tls_ca_file"), archive.tlsCaFile);
    }
    settings.setValue(QStringLiteral("idle_minutes"), archive.idleMinutes);
    settings.endGroup();
    // sync writes the settings out now rather than at some later point.
    settings.sync();
}

} // namespace limdet
