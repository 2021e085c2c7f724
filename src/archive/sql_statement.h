// One SQL statement: its values are always bound, never pasted into the
// text. Any failure of the database is thrown as a SqlFailure.
#pragma once

#include "archive/archive_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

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

} // namespace limdet
