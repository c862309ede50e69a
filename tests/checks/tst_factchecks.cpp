/*
 * Checks the fact checker's headcount and staff-rate comparison between positions and the name
 * list, and the name list checks on worked time, rate and bases. FactFixture sets up an original
 * first-quarter 2023 list with empty position and name tables. Its helpers add rows from defaults
 * that given cells override, and checkAll runs checkFact over every position row, with needCalc
 * choosing whether counts are written into the Fact column. rp, countMessage and rateMessage build
 * the exact captions expected, which the tests compare with those collected in the fixture's
 * ErrorList.
 */
#include "checktables.h"
#include "testmain.h"

#include <QtTest>

namespace {
// A first-quarter list of type "ИСХОДНЫЙ" (90 days); the tables are filled by each test.
struct FactFixture {
    ErrorList errors;
    TestTable pos{20};
    TestTable names{27};
    // t is built on errors, so every check it runs reports into this fixture's list. errors is
    // declared first, so it exists before t is constructed.
    TTest t{errors};

    // The context bounds the period to 01.01.2023–31.03.2023 and marks the list original;
    // notOriginal shows that no count is written without that flag.
    FactFixture()
    {
        CheckContext ctx;
        ctx.boundPeriod = TPeriod(QStringLiteral("01.01.2023"), QStringLiteral("31.03.2023"));
        ctx.year = 2023;
        ctx.isOriginal = true;
        t.setContext(ctx);
        t.setTables(&pos, &names);
    }
    // The cells given override the defaults.
    int position(const QString &prof, const QString &staff, const QString &fact, const Cells &more = {})
    {
        Cells c{{PosCol::Proff, prof},       {PosCol::Staff, staff},           {PosCol::Fact, fact},
                {PosCol::Basis1, "27-1"},    {PosCol::List12, "1010100а"},     {PosCol::BegDate, "01.01.2020"}};
        c.insert(more);
        return pos.add(c);
    }
    // A default employee covers the whole quarter, and the surname is "Ф" plus the given number.
    // type goes to names.add; automaticCount passes 2 for a second period of the same person.
    int person(const QString &snils, const QString &prof, const Cells &more = {}, qint16 type = 1)
    {
        Cells c{{NlCol::Snils, snils},      {NlCol::Fam, "Ф" + snils},      {NlCol::Nam, "И"},
                {NlCol::PostStaff, prof},   {NlCol::Basis1, "27-1"},        {NlCol::List12, "1010100а"},
                {NlCol::BegDate, "01.01.2023"}, {NlCol::EndDate, "31.03.2023"}};
        c.insert(more);
        return names.add(c, type);
    }
    // invalidate precedes each pass because the tests change cells between passes. Rows are
    // checked from 1 to lastDataRow.
    void checkAll(bool needCalc)
    {
        t.fact().invalidate();
        for (int r = 1; r <= pos.lastDataRow(); ++r)
            t.fact().checkFact(r, needCalc);
    }
};

QString rp(int row)
{
    return QStringLiteral("Позиции шт. расписания, строка %1: ").arg(row);
}
const QString kMismatch = QStringLiteral(" (фактическая численность должна соответствовать поименному списку)");
const QString kStaff =
    QStringLiteral(" (количество ставок по штатному расписанию должно соответствовать поименному списку)");

// %1 is filled by counted and %2 by expected, and %1 appears twice. countMessage(10, 5, 4)
// therefore reads "Ожидалось 5. Фактическая численность (4 чел.) … (5 чел.)". A non-empty rows
// adds the list of rows whose counts were summed.
QString countMessage(int row, int counted, int expected, const QString &rows = {})
{
    QString s = rp(row) + QStringLiteral("Ожидалось %1. Фактическая численность (%2 чел.) не совпадает с "
                                         "численностью, рассчитанной по поименному списку (%1 чел.)")
                              .arg(counted)
                              .arg(expected);
    if (!rows.isEmpty())
        s += QStringLiteral(" (Рассчитано по одинаковым позициям в строках: ") + rows + QLatin1Char(')');
    return s + kMismatch;
}

// x is the rate computed from the name list and appears twice; staff is the entered staff count,
// shown as given even when empty.
QString rateMessage(int row, const QString &staff, const QString &x)
{
    return rp(row) + QStringLiteral("[Предупреждение] Ожидалось ") + x +
           QStringLiteral(". Количество ставок по штатному расписанию (") + staff +
           QStringLiteral(" ставки) не совпадает с количеством ставок, рассчитанным по поименному списку (") + x +
           QStringLiteral(" ставки)") + kStaff;
}
} // namespace

