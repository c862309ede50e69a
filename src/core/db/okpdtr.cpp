#include "db/okpdtr.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "app/programfolder.h"
#include "app/textcodec.h"
#include "db/database.h"
#include "db/schema.h"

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
    QStringList fields;
    QString cur;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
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
    if (quoted)
        return std::nullopt;
    fields << cur;
    return fields;
}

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

// The lines of the file as text. The encoding is decided for the whole file: UTF-8 when every
// line is, else Windows-1251; a file with lines of both kinds (a line pasted from another file)
// would come out garbled either way and is refused.
QStringList decodeLines(const QByteArray &bytes, const QString &fileName)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QList<QByteArray> raw = data.split('\n');
    QStringList lines;
    lines.reserve(raw.size());
    if (isUtf8(data)) {
        for (const QByteArray &l : raw)
            lines << QString::fromUtf8(l);
        return lines;
    }
    qsizetype utf8Line = -1, otherLine = -1;
    for (qsizetype n = 0; n < raw.size() && (utf8Line < 0 || otherLine < 0); ++n) {
        if (isAscii(raw[n]))
            continue;
        qsizetype &first = isUtf8(raw[n]) ? utf8Line : otherLine;
        if (first < 0)
            first = n;
    }
    if (utf8Line >= 0 && otherLine >= 0)
        throw SomratError(QStringLiteral("Файл %1 записан в разных кодировках: строка %2 в UTF-8, строка %3 — нет "
                                         "(Windows-1251?). Сохраните весь файл в одной кодировке. Классификатор не "
                                         "изменен.")
                              .arg(fileName)
                              .arg(utf8Line + 1)
                              .arg(otherLine + 1));
    for (const QByteArray &l : raw)
        lines << decodeWindows1251(l);
    return lines;
}
} // namespace

QList<Entry> parseCsv(const QByteArray &bytes, const QString &fileName)
{
    const QStringList lines = decodeLines(bytes, fileName);
    QList<Entry> entries;
    QHash<QString, qsizetype> lineOfCode;
    bool first = true;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const auto where = QStringLiteral("Строка %1 файла %2: ").arg(n + 1).arg(fileName);
        const auto fields = splitLine(line);
        if (!fields || fields->size() != 2)
            throw SomratError(where + QStringLiteral("ожидается «код;наименование», прочитано «") + line +
                              QStringLiteral("». Классификатор не изменен."));
        const QString kod = fields->at(0).trimmed();
        const QString name = fields->at(1).trimmed();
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
            throw SomratError(where + QStringLiteral("код профессии %1 уже был в строке %2. Классификатор не изменен.")
                                          .arg(kod)
                                          .arg(*it + 1));
        lineOfCode.insert(kod, n);
        entries.append({kod, name});
    }
    if (entries.isEmpty())
        throw SomratError(QStringLiteral("В файле ") + fileName +
                          QStringLiteral(" нет ни одной профессии. Классификатор не изменен."));
    return entries;
}

QList<Entry> readCsv(const QString &fileName)
{
    QByteArray bytes;
    QString error;
    if (!BoundedFile::read(fileName, BoundedFile::kClassifierLimit, bytes, error))
        throw SomratError(error);
    return parseCsv(bytes, fileName);
}

void writeDatabase(const QString &path, const QList<Entry> &entries)
{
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
        ins = QSqlQuery();
        t.commit();
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part);
        throw SomratError(QStringLiteral("Не удалось записать файл ") + path);
    }
}

QString sourceCsv()
{
    const QString csv = dataFile(QStringLiteral("okpdtr.csv"));
    return QFileInfo(csv).isFile() ? csv : QString();
}

} // namespace Okpdtr
