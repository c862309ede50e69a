/*
 * Turns a spreadsheet or CSV name list into rows of the name-list text file. Each header is
 * normalized and looked up in a table of captions and variants, which builds a Mapping from fields
 * to columns; the user's map, or a match recalled from the program's ini file, may then override
 * it. readFile holds back the first rows until twenty have come or the file ends, settles the
 * mapping from them, and converts that row and every later one with toRow. It keeps at most fifty
 * row errors and shares equal texts across rows through one pool. The value parsers throw
 * SomratError, which readFile turns into messages naming the row.
 */
#include "formats/tables/namelisttable.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/inifile.h"
#include "formats/tables/csvreader.h"
#include "formats/tables/xlsxreader.h"
#include "model/namerowcheck.h"
#include "model/snils.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace NameListTable {

namespace {

// The sheet of a workbook the program wrote that holds the name list.
const QString kNameListSheet = QStringLiteral("Поименный список");

// The rows searched for the header.
constexpr int kHeaderRows = 20;

// A field's caption and the other headers accepted for it; fieldNames holds one entry per Field,
// and its position in that list is the field number, so the list must follow the enum's order.
struct FieldNames {
    QString caption;
    QStringList variants;
};

const QList<FieldNames> &fieldNames()
{
    // Built once, on the first call, as a function-local static.
    static const QList<FieldNames> names{
        {QStringLiteral("Номер подразделения"),
         {QStringLiteral("Подразделение"), QStringLiteral("№ подразделения"), QStringLiteral("Номер цеха"),
          QStringLiteral("Цех")}},
        {QStringLiteral("Участок"),
         {QStringLiteral("Участок подразделения"), QStringLiteral("Наименование участка"), QStringLiteral("Раздел")}},
        {QStringLiteral("Страховой номер"),
         {QStringLiteral("СНИЛС"), QStringLiteral("Страховой номер (СНИЛС)"), QStringLiteral("Номер СНИЛС"),
          QStringLiteral("Страховой номер индивидуального лицевого счета")}},
        {QStringLiteral("Фамилия"), {}},
        {QStringLiteral("Имя"), {}},
        {QStringLiteral("Отчество"), {}},
        {QStringLiteral("Дата выхода на пенсию"), {QStringLiteral("Дата пенсии")}},
        {QStringLiteral("Дата рождения"), {}},
        {QStringLiteral("Дата начала периода работы"),
         {QStringLiteral("Дата начала"), QStringLiteral("Начало периода"), QStringLiteral("Начало"),
          QStringLiteral("С"), QStringLiteral("Дата с"), QStringLiteral("Период с")}},
        {QStringLiteral("Дата окончания периода работы"),
         {QStringLiteral("Дата окончания"), QStringLiteral("Окончание периода"), QStringLiteral("Окончание"),
          QStringLiteral("По"), QStringLiteral("Дата по"), QStringLiteral("Период по")}},
        {QStringLiteral("Должность"), {QStringLiteral("Должность (профессия)")}},
        // A staff table's "Профессия" names the position of the staff schedule the period belongs to.
        {QStringLiteral("Профессия по штатному расписанию"),
         {QStringLiteral("Профессия"), QStringLiteral("Профессия (должность)"),
          QStringLiteral("Должность по штатному расписанию")}},
        {QStringLiteral("Основание льготы 1"),
         {QStringLiteral("Основание льготы"), QStringLiteral("Код льготы"), QStringLiteral("Код льготы 1"),
          QStringLiteral("Код особых условий труда")}},
        {QStringLiteral("Основание льготы 2"), {QStringLiteral("Код льготы 2"), QStringLiteral("Код выслуги лет")}},
        {QStringLiteral("Основание льготы 3"), {QStringLiteral("Код льготы 3")}},
        {QStringLiteral("Коды льгот"), {QStringLiteral("Основания льготы"), QStringLiteral("Коды оснований льготы")}},
        {QStringLiteral("Позиция по списку №1,2"),
         {QStringLiteral("Позиция по списку"), QStringLiteral("Позиция списка"), QStringLiteral("Код позиции списка"),
          QStringLiteral("Код по списку"), QStringLiteral("Код по спискам 1,2")}},
        {QStringLiteral("Доп. тариф"), {QStringLiteral("Дополнительный тариф")}},
        {QStringLiteral("Класс УТ"), {QStringLiteral("Класс условий труда"), QStringLiteral("Класс")}},
        {QStringLiteral("Территориальные условия"), {QStringLiteral("Терр. условия")}},
        {QStringLiteral("Основание исчисления стажа"),
         {QStringLiteral("Исчисление стажа"), QStringLiteral("Основание исчисляемого стажа")}},
        {QStringLiteral("Месяцев или часов (прыжков)"),
         {QStringLiteral("Месяцев или часов"), QStringLiteral("Месяцев"), QStringLiteral("Месяцы")}},
        {QStringLiteral("Дней или минут"), {QStringLiteral("Дней"), QStringLiteral("Дни")}},
        {QStringLiteral("Ставка"), {QStringLiteral("Доля ставки")}},
        {QStringLiteral("Часы"), {QStringLiteral("Выработка в часах"), QStringLiteral("Часы педагогической нагрузки")}},
        {QStringLiteral("Адрес"), {QStringLiteral("Адрес работника")}},
        {QStringLiteral("Примечание"), {QStringLiteral("Комментарий")}},
        {QStringLiteral("Увольнение в следующем периоде"), {QStringLiteral("Увольнение")}},
    };
    return names;
}

// Letter case, "ё", punctuation and runs of blanks do not distinguish headers.
QString normalized(const QString &text)
{
    // Lowers case, turns "ё" into "е", drops every character that is not a letter or digit, and
    // puts one space where any run of them separated two words, so "Дата  начала (периода)" gives
    // "дата начала периода" and "№ п/п" gives "п п"; leading and trailing punctuation leaves no
    // space.
    QString r;
    r.reserve(text.size());
    bool blank = false;
    for (QChar c : text.toLower()) {
        // Runs after toLower, so a capital "Ё" is folded here too.
        if (c == QChar(0x451))
            c = QChar(0x435);
        if (c.isLetterOrNumber()) {
            if (blank && !r.isEmpty())
                r += QLatin1Char(' ');
            r += c;
            blank = false;
        } else {
            blank = true;
        }
    }
    return r;
}

const QHash<QString, int> &headerIndex()
{
    // Keys are normalized captions and variants; if two texts normalize to the same key, the later
    // field's insert replaces the earlier one.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int f = 0; f < FieldCount; ++f) {
            h.insert(normalized(fieldNames()[f].caption), f);
            for (const QString &v : fieldNames()[f].variants)
                h.insert(normalized(v), f);
        }
        return h;
    }();
    return index;
}

