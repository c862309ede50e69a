/*
 * Checks the list card and the helpers around it without a window. The helpers covered are the
 * refusal of a new reporting period, the acceptance of officials, the choice of activity types,
 * and the normalisation of registration numbers. The field-check cases start from goodCard and
 * apply a CardChange lambda carried through the QtTest data table. Each row spoils one thing and
 * expects the message, the field to focus and the action to offer that checkFields returns. Other
 * cases trace sameValues, clear and getOrg with fixed dates, so the results do not depend on
 * today's date.
 */
#include "model/listcard.h"
#include "model/regnum.h"
#include "testmain.h"

#include <QtTest>

namespace {
// A card that passes every check; each case spoils one thing.
TListCard goodCard()
{
    TListCard c;
    c.listTypes = {QStringLiteral("ИСХОДНЫЙ"), QStringLiteral("КОРРЕКТИРУЮЩИЙ")};
    c.orgTypes = {QStringLiteral("ЮЛ")};
    c.listType = QStringLiteral("ИСХОДНЫЙ");
    c.coordIndex = 1;
    c.name = QStringLiteral("ООО \"Ромашка\"");
    c.year = QStringLiteral("2024");
    c.periodIndex = 3;
    c.regNum = QStringLiteral("000-000-065754");
    c.selActivityType = {QStringLiteral("ПРОИЗВОДСТВО")};
    c.orgType = QStringLiteral("ЮЛ");
    c.dir.fio = QStringLiteral("Иванов И. И.");
    c.dir.phone = QStringLiteral("123");
    c.bossOK.fio = QStringLiteral("Петрова А. А.");
    c.bossOK.phone = QStringLiteral("456");
    return c;
}

// Appended to the message for an incomplete navigation or heating pair. It must match the check's
// text character for character.
const QString kSecond = QStringLiteral("\n\r(должны быть введены как начальная, так и кончная даты)!");
} // namespace

using CardChange = std::function<void(TListCard &)>;
// Lets a std::function travel as a column value through QTest's data table.
Q_DECLARE_METATYPE(CardChange)

class TestListCard : public QObject {
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void targetRefusals_data();
    void targetRefusals();
    void sameValues();
    void defaultYear();
    void officials_data();
    void officials();
    void activityChoice();
    void recordFromCard();
    void registrationNumberForms_data();
    void registrationNumberForms();
};

