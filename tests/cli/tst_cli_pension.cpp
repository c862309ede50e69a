/*
 * Runs somrat-cli as a child process on a fresh test home and checks the pension-right table and
 * the person commands. init builds the home and loads the ledger fixture, and keeps the key of the
 * 2024 list in fList. run passes that home to every command, and rowsOf splits pension-right
 * output into tab-separated rows. Commands within one test share the stored state, so a period
 * added by one command shows in a later person show or pension-right. badInput also checks
 * afterwards that a refused command stored nothing.
 */
#include "clirun.h"
#include "db/database.h"
#include "db/dbtesthome.h"
#include "ledgerfixture.h"
#include "testmain.h"

#include <QtTest>

// somrat-cli pension-right and person on the lists of one person across years and organisations.
class TestCliPension : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pensionRightColumns();
    void pensionRightDates_data();
    void pensionRightDates();
    void personCardAndLedger();
    void personImport();
    void badInput_data();
    void badInput();

private:
    // Valid only between init and cleanup, while fHome exists. Every command of one test runs
    // against the same database folder.
    CliRun run(const QStringList &args) const { return runCli(fHome->dir.path(), args); }
    // Held by pointer so that cleanup can drop the home before the next test function creates a
    // new one.
    std::unique_ptr<DbTestHome> fHome;
    QString fList; // the year list of 2024
};

namespace {

// Keeps only table rows. Lines indented by four spaces are the --explain text printed under a row,
// and they are dropped; empty lines are skipped. For "a\tb\n    why\nc\td\n" the result is
// {{a,b},{c,d}}.
QList<QStringList> rowsOf(const QString &out)
{
    QList<QStringList> rows;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QStringLiteral("    ")))
            rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

// QtTest calls init before each test function and before each data row. So every case starts on a
// new home with the fixture loaded again, and it cannot see periods that another case added.
void TestCliPension::init()
{
    fHome = std::make_unique<DbTestHome>();
    // Both objects are locals and end with init. Every later check reaches the data only through
    // somrat-cli processes.
    TListDBModule db;
    LedgerFixture f;
    // Kept as text because every command takes the list key as an argument.
    fList = QString::number(f.year2024);
}

void TestCliPension::cleanup()
{
    fHome.reset();
}

