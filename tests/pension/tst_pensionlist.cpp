/*
 * Checks the retirement list and its report against a small database built afresh for each test
 * function. The database holds one list, one subdivision and two employees. Петров's typed date
 * agrees with the one computed from his work periods. Сидорова's typed date is 01.01.2030, but her
 * computed date is 12.12.2026. The tests run PensionList::find by either date, feed the found rows
 * to PensionReport::prepare, and run the same search and report through the command-line tool.
 * That tool works against the same home directory after the test's own database module is closed.
 */
#include "app/datetext.h"
#include "clirun.h"
#include "db/database.h"
#include "db/dbtesthome.h"
#include "pension/pensionlist.h"
#include "pension/pensionreport.h"
#include "reports/reportdata.h"
#include "testmain.h"

#include <QtTest>

// The retirement list with the computed date of the right: the search by either date, the row whose
// typed date differs, the report grouped by the point of the law, and both from the command line.
class TestPensionList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void find_data();
    void find();
    void reportGroupsByPoint();
    void commandLine_data();
    void commandLine();

private:
    // Temporary home holding the database and the copied pension rules; replaced by init and
    // dropped by cleanup for each test function.
    std::unique_ptr<DbTestHome> fHome;
    // Database module open over fHome; commandLine resets it before running the tool.
    std::unique_ptr<TListDBModule> fDb;
    // Id of the List row inserted by init; stays -1 until then.
    qint64 fList = -1;
};

namespace {

// Returns the id of the inserted row, which the callers use as the foreign key of the next insert.
qint64 insert(const QString &sql, const QVariantList &values)
{
    return dbInsert(sql, values);
}

// Dates are passed as DD.MM.YYYY text; pens is the typed retirement date that the Typed search
// looks at, and the first name is always 'Имя'.
qint64 employee(qint64 subdiv, const QString &num, const QString &fam, const QString &ot, const QString &birth,
                const QString &pens)
{
    return insert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, birthDate, pensionDate) "
                                 "VALUES (?, ?, ?, 'Имя', ?, ?, ?)"),
                  {subdiv, num, fam, ot, birth, pens});
}

// A work period with its code of special conditions, or (basis empty) with none.
void work(qint64 empl, const QString &from, const QString &to, const QString &basis, const QString &terr = {})
{
    // Each period has full rate 1 and the same post; terr is empty unless a territorial condition
    // is given.
    const qint64 p =
        insert(QStringLiteral("INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, post_staff, terr_cond, rate) "
                              "VALUES (?, ?, ?, 'Слесарь', 'Слесарь', ?, 1)"),
               {empl, from, to, terr});
    // With no basis no PrivilegeBasis row is written, so the period counts only through its
    // territory.
    if (!basis.isEmpty())
        dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)"), {p, basis});
}

// Renders each row as "family right point", plus " *" when the typed and computed dates differ,
// e.g. "Петров 10.02.2024 30.1.2".
QStringList texts(const QList<PensionRightRow> &rows)
{
    QStringList r;
    for (const PensionRightRow &row : rows)
        r << row.employee.fam + QLatin1Char(' ') + row.employee.right + QLatin1Char(' ') + row.employee.point +
                 (row.employee.differs ? QStringLiteral(" *") : QString());
    return r;
}

} // namespace

