/*
 * Checks the pension rules file, the 30-day-month service count, the computation of the right to
 * an early pension, and telling sex from a patronymic. Ledger periods are written in data rows as
 * compact text and parsed by periods(). Each row's card and query are built from text columns, and
 * the single Result is compared by its point, its dates and a phrase from its flags, steps or
 * warnings. The rules are loaded from the data directory once per run and shared by every test.
 * Broken rules files are written to a temporary directory, and their load must throw an error that
 * names both the file and the place at fault.
 */
#include "app/datetext.h"
#include "app/error.h"
#include "pension/pensionright.h"
#include "pension/pensionrules.h"
#include "pension/servicecount.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Pension;

namespace {

// Text that does not parse gives a null QDate, so an empty birth date and the "…" of an ongoing
// period both become null dates.
QDate date(const QString &text)
{
    return DateText::parse(text).value_or(QDate());
}

// "CODE TERRITORY FROM TO [RATE [SOURCE]]" joined by "; ": "-" for an empty code or territory, "…"
// for a period that goes on.
QList<LedgerPeriod> periods(const QString &text)
{
    // Each item is split on single spaces: "27-ПД - 01.09.2000 31.08.2010 0.5" gives code 27-ПД,
    // no territory, rate 0.5 and the default source "перечень".
    QList<LedgerPeriod> list;
    for (const QString &item : text.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QStringList f = item.split(QLatin1Char(' '));
        LedgerPeriod p;
        p.code = f[0] == QLatin1String("-") ? QString() : f[0];
        p.territory = f[1] == QLatin1String("-") ? QString() : f[1];
        p.from = date(f[2]);
        p.to = date(f[3]);
        p.rate = f.size() > 4 ? f[4].toDouble() : 1;
        p.source = f.size() > 5 ? f[5] : QStringLiteral("перечень");
        list << p;
    }
    return list;
}

// The argument order must match the column order in right_data.
void addRow(const char *tag, const QString &sex, const QString &birth, const QString &ledger, const QString &insurance,
            bool forecast, const QString &point, const QString &rightDate, const QString &grantDate,
            const QString &says)
{
    QTest::newRow(tag) << sex << birth << ledger << insurance << forecast << point << rightDate << grantDate << says;
}

const Rules &rules()
{
    // A function-local static loads the file once, on the first call, and every later call reuses
    // it.
    static const Rules r = Rules::load(QStringLiteral(SOMRAT_DATA_DIR "/pensionrules.json"));
    return r;
}

} // namespace

class TestPensionRight : public QObject {
    Q_OBJECT

private slots:
    void rulesFile();
    void brokenRulesFile_data();
    void brokenRulesFile();
    void countedDays_data();
    void countedDays();
    void right_data();
    void right();
    void sexFromPatronymic_data();
    void sexFromPatronymic();
};

void TestPensionRight::rulesFile()
{
    const Rules &r = rules();
    // Every code has a rule with a point and a source, and an unverified rule must carry a note.
    QVERIFY(!r.codes().isEmpty());
    for (const QString &code : r.codes()) {
        const Rule *rule = r.find(code);
        QVERIFY2(rule && !rule->point.isEmpty() && !rule->source.isEmpty(), qPrintable(code));
        QVERIFY2(rule->verified || !rule->note.isEmpty(), qPrintable(code));
    }
    // Looking up the old code ЗП12А yields the rule of its current code 27-1.
    QCOMPARE(r.find(QStringLiteral("ЗП12А"))->code, QStringLiteral("27-1"));
    QCOMPARE(r.find(QStringLiteral("ЗП12Б"))->point, QStringLiteral("30.1.2"));
    QVERIFY(!r.find(QStringLiteral("27-99")));
    // The same reason text appears in the warnings of the "unknown code" row of right_data.
    QCOMPARE(Rules::unknownCodeReason(QStringLiteral("27-99")), QStringLiteral("Правило для кода 27-99 не задано"));
    // Spot checks of the year tables: no age shift in 2018, 36 months in 2021, a 60-month deferral
    // in 2030, and the IPK required in 2024 and 2031.
    QCOMPARE(r.ageShiftMonths(2018), 0);
    QCOMPARE(r.ageShiftMonths(2021), 36);
    QCOMPARE(r.deferralMonths(2030), 60);
    QCOMPARE(r.ipkRequired(2024), 28.2);
    QCOMPARE(r.ipkRequired(2031), 30.0);
}