class TestFactChecks : public QObject {
    Q_OBJECT
private slots:
    void automaticCount();
    void identicalPositionsSummed();
    void staffRates_data();
    void staffRates();
    void periodBeforePosition();
    void messagesGoOnceEmployeesCome();
    void classesTrimmed();
    void notOriginal();
    void nameListTime_data();
    void nameListTime();
    void rowNumberInMessageFollowsTheRow();
    void incompleteRate_data();
    void incompleteRate();
};

void TestFactChecks::automaticCount()
{
    FactFixture f;
    f.position("Токарь", "5", "");
    f.position("Слесарь", "5", "7");
    f.person("1", "Токарь", {{NlCol::EndDate, "31.01.2023"}});
    f.person("1", "Токарь", {{NlCol::BegDate, "01.02.2023"}}, 2); // the same person's second period
    f.checkAll(true);
    // The same person's two periods in the quarter count as one employee.
    QCOMPARE(f.pos.cell(1, PosCol::Fact), QStringLiteral("1"));
    // With needCalc true, the entered 7 is overwritten with 0, since no employee has the
    // profession "Слесарь".
    QCOMPARE(f.pos.cell(2, PosCol::Fact), QStringLiteral("0"));
    f.person("2", "токарь"); // professions match without regard to case
    QStringList written;
    // setWriter replaces how counts reach the table. This writer records each write and still
    // stores the count, so the next pass sees it.
    f.t.fact().setWriter([&](int row, const QString &count) {
        written << QString::number(row) + "=" + count;
        f.pos.setCell(row, PosCol::Fact, count);
    });
    f.checkAll(true);
    QCOMPARE(written, QStringList{"1=2"}); // unchanged counts are not written again
    QCOMPARE(captions(f.errors), QStringList());
}

void TestFactChecks::identicalPositionsSummed()
{
    FactFixture f;
    // Rows 2 and 10 describe the same workplace; the row list is sorted as text.
    for (int i = 1; i <= 10; ++i)
        f.position(i == 2 || i == 10 ? "Токарь" : "Слесарь " + QString::number(i), "5",
                   i == 2 ? "2" : i == 10 ? "3" : "0");
    for (int p = 1; p <= 5; ++p)
        f.person(QString::number(p), "Токарь");
    f.checkAll(false);
    QCOMPARE(captions(f.errors), QStringList());
    // Lowering row 10 to 2 makes the sum 2 + 2 = 4 against 5 counted employees. Both rows get the
    // message, each naming the rows "10,2".
    f.pos.setCell(10, PosCol::Fact, "2");
    f.checkAll(false);
    QCOMPARE(captions(f.errors), QStringList({countMessage(10, 5, 4, "10,2"), countMessage(2, 5, 4, "10,2")}));
    // A single position with the wrong count.
    FactFixture g;
    // One position with count 3 against two employees gives countMessage(1, 2, 3), with no list of
    // rows.
    g.position("Токарь", "5", "3");
    g.person("1", "Токарь");
    g.person("2", "Токарь");
    g.checkAll(false);
    QCOMPARE(captions(g.errors), QStringList{countMessage(1, 2, 3)});
    // With the count emptied and needCalc false, the message changes to the missing count, with
    // the mismatch text as its message proper.
    g.pos.setCell(1, PosCol::Fact, "");
    g.checkAll(false);
    QCOMPARE(captions(g.errors),
             QStringList{rp(1) + QStringLiteral("Не указана фактическая численность") + kMismatch});
}