void TestPensionList::init()
{
    // A fresh home for each test function keeps rows inserted by one test out of the next.
    fHome = std::make_unique<DbTestHome>();
    // The rules of the pension right, as the installation puts them beside the classifiers.
    QFile::copy(QStringLiteral(SOMRAT_DATA_DIR "/pensionrules.json"), fHome->file(QStringLiteral("pensionrules.json")));
    // Created after the rules file is copied into the home.
    fDb = std::make_unique<TListDBModule>();
    // All seed rows are written in one transaction, committed only at the end of init.
    DbWriteTransaction t;
    // The name and registration number here are passed again as text to the report in
    // reportGroupsByPoint.
    fList = insert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES ('Завод', "
                                  "'087-001-000001', 2009, 12)"),
                   {});
    const qint64 s =
        insert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name) VALUES (?, '1', 'Цех')"), {fList});
    // A man on the partial-service route of list 2: 12 years 5 months, 60 - 4 = 56.
    qint64 e = employee(s, QStringLiteral("112-233-445 95"), QStringLiteral("Петров"), QStringLiteral("Петрович"),
                        QStringLiteral("10.02.1968"), QStringLiteral("10.02.2024"));
    // 01.03.1996–31.12.2001 is 5 years 10 months; with the next 6 years 7 months the total is the
    // 12 years 5 months above.
    work(e, QStringLiteral("01.03.1996"), QStringLiteral("31.12.2001"), QStringLiteral("ЗП12Б"));
    work(e, QStringLiteral("01.01.2002"), QStringLiteral("31.07.2008"), QStringLiteral("27-2"));
    // A woman in the Far North: 60 - 40 months = 56 years 8 months; her typed date is another one.
    e = employee(s, QStringLiteral("123-456-781 56"), QStringLiteral("Сидорова"), QStringLiteral("Ивановна"),
                 QStringLiteral("12.04.1970"), QStringLiteral("01.01.2030"));
    // No basis, only the territory, so only her northern service counts.
    work(e, QStringLiteral("01.01.2000"), QStringLiteral("31.12.2009"), QString(), QStringLiteral("РКС"));
    // The Person row is keyed by her number, which is the same SNILS as in her Employee row;
    // Петров has no Person row, so no insurance service is known for him.
    dbExec(QStringLiteral("INSERT INTO Person (snils, sex, sexTyped, insYears, insMonths, insDays, insAsOf, "
                          "twoChildren) VALUES ('123-456-781 56', 'Ж', 1, 22, 0, 0, '01.01.2025', 0)"));
    t.commit();
}

void TestPensionList::cleanup()
{
    // The database module is dropped before the home that holds its file.
    fDb.reset();
    fHome.reset();
}

void TestPensionList::find_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    // The enum travels through the data table as int and is cast back in find.
    const int typed = int(PensionList::By::Typed), computed = int(PensionList::By::Computed);
    // Only Петров's computed 10.02.2024 falls in 2024; Сидорова's 12.12.2026 does not.
    QTest::newRow("computed, 2024") << computed << QDate(2024, 1, 1) << QDate(2024, 12, 31)
                                    << QStringList{"Петров 10.02.2024 30.1.2"};
    QTest::newRow("computed, 2026") << computed << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                    << QStringList{"Сидорова 12.12.2026 32.1.6 *"};
    // Neither computed date falls in 2027–2029, and the typed 01.01.2030 is not looked at by this
    // search.
    QTest::newRow("computed, nobody") << computed << QDate(2027, 1, 1) << QDate(2029, 12, 31) << QStringList{};
    // By the typed date the row still shows the computed one, and says that they differ.
    QTest::newRow("typed, 2030") << typed << QDate(2030, 1, 1) << QDate(2030, 12, 31)
                                 << QStringList{"Сидорова 12.12.2026 32.1.6 *"};
    // The range covers Петров's 10.02.2024 and Сидорова's typed 01.01.2030. His row has no star
    // because his typed and computed dates match.
    QTest::newRow("typed, both years") << typed << QDate(2024, 1, 1) << QDate(2030, 12, 31)
                                       << QStringList{"Петров 10.02.2024 30.1.2", "Сидорова 12.12.2026 32.1.6 *"};
}

void TestPensionList::find()
{
    QFETCH(int, by);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    // The list id is narrowed to int for find, and the data column is cast back to
    // PensionList::By.
    QCOMPARE(texts(PensionList::find(int(fList), from, to, PensionList::By(by), false, mainDb())), expected);
}

void TestPensionList::reportGroupsByPoint()
{
    // 2020–2030 by the computed date finds both employees.
    const QList<PensionRightRow> rows = PensionList::find(int(fList), QDate(2020, 1, 1), QDate(2030, 12, 31),
                                                          PensionList::By::Computed, false, mainDb());
    TReportManager report;
    SilentProgress progress;
    PensionReport::prepare(report, QStringLiteral("Завод"), QStringLiteral("087-001-000001"), QStringLiteral("2008"),
                           QDate(2020, 1, 1), QDate(2030, 12, 31), false, rows, progress);
    QCOMPARE(report.templateName, QStringLiteral("pensionRight"));
    // One master group per point of the law: 30.1.2 for Петров and 32.1.6 for Сидорова, in that
    // order.
    QCOMPARE(report.masterCount(), 2);
    QCOMPARE(report.fDataReport1.at(0).text(QStringLiteral("subDivision")),
             QStringLiteral("пункт 2 части 1 статьи 30 Федерального закона № 400-ФЗ"));
    QCOMPARE(report.fDataReport1.at(1).text(QStringLiteral("subDivision")),
             QStringLiteral("пункт 6 части 1 статьи 32 Федерального закона № 400-ФЗ"));
    // One detail row per person; index 1 is Сидорова, in the same order as the groups.
    QCOMPARE(report.fDataReport2.count(), 2);
    const TSetVariables &woman = report.fDataReport2.at(1);
    QCOMPARE(woman.text(QStringLiteral("rightDate")), QStringLiteral("12.12.2026"));
    // Her flags name the typed date that differs from the computed 12.12.2026; the full flags text
    // is printed on failure.
    QVERIFY2(woman.text(QStringLiteral("flags")).contains(QStringLiteral("в списке указана дата 01.01.2030")),
             qPrintable(woman.text(QStringLiteral("flags"))));
    QCOMPARE(report.variableText(QStringLiteral("from")), QStringLiteral("01.01.2020"));
}

