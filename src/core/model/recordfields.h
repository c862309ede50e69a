#pragma once

#include "model/records.h"

#include <QString>
#include <QStringView>

#include <span>

// What a text field of a record holds; the readers check and the stores convert by it.
enum class FieldKind {
    Text,        // free text
    Code,        // a value of a code list (list position, tariff, class, basis)
    Date,        // DD.MM.YYYY or empty
    Number,      // a decimal number or empty
    WholeNumber, // a whole number or empty
};

// One text field of a record: its column in the database, its key in the list JSON (nullptr where
// the field is no flat member there, such as the dates inside "period"), its variable in the rows of
// the printed list and name list (nullptr where the form shows it otherwise or not at all; a date is
// printed blank for the empty mask), its caption for the user, its kind and where it is in the record.
template <class Record> struct RecordField {
    const char *db;
    const char *json;
    const char *report;
    const char16_t *caption;
    FieldKind kind;
    QString &(*at)(Record &);
    // The database keeps the value as a date: NULL when empty, else DD.MM.YYYY.
    bool dbDate = false;
    // The database keeps an empty value as NULL rather than as an empty text.
    bool dbNullWhenEmpty = false;

    const QString &value(const Record &r) const { return at(const_cast<Record &>(r)); }
    QStringView captionText() const { return QStringView(caption); }
};

// The text fields of each record, in the order the program reports them to the user. Keys, basis
// codes and the dismissal mark are no text fields and are handled where they mean something.
std::span<const RecordField<TListPosition>> positionFields();
std::span<const RecordField<TWorkPeriod>> workPeriodFields();
std::span<const RecordField<TEmployee>> employeeFields();
