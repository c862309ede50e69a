/*
 * Checks how report data is prepared from a stored list, and the containers that hold it.
 * TSetVariables is one record, TMasVariables is a set of records and TReportManager holds report
 * variables. Each report test builds a list with the helpers below, saves it with storeList, then
 * passes prepare* an empty TTheList carrying only that list_id. The tests then read the masters in
 * fDataReport1, the details in fDataReport2 or details(m), fDataReport3 and the named variables.
 * init and cleanup give each test its own home and database module, so no stored list leaks from
 * one test into the next.
 */
#include "app/error.h"
#include "db/database.h"
#include "db/liststore.h"
#include "reports/reportdata.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

namespace {

// Every master's detail records, master by master.
TMasVariables allDetails(const TReportManager &r)
{
    // Details are gathered master by master in masterCount order, so callers see the rows in print
    // order whatever the report keeps in fDataReport2.
    TMasVariables all;
    for (int m = 0; m < r.masterCount(); ++m) {
        for (const TSetVariables &d : *r.details(m))
            all.AddSetVariables(d);
    }
    return all;
}


// Every position gets a total of "5", an empty end date and the bases 27-1 and 27-ГР.
// statisticsOfSameNames relies on the fixed total: five positions times 5 gives the expected
// postTotal of 25.
TListPosition position(const QString &prof, const QString &beg, const QString &fact)
{
    TListPosition p;
    p.proff = prof;
    // An empty end leaves the position open. Tests that need an end date set period.fEnd
    // afterwards.
    p.period = TPeriod(beg, QString());
    p.total = QStringLiteral("5");
    p.fact = fact;
    p.list12 = QStringLiteral("1010100а-11442");
    p.basis = {QStringLiteral("27-1"), QStringLiteral("27-ГР"), QString()};
    return p;
}

// Numbers come from i padded to three digits, so i = 7 gives "112-233-007 00". Every subdivision
// starts again at i = 0, so the same numbers recur across subdivisions unless a test overwrites
// them, as nameListOfSameLabels does.
TEmployee employee(int i, const QString &post)
{
    TEmployee e;
    // Only the number, surname and first name are set; the patronymic stays empty, so printed
    // names end in a space, as in "Преображенский-0 Александр ".
    e.num = QStringLiteral("112-233-%1 00").arg(i, 3, 10, QLatin1Char('0'));
    e.fam = QStringLiteral("Преображенский-%1").arg(i);
    e.nam = QStringLiteral("Александр");
    TWorkPeriod wp;
    // One period for the whole of 2024 with rate 1 and the single basis 27-1. The name-list tests
    // expect the beginDate, endDate and base texts that come from this period.
    wp.period = TPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    wp.post = wp.post_staff = post;
    wp.rate = QStringLiteral("1");
    wp.basis = {QStringLiteral("27-1"), QString(), QString()};
    e.workPeriod.push_back(wp);
    return e;
}

// The same list serves twice: with subdivisions it is stored, and empty with a list_id set it is
// the argument to prepare*. The name holds both a double quote and an apostrophe, so the quoting
// of variables must round-trip.
TTheList listWith(const std::vector<TSubdivision> &subdivs)
{
    TTheList org;
    org.num = QStringLiteral("087-001-000123");
    org.name = QStringLiteral("ОАО \"Завод им. Д'Артаньяна\"");
    org.year = QStringLiteral("2024");
    org.period = 12;
    // The report prints this type with a prefix, as "ПЕРЕЧЕНЬ КОРРЕКТИРУЮЩИЙ" (see noteSub).
    org.listType = QStringLiteral("КОРРЕКТИРУЮЩИЙ");
    org.subdiv = subdivs;
    return org;
}

// Employees are numbered from 0 and take the first position's profession as their post, or
// "Вальцовщик" when the subdivision has no positions.
TSubdivision subdivision(const QString &num, const QString &name, std::vector<TListPosition> pos, int employees)
{
    TSubdivision s;
    s.num = num;
    s.name = name;
    s.pos = std::move(pos);
    for (int i = 0; i < employees; ++i)
        s.empl.push_back(employee(i, s.pos.empty() ? QStringLiteral("Вальцовщик") : s.pos.front().proff));
    return s;
}

// Keeps every maximum and text the preparation set.
class RecordingProgress : public SilentProgress {
public:
    // Each call is appended, so a test can check both the first maximum and the full sequence of
    // stage texts.
    QList<int> maxima;
    QStringList texts;
    void setMaximum(int maximum) override
    {
        maxima << maximum;
        // Forwarding to the base keeps its state, which the tests read through visible().
        SilentProgress::setMaximum(maximum);
    }
    void setText(const QString &text) override
    {
        texts << text;
        SilentProgress::setText(text);
    }
};

// The SHA-256 of the whole file, used to show that preparing a report leaves the database file
// byte for byte unchanged.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class TestReportData : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void containers();
    void masterRefusal_data();
    void masterRefusal();
    void nameListTexts_data();
    void nameListTexts();
    void actualCount_data();
    void actualCount();
    void noteSub_data();
    void noteSub();
    void listReportKeepsDataAndOrder();
    void badNumberNamesRecordAndField();
    void nameListReport();
    void missingKeysPrintFirstOnEveryEngine();
    void statistics();
    void statisticsOfSameNames();
    void nameListOfSameLabels();
    void emptyValues();
    void printedRowFields_data();
    void printedRowFields();
    void resultTables();

private:
    // Held by pointer so that each test gets a fresh pair, and so that listReportKeepsDataAndOrder
    // can close the database and reopen it read-only.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
};