void TestPensionRight::brokenRulesFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("place");
    // Empty tables every valid file needs, so that each broken case fails only on the part it
    // spoils.
    const QByteArray tables = R"("appendix6": {}, "appendix7": {}, "ipk": {}, "oldCodes": {},)";
    // The missing colon is on the third line of the text, and the message must name that line.
    QTest::newRow("not JSON") << QByteArray("{\n  \"codes\": {\n    \"27-1\" {}\n}") << QStringLiteral("строка 3");
    // A term written as free text is rejected, and the error names the full key path of the field.
    QTest::newRow("bad term") << QByteArray("{" + tables + R"("codes": {"27-1": {"point": "30.1.1", "source": "s",
        "male": {"age": 50, "special": "10 лет"}}}})")
                              << QStringLiteral("codes.27-1.male.special");
    // A rule with neither a male nor a female part is rejected at the rule's key.
    QTest::newRow("no sex") << QByteArray("{" + tables + R"("codes": {"27-1": {"point": "30.1.1", "source": "s"}}})")
                            << QStringLiteral("codes.27-1");
    // An old code that maps to a code with no rule is rejected.
    QTest::newRow("old code to nothing")
        << QByteArray(R"({"appendix6": {}, "appendix7": {}, "ipk": {}, "oldCodes": {"ЗП12А": "27-1"}, "codes": {}})")
        << QStringLiteral("oldCodes.ЗП12А");
}

void TestPensionRight::brokenRulesFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, place);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pensionrules.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Load must throw SomratError; loading without one fails the test.
    try {
        Rules::load(path);
        QFAIL("a broken file loaded");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(path) && e.message().contains(place), qPrintable(e.message()));
    }
}

void TestPensionRight::countedDays_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("days");
    // 01.03.1996–31.08.2008 is 12 years 6 months, counted as 12×360 + 6×30 = 4500 days.
    QTest::newRow("whole months") << "01.03.1996"
                                  << "31.08.2008" << 12 * 360 + 6 * 30;
    // Months are 30 days long, so 15.01–14.02 is one month, 30 days.
    QTest::newRow("mid-month to mid-month") << "15.01.2021"
                                            << "14.02.2021" << 30;
    // 31.01–27.02 counts as 28 days, the same as a start on 30.01.
    QTest::newRow("end of a long month") << "31.01.2021"
                                         << "27.02.2021" << 28;
    QTest::newRow("one day") << "29.02.2020"
                             << "29.02.2020" << 1;
    // An end before the start counts as zero, not a negative number.
    QTest::newRow("end before start") << "02.01.2020"
                                      << "01.01.2020" << 0;
}

void TestPensionRight::countedDays()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, days);
    QCOMPARE(ServiceCount::countedDays(date(from), date(to)), days);
}

