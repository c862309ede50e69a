// somrat-cli person: the card of a person (by insurance number) and their ledger across every stored
// list, the earlier periods typed or read from the fund's files.

#include "app/datetext.h"
#include "app/error.h"
#include "command.h"
#include "db/personstore.h"
#include "model/snils.h"
#include "pension/personimport.h"
#include "pension/personledger.h"

#include <QMap>

namespace {

// The command's name, used both for registration and for every usage error.
const QString kName = QStringLiteral("person");

// Prints the expected date form with the rejected text and returns CliFailure, so a caller can
// return its result directly.
int badDate(const QString &text)
{
    cerr() << "Дата должна быть указана в виде ДД.ММ.ГГГГ: " << text << Qt::endl;
    return CliFailure;
}

// Accepts a trimmed integer from 0 to below-1. Example: with below 12, "11" passes, while "12",
// "-1" and "1.5" give nullopt.
std::optional<int> wholeNumber(const QString &text, int below)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v >= below)
        return std::nullopt;
    return v;
}

// A forecast period shows only its start with a forecast mark, since it has no end date; any other
// shows from – to. Territory is added only when it is not empty and rate only when it is above
// zero. The source always comes last.
QString periodLine(const Pension::LedgerPeriod &p)
{
    QString dates = p.forecast ? QStringLiteral("с %1 (прогноз)").arg(DateText::format(p.from))
                               : DateText::format(p.from) + QStringLiteral(" – ") + DateText::format(p.to);
    QStringList parts{dates};
    if (!p.territory.isEmpty())
        parts << p.territory;
    if (p.rate > 0)
        parts << QStringLiteral("ставка ") + NumberText::format(p.rate);
    parts << p.source;
    return QStringLiteral("    ") + parts.join(QStringLiteral("; "));
}

// A missing sex, birth date or insurance length is printed as a placeholder phrase. sexTyped
// decides whether the sex is marked as typed or as derived from the patronymic. The dismissal line
// appears only when the person is in some stored list.
void printCard(const Pension::PersonLedger &l)
{
    const Pension::PersonCard &c = l.card;
    cout() << "Страховой номер: " << c.snils << '\n';
    // simplified() collapses the spaces left by an empty first name or patronymic.
    cout() << "Фамилия, имя, отчество: " << QStringList{c.fam, c.nam, c.ot}.join(QLatin1Char(' ')).simplified() << '\n';
    const QString sex = Pension::sexText(c.sex);
    cout() << "Пол: "
           << (sex.isEmpty() ? QStringLiteral("не определен")
                             : sex + (c.sexTyped ? QStringLiteral(" (указан)") : QStringLiteral(" (по отчеству)")))
           << '\n';
    cout() << "Дата рождения: "
           << (c.birthDate.isValid() ? DateText::format(c.birthDate) : QStringLiteral("не указана")) << '\n';
    cout() << "Страховой стаж: "
           << (c.insurance ? c.insurance->text() + QStringLiteral(" на ") + DateText::format(c.insuranceAsOf)
                           : QStringLiteral("не указан"))
           << '\n';
    cout() << "Имеет двух и более детей: " << (c.twoChildren ? "да" : "нет") << '\n';
    if (l.inLists)
        cout() << "Уволен по данным последнего перечня: " << (l.dismissed ? "да" : "нет") << '\n';
}

void printLedger(const Pension::PersonLedger &l)
{
    // QMap keeps the groups sorted by code, so periods without a code form the first group. Within
    // a group, periods keep the ledger's order. The pointers point into l.periods, which outlives
    // the map.
    QMap<QString, QList<const Pension::LedgerPeriod *>> byCode;
    for (const Pension::LedgerPeriod &p : l.periods)
        byCode[p.code] << &p;
    cout() << "Периоды:" << '\n';
    if (byCode.isEmpty())
        cout() << "  нет" << '\n';
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        cout() << "  " << (it.key().isEmpty() ? QStringLiteral("без кода") : it.key()) << '\n';
        for (const Pension::LedgerPeriod *p : it.value())
            cout() << periodLine(*p) << '\n';
    }
    for (const QString &w : l.warnings)
        cout() << "Внимание: " << w << '\n';
}

