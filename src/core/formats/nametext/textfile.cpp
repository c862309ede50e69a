#include "formats/nametext/textfile.h"

#include "app/boundedfile.h"
#include "app/datetext.h"
#include "app/textcodec.h"
#include "app/textlines.h"
#include "model/namerowcheck.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// The field that begins at pos (see cutQuotedField), quotes inside it made apostrophes; pos moves past
// the field and its delimiter. Reads the line in place: a big file is tens of thousands of lines of
// 22 fields. When the field's text equals `same` (the same field of the line before, say), `same` is
// handed back shared rather than copied: codes, professions and dates repeat from line to line.
QString cutField(QStringView line, qsizetype &pos, QChar delimiter, const QString &same = QString(),
                 bool *unclosed = nullptr)
{
    const QStringView field = cutQuotedField(line, pos, delimiter, unclosed);
    bool quote = false;
    for (const QChar c : field)
        quote = quote || c == QLatin1Char('"');
    if (!quote)
        return field == same ? same : field.toString();
    QString r = field.toString();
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
    // The first comma ends the 14-character insurance number, and at least six follow in all:
    // reading stops at the sixth.
    if (line.indexOf(QLatin1Char(',')) != 14)
        return false;
    int commas = 1;
    for (qsizetype i = 15; i < line.size() && commas < 6; ++i)
        commas += line[i] == QLatin1Char(',');
    return commas >= 6;
}

namespace {

// The fields of a line in the order of the layout, as the user manual names them.
const QString kFieldNames[] = {QStringLiteral("Страховой номер"),
                               QStringLiteral("Фамилия"),
                               QStringLiteral("Имя"),
                               QStringLiteral("Отчество"),
                               QStringLiteral("Дата начала периода"),
                               QStringLiteral("Дата окончания периода"),
                               QStringLiteral("Номер подразделения"),
                               QStringLiteral("Участок"),
                               QStringLiteral("Коды оснований льготы"),
                               QStringLiteral("Код позиции по спискам 1 и 2"),
                               QStringLiteral("Профессия"),
                               QStringLiteral("Класс условий труда"),
                               QStringLiteral("Ставка"),
                               QStringLiteral("Месяцев или часов"),
                               QStringLiteral("Дней или минут"),
                               QStringLiteral("Дата выхода на пенсию"),
                               QStringLiteral("Примечание"),
                               QStringLiteral("Адрес"),
                               QStringLiteral("Дата рождения"),
                               QStringLiteral("Увольнение в следующем периоде"),
                               QStringLiteral("Основание исчисления стажа"),
                               QStringLiteral("Территориальные условия")};
enum { kAddressField = 17, kBirthField = 18 };

// Cuts the fields of a line one after another and remembers the first that is longer than a value
// may be. A field equal to the same field of the line before shares its text (`previous`, kept by
// the reader from line to line).
class FieldCutter {
public:
    FieldCutter(QStringView line, QString *previous) : fLine(line), fPrevious(previous) {}

