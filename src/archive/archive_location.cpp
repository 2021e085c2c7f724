#include "archive/archive_location.h"

#include "archive/archive_error.h"
#include "archive/sql_statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace limdet {

namespace {

// Messages are looked up in the "Archive" translation context.
QString tr(const char* text) { return QCoreApplication::translate("Archive", text); }

// Qt's driver names: QSQLITE for a local file, QPSQL for any other kind.
const char* driverName(ArchiveLocation::Kind kind)
{
    return kind == ArchiveLocation::Kind::LocalFile ? "QSQLITE" : "QPSQL";
}

// The PostgreSQL advisory lock a writer of the trail holds: "limdet"
// in ASCII.
constexpr qint64 trailLockKey = 0x6c696d646574;

// Each call gives a new name (limdet-archive-1, limdet-archive-2, …), so every ArchiveConnection
// owns its own entry in Qt's connection list; the atomic counter keeps two threads from drawing
// the same number.
QString newConnectionName()
{
    static std::atomic<int> count{0};
    return QStringLiteral("limdet-archive-%1").arg(++count);
}

// What to look at when a server refused the connection, from libpq's words.
QString connectionAdvice(const QString& detail)
{
    // The checks run in this order, so a text that mentions "no encryption" gets the TLS-mode
    // advice even if it also names a certificate; anything not recognised falls back to the
    // general advice.
    if (detail.contains(QLatin1String("no encryption")))
        return tr("El servidor solo acepta conexiones cifradas (TLS): elija en la configuración del archivo del "
                  "laboratorio un modo TLS que cifre (require, verify-ca o verify-full).");
    if (detail.contains(QLatin1String("does not support SSL")))
        return tr("El servidor no acepta conexiones cifradas (TLS) y el modo TLS elegido las exige.");
    if (detail.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        return tr("No se pudo comprobar el certificado del servidor: revise el certificado de la autoridad (CA) y "
                  "el nombre del servidor en la configuración del archivo del laboratorio.");
    return tr("Compruebe que el servidor está en marcha y los datos de conexión.");
}

} // namespace

// Built once and shared; postgresConnectOptions uses it both to check a mode and to list the
// choices in its error.
const QStringList& tlsModes()
{
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

QString postgresConnectOptions(const ArchiveLocation& location)
{
    // An unknown mode is refused before any connection is tried; e.g. "requir" gives an error that
    // lists all five modes.
    if (!tlsModes().contains(location.tlsMode))
        throw ArchiveError(tr("El modo TLS «%1» no es uno de estos: %2.")
                               .arg(location.tlsMode, tlsModes().join(QStringLiteral(", "))));
    // With mode "require" and no CA file the result is connect_timeout=10;sslmode=require, so the
    // server gets ten seconds to answer.
    QString options = QStringLiteral("connect_timeout=10;sslmode=%1").arg(location.tlsMode);
    if (!location.tlsCaFile.isEmpty()) {
        // QPSQL turns every ';' of the options into a space.
        if (location.tlsCaFile.contains(QLatin1Char(';')))
            throw ArchiveError(
                tr("El nombre del certificado de la autoridad (CA) %1 no puede llevar «;».").arg(location.tlsCaFile));
        // Backslashes are doubled first and quotes escaped after, so the backslashes added for
        // quotes are not doubled again: C:\ca\lab's.pem becomes sslrootcert='C:\\ca\\lab\'s.pem'.
        QString quoted = location.tlsCaFile;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        options += QStringLiteral(";sslrootcert='%1'").arg(quoted);
    }
    return options;
}

ArchiveLocation ArchiveLocation::localFile(const QString& file)
{
    ArchiveLocation location;
    location.kind = Kind::LocalFile;
    location.file = file;
    return location;
}

ArchiveLocation ArchiveLocation::server(const QString& host, int port, const QString& database, const QString& user,
                                        const QString& password)
{
    ArchiveLocation location;
    location.kind = Kind::Server;
    location.host = host;
    location.port = port;
    location.database = database;
    location.user = user;
    location.password = password;
    return location;
}

QString ArchiveLocation::description() const
{
    // A local file is named by its path alone; a server by database and host, without port or
    // user.
    if (kind == Kind::LocalFile)
        return file;
    return tr("la base de datos %1 del servidor %2").arg(database, host);
}

QString SqlDialect::generatedKey() const
{
    return kind_ == ArchiveLocation::Kind::LocalFile
               ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
               : QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}

QString SqlDialect::integer() const
{
    return kind_ == ArchiveLocation::Kind::LocalFile ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
}

QString SqlDialect::bytes() const
{
    return kind_ == ArchiveLocation::Kind::LocalFile ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
}

// SQLite triggers carry their own body, so nothing is needed; PostgreSQL's triggers all call this
// one function, which raises an error naming the operation and the table.
QStringList SqlDialect::refusalSupport() const
{
    if (kind_ == ArchiveLocation::Kind::LocalFile)
        return {};
    return {QStringLiteral("CREATE FUNCTION limdet_refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN RAISE EXCEPTION 'limdet: % on % is not allowed', TG_OP, TG_TABLE_NAME; END $$")};
}

QStringList SqlDialect::refuseChanges(const QString& table, bool refuseUpdate) const
{
    // SQLite gets one trigger per operation, named after table and operation: for table trail with
    // refuseUpdate, trail_refuse_update and then trail_refuse_delete, each aborting with a message
    // naming both.
    if (kind_ == ArchiveLocation::Kind::LocalFile) {
        QStringList statements;
        QStringList operations{QStringLiteral("DELETE")};
        if (refuseUpdate)
            operations.prepend(QStringLiteral("UPDATE"));
        for (const QString& operation : operations)
            statements << QStringLiteral("CREATE TRIGGER %1_refuse_%2 BEFORE %3 ON %1 BEGIN "
                                         "SELECT RAISE(ABORT, 'limdet: %3 on %1 is not allowed'); END")
                              .arg(table, operation.toLower(), operation);
        return statements;
    }
    // PostgreSQL gets one row trigger for both operations plus a statement trigger for TRUNCATE,
    // which row triggers do not see.
    const QString operations = refuseUpdate ? QStringLiteral("UPDATE OR DELETE") : QStringLiteral("DELETE");
    return {QStringLiteral("CREATE TRIGGER %1_refuse_changes BEFORE %2 ON %1 FOR EACH ROW "
                           "EXECUTE FUNCTION limdet_refuse_change()")
                .arg(table, operations),
            QStringLiteral("CREATE TRIGGER %1_refuse_truncate BEFORE TRUNCATE ON %1 FOR EACH STATEMENT "
                           "EXECUTE FUNCTION limdet_refuse_change()")
                .arg(table)};
}

QStringList SqlDialect::refuseColumnChanges(const QString& table, const QStringList& columns) const
{
    // The trigger's name depends only on the table, so one such trigger fits per table; all
    // columns to guard go in one call, e.g. {a, b} gives UPDATE OF a, b.
    const QString list = columns.join(QStringLiteral(", "));
    if (kind_ == ArchiveLocation::Kind::LocalFile)
        return {QStringLiteral("CREATE TRIGGER %1_refuse_update_of BEFORE UPDATE OF %2 ON %1 BEGIN "
                               "SELECT RAISE(ABORT, 'limdet: UPDATE of %2 on %1 is not allowed'); END")
                    .arg(table, list)};
    return {QStringLiteral("CREATE TRIGGER %1_refuse_update_of BEFORE UPDATE OF %2 ON %1 FOR EACH ROW "
                           "EXECUTE FUNCTION limdet_refuse_change()")
                .arg(table, list)};
}

QStringList SqlDialect::refuseSecondChange(const QString& table, const QString& column) const
{
    // The WHEN condition lets through the update that fills a NULL column and aborts any later
    // one, whatever value it sets.
    if (kind_ == ArchiveLocation::Kind::LocalFile)
        return {QStringLiteral("CREATE TRIGGER %1_%2_once BEFORE UPDATE OF %2 ON %1 WHEN OLD.%2 IS NOT NULL BEGIN "
                               "SELECT RAISE(ABORT, 'limdet: UPDATE of %2 on %1 is not allowed'); END")
                    .arg(table, column)};
    return {QStringLiteral("CREATE TRIGGER %1_%2_once BEFORE UPDATE OF %2 ON %1 FOR EACH ROW "
                           "WHEN (OLD.%2 IS NOT NULL) EXECUTE FUNCTION limdet_refuse_change()")
                .arg(table, column)};
}

ArchiveConnection::ArchiveConnection(const ArchiveLocation& location, Mode mode)
    : location_(location), dialect_(location.kind), name_(newConnectionName())
{
    // The driver is checked first, so a missing Qt SQL plugin is reported by name, with the
    // package to install, rather than as a failed open.
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(driverName(location.kind))))
        throw ArchiveError(
            tr("Falta el controlador %1 de Qt SQL: instale el paquete %2.")
                .arg(QString::fromLatin1(driverName(location.kind)), location.kind == ArchiveLocation::Kind::LocalFile
                                                                         ? QStringLiteral("libqt6sql6-sqlite")
                                                                         : QStringLiteral("libqt6sql6-psql")));
    // Existing needs the file, New needs it absent and its folder present; a folder given as the
    // file is refused in either mode.
    if (location.kind == ArchiveLocation::Kind::LocalFile) {
        const QFileInfo info(location.file);
        if (mode == Mode::Existing && !info.exists())
            throw ArchiveError(tr("No existe el archivo del laboratorio %1.").arg(location.file));
        if (mode == Mode::New && info.exists())
            throw ArchiveError(
                tr("Ya existe %1: el archivo del laboratorio se crea en un archivo nuevo.").arg(location.file));
        if (mode == Mode::New && !info.absoluteDir().exists())
            throw ArchiveError(tr("No existe la carpeta de %1.").arg(location.file));
        if (info.isDir())
            throw ArchiveError(tr("%1 es una carpeta, no un archivo del laboratorio.").arg(location.file));
    }
    // SQLite waits up to 10000 ms for another writer's lock before reporting busy; for a server, a
    // refused TLS setting throws here, before any name is registered.
    const QString options = location.kind == ArchiveLocation::Kind::LocalFile
                                ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000")
                                : postgresConnectOptions(location);
    {
        // The handle lives only inside this block, so no copy of it is left when removeDatabase
        // runs below or in the destructor.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(driverName(location.kind)), name_);
        if (location.kind == ArchiveLocation::Kind::LocalFile) {
            db.setDatabaseName(location.file);
        } else {
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.database);
            db.setUserName(location.user);
            db.setPassword(location.password);
        }
        db.setConnectOptions(options);
    }
    // The registered name is removed before the error goes on, because no destructor runs for a
    // constructor that throws.
    try {
        open();
    } catch (...) {
        QSqlDatabase::removeDatabase(name_);
        throw;
    }
}