void TestReportData::init()
{
    // The home is made before the database module that is opened in it.
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
}

void TestReportData::cleanup()
{
    // Teardown runs in reverse: the database module goes before its home.
    db.reset();
    home.reset();
}

void TestReportData::containers()
{
    TSetVariables s;
    // Adding a name that already exists replaces its value rather than adding a second entry, so
    // "a" reads "второе".
    s.AddVariable(QStringLiteral("a"), QStringLiteral("первое"));
    s.AddVariable(QStringLiteral("n"), 2.5);
    s.AddVariable(QStringLiteral("a"), QStringLiteral("второе"));
    QCOMPARE(s.value(QStringLiteral("a")).toString(), QStringLiteral("второе"));
    QCOMPARE(s.text(QStringLiteral("n")), QStringLiteral("2.5"));
    // GetValue returns false for a missing name and must leave the output variant as it was.
    QVariant untouched(QStringLiteral("как было"));
    QVERIFY(!s.GetValue(QStringLiteral("нет"), untouched));
    QCOMPARE(untouched.toString(), QStringLiteral("как было"));

    TReportManager m;
    m.AddVar(QStringLiteral("orgName"), QStringLiteral("Д'Артаньян"));
    m.AddVar(QStringLiteral("x"), QStringLiteral("1"));
    m.AddVar(QStringLiteral("x"), QStringLiteral("2"));
    // The stored value is quoted, with the inner apostrophe doubled, while variableText gives back
    // the plain text.
    QCOMPARE(m.fVariables.first().fValue.toString(), QStringLiteral("'Д''Артаньян'"));
    QCOMPARE(m.variableText(QStringLiteral("orgName")), QStringLiteral("Д'Артаньян"));
    QCOMPARE(m.variableText(QStringLiteral("x")), QStringLiteral("2"));
    // A repeated key keeps one entry with its latest value, and keys stay in the order they were
    // first added.
    QCOMPARE(m.variableKeys(), (QStringList{QStringLiteral("orgName"), QStringLiteral("x")}));
}

void TestReportData::masterRefusal_data()
{
    // Each record: "id" and whether it has "subDivision"; the expected acceptance.
    QTest::addColumn<QStringList>("records");
    // "1:m" is a master with id 1 (it has subDivision); "1:d" is a detail with id 1 and no
    // subDivision.
    QTest::addColumn<QList<bool>>("accepted");
    // A master is refused only when a master with the same id is already in the set.
    QTest::newRow("second master with the same id") << QStringList{"1:m", "2:m", "1:m"} << QList<bool>{true, true, false};
    QTest::newRow("details always go in") << QStringList{"1:m", "1:d", "1:d"} << QList<bool>{true, true, true};
    // A detail that already holds id 1 does not count as a master, so the master with that id
    // still goes in.
    QTest::newRow("a detail first does not block a master") << QStringList{"1:d", "1:m"} << QList<bool>{true, true};
}

void TestReportData::masterRefusal()
{
    QFETCH(QStringList, records);
    QFETCH(QList<bool>, accepted);
    TMasVariables set;
    for (int i = 0; i < records.size(); ++i) {
        const QStringList parts = records[i].split(QLatin1Char(':'));
        TSetVariables r;
        r.AddVariable(QStringLiteral("id"), parts[0]);
        if (parts[1] == QLatin1String("m"))
            r.AddVariable(QStringLiteral("subDivision"), QStringLiteral("Цех ") + QString::number(i));
        // The return value of AddSetVariables tells whether the record was taken.
        QCOMPARE(set.AddSetVariables(r), accepted[i]);
    }
    // Refused records must not enter the set, so the count equals the number of true flags; the
    // first row gives 2.
    QCOMPARE(set.count(), int(accepted.count(true)));
}

void TestReportData::nameListTexts_data()
{
    // bases are the codes of the work period; stag is the service basis; mh and dm are its two
    // numbers (hours and minutes for ВОДОЛАЗ, months and days for ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ);
    // rate and hours go to rateText.
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("stag");
    QTest::addColumn<QString>("mh");
    QTest::addColumn<QString>("dm");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("rateText");
    // The codes joined by spaces are followed by a space and then the bracket, hence two spaces.
    // ВОДОЛАЗ prints in lower case, as "водолаз 120 ч".
    QTest::newRow("diver 120 h, rate and hours") << QStringList{"27-ПД"} << "ВОДОЛАЗ" << "120" << "" << "0.5" << "18"
                                                 << "27-ПД  (водолаз 120 ч)" << "0.5 (18ч)";
    // With no rate and no hours the rate text is "ПЗ". Minutes are added to the hours as "1 ч 30
    // мин".
    QTest::newRow("diver with minutes, no rate") << QStringList{"27-ПД"} << "ВОДОЛАЗ" << "1" << "30" << "" << ""
                                                 << "27-ПД  (водолаз 1 ч 30 мин)" << "ПЗ";
    // The long service basis prints as "ФАКТ", with months and days, as in "ФАКТ 3 мес 12 д".
    QTest::newRow("actual months and days, rate only")
        << QStringList{"27-1", "27-ГР"} << "ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ" << "3" << "12" << "1" << ""
        << "27-1 27-ГР  (ФАКТ 3 мес 12 д)" << "1";
    // Any other basis is printed as it stands inside the bracket. Hours alone print as "36ч",
    // without a rate.
    QTest::newRow("other basis, hours only") << QStringList{"27-1"} << "ЗП12А" << "" << "" << "" << "36"
                                             << "27-1  (ЗП12А)" << "36ч";
    // With no service basis there is no bracket, but the space after the codes stays: "27-1 27-ГР
    // ".
    QTest::newRow("no service basis") << QStringList{"27-1", "27-ГР"} << "" << "" << "" << "" << ""
                                      << "27-1 27-ГР " << "ПЗ";
}