void TestPensionRight::right_data()
{
    QTest::addColumn<QString>("sex"); // "Ж+дети": a woman with two or more children
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<QString>("insurance"); // "Y-M-D as of DD.MM.YYYY" or empty
    QTest::addColumn<bool>("forecast");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("rightDate");
    QTest::addColumn<QString>("grantDate");
    QTest::addColumn<QString>("says"); // a text the flags, steps or warnings hold

    // The second period's end is left off so each row can append its own.
    const QString list2 = QStringLiteral("ЗП12Б - 01.03.1996 31.12.2001; 27-2 - 01.01.2002 ");
    // 5 years 10 months under the old code plus 6 years 8 months under 27-2 make the full 12 years
    // 6 months, so the right comes at 55: 10.02.2023.
    addRow("list 2 full, old code summed", "М", "10.02.1968", list2 + "31.08.2008", "", false, "30.1.2", "10.02.2023",
           "10.02.2023", "Прежний код ЗП12Б учтен как 27-2");
    // One month short, 12 years 5 months, gives age 56: 10.02.2024. With no insurance service
    // given, that condition is reported as unchecked.
    addRow("list 2 partial 12-5", "М", "10.02.1968", list2 + "31.07.2008", "", false, "30.1.2", "10.02.2024",
           "10.02.2024", "страховой стаж не указан — условие не проверено");
    // 6 years 2 months is too little, so there is no point and both dates are empty.
    addRow("list 2 only 6-2", "М", "10.02.1968", "27-2 - 01.01.2002 29.02.2008", "", false, "", "", "",
           "нет права на досрочную пенсию");
    // 7 years 8 months lowers the age to 57, giving 10.02.2027, and 27 years of insurance service
    // are given as of 31.12.2024.
    addRow("list 2 partial 7-8", "М", "10.02.1970", "27-2 - 01.01.2010 31.08.2017", "27-0-0 31.12.2024", false,
           "30.1.2", "10.02.2027", "10.02.2027", "по данным на 31.12.2024");
    // Work going on: 10 years of it lower the age to 56 before the full 12-6-0 is there (mid-2027).
    addRow("list 2 partial before full", "М", "10.02.1970", "27-2 - 01.01.2015 …", "", true, "30.1.2", "10.02.2026",
           "10.02.2026", "право с 01.07.2027");
    // With forecast the query date is 31.12.2020 and work goes on from 01.01.2021. 25 years from
    // 15.03.1997 give the right on 15.03.2022, and the grant comes 48 months later.
    addRow("teacher, forecast", "Ж", "01.06.1975", "27-ПД - 15.03.1997 …", "", true, "30.1.19", "15.03.2022",
           "15.03.2026", "прогноз при продолжении работы в тех же условиях с 01.01.2021");
    addRow("teacher, recorded", "Ж", "01.06.1975", "27-ПД - 15.03.1997 31.12.2024", "", false, "30.1.19", "15.03.2022",
           "15.03.2026", "на 48 мес.");
    // Ten years in the Far North give her 56 years 8 months, the same date as Сидорова in the list
    // test.
    addRow("north partial", "Ж", "12.04.1970", "- РКС 01.01.2000 31.12.2009", "22-0-0 31.12.2024", false, "32.1.6",
           "12.12.2026", "12.12.2026", "снижен на 40 мес.");
    // Work in equated areas is converted, so the age is lowered by only 28 months: 60 years − 28
    // months from 12.04.1970 gives 12.12.2027.
    addRow("north equated areas converted", "Ж", "12.04.1970", "- МКС 01.01.2000 31.12.2009", "22-0-0 31.12.2024",
           false, "32.1.6", "12.12.2027", "12.12.2027", "снижен на 28 мес.");
    // "Ж+дети" sets twoChildren, which selects point 32.1.2 and the right at 50 on 01.05.2022.
    addRow("north, two children", "Ж+дети", "01.05.1972", "- РКС 01.01.2000 31.12.2011", "20-0-0 31.12.2024", false,
           "32.1.2", "01.05.2022", "01.05.2022", "имеет двух и более детей");
    // Without sex or birth date nothing is computed: point and dates stay empty.
    addRow("no sex", "", "10.02.1968", list2 + "31.08.2008", "", false, "", "", "", "не указан пол");
    addRow("no birth date", "М", "", list2 + "31.08.2008", "", false, "", "", "", "нет даты рождения");
    // The period with no rule is skipped with a warning, and the rest gives the same 10.02.2023 as
    // the full case.
    addRow("unknown code, the rest computed", "М", "10.02.1968", list2 + "31.08.2008; 27-99 - 01.01.2009 31.12.2010",
           "", false, "30.1.2", "10.02.2023", "10.02.2023", "Правило для кода 27-99 не задано");
    // The reversed period is skipped with a warning that names it, and the rest gives the same
    // result as the full case.
    addRow("end before start, the rest computed", "М", "10.02.1968", list2 + "31.08.2008; 27-1 - 01.05.2009 01.01.2009",
           "", false, "30.1.2", "10.02.2023", "10.02.2023",
           "Период 01.05.2009–01.01.2009 (код 27-1, перечень): окончание раньше начала");
    // The year's list and the quarters of the same year overlap: counted twice the service would
    // reach 7-6-0 and lower the age by three years instead of two.
    addRow("overlapping lists counted once", "М", "10.02.1968",
           "27-2 - 01.01.2002 30.06.2008; 27-2 - 01.01.2003 31.03.2003; 27-2 - 01.04.2003 30.06.2003; "
           "27-2 - 01.01.2003 30.06.2003; 27-2 - 01.07.2003 31.12.2003",
           "", false, "30.1.2", "10.02.2026", "10.02.2026", "Код 27-2: учтено 6 лет 6 месяцев");
    // The old northern age 55 falls in the year of the table: 2018 none, 2019 6 months, 2022 48, 2023 60.
    addRow("appendix 6, 2018", "М", "01.06.1963", "- РКС 01.01.1990 31.12.2004", "", false, "32.1.6", "01.06.2018",
           "01.06.2018", "Возраст 55 лет");
    // Age 55 falls in 2019, six months later: 01.12.2019.
    addRow("appendix 6, 2019", "М", "01.06.1964", "- РКС 01.01.1990 31.12.2004", "", false, "32.1.6", "01.12.2019",
           "01.12.2019", "на 6 мес.");
    // Born on the last day of 1967, he turns 55 in 2022, so 48 months are added: 31.12.2026.
    addRow("appendix 6, 2022", "М", "31.12.1967", "- РКС 01.01.1990 31.12.2004", "", false, "32.1.6", "31.12.2026",
           "31.12.2026", "в 2022 году");
    // One day later, born 01.01.1968, he turns 55 in 2023 and gets 60 months: 01.01.2028.
    addRow("appendix 6, 2023", "М", "01.01.1968", "- РКС 01.01.1990 31.12.2004", "", false, "32.1.6", "01.01.2028",
           "01.01.2028", "на 60 мес.");
    // List 1 work counts as northern work: 10 years of it and 5 in the Far North make the 15.
    addRow("list 1 as northern work", "Ж", "01.03.1975", "27-1 - 01.01.1995 31.12.2004; - РКС 01.01.2005 31.12.2009",
           "", false, "30.1.1", "01.03.2020", "01.03.2020", "32.1.6");
    // Mixed town and rural work: 30 years with the rural year as 1 year 3 months. Thirty days make
    // a month, so 01.12–30.12 completes the last one and the right comes a day before the new year.
    addRow("medics, mixed work", "Ж", "01.01.1975", "27-ГД - 01.01.2000 31.12.2009; 27-СМ - 01.01.2010 …", "", true,
           "30.1.20", "31.12.2025", "31.12.2030", "смешанная работа");
    // Rural work alone reaches the right a year earlier than mixed work, on 31.12.2024, with the
    // grant five years later.
    addRow("medics, rural only", "Ж", "01.01.1975", "27-СМ - 01.01.2000 …", "", true, "30.1.20", "31.12.2024",
           "31.12.2029", "коды 27-СМ)");
    // After 01.09.2000 a half rate does not count; two half rates at once do.
    addRow("teacher, rates", "Ж", "01.06.1975",
           "27-ПД - 01.09.1995 31.08.2000; 27-ПД - 01.09.2000 31.08.2010 0.5; "
           "27-ПД - 01.09.2010 … 0.5; 27-ПДРК - 01.09.2010 … 0.5",
           "", true, "30.1.19", "31.08.2030", "31.08.2035",
           "не учтены периоды на неполной ставке: 01.09.2000–31.08.2010");
    // The year's list and a quarter's list repeat one half-rate post: that is no full rate.
    addRow("teacher, one post in two lists", "Ж", "01.06.1975",
           "27-ПД - 01.09.1995 31.08.2000; 27-ПД - 01.01.2020 31.12.2020 0.5 год; "
           "27-ПД - 01.01.2020 31.03.2020 0.5 квартал",
           "", false, "", "", "", "Код 27-ПД: учтено 5 лет");
    // The insurance service grows with the work after the day it was given for.
    addRow("insurance grows", "М", "10.02.1970", "27-2 - 01.01.2000 …", "19-0-0 31.12.2019", true, "30.1.2",
           "31.12.2025", "31.12.2025", "будет выработан к 31.12.2025");
}

