// somrat-cli pension-right: the date of the right to early pension computed for every employee of a
// list from the person's ledger across every stored list, one row a line, the columns separated by
// tabs; with --explain the sentences of the computation after each row.

#include "app/datetext.h"
#include "app/error.h"
#include "command.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "model/search.h"
#include "model/snils.h"
#include "pension/personledger.h"
#include "pension/standardrules.h"

namespace {

// The parsed command line. listId stays -1 until parseOptions succeeds, an empty num means every
// employee of the list, and forecast is cleared only by --no-forecast.
struct Options {
    int listId = -1;
    QString num;
    QDate from, to; // invalid: open
    bool forecast = true;
    bool explain = false;
};

// Takes its argument by value, so the loop edits a copy. Each tab, LF or CR becomes a space, which
// keeps every row at its eleven tab-separated columns.
QString cell(QString s)
{
    // A tab or a line break inside a stored text would break the columns apart.
    for (QChar &ch : s)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return s;
}

// false with the message printed when an argument is wrong.
bool parseOptions(const QStringList &args, Options &o, int &status)
{
    // The first argument must be the list key. The rest are read from left to right, and a
    // repeated option overrides the earlier one. --num, --from and --to consume the next argument;
    // when it is missing they fall into the usage error. status carries an exit code back only
    // when false is returned.
    const QString name = QStringLiteral("pension-right");
    const auto id = args.isEmpty() ? std::nullopt : parseListId(args.first());
    if (!id) {
        status = usageError(name);
        return false;
    }
    o.listId = *id;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--no-forecast")) {
            o.forecast = false;
        } else if (a == QLatin1String("--explain")) {
            o.explain = true;
        } else if ((a == QLatin1String("--num") || a == QLatin1String("--from") || a == QLatin1String("--to")) &&
                   i + 1 < args.size()) {
            const QString value = args[++i];
            if (a == QLatin1String("--num")) {
                // Canonicalised before being compared with each ledger card's number. Unlike in
                // the person command, its form is not checked with IsSnilsForm.
                o.num = CanonicalSnils(value.trimmed());
                continue;
            }
            const auto d = DateText::parse(value);
            if (!d) {
                cerr() << "Дата должна быть указана в виде ДД.ММ.ГГГГ: " << value << Qt::endl;
                status = CliFailure;
                return false;
            }
            (a == QLatin1String("--from") ? o.from : o.to) = *d;
        } else {
            status = usageError(name);
            return false;
        }
    }
    return true;
}

bool inRange(const Pension::Result &r, const Options &o)
{
    if (!o.from.isValid() && !o.to.isValid())
        return true;
    if (!r.rightDate.isValid())
        return false;
    return (!o.from.isValid() || r.rightDate >= o.from) && (!o.to.isValid() || r.rightDate <= o.to);
}

// One entry per code, in the order of r.service, each a code and its service text. All are joined
// by semicolons into a single cell.
QString serviceText(const Pension::Result &r)
{
    QStringList parts;
    for (const Pension::CodeService &s : r.service)
        parts << s.code + QLatin1Char(' ') + s.service.text();
    return parts.join(QStringLiteral("; "));
}

QString rowText(const Pension::PersonLedger &l, const Pension::Result &r)
{
    const Pension::PersonCard &c = l.card;
    // The computation's flags come first, then the ledger's warnings, all in the last column.
    const QStringList flags = r.flags + l.warnings;
    const QStringList cells{c.snils,
                            c.fam,
                            c.nam,
                            c.ot,
                            Pension::sexText(c.sex),
                            DateText::format(c.birthDate),
                            r.point,
                            serviceText(r),
                            DateText::format(r.rightDate),
                            DateText::format(r.grantDate),
                            flags.join(QStringLiteral("; "))};
    // Every value passes through cell(), so a stored name or flag cannot add a column.
    QStringList out;
    for (const QString &s : cells)
        out << cell(s);
    return out.join(QLatin1Char('\t'));
}

// Indented four spaces under its row: first the computation steps, then the result's warnings.
void printExplanation(const Pension::Result &r)
{
    for (const QStringList *lines : {&r.steps, &r.warnings})
        for (const QString &s : *lines)
            cout() << "    " << s << '\n';
}

// Refuses a missing list before any computation. It then computes one right per ledger inside the
// callback and prints each row as soon as it is made. Returns CliOk when at least one row was
// printed. Returns CliDataErrors when none was printed or the --num employee is absent. Returns
// CliFailure on bad arguments, an unopened database or a SomratError.
int runPensionRight(const QStringList &args)
{
    Options o;
    int status = CliOk;
    if (!parseOptions(args, o, status))
        return status;
    if (!cliOpenDatabase())
        return CliFailure;
    try {
        if (!listExists(o.listId)) {
            cerr() << "В базе данных нет перечня с ключом " << o.listId << Qt::endl;
            return CliFailure;
        }
        const Pension::Rules &rules = Pension::standardRules();
        qsizetype count = 0;
        // Set before the date filter. A --num employee whose right date falls outside the bounds
        // therefore gets the general not-found message, not the missing-employee error.
        bool numberSeen = false;
        Pension::forEachListLedger(o.listId, o.forecast, [&](const Pension::PersonLedger &l) {
            if (!o.num.isEmpty() && l.card.snils != o.num)
                return;
            numberSeen = true;
            Pension::Query q = l.query;
            q.explain = o.explain; // the sentences cost as much as the count: made only when printed
            const Pension::Result r = Pension::computeRight(rules, l.card, l.periods, q);
            if (!inRange(r, o))
                return;
            ++count;
            cout() << rowText(l, r) << '\n';
            if (o.explain)
                printExplanation(r);
        });
        // Rows go to cout() and the messages to cerr(). Flushing here writes out every row before
        // either message.
        cout().flush();
        if (!o.num.isEmpty() && !numberSeen) {
            cerr() << "В перечне " << o.listId << " нет работника со страховым номером " << o.num << Qt::endl;
            return CliDataErrors;
        }
        cerr() << (count > 0 ? SearchTexts::foundText(count) : SearchTexts::notFoundText()) << Qt::endl;
        return count > 0 ? CliOk : CliDataErrors;
    } catch (const SomratError &e) {
        cerr() << "Не удалось рассчитать право на пенсию по перечню " << o.listId << " базы данных "
               << databaseDescription() << " (" << e.message() << ')' << Qt::endl;
        return CliFailure;
    }
}

// Registered as read-only, since the command only reads lists, ledgers and cards.
CliRegistrar reg{{QStringLiteral("pension-right"),
                  QStringLiteral("LIST_ID [--num НОМЕР] [--from ДАТА] [--to ДАТА] [--no-forecast] [--explain]"),
                  QStringLiteral("Право на досрочную пенсию (расчет) работников перечня по периодам всех перечней базы "
                                 "и периодам до начала учета: страховой номер, фамилия, имя, отчество, пол, дата "
                                 "рождения, пункт, специальный стаж по кодам, дата права, дата назначения, отметки; "
                                 "--from/--to — только с датой права в этом периоде, --no-forecast — без прогноза, "
                                 "--explain — ход расчета"),
                  runPensionRight, CliAccess::ReadOnly}};

} // namespace
