/*
 * Tests loadNameLists, which merges rows read from a file into a list's subdivisions, and
 * TEmplData::settle, which tidies a row's counts, service basis and profession. A test describes
 * rows with Row, and data() turns each into a settled TEmplData. subdivs() attaches those rows to
 * the subdivisions that subdivisionsForImport returns. After a load the test compares the protocol
 * lines passed to the callback, the result counts and the stored periods as text. The cases cover
 * reloading, matching employees by number within a subdivision, filling values from positions and
 * the rollback of a failing load.
 */
#include "db/database.h"
#include "nameimport/namemerge.h"

#include "db/dbtesthome.h"
#include "testmain.h"

#include <memory>

namespace {

// Every field starts as a null string. data() tells null from empty only for start and finish, so
// an unset date gets the default while .start = "" would stay empty.
struct Row {
    QString insNum{}, surname{}, code{}, addCode{}, start{}, finish{}, listCode{}, rate{}, profession{}, months{},
        days{}, hours{}, utClass{}, fired{}, terr{};
};

// Name, patronymic, address and birth date are the same for every row, so rows differ only in what
// a test sets.
TEmplData data(const Row &r)
{
    TEmplData d;
    d.InsNum = r.insNum;
    d.Surname = r.surname;
    d.Name = QStringLiteral("Иван");
    d.Patronymic = QStringLiteral("Ильич");
    d.Code = r.code;
    d.AddCode = r.addCode;
    d.Start = r.start.isNull() ? QStringLiteral("01.01.2024") : r.start;
    d.Finish = r.finish.isNull() ? QStringLiteral("31.03.2024") : r.finish;
    d.ListCode = r.listCode;
    d.Rate = r.rate;
    d.Profession = r.profession;
    d.MonthsOrHours = r.months;
    d.DaysOrMinutes = r.days;
    d.TeacherHours = r.hours;
    d.UtClass = r.utClass;
    d.Address = QStringLiteral("г. Тверь");
    d.BirthDate = QStringLiteral("06.05.1970");
    d.FiredInNextPeriod = r.fired;
    d.TerrCond = r.terr;
    // settle runs here, so the loader receives rows in the same settled form that settle_data
    // checks.
    d.settle();
    return d;
}

int insertSubdiv(int listId, const QString &num)
{
    return int(
        dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (?, ?, ?, '')"),
                 {listId, num, QStringLiteral("Цех ") + num}));
}

// Adds a position of the subdivision with its basis codes. PrivilegeBasis holds both these codes,
// tied by position_id, and period codes, tied by period_id.
void insertPosition(int subdivId, const QString &profession, const QString &list12, const QStringList &bases)
{
    const qint64 id = dbInsert(QStringLiteral("INSERT INTO ListPos (subdiv_id, profession, list1_2) VALUES (?, ?, ?)"),
                               {subdivId, profession, list12});
    for (const QString &b : bases)
        dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (position_id, name) VALUES (?, ?)"), {id, b});
}

int count(const QString &table)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// One stored period as text: dates, post, list code, rate, counts, hours, class, tariff, rural
// mark, service basis and its basis codes; NULL shows as "∅".
QStringList storedPeriods(int subdivId)
{
    // The inner join drops employees without periods, and ordering by period_id keeps the order of
    // storing; each line has 16 columns.
    QSqlQuery q =
        dbExec(QStringLiteral("SELECT e.num, w.begDate, w.endDate, w.post, w.post_staff, w.list1_2, w.rate, w.factMH, "
                              "w.factDM, w.hours, w.utClass, w.dopTariff, w.terr_cond, w.stagCalcBasis, w.comment, "
                              "(SELECT group_concat(name, ',') FROM (SELECT name FROM PrivilegeBasis b "
                              "WHERE b.period_id = w.period_id ORDER BY privBasis_id) AS codes) "
                              "FROM WorkPeriod w JOIN Employee e ON e.empl_id = w.empl_id WHERE e.subdiv_id = ? "
                              "ORDER BY w.period_id"),
               {subdivId});
    QStringList r;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 16; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

class TestNameMerge : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void settle_data();
    void settle();
    void loadStoresRowsAndSkipsThemTheSecondTime();
    void existingEmployeeKeptAndNumberMatchedPerSubdivision();
    void tableRowsTakeTheirPositionsValues();
    void failingRowRollsBackTheWholeLoad_data();
    void failingRowRollsBackTheWholeLoad();

private:
    QList<TNameListOnSubdiv> subdivs(const QList<QPair<int, QList<Row>>> &rows);

    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
    int fListId = -1;
};