void TestReportData::nameListTexts()
{
    QFETCH(QStringList, bases);
    QFETCH(QString, stag);
    QFETCH(QString, mh);
    QFETCH(QString, dm);
    QFETCH(QString, rate);
    QFETCH(QString, hours);
    QFETCH(QString, base);
    QFETCH(QString, rateText);
    QCOMPARE(nameListBaseText(bases, stag, mh, dm), base);
    QCOMPARE(::rateText(rate, hours), rateText);
}

void TestReportData::actualCount_data()
{
    // profession|start|fact, in print order
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("sum");
    // Consecutive rows of one profession form a group, and only the row with the latest start
    // counts: 01.07.2023 beats 01.01.2023, so the result is 1, not 2.
    QTest::newRow("later start date takes its count") << QStringList{"А|01.01.2023|2", "А|01.07.2023|1"} << 1.0;
    QTest::newRow("equal start dates take the larger") << QStringList{"А|01.01.2023|2", "А|01.01.2023|1"} << 2.0;
    // 31.02.2023 does not parse as a date, so it ranks below 01.01.2023, and that row's 1 is the
    // result.
    QTest::newRow("a bad date counts as the earliest") << QStringList{"А|31.02.2023|2", "А|01.01.2023|1"} << 1.0;
    QTest::newRow("two professions add up") << QStringList{"А|01.01.2023|2", "Б|01.01.2023|3"} << 5.0;
    // Groups are split by a change of profession, not merged by name: А 2, then Б 3, then А 4
    // gives 2 + 3 + 4 = 9.
    QTest::newRow("a profession met again is a new group")
        << QStringList{"А|01.01.2023|2", "Б|01.01.2023|3", "А|01.01.2024|4"} << 9.0;
}

void TestReportData::actualCount()
{
    QFETCH(QStringList, rows);
    QFETCH(double, sum);
    QList<PositionCount> counts;
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char('|'));
        counts.append({p[0], p[1], p[2].toDouble()});
    }
    QCOMPARE(actualCountSum(counts), sum);
}

void TestReportData::noteSub_data()
{
    // The subdivision's positions have fact 2 and 3, so their sum is 5. Each row varies only the
    // number of employees set against that sum.
    QTest::addColumn<int>("employees");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("amount");
    // With 4 employees against a sum of 5, the subdivision's master gets a note giving the number
    // of employees.
    QTest::newRow("4 employees against 2+3") << 4 << "(фактическое количество работников по поименному списку - 4)"
                                             << "Фактическое количество работников по поименным спискам подразделений - 4";
    // When the employee count matches the positions there is no note, but the total variable is
    // still filled.
    QTest::newRow("5 employees match") << 5 << "" << "Фактическое количество работников по поименным спискам подразделений - 5";
    // With no employees both the note and the total are empty.
    QTest::newRow("no employees") << 0 << "" << "";
}

void TestReportData::noteSub()
{
    QFETCH(int, employees);
    QFETCH(QString, note);
    QFETCH(QString, amount);
    const int id = storeList(listWith({subdivision(QStringLiteral("1"), QStringLiteral("Доменный цех"),
                                               {position(QStringLiteral("Горновой"), QStringLiteral("01.01.2023"), "2"),
                                                position(QStringLiteral("Газовщик"), QStringLiteral("01.01.2023"), "3")},
                                               employees)}));
    TTheList org = listWith({});
    org.list_id = id;
    TReportManager r;
    RecordingProgress progress;
    r.prepareListReport(org, QStringLiteral("name"), progress);
    // The list has one subdivision, so there is one master.
    QCOMPARE(r.fDataReport1.count(), 1);
    QCOMPARE(r.fDataReport1.at(0).text(QStringLiteral("noteSub")), note);
    QCOMPARE(r.variableText(QStringLiteral("amountZlBySub")), amount);
    QCOMPARE(r.variableText(QStringLiteral("listType")), QStringLiteral("ПЕРЕЧЕНЬ КОРРЕКТИРУЮЩИЙ"));
    // The first maximum does not depend on the employee count, because every row expects 7.
    QCOMPARE(progress.maxima.value(0), 2 + 5); // the positions, then the persons in several subdivisions
    // The stages must be reported in this order: positions first, then persons found in more than
    // one subdivision.
    QCOMPARE(progress.texts, (QStringList{"Подготовка данных для печати. Позиции.",
                                          "Подготовка данных для печати. \"Двойники\"."}));
    // The progress display is hidden once preparation ends.
    QVERIFY(!progress.visible());
}

