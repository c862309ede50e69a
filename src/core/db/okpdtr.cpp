/*
 * Turns the classifier CSV into a list of code/name entries and writes them into a fresh
 * classifier database. parseCsv first decides the encoding for the whole file from its non-ASCII
 * lines. It then reads the file line by line, splits each line at semicolons outside quotes and
 * skips one header line and any blank lines. Any malformed line, bad code or repeated code raises
 * a SomratError saying the classifier is unchanged. writeDatabase builds the database in a ".new"
 * file inside one transaction and renames it over the target only after the commit; readCsv and
 * the byte-array overload only supply the device.
 */
#include "db/okpdtr.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "app/platform.h"
#include "app/programfolder.h"
#include "app/textlines.h"
#include "db/database.h"
#include "db/schema.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <cstdio>
#include <optional>

namespace Okpdtr {

namespace {

// Splits one line at ";" outside double quotes. Nothing for an unterminated quote.
std::optional<QStringList> splitLine(const QString &line)
{
    // Example: `"a;b";c` gives ["a;b", "c"] because the semicolon inside quotes is kept. `"a
    // ""b"""` gives `a "b"`, and a line without any semicolon gives one field.
    QStringList fields;
    QString cur;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote stands for one quote character; the second quote
                // is consumed.
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !wasQuoted) {
            cur.clear();
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << cur;
            cur.clear();
            wasQuoted = false;
        } else {
            cur += c;
        }
    }
    // A quote still open at the end of the line yields nothing, and lineFields then refuses the
    // line as malformed.
    if (quoted)
        return std::nullopt;
    fields << cur;
    return fields;
}