void TestNameMerge::init()
{
    fHome = std::make_unique<DbTestHome>();
    fDb = std::make_unique<TListDBModule>();
    // Each test gets its own list, and subdivs() reads its subdivisions back from it.
    fListId =
        int(dbInsert(QStringLiteral("INSERT INTO List (regNum, lstYear, lstPeriod, name) VALUES (?, 2023, 12, ?)"),
                     {QStringLiteral("087-001-000123"), QStringLiteral("ООО \"Д'Арк\"")}));
}

void TestNameMerge::cleanup()
{
    fDb.reset();
    fHome.reset();
}

// Starts from every subdivision of the list and adds each group of rows to the subdivision with
// that id. Subdivisions not named keep no rows but are still returned, so the protocol lists them;
// an id that matches none is dropped.
QList<TNameListOnSubdiv> TestNameMerge::subdivs(const QList<QPair<int, QList<Row>>> &rows)
{
    QList<TNameListOnSubdiv> all = subdivisionsForImport(fListId);
    for (const auto &[id, list] : rows)
        for (auto &s : all)
            if (s.SubdivId == id)
                for (const Row &r : list)
                    s.AddEmployee(data(r));
    return all;
}

void TestNameMerge::settle_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("months");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("profession");
    QTest::addColumn<QString>("expected"); // months|days|service|hours|profession
    // With teacher hours present, the month and day counts and the stated basis are cleared, while
    // the hours and the profession are kept.
    QTest::newRow("teacher hours drop counts and basis") << "12"
                                                         << "5"
                                                         << "3"
                                                         << "ВРЕДНОСТЬ"
                                                         << "Учитель"
                                                         << "|||12|Учитель";
    // Counts without a stated basis get the actual-time basis, and the empty profession comes back
    // as a single space.
    QTest::newRow("counts without basis: actual time") << ""
                                                       << "5"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "5||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ|| ";
    // Days alone are enough for the actual-time basis.
    QTest::newRow("days alone: actual time") << ""
                                             << ""
                                             << "7"
                                             << ""
                                             << "x"
                                             << "|7|ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ||x";
    // A stated basis stays as given when counts are present.
    QTest::newRow("stated basis kept") << ""
                                       << "5"
                                       << "3"
                                       << "ВРЕДНОСТЬ"
                                       << "x"
                                       << "5|3|ВРЕДНОСТЬ||x";
    // Zero counts are kept as 0 but give no basis, unlike a nonzero count.
    QTest::newRow("zero counts: no basis") << ""
                                           << "0"
                                           << "0"
                                           << ""
                                           << "x"
                                           << "0|0|||x";
    // With nothing set, no basis is added and a non-empty profession is left alone.
    QTest::newRow("nothing: no basis") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "x"
                                       << "||||x";
}

void TestNameMerge::settle()
{
    QFETCH(QString, hours);
    QFETCH(QString, months);
    QFETCH(QString, days);
    QFETCH(QString, service);
    QFETCH(QString, profession);
    QFETCH(QString, expected);
    // Code, dates and rate are fixed and valid, so only the five varied fields decide the outcome.
    TEmplData d;
    d.Code = QStringLiteral("27-1");
    d.Start = QStringLiteral("01.01.2024");
    d.Finish = QStringLiteral("31.12.2024");
    d.Rate = QStringLiteral("1");
    d.Profession = profession;
    d.MonthsOrHours = months;
    d.DaysOrMinutes = days;
    d.TeacherHours = hours;
    d.ServiceBase = service;
    d.settle();
    QCOMPARE(QStringList({d.MonthsOrHours, d.DaysOrMinutes, d.ServiceBase, d.TeacherHours, d.Profession})
                 .join(QLatin1Char('|')),
             expected);
}