void TestReportData::listReportKeepsDataAndOrder()
{
    // Subdivisions "10", "2", "1а": by number 1а, 2, 10. One position has no start date: it is
    // printed with an empty date and stays stored; the database file does not change at all.
    TSubdivision s10 = subdivision(QStringLiteral("10"), QStringLiteral("Аглофабрика"),
                                   {position(QStringLiteral("Агломератчик"), QString(), "1")}, 0);
    TSubdivision s2 = subdivision(QStringLiteral("2"), QStringLiteral("Прокатный цех"),
                                  {position(QStringLiteral("Вальцовщик"), QStringLiteral("01.01.2024"), "1")}, 1);
    TSubdivision s1 = subdivision(QStringLiteral("1а"), QStringLiteral("Цех"),
                                  {position(QStringLiteral("Сталевар"), QStringLiteral("01.01.2024"), "1")}, 1);
    s1.manufName = QStringLiteral("Сталеплавильное");
    s1.sectName = QStringLiteral("Участок № 3");
    s1.empl.push_back(employee(7, QStringLiteral("Сталевар")));
    // s2's only employee is replaced by employee 7 of s1, so one number appears in two
    // subdivisions. That is what yields the single fDataReport3 record further down.
    s2.empl.front() = s1.empl.back(); // the same person in two subdivisions
    const int id = storeList(listWith({s10, s2, s1}));
    // The database is closed before hashing, so the file is measured as a whole. It is then
    // reopened read-only: preparation must work without writing.
    db.reset();
    const QByteArray before = fileHash(databaseFilePath());
    db = std::make_unique<TListDBModule>(DbStartup::ReadOnly);

    TTheList org = listWith({});
    org.list_id = id;
    TReportManager r;
    SilentProgress progress;
    r.prepareListReport(org, QStringLiteral("number"), progress);
    QStringList labels;
    for (int i = 0; i < r.fDataReport1.count(); ++i)
        labels << r.fDataReport1.at(i).text(QStringLiteral("subDivision"));
    // Labels read "(number) name", with " / section" when a section is set. Ordered by number, 1а
    // comes before 2 and 2 before 10.
    QCOMPARE(labels, (QStringList{QStringLiteral("(1а) Цех / Участок № 3"), QStringLiteral("(2) Прокатный цех"),
                                  QStringLiteral("(10) Аглофабрика")}));
    // A production name becomes its own master variable, prefixed "Производство: ".
    QCOMPARE(r.fDataReport1.at(0).text(QStringLiteral("subManuf")), QStringLiteral("Производство: Сталеплавильное"));
    QCOMPARE(r.fDataReport2.count(), 3);
    const TSetVariables &last = r.fDataReport2.at(2);
    QCOMPARE(last.text(QStringLiteral("postName")), QStringLiteral("Агломератчик"));
    // The position with no start date prints an empty dateIn rather than failing.
    QCOMPARE(last.text(QStringLiteral("dateIn")), QString());
    // A position's base has no service basis, so the text ends with the trailing space described
    // in nameListTexts.
    QCOMPARE(last.text(QStringLiteral("base")), QStringLiteral("27-1 27-ГР "));
    // The amount stays a 64-bit integer, not text.
    QCOMPARE(last.value(QStringLiteral("amount")).typeId(), QMetaType::LongLong);
    // nn counts rows across all subdivisions: the Аглофабрика position prints third.
    QCOMPARE(last.text(QStringLiteral("nn")), QStringLiteral("3"));
    QCOMPARE(r.fDataReport3.count(), 1);
    // The subdivisions of the repeated person are joined by "; " and end with one, and here the
    // section follows the name without a slash.
    QCOMPARE(r.fDataReport3.at(0).text(QStringLiteral("subList")),
             QStringLiteral("(2) Прокатный цех; (1а) Цех Участок № 3; "));
    // Signatory posts that the list does not give fall back to these texts.
    QCOMPARE(r.variableText(QStringLiteral("directorPost")), QStringLiteral("Руководитель организации (учреждения)"));
    QCOMPARE(r.variableText(QStringLiteral("postOK")), QStringLiteral("Начальник отдела кадров"));

    db.reset();
    // Equal hashes mean the report wrote nothing to the file, even for the position without a
    // start date.
    QCOMPARE(fileHash(databaseFilePath()), before);
}

void TestReportData::badNumberNamesRecordAndField()
{
    // Only a file database lets a number column hold text, so on a server the case cannot be
    // built.
    if (testOnServer())
        QSKIP("a number column of the server takes no text; only an old file can hold one");
    const int id = storeList(listWith({subdivision(QStringLiteral("1"), QStringLiteral("Цех"),
                                               {position(QStringLiteral("Горновой"), QStringLiteral("01.01.2023"), "2")},
                                               0)}));
    // The stored fact is overwritten with a word, which the report must then read as a number.
    dbExec(QStringLiteral("update ListPos set fact='две'"));
    TTheList org = listWith({});
    org.list_id = id;
    TReportManager r;
    SilentProgress progress;
    try {
        r.prepareListReport(org, QStringLiteral("name"), progress);
        QFAIL("a text in a number field must end the report");
    } catch (const SomratError &e) {
        // The error must name the bad value, the field it was read for (factAmount) and the
        // profession, so the user can find the record.
        QVERIFY2(e.message().contains(QStringLiteral("\"две\"")) && e.message().contains(QStringLiteral("factAmount")) &&
                     e.message().contains(QStringLiteral("Горновой")),
                 qPrintable(e.message()));
    }
    // The progress display is hidden even when preparation ends by an exception.
    QVERIFY(!progress.visible());
}