void TestPensionList::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // in the output, or in the file written
    // The list is chosen by its database id on the command line.
    const QString id = QString::number(fList);
    // The search is by the typed date, but the printed row also shows the computed 12.12.2026 and
    // the point.
    QTest::newRow("to-pension by the typed date, computed columns")
        << QStringList{"to-pension", id, "01.01.2030", "31.12.2030", "--no-forecast"} << 0
        << "\tСидорова\tИмя\tИвановна\t01.01.2030\t12.04.1970\t59\tСлесарь\t\t12.12.2026\t12.12.2026\t32.1.6";
    // --by-right searches by the computed date; Петров's bases ЗП12Б and 27-2 appear joined by a
    // space.
    QTest::newRow("to-pension by the computed date")
        << QStringList{"to-pension", id, "01.01.2024", "31.12.2024", "--by-right", "--no-forecast"} << 0
        << "\tПетров\tИмя\tПетрович\t10.02.2024\t10.02.1968\t56\tСлесарь\tЗП12Б 27-2\t10.02.2024\t10.02.2024\t30.1.2";
    QTest::newRow("report to HTML") << QStringList{"report",     "pensionRight", id,           "--from",
                                                   "01.01.2020", "--to",         "31.12.2030", "--no-forecast",
                                                   "-o",         "FILE.html"}
                                    << 0 << "пункт 6 части 1 статьи 32 Федерального закона № 400-ФЗ";
    // An empty expected text means only that the workbook is written and not empty.
    QTest::newRow("report to a workbook")
        << QStringList{"report",     "pensionRight",  id,   "--from",   "01.01.2020", "--to",
                       "31.12.2030", "--no-forecast", "-o", "FILE.xlsx"}
        << 0 << "";
    // 31.02.2020 is no calendar date, so the tool exits with status 2 and explains on its error
    // output.
    QTest::newRow("report, a date that is no date")
        << QStringList{"report", "pensionRight", id, "--from", "31.02.2020", "--to", "31.12.2030", "-o", "FILE.pdf"}
        << 2 << "Дата должна быть указана в виде ДД.ММ.ГГГГ: 31.02.2020";
}

void TestPensionList::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // Closes the test's database so that only the command-line run works on the home.
    fDb.reset();
    // The report name takes the suffix of the last argument: "FILE.html" gives "Право на
    // пенсию.html" inside the home.
    const QString file = fHome->file(QStringLiteral("Право на пенсию.") + QFileInfo(args.last()).suffix());
    // Only a "FILE…" placeholder is replaced; the to-pension rows end with an option and keep it.
    if (args.last().startsWith(QStringLiteral("FILE")))
        args.last() = file;
    // The tool runs with the test home as its directory, so it sees the same database and rules.
    const CliRun r = runCli(fHome->dir.path(), args);
    QVERIFY2(r.code == status, qPrintable(r.err));
    // On a failing status only the error text is checked and no file is looked at.
    if (status != 0) {
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        return;
    }
    // A to-pension search prints its rows to standard output and writes no file.
    if (args.first() == QStringLiteral("to-pension")) {
        QVERIFY2(r.out.contains(expected), qPrintable(r.out));
        return;
    }
    // A report must have written a non-empty file; stderr is printed if not.
    QVERIFY2(QFileInfo(file).size() > 0, qPrintable(r.err));
    if (!expected.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is read as UTF-8 and searched for the expected text.
        QVERIFY(QString::fromUtf8(f.readAll()).contains(expected));
    }
}

SOMRAT_TEST_GUILESS_MAIN(TestPensionList)
#include "tst_pensionlist.moc"