void ArchiveConnection::open()
{
    QSqlDatabase db = database();
    if (!db.open()) {
        // The driver's error text goes into the message; for a server it also chooses the advice
        // appended after it.
        const QString detail = db.lastError().text();
        if (location_.kind == ArchiveLocation::Kind::LocalFile)
            throw ArchiveError(tr("No se pudo abrir el archivo del laboratorio %1 (%2).").arg(location_.file, detail));
        throw ArchiveError(tr("No se pudo conectar con %1 (%2). %3")
                               .arg(location_.description(), detail.trimmed(), connectionAdvice(detail)));
    }
    try {
        // These settings belong to the connection, so they run at every open, reopen included.
        if (location_.kind == ArchiveLocation::Kind::LocalFile) {
            SqlStatement(db, QStringLiteral("PRAGMA foreign_keys = ON")).exec();
            // A write-ahead log synced at every commit: as durable as the
            // rollback journal, with one sync a commit instead of three
            // (the archived Save's cost over a plain one).
            SqlStatement(db, QStringLiteral("PRAGMA journal_mode = WAL")).exec();
            SqlStatement(db, QStringLiteral("PRAGMA synchronous = FULL")).exec();
        } else {
            SqlStatement(db, QStringLiteral("SET client_encoding TO 'UTF8'")).exec();
        }
    } catch (const ArchiveError&) {
        // The location opened but these first statements failed, so the connection is closed and
        // the user is told it is not a limdet archive.
        db.close();
        throw ArchiveError(tr("%1 no es un archivo del laboratorio de limdet.").arg(location_.description()));
    }
}

