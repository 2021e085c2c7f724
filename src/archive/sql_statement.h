// One SQL statement: its values are always bound, never pasted into the
// text. Any failure of the database is thrown as a SqlFailure.
#pragma once

#include "archive/archive_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace limdet {

// The database refused or did not complete a statement; the message names
// what the driver said.
class SqlFailure : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
    ~SqlFailure() override;
};

class SqlStatement {
public:
    SqlStatement(const QSqlDatabase& database, const QString& sql);
    SqlStatement& bind(const QVariant& value);
    SqlStatement& bindText(const std::optional<QString>& text);
    SqlStatement& bindInteger(const std::optional<qint64>& number);
    // Runs the statement (prepared when it has values); the rows are read
    // with next() and the value accessors.
    SqlStatement& exec();
    // The values bound so far dropped, to run the statement again with
    // others: it is prepared once for all its runs.
    SqlStatement& again();
    bool next();
    // Done with the rows: another statement may run (PostgreSQL reads one at a time).
    void finish();
    QVariant value(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    std::optional<qint64> optionalInteger(int column) const;

private:
    QSqlQuery query_;
    QString sql_;
    QVariantList values_;
    bool prepared_ = false;
};

// The SQLite connection under a Qt one, or none (another driver).
sqlite3* nativeSqlite(const QSqlDatabase& database);

// One statement run for many rows, each of integers and texts (an empty
// text is not NULL): on SQLite through its own C API, prepared once and
// each row bound and stepped (Qt SQL spends several times SQLite's own
// work on a row); through Qt SQL on another database. Any failure is
// thrown as a SqlFailure.
class RowStatement {
public:
    RowStatement(const QSqlDatabase& database, const QString& sql);
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;
    RowStatement& bind(qint64 number);
    RowStatement& bind(const QString& text);
    // Runs the row bound so far; the next bind starts another.
    void exec();

private:
    [[noreturn]] void fail() const;

    sqlite3* native_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int column_ = 0;
    std::optional<SqlStatement> qt_;
};

} // namespace limdet