void TestCliPension::pensionRightColumns()
{
    CliRun r = run({QStringLiteral("pension-right"), fList});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The count goes to standard error, so standard output holds only the rows that rowsOf parses.
    QCOMPARE(r.err, QStringLiteral("Найдено 3 записи\n"));
    const QList<QStringList> rows = rowsOf(r.out);
    QCOMPARE(rows.size(), 3);
    // Every row has eleven tab-separated columns, even where a value is missing.
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), 11);
    // Number, surname, name, patronymic, sex (from the patronymic), birth date of the latest list
    // that writes one.
    QCOMPARE(rows[0].mid(0, 6), (QStringList{"", "Безномеров", "Ян", "Янович", "М", "01.01.1980"}));
    // The row without an insurance number comes first with an empty column 0, and it carries its
    // note in the last column, index 10.
    QVERIFY2(rows[0][10].contains(QStringLiteral("Не указан страховой номер")), qPrintable(rows[0][10]));
    QCOMPARE(rows[1].mid(0, 6), (QStringList{LedgerFixture::kPetrov, "Петров", "Иван", "Петрович", "М", "10.02.1968"}));
    QCOMPARE(rows[2].mid(0, 6),
             (QStringList{LedgerFixture::kSidorova, "Сидорова", "Анна", "Ивановна", "Ж", "12.04.1970"}));

    // One employee, in any writing of the number; the explanation goes under the row, indented.
    r = run({QStringLiteral("pension-right"), fList, QStringLiteral("--num"), QStringLiteral("12345678156"),
             QStringLiteral("--explain"), QStringLiteral("--no-forecast")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(rowsOf(r.out).size(), 1);
    QCOMPARE(rowsOf(r.out)[0][1], QStringLiteral("Сидорова"));
    // The row begins with the number in its stored, written form, not as it was typed after --num.
    QVERIFY(r.out.startsWith(LedgerFixture::kSidorova + QLatin1Char('\t')));

    // A well-formed number that is absent from the list is an error with exit code 1, not an empty
    // table.
    r = run({QStringLiteral("pension-right"), fList, QStringLiteral("--num"), QStringLiteral("200-000-000 18")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, "В перечне " + fList + " нет работника со страховым номером 200-000-000 18\n");
}

// Column options holds extra pension-right arguments. Column numbers holds the expected column 0
// of each row, in order; the empty string is the employee without a number.
void TestCliPension::pensionRightDates_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("every row") << QStringList() << QStringList{"", LedgerFixture::kPetrov, LedgerFixture::kSidorova};
    QTest::newRow("right in 2023") << QStringList{"--from", "01.01.2023", "--to", "31.12.2023"}
                                   << QStringList{LedgerFixture::kPetrov};
    QTest::newRow("right on the day") << QStringList{"--from", "10.02.2023", "--to", "10.02.2023"}
                                      << QStringList{LedgerFixture::kPetrov};
    // From 11.02.2023 on, the right that falls on 10.02.2023 lies outside the window, so no row is
    // printed.
    QTest::newRow("right after") << QStringList{"--from", "11.02.2023", "--to", "31.12.2030"} << QStringList();
}

// The worked case of a man born 10.02.1968 with 12 years 6 months of 27-2 (ЗП12Б typed before the
// lists): the right at 55, on 10.02.2023, under item 2.
void TestCliPension::pensionRightDates()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, numbers);
    // Both periods are added through person add-period before the table is built. Each must
    // succeed, or the expected right date would not follow.
    for (const QStringList &args : {QStringList{"add-period", "ЗП12Б", "01.03.1996", "31.12.2001"},
                                    QStringList{"add-period", "27-2", "01.01.2002", "31.08.2008"}})
        QCOMPARE(run(QStringList{"person", LedgerFixture::kPetrov} + args).code, 0);
    const CliRun r = run(QStringList{"pension-right", fList} + options);
    const QList<QStringList> rows = rowsOf(r.out);
    QStringList got;
    for (const QStringList &row : rows)
        got << row[0];
    QCOMPARE(got, numbers);
    // An empty table is reported with exit code 1, and any row gives 0.
    QCOMPARE(r.code, numbers.isEmpty() ? 1 : 0);
    // Columns 6, 8 and 9 are compared, and column 7 is skipped. Birth on 10.02.1968 plus 55 years
    // gives 10.02.2023. That date lies inside the 2023 window and the same-day window, and before
    // 11.02.2023.
    for (const QStringList &row : rows)
        if (row[0] == LedgerFixture::kPetrov)
            QCOMPARE(row.mid(6, 1) + row.mid(8, 2), (QStringList{"30.1.2", "10.02.2023", "10.02.2023"}));
}