void TestReportData::nameListReport()
{
    TSubdivision s = subdivision(QStringLiteral("3"), QStringLiteral("Водолазная станция"),
                                 {position(QStringLiteral("Водолаз"), QStringLiteral("01.01.2023"), "1")}, 1);
    TWorkPeriod &wp = s.empl.front().workPeriod.front();
    wp.stag = QStringLiteral("ВОДОЛАЗ");
    wp.factMH = QStringLiteral("120");
    wp.rate = QStringLiteral("0.5");
    wp.hours = QStringLiteral("18");
    s.empl.front().ot.clear(); // no patronymic: the name still prints
    // A subdivision with no employees must produce no master in the name list; only "(3)
    // Водолазная станция" remains.
    TSubdivision empty = subdivision(QStringLiteral("4"), QStringLiteral("Склад"), {}, 0);
    const int id = storeList(listWith({s, empty}));
    TTheList org = listWith({});
    org.list_id = id;
    TReportManager r;
    SilentProgress progress;
    r.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("FIO"), progress);
    QCOMPARE(r.fDataReport1.count(), 1);
    QCOMPARE(r.fDataReport1.at(0).text(QStringLiteral("subDivision")), QStringLiteral("(3) Водолазная станция"));
    const TMasVariables rows = allDetails(r);
    QCOMPARE(rows.count(), 1);
    const TSetVariables &d = rows.at(0);
    QCOMPARE(d.text(QStringLiteral("fio")), QStringLiteral("Преображенский-0 Александр "));
    // The base comes from the work period: its single code 27-1 plus the diver's hours, not the
    // position's 27-1 27-ГР.
    QCOMPARE(d.text(QStringLiteral("base")), QStringLiteral("27-1  (водолаз 120 ч)"));
    QCOMPARE(d.text(QStringLiteral("rate")), QStringLiteral("0.5 (18ч)"));
    // beginDate is the work period's start, not the position's 01.01.2023.
    QCOMPARE(d.text(QStringLiteral("beginDate")), QStringLiteral("01.01.2024"));
    // A detail is linked to its master by sharing its id.
    QCOMPARE(d.text(QStringLiteral("id")), r.fDataReport1.at(0).text(QStringLiteral("id")));
    QCOMPARE(r.variableText(QStringLiteral("orgName")), QStringLiteral("ОАО \"Завод им. Д'Артаньяна\""));
}

// A key that is missing (a start date that is no date) sorts before every other value, on the file
// and on a server alike, so one list prints in one order wherever it is kept.
void TestReportData::missingKeysPrintFirstOnEveryEngine()
{
    TSubdivision s = subdivision(QStringLiteral("1"), QStringLiteral("Цех"),
                                 {position(QStringLiteral("Сталевар"), QStringLiteral("01.02.2024"), "1"),
                                  position(QStringLiteral("Сталевар"), QString(), "1")},
                                 1);
    // A copy of the dated period is kept before the first period loses its start date. The
    // employee ends up with two periods: one without a start, then the dated one.
    TWorkPeriod dated = s.empl.front().workPeriod.front();
    s.empl.front().workPeriod.front().period = TPeriod(QString(), QStringLiteral("31.12.2024"));
    s.empl.front().workPeriod.push_back(dated);
    const int id = storeList(listWith({s}));
    TTheList org = listWith({});
    org.list_id = id;
    SilentProgress progress;
    // The same order of empty-first must hold for every subdivision order, and for every employee
    // order within each.
    for (const QString &order : {QStringLiteral("name"), QStringLiteral("number"), QStringLiteral("sectionName")}) {
        TReportManager r;
        r.prepareListReport(org, order, progress);
        QCOMPARE(r.fDataReport2.count(), 2);
        // The position without a start prints first, ahead of 01.02.2024.
        QCOMPARE(r.fDataReport2.at(0).text(QStringLiteral("dateIn")), QString());
        QCOMPARE(r.fDataReport2.at(1).text(QStringLiteral("dateIn")), QStringLiteral("01.02.2024"));
        for (const QString &emplOrder : {QStringLiteral("FIO"), QStringLiteral("SNILS"), QStringLiteral("post")}) {
            TReportManager n;
            n.prepareNameListReport(org, order, emplOrder, progress);
            const TMasVariables rows = allDetails(n);
            // The name list has the same two periods, with the undated one first.
            QCOMPARE(rows.count(), 2);
            QCOMPARE(rows.at(0).text(QStringLiteral("beginDate")), QString());
            QCOMPARE(rows.at(1).text(QStringLiteral("beginDate")), QStringLiteral("01.01.2024"));
        }
    }
}