// An empty message with NoField means the card passes. An action of -1 means no dialog or list is
// to be opened.
void TestListCard::checks_data()
{
    QTest::addColumn<CardChange>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("action");

    // The action defaults to -1, so rows that only move the focus can leave it out.
    auto row = [](const char *name, CardChange ch, const QString &msg, int focus, int action = -1) {
        QTest::newRow(name) << ch << msg << focus << action;
    };
    row(
        "all good", [](TListCard &) {}, QString(), TListCard::NoField);
    row(
        "list type not in the classifier", [](TListCard &c) { c.listType = QStringLiteral("ДРУГОЙ"); },
        QStringLiteral("Выберите тип перечня!"), TListCard::ListType, TListCard::OpenListTypes);
    // Both the list type and the name are spoiled, but only the list type is reported. The checks
    // stop at the first failure, in a fixed order.
    row(
        "first failure wins",
        [](TListCard &c) {
            c.listType.clear();
            c.name.clear();
        },
        QStringLiteral("Выберите тип перечня!"), TListCard::ListType, TListCard::OpenListTypes);
    row(
        "agreement", [](TListCard &c) { c.coordIndex = -1; },
        QStringLiteral("Вы не указали, согласован ли перечень с профсоюзным комитетом!"), TListCard::NoField,
        TListCard::OpenCoord);
    row(
        "name", [](TListCard &c) { c.name.clear(); }, QStringLiteral("Укажите наименование организации!"),
        TListCard::Name);
    row(
        "year empty", [](TListCard &c) { c.year.clear(); }, QStringLiteral("Укажите отчетный год!"), TListCard::Year);
    // A year field edited through a mask holds blanks where nothing was typed. The rows show the
    // rule: a leading blank before four digits passes (" 2024"), while blanks among the digits or
    // no digits fail. The year must lie between 1990 and 2100: 1989 and 2101 fail, 1990 passes.
    row(
        "year of blanks from the mask", [](TListCard &c) { c.year = QStringLiteral("    "); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "year not a number", [](TListCard &c) { c.year = QStringLiteral("20a4"); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "half-typed year with the mask's blanks", [](TListCard &c) { c.year = QStringLiteral("20  "); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "year with a leading blank", [](TListCard &c) { c.year = QStringLiteral(" 2024"); }, QString(),
        TListCard::NoField);
    row(
        "year 0000", [](TListCard &c) { c.year = QStringLiteral("0000"); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "year 1989", [](TListCard &c) { c.year = QStringLiteral("1989"); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "year 2101", [](TListCard &c) { c.year = QStringLiteral("2101"); },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    row(
        "year 1990 passes", [](TListCard &c) { c.year = QStringLiteral("1990"); }, QString(), TListCard::NoField);
    row(
        "no period", [](TListCard &c) { c.periodIndex = -1; }, QStringLiteral("Выберите отчетный период!"),
        TListCard::Period, TListCard::OpenPeriods);
    // The year is checked before the period, so the bad year is reported and the missing period is
    // not.
    row(
        "a bad year comes before the missing period",
        [](TListCard &c) {
            c.year = QStringLiteral("0000");
            c.periodIndex = -1;
        },
        QStringLiteral("Вы неверно заполнили поле отчетный год!"), TListCard::Year);
    // A number one digit short and a number with the wrong separator get different messages. A
    // trailing blank in a digit position is accepted.
    row(
        "reg number short", [](TListCard &c) { c.regNum = QStringLiteral("000-000-06575"); },
        QStringLiteral("Укажите регистрационный номер организации в виде XXX-XXX-XXXXXX. (Например, 000-000-065754)!"),
        TListCard::RegNum);
    row(
        "reg number hyphens", [](TListCard &c) { c.regNum = QStringLiteral("000 000-065754"); },
        QStringLiteral("Регистрационный номер организации должен быть в виде XXX-XXX-XXXXXX. (Например, "
                       "000-000-065754)!"),
        TListCard::RegNum);
    row(
        "reg number with a blank digit passes", [](TListCard &c) { c.regNum = QStringLiteral("000-000-06575 "); },
        QString(), TListCard::NoField);
    row(
        "activity", [](TListCard &c) { c.selActivityType.clear(); },
        QStringLiteral("Укажите вид деятельности организации"), TListCard::NoField, TListCard::OpenActivityDialog);
    row(
        "org type", [](TListCard &c) { c.orgType = QStringLiteral("X"); },
        QStringLiteral("Выберите из списка тип организации"), TListCard::NoField, TListCard::OpenOrgTypes);
    row(
        "director", [](TListCard &c) { c.dir.fio.clear(); }, QStringLiteral("Укажите ФИО руководителя!"),
        TListCard::Boss);
    row(
        "director phone", [](TListCard &c) { c.dir.phone.clear(); }, QStringLiteral("Укажите телефон руководителя!"),
        TListCard::NoField, TListCard::OpenBossDialog);
    row(
        "personnel head", [](TListCard &c) { c.bossOK.fio.clear(); },
        QStringLiteral("Укажите ФИО начальника отдела кадров!"), TListCard::BossOK);
    row(
        "personnel head phone", [](TListCard &c) { c.bossOK.phone.clear(); },
        QStringLiteral("Укажите телефон начальника отдела кадров!"), TListCard::NoField, TListCard::OpenBossOKDialog);
    // A pair with one date filled and the other empty or the blank mask is refused. The focus goes
    // to the missing date.
    row(
        "navigation without end",
        [](TListCard &c) {
            c.nav1Beg = QStringLiteral("01.05.2024");
            c.nav1End = QStringLiteral("  .  .    ");
        },
        QStringLiteral("Вы должны указать дату окончания навигационного периода") + kSecond, TListCard::Nav1End);
    row(
        "navigation without begin", [](TListCard &c) { c.nav2End = QStringLiteral("01.05.2024"); },
        QStringLiteral("Вы должны указать дату начала навигационного периода") + kSecond, TListCard::Nav2Beg);
    // A date outside the accepted years is refused: 1949 as a begin, 2081 as an end. So is an
    // impossible day such as 32.10.
    row(
        "navigation 1949",
        [](TListCard &c) {
            c.nav1Beg = QStringLiteral("01.05.1949");
            c.nav1End = QStringLiteral("01.06.2024");
        },
        QStringLiteral("Вы неверно заполнили поле даты начала навигационного периода!"), TListCard::Nav1Beg);
    row(
        "heating 2081",
        [](TListCard &c) {
            c.ot1Beg = QStringLiteral("01.10.2024");
            c.ot1End = QStringLiteral("01.05.2081");
        },
        QStringLiteral("Вы неверно заполнили поле даты окончания отопительного сезона!"), TListCard::Ot1End);
    row(
        "heating no date",
        [](TListCard &c) {
            c.ot2Beg = QStringLiteral("32.10.2024");
            c.ot2End = QStringLiteral("01.05.2025");
        },
        QStringLiteral("Вы неверно заполнили поле даты начала отопительного сезона!"), TListCard::Ot2Beg);
    // Begin after end passes. The check does not compare the two dates of a pair.
    row(
        "reversed pair is not tested",
        [](TListCard &c) {
            c.ot1Beg = QStringLiteral("01.10.2025");
            c.ot1End = QStringLiteral("01.05.2024");
        },
        QString(), TListCard::NoField);
    // The heating pair 1 and the navigation pair 2 are both incomplete, and the navigation error
    // is reported. So navigation is checked before heating.
    row(
        "navigation before heating",
        [](TListCard &c) {
            c.ot1Beg = QStringLiteral("01.10.2024");
            c.nav2Beg = QStringLiteral("01.05.2024");
        },
        QStringLiteral("Вы должны указать дату окончания навигационного периода") + kSecond, TListCard::Nav2End);
}

void TestListCard::checks()
{
    QFETCH(CardChange, change);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(int, action);
    // Each row starts from a fresh copy of the good card, so only its own change counts.
    TListCard c = goodCard();
    change(c);
    const auto r = c.checkFields();
    QCOMPARE(r.message, message);
    QCOMPARE(int(r.focus), focus);
    QCOMPARE(int(r.action), action);
}

// What a new reporting period (window and console) refuses: the same year rule as the card, and a
// period code it must have.
void TestListCard::targetRefusals_data()
{
    // In these rows periods 3, 6 and 12 are accepted, and 0, 5 and -1 are refused. Years follow
    // the same 1990–2100 rule as the card. A bad year is reported before a bad period.
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("message");
    const QString badYear = QStringLiteral("Вы неверно заполнили поле отчетный год!");
    const QString noPeriod = QStringLiteral("Выберите отчетный период!");
    QTest::newRow("good") << "2025" << 3 << QString();
    QTest::newRow("first year") << "1990" << 12 << QString();
    QTest::newRow("last year") << "2100" << 6 << QString();
    QTest::newRow("0000") << "0000" << 3 << badYear;
    QTest::newRow("1989") << "1989" << 9 << badYear;
    QTest::newRow("2101") << "2101" << 9 << badYear;
    QTest::newRow("two digits") << "25" << 3 << badYear;
    QTest::newRow("half-typed") << "20  " << 3 << badYear;
    QTest::newRow("empty") << "" << 3 << badYear;
    QTest::newRow("no period") << "2025" << -1 << noPeriod;
    QTest::newRow("period 0") << "2025" << 0 << noPeriod;
    QTest::newRow("period 5") << "2025" << 5 << noPeriod;
    QTest::newRow("year before period") << "0000" << -1 << badYear;
}

void TestListCard::targetRefusals()
{
    QFETCH(QString, year);
    QFETCH(int, period);
    QFETCH(QString, message);
    QCOMPARE(reportingTargetRefusal(year, period), message);
}

// sameValues ignores the record ids, the classifier list, a blank-mask date against an empty one,
// and a leading blank in the year. The loop below shows that a change to the name, the period, an
// official's phone, the activities, a date or isProgrTotal each makes the cards differ.
void TestListCard::sameValues()
{
    const TListCard a = goodCard();
    TListCard b = a;
    b.list_id = 7;
    b.dir.off_id = 3;
    b.listTypes.clear();
    b.nav1Beg = QStringLiteral("  .  .    ");
    b.year = QStringLiteral(" 2024");
    QVERIFY(a.sameValues(b));
    const std::function<void(TListCard &)> changes[] = {
        [](TListCard &c) { c.name += QLatin1Char('!'); },
        [](TListCard &c) { c.periodIndex = 0; },
        [](TListCard &c) { c.bossPK.phone = QStringLiteral("1"); },
        [](TListCard &c) { c.selActivityType << QStringLiteral("ХИМИЯ"); },
        [](TListCard &c) { c.ot2End = QStringLiteral("01.05.2025"); },
        [](TListCard &c) { c.isProgrTotal = true; },
    };
    for (const auto &change : changes) {
        TListCard c = a;
        change(c);
        QVERIFY(!a.sameValues(c));
    }
}

// The default year is the previous one until the end of March: 31.03.2024 gives 2023 and
// 01.04.2024 gives 2024. clear resets the entered fields but keeps the two list types. It sets the
// first type, coordIndex 0 and no period. setPeriodCode maps code 9 to index 2 and code 0 to no
// period.
void TestListCard::defaultYear()
{
    QCOMPARE(TListCard::defaultReportingYear(QDate(2024, 3, 31)), QStringLiteral("2023"));
    QCOMPARE(TListCard::defaultReportingYear(QDate(2024, 4, 1)), QStringLiteral("2024"));
    TListCard c = goodCard();
    c.clear(QDate(2024, 1, 15));
    QCOMPARE(c.year, QStringLiteral("2023"));
    QCOMPARE(c.listType, QStringLiteral("ИСХОДНЫЙ"));
    QCOMPARE(c.coordIndex, 0);
    QCOMPARE(c.periodIndex, -1);
    QVERIFY(c.name.isEmpty() && c.selActivityType.isEmpty() && c.dir.fio.isEmpty());
    QCOMPARE(c.listTypes.size(), 2);
    c.setPeriodCode(9);
    QCOMPARE(c.periodIndex, 2);
    c.setPeriodCode(0);
    QCOMPARE(c.periodIndex, -1);
}

// A name is needed as soon as a post or a phone is given. A name alone, or nothing at all, is
// accepted.
void TestListCard::officials_data()
{
    QTest::addColumn<QString>("fio");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << true;
    QTest::newRow("name alone") << "Иванов"
                                << ""
                                << "" << true;
    QTest::newRow("all three") << "Иванов"
                               << "Директор"
                               << "1" << true;
    QTest::newRow("phone without name") << ""
                                        << ""
                                        << "123" << false;
    QTest::newRow("post without name") << ""
                                       << "Директор"
                                       << "" << false;
}

void TestListCard::officials()
{
    QFETCH(QString, fio);
    QFETCH(QString, post);
    QFETCH(QString, phone);
    QFETCH(bool, accepted);
    const QString msg = officialAcceptance(fio, post, phone);
    QCOMPARE(msg.isEmpty(), accepted);
    if (!accepted)
        QCOMPARE(msg, QStringLiteral("Если вы указываете телефон или должность, обязательно укажите и фамилию!"));
}

void TestListCard::activityChoice()
{
    // Traced: choose(2) then choose(0) moves "C" and then "A" from the left list to the end of the
    // selection. getSelectedAsString puts a blank after each item, giving "C A ". remove(0) puts
    // "C" back, which leaves "B", "C" on the left. selectActivity ignores an unknown name.
    // Refilling the left list clears the selection.
    TActivityChoice a;
    a.filllstAll({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QCOMPARE(a.choose(-1), QStringLiteral("Выберите вид деятельности из левого списка!"));
    QCOMPARE(a.lstAll().size(), 3);
    QVERIFY(a.choose(2).isEmpty());
    QVERIFY(a.choose(0).isEmpty());
    QCOMPARE(a.getlstSelected(), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
    QCOMPARE(a.getSelectedAsString(), QStringLiteral("C A "));
    QCOMPARE(a.remove(-1), QStringLiteral("Выберите вид деятельности, который нужно убрать, из правого списка!"));
    QVERIFY(a.remove(0).isEmpty());
    QCOMPARE(a.lstAll(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    a.selectActivity(QStringLiteral("нет такого"));
    a.selectActivity(QStringLiteral("B"));
    QCOMPARE(a.getlstSelected(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    a.filllstAll({QStringLiteral("X")});
    QVERIFY(a.getlstSelected().isEmpty());
}

void TestListCard::recordFromCard()
{
    TListCard c = goodCard();
    c.list_id = 12;
    c.address = QStringLiteral("адрес");
    c.dir.post = QStringLiteral("Директор");
    c.nav1Beg = QStringLiteral("  .  .    ");
    c.nav1End = QStringLiteral("  .  .    ");
    c.ot1Beg = QStringLiteral("01.10.2024");
    // The expectations trace period index 3 to period 12, and the given date written as
    // dd.MM.yyyy. A blank-mask date becomes an empty string, and the director's off_id is -1.
    const TTheList org = c.getOrg(QDate(2025, 2, 3));
    QCOMPARE(org.list_id, 12);
    QCOMPARE(org.num, c.regNum);
    QCOMPARE(org.period, 12);
    QCOMPARE(org.date, QStringLiteral("03.02.2025"));
    QCOMPARE(org.address, QString());
    QCOMPARE(org.dir->fio, c.dir.fio);
    QCOMPARE(org.dir->post, QStringLiteral("Директор"));
    QCOMPARE(org.dir->phone, QString());
    QCOMPARE(org.dir->off_id, -1);
    QCOMPARE(org.nav1beg, QString());
    QCOMPARE(org.ot1beg, QStringLiteral("01.10.2024"));
    QCOMPARE(org.actTypes, c.selActivityType);
}

// One organisation, however its number is written: the forms that are the same number come out as
// the same text, and only "ddd-ddd-dddddd" of plain digits is the form the list files take.
void TestListCard::registrationNumberForms_data()
{
    // Normalising trims the blanks around a number. It turns full-width and Arabic-Indic digits
    // into ASCII digits, and a full-width hyphen or an en dash into "-". Letters are lower-cased
    // but still fail the form, and a blank inside is kept.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<bool>("form");
    QTest::newRow("plain") << "087-001-000123"
                           << "087-001-000123" << true;
    QTest::newRow("blanks around") << " 087-001-000123\t"
                                   << "087-001-000123" << true;
    QTest::newRow("full-width digits and hyphens")
        << QString::fromUtf8("\uff10\uff18\uff17\uff0d\uff10\uff10\uff11\uff0d\uff10\uff10\uff10\uff11\uff12\uff13")
        << "087-001-000123" << true;
    QTest::newRow("arabic-indic digits, a dash")
        << QString::fromUtf8("\u0660\u0668\u0667\u2013001-000123") << "087-001-000123" << true;
    QTest::newRow("letters lose their case") << "ABC-001-000123"
                                             << "abc-001-000123" << false;
    QTest::newRow("short") << "87-001-000123"
                           << "87-001-000123" << false;
    QTest::newRow("no hyphens") << "087001000123"
                                << "087001000123" << false;
    QTest::newRow("blank inside") << "087-001-00012 3"
                                  << "087-001-00012 3" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestListCard::registrationNumberForms()
{
    QFETCH(QString, given);
    QFETCH(QString, normalized);
    QFETCH(bool, form);
    QCOMPARE(normalizedRegNum(given), normalized);
    // The form is checked on the normalised text, so the full-width and Arabic-Indic inputs pass.
    QCOMPARE(isRegNumForm(normalizedRegNum(given)), form);
}

SOMRAT_TEST_GUILESS_MAIN(TestListCard)
#include "tst_listcard.moc"
