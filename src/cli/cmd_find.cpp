// somrat-cli find and to-pension: the employee search and the retirement list of the windows, one
// result row a line, the columns of the window's table separated by tabs.

#include "app/datetext.h"
#include "app/error.h"
#include "command.h"
#include "pension/pensionlist.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/searchqueries.h"

namespace {

// Joins the cells into one tab-separated line, working on a copy so the caller's list is
// untouched; for example {"a\tb", "c"} becomes "a b", a tab, then "c".
QString row(const QStringList &cells)
{
    QStringList c = cells;
    // A tab or a line break inside a stored text would break the columns apart.
    for (QString &s : c)
        for (QChar &ch : s)
            if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
                ch = QLatin1Char(' ');
    return c.join(QLatin1Char('\t'));
}

// The count line goes to stderr, so that stdout holds the rows alone.
int finish(qsizetype count)
{
    cerr() << (count > 0 ? SearchTexts::foundText(count) : SearchTexts::notFoundText()) << Qt::endl;
    // An empty result gives CliDataErrors, not CliFailure, so a script can tell "nothing found"
    // apart from "the search could not run".
    return count > 0 ? CliOk : CliDataErrors;
}

// Used for any SomratError thrown while searching. The message names both the list key and the
// database, and the command ends as a failure.
int failed(int listId, const SomratError &e)
{
    cerr() << "Не удалось выполнить поиск в перечне " << listId << " базы данных " << databaseDescription() << " ("
           << e.message() << ')' << Qt::endl;
    return CliFailure;
}

// A key that parsed but names no list counts as a failure, not as an empty result.
int unknownList(int listId)
{
    cerr() << "В базе данных нет перечня с ключом " << listId << Qt::endl;
    return CliFailure;
}

// The first argument is the list key; every later argument must be an option from the table below
// followed by its value.
int runFind(const QStringList &args)
{
    const QString name = QStringLiteral("find");
    if (args.isEmpty())
        return usageError(name);
    const auto id = parseListId(args.first());
    if (!id)
        return usageError(name);
    FindCriteria c;
    // Each option points at the FindCriteria field it fills. Criteria that are not given keep
    // their default value.
    const std::pair<const char *, QString *> options[] = {{"--num", &c.num},     {"--fam", &c.fam},
                                                          {"--nam", &c.nam},     {"--ot", &c.ot},
                                                          {"--basis", &c.basis}, {"--list12", &c.list12}};
    // Arguments are taken in pairs from index 1. For "5 --fam Ив* --nam А*", i=1 sets fam and i=3
    // sets nam. An unknown option, or one with no value after it, is a usage error. A repeated
    // option keeps its last value.
    for (int i = 1; i < args.size(); i += 2) {
        QString *target = nullptr;
        for (const auto &[option, value] : options)
            if (args[i] == QLatin1String(option))
                target = value;
        if (!target || i + 1 >= args.size())
            return usageError(name);
        *target = args[i + 1];
    }
    // The database is opened only after the arguments pass, so a usage error never touches it.
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        // Checked first so that a wrong key gets its own message instead of looking like an empty
        // search.
        if (!listExists(*id))
            return unknownList(*id);
        const QList<FoundEmployee> rows = SearchQueries::findEmployees(*id, c);
        for (const FoundEmployee &r : rows)
            cout() << row({r.name, r.sName, r.num, r.fam, r.nam, r.ot, r.post, r.bases, r.list12}) << '\n';
        // Rows are flushed before finish writes the count to stderr, so on a shared terminal the
        // count line comes after the rows.
        cout().flush();
        return finish(rows.size());
    } catch (const SomratError &e) {
        return failed(*id, e);
    }
}

int runToPension(const QStringList &args)
{
    const QString name = QStringLiteral("to-pension");
    QStringList rest;
    // The two flags may appear anywhere; every other argument goes into rest in its original
    // order.
    bool byRight = false, forecast = true;
    for (const QString &a : args) {
        if (a == QLatin1String("--by-right"))
            byRight = true;
        else if (a == QLatin1String("--no-forecast"))
            forecast = false;
        else
            rest << a;
    }
    // The size is checked first, so rest[1] and rest[2] below always exist; the three values are
    // the list key and then the two dates.
    const auto id = rest.size() == 3 ? parseListId(rest.first()) : std::nullopt;
    if (!id)
        return usageError(name);
    const auto from = DateText::parse(rest[1]);
    const auto to = DateText::parse(rest[2]);
    if (!from || !to) {
        // Names the date that failed: if the first date parsed, the second is shown; if both
        // failed, only the first is shown.
        cerr() << "Дата должна быть указана в виде ДД.ММ.ГГГГ: " << (from ? rest[2] : rest[1]) << Qt::endl;
        return CliFailure;
    }
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(*id))
            return unknownList(*id);
        const QList<PensionRightRow> rows =
            PensionList::find(*id, *from, *to, byRight ? PensionList::By::Computed : PensionList::By::Typed,
                              forecast, mainDb());
        for (const PensionRightRow &r : rows)
            cout() << row(SearchTexts::pensionRow(r.employee)) << '\n';
        cout().flush();
        return finish(rows.size());
    } catch (const SomratError &e) {
        return failed(*id, e);
    }
}

CliRegistrar regFind{{QStringLiteral("find"),
                      QStringLiteral("LIST_ID [--num МАСКА] [--fam МАСКА] [--nam МАСКА] [--ot МАСКА] [--basis МАСКА] "
                                     "[--list12 МАСКА]"),
                      QStringLiteral("Поиск работника: подразделение, участок, страховой номер, фамилия, имя, отчество, "
                                     "профессия, основания льготы, код по спискам 1,2 (\"*\" — любые символы)"),
                      runFind, CliAccess::ReadOnly}};
CliRegistrar regPension{
    {QStringLiteral("to-pension"), QStringLiteral("LIST_ID С ПО [--by-right] [--no-forecast]"),
     QStringLiteral("Работники, выходящие на пенсию в период с С по ПО (даты ДД.ММ.ГГГГ): "
                    "подразделение, участок, страховой номер, фамилия, имя, отчество, дата, дата рождения, "
                    "возраст на дату выхода на пенсию (полных лет), профессии, основания льготы, "
                    "дата права и дата назначения по расчету стажа, пункт закона.\n"
                    "      --by-right: отбор по расчетной дате права, а не по дате, указанной в списке;\n"
                    "      --no-forecast: расчет только по записанным периодам, без продолжения работы "
                    "в тех же условиях"),
     runToPension, CliAccess::ReadOnly}};

} // namespace