void TestReportData::statistics()
{
    // Two positions of one profession: the one in force at the end (the later end date, compared as
    // a date) counts. Two employees, one of them with two bases.
    TListPosition old = position(QStringLiteral("Горновой"), QStringLiteral("01.01.2023"), "1");
    // The end dates are compared as dates, so 01.06.2024 ranks after 31.12.2023 even though its
    // text sorts first.
    old.period.fEnd = QStringLiteral("31.12.2023");
    old.total = QStringLiteral("7");
    TListPosition now = position(QStringLiteral("Горновой"), QStringLiteral("01.01.2024"), "1");
    now.period.fEnd = QStringLiteral("01.06.2024");
    now.total = QStringLiteral("3");
    TSubdivision s = subdivision(QStringLiteral("1"), QStringLiteral("Доменный цех"), {old, now}, 2);
    s.sectName = QStringLiteral("Участок 1");
    // The second employee has two bases, so basisCounts gives 27-1 twice and 27-ГР once.
    s.empl[1].workPeriod.front().basis = {QStringLiteral("27-1"), QStringLiteral("27-ГР"), QString()};
    const int id = storeList(listWith({s}));
    TTheList org = listWith({});
    org.list_id = id;

    TReportManager stat;
    SilentProgress progress;
    stat.prepareStatReport(org, progress);
    QCOMPARE(stat.fDataReport1.count(), 1);
    QCOMPARE(stat.fDataReport1.at(0).text(QStringLiteral("subDivision")),
             QStringLiteral("(1) Доменный цех / Участок 1"));
    QCOMPARE(stat.fDataReport2.count(), 1);
    // Only the position in force at the end counts: its total is 3, and the 7 of the older
    // position is dropped.
    QCOMPARE(stat.fDataReport2.at(0).text(QStringLiteral("sSum")), QStringLiteral("3"));
    QCOMPARE(stat.variableText(QStringLiteral("postTotal")), QStringLiteral("3"));
    QCOMPARE(stat.variableText(QStringLiteral("subDivTotal")), QStringLiteral("1"));

    TReportManager names;
    names.prepareStatNameListReport(org, progress);
    QCOMPARE(names.fDataReport2.count(), 1);
    // The name-list statistics count employees, so the sum is 2.
    QCOMPARE(names.fDataReport2.at(0).text(QStringLiteral("sSum")), QStringLiteral("2"));
    QCOMPARE(names.variableText(QStringLiteral("total")), QStringLiteral("2"));
    // One entry per distinct basis, in the order shown: 27-1 first with 2, then 27-ГР with 1.
    QCOMPARE(names.basisCounts.size(), 2);
    QCOMPARE(names.basisCounts[0].pbName, QStringLiteral("27-1"));
    QCOMPARE(names.basisCounts[0].pbCount, 2);
    QCOMPARE(names.basisCounts[1].pbCount, 1);
}

namespace {
// Every detail record has its master, and the details add up to the total.
void checkAddsUp(const TReportManager &r, double total)
{
    // Details link to masters by id, so every id in fDataReport2 must be one of the masters' ids.
    double sum = 0;
    QSet<QString> masters;
    for (int i = 0; i < r.fDataReport1.count(); ++i)
        masters.insert(r.fDataReport1.at(i).text(QStringLiteral("id")));
    for (int i = 0; i < r.fDataReport2.count(); ++i) {
        const TSetVariables &d = r.fDataReport2.at(i);
        // A detail with no matching master fails, and the message shows its profession.
        QVERIFY2(masters.contains(d.text(QStringLiteral("id"))), qPrintable(d.text(QStringLiteral("profession"))));
        // sSum is read as a number, so the sum is exact for whole counts.
        sum += d.value(QStringLiteral("sSum")).toDouble();
    }
    QCOMPARE(sum, total);
}
} // namespace

void TestReportData::statisticsOfSameNames()
{
    // Two subdivisions of one name and section, with professions that sort between each other's, and
    // one of another name: three groups, labelled with their numbers, whose rows add up to the totals.
    TSubdivision a = subdivision(QStringLiteral("4"), QStringLiteral("Цех В"),
                                 {position(QStringLiteral("Горновой"), QStringLiteral("01.01.2024"), "1"),
                                  position(QStringLiteral("Электрик"), QStringLiteral("01.01.2024"), "1")},
                                 2);
    TSubdivision b = subdivision(QStringLiteral("7"), QStringLiteral("Цех В"),
                                 {position(QStringLiteral("Вальцовщик"), QStringLiteral("01.01.2024"), "1"),
                                  position(QStringLiteral("Машинист"), QStringLiteral("01.01.2024"), "1")},
                                 3);
    // Both subdivisions have the same name and section; only their numbers, 4 and 7, tell them
    // apart.
    a.sectName = b.sectName = QStringLiteral("Участок 1");
    TSubdivision c = subdivision(QStringLiteral("2"), QStringLiteral("Цех А"),
                                 {position(QStringLiteral("Горновой"), QStringLiteral("01.01.2024"), "1")}, 1);
    TTheList org = listWith({});
    org.list_id = storeList(listWith({a, b, c}));

    TReportManager stat;
    SilentProgress progress;
    stat.prepareStatReport(org, progress);
    QStringList labels;
    for (int i = 0; i < stat.fDataReport1.count(); ++i)
        labels << stat.fDataReport1.at(i).text(QStringLiteral("subDivision"));
    // Masters are sorted by name and then by number, so "Цех А" (number 2) leads and the two "Цех
    // В" follow as 4 and 7.
    QCOMPARE(labels, (QStringList{QStringLiteral("(2) Цех А"), QStringLiteral("(4) Цех В / Участок 1"),
                                  QStringLiteral("(7) Цех В / Участок 1")}));
    // 25 is five positions at the total of 5 each that the position helper gives.
    QCOMPARE(stat.variableText(QStringLiteral("postTotal")), QStringLiteral("25"));
    checkAddsUp(stat, 25);

    TReportManager names;
    names.prepareStatNameListReport(org, progress);
    QCOMPARE(names.fDataReport1.count(), 3);
    QCOMPARE(names.fDataReport1.at(2).text(QStringLiteral("subDivision")), QStringLiteral("(7) Цех В / Участок 1"));
    // 6 is the employees: 2 + 3 + 1.
    QCOMPARE(names.variableText(QStringLiteral("total")), QStringLiteral("6"));
    checkAddsUp(names, 6);

    // The name list: the second subdivision's rows under a master of their own.
    TReportManager list;
    list.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("FIO"), progress);
    QCOMPARE(list.fDataReport1.count(), 3);
    // Each subdivision's employees stay under their own master, so no master is left without
    // details.
    QCOMPARE(allDetails(list).count(), 6);
    for (int i = 0; i < list.fDataReport1.count(); ++i)
        QVERIFY(list.detailCount(i) > 0);
}