// The 22 fields of the text file, in its order.
const QList<int> kTextFileLayout{InsNum,    Surname,       Name,          Patronymic,  Start,   Finish,
                                 SubdivNum, Section,       Codes,         ListCode,    Post,    UtClass,
                                 Rate,      MonthsOrHours, DaysOrMinutes, PensionDate, Comment, Address,
                                 BirthDate, Fired,         ServiceBase,   TerrCond};

// Takes, after trimming, eleven digits written as 3-3-3 with hyphens and a blank or hyphen before
// the last two, or as eleven bare digits.
bool looksLikeInsNum(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\d{3}-\\d{3}-\\d{3}[ -]\\d{2}$|^\\d{11}$"));
    return re.match(text.trimmed()).hasMatch();
}

// Keeps the first column for a field that two headers name; headers that name no field leave their
// columns unmapped.
Mapping matchHeader(int rowNumber, const QStringList &cells)
{
    Mapping m;
    m.headerRow = rowNumber;
    m.headers = cells;
    for (int c = 0; c < cells.size(); ++c) {
        const int f = fieldOfHeader(cells[c]);
        if (f >= 0 && m.column[f] < 0)
            m.column[f] = c;
    }
    return m;
}

int matchedCount(const Mapping &m)
{
    int n = 0;
    for (int c : m.column)
        n += c >= 0;
    return n;
}

