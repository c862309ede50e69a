/*
 * Checks the privilege bases of a row against its list position, its class of working conditions
 * and its additional tariff; the bases in force in the list's year; season work; removed
 * positions; and the territorial condition. Columns maps a Target to its column numbers, so most
 * checks run unchanged on both the positions table and the name list. Each check reads cells
 * through CheckTable and adds or removes its own message in the ErrorList, keyed by message text
 * and row id. Calling a check again after an edit therefore clears a message that no longer holds.
 * The season checks compare heating and navigation rows with the season dates of the subdivision
 * or the list, taken from the CheckContext.
 */
#include "app/datetext.h"
#include "checks/checkdates.h"
#include "editor/columns.h"
#include "checks/ttest.h"
#include "model/basisrules.h"
#include "model/periods.h"

#include <QStringBuilder>

// Position and privilege-basis checks: the bases of a row against the list position, the class
// of working conditions and the additional tariff, the bases in force in the list's year, season
// work, removed positions and the territorial condition.
namespace checks {

namespace {
// The list position that marks a heating row. It is compared exactly, with no trimming or case
// folding, by isHeatingRow and testOtAndNavigationPeriods.
const QString kHeatingPosition = QStringLiteral("23200000-13786");

// A navigation row is one whose list position is exactly one of these codes, or whose bases
// include 27-9 or 27-12 (see isNavigationBasis).
bool isNavigationPosition(const QString &list12)
{
    static const QStringList codes{"23003010",       "23003010-13156", "23003010-13502",
                                   "23003010-14706", "23003010-23484", "23003010-25410"};
    return codes.contains(list12);
}

bool isNavigationBasis(const QString &b)
{
    return b == QLatin1String("27-9") || b == QLatin1String("27-12");
}

// The column numbers of one table that the shared checks need. columnsOf picks the positions set
// or the name-list set by Target, so one check body serves both tables.
struct Columns {
    int basis1, list12, tariff, utClass, terrCond, beg;
};

Columns columnsOf(Target t)
{
    if (t == Target::Positions)
        return {PosCol::Basis1, PosCol::List12, PosCol::DopTariff, PosCol::UtClass, PosCol::TerrCond, PosCol::BegDate};
    return {NlCol::Basis1, NlCol::List12, NlCol::DopTariff, NlCol::UtClass, NlCol::TerrCond, NlCol::BegDate};
}

} // namespace

// The three basis slots are read as basis1 and the two columns after it, so the basis columns must
// stay adjacent in both tables. The texts are returned untrimmed.
std::array<QString, 3> TTest::basesOf(Target t, int row) const
{
    const CheckTable &g = table(t);
    const int c = columnsOf(t).basis1;
    return {g.cell(row, c), g.cell(row, c + 1), g.cell(row, c + 2)};
}

bool TTest::isHeatingRow(int row) const
{
    return fPos->cell(row, PosCol::List12) == kHeatingPosition;
}

// A navigation basis in any slot is enough; otherwise the list position decides.
bool TTest::isNavigationRow(Target t, int row) const
{
    for (const QString &b : basesOf(t, row))
        if (isNavigationBasis(b))
            return true;
    return isNavigationPosition(table(t).cell(row, columnsOf(t).list12));
}

// A row passes when its territorial condition or any of the three cells from column on is filled,
// so column must be the first basis column. The message text itself is the error key.
void TTest::TestBasis(Target t, int row, int column)
{
    const CheckTable &g = table(t);
    const QString msg = QStringLiteral("Не указано ни одно из оснований пенсионной льготы");
    bool any = !g.cell(row, columnsOf(t).terrCond).isEmpty();
    for (int c = column; c <= column + 2; ++c)
        any = any || !g.cell(row, c).isEmpty();
    if (any)
        fErrors.removeError(msg, t, g.rowIdOf(row));
    else
        fErrors.addError(ErrorList::rowPrefix(t, row), msg, KindTableRow, t, row, column, g.rowIdOf(row));
}

// The rules are tried in order and the first match wins. A code without 27-1 or 27-2 among the
// bases is an error, as is either basis without a code, or a code missing from the classifier.
// After those, a first digit that does not match gives a warning. Example: bases 27-1 with a
// classified code "2..." warns that it must start with "1". An empty prefix means the row passes.
void TTest::testList12(Target t, int row, int column, int columnBasis)
{
    const CheckTable &g = table(t);
    const QString msg = QStringLiteral(" (столбец \"Позиция по спискам 1,2\")");
    bool b27_1 = false, b27_2 = false;
    for (int c = columnBasis; c <= columnBasis + 2; ++c) {
        b27_1 = b27_1 || g.cell(row, c) == QLatin1String("27-1");
        b27_2 = b27_2 || g.cell(row, c) == QLatin1String("27-2");
    }
    const QString &v = g.cell(row, column);
    QString prefix;
    if (!v.isEmpty() && !b27_1 && !b27_2)
        prefix = ErrorList::rowPrefix(t, row) + QStringLiteral("Код профессии должен отсутствовать");
    else if ((b27_1 || b27_2) && v.isEmpty())
        prefix = ErrorList::rowPrefix(t, row) + QStringLiteral("Не указан код профессии");
    else if (!v.isEmpty() && !findInList(fCtx.classifiers.list12, v))
        prefix = ErrorList::rowPrefix(t, row) % QStringLiteral("Значение \"") % v %
                 QStringLiteral("\" отсутствует в классификаторе");
    else if (!v.isEmpty() && b27_1 && v.startsWith(QLatin1Char('2')))
        prefix = ErrorList::rowPrefix(t, row) +
                 QStringLiteral("[Предупреждение] Для 27-1 код профессии должен начинаться с \"1\"");
    else if (!v.isEmpty() && b27_2 && v.startsWith(QLatin1Char('1')))
        prefix = ErrorList::tableTitle(t) + QStringLiteral(", строка ") + QString::number(row) +
                 QStringLiteral(":  [Предупреждение] Для 27-2 код профессии должен начинаться с \"2\"");
    fErrors.setRowError(prefix.isEmpty(), msg, column, row, t, g.rowIdOf(row), prefix);
}

// There are three outcomes: no class but a tariff gives a warning; a class with a tariff lacking
// "ДТ" gives an error; anything else clears both. Each branch removes the other message, so at
// most one stays. Example: class filled, tariff "*" leaves an empty tariff, which gives the error.
void TTest::testClassUT(Target t, int row, int dtcol, int column)
{
    const CheckTable &g = table(t);
    const QString noClass = QStringLiteral(" Не указан класс условий труда");
    const QString noTariff =
        QStringLiteral(" Неправомерно указан класс условий труда, необходимо указать дополнительноый тариф");
    const int id = g.rowIdOf(row);
    const QString &c = g.cell(row, column);
    // "*" alone is the mark of a tariff the program removed: it is stored empty and is no tariff.
    QString tariff = g.cell(row, dtcol);
    if (tariff.contains(QLatin1Char('*')))
        tariff.remove(QLatin1Char('*'));
    if (c.isEmpty() && !tariff.isEmpty()) {
        fErrors.removeError(noTariff, t, id);
        fErrors.addError(ErrorList::rowPrefix(t, row) + QStringLiteral("[Предупреждение] "), noClass, KindTableRow, t,
                         row, column, id);
    } else if (!c.isEmpty() && !tariff.contains(QStringLiteral("ДТ"))) {
        fErrors.removeError(noClass, t, id);
        fErrors.addError(ErrorList::rowPrefix(t, row) + QStringLiteral("[Ошибка] "), noTariff, KindTableRow, t, row,
                         column, id);
    } else {
        fErrors.removeError(noClass, t, id);
        fErrors.removeError(noTariff, t, id);
    }
}

// The two messages are judged independently. A tariff where the rules for the reporting period
// need none is reported as unlawful. A missing tariff where the rules need one is reported as
// required, unless Exclusion exempts the bases with this list position. Every '*' is removed
// first, so a tariff of stars alone counts as empty.
void TTest::testDopTariff(Target t, int row)
{
    const CheckTable &g = table(t);
    const Columns cols = columnsOf(t);
    const QString wrong = QStringLiteral("В штатном расписании неправомерно указан \"Дополнительный тариф\"");
    const QString needed = QStringLiteral("В штатном расписании должен быть указан \"Дополнительный тариф\"");
    const int id = g.rowIdOf(row);
    QString tariff = g.cell(row, cols.tariff);
    tariff.remove(QLatin1Char('*'));
    const auto bases = basesOf(t, row);
    bool needs = false, exempt = false;
    // Both rule calls share one try block, so a failure in either leaves neither message standing.
    try {
        needs = DopTariffLgots().NeedsAT(bases, fCtx.boundPeriod);
        exempt = DopTariffLgots().Exclusion(bases, g.cell(row, cols.list12));
    } catch (...) {
        // A rule date that is no date: the rule cannot judge the row, so it reports nothing.
        fErrors.removeError(wrong, t, id);
        fErrors.removeError(needed, t, id);
        return;
    }
    const QString rp = ErrorList::rowPrefix(t, row);
    if (!tariff.isEmpty() && !needs)
        fErrors.addError(rp, wrong, KindTableRow, t, row, cols.tariff, id);
    else
        fErrors.removeError(wrong, t, id);
    if (tariff.isEmpty() && needs && !exempt)
        fErrors.addError(rp, needed, KindTableRow, t, row, cols.tariff, id);
    else
        fErrors.removeError(needed, t, id);
}

// getActual maps the slot's basis to the one in force in fCtx.year. An equal result clears the
// message. A different non-empty result gives a warning that names the replacement. An empty
// result reports the basis as not in force that year. The key carries the slot number, so each of
// the three slots keeps its own entry.
void TTest::testBasisForActual(Target t, int row, int column, int num, const QString &currBasis)
{
    const CheckTable &g = table(t);
    auto message = [](int slot) {
        return QStringLiteral(" (Неверно заполнено поле \"Код основания льготы ") + QString::number(slot) +
               QStringLiteral("\")");
    };
    // Built once for the three slots: every row asks for it.
    static const QString kMessages[3] = {message(1), message(2), message(3)};
    // A num outside 1..3 builds a key of the same form on each call.
    const QString msg = num >= 1 && num <= 3 ? kMessages[num - 1] : message(num);
    const int id = g.rowIdOf(row);
    if (currBasis.isEmpty()) {
        fErrors.removeError(msg, t, id);
        return;
    }
    const QString a = SameLgotGroups().getActual(currBasis, fCtx.year);
    if (a == currBasis) {
        fErrors.removeError(msg, t, id);
        return;
    }
    const QString year = QString::number(fCtx.year);
    const QString rp = ErrorList::rowPrefix(t, row);
    if (!a.isEmpty())
        fErrors.setRowError(false, msg, column, row, t, id,
                            rp + QStringLiteral("[Предупреждение] Вместо основания льготы ") + currBasis +
                                QStringLiteral(" в ") + year + QStringLiteral(" году должно быть использовано ") + a);
    else
        fErrors.setRowError(false, msg, column, row, t, id,
                            rp + QStringLiteral("Основание льготы ") + currBasis + QStringLiteral(" не актуально в ") +
                                year + QStringLiteral(" году"));
}

// A row is judged only when it has a list position or a navigation basis, both dates parse, and
// the list holds subdivisions; other rows lose the message. A row that is neither heating nor
// navigation keeps ok true and so is cleared.
void TTest::testOtAndNavigationPeriods(int row)
{
    const CheckTable &g = *fNames;
    const QString msg = QStringLiteral(" (Период работы не соответствует общей информации по Перечню)");
    const int id = g.rowIdOf(row);
    const QString list12 = g.cell(row, NlCol::List12);
    bool navBasis = false;
    for (const QString &b : basesOf(Target::NameList, row))
        navBasis = navBasis || isNavigationBasis(b);
    const QString begText = g.cell(row, NlCol::BegDate), endText = g.cell(row, NlCol::EndDate);
    const auto b = parseCheckDate(begText), e = parseCheckDate(endText);
    if ((list12.isEmpty() && !navBasis) || !b || !e || !fCtx.org || fCtx.org->subdiv.empty()) {
        fErrors.removeError(msg, Target::NameList, id);
        return;
    }
    // The last subdivision with the current id is kept. When none matches, sub stays null and the
    // list's own seasons are used.
    const TSubdivision *sub = nullptr;
    for (const TSubdivision &s : fCtx.org->subdiv)
        if (s.subdiv_id == fCtx.currSubdivId)
            sub = &s;

    // Built only for a row that fails: most rows pass.
    auto rp = [&] {
        return ErrorList::rowPrefix(Target::NameList, row) + QStringLiteral("[Предупреждение] Период работы ") +
               begText + QLatin1Char('-') + endText + QStringLiteral(" не соответствует указанному для ");
    };
    bool ok = true;
    QString prefix;
    // The seasons of one kind: the subdivision's own when it has a complete one, else the list's.
    auto judge = [&](const QString &word, auto begOf, auto endOf) {
        auto complete = [&](const TPeriodPairs &p, int n) { return !begOf(p, n).isEmpty() && !endOf(p, n).isEmpty(); };
        auto within = [&](const TPeriodPairs &p, int n) {
            return complete(p, n) && dateInPeriod(begOf(p, n), endOf(p, n), *b, *e);
        };
        // Renders both seasons as "b1-e1 b2-e2)", closing the parenthesis that word opens.
        auto seasons = [&](const TPeriodPairs &p) {
            return begOf(p, 1) + QLatin1Char('-') + endOf(p, 1) + QLatin1Char(' ') + begOf(p, 2) + QLatin1Char('-') +
                   endOf(p, 2) + QLatin1Char(')');
        };
        if (sub && (complete(*sub, 1) || complete(*sub, 2))) {
            ok = within(*sub, 1) || within(*sub, 2);
            prefix = rp() + QStringLiteral("Подразделения ") + word + seasons(*sub);
        } else {
            ok = within(*fCtx.org, 1) || within(*fCtx.org, 2);
            prefix = rp() + QStringLiteral("Перечня ") + word + seasons(*fCtx.org);
        }
    };
    if (list12 == kHeatingPosition)
        judge(QStringLiteral("отопительному периоду ("), [](const TPeriodPairs &p, int n) { return p.getOtBeg(n); },
              [](const TPeriodPairs &p, int n) { return p.getOtEnd(n); });
    if (navBasis || isNavigationPosition(list12)) {
        // judge overwrites ok, so the heating result is saved first. A row that is both heating
        // and navigation must pass both, and its message then describes the navigation seasons.
        const bool heatingOk = ok;
        judge(QStringLiteral("навигационному периоду ("), [](const TPeriodPairs &p, int n) { return p.getNavBeg(n); },
              [](const TPeriodPairs &p, int n) { return p.getNavEnd(n); });
        ok = ok && heatingOk;
    }
    fErrors.setRowError(ok, msg, NlCol::BegDate, row, Target::NameList, id, prefix);
}

// A card-level check: a heating or navigation position in the staff schedule while the card has no
// matching season. Every positions data row is scanned on each call.
void TTest::testPositionPeriods(bool hasOtPeriod, bool hasNavPeriod)
{
    bool heating = false, navigation = false;
    for (int r = 1; r <= fPos->lastDataRow(); ++r) {
        heating = heating || isHeatingRow(r);
        navigation = navigation || isNavigationRow(Target::Positions, r);
    }
    const QString ot =
        QStringLiteral("В штатном расписании указана позиция, которой должен соответствовать отопительный сезон");
    const QString nav =
        QStringLiteral("В штатном расписании указана позиция, которой должен соответствовать навигационный период");
    if (!hasOtPeriod && heating)
        fErrors.addFieldError(QString(), ot, kNoField, KindCardField);
    else
        fErrors.removeFieldError(ot);
    if (!hasNavPeriod && navigation)
        fErrors.addFieldError(QString(), nav, kNoField, KindCardField);
    else
        fErrors.removeFieldError(nav);
}

// The converse of testPositionPeriods: a season given while no position in the staff schedule
// needs it.
void TTest::testSezonPeriods(bool hasOtPeriod1, bool hasOtPeriod2, bool hasNavPeriod1, bool hasNavPeriod2)
{
    bool heating = false, navigation = false;
    for (int r = 1; r <= fPos->lastDataRow(); ++r) {
        heating = heating || isHeatingRow(r);
        navigation = navigation || isNavigationRow(Target::Positions, r);
    }
    const QString ot = QStringLiteral(
        "В подразделении указан отопительный сезон, но в штатном расписании нет ни одной соответствующей позиции");
    const QString nav = QStringLiteral(
        "В подразделении указан навигационный период, но в штатном расписании нет ни одной соответствующей позиции");
    if ((hasOtPeriod1 || hasOtPeriod2) && !heating)
        fErrors.addFieldError(QString(), ot, kNoField, KindCardField);
    else
        fErrors.removeFieldError(ot);
    if ((hasNavPeriod1 || hasNavPeriod2) && !navigation)
        fErrors.addFieldError(QString(), nav, kNoField, KindCardField);
    else
        fErrors.removeFieldError(nav);
}

// A position whose change type is "УДАЛЕНА" or "ДТ-НЕТ" must have a fact of exactly "0"; an empty
// fact is reported too. Other change types always pass.
void TTest::testDelPosition(int row)
{
    const CheckTable &g = *fPos;
    const QString msg = QStringLiteral(" (Для удаленной позиции не должно быть поименного списка)");
    const QString type = g.cell(row, PosCol::ChangeType);
    const bool removed = type == QStringLiteral("УДАЛЕНА") || type == QStringLiteral("ДТ-НЕТ");
    fErrors.setRowError(!removed || g.cell(row, PosCol::Fact) == QLatin1String("0"), msg, PosCol::ChangeType, row,
                        Target::Positions, g.rowIdOf(row),
                        ErrorList::rowPrefix(Target::Positions, row) +
                            QStringLiteral("Позиция помечена как удаленная. Фактическая численность по позиции должна "
                                           "быть нулевая"));
}

// "СЕЛО" is allowed only for periods beginning on or after firstDay. A begin date that does not
// parse is not reported. The message is static because firstDay never changes.
void TTest::TestTerrCond(int row)
{
    const CheckTable &g = *fNames;
    static const QDate firstDay(2022, 1, 1);
    static const QString msg =
        QStringLiteral("Основание \"СЕЛО\" может быть указано только для периодов начиная с ") +
        DateText::format(firstDay);
    const QString &beg = g.cell(row, NlCol::BegDate), &end = g.cell(row, NlCol::EndDate);
    const bool bad = g.cell(row, NlCol::TerrCond) == QStringLiteral("СЕЛО") && [&] {
        const auto b = parseCheckDate(beg);
        return b && *b < firstDay;
    }();
    fErrors.setRowErrorWith(!bad, msg, NlCol::TerrCond, row, Target::NameList, g.rowIdOf(row), [&] {
        return ErrorList::rowPrefix(Target::NameList, row) + QStringLiteral("Период работы ") + periodWords(beg, end) +
               QStringLiteral(" :");
    });
}

// The parts are joined with no separators, and the bases are sorted so that slot order does not
// matter. The texts are not trimmed, so a difference in spacing makes two conditions differ.
QString TTest::getPosCondition(int row, const TPeriod &period) const
{
    const CheckTable &g = *fPos;
    return g.cell(row, PosCol::Proff) +
           SortedTriple(g.cell(row, PosCol::Basis1), g.cell(row, PosCol::Basis2), g.cell(row, PosCol::Basis3)) +
           g.cell(row, PosCol::List12) + period.fBeg + g.cell(row, PosCol::TerrCond) + period.fEnd;
}

// The position is clipped to the reporting period. Its begin is the later of the entry date and
// the period begin. Its end is the earlier of the exit date and the period end, or the period end
// when the exit date does not parse. Example: entry 10.03, period 01.01–31.12 and no exit give
// 10.03–31.12.
std::optional<TPeriod> TTest::getActualPosPeriod(int row) const
{
    const CheckTable &g = *fPos;
    const auto in = parseCheckDate(g.cell(row, PosCol::BegDate));
    const auto boundBeg = parseCheckDate(fCtx.boundPeriod.fBeg);
    const auto boundEnd = parseCheckDate(fCtx.boundPeriod.fEnd);
    if (!in || !boundBeg || !boundEnd)
        return std::nullopt;
    const QDate beg = std::max(*in, *boundBeg);
    QDate end = *boundEnd;
    if (const auto out = parseCheckDate(g.cell(row, PosCol::EndDate)))
        end = std::min(*out, *boundEnd);
    return TPeriod(beg, end);
}

} // namespace checks
