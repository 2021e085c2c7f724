#include "archive/sql_statement.h"

#include <QCoreApplication>
#include <QSqlError>

namespace limdet {

SqlFailure::~SqlFailure() = default;

SqlStatement::SqlStatement(const QSqlDatabase& database, const QString& sql) : query_(database), sql_(sql)
{
    query_.setForwardOnly(true);
}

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
    return bind(text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString)));
}

SqlStatement& SqlStatement::bindInteger(const std::optional<qint64>& number)
{
    return bind(number ? QVariant(*number) : QVariant(QMetaType(QMetaType::LongLong)));
}

SqlStatement& SqlStatement::exec()
{
    bool done = false;
    if (values_.isEmpty()) {
        done = query_.exec(sql_);
    } else if (prepared_ || (prepared_ = query_.prepare(sql_))) {
        for (int i = 0; i < values_.size(); ++i)
            query_.bindValue(i, values_[i]);
        done = query_.exec();
    }
    if (!done)
        throw SqlFailure(QCoreApplication::translate("Archive", "la base de datos respondió: %1")
                             .arg(query_.lastError().text().trimmed()));
    return *this;
}

SqlStatement& SqlStatement::again()
{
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

} // namespace limdet