// Bijective base 26: column 0 gives "A", 25 gives "Z", and 26 runs c=27 → "A", then c=1 → "A",
// giving "AA".
QString columnLetters(int column)
{
    QString r;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        r.prepend(QChar('A' + (c - 1) % 26));
    return r;
}

// A column named in a map: its header, its letter or its number from 1.
int columnOfName(const Mapping &m, const QString &name)
{
    // The header match is tried first, so a column whose header is "1" or "A" wins over reading
    // the name as a number or letter; an empty normalized name never matches a header.
    const QString n = normalized(name);
    for (int c = 0; c < m.headers.size(); ++c)
        if (!n.isEmpty() && normalized(m.headers[c]) == n)
            return c;
    bool ok = false;
    const int number = name.trimmed().toInt(&ok);
    if (ok && number >= 1 && number <= TableBounds::kMaxColumns)
        return number - 1;
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,3}$"));
    // One to three letters, case ignored, read in base 26: "AB" gives 1*26+2=28, so column 27;
    // anything beyond kMaxColumns ("XFD") is refused.
    if (letters.match(name.trimmed()).hasMatch()) {
        int c = 0;
        for (const QChar ch : name.trimmed().toUpper())
            c = c * 26 + (ch.unicode() - 'A' + 1);
        if (c <= TableBounds::kMaxColumns)
            return c - 1;
    }
    return -1;
}

// A date as the list keeps it; a day number of a spreadsheet and the ISO form are taken too.
QString dateValue(const QString &text, const QString &what)
{
    // Empty stays empty, so an unfilled date is not an error.
    if (text.isEmpty())
        return text;
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    // A spreadsheet day number counts days from 30.12.1899 with its fraction of a day dropped, so
    // 2.75 gives that base plus two days; the number test comes before the text forms.
    if (isNumber && serial >= 1 && serial < 2958466)
        return DateText::format(QDate(1899, 12, 30).addDays(qint64(std::floor(serial))));
    if (const auto d = DateText::parse(text))
        return DateText::format(*d);
    // Only the first ten characters are read as ISO, so a timestamp with its time part still gives
    // the date.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    if (iso.isValid())
        return DateText::format(iso);
    // The message names the field by the caption the caller passes and quotes the cell.
    throw SomratError(what + QStringLiteral(" \"") + text + QStringLiteral("\" не является датой"));
}

QString numberValue(QString text, const QString &what)
{
    if (text.isEmpty())
        return text;
    // A decimal comma becomes a point and blanks go, so "1 234,5" becomes "1234.5"; the normalized
    // text is what is returned and what an error quotes.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.remove(QLatin1Char(' '));
    if (!NumberText::parse(text))
        throw SomratError(what + QStringLiteral(" \"") + text + QStringLiteral("\" не является числом"));
    return text;
}

QString countValue(const QString &text, const QString &what)
{
    // One to nine digits, so the value fits an int; a sign, a decimal point or "12.0" is refused,
    // and empty is allowed.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (text.isEmpty() || digits.match(text).hasMatch())
        return text;
    throw SomratError(what + QStringLiteral(" \"") + text + QStringLiteral("\" не является целым числом"));
}

QString firedValue(const QString &text)
{
    // Any of these, trimmed and case-insensitive (Latin and Cyrillic "x" both), gives "+"; every
    // other text, including an unknown word, gives empty and is never an error.
    static const QStringList yes{QStringLiteral("+"),      QStringLiteral("да"),  QStringLiteral("1"),
                                 QStringLiteral("x"),      QStringLiteral("х"),   QStringLiteral("v"),
                                 QStringLiteral("истина"), QStringLiteral("true")};
    return yes.contains(text.trimmed().toLower()) ? QStringLiteral("+") : QString();
}

void splitCodes(const QString &codes, QString &first, QString &second)
{
    // The code before the first blank goes to first and the rest, trimmed, to second; when the
    // first part comes out empty but a rest remains, the swap puts that lone code into first.
    QString rest = codes;
    first = NextField(rest, QLatin1Char(' '));
    second = rest.trimmed();
    if (first.isEmpty() && !second.isEmpty())
        std::swap(first, second);
}

} // namespace

