/*
 * Row checks for the two tables of the subdivision editor, the positions and the name list. Each
 * test reads cells through CheckTable and either files or withdraws its message in ErrorList under
 * the message text, table and row id, so running a test again after an edit clears a message that
 * no longer holds. setContext caches the parsed bound dates of the reporting period; beginPass and
 * endPass bracket a run over a whole table, caching insurance-number counts and per-profession
 * post choices in fPass. Some tests first blank cells that hold only an empty date or
 * insurance-number mask, so later tests see them as empty. testPositionRow, doSetOfEmplTest and
 * doSetOfNameListTest are the per-row entry points; with checkBeforeSave off they run only the
 * date checks or nothing.
 */
#include "checks/ttest.h"

#include "app/datetext.h"
#include "app/textcodec.h"
#include "checks/checkdates.h"
#include "editor/columns.h"
#include "model/periods.h"
#include "model/snils.h"
#include "xml/schemaenums.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringBuilder>
#include <deque>

namespace checks {

namespace {
QString quoted(const QString &s)
{
    return QLatin1Char('"') % s % QLatin1Char('"');
}

bool blankDate(const QString &text)
{
    return DateText::isEmpty(text);
}

// head + "\"" + name + "\"" + tail, built once per name: the row checks ask for it on every row.
const QString &namedMessage(const QString &head, const QString &name, const QString &tail)
{
    // A handful of names: a short search costs less than hashing a key built for each call.
    struct Entry {
        // head and name are kept to find the entry again; message is the text handed out by
        // reference.
        QString head, name, message;
    };
    thread_local std::deque<Entry> cache; // the references given out stay valid
    // Entries are never removed, so the cache grows by one for each distinct head and name pair
    // the checks use.
    for (const Entry &e : cache)
        if (e.name == name && e.head == head)
            return e.message;
    cache.push_back({head, name, head + quoted(name) + tail});
    return cache.back().message;
}
} // namespace

// A row without data gives -1, so its messages are filed and removed under that id.
int CheckTable::rowIdOf(int row) const
{
    const TDBData *d = rowData(row);
    return d ? d->rowId : -1;
}

// A row without data counts as type 1, the row that opens an employee.
int CheckTable::rowTypeOf(int row) const
{
    const TDBData *d = rowData(row);
    return d ? d->rowType : 1;
}

// A classifier whose name the schema lacks gives an empty list.
Classifiers Classifiers::fromSchema()
{
    Classifiers c;
    try {
        const SchemaEnums schema;
        auto values = [&](const char *name) { return schema.values(QString::fromUtf8(name)).value_or(QStringList()); };
        c.bases = CodeList(values("КлассификаторОснованийЛьготы"));
        c.changeTypes = CodeList(values("КлассификаторТиповИзмененияПеречня"));
        c.utClasses = CodeList(values("КлассификаторКлассУТ"));
        // The first value of the professions classifier is no list position.
        c.list12 = CodeList(values("КлассификаторПрофессий").mid(1));
    } catch (...) {
        // Without the schema every coded value is reported as missing from its classifier; the
        // program has told the user about the schema at start-up already.
    }
    // After a throw the lists read before it are kept and the rest stay empty.
    return c;
}

TTest::TTest(ErrorList &errors) : fErrors(errors) {}

void TTest::setContext(const CheckContext &context)
{
    // The editor passes its context before every check of a row: the dates are read again only
    // when they change.
    const bool samePeriod = fBoundRead && fCtx.boundPeriod.fBeg == context.boundPeriod.fBeg &&
                            fCtx.boundPeriod.fEnd == context.boundPeriod.fEnd;
    // The context is always copied; only the parsing of the bound dates is skipped.
    fCtx = context;
    if (samePeriod)
        return;
    // An unreadable bound date stays empty, and testPeriod then does not judge that side.
    fBoundBeg = parseCheckDate(fCtx.boundPeriod.fBeg);
    fBoundEnd = parseCheckDate(fCtx.boundPeriod.fEnd);
    fBoundRead = true;
}

void TTest::setTables(CheckTable *positions, CheckTable *nameList)
{
    fPos = positions;
    fNames = nameList;
}

// setTables must have been called first: both pointers are dereferenced as they stand.
CheckTable &TTest::table(Target t) const
{
    return t == Target::Positions ? *fPos : *fNames;
}

// An empty value counts as found, so an empty coded cell is left to the fill-in checks.
bool TTest::findInList(const CodeList &list, const QString &value)
{
    return value.isEmpty() || list.contains(value);
}

// A row counts as holding data when any column has a value that is neither an empty date mask nor
// an empty insurance-number mask.
bool TTest::hasDataInRow(Target t, int row) const
{
    const CheckTable &g = table(t);
    const int n = g.columnCount();
    // An empty date or insurance-number mask is no data.
    for (int c = 0; c < n; ++c) {
        const QString &v = g.cell(row, c);
        if (!v.isEmpty() && !blankDate(v) && !isEmptySnilsMask(v))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- table rows

bool TTest::testData(Target t, int row, int column, const QString &mess)
{
    // Returns false after filing the message for an empty cell, and true after withdrawing it, so
    // callers can skip checks that need a value.
    CheckTable &g = table(t);
    if (g.cell(row, column).isEmpty()) {
        fErrors.addError(ErrorList::rowPrefix(t, row), mess, KindTableRow, t, row, column, g.rowIdOf(row));
        return false;
    }
    fErrors.removeError(mess, t, g.rowIdOf(row));
    return true;
}

// A warning rather than an error: the prefix marks it so, and the message is withdrawn once the
// document is given.
bool TTest::testDataW(Target t, int row, int column)
{
    CheckTable &g = table(t);
    static const QString msg = QStringLiteral("Поле \"Подтверждающий документ\" рекомендовано к заполнению");
    if (g.cell(row, column).isEmpty())
        fErrors.addError(ErrorList::rowPrefix(t, row) + QStringLiteral("[Предупреждение] "), msg, KindTableRow, t, row,
                         column, g.rowIdOf(row));
    else
        fErrors.removeError(msg, t, g.rowIdOf(row));
    return false;
}

void TTest::testPost(int row, int column)
{
    testData(Target::Positions, row, column, QStringLiteral("Не указано наименование профессии"));
}

// Returns true only for a date that parses. A blank cell withdraws the message and returns false,
// so a missing date is left to testData and callers do not compare it.
bool TTest::testDateFormat(Target t, int row, int column, const QString &name)
{
    CheckTable &g = table(t);
    const QString &text = g.cell(row, column);
    static const QString head = QStringLiteral("Неверно заполнено поле ");
    static const QString tail = QStringLiteral(". Даты заполняются в формате ДД.ММ.ГГГГ, например, 31.12.2006");
    const QString &msg = namedMessage(head, name, tail);
    const int id = g.rowIdOf(row);
    if (blankDate(text)) {
        fErrors.removeError(msg, t, id);
        return false;
    }
    if (!parseCheckDate(text)) {
        fErrors.setRowError(false, msg, column, row, t, id,
                            ErrorList::tableTitle(t) % QStringLiteral(", строка ") % QString::number(row) %
                                QStringLiteral(", значение \"") % text % QStringLiteral("\": "));
        return false;
    }
    fErrors.removeError(msg, t, id);
    return true;
}

void TTest::testDates(Target t, int row, int column, bool isLightMode)
{
    CheckTable &g = table(t);
    const bool pos = t == Target::Positions;
    // The messages are built once per table through the two statics below.
    struct Names {
        QString beg, end, begMissing, endMissing, order;
        Names(const QString &b, const QString &e)
            : beg(b), end(e), begMissing(QStringLiteral("Не заполнено поле ") + quoted(b)),
              endMissing(QStringLiteral("Не заполнено поле ") + quoted(e)),
              order(e + QStringLiteral(" не может быть раньше чем ") + b.toLower())
        {}
    };
    static const Names posNames(QStringLiteral("Дата ввода в штатное расписание"),
                                QStringLiteral("Дата вывода из штатного расписания"));
    static const Names nlNames(QStringLiteral("Начало периода работы"), QStringLiteral("Окончание периода работы"));
    const Names &n = pos ? posNames : nlNames;
    const QString &begName = n.beg, &endName = n.end, &begMissing = n.begMissing, &endMissing = n.endMissing,
                  &orderMsg = n.order;
    const int id = g.rowIdOf(row);

    // Begin and end columns, and for positions also the attestation and special-assessment dates,
    // are blanked when they hold only an empty date mask, so the tests below see them as empty.
    const int masked[] = {column, column + 1, PosCol::AttDate, PosCol::SpecDate};
    for (int i = 0; i < (pos ? 4 : 2); ++i) {
        const int c = masked[i];
        if (!g.cell(row, c).isEmpty() && blankDate(g.cell(row, c)))
            g.setCell(row, c, QString());
    }

    // A row without any data (an inserted blank row) is no error: it is not stored.
    if (!hasDataInRow(t, row)) {
        fErrors.removeError(begMissing, t, id);
        fErrors.removeError(endMissing, t, id);
        fErrors.removeError(orderMsg, t, id);
        return;
    }

    // For positions only the begin date is required; the end date may stay empty.
    testData(t, row, column, begMissing);
    if (!pos)
        testData(t, row, column + 1, endMissing);
    // Both formats are checked even when a date is missing, so an old format message is withdrawn.
    const bool begOk = testDateFormat(t, row, column, begName);
    const bool endOk = testDateFormat(t, row, column + 1, endName);
    const QString &beg = g.cell(row, column), &end = g.cell(row, column + 1);
    // With checking off the order is not judged; an earlier message goes, as checking off means
    // fewer checks and the list must describe what is still checked.
    if (!isLightMode && begOk && endOk && *parseCheckDate(beg) > *parseCheckDate(end))
        fErrors.setRowError(false, orderMsg, column, row, t, id,
                            ErrorList::rowPrefix(t, row) % end % QStringLiteral(" ранее ") % beg % QStringLiteral(". "));
    else
        fErrors.removeError(orderMsg, t, id);
}

// The day before the begin date is tested against the bound period, so a position entered on the
// period's first day is not warned of, while a later begin date inside the period is.
void TTest::testDateIn(int row, int begcol)
{
    CheckTable &g = *fPos;
    const QString msg =
        QStringLiteral("[Предупреждение] Дата ввода профессии в штатное расписание установлена после начала учетного периода");
    const int id = g.rowIdOf(row);
    const auto d = parseCheckDate(g.cell(row, begcol));
    const QDate before = d ? d->addDays(-1) : QDate();
    if (d && dateInPeriod(fCtx.boundPeriod.fBeg, fCtx.boundPeriod.fEnd, before, before))
        fErrors.setRowError(false, msg, begcol, row, Target::Positions, id,
                            ErrorList::rowPrefix(Target::Positions, row));
    else
        fErrors.removeError(msg, Target::Positions, id);
}

// Dates that do not parse withdraw the message here and are left to testDateFormat.
void TTest::testPeriod(int row, int column)
{
    CheckTable &g = *fNames;
    static const QString msg = QStringLiteral(", указанного для Перечня");
    const int id = g.rowIdOf(row);
    const QString &begText = g.cell(row, column), &endText = g.cell(row, column + 1);
    const auto b = parseCheckDate(begText), e = parseCheckDate(endText);
    if (!b || !e) {
        fErrors.removeError(msg, Target::NameList, id);
        return;
    }
    // The bound dates come from setContext; a bound that could not be read is not checked. With a
    // bound of 01.01.2020–31.12.2020, a period starting 15.12.2019 is reported.
    const auto &bb = fBoundBeg, &be = fBoundEnd;
    if ((bb && *b < *bb) || (be && *e > *be))
        fErrors.setRowError(false, msg, column, row, Target::NameList, id,
                            ErrorList::rowPrefix(Target::NameList, row) % QStringLiteral("Период работы ") % begText %
                                QLatin1Char('-') % endText % QStringLiteral(" выходит за пределы отчетного периода (") %
                                fCtx.boundPeriod.fBeg % QLatin1Char('-') % fCtx.boundPeriod.fEnd % QLatin1Char(')'));
    else
        fErrors.removeError(msg, Target::NameList, id);
}

// Unlike testPeriod, the bound dates are parsed on each call here.
void TTest::testPosDates(int row, int column)
{
    CheckTable &g = *fPos;
    const int id = g.rowIdOf(row);
    auto title = [&] {
        return ErrorList::tableTitle(Target::Positions) + QStringLiteral(", строка ") + QString::number(row);
    };

    // The two messages differ in their text, so a row can carry both and withdrawing one leaves
    // the other.
    const QString begMsg = QStringLiteral(", указанного для Перечня");
    const QString begText = g.cell(row, column);
    const auto b = parseCheckDate(begText);
    const auto be = parseCheckDate(fCtx.boundPeriod.fEnd);
    if (b && be && *b > *be)
        fErrors.setRowError(false, begMsg, column, row, Target::Positions, id,
                            title() + QStringLiteral(": Дата ввода в штатное расписание ") + begText +
                                QStringLiteral(" не может быть позднее, чем конец отчетного периода (") +
                                fCtx.boundPeriod.fEnd + QLatin1Char(')'));
    else
        fErrors.removeError(begMsg, Target::Positions, id);

    const QString endMsg = QStringLiteral(", указанного для данного Перечня");
    const QString endText = g.cell(row, column + 1);
    const auto e = parseCheckDate(endText);
    const auto bb = parseCheckDate(fCtx.boundPeriod.fBeg);
    if (e && bb && *e < *bb)
        fErrors.setRowError(false, endMsg, column + 1, row, Target::Positions, id,
                            title() + QStringLiteral(": Дата вывода из штатного расписания ") + endText +
                                QStringLiteral(" не может быть ранее начала отчетного периода (") +
                                fCtx.boundPeriod.fBeg + QLatin1Char(')'));
    else
        fErrors.removeError(endMsg, Target::Positions, id);
}

// A warning when a class of working conditions is given but the special-assessment date is blank.
void TTest::testSpecDate(int row)
{
    CheckTable &g = *fPos;
    const QString msg = QStringLiteral(" Не указана дата проведения специальной оценки");
    const int id = g.rowIdOf(row);
    if (!g.cell(row, PosCol::UtClass).isEmpty() && blankDate(g.cell(row, PosCol::SpecDate)))
        fErrors.addError(QStringLiteral("[Предупреждение] "), msg, KindTableRow, Target::Positions, row,
                         PosCol::SpecDate, id);
    else
        fErrors.removeError(msg, Target::Positions, id);
}

// A cell holding only the empty mask is cleared first, so testData below sees it as empty.
void TTest::testSNILS(int row, int column)
{
    CheckTable &g = *fNames;
    if (isEmptySnilsMask(g.cell(row, column)))
        g.setCell(row, column, QString());
    static const QString msg = QStringLiteral("не является верным страховым номером");
    const int id = g.rowIdOf(row);
    // An empty number gets only the "not given" message; the validity message is withdrawn so the
    // two never stand together.
    if (!testData(Target::NameList, row, column, QStringLiteral("Не указан страховой номер работника"))) {
        fErrors.removeError(msg, Target::NameList, id);
        return;
    }
    const QString &text = g.cell(row, column);
    // The check digits are read at fixed places; the separators between them must be the file's
    // own ("ddd-ddd-ddd dd"), or a number that passes here would be written in another form.
    if (IsSnilsForm(text) && IsValidSnils(text))
        fErrors.removeError(msg, Target::NameList, id);
    else
        fErrors.setRowError(false, msg, column, row, Target::NameList, id,
                            ErrorList::rowPrefix(Target::NameList, row) % QStringLiteral("Значение \"") % text %
                                QStringLiteral("\" "));
}

void TTest::testOneLineText(int row, int column, const QString &field)
{
    // The whole-list check names such a value once, with the employee, among the values the list
    // file cannot hold.
    if (fErrors.lightMode())
        return;
    CheckTable &g = *fNames;
    // One entry per field, whatever the character: the key stays while the text changes.
    const QString key = QStringLiteral("\x01line ") + field;
    const int id = g.rowIdOf(row);
    const auto bad = firstUnwritableInLine(g.cell(row, column));
    if (!bad) {
        fErrors.removeError(key, Target::NameList, id);
        return;
    }
    const QString prefix = ErrorList::rowPrefix(Target::NameList, row);
    const QString message = QStringLiteral("Поле «%1»: %2").arg(field, unwritableMessage(*bad));
    // The caption is set only when addError returns a non-negative index.
    const int index = fErrors.addError(prefix, message, KindTableRow, Target::NameList, row, column, id, key);
    if (index >= 0)
        fErrors.setCaption(index, prefix + message);
}

// Only opening rows (type 1) with a non-empty number are counted, over rows 1 to lastDataRow
// inclusive.
QHash<QString, int> TTest::snilsCounts() const
{
    QHash<QString, int> counts;
    for (int r = 1; r <= fNames->lastDataRow(); ++r)
        if (fNames->rowTypeOf(r) == 1) {
            const QString &s = fNames->cell(r, NlCol::Snils);
            if (!s.isEmpty())
                ++counts[s];
        }
    return counts;
}

// With counts given and an opening row, a count above one marks a duplicate; otherwise the table
// is scanned for another opening row with the same text. A number on rows 2 and 7 flags both rows.
void TTest::testSNILSUniqueness(int row, int column, const QHash<QString, int> *numberCounts)
{
    CheckTable &g = *fNames;
    static const QString msg =
        QStringLiteral("встречается в списке более одного раза. Используйте возможность ввода периодов работы.");
    const QString &text = g.cell(row, column);
    bool duplicate = false;
    if (!text.isEmpty()) {
        if (numberCounts && g.rowTypeOf(row) == 1) {
            duplicate = numberCounts->value(text) > 1;
        } else {
            for (int r = 1; r <= g.lastDataRow() && !duplicate; ++r)
                duplicate = r != row && g.rowTypeOf(r) == 1 && g.cell(r, column) == text;
        }
    }
    if (!duplicate)
        fErrors.removeError(msg, Target::NameList, g.rowIdOf(row));
    else
        fErrors.setRowError(false, msg, column, row, Target::NameList, g.rowIdOf(row),
                            ErrorList::rowPrefix(Target::NameList, row) %
                                QStringLiteral("Работник со страховым номером \"") % text % QStringLiteral("\" "));
}

// A single value is looked up whole; a value joined with ';' is looked up part by part.
void TTest::testOnCorrectValue(Target t, int row, int column, const QString &name, const CodeList &list)
{
    CheckTable &g = table(t);
    const QString &cell = g.cell(row, column);
    const QString &msg = namedMessage(QStringLiteral("нет в классификаторе "), name, QString());
    if (!cell.contains(QLatin1Char(';'))) {
        if (findInList(list, cell))
            fErrors.removeError(msg, t, g.rowIdOf(row));
        else
            fErrors.setRowError(false, msg, column, row, t, g.rowIdOf(row),
                                ErrorList::rowPrefix(t, row) % QStringLiteral("Значения \"") % cell %
                                    QStringLiteral("\" "));
        return;
    }
    QString value = cell;
    // When the value holds a '*', its last character is removed before splitting.
    if (value.contains(QLatin1Char('*')))
        value.chop(1);
    // The parts of a joined value ("В3.1; В3.2") are looked up without their blanks.
    QString missing;
    bool ok = true;
    // Every part is looked up; missing ends as the last part not found, so "В3.1; В9" with В9
    // absent names "В9".
    for (const QString &part : value.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (!findInList(list, p)) {
            ok = false;
            missing = p;
        }
    }
    // The outcome is passed to setRowError as ok, with the missing part in the caption.
    fErrors.setRowError(ok, msg, column, row, t, g.rowIdOf(row),
                        ErrorList::rowPrefix(t, row) + QStringLiteral("Значения ") + quoted(missing) + QLatin1Char(' '));
}

} // namespace checks

namespace checks {

// A row without data loses every message filed under its id. The date checks always run; the rest
// only with checkBeforeSave.
void TTest::testPositionRow(int row)
{
    CheckTable &g = *fPos;
    if (!hasDataInRow(Target::Positions, row)) {
        fErrors.removeErrorsForAllString(Target::Positions, g.rowIdOf(row));
        return;
    }
    testDateIn(row, PosCol::BegDate);
    testDates(Target::Positions, row, PosCol::BegDate, !fCtx.checkBeforeSave);
    testDateFormat(Target::Positions, row, PosCol::AttDate, QStringLiteral("Дата аттестации"));
    testDateFormat(Target::Positions, row, PosCol::SpecDate, QStringLiteral("Дата спецоценки"));
    if (!fCtx.checkBeforeSave)
        return;
    testPost(row, PosCol::Proff);
    testSpecDate(row);
    testData(Target::Positions, row, PosCol::Staff, QStringLiteral("Не указана численность по штатному расписанию"));
    TestBasis(Target::Positions, row, PosCol::Basis1);
    testClassUT(Target::Positions, row, PosCol::DopTariff, PosCol::UtClass);
    testDataW(Target::Positions, row, PosCol::Docs);
    testList12(Target::Positions, row, PosCol::List12, PosCol::Basis1);
    testOnCorrectValue(Target::Positions, row, PosCol::Basis1, QStringLiteral("Основания льготы"),
                       fCtx.classifiers.bases);
    testOnCorrectValue(Target::Positions, row, PosCol::Basis2, QStringLiteral("Основания пенсионной льготы"),
                       fCtx.classifiers.bases);
    testOnCorrectValue(Target::Positions, row, PosCol::Basis3, QStringLiteral("Основания пенс. льготы"),
                       fCtx.classifiers.bases);
    testOnCorrectValue(Target::Positions, row, PosCol::ChangeType, QStringLiteral("Тип изменения позиции Перечня"),
                       fCtx.classifiers.changeTypes);
    testOnCorrectValue(Target::Positions, row, PosCol::UtClass, QStringLiteral("Класс условий труда"),
                       fCtx.classifiers.utClasses);
    // The three basis columns are checked as slots 1 to 3.
    for (int slot = 0; slot < 3; ++slot)
        testBasisForActual(Target::Positions, row, PosCol::Basis1 + slot, slot + 1, g.cell(row, PosCol::Basis1 + slot));
    testPosDates(row, PosCol::BegDate);
    testDelPosition(row);
}

// Without counts passed in, the counts of a running pass are used; with neither,
// testSNILSUniqueness scans the table.
void TTest::doSetOfEmplTest(int row, const QHash<QString, int> *numberCounts)
{
    if (!numberCounts && fPass)
        numberCounts = &fPass->snils;
    if (!fCtx.checkBeforeSave)
        return;
    CheckTable &g = *fNames;
    // Only an opening row clears its messages, since a further period row shares nothing with the
    // employee's own fields.
    if (!hasDataInRow(Target::NameList, row)) {
        if (g.rowTypeOf(row) == 1)
            fErrors.removeErrorsForAllString(Target::NameList, g.rowIdOf(row));
        return;
    }
    for (int c : {int(NlCol::PensionDate), int(NlCol::BirthDate)})
        if (!g.cell(row, c).isEmpty() && blankDate(g.cell(row, c)))
            g.setCell(row, c, QString());
    // Further period rows hold no employee fields, so the employee checks stop here.
    if (g.rowTypeOf(row) != 1)
        return;
    testSNILS(row, NlCol::Snils);
    testData(Target::NameList, row, NlCol::Fam, QStringLiteral("Не указана фамилия работника"));
    testData(Target::NameList, row, NlCol::Nam, QStringLiteral("Не указано имя работника"));
    testOneLineText(row, NlCol::Fam, QStringLiteral("Фамилия"));
    testOneLineText(row, NlCol::Nam, QStringLiteral("Имя"));
    testOneLineText(row, NlCol::Ot, QStringLiteral("Отчество"));
    testSNILSUniqueness(row, NlCol::Snils, numberCounts);
}

// Columns before the begin date are employee fields, checked by doSetOfEmplTest instead.
void TTest::doSetOfNameListTest(int row, int column)
{
    if (column < NlCol::BegDate)
        return;
    CheckTable &g = *fNames;
    if (!hasDataInRow(Target::NameList, row)) {
        fErrors.removeErrorsForAllString(Target::NameList, g.rowIdOf(row));
        // A period emptied may have been the one another period overlapped.
        periodOverlapsAfter(row);
        return;
    }
    testDates(Target::NameList, row, NlCol::BegDate, !fCtx.checkBeforeSave);
    testStag(row);
    if (!fCtx.checkBeforeSave)
        return;
    if (!g.cell(row, NlCol::PensionDate).isEmpty() && blankDate(g.cell(row, NlCol::PensionDate)))
        g.setCell(row, NlCol::PensionDate, QString());
    testDateFormat(Target::NameList, row, NlCol::PensionDate, QStringLiteral("Дата выхода на пенсию"));
    testDateFormat(Target::NameList, row, NlCol::BirthDate, QStringLiteral("Дата рождения сотрудника"));
    testData(Target::NameList, row, NlCol::PostStaff, QStringLiteral("Не указана профессия работника"));
    testPeriod(row, NlCol::BegDate);
    TestBasis(Target::NameList, row, NlCol::Basis1);
    testList12(Target::NameList, row, NlCol::List12, NlCol::Basis1);
    testRate(row, NlCol::Rate);
    testFactStag(row, NlCol::Stag);
    for (int slot = 0; slot < 3; ++slot)
        testBasisForActual(Target::NameList, row, NlCol::Basis1 + slot, slot + 1, g.cell(row, NlCol::Basis1 + slot));
    testOtAndNavigationPeriods(row);
    tNameListDoHoursTest(NlCol::Stag, row);
    TestWrongTeacherHours(row);
    testOnCorrectValue(Target::NameList, row, NlCol::UtClass, QStringLiteral("Класс условий труда"),
                       fCtx.classifiers.utClasses);
    testClassUT(Target::NameList, row, NlCol::DopTariff, NlCol::UtClass);
    tNameListNoFieldTest(row);
    TestTerrCond(row);
    testClassChosen(row);
    // Run last so overlaps are judged on the row as checked above.
    periodOverlapsAfter(row);
}

// The shared text of messages about the name list not matching the positions.
const QString TTest::kScheduleMessage =
    QStringLiteral(" (Расхождение поименного списка и позиций штатного расписания)");
// The class warning is filed with kScheduleMessage as its text but this key, so it is withdrawn by
// its own key alone.
const QString TTest::kClassWarningKey = TTest::kScheduleMessage + QStringLiteral("\x01class");

int TTest::postChoices(const QString &prof) const
{
    // The choices the post list offers for the profession: one per position, class and territorial
    // condition (each with "none" besides), counted once per distinct choice.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    QSet<QString> choices;
    for (int r = 1; r <= fPos->lastDataRow(); ++r) {
        if (fPos->cell(r, PosCol::Proff) != prof)
            continue;
        // Classes are split on ';' and blanks, and an empty entry stands for choosing none.
        QStringList classes = fPos->cell(r, PosCol::UtClass).split(separators, Qt::SkipEmptyParts);
        classes << QString();
        const QString &terr = fPos->cell(r, PosCol::TerrCond);
        QStringList terrs{terr};
        // An empty territorial condition gives one variant, a filled one two. Classes "3.1; 3.2"
        // with condition X give 3 × 2 = 6 choices for one position.
        if (!terr.isEmpty())
            terrs << QString();
        const QString what = fPos->cell(r, PosCol::Basis1) + QLatin1Char('|') + fPos->cell(r, PosCol::Basis2) +
                             QLatin1Char('|') + fPos->cell(r, PosCol::Basis3) + QLatin1Char('|') +
                             fPos->cell(r, PosCol::List12);
        for (const QString &c : std::as_const(classes))
            for (const QString &t : std::as_const(terrs))
                choices.insert(what + QLatin1Char('|') + t + QLatin1Char('|') + c);
    }
    return int(choices.size());
}

// Within a pass the count per profession is computed once and kept until endPass; outside a pass
// it is computed on each call.
void TTest::testClassChosen(int row)
{
    const CheckTable &g = *fNames;
    const int id = g.rowIdOf(row);
    const QString &prof = g.cell(row, NlCol::PostStaff);
    int choices = 0;
    if (!prof.isEmpty()) {
        if (fPass) {
            auto it = fPass->choices.constFind(prof);
            if (it == fPass->choices.constEnd())
                it = fPass->choices.insert(prof, postChoices(prof));
            choices = it.value();
        } else {
            choices = postChoices(prof);
        }
    }
    // The warning is given only when the post list offers two or more choices and no class is
    // chosen.
    if (choices >= 2 && g.cell(row, NlCol::UtClass).isEmpty())
        fErrors.addError(ErrorList::rowPrefix(Target::NameList, row) +
                             QStringLiteral("[Предупреждение] Не выбран класс условий труда"),
                         kScheduleMessage,
                         KindTableRow, Target::NameList, row, NlCol::UtClass, id, kClassWarningKey);
    else
        fErrors.removeError(kClassWarningKey, Target::NameList, id);
}

// The insurance-number counts are taken once at the start; post choices are filled as professions
// come up.
void TTest::beginPass()
{
    fPass = Pass{snilsCounts(), {}};
}

// Afterwards the checks fall back to counting on each call.
void TTest::endPass()
{
    fPass.reset();
}

} // namespace checks
