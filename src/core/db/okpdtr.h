#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The classifier of professions: "okpdtr.csv" (code;name per line) and the database "classif.db"
// built from it.
namespace Okpdtr {

struct Entry {
    QString kod;
    QString name;
};

// Reads code;name lines in UTF-8 or Windows-1251 (detected). A first line that names the columns
// is skipped, blank lines too; a field may be quoted ("a;b" or "a ""b"""). Throws SomratError naming
// the file and the line for a malformed line (not two fields, an empty field, a code that is not
// digits) and for a file without entries.
QList<Entry> parseCsv(const QByteArray &bytes, const QString &fileName);
QList<Entry> readCsv(const QString &fileName);

// Writes the entries into a new classifier database and puts it in place of `path` in one step;
// the old file stays when anything fails. Throws SomratError.
void writeDatabase(const QString &path, const QList<Entry> &entries);

// The CSV that a missing "classif.db" is built from: "okpdtr.csv" of the program folder, else the
// one installed with the program. Empty when there is none.
QString sourceCsv();

} // namespace Okpdtr