void TestPensionRight::right()
{
    QFETCH(QString, sex);
    QFETCH(QString, birth);
    QFETCH(QString, ledger);
    QFETCH(QString, insurance);
    QFETCH(bool, forecast);
    PersonCard card;
    // The text before '+' is the sex; the suffix only sets twoChildren.
    card.twoChildren = sex.endsWith(QStringLiteral("+дети"));
    card.sex = sexFromText(sex.section(QLatin1Char('+'), 0, 0));
    card.birthDate = date(birth);
    // "27-0-0 31.12.2024" gives 27 years, 0 months, 0 days of insurance service as of 31.12.2024.
    if (!insurance.isEmpty()) {
        const QStringList f = insurance.split(QLatin1Char(' '));
        const QStringList ymd = f[0].split(QLatin1Char('-'));
        card.insurance = Ymd{ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt()};
        card.insuranceAsOf = date(f[1]);
    }
    Query query;
    // A forecast is computed as of 31.12.2020, so later work is projected; a plain computation is
    // as of 31.12.2024.
    query.asOf = date(forecast ? QStringLiteral("31.12.2020") : QStringLiteral("31.12.2024"));
    query.forecast = forecast;
    const Result r = computeRight(rules(), card, periods(ledger), query);
    // The expected phrase may be in any of the three lists, so they are joined and searched as one
    // text.
    const QString all = (r.flags + r.steps + r.warnings).join(QLatin1Char('\n'));
    QFETCH(QString, point);
    QFETCH(QString, rightDate);
    QFETCH(QString, grantDate);
    QFETCH(QString, says);
    QVERIFY2(all.contains(says), qPrintable(all));
    QCOMPARE(r.point, point);
    // Rows without a right expect empty text, which is what formatting a null date gives here.
    QCOMPARE(DateText::format(r.rightDate), rightDate);
    QCOMPARE(DateText::format(r.grantDate), grantDate);
    // The result must report whether it is a forecast, as the query asked.
    QCOMPARE(r.forecast, forecast);
}

