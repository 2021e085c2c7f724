#include "archive/schema.h"

#include "archive/archive_error.h"
#include "archive/sql_statement.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <algorithm>
#include <functional>
#include <vector>

namespace limdet {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

// Each migration's statements; %KEY%, %INT% and %BYTES% take the dialect's words.
QStringList firstSchema(const SqlDialect& dialect)
{
    QStringList statements{
        QStringLiteral("CREATE TABLE accounts ("
                       "id %KEY%, "
                       "user_id TEXT NOT NULL UNIQUE, "
                       "full_name TEXT NOT NULL, "
                       "role TEXT NOT NULL CHECK (role IN ('analyst', 'reviewer', 'administrator')), "
                       "password_hash TEXT NOT NULL, "
                       "active %INT% NOT NULL DEFAULT 1, "
                       "locked %INT% NOT NULL DEFAULT 0, "
                       "failed_attempts %INT% NOT NULL DEFAULT 0, "
                       "must_change_password %INT% NOT NULL DEFAULT 0, "
                       "created_utc TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE studies ("
                       "id %KEY%, "
                       "created_utc TEXT NOT NULL, "
                       "created_by TEXT NOT NULL REFERENCES accounts (user_id))"),
        QStringLiteral("CREATE TABLE versions ("
                       "id %KEY%, "
                       "study_id %INT% NOT NULL REFERENCES studies (id), "
                       "number %INT% NOT NULL, "
                       "content %BYTES% NOT NULL, "
                       "sha256 TEXT NOT NULL, "
                       "user_id TEXT NOT NULL REFERENCES accounts (user_id), "
                       "saved_utc TEXT NOT NULL, "
                       "utc_offset_seconds %INT% NOT NULL, "
                       "workstation TEXT NOT NULL, "
                       "reason_code TEXT, "
                       "reason_text TEXT, "
                       "UNIQUE (study_id, number))"),
        QStringLiteral("CREATE TABLE version_changes ("
                       "version_id %INT% NOT NULL REFERENCES versions (id), "
                       "position %INT% NOT NULL, "
                       "kind TEXT NOT NULL CHECK (kind IN ('text', 'count', 'cell')), "
                       "field TEXT NOT NULL, "
                       "old_value TEXT NOT NULL, "
                       "new_value TEXT NOT NULL, "
                       "PRIMARY KEY (version_id, position))"),
        QStringLiteral("CREATE TABLE trail ("
                       "sequence %INT% PRIMARY KEY, "
                       "utc TEXT NOT NULL, "
                       "utc_offset_seconds %INT% NOT NULL, "
                       "user_id TEXT NOT NULL, "
                       "full_name TEXT NOT NULL, "
                       "role TEXT NOT NULL, "
                       "action TEXT NOT NULL, "
                       "parameters TEXT NOT NULL, "
                       "study_id %INT%, "
                       "version_number %INT%, "
                       "reason_code TEXT, "
                       "reason_text TEXT, "
                       "previous_hash TEXT NOT NULL, "
                       "hash TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX trail_by_study ON trail (study_id)"),
    };
    statements << dialect.refusalSupport();
    // What is recorded stays: the trail and the versions are never changed
    // nor removed; a study and an account are never removed (a user ID is
    // never given to anyone else).
    statements << dialect.refuseChanges(QStringLiteral("trail"), true)
               << dialect.refuseChanges(QStringLiteral("versions"), true)
               << dialect.refuseChanges(QStringLiteral("version_changes"), true)
               << dialect.refuseChanges(QStringLiteral("studies"), false)
               << dialect.refuseChanges(QStringLiteral("accounts"), false);
    for (QString& statement : statements)
        statement.replace(QStringLiteral("%KEY%"), dialect.generatedKey())
            .replace(QStringLiteral("%INT%"), dialect.integer())
            .replace(QStringLiteral("%BYTES%"), dialect.bytes());
    return statements;
}

// Migration 2: versions found by their SHA-256 (Open's findVersion and
// --import's look for bytes already archived) without reading the table.
QStringList versionsBySha256(const SqlDialect&)
{
    return {QStringLiteral("CREATE INDEX versions_by_sha256 ON versions (sha256)")};
}

// Migration 3: the catalogue's summary of each study (archive_catalogue.h),
// kept with every version saved; derived from the versions, so it may be
// brought up to date, never a record itself. Studies saved before it have
// no row until their next version: the catalogue reads them from their
// latest version meanwhile.
QStringList catalogueSummary(const SqlDialect& dialect)
{
    return {QStringLiteral("CREATE TABLE study_summaries ("
                           "study_id %1 PRIMARY KEY REFERENCES studies (id), "
                           "latest_version %1 NOT NULL, "
                           "version_count %1 NOT NULL, "
                           "latest_saved_utc TEXT NOT NULL, "
                           "method TEXT NOT NULL, "
                           "analyst TEXT NOT NULL, "
                           "typed_date TEXT NOT NULL, "
                           "typed_day TEXT NOT NULL)")
                .arg(dialect.integer()),
            QStringLiteral("CREATE INDEX study_summaries_by_method ON study_summaries (method)"),
            QStringLiteral("CREATE INDEX trail_by_user ON trail (user_id)"),
            QStringLiteral("CREATE INDEX trail_by_action ON trail (action)")};
}

// Migration 4: electronic signatures. Each account's key pairs: the public
// key as it is, the secret only sealed under the account's password
// (archive/signing_keys.h); a key is never removed nor its public part
// changed, only sealed again under a new password and, once, marked
// superseded. The signatures of versions, never changed nor removed.
QStringList signatureTables(const SqlDialect& dialect)
{
    QStringList statements{
        QStringLiteral("CREATE TABLE signing_keys ("
                       "key_id TEXT PRIMARY KEY, "
                       "user_id TEXT NOT NULL REFERENCES accounts (user_id), "
                       "public_key TEXT NOT NULL, "
                       "created_utc TEXT NOT NULL, "
                       "superseded_utc TEXT, "
                       "trail_sequence %INT% NOT NULL, "
                       "sealed_secret %BYTES% NOT NULL, "
                       "seal_salt %BYTES% NOT NULL, "
                       "seal_nonce %BYTES% NOT NULL, "
                       "seal_opslimit %INT% NOT NULL, "
                       "seal_memlimit %INT% NOT NULL)"),
        QStringLiteral("CREATE INDEX signing_keys_by_user ON signing_keys (user_id)"),
        QStringLiteral("CREATE TABLE signatures ("
                       "id %KEY%, "
                       "study_id %INT% NOT NULL, "
                       "version_number %INT% NOT NULL, "
                       "meaning TEXT NOT NULL CHECK (meaning IN ('realizado', 'revisado', 'aprobado')), "
                       "user_id TEXT NOT NULL REFERENCES accounts (user_id), "
                       "full_name TEXT NOT NULL, "
                       "key_id TEXT NOT NULL REFERENCES signing_keys (key_id), "
                       "signed_utc TEXT NOT NULL, "
                       "utc_offset_seconds %INT% NOT NULL, "
                       "manifest %BYTES% NOT NULL, "
                       "signature TEXT NOT NULL, "
                       "trail_sequence %INT% NOT NULL, "
                       "FOREIGN KEY (study_id, version_number) REFERENCES versions (study_id, number), "
                       "UNIQUE (study_id, version_number, meaning, user_id))"),
    };
    statements << dialect.refuseChanges(QStringLiteral("signatures"), true)
               << dialect.refuseChanges(QStringLiteral("signing_keys"), false)
               << dialect.refuseColumnChanges(QStringLiteral("signing_keys"),
                                              {QStringLiteral("key_id"), QStringLiteral("user_id"),
                                               QStringLiteral("public_key"), QStringLiteral("created_utc"),
                                               QStringLiteral("trail_sequence")})
               << dialect.refuseSecondChange(QStringLiteral("signing_keys"), QStringLiteral("superseded_utc"));
    for (QString& statement : statements)
        statement.replace(QStringLiteral("%KEY%"), dialect.generatedKey())
            .replace(QStringLiteral("%INT%"), dialect.integer())
            .replace(QStringLiteral("%BYTES%"), dialect.bytes());
    return statements;
}

const std::vector<std::function<QStringList(const SqlDialect&)>>& migrations()
{
    static const std::vector<std::function<QStringList(const SqlDialect&)>> all{firstSchema, versionsBySha256,
                                                                                catalogueSummary, signatureTables};
    return all;
}

// One migration's statements and its row of schema_version, in the caller's transaction.
void applyMigration(ArchiveConnection& connection, int number, const QString& utcNow)
{
    for (const QString& statement : migrations()[number - 1](connection.dialect()))
        SqlStatement(connection.database(), statement).exec();
    SqlStatement(connection.database(),
                 QStringLiteral("INSERT INTO schema_version (version, applied_utc) VALUES (?, ?)"))
        .bind(number)
        .bind(utcNow)
        .exec();
}

} // namespace