void TestReportData::nameListOfSameLabels()
{
    // Two subdivisions of one number, name and section, whose employees sort between each other's:
    // each keeps its own rows under its own master, numbered in the order they print.
    TSubdivision a = subdivision(QStringLiteral("4"), QStringLiteral("Цех В"),
                                 {position(QStringLiteral("Горновой"), QStringLiteral("01.01.2024"), "1")}, 2);
    // b is copied before the surnames and numbers are set, so the lines below give the two
    // subdivisions different people.
    TSubdivision b = a;
    a.empl[0].fam = QStringLiteral("Антонов");
    a.empl[1].fam = QStringLiteral("Воронин");
    b.empl[0].fam = QStringLiteral("Борисов");
    b.empl[1].fam = QStringLiteral("Григорьев");
    for (TSubdivision *s : {&a, &b})
        for (int i = 0; i < 2; ++i)
            s->empl[size_t(i)].num = QStringLiteral("112-233-44%1 %2").arg(s == &a ? 1 : 2).arg(i + 10);
    TTheList org = listWith({});
    org.list_id = storeList(listWith({a, b}));
    SilentProgress progress;
    for (const QString &order : {QStringLiteral("FIO"), QStringLiteral("SNILS")}) {
        TReportManager r;
        r.prepareNameListReport(org, QStringLiteral("name"), order, progress);
        QCOMPARE(r.masterCount(), 2);
        QStringList rows;
        for (int m = 0; m < 2; ++m) {
            QCOMPARE(r.detailCount(m), 2);
            for (const TSetVariables &d : *r.details(m)) {
                // Every detail carries the id of the master it is listed under.
                QCOMPARE(d.text(QStringLiteral("id")), r.fDataReport1.at(m).text(QStringLiteral("id")));
                // The key is the row number plus the first word of fio, the surname.
                rows << d.text(QStringLiteral("nn")) + QLatin1Char(' ') + d.text(QStringLiteral("fio")).section(' ', 0, 0);
            }
        }
        // nn runs on across both masters in print order, while each master keeps only its own
        // surnames. The same result is expected for both FIO and SNILS order.
        QCOMPARE(rows, (QStringList{"1 Антонов", "2 Воронин", "3 Борисов", "4 Григорьев"}));
    }
}

void TestReportData::emptyValues()
{
    // A list without positions or work periods totals 0, and a date stored as the empty mask prints
    // as nothing.
    TSubdivision s = subdivision(QStringLiteral("1"), QStringLiteral("Доменный цех"), {}, 1);
    // The empty date mask is stored and must print as nothing rather than as its dots and spaces.
    s.empl[0].birthDate = QStringLiteral("  .  .    ");
    s.empl[0].pensionDate = QStringLiteral("  .  .    ");
    TTheList org = listWith({});
    org.list_id = storeList(listWith({s}));
    SilentProgress progress;
    TReportManager stat;
    stat.prepareStatReport(org, progress);
    // No positions gives a postTotal of 0, not empty text.
    QCOMPARE(stat.variableText(QStringLiteral("postTotal")), QStringLiteral("0"));
    TReportManager list;
    list.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("FIO"), progress);
    const TMasVariables rows = allDetails(list);
    QCOMPARE(rows.count(), 1);
    // The empty mask prints as empty text.
    QCOMPARE(rows.at(0).text(QStringLiteral("bDate")), QString());
    QCOMPARE(rows.at(0).text(QStringLiteral("pDate")), QString());

    TTheList empty = listWith({subdivision(QStringLiteral("2"), QStringLiteral("Пустой цех"), {}, 0)});
    empty.year = QStringLiteral("2023"); // another list, not this one stored again
    empty.list_id = storeList(empty);
    TReportManager names;
    names.prepareStatNameListReport(empty, progress);
    // A list whose only subdivision has no employees still gets a total of 0.
    QCOMPARE(names.variableText(QStringLiteral("total")), QStringLiteral("0"));
}

void TestReportData::printedRowFields_data()
{
    QTest::addColumn<bool>("nameList");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");
    // Variables of the list report, filled from the position's fields.
    const std::pair<const char *, QString> list[] = {
        {"postName", QStringLiteral("Вальцовщик")},    {"workNature", QStringLiteral("Прокатка")},
        {"nameByOKPDRT", QStringLiteral("11442")},     {"docs", QStringLiteral("Приказ № 5")},
        {"position", QStringLiteral("1010100а-11442")}, {"dopTariff", QStringLiteral("ДТ")},
        {"utClass", QStringLiteral("В3.1")},           {"dateIn", QStringLiteral("01.01.2024")},
        {"dateOut", QStringLiteral("30.06.2024")},     {"dateAtt", QStringLiteral("01.02.2020")},
        {"dateSpec", QStringLiteral("03.04.2021")},
    };
    for (const auto &[variable, expected] : list)
        QTest::addRow("list %s", variable) << false << QString::fromLatin1(variable) << expected;
    // Variables of the name list, filled from the work period. profName is the staff post, and
    // endDate is the 31.12.2024 end that employee() sets.
    const std::pair<const char *, QString> names[] = {
        {"profName", QStringLiteral("Старший вальцовщик")}, {"note", QStringLiteral("Совмещение")},
        {"position", QStringLiteral("1010100б-11442")},     {"dopTariff", QStringLiteral("ДТ")},
        {"utClass", QStringLiteral("В3.2")},                {"beginDate", QStringLiteral("01.01.2024")},
        {"endDate", QStringLiteral("31.12.2024")},
    };
    for (const auto &[variable, expected] : names)
        QTest::addRow("name list %s", variable) << true << QString::fromLatin1(variable) << expected;
}