void TestFactChecks::staffRates_data()
{
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QStringList>("rates"); // one person each, the whole quarter
    QTest::addColumn<QString>("posBeg");
    QTest::addColumn<QString>("posEnd");
    QTest::addColumn<QString>("expected"); // the expected rate of the warning, empty for none
    // An empty rate counts as a full one: "" and "1" add up to 2 against a staff count of 1.
    QTest::newRow("two full rates on one") << "1" << QStringList{"", "1"} << "01.01.2020" << "" << "2";
    QTest::newRow("two half rates on one") << "1" << QStringList{"0.5", "0.5"} << "01.01.2020" << "" << "";
    // 0.1 taken three times is not exactly 0.3 in binary floating point, yet no warning is
    // expected, so the comparison tolerates that error.
    QTest::newRow("three tenths on 0.3, exactly") << "0.3" << QStringList{"0.1", "0.1", "0.1"} << "01.01.2020" << ""
                                                  << "";
    // The rates 1.1 + 1.1 + 1.13 sum to 3.33, which the warning shows as 3.4.
    QTest::newRow("rounded up to a tenth") << "1" << QStringList{"1.1", "1.1", "1.13"} << "01.03.2023"
                                           << "30.03.2023" << "3.4";
    // An empty staff count still gives the warning, and the computed 0.25 appears as 0.3.
    QTest::newRow("no staff count") << "" << QStringList{"0.25"} << "01.01.2020" << "" << "0.3";
}

void TestFactChecks::staffRates()
{
    QFETCH(QString, staff);
    QFETCH(QStringList, rates);
    QFETCH(QString, posBeg);
    QFETCH(QString, posEnd);
    QFETCH(QString, expected);
    FactFixture f;
    // The entered count equals the number of employees, so only the rate comparison can report.
    f.position("Токарь", staff, QString::number(rates.size()), {{PosCol::BegDate, posBeg}, {PosCol::EndDate, posEnd}});
    for (int i = 0; i < rates.size(); ++i)
        f.person(QString::number(i), "Токарь", {{NlCol::Rate, rates[i]}});
    f.checkAll(false);
    QCOMPARE(captions(f.errors), expected.isEmpty() ? QStringList() : QStringList{rateMessage(1, staff, expected)});
}

void TestFactChecks::periodBeforePosition()
{
    // Work that ended before the position was entered does not count toward it.
    FactFixture f;
    // Employee 1 left on 20.01.2023, before the position began on 01.02.2023, so only employee 2
    // is counted. The test expects no message, including none for the half rate against a staff
    // count of 1.
    f.position("Токарь", "1", "", {{PosCol::BegDate, "01.02.2023"}});
    f.person("1", "Токарь", {{NlCol::EndDate, "20.01.2023"}});
    f.person("2", "Токарь", {{NlCol::Rate, "0.5"}});
    f.checkAll(true);
    QCOMPARE(f.pos.cell(1, PosCol::Fact), QStringLiteral("1"));
    QCOMPARE(captions(f.errors), QStringList());
}

void TestFactChecks::messagesGoOnceEmployeesCome()
{
    FactFixture f;
    f.position("Токарь", "2", "");
    f.position("Слесарь", "2", "2");
    f.checkAll(false);
    // With an empty name list the messages take another form. The missing count has no row prefix,
    // and the row with a count gets the mismatch text without its parentheses and leading space.
    QCOMPARE(captions(f.errors),
             QStringList({" Не указана фактическая численность",
                          rp(2) + "фактическая численность должна соответствовать поименному списку"}));
    f.person("1", "Токарь");
    f.person("2", "Слесарь");
    f.person("3", "Слесарь");
    // With one "Токарь" and two "Слесарь" employees, row 2 agrees and its message goes. Row 1
    // still lacks a count and gets the full form.
    f.checkAll(false);
    QCOMPARE(captions(f.errors), QStringList{rp(1) + QStringLiteral("Не указана фактическая численность") + kMismatch});
    // With the automatic count an empty name list sets the count to 0.
    FactFixture g;
    // needCalc on an empty name list writes 0 over the entered 4 and leaves no message.
    g.position("Токарь", "2", "4");
    g.checkAll(true);
    QCOMPARE(g.pos.cell(1, PosCol::Fact), QStringLiteral("0"));
    QCOMPARE(captions(g.errors), QStringList());
}

