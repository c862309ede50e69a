#pragma once

#include "db/bulkstatement.h"
#include "model/recordfields.h"

#include <QString>
#include <QStringList>

#include <span>

// The database columns of a record's text fields, walked in the order of its field table.

// The column names.
template <class Record> QStringList fieldColumns(std::span<const RecordField<Record>> fields)
{
    QStringList cols;
    for (const auto &f : fields)
        cols << QString::fromLatin1(f.db);
    return cols;
}

// "alias.column, alias.column, ..." for a select list.
template <class Record> QString fieldSelectList(std::span<const RecordField<Record>> fields, const QString &alias)
{
    QStringList cols;
    for (const auto &f : fields)
        cols << alias + QLatin1Char('.') + QString::fromLatin1(f.db);
    return cols.join(QStringLiteral(", "));
}

// Reads the fields from the columns of the current row that start at `first`, in table order.
template <class Record>
void readFields(const BulkStatement &q, int first, std::span<const RecordField<Record>> fields, Record &r)
{
    for (const auto &f : fields)
        f.at(r) = q.textAt(first++);
}