QString caption(int field)
{
    // An out-of-range field gives an empty caption through QList::value.
    return fieldNames().value(field).caption;
}

int fieldOfHeader(const QString &header)
{
    return headerIndex().value(normalized(header), -1);
}

std::optional<Mapping> detect(const QList<std::pair<int, QStringList>> &firstRows)
{
    std::optional<Mapping> best;
    // Only the first twenty rows are tried; a row needs the insurance number and at least three
    // fields, and the strict comparison keeps the earlier row on a tie.
    for (qsizetype i = 0; i < firstRows.size() && i < kHeaderRows; ++i) {
        Mapping m = matchHeader(firstRows[i].first, firstRows[i].second);
        if (m.has(InsNum) && matchedCount(m) >= 3 && (!best || matchedCount(m) > matchedCount(*best)))
            best = std::move(m);
    }
    // The text-file layout is taken only when no header row was found and the first cell of the
    // first row reads as an insurance number.
    if (best || firstRows.isEmpty() || !looksLikeInsNum(firstRows.first().second.value(0)))
        return best;
    // This mapping keeps headerRow 0 and no headers, so every row, the first included, is data,
    // and the 22 fields take columns 0 to 21 in kTextFileLayout's order.
    Mapping m;
    for (int c = 0; c < kTextFileLayout.size(); ++c)
        m.column[kTextFileLayout[c]] = c;
    return m;
}

void applyMap(Mapping &mapping, const QString &map)
{
    // Parts are applied in order, so a later part for the same field replaces an earlier one;
    // empty parts between commas are skipped, and the first failing part stops with SomratError.
    for (const QString &part : map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const int field = eq < 0 ? -1 : fieldOfHeader(part.left(eq));
        if (field < 0)
            throw SomratError(QStringLiteral("Поле \"") + part.left(eq).trimmed() +
                              QStringLiteral("\" не известно программе (сопоставление \"") + part.trimmed() +
                              QStringLiteral("\")"));
        // The column text is looked up against this mapping's headers, so its header row must
        // already be set.
        const int column = columnOfName(mapping, part.mid(eq + 1));
        if (column < 0)
            throw SomratError(QStringLiteral("В файле нет столбца \"") + part.mid(eq + 1).trimmed() +
                              QStringLiteral("\" (сопоставление \"") + part.trimmed() + QStringLiteral("\")"));
        mapping.column[field] = column;
    }
}

QStringList unmatchedColumns(const Mapping &mapping)
{
    QStringList r;
    for (int c = 0; c < mapping.headers.size(); ++c) {
        // Blank headers and columns some field already takes are not reported.
        if (mapping.headers[c].trimmed().isEmpty() || mapping.column.contains(c))
            continue;
        // The running number of the editor's table carries nothing to load.
        if (normalized(mapping.headers[c]) == QLatin1String("п п"))
            continue;
        r << QStringLiteral("столбец %1 \"%2\"").arg(columnLetters(c), mapping.headers[c]);
    }
    return r;
}

QStringList missingFields(const Mapping &mapping)
{
    QStringList r;
    // Only these four fields are required; all others may lack a column.
    for (int f : {InsNum, Surname, Start, Finish})
        if (!mapping.has(f))
            r << caption(f);
    return r;
}