// Edits one person's card through person subcommands, then compares the whole person show text.
// The text lists manually added periods beside the periods that the fixture's lists give.
void TestCliPension::personCardAndLedger()
{
    const QString num = LedgerFixture::kPetrov;
    // Lower-case input is accepted. ж is shown as Ж, and зп12б is stored under the code ЗП12Б,
    // which is why the later entry in capitals counts as a duplicate.
    for (const QStringList &args :
         {QStringList{"set-sex", "ж"}, QStringList{"set-insurance", "27", "3", "1", "--as-of", "01.01.2025"},
          QStringList{"set-children", "да"},
          QStringList{"add-period", "МКС", "01.01.1990", "31.12.1995", "--note", "трудовая книжка"},
          QStringList{"add-period", "зп12б", "01.03.1996", "31.12.2001"}}) {
        const CliRun r = run(QStringList{"person", num} + args);
        // The failing arguments go into the message, so a broken step can be found at once.
        QVERIFY2(r.code == 0, qPrintable(args.join(' ') + ": " + r.err));
    }
    // The same period typed twice is kept once.
    CliRun r = run({"person", num, "add-period", "ЗП12Б", "01.03.1996", "31.12.2001"});
    // The duplicate is reported on standard output.
    QCOMPARE(r.out, QStringLiteral("Такой период уже есть: ЗП12Б 01.03.1996 – 31.12.2001\n"));

    r = run({"person", num, "show"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString year2024 = LedgerFixture::source(2024, "год", "Завод", "Литейный цех");
    // Periods are grouped by code, with the group without a code first. Manual entries say введен
    // вручную, and list entries name their source list and subdivision, plus the section where
    // there is one. The --note text does not appear. Insurance given as 27 3 1 prints as 27-3-1 on
    // its --as-of date.
    const QString expected = "Страховой номер: 112-233-445 95\n"
                             "Фамилия, имя, отчество: Петров Иван Петрович\n"
                             "Пол: Ж (указан)\n"
                             "Дата рождения: 10.02.1968\n"
                             "Страховой стаж: 27-3-1 на 01.01.2025\n"
                             "Имеет двух и более детей: да\n"
                             "Уволен по данным последнего перечня: нет\n"
                             "Периоды:\n"
                             "  без кода\n"
                             "    01.01.1990 – 31.12.1995; МКС; введен вручную\n"
                             "  27-1\n"
                             "    01.07.2024 – 31.12.2024; РКС; ставка 1; " +
                             year2024 +
                             "\n"
                             "    с 01.01.2025 (прогноз); РКС; ставка 1; " +
                             year2024 +
                             "\n"
                             "  27-2\n"
                             "    01.01.2022 – 31.12.2022; ставка 1; " +
                             LedgerFixture::source(2022, "год", "Другой завод", "Кузнечный цех") +
                             "\n"
                             "    01.01.2023 – 31.12.2023; ставка 1; " +
                             LedgerFixture::source(2023, "год", "Завод", "Литейный цех") +
                             "\n"
                             "    01.01.2024 – 30.06.2024; ставка 1; " +
                             year2024 +
                             "\n"
                             "    01.01.2024 – 31.03.2024; ставка 1; " +
                             LedgerFixture::source(2024, "I квартал", "Завод", "Литейный цех") +
                             ", Участок 1\n"
                             "  ЗП12Б\n"
                             "    01.03.1996 – 31.12.2001; введен вручную\n";
    QCOMPARE(r.out, expected);

    // A number nobody knows.
    r = run({"person", "200-000-000 18", "show"});
    // An unknown but well-formed number exits with code 1.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("В базе данных нет сведений о работнике со страховым номером 200-000-000 18\n"));
}

// The fund's files: an individual-information file of a year and the СЗВ-К document of the service
// before 2002; only the periods of the number are taken, once, and a bad file stores nothing.
void TestCliPension::personImport()
{
    const QString num = LedgerFixture::kPetrov;
    const QString szvk = QStringLiteral(SOMRAT_FIXTURES "/is-szv-k.xml");
    QTemporaryDir dir;
    // The fund's name tells this file's document (its namespace does not).
    const QString stazh = dir.filePath(QStringLiteral("ТВН_087-001-000123_000001_СЗВ-СТАЖ_20240115.xml"));
    // Copied into a temporary folder because the name it needs differs from the fixture's own
    // name.
    QVERIFY(QFile::copy(QStringLiteral(SOMRAT_FIXTURES "/is-szv-stazh.xml"), stazh));
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Cut off after opening elements, so the XML cannot be parsed.
    f.write("<?xml version=\"1.0\"?>\n<ЭДПФР xmlns=\"http://пф.рф/СЗВ-К/2017-01-01\"><СЗВ-К><ЗЛ>");
    f.close();

    // Imports the good file and the broken one in a single run. The failure of either one keeps
    // both files out.
    CliRun r = run({"person", num, "import", szvk, broken});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("broken.xml")) && r.err.endsWith(QStringLiteral("Периоды не загружены\n")),
             qPrintable(r.err));
    // Imported periods show with a файл source, so zero matches means the valid file stored
    // nothing either.
    QCOMPARE(run({"person", num, "show"}).out.count(QStringLiteral("файл ")), 0);

    r = run({"person", num, "import", szvk, stazh});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Five periods of this number across both files, all of them new.
    QCOMPARE(r.out, QStringLiteral("Загружено периодов: 5 (найдено 5)\n"));
    r = run({"person", num, "import", szvk});
    // Importing the same file again finds its three periods and stores none, so a repeat import
    // adds no duplicates.
    QCOMPARE(r.out, QStringLiteral("Загружено периодов: 0 (найдено 3)\n"));

    const QString show = run({"person", num, "show"}).out;
    // The two СЕЛО periods have the same dates but different rates (one has no rate, one has
    // 0.25). Both are kept, which matches the 5 of 5 loaded above.
    for (const char *line :
         {"  без кода\n    01.01.1990 – 31.12.1995; РКС; файл is-szv-k.xml\n",
          "  27-ПД\n    01.09.1986 – 31.12.1989; ставка 1; файл is-szv-k.xml\n",
          "  ЗП12Б\n    01.03.1996 – 31.12.2001; файл is-szv-k.xml\n",
          "  27-1\n    01.01.2024 – 31.03.2024; СЕЛО; файл ТВН_087-001-000123_000001_СЗВ-СТАЖ_20240115.xml\n",
          "    01.01.2024 – 31.03.2024; СЕЛО; ставка 0.25; файл ТВН_087-001-000123_000001_СЗВ-СТАЖ_"
          "20240115.xml\n"})
        QVERIFY2(show.contains(QString::fromUtf8(line)), qPrintable(show));
    // Сидорова's period of the same file went to nobody.
    QVERIFY(!show.contains(QStringLiteral("ЗП12А")));

    r = run({"person", "200-000-000 18", "import", szvk});
    // A number without periods in the given files exits with code 1.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("В файлах нет периодов работника со страховым номером 200-000-000 18\n"));
}