bool ArchiveConnection::alive() const
{
    // A SQLite file counts as always reachable; a server connection must be open and answer a
    // trivial query.
    if (dialect_.kind() == ArchiveLocation::Kind::LocalFile)
        return true;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT 1"));
}

void ArchiveConnection::reopen()
{
    // Closing first lets open() connect again with the settings and password kept under this name.
    database().close();
    open();
}

ArchiveConnection::~ArchiveConnection()
{
    {
        // false: the connection is looked up without being opened; the block ends the handle
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase ArchiveConnection::database() const { return QSqlDatabase::database(name_, false); }

void ArchiveConnection::beginWrite()
{
    // On SQLite the write lock is taken at BEGIN rather than at the first write.
    if (dialect_.kind() == ArchiveLocation::Kind::LocalFile) {
        // Takes the write lock at once, so that two writers wait for each
        // other instead of both reading the same last entry.
        SqlStatement(database(), QStringLiteral("BEGIN IMMEDIATE")).exec();
        return;
    }
    // On PostgreSQL the advisory lock that follows is a transaction lock, released by the server
    // at commit or rollback, so it needs no unlock here.
    SqlStatement(database(), QStringLiteral("BEGIN")).exec();
    // A lock of the transaction, which needs no privilege on the trail
    // (the program's role may not update it): the number is the archive's own.
    SqlStatement(database(), QStringLiteral("SELECT pg_advisory_xact_lock(?)")).bind(trailLockKey).exec();
}

void ArchiveConnection::commit() { SqlStatement(database(), QStringLiteral("COMMIT")).exec(); }

// The ROLLBACK's result is not checked, so this reports no error whether or not a transaction was
// open.
void ArchiveConnection::rollback()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

} // namespace limdet
