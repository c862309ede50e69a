#pragma once

#include "model/recordfields.h"

#include <QString>
#include <QVariant>

// Texts of the records as the database keeps them. Every value comes back ready to bind: a NULL
// is a null QVariant, numbers are numbers, anything else a text.
namespace StoredText {

// NULL.
QVariant null();
// A text as it stands; a missing text is stored as an empty one (a null QString would bind NULL).
inline QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// A date text into one of the text date columns: the empty date mask of an entry field is stored as
// an empty text, so the queries that test for an empty date see it as one.
QVariant dateText(const QString &s);
// Text into one of the date columns that hold real dates (attestation dates): empty stores NULL, a
// date is stored as DD.MM.YYYY, anything else is refused (SomratError) as the column would refuse it.
QVariant dateOrNull(const QString &s);
// A decimal number, NULL when empty; anything else is refused (SomratError).
QVariant numberOrNull(const QString &s);
// A whole number, NULL when empty; anything else is refused (SomratError).
QVariant integerOrNull(const QString &s);

// A text field's value by its kind and whether its column holds real dates. Inline: a whole list
// asks it for every field of every row.
inline QVariant field(const QString &v, FieldKind kind, bool dbDate)
{
    if (dbDate)
        return dateOrNull(v);
    switch (kind) {
    case FieldKind::Number: return numberOrNull(v);
    case FieldKind::WholeNumber: return integerOrNull(v);
    case FieldKind::Date: return dateText(v);
    case FieldKind::Text:
    case FieldKind::Code: break;
    }
    return text(v);
}

// A text field of a record as the field asks the database to keep it, an empty value as NULL where
// the field says so.
template <class Record> QVariant field(const RecordField<Record> &f, const Record &r)
{
    const QString &v = f.value(r);
    if (f.dbNullWhenEmpty && v.isEmpty())
        return null();
    return field(v, f.kind, f.dbDate);
}

} // namespace StoredText
