#include "nameimport/textfile.h"

#include "app/datetext.h"
#include "app/textcodec.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QHash>
#include <QStringDecoder>

namespace {

// The field that begins at pos; pos moves past the field and its delimiter. Reads the line in place:
// a big file is tens of thousands of lines of 22 fields.
QString cutField(QStringView line, qsizetype &pos, QChar delimiter)
{
    const qsizetype n = line.size();
    if (pos >= n) {
        pos = n + 1;
        return QString();
    }
    QStringView field;
    if (line[pos] == QLatin1Char('"')) {
        qsizetype close = pos + 1;
        for (;;) {
            close = line.indexOf(QLatin1Char('"'), close);
            if (close < 0 || close + 1 == n || line[close + 1] == delimiter)
                break;
            ++close;
        }
        if (close < 0) {
            // No closing quote: the rest of the line is the field.
            field = line.mid(pos + 1);
            pos = n + 1;
        } else {
            field = line.mid(pos + 1, close - pos - 1);
            pos = close + 2;
        }
    } else {
        qsizetype d = line.indexOf(delimiter, pos);
        if (d < 0)
            d = n;
        field = line.mid(pos, d - pos);
        pos = d + 1;
    }
    QString r = field.trimmed().toString();
    if (r.contains(QLatin1Char('"')))
        r.replace(QLatin1Char('"'), QLatin1Char('\''));
    return r;
}

} // namespace

QString NextField(QString &line, QChar delimiter)
{
    qsizetype pos = 0;
    QString field = cutField(line, pos, delimiter);
    line.remove(0, std::min(pos, line.size()));
    return field;
}

bool isTextFileLine(const QString &line)
{
    return line.indexOf(QLatin1Char(',')) == 14 && line.count(QLatin1Char(',')) >= 6;
}

namespace {

TextFileRow parseLine(QStringView line, int number)
{
    const QChar comma = QLatin1Char(',');
    qsizetype pos = 0;
    QString f[18]; // fields 1 to 18
    for (QString &field : f)
        field = cutField(line, pos, comma);
    QString address = f[17];
    QString birth = cutField(line, pos, comma);
    if (!birth.isEmpty() && !DateText::isValid(birth)) {
        // An address with a comma in it ran into the birth-date field. When the address was
        // quoted with quotes inside ("ул. "Красная", д.1"), the quote before the comma ended the
        // field and the closing quote trails the rest: both come back as apostrophes. An unquoted
        // address loses nothing.
        if (birth.endsWith(QLatin1Char('\'')))
            address += QStringLiteral("',") + birth.chopped(1);
        else
            address += comma + birth;
        birth = cutField(line, pos, comma);
    }
    QString fired = cutField(line, pos, comma);
    if (fired != QLatin1String("+"))
        fired.clear();
    const QString serviceBase = cutField(line, pos, comma);
    const QString terrCond = cutField(line, pos, comma);

    QString codes = f[8];
    QString code = NextField(codes, QLatin1Char(' '));
    QString addCode = codes.trimmed();
    if (code.isEmpty() && !addCode.isEmpty())
        std::swap(code, addCode);

    TextFileRow r;
    r.line = number;
    r.subdivNum = f[6];
    r.sectionName = f[7];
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
    for (QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!(line.indexOf(QLatin1Char(',')) == 14 && line.count(QLatin1Char(',')) >= 6)) {
            result.error = kTextFileLayoutError;
            result.errorLine = number;
            result.errorText = line.toString();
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

namespace {

// The file cannot carry a double quote (it becomes an apostrophe), so a section written with quotes
// matches the same name with apostrophes.
QString subdivKey(const QString &num, const QString &section)
{
    return num + QChar(0) + QString(section).replace(QLatin1Char('"'), QLatin1Char('\'')).toLower();
}

} // namespace

TextRowAssigner::TextRowAssigner(QList<TNameListOnSubdiv> &subdivs) : fSubdivs(subdivs)
{
    for (qsizetype i = 0; i < subdivs.size(); ++i)
        fByKey[subdivKey(subdivs[i].SubdivNum, subdivs[i].SectionName)].append(i);
}

int TextRowAssigner::assign(const TextFileRow &r)
{
    if (r.subdivNum.isEmpty())
        return 0;
    const auto it = fByKey.constFind(subdivKey(r.subdivNum, r.sectionName));
    if (it == fByKey.constEnd())
        return 0;
    for (qsizetype i : it.value())
        fSubdivs[i].AddEmployee(r.data());
    return int(it.value().size());
}

int assignTextRows(const QList<TextFileRow> &rows, QList<TNameListOnSubdiv> &subdivs, QList<FoundRow> &found,
                   QList<qsizetype> *unmatched)
{
    // Subdivisions by number and section, so that a big file does not search the list per row.
    TextRowAssigner assigner(subdivs);
    int assigned = 0;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const int to = assigner.assign(rows[n]);
        if (to == 0) {
            found.append(rows[n].found);
            if (unmatched)
                unmatched->append(n);
        }
        assigned += to;
    }
    return assigned;
}