void TestPensionRight::sexFromPatronymic_data()
{
    QTest::addColumn<QString>("patronymic");
    QTest::addColumn<QString>("sex"); // "Ж+дети": a woman with two or more children
    QTest::newRow("вич") << "Петрович"
                         << "М";
    QTest::newRow("ич") << "Ильич"
                        << "М";
    // Upper case and a two-word patronymic are both recognised.
    QTest::newRow("оглы, two words, capitals") << "МАМЕД ОГЛЫ"
                                               << "М";
    QTest::newRow("вна") << "Петровна"
                         << "Ж";
    QTest::newRow("чна") << "Ильинична"
                         << "Ж";
    QTest::newRow("шна") << "Лукинишна"
                         << "Ж";
    QTest::newRow("кызы") << "Алиева кызы"
                          << "Ж";
    // A patronymic with no known ending leaves the sex unknown, and an unknown sex prints as empty
    // text.
    QTest::newRow("says nothing") << "Петров"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPensionRight::sexFromPatronymic()
{
    QFETCH(QString, patronymic);
    QFETCH(QString, sex);
    QCOMPARE(sexText(Pension::sexFromPatronymic(patronymic)), sex);
}

SOMRAT_TEST_GUILESS_MAIN(TestPensionRight)
#include "tst_pensionright.moc"
