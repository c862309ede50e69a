#include "nameimport/textfile.h"

#include "app/datetext.h"
#include "app/textcodec.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QHash>
#include <QStringDecoder>

QString NextField(QString &line, QChar delimiter)
{
    QString field;
    if (line.startsWith(QLatin1Char('"'))) {
        qsizetype close = 1;
        for (;;) {
            close = line.indexOf(QLatin1Char('"'), close);
            if (close < 0 || close + 1 == line.size() || line[close + 1] == delimiter)
                break;
            ++close;
        }
        if (close < 0) {
            // No closing quote: the rest of the line is the field.
            field = line.mid(1);
            line.clear();
        } else {
            field = line.mid(1, close - 1);
            line.remove(0, close + 2);
        }
    } else {
        const qsizetype d = line.indexOf(delimiter);
        if (d < 0) {
            field = line;
            line.clear();
        } else {
            field = line.left(d);
            line.remove(0, d + 1);
        }
    }
    field.replace(QLatin1Char('"'), QLatin1Char('\''));
    return field.trimmed();
}

bool isTextFileLine(const QString &line)
{
    return line.indexOf(QLatin1Char(',')) == 14 && line.count(QLatin1Char(',')) >= 6;
}

namespace {

TextFileRow parseLine(QString line, int number)
{
    const QChar comma = QLatin1Char(',');
    QStringList f; // fields 1 to 18
    f.reserve(18);
    for (int i = 0; i < 18; ++i)
        f << NextField(line, comma);
    QString address = f[17];
    QString birth = NextField(line, comma);
    if (!birth.isEmpty() && !DateText::isValid(birth)) {
        // An address with a comma in it ran into the birth-date field. When the address was
        // quoted with quotes inside ("ул. "Красная", д.1"), the quote before the comma ended the
        // field and the closing quote trails the rest: both come back as apostrophes. An unquoted
        // address loses nothing.
        if (birth.endsWith(QLatin1Char('\'')))
            address += QStringLiteral("',") + birth.chopped(1);
        else
            address += comma + birth;
        birth = NextField(line, comma);
    }
    QString fired = NextField(line, comma);
    if (fired != QLatin1String("+"))
        fired.clear();
    const QString serviceBase = NextField(line, comma);
    const QString terrCond = NextField(line, comma);

    QString codes = f[8];
    QString code = NextField(codes, QLatin1Char(' '));
    QString addCode = codes.trimmed();
    if (code.isEmpty() && !addCode.isEmpty())
        std::swap(code, addCode);

    TextFileRow r;
    r.line = number;
    r.subdivNum = f[6];
    r.sectionName = f[7];
    r.data = TEmplData::From(f[0], f[1], f[2], f[3], code, addCode, f[4], f[5], f[9], f[12], f[10], f[13], f[14], f[15],
                             f[16], QString(), f[11], address, birth, fired, serviceBase, terrCond);
    FoundRow &o = r.found;
    o = emptyFoundRow();
    namespace C = FoundCol;
    o[C::InsNum] = f[0];
    o[C::Surname] = f[1];
    o[C::Name] = f[2];
    o[C::Patronymic] = f[3];
    o[C::Code] = code;
    o[C::Start] = f[4];
    o[C::Finish] = f[5];
    o[C::ListCode] = f[9];
    o[C::AddCode] = addCode;
    o[C::Rate] = f[12];
    o[C::Profession] = f[10];
    o[C::MonthsOrHours] = f[13];
    o[C::DaysOrMinutes] = f[14];
    o[C::PensionDate] = f[15];
    o[C::Comment] = f[16];
    o[C::TerrCond] = terrCond;
    o[C::UtClass] = f[11];
    o[C::Address] = address;
    o[C::BirthDate] = birth;
    o[C::Fired] = fired;
    o[C::ServiceBase] = serviceBase;
    return r;
}

} // namespace

TextFileRead parseNameListText(const QString &text)
{
    TextFileRead result;
    int number = 0;
    for (QStringView raw : QStringTokenizer(text, QLatin1Char('\n'))) {
        ++number;
        QString line = raw.toString();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!isTextFileLine(line)) {
            result.error = kTextFileLayoutError;
            result.errorLine = number;
            result.errorText = line;
            break;
        }
        result.rows.append(parseLine(line, number));
    }
    return result;
}

TextFileRead readNameListText(const QString &fileName)
{
    QByteArray bytes;
    QList<Xml::Message> errors;
    if (!Xml::readFile(fileName, bytes, errors)) {
        TextFileRead r;
        r.error = Xml::messagesText(errors);
        return r;
    }
    return parseNameListText(decodeUtf8Or1251(bytes));
}

int assignTextRows(const QList<TextFileRow> &rows, QList<TNameListOnSubdiv> &subdivs, QList<FoundRow> &found,
                   QList<qsizetype> *unmatched)
{
    // Subdivisions by number and section, so that a big file does not search the list per row.
    QHash<QString, QList<qsizetype>> byKey;
    // The file cannot carry a double quote (it becomes an apostrophe), so a section written with
    // quotes matches the same name with apostrophes.
    auto key = [](const QString &num, const QString &section) {
        return num + QChar(0) + QString(section).replace(QLatin1Char('"'), QLatin1Char('\'')).toLower();
    };
    for (qsizetype i = 0; i < subdivs.size(); ++i)
        byKey[key(subdivs[i].SubdivNum, subdivs[i].SectionName)].append(i);
    int assigned = 0;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const TextFileRow &r = rows[n];
        const auto it = r.subdivNum.isEmpty() ? byKey.constEnd() : byKey.constFind(key(r.subdivNum, r.sectionName));
        if (it == byKey.constEnd()) {
            found.append(r.found);
            if (unmatched)
                unmatched->append(n);
            continue;
        }
        for (qsizetype i : it.value()) {
            subdivs[i].AddEmployee(r.data);
            ++assigned;
        }
    }
    return assigned;
}