int currentSchemaVersion() { return static_cast<int>(migrations().size()); }

void createSchema(ArchiveConnection& connection, const QString& utcNow, int upTo)
{
    if (!connection.database().tables().isEmpty())
        throw ArchiveError(tr("%1 ya contiene tablas: un archivo del laboratorio se crea en una base de datos vacía.")
                               .arg(connection.location().description()));
    SqlStatement(connection.database(),
                 QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_utc TEXT NOT NULL)"))
        .exec();
    for (int number = 1; number <= std::min(upTo, currentSchemaVersion()); ++number)
        applyMigration(connection, number, utcNow);
}

int upgradeSchema(ArchiveConnection& connection, const QString& utcNow)
{
    const QString notAnArchive = tr("%1 no es un archivo del laboratorio de limdet.");
    if (!connection.database().tables().contains(QStringLiteral("schema_version")))
        throw ArchiveError(notAnArchive.arg(connection.location().description()));
    SqlStatement found(connection.database(), QStringLiteral("SELECT MAX(version) FROM schema_version"));
    try {
        found.exec();
    } catch (const ArchiveError&) {
        throw ArchiveError(notAnArchive.arg(connection.location().description()));
    }
    const int version = found.next() ? static_cast<int>(found.integer(0)) : 0;
    if (version < 1)
        throw ArchiveError(notAnArchive.arg(connection.location().description()));
    if (version > currentSchemaVersion())
        throw ArchiveError(tr("El archivo del laboratorio %1 tiene el esquema %2, más reciente que el %3 que conoce "
                              "este programa: actualice limdet.")
                               .arg(connection.location().description())
                               .arg(version)
                               .arg(currentSchemaVersion()));
    for (int number = version + 1; number <= currentSchemaVersion(); ++number) {
        connection.beginWrite();
        try {
            applyMigration(connection, number, utcNow);
            connection.commit();
        } catch (const ArchiveError& error) {
            connection.rollback();
            throw ArchiveError(tr("No se pudo preparar la versión %1 del esquema de %2; no se cambió nada (%3).")
                                   .arg(number)
                                   .arg(connection.location().description(), error.message()));
        }
    }
    return version;
}

} // namespace limdet