void TestNameMerge::loadStoresRowsAndSkipsThemTheSecondTime()
{
    const int a = insertSubdiv(fListId, QStringLiteral("1"));
    const int b = insertSubdiv(fListId, QStringLiteral("2")); // no rows: still in the protocol
    insertPosition(a, QStringLiteral("Ёмкостник"), QStringLiteral("1010100а"), {"27-1", "27-ГД"});
    insertPosition(a, QStringLiteral("Учитель"), QStringLiteral("1010100а"), {"27-1"});
    const QList<Row> rows{
        // 29 February of a year without it; the profession takes the position's letter case.
        {.insNum = "111-111-111 11",
         .surname = "Ёлкин",
         .code = "27-1",
         .addCode = "27-гд",
         .start = "01.01.2024",
         .finish = "29.02.2024",
         .listCode = "1010100А",
         .rate = "1",
         .profession = "ЁМКОСТНИК",
         .months = "2",
         .days = "0"},
        // Codes the position does not cover: the profession stays as read.
        {.insNum = "111-111-111 11",
         .surname = "Ёлкин",
         .code = "27-2",
         .start = "01.03.2024",
         .finish = "31.03.2024",
         .listCode = "1010100а",
         .profession = "учитель",
         .months = "0",
         .days = "0"},
        // Only a second code: it becomes the first; class with the additional tariff; dismissed.
        {.insNum = "222-222-222 22",
         .surname = "Петрова",
         .addCode = "27-ПД",
         .rate = "0.5",
         .utClass = "В3.2",
         .fired = "+"},
        // Only the rural mark, no code at all; teaching hours.
        {.insNum = "333-333-333 33", .surname = "Сидоров", .profession = "", .hours = "36.5", .terr = "СЕЛО"},
    };
    QStringList log;
    auto all = subdivs({{a, rows}});
    // Rows dated 2024 load under year 2023, so the year of each date is replaced: 29.02.2024
    // becomes 28.02.2023 because 2023 has no 29 February.
    NameLoadResult r = loadNameLists(all, QStringLiteral("2023"), [&](const QString &l) { log << l; });
    QVERIFY2(r.ok, qPrintable(r.error));
    // Four periods are stored for three employees, since both Ёлкин rows share one number.
    QCOMPARE(r.stored, 4);
    // The second subdivision has no rows but still gets its heading line, after the first
    // subdivision's rows.
    QCOMPARE(log, (QStringList{"Подразделение (1) Цех 1",
                               "Работник 111-111-111 11 Ёлкин, период работы 01.01.2023-28.02.2023 загружен",
                               "Работник 111-111-111 11 Ёлкин, период работы 01.03.2023-31.03.2023 загружен",
                               "Работник 222-222-222 22 Петрова, период работы 01.01.2023-31.03.2023 загружен",
                               "Работник 333-333-333 33 Сидоров, период работы 01.01.2023-31.03.2023 загружен",
                               "Подразделение (2) Цех 2"}));
    // Line one: post and staff post take the position's spelling Ёмкостник, because 27-1 and 27-гд
    // are both among its codes regardless of case; the list code keeps the file's 1010100А, and
    // days 0 is stored as NULL. Line two: months and days 0 become NULL and no basis is set. Line
    // three: a missing profession is stored as a single space, and class В3.2 brings tariff ДТ.
    // Line four holds only hours and the rural mark.
    const QStringList expected{
        "111-111-111 11|01.01.2023|28.02.2023|Ёмкостник|Ёмкостник|1010100А|1|2|∅|∅|∅|∅||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-"
        "ВРЕМЯ|∅|27-1,27-гд",
        "111-111-111 "
        "11|01.03.2023|31.03.2023|учитель|учитель|1010100а|∅|∅|∅|∅|∅|∅|||∅|27-2",
        "222-222-222 22|01.01.2023|31.03.2023| | ||0.5|∅|∅|∅|В3.2|ДТ|||∅|27-ПД",
        "333-333-333 33|01.01.2023|31.03.2023| | ||∅|∅|∅|36.5|∅|∅|СЕЛО||∅|∅",
    };
    QCOMPARE(storedPeriods(a), expected);
    // fired per employee in storing order: Ёлкин 0, Петрова 1 from her + mark, Сидоров 0.
    QCOMPARE(dbScalar(QStringLiteral("SELECT group_concat(CAST(fired AS TEXT), ',') FROM (SELECT fired FROM Employee ORDER BY empl_id) AS f"))
                 .toString(),
             QStringLiteral("0,1,0"));
    // The card's birth date and address come from data().
    QCOMPARE(dbScalar(QStringLiteral("SELECT birthDate || ' ' || address FROM Employee WHERE num = '222-222-222 22'"))
                 .toString(),
             QStringLiteral("06.05.1970 г. Тверь"));
    QCOMPARE(storedPeriods(b), QStringList());

    // Loading the same rows again skips every period, also the ones without a first code.
    log.clear();
    auto again = subdivs({{a, rows}});
    r = loadNameLists(again, QStringLiteral("2023"), [&](const QString &l) { log << l; });
    QVERIFY(r.ok);
    // Nothing is stored and four rows are skipped; the first line after the heading is Ёлкин's
    // skip.
    QCOMPARE(r.stored, 0);
    QCOMPARE(r.skipped, 4);
    QCOMPARE(log.value(1), QStringLiteral("Работник 111-111-111 11 Ёлкин, период работы 01.01.2023-28.02.2023 "
                                          "пропущен, так как подобные данные в подразделении уже есть"));
    QCOMPARE(log.filter(QStringLiteral(" пропущен, так как подобные данные в подразделении уже есть")).size(), 4);
    QCOMPARE(storedPeriods(a), expected);
    // No employee was added either.
    QCOMPARE(count(QStringLiteral("Employee")), 3);
}

