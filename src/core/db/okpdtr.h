#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

// The classifier of professions: "okpdtr.csv" (code;name per line) and the database "classif.db"
// built from it.
namespace Okpdtr {

struct Entry {
    QString kod;
    QString name;
};

// Reads code;name lines in UTF-8 or Windows-1251 (detected) one at a time; a line ends at CR LF,
// LF or a lone CR, and zero characters are dropped. A first line that names the columns is skipped,
// blank lines too; a field may be quoted ("a;b" or "a ""b"""). Throws SomratError naming the file
// and the line for a malformed line (not two fields, an empty field, a code that is not digits, a
// field longer than BoundedFile::kValueLimit characters — named, its value not shown) and for a
// file without entries. The device must be seekable.
QList<Entry> parseCsv(QIODevice &input, const QString &fileName);
QList<Entry> parseCsv(const QByteArray &bytes, const QString &fileName);
QList<Entry> readCsv(const QString &fileName);

// Writes the entries into a new classifier database and puts it in place of `path` in one step;
// the old file stays when anything fails. Throws SomratError.
void writeDatabase(const QString &path, const QList<Entry> &entries);

// The CSV that a missing "classif.db" is built from: "okpdtr.csv" of the program folder, else the
// one installed with the program. Empty when there is none.
QString sourceCsv();

} // namespace Okpdtr
