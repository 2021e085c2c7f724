// Where the program finds its lab archive, kept in the program's settings
// (QSettings): a local SQLite file, or a PostgreSQL server (host or socket
// folder, port, database, role, TLS mode and the authority's certificate),
// and the minutes an idle session stays open. No password is ever kept:
// the server's is asked at sign-in.
#pragma once

#include "archive/archive_location.h"

#include <optional>

class QSettings;

namespace limdet {

struct ArchiveSettings {
    ArchiveLocation::Kind kind = ArchiveLocation::Kind::LocalFile;
    QString file;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString tlsMode = QStringLiteral("prefer"); // one of tlsModes()
    QString tlsCaFile;
    int idleMinutes = 15;

    // The place to connect to, with the server password given at sign-in.
    ArchiveLocation location(const QString& serverPassword = {}) const;
    bool operator==(const ArchiveSettings& other) const;
};

// Nothing when no archive is set up (or the settings hold no usable one).
std::optional<ArchiveSettings> loadArchiveSettings(QSettings& settings);
void saveArchiveSettings(QSettings& settings, const ArchiveSettings& archive);

} // namespace limdet