void TestNameMerge::existingEmployeeKeptAndNumberMatchedPerSubdivision()
{
    const int a = insertSubdiv(fListId, QStringLiteral("1"));
    const int b = insertSubdiv(fListId, QStringLiteral("2"));
    // Subdivision a already holds 111-111-111 11 under another name with a pension date, and
    // 222-222-222 22 in capitals with a trailing space after the patronymic.
    dbExec(
        QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, pensionDate, fired) VALUES (?, ?, ?, ?, ?, 0)"),
        {a, QStringLiteral("111-111-111 11"), QStringLiteral("Прежняя"), QStringLiteral("Фамилия"),
         QStringLiteral("01.01.2030")});
    dbExec(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, fired) VALUES (?, ?, ?, ?, ?, 0)"),
           {a, QStringLiteral("222-222-222 22"), QStringLiteral("ИВАНОВ"), QStringLiteral("иван"),
            QStringLiteral("Ильич ")});
    const Row row{.insNum = "111-111-111 11", .surname = "Новая", .code = "27-1", .fired = "+"};
    // The same person written in another letter case is no other person.
    const Row same{.insNum = "222-222-222 22", .surname = "Иванов", .code = "27-1"};
    // row goes to both subdivisions: in a it meets the stored employee, and in b there is no
    // employee with that number.
    auto all = subdivs({{a, {row, same}}, {b, {row}}});
    QStringList log;
    // Loaded under 2024, so the dates keep their year.
    const NameLoadResult r = loadNameLists(all, QStringLiteral("2024"), [&](const QString &l) { log << l; });
    QVERIFY(r.ok);
    // Three periods: two in a and one in b.
    QCOMPARE(r.stored, 3);
    // The period goes to the stored employee, and the protocol names both persons.
    QCOMPARE(log, (QStringList{"Подразделение (1) Цех 1",
                               "Работник 111-111-111 11 Новая, период работы 01.01.2024-31.03.2024 загружен",
                               "- [Предупреждение] Страховой номер 111-111-111 11 в файле указан для \"Новая Иван "
                               "Ильич\", а в подразделении он у работника \"Прежняя Фамилия\": период отнесен к "
                               "этому работнику, проверьте страховой номер",
                               "Работник 222-222-222 22 Иванов, период работы 01.01.2024-31.03.2024 загружен",
                               "Подразделение (2) Цех 2",
                               "Работник 111-111-111 11 Новая, период работы 01.01.2024-31.03.2024 загружен"}));
    // Loaded again, the skipped period still carries the warning.
    log.clear();
    auto again = subdivs({{a, {row}}});
    QVERIFY(loadNameLists(again, QStringLiteral("2024"), [&](const QString &l) { log << l; }).ok);
    // Exactly one warning line for the one reloaded row.
    QCOMPARE(log.filter(QStringLiteral("[Предупреждение] Страховой номер 111-111-111 11")).size(), 1);

    QSqlQuery q = dbExec(QStringLiteral("SELECT subdiv_id, fam, pensionDate, fired, "
                                        "(SELECT count(*) FROM WorkPeriod w WHERE w.empl_id = e.empl_id) "
                                        "FROM Employee e ORDER BY empl_id"));
    QStringList got;
    while (q.next())
        got << QStringList{q.value(0).toString() == QString::number(a) ? "A" : "B", q.value(1).toString(),
                           q.value(2).toString(), q.value(3).toString(), q.value(4).toString()}
                   .join(QLatin1Char('|'));
    // In a, both stored cards keep their names, their pension date and fired 0, although the row
    // said +. Only the new employee in b takes fired 1, and each employee holds one period.
    QCOMPARE(got, (QStringList{"A|Прежняя|01.01.2030|0|1", "A|ИВАНОВ||0|1", "B|Новая||1|1"}));
}

