/*
 * Validates and converts the card of a list: the organisation, reporting year and period,
 * officials, and the navigation and heating-season dates. checkFields walks the fields in a fixed
 * order and returns the first failure, with the field to focus and the dialog to open. sameValues
 * compares two cards, and getOrg and applyTo carry the card into a TTheList. TActivityChoice moves
 * activity types between an available list and a selected list.
 */
#include "model/listcard.h"

#include "app/datetext.h"
#include "model/periods.h"
#include "model/regnum.h"

#include <QRegularExpression>

namespace {
const QString kPairSecondLine = QStringLiteral("(должны быть введены как начальная, так и кончная даты)!");

// A given date that is no date, or lies outside 1950..2080.
bool badCardDate(const QString &text)
{
    // The bounds are inclusive: a parsed date in 1950 or 2080 passes, one in 1949 does not, and
    // text that DateText::parse rejects fails too.
    const auto d = DateText::parse(text);
    return !d || d->year() < 1950 || d->year() > 2080;
}
} // namespace

bool isWholeNumberText(const QString &text)
{
    // Blanks may lead, nothing may follow: the year mask leaves blanks behind a half-typed year, and
    // "20  " must not pass as the year 20.
    static const QRegularExpression re(QStringLiteral("^ *[+-]?[0-9]+$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    // The pattern accepts any run of digits, so toInt's ok flag is what turns away values beyond
    // int, such as "99999999999". trimmed drops the allowed leading blanks first.
    text.trimmed().toInt(&ok);
    return ok;
}

bool isPlausibleReportingYear(const QString &text)
{
    if (!isWholeNumberText(text))
        return false;
    const int year = text.trimmed().toInt();
    return year >= kFirstReportingYear && year <= kLastReportingYear;
}

QString badYearMessage()
{
    return QStringLiteral("Вы неверно заполнили поле отчетный год!");
}

QString noPeriodMessage()
{
    return QStringLiteral("Выберите отчетный период!");
}

QString reportingTargetRefusal(const QString &year, int periodCode)
{
    // The year is judged before the period, so a card wrong in both gets the year message. An
    // empty result means both pass.
    if (!isPlausibleReportingYear(year))
        return badYearMessage();
    if (periodCode != 3 && periodCode != 6 && periodCode != 9 && periodCode != 12)
        return noPeriodMessage();
    return {};
}

int TListCard::periodCode() const
{
    return PeriodCodeByIndex(periodIndex);
}

void TListCard::setPeriodCode(int code)
{
    // Only the four codes map to an index, code / 3 - 1: 3→0, 6→1, 9→2, 12→3. Any other code
    // leaves no period chosen (-1), which checkFields reports.
    periodIndex = (code == 3 || code == 6 || code == 9 || code == 12) ? code / 3 - 1 : -1;
}

TListCard::CheckResult checkDatePair(const QString &beg, const QString &end, const QString &name,
                                     TListCard::Field begField, TListCard::Field endField)
{
    const bool noBeg = DateText::isEmpty(beg);
    const bool noEnd = DateText::isEmpty(end);
    // A missing half is reported before any validity check, so an invalid begin with an empty end
    // points at the end field. Two empty dates pass.
    if (noBeg && !noEnd)
        return {QStringLiteral("Вы должны указать дату начала ") + name + QStringLiteral("\n\r") + kPairSecondLine,
                begField};
    if (!noBeg && noEnd)
        return {QStringLiteral("Вы должны указать дату окончания ") + name + QStringLiteral("\n\r") + kPairSecondLine,
                endField};
    if (!noBeg && badCardDate(beg))
        return {QStringLiteral("Вы неверно заполнили поле даты начала ") + name + QLatin1Char('!'), begField,
                TListCard::NoAction, true};
    if (!noEnd && badCardDate(end))
        return {QStringLiteral("Вы неверно заполнили поле даты окончания ") + name + QLatin1Char('!'), endField,
                TListCard::NoAction, true};
    return {};
}

TListCard::CheckResult TListCard::checkFields() const
{
    // The checks run in a fixed order and stop at the first failure, so only one message shows at
    // a time.
    if (listType.isEmpty() || !listTypes.contains(listType))
        return {QStringLiteral("Выберите тип перечня!"), ListType, OpenListTypes};
    if (coordIndex != 0 && coordIndex != 1)
        return {QStringLiteral("Вы не указали, согласован ли перечень с профсоюзным комитетом!"), NoField, OpenCoord};
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Укажите наименование организации!"), Name};
    if (year.isEmpty())
        return {QStringLiteral("Укажите отчетный год!"), Year};
    if (!isPlausibleReportingYear(year))
        return {badYearMessage(), Year, NoAction, true};
    // Without a period the list could not be told from the organisation's other lists of the year.
    if (periodIndex < 0 || periodIndex > 3)
        return {noPeriodMessage(), Period, OpenPeriods};
    // 14 characters is the length of XXX-XXX-XXXXXX.
    if (regNum.size() != 14)
        return {QStringLiteral("Укажите регистрационный номер организации в виде XXX-XXX-XXXXXX. (Например, "
                               "000-000-065754)!"),
                RegNum};
    // The window's mask lets a digit stay blank; the list file's readers are stricter (isRegNumForm).
    if (regNum[3] != QLatin1Char('-') || regNum[7] != QLatin1Char('-'))
        return {regNumFormMessage(), RegNum};
    if (selActivityType.isEmpty())
        return {QStringLiteral("Укажите вид деятельности организации"), NoField, OpenActivityDialog};
    if (orgType.isEmpty() || !orgTypes.contains(orgType))
        return {QStringLiteral("Выберите из списка тип организации"), NoField, OpenOrgTypes};
    if (dir.fio.trimmed().isEmpty())
        return {QStringLiteral("Укажите ФИО руководителя!"), Boss};
    if (dir.phone.trimmed().isEmpty())
        return {QStringLiteral("Укажите телефон руководителя!"), NoField, OpenBossDialog};
    if (bossOK.fio.trimmed().isEmpty())
        return {QStringLiteral("Укажите ФИО начальника отдела кадров!"), BossOK};
    if (bossOK.phone.trimmed().isEmpty())
        return {QStringLiteral("Укажите телефон начальника отдела кадров!"), NoField, OpenBossOKDialog};
    const QString nav = QStringLiteral("навигационного периода");
    const QString ot = QStringLiteral("отопительного сезона");
    // All four pairs are evaluated before the loop, but the first failure is returned in the order
    // navigation 1, navigation 2, heating 1, heating 2.
    for (const auto &r :
         {checkDatePair(nav1Beg, nav1End, nav, Nav1Beg, Nav1End),
          checkDatePair(nav2Beg, nav2End, nav, Nav2Beg, Nav2End), checkDatePair(ot1Beg, ot1End, ot, Ot1Beg, Ot1End),
          checkDatePair(ot2Beg, ot2End, ot, Ot2Beg, Ot2End)})
        if (!r.ok())
            return r;
    return {};
}

bool TListCard::sameValues(const TListCard &o) const
{
    auto sameOfficial = [](const TOfficial &a, const TOfficial &b) {
        return a.fio == b.fio && a.post == b.post && a.phone == b.phone;
    };
    auto sameDate = [](const QString &a, const QString &b) {
        // Two empty dates are equal whatever their exact text; otherwise the texts must match
        // exactly.
        return DateText::isEmpty(a) ? DateText::isEmpty(b) : a == b;
    };
    // The year is compared trimmed. list_id and the lists of choices are not compared.
    return listType == o.listType && coordIndex == o.coordIndex && year.trimmed() == o.year.trimmed() &&
           periodIndex == o.periodIndex && isProgrTotal == o.isProgrTotal && name == o.name && regNum == o.regNum &&
           orgType == o.orgType && address == o.address && selActivityType == o.selActivityType &&
           sameOfficial(dir, o.dir) && sameOfficial(bossOK, o.bossOK) && sameOfficial(bossPK, o.bossPK) &&
           sameDate(nav1Beg, o.nav1Beg) && sameDate(nav1End, o.nav1End) && sameDate(nav2Beg, o.nav2Beg) &&
           sameDate(nav2End, o.nav2End) && sameDate(ot1Beg, o.ot1Beg) && sameDate(ot1End, o.ot1End) &&
           sameDate(ot2Beg, o.ot2Beg) && sameDate(ot2End, o.ot2End);
}

TTheList TListCard::getOrg(const QDate &today) const
{
    TTheList org;
    org.list_id = list_id;
    org.name = name;
    org.num = regNum;
    org.year = year;
    org.listType = listType;
    org.period = periodCode();
    org.isProgrTotal = isProgrTotal;
    org.orgType = orgType;
    org.actTypes = selActivityType;
    org.date = DateText::format(today);
    // Only the name and the post of each official are copied; the phone is not.
    auto official = [](const TOfficial &o) {
        auto r = std::make_unique<TOfficial>();
        r->fio = o.fio;
        r->post = o.post;
        return r;
    };
    org.dir = official(dir);
    org.bossOK = official(bossOK);
    org.bossPK = official(bossPK);
    org.setNav1(nav1Beg, nav1End);
    org.setNav2(nav2Beg, nav2End);
    org.setOt1(ot1Beg, ot1End);
    org.setOt2(ot2Beg, ot2End);
    return org;
}

// Unlike getOrg, this writes the address and leaves list_id, the date and the officials of org as
// they are.
void TListCard::applyTo(TTheList &org) const
{
    org.name = name;
    org.num = regNum;
    org.year = year;
    org.listType = listType;
    org.period = periodCode();
    org.isProgrTotal = isProgrTotal;
    org.orgType = orgType;
    org.address = address;
    org.actTypes = selActivityType;
    org.setNav1(nav1Beg, nav1End);
    org.setNav2(nav2Beg, nav2End);
    org.setOt1(ot1Beg, ot1End);
    org.setOt2(ot2Beg, ot2End);
}

QString TListCard::defaultReportingYear(const QDate &today)
{
    // From January to March the default is still the year before: a day in March of year Y gives
    // Y-1, and a day in April gives Y.
    return QString::number(today.month() <= 3 ? today.year() - 1 : today.year());
}

void TListCard::clear(const QDate &today)
{
    // The choice lists are kept across the reset. listType then takes the first type, or stays
    // empty when there is none.
    const QStringList types = listTypes, orgs = orgTypes;
    *this = TListCard();
    listTypes = types;
    orgTypes = orgs;
    listType = listTypes.value(0);
    coordIndex = 0;
    year = defaultReportingYear(today);
}

QString officialAcceptance(const QString &fio, const QString &post, const QString &phone)
{
    // Refuses only when a post or phone is given and the name is blank. All three blank passes,
    // and so does any card with a name.
    if ((post.trimmed().isEmpty() && phone.trimmed().isEmpty()) || !fio.trimmed().isEmpty())
        return {};
    return QStringLiteral("Если вы указываете телефон или должность, обязательно укажите и фамилию!");
}

void TActivityChoice::filllstAll(const QStringList &all)
{
    fAll = all;
    fSelected.clear();
}

void TActivityChoice::selectActivity(const QString &name)
{
    // Moves the first entry with that exact name from the available list to the selected one; an
    // unknown name is ignored.
    const int i = fAll.indexOf(name);
    if (i < 0)
        return;
    fSelected.append(fAll.takeAt(i));
}

QString TActivityChoice::choose(int leftIndex)
{
    if (leftIndex < 0 || leftIndex >= fAll.size())
        return QStringLiteral("Выберите вид деятельности из левого списка!");
    fSelected.append(fAll.takeAt(leftIndex));
    return {};
}

QString TActivityChoice::remove(int rightIndex)
{
    if (rightIndex < 0 || rightIndex >= fSelected.size())
        return QStringLiteral("Выберите вид деятельности, который нужно убрать, из правого списка!");
    // A removed activity goes to the end of the available list, not back to its former place.
    fAll.append(fSelected.takeAt(rightIndex));
    return {};
}

QString TActivityChoice::getSelectedAsString() const
{
    QString s;
    // Each name is followed by a blank, the last one included; no selection gives an empty text.
    for (const QString &a : fSelected)
        s += a + QLatin1Char(' ');
    return s;
}
