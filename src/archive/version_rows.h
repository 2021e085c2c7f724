// How a version is read from its rows and the digest of its record that
// its trail entry holds.
#pragma once

#include "archive/archive.h"
#include "archive/sql_statement.h"

#include <QSqlDatabase>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace limdet {

// The columns a version is read with: "SELECT " + versionColumns() + " FROM versions …".
QString versionColumns();
// One such row: its id, and the version without its changes.
std::pair<qint64, ArchivedVersion> readVersionRow(const SqlStatement& row);
// The changes of one version (or of every version), by version id. Throws SqlFailure.
std::map<qint64, std::vector<VersionChange>> readVersionChanges(const QSqlDatabase& database,
                                                                const std::optional<qint64>& versionId);

// SHA-256 of the canonical bytes of a version's record and its changes,
// which its trail entry holds as parameter "record".
QString versionRecordHash(const ArchivedVersion& version);
// The format tag that opens a record's canonical bytes.
QByteArray versionRecordFormatTag();

} // namespace limdet