    // The next field, field `index` of the layout.
    QString next(int index)
    {
        QString v = take(index);
        check(v, index);
        return v;
    }
    // The next field, checked by the caller.
    QString take(int index)
    {
        QString &previous = fPrevious[index];
        bool unclosed = false;
        previous = cutField(fLine, fPos, QLatin1Char(','), previous, &unclosed);
        if (unclosed && fUnclosed < 0)
            fUnclosed = index;
        return previous;
    }
    void check(const QString &value, int index)
    {
        if (fTooLong < 0 && value.size() > BoundedFile::kValueLimit)
            fTooLong = index;
    }
    // The index of the first field over the limit, -1 when none.
    int tooLong() const { return fTooLong; }
    // The index of the field whose opening quote nothing closed, -1 when none.
    int unclosed() const { return fUnclosed; }

private:
    QStringView fLine;
    QString *fPrevious;
    qsizetype fPos = 0;
    int fTooLong = -1;
    int fUnclosed = -1;
};

constexpr int kFieldCount = int(std::size(kFieldNames));
// The reader also remembers the two codes of the basis field of the line before.
enum { kCodeSlot = kFieldCount, kAddCodeSlot, kRememberedCount };

// What parseLine found wrong with the line's shape.
struct LineFaults {
    int tooLong = -1;  // the first field over the limit
    int unclosed = -1; // the field whose opening quote is never closed
};

TextFileRow parseLine(QStringView line, int number, QString *previous, LineFaults &faults)
{
    const QChar comma = QLatin1Char(',');
    FieldCutter cut(line, previous);
    QString f[18]; // fields 1 to 18
    for (int i = 0; i < 18; ++i)
        f[i] = cut.next(i);
    QString address = std::move(f[17]);
    QString birth = cut.take(kBirthField);
    if (birth.isEmpty() || DateText::isValid(birth)) {
        cut.check(birth, kBirthField);
    } else {
        // An address with a comma in it ran into the birth-date field. When the address was
        // quoted with quotes inside ("ул. "Красная", д.1"), the quote before the comma ended the
        // field and the closing quote trails the rest: both come back as apostrophes. An unquoted
        // address loses nothing.
        if (birth.endsWith(QLatin1Char('\'')))
            address += QStringLiteral("',") + birth.chopped(1);
        else
            address += comma + birth;
        cut.check(address, kAddressField);
        birth = cut.next(kBirthField);
    }
    QString fired = cut.next(19);
    if (fired != QLatin1String("+"))
        fired.clear();
    const QString serviceBase = cut.next(20);
    const QString terrCond = cut.next(21);
    faults.tooLong = cut.tooLong();
    faults.unclosed = cut.unclosed();

    // The basis code and the additional code share a field, separated by a blank.
    const QStringView codes(f[8]);
    qsizetype codeEnd = 0;
    QString code = cutField(codes, codeEnd, QLatin1Char(' '), previous[kCodeSlot]);
    previous[kCodeSlot] = code;
    const QStringView rest = codes.sliced(std::min(codeEnd, codes.size())).trimmed();
    QString addCode = rest == previous[kAddCodeSlot] ? previous[kAddCodeSlot] : rest.toString();
    previous[kAddCodeSlot] = addCode;
    if (code.isEmpty() && !addCode.isEmpty())
        std::swap(code, addCode);

    TextFileRow r;
    r.line = number;
    r.subdivNum = std::move(f[6]);
    r.sectionName = std::move(f[7]);
    TEmplData &o = r.found;
    o.InsNum = CanonicalSnils(f[0]);
    o.Surname = std::move(f[1]);
    o.Name = std::move(f[2]);
    o.Patronymic = std::move(f[3]);
    o.Code = std::move(code);
    o.Start = std::move(f[4]);
    o.Finish = std::move(f[5]);
    o.ListCode = std::move(f[9]);
    o.AddCode = std::move(addCode);
    o.Rate = std::move(f[12]);
    o.Profession = std::move(f[10]);
    o.MonthsOrHours = std::move(f[13]);
    o.DaysOrMinutes = std::move(f[14]);
    o.PensionDate = std::move(f[15]);
    o.Comment = std::move(f[16]);
    o.TerrCond = terrCond;
    o.UtClass = std::move(f[11]);
    o.Address = std::move(address);
    o.BirthDate = std::move(birth);
    o.FiredInNextPeriod = std::move(fired);
    o.ServiceBase = serviceBase;
    return r;
}

} // namespace

