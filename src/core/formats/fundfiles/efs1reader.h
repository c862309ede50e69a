#pragma once

#include "model/empldata.h"

#include <QString>

// The fund's namespace base: scheme and host of its schema addresses, as its files declare them.
inline const QString kFundNamespaceBase = QStringLiteral("http://пф.рф");
// The namespace of the fund's legacy individual-information files (root ФайлТВН): the bare address.
inline const QString kFundLegacyNamespace = kFundNamespaceBase;

// Reads an ЕФС-1 file (format of 2022-09-22 and its later revisions, whose namespaces are found by
// their families whatever their prefixes and dates) and appends its found rows: one row per work
// period that carries a privilege code or the rural mark "СЕЛО". A file that cannot be read, a
// value that does not convert, and an element of a row in a namespace of no known family throw
// SomratError; the rows appended before stay.
void LoadFromEfs1(const QString &fileName, QList<TEmplData> &rows);