namespace {

// The cells of one row by field: trimmed, empty for a field without a column.
struct RowCells {
    // Holds references, so a RowCells must not outlive the mapping and cells it reads; a column
    // past the end of a short row reads as empty.
    const Mapping &m;
    const QStringList &cells;
    QString operator()(int f) const { return m.has(f) ? cells.value(m.column[f]).trimmed() : QString(); }
};

// The person's cells and the period's dates.
void personCells(TEmplData &o, const RowCells &cell)
{
    // The name cells are taken as they are; dates go through dateValue and throw with the field's
    // caption.
    o.Surname = cell(Surname);
    o.Name = cell(Name);
    o.Patronymic = cell(Patronymic);
    o.PensionDate = dateValue(cell(PensionDate), caption(PensionDate));
    o.BirthDate = dateValue(cell(BirthDate), caption(BirthDate));
    o.Address = cell(Address);
    o.FiredInNextPeriod = firedValue(cell(Fired));
    o.Start = dateValue(cell(Start), caption(Start));
    o.Finish = dateValue(cell(Finish), caption(Finish));
}

// The period's codes, conditions and time.
void periodCells(TEmplData &o, const RowCells &cell)
{
    QString code, addCode;
    // The combined codes cell is split first, but if either Basis1 or Basis2 has a column, those
    // two replace both codes even when their cells are empty; "A B" in Codes alone gives code "A"
    // and addCode "B".
    splitCodes(cell(Codes), code, addCode);
    if (cell.m.has(Basis1) || cell.m.has(Basis2)) {
        code = cell(Basis1);
        addCode = cell(Basis2);
    }
    o.Code = code;
    o.AddCode = addCode;
    o.ListCode = cell(ListCode);
    // Without a post of its own a period's post is its staff profession, as in the other files.
    const bool postIsStaff = !cell.m.has(Post);
    o.Profession = cell(postIsStaff ? PostStaff : Post);
    o.UtClass = cell(UtClass);
    o.TerrCond = cell(TerrCond);
    o.ServiceBase = cell(ServiceBase);
    o.MonthsOrHours = countValue(cell(MonthsOrHours), caption(MonthsOrHours));
    o.DaysOrMinutes = countValue(cell(DaysOrMinutes), caption(DaysOrMinutes));
    o.Rate = numberValue(cell(Rate), caption(Rate));
    o.TeacherHours = numberValue(cell(Hours), caption(Hours));
    o.Comment = cell(Comment);
}

// The check of every reader of name rows, the text file's among them.
void checkRow(const TextFileRow &r)
{
    // The subdivision number and section are checked before the row as a whole, so their problem
    // is reported first.
    for (const auto &[field, value] : {std::pair{SubdivNum, &r.subdivNum}, std::pair{Section, &r.sectionName}})
        if (const QString p = lineValueProblem(caption(field), *value); !p.isEmpty())
            throw SomratError(p);
    if (const QString p = nameRowProblem(r.found); !p.isEmpty())
        throw SomratError(p);
}

} // namespace

// A row counts as empty only when every mapped field's cell is empty; text in unmapped columns is
// ignored, and the loop stops at the first filled field.
std::optional<TextFileRow> toRow(const Mapping &m, int rowNumber, const QStringList &cells)
{
    const RowCells cell{m, cells};
    bool empty = true;
    for (int f = 0; f < FieldCount && empty; ++f)
        empty = cell(f).isEmpty();
    if (empty)
        return std::nullopt;
    // The insurance number goes through CanonicalSnils, and an empty result fails the row before
    // any other field is read.
    const QString insNum = CanonicalSnils(cell(InsNum));
    if (insNum.isEmpty())
        throw SomratError(QStringLiteral("не указан страховой номер"));

    TextFileRow r;
    r.line = rowNumber;
    r.subdivNum = cell(SubdivNum);
    r.sectionName = cell(Section);
    TEmplData &o = r.found;
    o.InsNum = insNum;
    personCells(o, cell);
    periodCells(o, cell);

    // An employee without periods: no period field is filled.
    bool period = false;
    // Any filled cell among these, a comment included, makes the row a work period; filled person
    // fields alone give an employee without periods.
    for (int f : {Start, Finish, Post, PostStaff, Basis1, Basis2, Basis3, Codes, ListCode, DopTariff, UtClass, TerrCond,
                  ServiceBase, MonthsOrHours, DaysOrMinutes, Rate, Hours, Comment})
        period = period || !cell(f).isEmpty();
    // Without a post of its own the staff profession went into the post above.
    const bool postIsStaff = !m.has(Post);
    // PostStaff is cleared when it stood in for the post, so the same text is not kept twice.
    o.PostStaff = postIsStaff ? QString() : cell(PostStaff);
    o.ThirdCode = cell(Basis3);
    o.DopTariff = cell(DopTariff);
    o.NoPeriod = !period;
    // Both dates are required only for a row that has a period.
    if (period && (o.Start.isEmpty() || o.Finish.isEmpty()))
        throw SomratError(QStringLiteral("не указаны даты периода работы"));
    checkRow(r);
    return r;
}