void TestFactChecks::classesTrimmed()
{
    FactFixture f;
    // The position's classes are split at ';' and trimmed, so employees with В3.1 and В3.2 count
    // and the one with В3.3 does not.
    f.position("Токарь", "2", "", {{PosCol::UtClass, "В3.1; В3.2"}});
    f.person("1", "Токарь", {{NlCol::UtClass, "В3.1"}});
    f.person("2", "Токарь", {{NlCol::UtClass, "В3.2"}});
    f.person("3", "Токарь", {{NlCol::UtClass, "В3.3"}});
    f.checkAll(true);
    QCOMPARE(f.pos.cell(1, PosCol::Fact), QStringLiteral("2"));
}

void TestFactChecks::notOriginal()
{
    FactFixture f;
    CheckContext ctx = f.t.context();
    ctx.isOriginal = false;
    f.t.setContext(ctx);
    f.position("Токарь", "1", "");
    f.position("Слесарь", "1", "5");
    f.person("1", "Токарь");
    f.checkAll(true);
    // Nothing is counted for a list that is not the original one.
    QCOMPARE(f.pos.cell(1, PosCol::Fact), QString());
    // Only the missing count of row 1 is reported, without a row prefix. Row 2's count of 5 with
    // no matching employee gives no message.
    QCOMPARE(captions(f.errors), QStringList{" Не указана фактическая численность"});
}