// The person counts as unknown only when all three are absent: list entries, periods and a stored
// card. Any one of them is enough to print the card and the ledger.
int show(const QString &num)
{
    const Pension::PersonLedger l = Pension::personLedger(num);
    if (!l.inLists && l.periods.isEmpty() && !PersonStore::loadCard(num).stored) {
        cerr() << "В базе данных нет сведений о работнике со страховым номером " << num << Qt::endl;
        return CliDataErrors;
    }
    printCard(l);
    printLedger(l);
    cout().flush();
    return CliOk;
}

int setSex(const QString &num, const QStringList &args)
{
    // Anything other than exactly one argument is treated like an unrecognised letter.
    const Pension::Sex sex = args.size() == 1 ? Pension::sexFromText(args[0]) : Pension::Sex::Unknown;
    if (sex == Pension::Sex::Unknown) {
        cerr() << "Пол должен быть указан буквой М или Ж" << Qt::endl;
        return CliFailure;
    }
    // The stored card is loaded first, so its other fields survive; saveCard then writes the whole
    // card back. The same load-modify-save order holds in setInsurance and setChildren.
    PersonStore::Card c = PersonStore::loadCard(num);
    c.sex = Pension::sexText(sex);
    c.sexTyped = true;
    PersonStore::saveCard(c);
    cout() << "Пол работника " << num << " сохранен: " << c.sex << Qt::endl;
    return CliOk;
}

int setInsurance(const QString &num, const QStringList &args)
{
    if (args.size() != 5 || args[3] != QLatin1String("--as-of"))
        return usageError(kName);
    // Bounds are years 0–99, months 0–11 and days 0–29. Example: "5 12 0" is rejected, because
    // months must be below 12.
    const auto y = wholeNumber(args[0], 100), m = wholeNumber(args[1], 12), d = wholeNumber(args[2], 30);
    if (!y || !m || !d) {
        cerr() << "Страховой стаж указывается числом лет (0–99), месяцев (0–11) и дней (0–29): "
               << args.mid(0, 3).join(QLatin1Char(' ')) << Qt::endl;
        return CliFailure;
    }
    const auto asOf = DateText::parse(args[4]);
    if (!asOf)
        return badDate(args[4]);
    PersonStore::Card c = PersonStore::loadCard(num);
    c.hasInsurance = true;
    c.insYears = *y;
    c.insMonths = *m;
    c.insDays = *d;
    c.insAsOf = *asOf;
    PersonStore::saveCard(c);
    cout() << "Страховой стаж работника " << num << " сохранен: " << Pension::Ymd{*y, *m, *d}.text() << " на "
           << DateText::format(*asOf) << Qt::endl;
    return CliOk;
}

int setChildren(const QString &num, const QStringList &args)
{
    // Trimmed and lower-cased, so the yes/no word is accepted in any case. The confirmation echoes
    // this normalised value.
    const QString v = args.size() == 1 ? args[0].trimmed().toLower() : QString();
    if (v != QStringLiteral("да") && v != QStringLiteral("нет"))
        return usageError(kName);
    PersonStore::Card c = PersonStore::loadCard(num);
    c.twoChildren = v == QStringLiteral("да");
    PersonStore::saveCard(c);
    cout() << "Отметка «имеет двух и более детей» работника " << num << " сохранена: " << v << Qt::endl;
    return CliOk;
}

