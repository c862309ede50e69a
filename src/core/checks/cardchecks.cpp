/*
 * Each card check builds its message, adds it to the test's error list with the card field number
 * when its condition holds, and removes that same message otherwise. Running a check again after
 * an edit therefore clears a message that no longer applies. Messages are keyed by their text, and
 * the object name is part of that text, so the navigation period and the heating season keep
 * separate entries. The period checks read dates through DateText and isCardDate. testPeriodOrg
 * compares the text built by periodsText with the organization's own periods text.
 */
#include "checks/cardchecks.h"

#include "app/datetext.h"
#include "checks/checkdates.h"
#include "checks/ttest.h"

namespace checks {

namespace {
QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}
} // namespace

void TCardChecks::testField(int field, const QString &text, const QString &objName)
{
    // The field's name is in the message, so every field has its own entry, and filling the field
    // removes only that entry.
    const QString msg = QStringLiteral("Не заполнено поле ") + quoted(objName);
    if (text.isEmpty())
        fTest.errorList().addFieldError(QString(), msg, field);
    else
        fTest.errorList().removeFieldError(msg);
}

void TCardChecks::testAddress(int field, const QString &text, const QString &orgAdd, const QString &objName)
{
    // In light mode the address check neither adds nor removes its entry, so an entry added
    // earlier stays until a check runs outside light mode.
    if (fTest.lightMode())
        return;
    const QString msg = objName + QStringLiteral(": адреса подразделения и организации не должны совпадать");
    // An empty organization address never matches, so an empty subdivision address is not reported
    // by this check.
    if (!orgAdd.isEmpty() && text == orgAdd)
        fTest.errorList().addFieldError(QString(), msg, field);
    else
        fTest.errorList().removeFieldError(msg);
}

bool TCardChecks::testPeriodFields(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                                   const QString &objName, int field1, int field2)
{
    const bool blank1 = DateText::isEmpty(f1), blank2 = DateText::isEmpty(f2);
    // Only the first period decides the result: it starts true when both of its dates are filled,
    // and invalid dates lower it below.
    bool result = !blank1 && !blank2;
    // Each message is objName followed by the text, so one call of set decides both the adding and
    // the removing of that entry.
    auto set = [&](bool fails, const QString &text, int field) {
        const QString msg = objName + text;
        if (fails)
            fTest.errorList().addFieldError(QString(), msg, field);
        else
            fTest.errorList().removeFieldError(msg);
    };
    set(blank1 && !blank2,
        QStringLiteral(": не указана дата начала (должны быть введены как начальная, так и конечная даты)!"), field1);
    set(!blank1 && blank2,
        QStringLiteral(": не указана дата окончания (должны быть введены как начальная, так и конечная даты)!"),
        field2);
    // A blank field is not checked for validity: it gets the missing-date message instead, never
    // both.
    const bool bad1 = !blank1 && !isCardDate(f1);
    const bool bad2 = !blank2 && !isCardDate(f2);
    set(bad1, QStringLiteral(": неверно заполнено поле даты начала!"), field1);
    set(bad2, QStringLiteral(": неверно заполнено поле даты окончания!"), field2);
    if (bad1 || bad2)
        result = false;

    // The order and overlap messages need both dates of the first period; without them they
    // describe nothing and go away.
    const auto d1 = DateText::parse(f1), d2 = DateText::parse(f2);
    const auto d3 = DateText::parse(f3), d4 = DateText::parse(f4);
    // Equal dates also raise the order message; for example, 01.10.2024 to 01.10.2024 is reported.
    // Neither this message nor the overlap message lowers the result.
    const bool order = d1 && d2 && *d2 <= *d1;
    set(order, QStringLiteral(": дата окончания не может быть раньше даты начала!"), field1);
    bool overlap = false;
    if (d1 && d2 && d3 && d4) {
        auto within = [&](const QDate &x) { return x >= *d3 && x <= *d4; };
        // The periods overlap when either end of the first period lies within the second, or when
        // the second lies wholly inside the first. For example, a first period of 01.01–31.03 and
        // a second of 01.02–28.02 match only the third clause.
        overlap = within(*d1) || within(*d2) || (*d3 >= *d1 && *d4 <= *d2);
    }
    set(overlap, QStringLiteral(": периоды не должны пересекаться!"), field1);
    return result;
}

QString TCardChecks::periodsText(const QString &b1, const QString &e1, const QString &b2, const QString &e2)
{
    // Each of the four dates goes through DateText::normalize before joining, so the card's text
    // and the organization's text are built the same way.
    auto t = [](const QString &s) { return DateText::normalize(s); };
    return t(b1) + QLatin1Char('/') + t(e1) + QLatin1Char('|') + t(b2) + QLatin1Char('/') + t(e2);
}

void TCardChecks::testPeriodOrg(const QString &f1, const QString &f2, const QString &f3, const QString &f4,
                                const QString &orgPeriod, const QString &objName, int field1)
{
    const QString msg =
        objName + QStringLiteral(": периоды подразделения не должны совпадать с периодами организации! ");
    const QString mine = periodsText(f1, f2, f3, f4);
    // "/|/" is what four blank fields give, so two cards with no periods at all are never reported
    // as equal.
    if (mine == orgPeriod && mine != QLatin1String("/|/"))
        fTest.errorList().addFieldError(QString(), msg, field1);
    else
        fTest.errorList().removeFieldError(msg);
}

void TCardChecks::testPosAndNameListCount()
{
    const QString msg = QStringLiteral("Не заполнены ни таблица позиции, ни поименный список");
    // A table with two rows or fewer counts as unfilled. The message is tied to no field and has
    // the subdivision kind.
    if (fTest.table(Target::Positions).rowCount() <= 2 && fTest.table(Target::NameList).rowCount() <= 2)
        fTest.errorList().addFieldError(QString(), msg, kNoField, KindSubdivision);
    else
        fTest.errorList().removeFieldError(msg);
}

} // namespace checks
