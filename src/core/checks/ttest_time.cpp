/*
 * Checks name-list rows for the length-of-service basis, the actual-time months/days or
 * hours/minutes, the rate, the hours column and the field-work basis. Each TTest method reads
 * cells of fNames and the row's three bases from basesOf. The checks record their message against
 * the row's id through fErrors, or remove the same message when the row no longer falls under the
 * rule, so rerunning a check on an edited row clears a stale entry. checkIncRabDay matches a rate
 * below 1 against two fixed tables of RateRule, and its verdict decides between an error and a
 * warning in testStavkaADV1.
 */
#include "app/datetext.h"
#include "checks/checkdates.h"
#include "editor/columns.h"
#include "checks/ttest.h"

#include <QStringBuilder>

// The work-time columns of the name list: the basis of length-of-service counting and its
// actual-time columns, the rate, the teachers' hours, field work and the incomplete-rate rules.
namespace checks {

namespace {
// The actual-time basis of length-of-service counting: testFactStag accepts it in the stag cell,
// and tNameListDoHoursTest treats a row that shows it as already satisfied.
const QString kFactTime = QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");

// One incomplete-rate rule: a main basis, list-position codes and secondary bases.
struct RateRule {
    // matchRule asks whether a base occurs inside this text, not whether it equals it.
    QString main;
    // Codes searched for inside the row's list position; when empty, the rule can only match
    // partly once a position is given.
    QStringList codes;
    // Each is compared whole and case-insensitively with each base.
    QStringList secondary;
};

// Rules whose full match makes checkIncRabDay return 2; the list is built once, at the first call.
const QList<RateRule> &tableA()
{
    static const QList<RateRule> t{
        {"27-1", {"1010100а"}, {"27-11ВП"}},
        {"27-1",
         {"1010100а", "1010100б", "1010100г", "1010100д", "1010300а", "1010300б", "10104000", "1010600а", "1010600б"},
         {"27-11ГР"}},
        {"27-2", {"2010100а"}, {"27-11ГР"}},
        {"27-1", {"1200200а"}, {"27-12"}},
        {"27-2", {"22417010", "22417020", "23003010"}, {"27-12"}},
        {"27-9", {}, {"27-12"}},
    };
    return t;
}

// Rules whose full match gives 1 and whose partial match gives 2; scanned only when no rule of
// tableA matched fully.
const QList<RateRule> &tableB()
{
    static const QList<RateRule> t{
        {"27-1",
         {"12300000-17541", "12300000-20426", "12300000-24577", "12300000-24713"},
         {"27-ГД", "27-СМ", "27-СМХР", "27-ГДХР"}},
        {"27-1", {"1010100е"}, {"27-ГД", "27-СМ", "27-ГДХР", "27-СМХР"}},
        {"27-2",
         {"2260000а", "2260000в", "2260000г", "2260000д", "2260000е", "2260000ж", "22600000-1754б", "22600000-1754в",
          "22600000-1754г", "22600000-14467", "23200000-1754б", "2260000б", "22600000-1754а"},
         {"27-ГД", "27-СМ", "27-СМХР", "27-ГДХР"}},
        {"27-ОС", {}, {"27-ПД", "27-ПДРК"}},
        {"27-ОС", {}, {"27-ГД", "27-СМ", "27-СМХР", "27-ГДХР"}},
    };
    return t;
}

// Partly means the main and secondary bases agree but the list position holds none of the rule's
// codes.
enum class Match { None, Partly, Fully };

// Empty bases are skipped. The main and the secondary base may come from different entries, so
// {"27-1", "27-ГД", ""} satisfies a rule with main "27-1" and secondary "27-ГД".
Match matchRule(const RateRule &rule, const QString &listPosition, const std::array<QString, 3> &bases)
{
    bool inMain = false, secondary = false;
    for (const QString &b : bases) {
        if (b.isEmpty())
            continue;
        inMain = inMain || rule.main.contains(b);
        for (const QString &s : rule.secondary)
            secondary = secondary || b.compare(s, Qt::CaseInsensitive) == 0;
    }
    if (!inMain || !secondary)
        return Match::None;
    bool position;
    // A row without a list position counts as matching every rule's codes, even a rule that has
    // none.
    if (listPosition.isEmpty())
        position = true;
    else if (rule.codes.isEmpty())
        position = false;
    else
        position = std::any_of(rule.codes.begin(), rule.codes.end(),
                               [&](const QString &c) { return listPosition.contains(c); });
    return position ? Match::Fully : Match::Partly;
}
} // namespace

int TTest::checkIncRabDay(double rate, const QString &listPosition, const std::array<QString, 3> &bases)
{
    // A zero rate is never judged by the tables.
    if (rate == 0)
        return 0;
    // Partial matches in tableA are ignored; only a full one decides.
    for (const RateRule &r : tableA())
        if (matchRule(r, listPosition, bases) == Match::Fully)
            return 2;
    int result = 0;
    // A later full match still wins over an earlier partial one. With bases {"27-1", "27-ГД", ""}
    // and position "1010100е", the first rule matches only partly (result 2) and the second fully,
    // so 1 is returned.
    for (const RateRule &r : tableB()) {
        const Match m = matchRule(r, listPosition, bases);
        if (m == Match::Fully)
            return 1;
        if (m == Match::Partly)
            result = 2;
    }
    // 0 when nothing matched in either table.
    return result;
}

void TTest::testStag(int row)
{
    const CheckTable &g = *fNames;
    const QString period = QStringLiteral("Код \"ВИРУС\" проставляется для периодов работы с 01.01.2020 до 30.09.2020");
    const QString combine =
        QStringLiteral("Код \"ВИРУС\" должен сочетаться с кодами 27-1/27-2 или 27-ГД/27-ГДХР/27-СМ/27-СМХР");
    const int id = g.rowIdOf(row);
    // Only rows whose Stag cell is "ВИРУС" are judged; other rows lose both messages, so removing
    // the code also removes its errors.
    if (g.cell(row, NlCol::Stag) != QStringLiteral("ВИРУС")) {
        fErrors.removeError(period, Target::NameList, id);
        fErrors.removeError(combine, Target::NameList, id);
        return;
    }
    const QString beg = g.cell(row, NlCol::BegDate), end = g.cell(row, NlCol::EndDate);
    const QString prefix =
        ErrorList::rowPrefix(Target::NameList, row) + QStringLiteral("Период работы ") + periodWords(beg, end) +
        QStringLiteral(" :");
    const auto b = parseCheckDate(beg), e = parseCheckDate(end);
    // A date that does not parse is not counted as outside. Only a readable begin before
    // 01.01.2020 or a readable end after 30.09.2020 fails the period rule.
    const bool outside = (b && *b < QDate(2020, 1, 1)) || (e && *e > QDate(2020, 9, 30));
    fErrors.setRowError(!outside, period, NlCol::Stag, row, Target::NameList, id, prefix);
    static const QStringList allowed{"27-1", "27-2", "27-ГД", "27-СМ", "27-ГДХР", "27-СМХР"};
    bool ok = false;
    // Passes if any of the row's bases equals one of the allowed codes exactly, with case
    // counting.
    for (const QString &basis : basesOf(Target::NameList, row))
        ok = ok || allowed.contains(basis);
    fErrors.setRowError(ok, combine, NlCol::Stag, row, Target::NameList, id, prefix);
}

void TTest::testFactStag(int row, int column)
{
    const CheckTable &g = *fNames;
    const CodeLists &cl = codeLists();
    const int id = g.rowIdOf(row);
    const QString m1 = QStringLiteral(" (Ошибка в поле фактически отработанного времени)");
    const QString m2 = QStringLiteral(" (Ошибка заполнения месяцев/часов)");
    const QString m3 = QStringLiteral(" (Ошибка заполнения дней/минут)");
    const QString stag = g.cell(row, column);
    // Only the actual-time basis and "ВОДОЛАЗ" are judged. The messages m1 (basis or field as a
    // whole), m2 (months/hours) and m3 (days/minutes) are set or cleared at the end, unless the
    // dates cannot be read.
    if (stag != kFactTime && stag != QStringLiteral("ВОДОЛАЗ")) {
        fErrors.removeError(m1, Target::NameList, id);
        fErrors.removeError(m2, Target::NameList, id);
        fErrors.removeError(m3, Target::NameList, id);
        return;
    }
    const auto bases = basesOf(Target::NameList, row);
    // hoursMode reads the two numbers as hours and minutes rather than months and days; jumps
    // lifts the twelve-month limit and moves the m1 mark to the days/minutes column.
    bool needFact = false, jumps = false, hoursMode = stag == QStringLiteral("ВОДОЛАЗ");
    for (const QString &b : bases) {
        // needFact stays false only when every non-empty base is in forcedNotFact, or all are
        // empty; the basis itself is then reported as wrongly chosen.
        if (!b.isEmpty() && !cl.forcedNotFact.contains(b))
            needFact = true;
        if (cl.forcedFactHours.contains(b))
            jumps = true;
        if (!b.isEmpty() && cl.forcedFactTime.contains(b))
            hoursMode = true;
    }
    const QString rp = ErrorList::rowPrefix(Target::NameList, row);
    bool ok1 = true, ok2 = true, ok3 = true;
    QString p1, p2, p3;
    int col1 = column;
    const QString mText = g.cell(row, NlCol::FactMH), nText = g.cell(row, NlCol::FactDM);
    if (!needFact) {
        ok1 = false;
        p1 = ErrorList::tableTitle(Target::NameList) + QStringLiteral(", строка ") + QString::number(row) +
             QStringLiteral(":") + QStringLiteral("Ошибочно указано основание \"") + stag + QLatin1Char('"');
    } else if (mText.isEmpty() && nText.isEmpty()) {
        ok1 = false;
        p1 = rp + QStringLiteral("Не заполнено поле \"Отработано месяцев/часов\" или \"Отработано дней/минут\"");
    } else {
        QString prefix = rp;
        bool okM = true, okN = true;
        // An empty field counts as 0. A field that is no integer adds the "must be a number" text
        // and zeroes both values, so none of the range checks below fires.
        int m = mText.isEmpty() ? 0 : mText.trimmed().toInt(&okM);
        int n = nText.isEmpty() ? 0 : nText.trimmed().toInt(&okN);
        if (!okM || !okN) {
            m = n = 0;
            prefix += QStringLiteral(" Фактически отработанное время должно быть числом");
            ok1 = false;
        }
        if (m < 0) {
            prefix += QStringLiteral(" Количество фактически отработанных месяцев/часов должно быть положительным целым "
                                     "числом");
            ok1 = false;
        }
        // Months are capped at 12 only when counting months; hours get no upper limit here.
        if (m > 0 && !hoursMode && !jumps) {
            p2 = prefix + QStringLiteral(" Количество фактически отработанных месяцев не должно превышать 12");
            ok2 = m <= 12;
        }
        if (n < 0) {
            prefix +=
                QStringLiteral(" Количество фактически отработанных дней/минут должно быть положительным целым числом");
            ok1 = false;
        }
        if (n > 0) {
            if (jumps)
                col1 = NlCol::FactDM;
            if (hoursMode) {
                p3 = prefix + QStringLiteral(" Количество фактически отработанных минут не должно превышать 59");
                ok3 = n <= 59;
            } else {
                const auto b = DateText::parse(g.cell(row, NlCol::BegDate));
                const auto e = DateText::parse(g.cell(row, NlCol::EndDate));
                // The early return leaves m1, m2 and m3 as an earlier run set them.
                if (!b || !e)
                    return; // nothing can be judged without the dates
                // Inclusive length of the period: 01.03 to 31.03 gives 30 + 1 = 31 days.
                const qint64 c = b->daysTo(*e) + 1;
                p3 = prefix + QStringLiteral(" Количество фактически отработанных дней не должно превышать ") +
                     QString::number(c);
                ok3 = n <= c;
            }
        }
        // p1 carries every failure text appended above, so one m1 entry may list several problems.
        p1 = prefix;
    }
    // m2 and m3 keep their true flags and empty prefixes when their check did not apply.
    fErrors.setRowError(ok1, m1, col1, row, Target::NameList, id, p1);
    fErrors.setRowError(ok2, m2, NlCol::FactMH, row, Target::NameList, id, p2);
    fErrors.setRowError(ok3, m3, NlCol::FactDM, row, Target::NameList, id, p3);
}

void TTest::testRate(int row, int column)
{
    const CheckTable &g = *fNames;
    const CodeLists &cl = codeLists();
    const int id = g.rowIdOf(row);
    const QString r1 = QStringLiteral("Ставка должна быть числом от 0 до 2");
    const QString r2 = QStringLiteral("Ставка не должна указываться");
    const QString &text = g.cell(row, column);
    auto prefix = [&] {
        return QString(ErrorList::rowPrefix(Target::NameList, row) % QStringLiteral("Значение поля \"Ставка\" (") %
                       text % QStringLiteral(") неверное. "));
    };
    const auto bases = basesOf(Target::NameList, row);
    bool ok1 = true, ok2 = true;
    // An empty rate fails r1 when any base is in forcedDoRate.
    if (text.isEmpty()) {
        for (const QString &b : bases)
            ok1 = ok1 && !cl.forcedDoRate.contains(b);
    } else if (const auto x = NumberText::parse(text)) {
        ok1 = *x >= 0 && *x <= 2;
        // r2 fails only when all three bases, empty ones included, are in forcedNoRate.
        ok2 = !std::all_of(bases.begin(), bases.end(), [&](const QString &b) { return cl.forcedNoRate.contains(b); });
    } else {
        // Text that does not parse as a number fails both rules.
        ok1 = ok2 = false;
    }
    fErrors.setRowErrorWith(ok1, r1, column, row, Target::NameList, id, prefix);
    fErrors.setRowErrorWith(ok2, r2, column, row, Target::NameList, id, prefix);
}

void TTest::tNameListDoHoursTest(int stagColumn, int row)
{
    const CheckTable &g = *fNames;
    const int id = g.rowIdOf(row);
    // The message carries the row number and the basis: the entry is kept under a key of its own.
    static const QString key = QStringLiteral("\x01tNameListDoHoursTest");
    // The first non-empty base listed in forcedFact names the code in the message.
    QString basis;
    for (const QString &b : basesOf(Target::NameList, row))
        if (basis.isEmpty() && !b.isEmpty() && codeLists().forcedFact.contains(b))
            basis = b;
    // Nothing to report when no such base exists or the basis column already holds the actual-time
    // basis.
    if (basis.isEmpty() || g.cell(row, stagColumn) == kFactTime) {
        fErrors.removeError(key, Target::NameList, id);
        return;
    }
    const QString msg = QStringLiteral("Поименный список, строка ") + QString::number(row) +
                        QStringLiteral(": При наличии кода ") + basis +
                        QStringLiteral(" в поименном списке должно быть выбрано основание исчисления стажа "
                                       "\"ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ\" и указаны значения в графах \"часов\" и/или "
                                       "\"минут\".");
    // The entry sits on the Rate column and is stored under key, so the removeError above finds it
    // whatever row and basis its text named.
    fErrors.setCaption(fErrors.addError(QString(), msg, KindTableRow, Target::NameList, row, NlCol::Rate, id, key),
                       msg);
}

void TTest::tNameListNoFieldTest(int row)
{
    const CheckTable &g = *fNames;
    const QString msg = QStringLiteral("основание ИС \"ПОЛЕ\" не должно указываться");
    QString basis;
    // A row is faulted only when its Stag cell is "ПОЛЕ" and one of its non-empty bases is in
    // forcedNoField; the first such base goes into the prefix "Для льготы <base> ".
    if (g.cell(row, NlCol::Stag) == QStringLiteral("ПОЛЕ"))
        for (const QString &b : basesOf(Target::NameList, row))
            if (basis.isEmpty() && !b.isEmpty() && codeLists().forcedNoField.contains(b))
                basis = b;
    fErrors.setRowErrorWith(basis.isEmpty(), msg, NlCol::Stag, row, Target::NameList, g.rowIdOf(row),
                            [&] { return QStringLiteral("Для льготы ") + basis + QLatin1Char(' '); });
}

void TTest::TestWrongTeacherHours(int row)
{
    const CheckTable &g = *fNames;
    // Static, so the list of teacher bases is read into the text once, at the first call.
    static const QString msg =
        QStringLiteral("Графа \"Часы\" предназначена для указания выработки педагогического персонала (") +
        codeLists().TeacherBases.delimitedText() + QLatin1Char(')');
    bool teacher = false;
    for (const QString &b : basesOf(Target::NameList, row))
        teacher = teacher || (!b.isEmpty() && codeLists().TeacherBases.contains(b));
    // Passes when the Hours cell is empty or any non-empty base is a teacher base.
    fErrors.setRowErrorWith(g.cell(row, NlCol::Hours).isEmpty() || teacher, msg, NlCol::Hours, row,
                            Target::NameList, g.rowIdOf(row), [&] { return ErrorList::rowPrefix(Target::NameList, row); });
}

void TTest::testStavkaADV1(int row)
{
    const CheckTable &g = *fNames;
    const QString r3 = QStringLiteral("Ставка должна быть числом от 1 до 2");
    const int id = g.rowIdOf(row);
    const QString text = g.cell(row, NlCol::Rate);
    const auto rate = NumberText::parse(text);
    // A rate that is no number is reported by the rate check; this rule cannot judge it.
    if (text.isEmpty() || !rate || *rate >= 1) {
        fErrors.removeError(r3, Target::NameList, id);
        return;
    }
    // The List12 cell serves as the list position for the rules. A rate of 0 gets 0 back and so
    // clears r3.
    const int r = checkIncRabDay(*rate, g.cell(row, NlCol::List12), basesOf(Target::NameList, row));
    const QString value = QStringLiteral("Значение поля \"Ставка\" (") + text + QStringLiteral(") неверное. ");
    const QString rp = ErrorList::rowPrefix(Target::NameList, row);
    // Verdict 2 is an error. Verdict 1 is the same message marked as a warning, which
    // ListCheckResult::hasErrors does not count as an error.
    if (r == 2)
        fErrors.setRowError(false, r3, NlCol::Rate, row, Target::NameList, id, rp + value);
    else if (r == 1)
        fErrors.setRowError(false, r3, NlCol::Rate, row, Target::NameList, id,
                            rp + QStringLiteral("[Предупреждение] ") + value);
    else
        fErrors.removeError(r3, Target::NameList, id);
}

} // namespace checks