// A staff table names the position by profession alone: its rows take the bases, list code, class
// and tariff of that position in their subdivision, and the protocol says so; rows of other files
// keep what they carry, and a profession with positions of different codes gets nothing but a word.
void TestNameMerge::tableRowsTakeTheirPositionsValues()
{
    const int a = insertSubdiv(fListId, QStringLiteral("1"));
    insertPosition(a, QStringLiteral("Сталевар"), QStringLiteral("1010300б"), {"27-1"});
    // Сталевар now has a list code, one basis, a class and a tariff that a row can take.
    dbExec(QStringLiteral("UPDATE ListPos SET utClass = 'В3.2', dopTariff = 'ДТ' WHERE profession = 'Сталевар'"));
    insertPosition(a, QStringLiteral("Слесарь"), QStringLiteral("1010100а"), {"27-2"});
    // Two Слесарь positions with different list codes make that profession ambiguous.
    insertPosition(a, QStringLiteral("Слесарь"), QStringLiteral("1010200а"), {"27-2"});
    const QList<Row> rows{{.insNum = "111-111-111 11", .surname = "Ёлкин", .profession = "сталевар"},
                          {.insNum = "222-222-222 22", .surname = "Орлов", .profession = "Слесарь"},
                          // Its own basis: the row is as the table says.
                          {.insNum = "333-333-333 33", .surname = "Сомов", .code = "27-ПД", .profession = "Сталевар"}};
    QStringList log;
    auto all = subdivs({{a, rows}});
    // TakeFromPosition switches on filling from positions; the later load without it shows the
    // default behaviour.
    NameLoadResult r = loadNameLists(
        all, QStringLiteral("2024"), [&](const QString &l) { log << l; }, EmptyPositionValues::TakeFromPosition);
    QVERIFY2(r.ok, qPrintable(r.error));
    // The filled line lists what came from the position, and Орлов's line is followed by a warning
    // that names the ambiguous profession.
    QCOMPARE(log, (QStringList{"Подразделение (1) Цех 1",
                               "Работник 111-111-111 11 Ёлкин, период работы 01.01.2024-31.03.2024 загружен, из "
                               "позиции \"Сталевар\" взяты основания льготы 27-1, позиция по списку 1010300б, "
                               "класс УТ В3.2, доп. тариф ДТ",
                               "Работник 222-222-222 22 Орлов, период работы 01.01.2024-31.03.2024 загружен",
                               "- [Предупреждение] Профессия \"Слесарь\" указана в нескольких позициях подразделения с "
                               "разными основаниями льготы или кодами позиции списка: они не заполнены, выберите "
                               "позицию периода в поименном списке подразделения",
                               "Работник 333-333-333 33 Сомов, период работы 01.01.2024-31.03.2024 загружен"}));
    // Ёлкин's lower-case сталевар matched the position regardless of case and took its spelling
    // and values. Орлов got nothing. Сомов has a code of his own, so he took no list code, class
    // or tariff and keeps only 27-ПД.
    const QStringList expected{
        "111-111-111 11|01.01.2024|31.03.2024|Сталевар|Сталевар|1010300б|∅|∅|∅|∅|В3.2|ДТ|||∅|27-1",
        "222-222-222 22|01.01.2024|31.03.2024|Слесарь|Слесарь||∅|∅|∅|∅|∅|∅|||∅|∅",
        "333-333-333 33|01.01.2024|31.03.2024|Сталевар|Сталевар||∅|∅|∅|∅|∅|∅|||∅|27-ПД",
    };
    QCOMPARE(storedPeriods(a), expected);

    // The same table again: the periods are there already.
    auto again = subdivs({{a, rows}});
    r = loadNameLists(
        again, QStringLiteral("2024"), [](const QString &) {}, EmptyPositionValues::TakeFromPosition);
    QCOMPARE(r.skipped, 3);
    QCOMPARE(storedPeriods(a), expected);

    // Another file's row keeps its empty values.
    dbExec(QStringLiteral("DELETE FROM PrivilegeBasis WHERE period_id IS NOT NULL"));
    dbExec(QStringLiteral("DELETE FROM WorkPeriod"));
    auto asRead = subdivs({{a, {rows[0]}}});
    // Without TakeFromPosition the same row keeps its lower-case profession and its empty fields.
    QVERIFY(loadNameLists(asRead, QStringLiteral("2024"), [](const QString &) {}).ok);
    QCOMPARE(storedPeriods(a),
             QStringList{"111-111-111 11|01.01.2024|31.03.2024|сталевар|сталевар||∅|∅|∅|∅|∅|∅|||∅|∅"});
}