// Each field of a position and of a work period reaches the printed row under its own variable.
void TestReportData::printedRowFields()
{
    QFETCH(bool, nameList);
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    TListPosition p = position(QStringLiteral("Вальцовщик"), QStringLiteral("01.01.2024"), "1");
    // 30.06.2024 is the expected dateOut.
    p.period.fEnd = QStringLiteral("30.06.2024");
    p.discr = QStringLiteral("Прокатка");
    p.okpdtr = QStringLiteral("11442");
    p.docs = QStringLiteral("Приказ № 5");
    p.dopTariff = QStringLiteral("ДТ");
    p.utClass = QStringLiteral("В3.1");
    p.attDate = QStringLiteral("01.02.2020");
    p.specDate = QStringLiteral("03.04.2021");
    TSubdivision s = subdivision(QStringLiteral("1"), QStringLiteral("Прокатный цех"), {p}, 1);
    TWorkPeriod &w = s.empl.front().workPeriod.front();
    // The post stays "Вальцовщик" and only the staff post changes, so profName must come from the
    // staff post.
    w.post_staff = QStringLiteral("Старший вальцовщик");
    w.comment = QStringLiteral("Совмещение");
    w.list12 = QStringLiteral("1010100б-11442");
    w.dopTariff = QStringLiteral("ДТ");
    // В3.2 differs from the position's В3.1, so the name list must take its class from the work
    // period.
    w.utClass = QStringLiteral("В3.2");
    TTheList org = listWith({});
    org.list_id = storeList(listWith({s}));
    TReportManager r;
    SilentProgress progress;
    if (nameList)
        r.prepareNameListReport(org, QStringLiteral("name"), QStringLiteral("FIO"), progress);
    else
        r.prepareListReport(org, QStringLiteral("name"), progress);
    // The list report's rows are fDataReport2 itself; the name list's rows are gathered from its
    // masters.
    const TMasVariables rows = nameList ? allDetails(r) : r.fDataReport2;
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.at(0).text(variable), expected);
}

void TestReportData::resultTables()
{
    // The first row of the input is a header, and the columns follow it in this order.
    const QStringList header{"Подразделение", "Участок", "СНИЛС", "Фамилия", "Имя", "Отчество", "Профессия",
                             "Основание", "Позиция"};
    SilentProgress progress;
    TReportManager none;
    none.prepareFindEmplReport(QStringLiteral("Завод"), QStringLiteral("1"), QStringLiteral("2024"),
                               QStringLiteral("все"), {header}, progress);
    QCOMPARE(none.fDataReport1.count(), 0);
    QCOMPARE(none.fDataReport2.count(), 0);
    QCOMPARE(none.templateName, QStringLiteral("findEmpl"));

    const QList<QStringList> rows{header,
                                  {"Цех 1", "", "111", "Иванов", "Иван", "Иванович", "Сталевар", "27-1", "1010100а"},
                                  {"Цех 1", "", "222", "Петров", "Пётр", "", "Горновой", "27-1", "1010100б"},
                                  {"Цех 2", "Участок", "333", "Сидоров", "Олег", "Ильич", "Водолаз", "27-ПД", ""}};
    TReportManager find;
    find.prepareFindEmplReport(QStringLiteral("Завод"), QStringLiteral("1"), QStringLiteral("2024"),
                               QStringLiteral("фамилия Иванов"), rows, progress);
    // Rows are grouped by subdivision and section, giving "Цех 1" and "Цех 2 / Участок".
    QCOMPARE(find.fDataReport1.count(), 2);
    QCOMPARE(find.fDataReport1.at(1).text(QStringLiteral("subDivision")), QStringLiteral("Цех 2 / Участок"));
    // The expected ids match the index in rows of each group's first row: 1 for Цех 1 and 3 for
    // Цех 2.
    QCOMPARE(find.fDataReport1.at(1).text(QStringLiteral("id")), QStringLiteral("3"));
    QCOMPARE(find.fDataReport2.at(1).text(QStringLiteral("id")), QStringLiteral("1"));
    // Петров has no patronymic, so the name ends in a space.
    QCOMPARE(find.fDataReport2.at(1).text(QStringLiteral("fio")), QStringLiteral("Петров Пётр "));
    // An empty position column prints as empty list12.
    QCOMPARE(find.fDataReport2.at(2).text(QStringLiteral("list12")), QString());
    QCOMPARE(find.variableText(QStringLiteral("condition")), QStringLiteral("фамилия Иванов"));

    TReportManager pens;
    pens.prepareFindToPensReport(QStringLiteral("Завод"), QStringLiteral("1"), QStringLiteral("2024"), QString(),
                                 {header, {"Цех 1", "", "111", "Иванов", "Иван", "Иванович", "15.03.2025"}}, progress);
    // The date is passed through as text, unchanged.
    QCOMPARE(pens.fDataReport2.at(0).text(QStringLiteral("pensDate")), QStringLiteral("15.03.2025"));
    QCOMPARE(pens.templateName, QStringLiteral("toPens"));
}

SOMRAT_TEST_GUILESS_MAIN(TestReportData)
#include "tst_reportdata.moc"