namespace {

bool isXlsx(const QString &fileName)
{
    // The suffix alone decides, case ignored; every other file is read as CSV.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm");
}

void readRows(const QString &fileName, const QString &sheet, const TableRowSink &sink)
{
    if (isXlsx(fileName))
        readXlsxTable(fileName, sheet, sink, kNameListSheet);
    else
        Csv::readFile(fileName, sink);
}

// A big name list repeats most of its texts (dates, professions, codes, an employee's data on each
// of his periods): equal texts share one copy, so that the rows of 100,000 employees stay small.
void share(TEmplData &row, QSet<QString> &pool)
{
    // Only the cells before FoundExtra::NoPeriod are pooled; the first copy of each text goes into
    // the pool, and an equal later text is replaced by it, so QString's implicit sharing leaves
    // one buffer per distinct text for the whole file.
    for (int c = 0; c < FoundExtra::NoPeriod; ++c) {
        const QString cell = row.cell(c);
        if (cell.isEmpty())
            continue;
        const auto it = pool.constFind(cell);
        if (it == pool.constEnd())
            pool.insert(cell);
        else
            row.setCell(c, *it);
    }
}

// Ends a reading early, once the rows wanted are there.
struct Enough {};

// After fifty messages further failing rows are still skipped, only no longer reported.
constexpr int kMaxRowErrors = 50;

} // namespace

