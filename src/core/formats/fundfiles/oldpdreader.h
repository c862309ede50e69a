#pragma once

#include "model/empldata.h"

#include <QString>
#include <QStringList>

// The fund's legacy individual-information files.

// XML files with the root ФайлТВН (or ЭДТВН) of four document types: ИС СЗВ-4-1, СЗВ-6-1, СЗВ-6-4
// and РСВ-1. Their elements are written without a namespace or in the fund's legacy namespace
// (kFundLegacyNamespace, bound to any prefix). Appends the found rows and returns the messages for
// the user: a refused file or type, or a failure with the file named. The rows appended before a
// failure stay.
QStringList LoadFromOldPD(const QString &fileName, QList<TEmplData> &rows);

// Text files of "ИН41" lines (a person) followed by their "СТАЖ" lines (the periods), quoted fields
// separated by commas, in Windows-1251, CP866 or UTF-8 (decided for the whole file by the marker
// lines). Every period line with a privilege code gives a row. Returns the messages for the user.
QStringList LoadFromTextPD(const QString &fileName, QList<TEmplData> &rows);