namespace {

// An out-of-layout line is shown to the user; a line of megabytes is shown by its beginning.
QString shownLine(QStringView line)
{
    constexpr qsizetype kShown = 300;
    return line.size() <= kShown ? line.toString() : line.first(kShown).toString() + QChar(0x2026);
}

// The rows refused are named, up to this many; the reading goes on so that they are named together.
constexpr int kMaxRowErrors = 50;

// Why a row read whole may not be loaded (the check every reader of name rows makes); empty when
// it may.
QString rowProblem(const TextFileRow &row, const LineFaults &faults)
{
    if (faults.unclosed >= 0)
        return QStringLiteral("поле «%1»: кавычка в начале поля не закрыта до конца строки")
            .arg(kFieldNames[faults.unclosed]);
    for (const auto &[field, value] : {std::pair{6, &row.subdivNum}, std::pair{7, &row.sectionName}})
        if (QString p = lineValueProblem(kFieldNames[field], *value); !p.isEmpty())
            return p;
    return nameRowProblem(row.found);
}

QString rowRefusal(const QString &fileName, int number, const QString &problem)
{
    const QString where =
        fileName.isEmpty() ? QStringLiteral("Строка %1").arg(number)
                           : QStringLiteral("Строка %1 файла %2").arg(number).arg(QDir::toNativeSeparators(fileName));
    return where + QStringLiteral(": ") + problem;
}

// Reads the lines one at a time, each decoded as the whole file is encoded.
TextFileRead readLines(TextLines &lines, bool utf8, const QString &fileName)
{
    TextFileRead result;
    QStringList refused;
    // The rows refused are said before whatever ends the reading.
    auto finish = [&](TextFileRead &r) -> TextFileRead & {
        if (!refused.isEmpty())
            r.error = refused.join(QLatin1Char('\n')) + (r.error.isEmpty() ? QString() : QLatin1Char('\n') + r.error);
        return r;
    };
    QString previous[kRememberedCount];
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    QByteArray bytes;
    while (lines.next(bytes)) {
        const int number = int(lines.number());
        const QString line = utf8 || !cp1251.isValid() ? QString::fromUtf8(bytes) : cp1251.decode(bytes);
        if (QStringView(line).trimmed().isEmpty() && !lines.cut())
            continue;
        // A line cut short may lack the commas of its end; it is still read far enough to name a
        // field over the limit when it begins as a line of the layout.
        const bool begins = lines.cut() && line.indexOf(QLatin1Char(',')) == 14;
        if (!begins && !isTextFileLine(line)) {
            result.error = kTextFileLayoutError;
            result.errorLine = number;
            result.errorText = shownLine(line);
            return finish(result);
        }
        LineFaults faults;
        TextFileRow row = parseLine(line, number, previous, faults);
        if (faults.tooLong >= 0) {
            result.error =
                BoundedFile::valueTooLong(fileName, number, kFieldNames[faults.tooLong], BoundedFile::kValueLimit);
            return finish(result);
        }
        if (lines.cut()) {
            result.error = BoundedFile::lineTooLong(fileName, number, lines.lineLimit());
            return finish(result);
        }
        if (const QString problem = rowProblem(row, faults); !problem.isEmpty()) {
            if (refused.size() < kMaxRowErrors)
                refused << rowRefusal(fileName, number, problem);
            continue;
        }
        if (result.rows.size() >= kMaxNameListRows) {
            result.error = tooManyRowsMessage(fileName);
            return result;
        }
        result.rows.append(std::move(row));
    }
    if (lines.failed())
        result.error = QStringLiteral("Не удается прочитать файл ") + QDir::toNativeSeparators(fileName);
    return finish(result);
}

} // namespace

TextFileRead parseNameListText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TextLines lines(buffer);
    return readLines(lines, true, QString());
}

TextFileRead readNameListText(const QString &fileName)
{
    QFile file;
    QString error;
    if (!BoundedFile::open(file, fileName, BoundedFile::kTextFileLimit, error)) {
        TextFileRead r;
        r.error = error;
        return r;
    }
    // UTF-8 when the whole file is: one pass decides, the next reads.
    TextLines lines(file);
    const bool utf8 = lines.isUtf8();
    return readLines(lines, utf8, fileName);
}
