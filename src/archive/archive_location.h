// Where an archive lives and the connection the archive works through: one
// SQLite file on this PC, or a PostgreSQL database for the whole lab. The
// two differ only in a few words of their SQL (SqlDialect).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace limdet {

struct ArchiveLocation {
    enum class Kind { LocalFile, Server };
    Kind kind = Kind::LocalFile;
    QString file;                               // LocalFile: the SQLite file
    QString host;                               // Server: host name, or the folder of the server's Unix socket
    int port = 5432;                            // Server
    QString database;                           // Server
    QString user;                               // Server: the program's role
    QString password;                           // Server: held for the connection only, never written anywhere
    QString tlsMode = QStringLiteral("prefer"); // Server: libpq's sslmode (tlsModes())
    QString tlsCaFile; // Server: the authority's certificate that signs the server's (sslrootcert), if any

    static ArchiveLocation localFile(const QString& file);
    static ArchiveLocation server(const QString& host, int port, const QString& database, const QString& user,
                                  const QString& password = {});
    // The file, or the database and its server, as messages name them.
    QString description() const;
};

// The TLS modes a server connection may ask for, as libpq names them
// (sslmode): from never encrypted to encrypted with the server's
// certificate and name checked.
const QStringList& tlsModes();

// The connect options of QPSQL for a server location: the time to wait and
// the TLS mode (with the authority's certificate when one is named).
// Throws ArchiveError for a mode it does not know or a file name it cannot pass.
QString postgresConnectOptions(const ArchiveLocation& location);

// The words the two drivers spell differently.
class SqlDialect {
public:
    explicit SqlDialect(ArchiveLocation::Kind kind) : kind_(kind) {}
    ArchiveLocation::Kind kind() const { return kind_; }
    // A generated whole-number key of a table.
    QString generatedKey() const;
    // A 64-bit whole number.
    QString integer() const;
    // Exact bytes.
    QString bytes() const;
    // The statements that make the database refuse UPDATE (when asked) and
    // DELETE on a table, whoever runs them.
    QStringList refuseChanges(const QString& table, bool refuseUpdate) const;
    // The statements that make the database refuse an UPDATE that sets any
    // of the columns, whoever runs it.
    QStringList refuseColumnChanges(const QString& table, const QStringList& columns) const;
    // The statements that let a column be set once, from NULL, and never again.
    QStringList refuseSecondChange(const QString& table, const QString& column) const;
    // Statements run once before the first refusal (PostgreSQL: its function).
    QStringList refusalSupport() const;

private:
    ArchiveLocation::Kind kind_;
};

// One open connection of its own name, closed and removed when destroyed.
class ArchiveConnection {
public:
    enum class Mode { Existing, New };
    // Throws ArchiveError with a Spanish message when the archive cannot be
    // reached (the file does not exist, the server does not answer, …).
    ArchiveConnection(const ArchiveLocation& location, Mode mode);
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection&) = delete;
    ArchiveConnection& operator=(const ArchiveConnection&) = delete;

    QSqlDatabase database() const;
    const SqlDialect& dialect() const { return dialect_; }
    const ArchiveLocation& location() const { return location_; }

    // A write transaction: the whole archive's trail is taken for this
    // writer until commit or rollback (also before the trail exists).
    void beginWrite();
    void commit();
    void rollback();

    // Whether the connection still reaches its database (a SQLite file
    // always does; a server may have gone away or ended the connection).
    bool alive() const;
    // Connects again, with the same settings and the password held for it;
    // throws ArchiveError when the server still cannot be reached.
    void reopen();

private:
    // Opens the connection made in the constructor; throws ArchiveError.
    void open();

    ArchiveLocation location_;
    SqlDialect dialect_;
    QString name_;
};

} // namespace limdet