namespace {

// The ini section in which matches are kept, one key per header layout.
const QString kMemorySection = QStringLiteral("tablecolumns");

// The header texts stand for the layout; their digest keeps the key short.
QString memoryKey(const Mapping &m)
{
    // The header texts are joined with a unit separator, so ["a b","c"] and ["a","b c"] give
    // different keys; the key is the first 20 hex digits of their SHA-1.
    return QString::fromLatin1(
        QCryptographicHash::hash(m.headerKey().toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

} // namespace

bool recall(Mapping &mapping)
{
    // A mapping without headers (the text-file layout) is never stored and never recalled.
    if (mapping.headers.isEmpty())
        return false;
    const QString kept = programIni().value(kMemorySection, memoryKey(mapping));
    if (kept.isEmpty())
        return false;
    // A fresh list is filled and only put into the mapping once every pair is valid, so a
    // malformed or out-of-range stored match leaves the mapping untouched; fields absent from it
    // get -1.
    QList<int> column(FieldCount, -1);
    for (const QString &pair : kept.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fc = pair.split(QLatin1Char('='));
        const int f = fc.value(0).toInt(), c = fc.value(1).toInt();
        if (fc.size() != 2 || f < 0 || f >= FieldCount || c < 0 || c >= mapping.headers.size())
            return false;
        column[f] = c;
    }
    mapping.column = column;
    return true;
}

void remember(const Mapping &mapping)
{
    if (mapping.headers.isEmpty())
        return;
    QStringList pairs;
    // Stored as "field=column" pairs joined by ";", with fields by their enum numbers, so a stored
    // match holds only while the Field order stays the same.
    for (int f = 0; f < FieldCount; ++f)
        if (mapping.has(f))
            pairs << QString::number(f) + QLatin1Char('=') + QString::number(mapping.column[f]);
    programIni().setValue(kMemorySection, memoryKey(mapping), pairs.join(QLatin1Char(';')));
}

QList<std::pair<int, QStringList>> firstRows(const QString &fileName, const QString &sheet, int count)
{
    QList<std::pair<int, QStringList>> rows;
    try {
        // Throwing Enough from the sink stops the reader once count rows are in; it is caught just
        // below, so the rows read so far are returned.
        readRows(fileName, sheet, [&](int number, const QStringList &cells) {
            rows.append({number, cells});
            if (rows.size() >= count)
                throw Enough{};
        });
    } catch (const Enough &) {
    }
    return rows;
}

QStringList sheetNames(const QString &fileName)
{
    return isXlsx(fileName) ? xlsxSheetNames(fileName) : QStringList();
}

QString defaultSheet(const QStringList &sheets)
{
    // Prefers the sheet the program writes, else the first sheet; no sheets gives empty.
    return sheets.contains(kNameListSheet) ? kNameListSheet : sheets.value(0);
}

Mapping propose(const QList<std::pair<int, QStringList>> &firstRows)
{
    Mapping mapping;
    // When no header is found, the first row is taken as the header with no fields matched, so the
    // column window still shows its texts for the user to map.
    if (const auto found = detect(firstRows)) {
        mapping = *found;
    } else if (!firstRows.isEmpty()) {
        mapping.headerRow = firstRows.first().first;
        mapping.headers = firstRows.first().second;
    }
    // A stored match for the same header texts replaces the detected columns whole; when none is
    // stored, the detected ones stay.
    recall(mapping);
    return mapping;
}

namespace {

// The mapping the header among the first rows gives, corrected by the user's map.
Mapping headerMapping(const QList<std::pair<int, QStringList>> &head, const QString &userMap)
{
    // The text-file layout counts as found too, and the user's map then corrects it.
    auto m = detect(head);
    if (!m)
        throw SomratError(QStringLiteral("В первых %1 строках файла не найдена строка заголовка со столбцом "
                                         "\"Страховой номер\" (или \"СНИЛС\")")
                              .arg(kHeaderRows));
    if (!userMap.isEmpty())
        applyMap(*m, userMap);
    return *m;
}

} // namespace

Read readFile(const QString &fileName, const QString &sheet, const QString &userMap, const Mapping *given,
              const std::function<void(TextFileRow &&)> &consume)
{
    Read result;
    QSet<QString> pool;
    QList<std::pair<int, QStringList>> head; // the rows until the header is known
    bool mapped = false;
    qsizetype taken = 0;
    auto takeRow = [&](int number, const QStringList &cells) {
        // With headerRow 0 no row is skipped; otherwise the header and the rows above it are.
        if (number <= result.mapping.headerRow)
            return;
        std::optional<TextFileRow> row;
        try {
            row = toRow(result.mapping, number, cells);
        } catch (const SomratError &e) {
            // A failing row is dropped and reading goes on, so readFile reports many bad rows in
            // one pass.
            if (result.errors.size() < kMaxRowErrors)
                result.errors << QStringLiteral("Строка %1: ").arg(number) + e.message();
            return;
        }
        if (!row)
            return;
        // The rows are held until the list is loaded: a file of more is refused before it takes
        // the memory.
        if (++taken > kMaxNameListRows)
            throw SomratError(tooManyRowsMessage(fileName));
        share(row->found, pool);
        if (consume)
            consume(std::move(*row));
        else
            result.rows.append(std::move(*row));
    };
    // A given mapping is used as it is, with neither detection nor userMap; otherwise
    // headerMapping may throw from inside the reader, which ends the reading. The held rows are
    // then replayed through takeRow in order.
    auto settle = [&]() {
        mapped = true;
        result.mapping = given ? *given : headerMapping(head, userMap);
        for (const auto &[number, cells] : head)
            takeRow(number, cells);
        head.clear();
    };
    try {
        readRows(fileName, sheet, [&](int number, const QStringList &cells) {
            if (mapped)
                return takeRow(number, cells);
            head.append({number, cells});
            // The twentieth row settles the mapping, so every row after it goes straight to
            // takeRow.
            if (head.size() >= kHeaderRows)
                settle();
        });
    } catch (const TableRowError &e) {
        // The rows before it were read; the file as a whole loads nothing.
        result.errors << e.message();
    }
    // A file shorter than twenty rows, or one cut off by a TableRowError before the twentieth, is
    // settled here from the rows it has.
    if (!mapped)
        settle();
    result.warnings = unmatchedColumns(result.mapping);
    const QStringList missing = missingFields(result.mapping);
    // Prepended so that the missing-columns message comes before every row error.
    if (!missing.isEmpty())
        result.errors.prepend(QStringLiteral("В файле нет столбцов для полей: ") + missing.join(QStringLiteral(", ")));
    return result;
}

} // namespace NameListTable
