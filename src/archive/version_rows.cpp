/*
 * Reads archived versions from their rows and computes the digest of a version's record.
 * readVersionRow maps a row selected with versionColumns() by column index, so the two must keep
 * the same column order. Changes come separately from readVersionChanges, keyed by version id, and
 * the caller attaches them before calling versionRecordHash. That hash covers the tag, the
 * metadata, the content's SHA-256 text and each change, but not the content bytes themselves.
 */
#include "archive/version_rows.h"

namespace limdet {

QString versionColumns()
{
    // Index 0 is the row id and indexes 1 to 10 are the version's fields in the order
    // readVersionRow reads them. Adding or moving a column means changing both functions together.
    return QStringLiteral("id, study_id, number, content, sha256, user_id, saved_utc, utc_offset_seconds, "
                          "workstation, reason_code, reason_text");
}

std::pair<qint64, ArchivedVersion> readVersionRow(const SqlStatement& row)
{
    ArchivedVersion version;
    version.study = row.integer(1);
    version.number = row.integer(2);
    version.content = row.value(3).toByteArray();
    version.sha256 = row.text(4);
    version.userId = row.text(5);
    version.savedUtc = row.text(6);
    version.utcOffsetSeconds = row.integer(7);
    version.workstation = row.text(8);
    version.reasonCode = row.optionalText(9);
    version.reasonText = row.optionalText(10);
    // The changes stay empty here; they are filled from readVersionChanges by the returned id.
    return {row.integer(0), version};
}

std::map<qint64, std::vector<VersionChange>> readVersionChanges(const QSqlDatabase& database,
                                                                const std::optional<qint64>& versionId)
{
    const QString select = QStringLiteral("SELECT version_id, kind, field, old_value, new_value FROM version_changes");
    const QString order = QStringLiteral(" ORDER BY version_id, position");
    // One statement serves both cases: with an id it filters on version_id, and without one it
    // reads the whole table.
    SqlStatement changes(database,
                         versionId ? select + QStringLiteral(" WHERE version_id = ?") + order : select + order);
    if (versionId)
        changes.bind(*versionId);
    changes.exec();
    std::map<qint64, std::vector<VersionChange>> changesOf;
    // Ordering by version_id and then position keeps each vector in position order. A version with
    // no changes gets no key in the map.
    while (changes.next())
        changesOf[changes.integer(0)].push_back(
            {versionChangeKind(changes.text(1)), changes.text(2), changes.text(3), changes.text(4)});
    return changesOf;
}

QByteArray versionRecordFormatTag() { return QByteArrayLiteral("limdet-version-1"); }

QString versionRecordHash(const ArchivedVersion& version)
{
    QByteArray bytes;
    appendCanonicalField(bytes, versionRecordFormatTag());
    appendCanonicalInteger(bytes, version.study);
    appendCanonicalInteger(bytes, version.number);
    appendCanonicalText(bytes, version.sha256);
    appendCanonicalText(bytes, version.userId);
    appendCanonicalText(bytes, version.savedUtc);
    appendCanonicalInteger(bytes, version.utcOffsetSeconds);
    appendCanonicalText(bytes, version.workstation);
    appendCanonicalText(bytes, version.reasonCode);
    appendCanonicalText(bytes, version.reasonText);
    // The count is written before the changes, and the changes are hashed in vector order, so
    // reordering them changes the digest.
    appendCanonicalInteger(bytes, static_cast<qint64>(version.changes.size()));
    for (const VersionChange& change : version.changes) {
        appendCanonicalInteger(bytes, static_cast<qint64>(change.kind));
        appendCanonicalText(bytes, change.field);
        appendCanonicalText(bytes, change.oldValue);
        appendCanonicalText(bytes, change.newValue);
    }
    return sha256Hex(bytes);
}

} // namespace limdet
