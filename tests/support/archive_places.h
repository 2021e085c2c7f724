// Places for a lab archive in the tests: a SQLite file in a scratch folder,
// or a new database of the PostgreSQL server the test run starts (fixture
// archive_postgres, its folder given as LIMDET_TEST_PG_FOLDER), dropped
// afterwards; and connections of a test's own that bypass the archive.
#pragma once

#include "archive/archive_error.h"
#include "archive/archive_location.h"

#include "scratch_files.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace limdet::testing {

enum class Driver { Sqlite, Postgres };
// The driver's name in the names of test cases.
inline void PrintTo(Driver driver, std::ostream* out) { *out << (driver == Driver::Sqlite ? "SQLite" : "PostgreSQL"); }

inline QString postgresFolder() { return QStringLiteral(LIMDET_TEST_PG_FOLDER); }

// A connection of its own to a database, closed and removed with it.
class RawConnection {
public:
    RawConnection(const QString& driver, const std::function<void(QSqlDatabase&)>& setUp)
        : name_(QStringLiteral("raw-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
        setUp(db);
        if (!db.open())
            throw std::runtime_error("cannot connect: " + db.lastError().text().toStdString());
    }
    ~RawConnection()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Runs a statement with bound values; whether the database took it.
    bool run(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (values.isEmpty())
            return query.exec(sql);
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        return query.next() ? query.value(0) : QVariant();
    }

    const QString& name() const { return name_; }

private:
    static inline std::atomic<int> count_{0};
    QString name_;
};

inline std::unique_ptr<RawConnection> postgresConnection(const QString& database,
                                                         const QString& role = QStringLiteral("limdet"))
{
    return std::make_unique<RawConnection>(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) {
        db.setHostName(postgresFolder());
        db.setDatabaseName(database);
        db.setUserName(role);
    });
}

// An empty place for an archive: a file name in a scratch folder, or a new
// database of the test server, dropped afterwards.
class ScratchPlace {
public:
    explicit ScratchPlace(Driver driver) : driver_(driver)
    {
        if (driver == Driver::Sqlite) {
            location_ = ArchiveLocation::localFile(QString::fromStdString((folder_ / "laboratorio.sqlite").string()));
            return;
        }
        static std::atomic<int> count{0};
        database_ = QStringLiteral("limdet_test_%1_%2").arg(::getpid()).arg(++count);
        auto server = postgresConnection(QStringLiteral("postgres"));
        if (!server->run(QStringLiteral("CREATE DATABASE %1").arg(database_)))
            throw std::runtime_error("cannot create the test database");
        location_ = ArchiveLocation::server(postgresFolder(), 5432, database_, QStringLiteral("limdet"));
    }
    ~ScratchPlace()
    {
        if (driver_ == Driver::Postgres)
            postgresConnection(QStringLiteral("postgres"))
                ->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
    }
    const ArchiveLocation& location() const { return location_; }
    // A connection to the same database that bypasses the archive.
    std::unique_ptr<RawConnection> raw(const QString& role = QStringLiteral("limdet")) const
    {
        if (driver_ == Driver::Postgres)
            return postgresConnection(database_, role);
        return std::make_unique<RawConnection>(QStringLiteral("QSQLITE"),
                                               [&](QSqlDatabase& db) { db.setDatabaseName(location_.file); });
    }
    // The statements that remove the database's refusals of UPDATE or DELETE on a table.
    QStringList dropRefusals(const QString& table, const QString& operation) const
    {
        if (driver_ == Driver::Sqlite)
            return {QStringLiteral("DROP TRIGGER %1_refuse_%2").arg(table, operation)};
        return {QStringLiteral("DROP TRIGGER %1_refuse_changes ON %1").arg(table)};
    }

private:
    Driver driver_;
    ScratchFolder folder_;
    QString database_;
    ArchiveLocation location_;
};

#ifdef LIMDET_PG_SERVER_SCRIPT
// A PostgreSQL server of a test's own (tests/archive/postgres_server.sh) in a
// scratch folder of /tmp, to stop and start again without disturbing the
// other tests; with `tls`, also on 127.0.0.1 over TCP, TLS only. Its
// database "laboratorio" is empty.
class OwnServer {
public:
    explicit OwnServer(bool tls = false)
        : folder_(QStringLiteral("/tmp/limdet-pg-own-%1-%2").arg(::getpid()).arg(++count_)),
          port_(20000 + (::getpid() * 7 + count_) % 20000)
    {
        if (!script(tls ? "start-tls" : "start", {QString::number(port_)}))
            throw std::runtime_error("cannot start a PostgreSQL server of its own");
        RawConnection server(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) { setUp(db, QStringLiteral("postgres")); });
        if (!server.run(QStringLiteral("CREATE DATABASE laboratorio")))
            throw std::runtime_error("cannot create the database of the server of its own");
    }
    ~OwnServer() { script("stop"); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // The server goes away (stopped; its data kept) and comes back.
    bool halt() { return script("halt"); }
    bool resume() { return script("resume"); }
    // Its database through the Unix socket.
    ArchiveLocation location() const
    {
        return ArchiveLocation::server(folder_, port_, QStringLiteral("laboratorio"), QStringLiteral("limdet"));
    }
    // Its database over TCP on 127.0.0.1 (a server started with TLS).
    ArchiveLocation tcpLocation(const QString& tlsMode) const
    {
        ArchiveLocation location =
            ArchiveLocation::server(QStringLiteral("127.0.0.1"), port_, QStringLiteral("laboratorio"), "limdet");
        location.tlsMode = tlsMode;
        return location;
    }
    // The server's self-signed certificate (a server started with TLS).
    QString certificate() const { return folder_ + QStringLiteral("/server.crt"); }
    // A connection of the test's own through the socket.
    std::unique_ptr<RawConnection> raw() const
    {
        return std::make_unique<RawConnection>(QStringLiteral("QPSQL"),
                                               [&](QSqlDatabase& db) { setUp(db, QStringLiteral("laboratorio")); });
    }

private:
    void setUp(QSqlDatabase& db, const QString& database) const
    {
        db.setHostName(folder_);
        db.setPort(port_);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("limdet"));
    }
    bool script(const char* action, const QStringList& more = {})
    {
        QProcess run;
        run.start(QStringLiteral("sh"),
                  QStringList{QStringLiteral(LIMDET_PG_SERVER_SCRIPT), QString::fromLatin1(action), folder_} + more);
        return run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }

    static inline std::atomic<int> count_{0};
    QString folder_;
    int port_;
};
#endif

// The Spanish message of the ArchiveError `action` throws.
inline QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ArchiveError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace limdet::testing