// Exactly five characters, each from ASCII '0' to '9'. "012345" and "1234a" fail, and so do digits
// of other scripts, which QChar::isDigit would accept.
bool isCode(const QString &s)
{
    if (s.size() != 5)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

namespace {
// Lines made only of ASCII bytes read the same in both encodings, so they say nothing about which
// encoding the file uses.
bool isAscii(const QByteArray &line)
{
    for (const char c : line)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

bool isUtf8(const QByteArray &line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line); // the decoding happens on conversion to QString
    return !utf8.hasError();
}

// The encoding is decided for the whole file: UTF-8 when every line is, else Windows-1251; a file
// with lines of both kinds (a line pasted from another file) would come out garbled either way and
// is refused. Leaves the lines at the start; true for UTF-8.
bool fileIsUtf8(TextLines &lines, const QString &fileName)
{
    // When the TextLines reader already reports UTF-8, no line is inspected and nothing needs
    // rewinding.
    if (lines.isUtf8())
        return true;
    qint64 utf8Line = -1, otherLine = -1;
    QByteArray raw;
    while ((utf8Line < 0 || otherLine < 0) && lines.next(raw)) {
        if (isAscii(raw))
            continue;
        qint64 &first = isUtf8(raw) ? utf8Line : otherLine;
        if (first < 0)
            first = lines.number();
    }
    if (utf8Line >= 0 && otherLine >= 0)
        throw SomratError(QStringLiteral("Файл %1 записан в разных кодировках: строка %2 в UTF-8, строка %3 — нет "
                                         "(Windows-1251?). Сохраните весь файл в одной кодировке. Классификатор не "
                                         "изменен.")
                              .arg(fileName)
                              .arg(utf8Line)
                              .arg(otherLine));
    // Puts the reader back at the first line so that parseCsv parses the file from its start.
    lines.rewind();
    return false;
}

// The two fields of a line, checked; the line is named in every refusal (its text only when it is
// short enough to show).
std::pair<QString, QString> lineFields(const QString &line, const TextLines &lines, const QString &fileName)
{
    // Used only for the field-count refusal; the other refusals build their own text.
    const auto where = QStringLiteral("Строка %1 файла %2: ").arg(lines.number()).arg(fileName);
    const auto fields = splitLine(line);
    // Field lengths are checked first, so a line with an overlong code or name gets that message
    // even when it was also cut or has the wrong number of fields. Only the first two fields are
    // measured.
    if (fields)
        for (qsizetype i = 0; i < fields->size() && i < 2; ++i)
            if (fields->at(i).trimmed().size() > BoundedFile::kValueLimit)
                throw SomratError(
                    BoundedFile::valueTooLong(fileName, lines.number(),
                                              i == 0 ? QStringLiteral("код") : QStringLiteral("наименование"),
                                              BoundedFile::kValueLimit) +
                    QStringLiteral(". Классификатор не изменен."));
    // The reader cut this line at its length limit, so the line is refused with that limit named.
    if (lines.cut())
        throw SomratError(BoundedFile::lineTooLong(fileName, lines.number(), lines.lineLimit()) +
                          QStringLiteral(". Классификатор не изменен."));
    // At most 300 characters of the line are quoted back, followed by an ellipsis when it was
    // longer.
    if (!fields || fields->size() != 2)
        throw SomratError(where + QStringLiteral("ожидается «код;наименование», прочитано «") +
                          (line.size() > 300 ? line.left(300) + QChar(0x2026) : line) +
                          QStringLiteral("». Классификатор не изменен."));
    return {fields->at(0).trimmed(), fields->at(1).trimmed()};
}
} // namespace

QList<Entry> parseCsv(QIODevice &input, const QString &fileName)
{
    // Classifier lines are short: a line of megabytes is refused by its first bytes.
    TextLines lines(input, 64 * 1024);
    // The encoding is fixed before any line is parsed, so every line is decoded the same way.
    const bool utf8 = fileIsUtf8(lines, fileName);
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    QList<Entry> entries;
    QHash<QString, qint64> lineOfCode;
    bool first = true;
    QByteArray raw;
    while (lines.next(raw)) {
        // When the Windows-1251 decoder is unavailable, lines are decoded as UTF-8 instead.
        const QString line = utf8 || !cp1251.isValid() ? QString::fromUtf8(raw) : cp1251.decode(raw);
        // A blank line is skipped only if it was read whole; a cut line goes on to lineFields,
        // which refuses it.
        if (line.trimmed().isEmpty() && !lines.cut())
            continue;
        const auto where = QStringLiteral("Строка %1 файла %2: ").arg(lines.number()).arg(fileName);
        const auto [kod, name] = lineFields(line, lines, fileName);
        // Only the first non-blank line can be a header, and only when its code is non-empty and
        // does not start with a digit. For example, "Код;Наименование" there is skipped, but
        // "ABCDE;x" on a later line is refused as a bad code.
        const bool header = first && !kod.isEmpty() && !kod.front().isDigit();
        first = false;
        if (header)
            continue;
        if (!isCode(kod))
            throw SomratError(where + QStringLiteral("код профессии «") + kod +
                              QStringLiteral("» должен состоять из пяти цифр. Классификатор не изменен."));
        if (name.isEmpty())
            throw SomratError(where + QStringLiteral("нет наименования профессии. Классификатор не изменен."));
        if (const auto it = lineOfCode.constFind(kod); it != lineOfCode.constEnd())
            throw SomratError(
                where +
                QStringLiteral("код профессии %1 уже был в строке %2. Классификатор не изменен.").arg(kod).arg(*it));
        lineOfCode.insert(kod, lines.number());
        entries.append({kod, name});
    }
    // The loop ends both at the end of input and on a read error; failed() tells the two apart.
    if (lines.failed())
        throw SomratError(QStringLiteral("Не удается прочитать файл ") + fileName +
                          QStringLiteral(". Классификатор не изменен."));
    // A file holding only a header and blank lines ends here.
    if (entries.isEmpty())
        throw SomratError(QStringLiteral("В файле ") + fileName +
                          QStringLiteral(" нет ни одной профессии. Классификатор не изменен."));
    return entries;
}

QList<Entry> parseCsv(const QByteArray &bytes, const QString &fileName)
{
    // A read-only QBuffer is seekable, which parseCsv requires of its device.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return parseCsv(buffer, fileName);
}

QList<Entry> readCsv(const QString &fileName)
{
    QFile file;
    QString error;
    // BoundedFile::open enforces kClassifierLimit and fills in the error text that becomes the
    // exception.
    if (!BoundedFile::open(file, fileName, BoundedFile::kClassifierLimit, error))
        throw SomratError(error);
    return parseCsv(file, fileName);
}

void writeDatabase(const QString &path, const QList<Entry> &entries)
{
    // The database is built aside under ".new", and a leftover from an earlier failed run is
    // removed first.
    const QString part = path + QStringLiteral(".new");
    QFile::remove(part);
    try {
        DbFileConnection c(part);
        DbWriteTransaction t(c.db());
        for (const QString &sql : Schema::classifCreateStatements())
            dbExec(c.db(), sql);
        QSqlQuery ins = dbPrepare(QStringLiteral("INSERT INTO OKPDTR (kod, name) VALUES (?, ?)"), c.db());
        for (const Entry &e : entries)
            dbRun(ins, {e.kod, e.name});
        // The prepared insert is released before the commit, and before the connection closes at
        // the end of the block.
        ins = QSqlQuery();
        t.commit();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // The rename's own error text is not used; the message names the target path only.
    if (QString error; !renameReplacing(part, path, error)) {
        QFile::remove(part);
        throw SomratError(QStringLiteral("Не удалось записать файл ") + path);
    }
}

QString sourceCsv()
{
    const QString csv = dataFile(QStringLiteral("okpdtr.csv"));
    // Empty when the path is not a regular file; a folder with that name also gives an empty
    // result.
    return QFileInfo(csv).isFile() ? csv : QString();
}

} // namespace Okpdtr