void TestNameMerge::failingRowRollsBackTheWholeLoad_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("months");
    QTest::addColumn<QString>("cause");
    // Each case breaks only the second row: a rate with a comma, a date that does not exist, an
    // empty end date, or a month count that is not a whole number.
    QTest::newRow("rate with a comma") << "0,5"
                                       << "31.03.2024"
                                       << ""
                                       << "Ставка: \"0,5\" не является числом";
    QTest::newRow("date that is no date") << ""
                                          << "31.02.2024"
                                          << ""
                                          << "Дата окончания периода \"31.02.2024\"";
    QTest::newRow("empty date") << ""
                                << ""
                                << ""
                                << "Дата окончания периода \"\"";
    QTest::newRow("months not a number") << ""
                                         << "31.03.2024"
                                         << "1.5"
                                         << "Месяцев/Часов: \"1.5\"";
}

void TestNameMerge::failingRowRollsBackTheWholeLoad()
{
    QFETCH(QString, rate);
    QFETCH(QString, finish);
    QFETCH(QString, months);
    QFETCH(QString, cause);
    const int a = insertSubdiv(fListId, QStringLiteral("1"));
    const QList<Row> rows{
        {.insNum = "111-111-111 11", .surname = "Первый", .code = "27-1"},
        {.insNum = "222-222-222 22", .surname = "Второй", .code = "27-1", .rate = rate, .months = months}};
    QStringList log;
    auto all = subdivs({{a, rows}});
    // Finish is set on the built row directly, so the empty case reaches the loader instead of
    // data()'s default.
    all[0].EmplDatas[1].Finish = finish;
    const NameLoadResult r = loadNameLists(all, QStringLiteral("2023"), [&](const QString &l) { log << l; });
    QVERIFY(!r.ok);
    // The error names the faulty row, and the cause text from the data row must appear in it.
    QVERIFY2(r.error.startsWith(QStringLiteral("Работник 222-222-222 22 Второй, период работы")), qPrintable(r.error));
    QVERIFY2(r.error.contains(cause), qPrintable(r.error));
    QCOMPARE(log.mid(log.size() - 3),
             (QStringList{"Загрузка прервана", "- " + r.error,
                          "- Поименный список не загружен: ни один работник и ни один период не записаны в базу "
                          "данных"}));
    // The first row is valid, yet none of its employee, period or codes remain.
    for (const char *t : {"Employee", "WorkPeriod", "PrivilegeBasis"})
        QCOMPARE(count(QLatin1String(t)), 0);
    // The faulty row is found before anything is written: no row is reported loaded first.
    for (const QString &line : std::as_const(log))
        QVERIFY2(!line.endsWith(QStringLiteral(" загружен")), qPrintable(line));

    // The same rows load once the faulty one is put right.
    all[0].EmplDatas[1].Rate = QStringLiteral("0.5");
    all[0].EmplDatas[1].Finish = QStringLiteral("31.03.2024");
    all[0].EmplDatas[1].MonthsOrHours = QStringLiteral("1");
    QVERIFY(loadNameLists(all, QStringLiteral("2023"), [](const QString &) {}).ok);
    // Both periods are now stored, so the failed attempt left nothing that would make them be
    // skipped.
    QCOMPARE(count(QStringLiteral("WorkPeriod")), 2);
}

SOMRAT_TEST_GUILESS_MAIN(TestNameMerge)
#include "tst_namemerge.moc"