void TestFactChecks::nameListTime_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("expected");
    const QString n = QStringLiteral("Поименный список, строка 1: ");
    const QString m1 = QStringLiteral(" (Ошибка в поле фактически отработанного времени)");
    const QString m3 = QStringLiteral(" (Ошибка заполнения дней/минут)");
    const QString rate = n + QStringLiteral("Значение поля \"Ставка\" (%1) неверное. ");
    const QString fact = QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");
    QTest::newRow("clean") << Cells{} << QStringList();
    // The code "ВИРУС" is accepted only for periods from 01.01.2020 to 30.09.2020. Dates outside
    // the quarter draw no other message, because only the checks in nameListTime run.
    QTest::newRow("ВИРУС before 2020")
        << Cells{{NlCol::Stag, "ВИРУС"}, {NlCol::BegDate, "01.12.2019"}, {NlCol::EndDate, "31.03.2020"}}
        << QStringList{n + "Период работы с 01.12.2019 по 31.03.2020 :Код \"ВИРУС\" проставляется для периодов работы "
                           "с 01.01.2020 до 30.09.2020"};
    QTest::newRow("ВИРУС in its time with 27-1")
        << Cells{{NlCol::Stag, "ВИРУС"}, {NlCol::BegDate, "01.04.2020"}, {NlCol::EndDate, "30.06.2020"}}
        << QStringList();
    // Basis 27-9 with an empty list code is not one of the combinations "ВИРУС" requires.
    QTest::newRow("ВИРУС with another basis")
        << Cells{{NlCol::Stag, "ВИРУС"}, {NlCol::Basis1, "27-9"}, {NlCol::List12, ""}, {NlCol::BegDate, "01.04.2020"},
                 {NlCol::EndDate, "30.06.2020"}}
        << QStringList{n + "Период работы с 01.04.2020 по 30.06.2020 :Код \"ВИРУС\" должен сочетаться с кодами "
                           "27-1/27-2 или 27-ГД/27-ГДХР/27-СМ/27-СМХР"};
    QTest::newRow("diver: minutes over 59")
        << Cells{{NlCol::Stag, "ВОДОЛАЗ"}, {NlCol::FactDM, "70"}}
        << QStringList{n + " Количество фактически отработанных минут не должно превышать 59" + m3};
    // The day limit follows the length of the period: 31 for January passes and 32 fails.
    QTest::newRow("31 days of 31") << Cells{{NlCol::Stag, fact}, {NlCol::BegDate, "01.01.2023"},
                                           {NlCol::EndDate, "31.01.2023"}, {NlCol::FactDM, "31"}}
                                   << QStringList();
    QTest::newRow("32 days of 31")
        << Cells{{NlCol::Stag, fact}, {NlCol::BegDate, "01.01.2023"}, {NlCol::EndDate, "31.01.2023"},
                 {NlCol::FactDM, "32"}}
        << QStringList{n + " Количество фактически отработанных дней не должно превышать 31" + m3};
    QTest::newRow("13 months")
        << Cells{{NlCol::Stag, fact}, {NlCol::FactMH, "13"}}
        << QStringList{n + " Количество фактически отработанных месяцев не должно превышать 12 (Ошибка заполнения "
                           "месяцев/часов)"};
    // With "САМОЛЕТ" as second basis the column holds hours, so 130 passes the 12-month limit.
    QTest::newRow("hours mode allows more than 12")
        << Cells{{NlCol::Stag, fact}, {NlCol::Basis2, "САМОЛЕТ"}, {NlCol::FactMH, "130"}} << QStringList();
    QTest::newRow("time that is no number")
        << Cells{{NlCol::Stag, fact}, {NlCol::FactMH, "x"}}
        << QStringList{n + " Фактически отработанное время должно быть числом" + m1};
    QTest::newRow("both time columns empty")
        << Cells{{NlCol::Stag, fact}}
        << QStringList{n + "Не заполнено поле \"Отработано месяцев/часов\" или \"Отработано дней/минут\"" + m1};
    // With basis 27-ГД the actual time basis itself is reported. This caption has no space after
    // the colon.
    QTest::newRow("basis without actual time")
        << Cells{{NlCol::Stag, fact}, {NlCol::Basis1, "27-ГД"}, {NlCol::List12, ""}, {NlCol::Rate, "1"},
                 {NlCol::FactMH, "1"}}
        << QStringList{"Поименный список, строка 1:Ошибочно указано основание \"" + fact + "\"" + m1};
    QTest::newRow("rate above 2") << Cells{{NlCol::Rate, "2.5"}, {NlCol::Basis2, "27-ГД"}}
                                  << QStringList{rate.arg("2.5") + "Ставка должна быть числом от 0 до 2"};
    // A teachers' basis with no rate is treated as a rate outside 0 to 2.
    QTest::newRow("teacher without rate")
        << Cells{{NlCol::Basis1, "27-ПД"}, {NlCol::List12, ""}}
        << QStringList{rate.arg("") + "Ставка должна быть числом от 0 до 2"};
    // The default bases take no rate, so even 1 is reported.
    QTest::newRow("rate for no-rate bases")
        << Cells{{NlCol::Rate, "1"}} << QStringList{rate.arg("1") + "Ставка не должна указываться"};
    // The same basis 27-ГД left only the range message for 2.5. A rate that is no number also gets
    // the message that no rate may be given.
    QTest::newRow("rate that is no number")
        << Cells{{NlCol::Rate, "abc"}, {NlCol::Basis2, "27-ГД"}}
        << QStringList{rate.arg("abc") + "Ставка должна быть числом от 0 до 2",
                       rate.arg("abc") + "Ставка не должна указываться"};
    QTest::newRow("aviation basis needs actual time")
        << Cells{{NlCol::Basis2, "САМОЛЕТ"}}
        << QStringList{n + "При наличии кода САМОЛЕТ в поименном списке должно быть выбрано основание исчисления "
                           "стажа \"ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ\" и указаны значения в графах \"часов\" и/или "
                           "\"минут\"."};
    // The message lists the teachers' bases as TeacherBases writes them.
    QTest::newRow("hours without a teachers' basis")
        << Cells{{NlCol::Hours, "18"}}
        << QStringList{n + "Графа \"Часы\" предназначена для указания выработки педагогического персонала "
                           "(27-ПДРК,28-ПДРК,27-ПД,28-ПД,27-ПДДО)"};
    // This caption carries no row prefix.
    QTest::newRow("field work with a basis exempt from it")
        << Cells{{NlCol::Stag, "ПОЛЕ"}, {NlCol::Basis2, "27-15"}}
        << QStringList{"Для льготы 27-15 основание ИС \"ПОЛЕ\" не должно указываться"};
    // Basis 27-12 with list code 1200200а-19021 requires a rate from 1 to 2 as an error. Basis
    // 27-ГД with 1010100е-12 gives the same range only as a warning, with no second message.
    QTest::newRow("incomplete rate, error")
        << Cells{{NlCol::Rate, "0.5"}, {NlCol::Basis2, "27-12"}, {NlCol::List12, "1200200а-19021"}}
        << QStringList{rate.arg("0.5") + "Ставка должна быть числом от 1 до 2",
                       rate.arg("0.5") + "Ставка не должна указываться"};
    QTest::newRow("incomplete rate, warning")
        << Cells{{NlCol::Rate, "0.5"}, {NlCol::Basis2, "27-ГД"}, {NlCol::List12, "1010100е-12"}}
        << QStringList{n + "[Предупреждение] Значение поля \"Ставка\" (0.5) неверное. Ставка должна быть числом от 1 "
                           "до 2"};
}

