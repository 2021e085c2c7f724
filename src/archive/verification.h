// The check of an archive: every trail entry against the chain, every
// version against its SHA-256 and its trail entry.
#pragma once

#include "archive/sql_statement.h"
#include "archive/trail_entry.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace limdet {

struct ArchiveVerdict {
    bool intact = true;
    qint64 entriesChecked = 0;
    qint64 versionsChecked = 0;
    // The hash of the last entry found sound (64 zeros when there is none).
    QString headHash;
    // The first entry found wrong, or the entry of the version found wrong.
    std::optional<qint64> brokenEntry;
    // The version found wrong (study, number).
    std::optional<std::pair<qint64, qint64>> brokenVersion;
    QString problem; // Spanish: what is wrong
    // The verdict as Spanish lines.
    QString text() const;
};

ArchiveVerdict verifyArchive(const QSqlDatabase& database);

// Each trail entry in the order of its sequence number, as stored, until
// the reader returns false. Throws SqlFailure.
// The columns of the trail in the order of TrailEntry's fields, and an
// entry from a row read with them.
QString trailColumns();
TrailEntry trailEntryFromRow(const SqlStatement& row);

void readTrail(const QSqlDatabase& database, const std::function<bool(const TrailEntry&)>& reader);

} // namespace limdet