int addPeriod(const QString &num, const QStringList &args)
{
    // The form is CODE FROM TO, optionally followed by --note and its text; the note is accepted
    // in no other position.
    if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("--note")))
        return usageError(kName);
    const auto from = DateText::parse(args[1]);
    if (!from)
        return badDate(args[1]);
    const auto to = DateText::parse(args[2]);
    if (!to)
        return badDate(args[2]);
    // Equal dates are allowed, giving a one-day period.
    if (*to < *from) {
        cerr() << "Дата окончания периода раньше даты начала: " << args[1] << " – " << args[2] << Qt::endl;
        return CliFailure;
    }
    PersonStore::EarlierPeriod p;
    p.from = *from;
    p.to = *to;
    // Upper-cased, so a northern-area word typed in either case is recognised. p.territory is
    // still empty here, so the swap leaves the period with an empty code.
    p.code = args[0].trimmed().toUpper();
    // The northern areas are a territorial condition of the period, not a code of special conditions.
    if (p.code == QStringLiteral("РКС") || p.code == QStringLiteral("МКС"))
        std::swap(p.code, p.territory);
    p.note = args.size() == 5 ? args[4] : QString();
    p.source = Pension::kTypedSource;
    // addPeriods returns how many periods were stored. Zero is reported as an existing period but
    // still exits with CliOk.
    const int added = PersonStore::addPeriods(num, {p});
    cout() << (added > 0 ? "Период добавлен: " : "Такой период уже есть: ") << args[0].trimmed() << ' '
           << DateText::format(p.from) << " – " << DateText::format(p.to) << Qt::endl;
    return CliOk;
}

int importFiles(const QString &num, const QStringList &files)
{
    if (files.isEmpty())
        return usageError(kName);
    Pension::PersonFiles r;
    const int added = Pension::importPersonFiles(num, files, r);
    for (const QString &line : r.skipped)
        cerr() << line << '\n';
    if (added < 0) {
        for (const QString &m : r.messages)
            cerr() << m << '\n';
        cerr() << "Периоды не загружены" << Qt::endl;
        return CliDataErrors;
    }
    if (r.periods.isEmpty()) {
        cerr() << "В файлах нет периодов работника со страховым номером " << num << Qt::endl;
        return CliDataErrors;
    }
    cout() << "Загружено периодов: " << added << " (найдено " << r.periods.size() << ')' << Qt::endl;
    return CliOk;
}

// Canonicalises the number and checks its form before looking at the action. The database is
// opened only once an action word matches, so an unknown action is a usage error without opening
// it. A SomratError from the action becomes one sentence and CliFailure.
int runPerson(const QStringList &args)
{
    if (args.size() < 2)
        return usageError(kName);
    const QString num = CanonicalSnils(args[0].trimmed());
    if (!IsSnilsForm(num)) {
        cerr() << "Страховой номер должен быть указан в виде ддд-ддд-ддд дд: " << args[0] << Qt::endl;
        return CliFailure;
    }
    const QString action = args[1];
    const QStringList rest = args.mid(2);
    using Action = int (*)(const QString &, const QStringList &);
    const std::pair<const char *, Action> actions[] = {
        {"show", [](const QString &n, const QStringList &a) { return a.isEmpty() ? show(n) : usageError(kName); }},
        {"set-sex", setSex},
        {"set-insurance", setInsurance},
        {"set-children", setChildren},
        {"add-period", addPeriod},
        {"import", importFiles}};
    for (const auto &[word, run] : actions) {
        if (action != QLatin1String(word))
            continue;
        if (!cliOpenDatabase())
            return CliFailure;
        try {
            return run(num, rest);
        } catch (const SomratError &e) {
            cerr() << asSentence(e.message()) << Qt::endl;
            return CliFailure;
        }
    }
    return usageError(kName);
}

// No access mode is passed here, while pension-right and report pass CliAccess::ReadOnly. Every
// action except show saves a card or periods.
CliRegistrar reg{{kName,
                  QStringLiteral("НОМЕР show | set-sex М|Ж | set-insurance ЛЕТ МЕСЯЦЕВ ДНЕЙ --as-of ДАТА | "
                                 "set-children да|нет | add-period КОД С ПО [--note ПРИМЕЧАНИЕ] | import ФАЙЛ…"),
                  QStringLiteral("Карточка работника по страховому номеру и его стаж по всем перечням базы: показать, "
                                 "указать пол, страховой стаж на дату, отметку «имеет двух и более детей», добавить "
                                 "период до начала учета, загрузить периоды из файлов индивидуальных сведений и СЗВ-К"),
                  runPerson}};

} // namespace