// Adds one employee with the case's cells over the defaults, runs these name list checks on it,
// and compares the sorted expected captions with those collected.
void TestFactChecks::nameListTime()
{
    QFETCH(Cells, cells);
    QFETCH(QStringList, expected);
    FactFixture f;
    const int row = f.person("112-233-445 95", "Токарь", cells);
    f.t.testStag(row);
    f.t.testRate(row, NlCol::Rate);
    f.t.testFactStag(row, NlCol::Stag);
    f.t.tNameListDoHoursTest(NlCol::Stag, row);
    f.t.TestWrongTeacherHours(row);
    f.t.tNameListNoFieldTest(row);
    f.t.testStavkaADV1(row);
    expected.sort();
    QCOMPARE(captions(f.errors), expected);
}

void TestFactChecks::rowNumberInMessageFollowsTheRow()
{
    // The message proper carries the row number; checked again on another row it stays one entry.
    FactFixture f;
    f.person("1", "Токарь");
    // Row 2 has "САМОЛЕТ" without the actual time basis, so one message names row 2.
    const int row = f.person("2", "Токарь", {{NlCol::Basis2, "САМОЛЕТ"}});
    f.t.tNameListDoHoursTest(NlCol::Stag, row);
    QCOMPARE(f.errors.size(), 1);
    f.names.removeRow(1);
    // After row 1 is removed the employee is at row 1. Checked there, it stays one entry and its
    // caption now names row 1.
    f.t.tNameListDoHoursTest(NlCol::Stag, 1);
    QCOMPARE(captions(f.errors),
             QStringList{"Поименный список, строка 1: При наличии кода САМОЛЕТ в поименном списке должно быть выбрано "
                         "основание исчисления стажа \"ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ\" и указаны значения в графах "
                         "\"часов\" и/или \"минут\"."});
    // Once the actual time basis is set, the check no longer reports and its entry is removed.
    f.names.setCell(1, NlCol::Stag, QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"));
    f.t.tNameListDoHoursTest(NlCol::Stag, 1);
    QCOMPARE(f.errors.size(), 0);
}

void TestFactChecks::incompleteRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("listPosition");
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<int>("result");
    // checkIncRabDay returns 2 for the combinations that gave the error in nameListTime and 1 for
    // those that gave the warning. Even with no list code, 27-12 gives 2.
    QTest::newRow("table A, full match") << 0.5 << "1200200а-19021" << QStringList{"27-1", "27-12", ""} << 2;
    QTest::newRow("table A, no code") << 0.5 << "" << QStringList{"27-9", "27-12", ""} << 2;
    QTest::newRow("table B, full match") << 0.5 << "1010100е-12" << QStringList{"27-1", "27-ГД", ""} << 1;
    // A list code that matches no entry for 27-ГД gives 2, as in the 27-12 cases.
    QTest::newRow("table B, only partial") << 0.5 << "1999999" << QStringList{"27-1", "27-ГД", ""} << 2;
    // The secondary basis is matched without regard to letter case.
    QTest::newRow("secondary basis in any case") << 0.5 << "1010100е" << QStringList{"27-1", "27-гд", ""} << 1;
    QTest::newRow("no secondary basis") << 0.5 << "1010100е" << QStringList{"27-1", "", ""} << 0;
    // A rate of 0 gives 0 even with a combination that otherwise gives 2.
    QTest::newRow("rate 0") << 0.0 << "1200200а" << QStringList{"27-1", "27-12", ""} << 0;
}

void TestFactChecks::incompleteRate()
{
    QFETCH(double, rate);
    QFETCH(QString, listPosition);
    QFETCH(QStringList, bases);
    QFETCH(int, result);
    // The three bases are passed in one brace list, in column order.
    QCOMPARE(TTest::checkIncRabDay(rate, listPosition, {bases[0], bases[1], bases[2]}), result);
}

SOMRAT_TEST_GUILESS_MAIN(TestFactChecks)
#include "tst_factchecks.moc"
