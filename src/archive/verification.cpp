#include "archive/verification.h"

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/sql_statement.h"
#include "archive/version_rows.h"

#include <QCoreApplication>

#include <map>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

// What the trail says of one saved version.
struct RecordedVersion {
    qint64 entry = 0;
    QString record;
    bool found = false;
};

} // namespace

void readTrail(const QSqlDatabase& database, const std::function<bool(const TrailEntry&)>& reader)
{
    SqlStatement query(database, QStringLiteral("SELECT sequence, utc, utc_offset_seconds, user_id, full_name, role, "
                                                "action, parameters, study_id, version_number, reason_code, "
                                                "reason_text, previous_hash, hash FROM trail ORDER BY sequence"));
    query.exec();
    while (query.next()) {
        const TrailEntry entry{query.integer(0),
                               query.text(1),
                               query.integer(2),
                               query.text(3),
                               query.text(4),
                               query.text(5),
                               query.text(6),
                               query.text(7),
                               query.optionalInteger(8),
                               query.optionalInteger(9),
                               query.optionalText(10),
                               query.optionalText(11),
                               query.text(12),
                               query.text(13)};
        if (!reader(entry))
            return;
    }
}

ArchiveVerdict verifyArchive(const QSqlDatabase& database)
{
    ArchiveVerdict verdict;
    verdict.headHash = chainStart();
    std::map<std::pair<qint64, qint64>, RecordedVersion> recorded;
    auto breakAt = [&](qint64 entry, const QString& problem) {
        verdict.intact = false;
        verdict.brokenEntry = entry;
        verdict.problem = problem;
        return false;
    };
    try {
        qint64 expected = 1;
        readTrail(database, [&](const TrailEntry& entry) {
            ++verdict.entriesChecked;
            if (entry.sequence != expected)
                return breakAt(entry.sequence,
                               entry.sequence > expected
                                   ? (entry.sequence == expected + 1
                                          ? tr("falta la entrada %1").arg(expected)
                                          : tr("faltan las entradas %1 a %2").arg(expected).arg(entry.sequence - 1))
                                   : tr("el número de orden %1 no sigue al %2").arg(entry.sequence).arg(expected - 1));
            if (entry.previousHash != verdict.headHash)
                return breakAt(entry.sequence, tr("el hash de la entrada anterior no coincide con el guardado"));
            if (entry.hash != chainHash(verdict.headHash, entry))
                return breakAt(entry.sequence, tr("el contenido de la entrada no coincide con su hash"));
            if (entry.action == QLatin1String("version.saved")) {
                const auto record = parameter(entry.parameters, QStringLiteral("record"));
                if (!entry.study || !entry.version || !record)
                    return breakAt(entry.sequence, tr("la entrada de una versión guardada no nombra la versión"));
                recorded[{*entry.study, *entry.version}] = {entry.sequence, *record, false};
            }
            verdict.headHash = entry.hash;
            ++expected;
            return true;
        });
        if (!verdict.intact)
            return verdict;
        // Every archive begins with its creation: an empty trail was emptied.
        if (verdict.entriesChecked == 0) {
            verdict.intact = false;
            verdict.problem = tr("el registro de auditoría está vacío");
            return verdict;
        }

        // Every change first: PostgreSQL reads one query at a time.
        const auto changesOf = readVersionChanges(database, std::nullopt);
        SqlStatement versions(database, QStringLiteral("SELECT %1 FROM versions ORDER BY id").arg(versionColumns()));
        versions.exec();
        while (versions.next()) {
            auto [id, version] = readVersionRow(versions);
            if (auto found = changesOf.find(id); found != changesOf.end())
                version.changes = found->second;
            ++verdict.versionsChecked;
            const std::pair<qint64, qint64> key{version.study, version.number};
            auto found = recorded.find(key);
            auto breakVersion = [&](std::optional<qint64> entry, const QString& problem) {
                verdict.intact = false;
                verdict.brokenEntry = entry;
                verdict.brokenVersion = key;
                verdict.problem = problem;
                return verdict;
            };
            if (found == recorded.end() || found->second.found)
                return breakVersion(std::nullopt, tr("la versión no figura en el registro de auditoría"));
            found->second.found = true;
            if (sha256Hex(version.content) != version.sha256)
                return breakVersion(found->second.entry, tr("el contenido de la versión no coincide con su SHA-256"));
            if (versionRecordHash(version) != found->second.record)
                return breakVersion(found->second.entry,
                                    tr("los datos de la versión no coinciden con los de su entrada del registro"));
        }
        for (const auto& [key, version] : recorded)
            if (!version.found) {
                verdict.intact = false;
                verdict.brokenEntry = version.entry;
                verdict.brokenVersion = key;
                verdict.problem = tr("la versión registrada no está en el archivo");
                return verdict;
            }
    } catch (const SqlFailure& failure) {
        verdict.intact = false;
        verdict.problem = tr("no se pudo leer el archivo del laboratorio (%1)").arg(failure.message());
    }
    return verdict;
}

QString ArchiveVerdict::text() const
{
    QString lines;
    lines +=
        intact ? tr("El archivo del laboratorio está íntegro.") : tr("El archivo del laboratorio NO está íntegro.");
    lines += QLatin1Char('\n') + tr("Entradas del registro comprobadas: %1").arg(entriesChecked);
    lines += QLatin1Char('\n') + tr("Versiones comprobadas: %1").arg(versionsChecked);
    lines += QLatin1Char('\n') + tr("Hash de cabeza: %1").arg(headHash);
    if (!intact) {
        QString where;
        if (brokenVersion)
            where = tr("versión %2 del estudio %1").arg(brokenVersion->first).arg(brokenVersion->second);
        if (brokenEntry)
            where = where.isEmpty() ? tr("entrada %1").arg(*brokenEntry)
                                    : tr("entrada %1, %2").arg(*brokenEntry).arg(where);
        lines += QLatin1Char('\n') +
                 (where.isEmpty() ? tr("Fallo: %1").arg(problem) : tr("Primer fallo: %1: %2").arg(where, problem));
    }
    return lines;
}

} // namespace limdet
