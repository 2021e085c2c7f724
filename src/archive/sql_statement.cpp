/*
 * Runs SQL with bound values through Qt SQL, and runs rows of integers and texts through SQLite's
 * own C API when the connection is SQLite. Every database error becomes a thrown SqlFailure whose
 * message is worded separately for a full disk. SqlStatement gathers values with bind, prepares
 * its query on the first exec that has values, and again() drops the values so the same prepared
 * query runs with new ones. RowStatement prepares a sqlite3_stmt once, binds each row's values in
 * order, then steps and resets it in exec; on other drivers it passes everything to a
 * SqlStatement.
 */
#include "archive/sql_statement.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace limdet {

namespace {

// Compared as text with the driver's native error code in exec, beside SQLite's numeric
// SQLITE_FULL.
const QLatin1String postgresDiskFull("53100"); // SQLSTATE disk_full

// What the database said, in Spanish where the cause is one the user can
// act on.
SqlFailure failure(bool diskFull, const QString& said)
{
    // The driver's own words are kept in parentheses, so the user learns the cause without losing
    // the detail.
    if (diskFull)
        return SqlFailure(QCoreApplication::translate("Archive", "no queda espacio en el disco del archivo del "
                                                                 "laboratorio (%1)")
                              .arg(said));
    return SqlFailure(QCoreApplication::translate("Archive", "la base de datos respondió: %1").arg(said));
}

} // namespace

SqlFailure::~SqlFailure() = default;

SqlStatement::SqlStatement(const QSqlDatabase& database, const QString& sql) : query_(database), sql_(sql)
{
    // Rows are read once, in order, with next(), so the query need not keep earlier rows.
    query_.setForwardOnly(true);
}

// A variant holding a null QString is bound as "" so the driver stores an empty text; a variant
// that is itself null, as bindText and bindInteger make for nullopt, passes through and binds
// NULL.
SqlStatement& SqlStatement::bind(const QVariant& value)
{
    // A text bound here is a text: an empty one is not NULL.
    if (value.typeId() == QMetaType::QString && !value.isNull() && value.toString().isNull()) {
        values_.append(QVariant(QString("")));
        return *this;
    }
    values_.append(value);
    return *this;
}

SqlStatement& SqlStatement::bindText(const std::optional<QString>& text)
{
    // nullopt becomes a null variant typed QString, which bind leaves as it is, so the column gets
    // NULL; a present text, even an empty one, binds as text.
    return bind(text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString)));
}

SqlStatement& SqlStatement::bindInteger(const std::optional<qint64>& number)
{
    // nullopt becomes a null variant typed LongLong, so the column gets NULL.
    return bind(number ? QVariant(*number) : QVariant(QMetaType(QMetaType::LongLong)));
}

SqlStatement& SqlStatement::exec()
{
    bool done = false;
    // Without values the SQL runs unprepared. With values it is prepared at most once, because
    // prepared_ remembers success for later runs after again(); a failed prepare leaves done false
    // and throws below.
    if (values_.isEmpty()) {
        done = query_.exec(sql_);
    } else if (prepared_ || (prepared_ = query_.prepare(sql_))) {
        // Positional binding: values_[i] goes to the i-th placeholder, so bind calls must follow
        // the placeholders' order.
        for (int i = 0; i < values_.size(); ++i)
            query_.bindValue(i, values_[i]);
        done = query_.exec();
    }
    if (!done) {
        const QSqlError error = query_.lastError();
        const QString code = error.nativeErrorCode();
        // Disk full is recognised either by SQLite's SQLITE_FULL written in decimal or by
        // PostgreSQL's SQLSTATE.
        throw failure(code == QString::number(SQLITE_FULL) || code == postgresDiskFull, error.text().trimmed());
    }
    return *this;
}

SqlStatement& SqlStatement::again()
{
    // Only the values go; prepared_ stays true, so the next exec binds into the query already
    // prepared.
    values_.clear();
    return *this;
}

bool SqlStatement::next() { return query_.next(); }

void SqlStatement::finish() { query_.finish(); }

QVariant SqlStatement::value(int column) const { return query_.value(column); }

bool SqlStatement::isNull(int column) const { return query_.isNull(column); }

QString SqlStatement::text(int column) const { return query_.value(column).toString(); }

std::optional<QString> SqlStatement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}

qint64 SqlStatement::integer(int column) const { return query_.value(column).toLongLong(); }

std::optional<qint64> SqlStatement::optionalInteger(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<qint64>(integer(column));
}

sqlite3* nativeSqlite(const QSqlDatabase& database)
{
    // nullptr for any other driver, or when no driver is set, tells RowStatement to fall back to
    // Qt SQL.
    if (database.driverName() != QLatin1String("QSQLITE") || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds a sqlite3* value; constData points at that pointer, which is read out
    // here.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Without a native handle a SqlStatement does all the work. Otherwise the SQL is prepared here,
// once for every row, and a failed prepare throws from the constructor.
RowStatement::RowStatement(const QSqlDatabase& database, const QString& sql) : native_(nativeSqlite(database))
{
    if (!native_) {
        qt_.emplace(database, sql);
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(native_, text.constData(), static_cast<int>(text.size()), &statement_, nullptr) != SQLITE_OK)
        fail();
}

// sqlite3_finalize accepts a null statement, which is the case on the Qt path.
RowStatement::~RowStatement() { sqlite3_finalize(statement_); }

RowStatement& RowStatement::bind(qint64 number)
{
    if (qt_) {
        qt_->bind(number);
        return *this;
    }
    // Pre-increment because SQLite numbers parameters from 1; exec sets column_ back to 0 for the
    // next row.
    if (sqlite3_bind_int64(statement_, ++column_, number) != SQLITE_OK)
        fail();
    return *this;
}

RowStatement& RowStatement::bind(const QString& text)
{
    if (qt_) {
        // A null QString becomes "" so the Qt path, too, binds an empty text instead of NULL.
        qt_->bind(text.isNull() ? QString("") : text);
        return *this;
    }
    // An empty text is bound from "", never from a null pointer (NULL).
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this method
    // returns.
    if (sqlite3_bind_text(statement_, ++column_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail();
    return *this;
}

void RowStatement::exec()
{
    if (qt_) {
        qt_->exec();
        // Drops this row's values so the next binds start a new row on the same prepared query.
        qt_->again();
        return;
    }
    // Set to 0 so the next row's first bind is parameter 1; reset and clear_bindings ready the
    // statement for that row.
    column_ = 0;
    const int stepped = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    if (stepped != SQLITE_DONE && stepped != SQLITE_ROW)
        fail();
}

void RowStatement::fail() const
{
    // Extended error codes keep the primary code in their low 8 bits, so masking with 0xff lets
    // any extended full-disk code match SQLITE_FULL.
    throw failure((sqlite3_extended_errcode(native_) & 0xff) == SQLITE_FULL,
                  QString::fromUtf8(sqlite3_errmsg(native_)));
}

} // namespace limdet