// Column err is a substring expected in standard error. Code 2 marks refused arguments, and code 1
// marks the file that cannot be read.
void TestCliPension::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    const QString num = LedgerFixture::kPetrov;
    QTest::newRow("no list") << QStringList{"pension-right"} << 2 << "Использование: somrat-cli pension-right";
    QTest::newRow("unknown list") << QStringList{"pension-right", "999"} << 2
                                  << "В базе данных нет перечня с ключом 999";
    // {list} is replaced with the real key in badInput, since the key is known only after init.
    // 31.02.2024 has the right shape but names no real day.
    QTest::newRow("wrong date") << QStringList{"pension-right", "{list}", "--from", "31.02.2024"} << 2
                                << "Дата должна быть указана в виде ДД.ММ.ГГГГ: 31.02.2024";
    QTest::newRow("option without value") << QStringList{"pension-right", "{list}", "--num"} << 2 << "Использование";
    QTest::newRow("no number") << QStringList{"person", "show"} << 2 << "Использование: somrat-cli person";
    // Without the two check digits the number is refused.
    QTest::newRow("number of another form") << QStringList{"person", "112-233-445", "show"} << 2
                                            << "Страховой номер должен быть указан в виде ддд-ддд-ддд дд: 112-233-445";
    QTest::newRow("unknown action") << QStringList{"person", num, "delete"} << 2 << "Использование";
    QTest::newRow("sex") << QStringList{"person", num, "set-sex", "X"} << 2 << "Пол должен быть указан буквой М или Ж";
    // A month count of 12 is refused.
    QTest::newRow("insurance months") << QStringList{"person", num, "set-insurance", "10",
                                                     "12",     "0", "--as-of",       "01.01.2025"}
                                      << 2 << "Страховой стаж указывается числом лет";
    QTest::newRow("insurance date") << QStringList{"person", num, "set-insurance", "10",
                                                   "1",      "0", "--as-of",       "2025-01-01"}
                                    << 2 << "Дата должна быть указана в виде ДД.ММ.ГГГГ: 2025-01-01";
    QTest::newRow("end before start") << QStringList{"person", num, "add-period", "27-2", "31.12.2001", "01.01.2001"}
                                      << 2 << "Дата окончания периода раньше даты начала: 31.12.2001 – 01.01.2001";
    QTest::newRow("no such day") << QStringList{"person", num, "add-period", "27-2", "30.02.2001", "01.03.2001"} << 2
                                 << "Дата должна быть указана в виде ДД.ММ.ГГГГ: 30.02.2001";
    // A file that cannot be read is not a usage error, so the exit code is 1.
    QTest::newRow("missing file") << QStringList{"person", num, "import", "/nonexistent/ИС.xml"} << 1
                                  << "Периоды не загружены";
}

void TestCliPension::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    // Only rows that name a list carry {list}; all other arguments pass unchanged.
    args.replaceInStrings(QStringLiteral("{list}"), fList);
    const CliRun r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // A refusal prints nothing on standard output.
    QVERIFY(r.out.isEmpty());
    // Nothing typed was stored.
    QCOMPARE(run({"person", LedgerFixture::kPetrov, "show"}).out.count(QStringLiteral("введен вручную")), 0);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliPension)
#include "tst_cli_pension.moc"
