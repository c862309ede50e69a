/*
 * Runs the console's find and to-pension commands against a list loaded once from a JSON fixture
 * into a temporary home. Each row checks the exit code, the exact standard output and the start of
 * standard error. initTestCase keeps the list key that load-json prints, and every row passes that
 * key, so the rows depend on it succeeding first. The to-pension rows write the placeholder LIST,
 * which toPension swaps for the key before running.
 */
#include "clirun.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

// somrat-cli find and to-pension on the stored fixture list: two subdivisions of one name, three
// employees, one period without a basis, missing patronymics and list codes.
class TestCliFind : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void toPension_data();
    void toPension();

private:
    // One home is shared by every row, so all rows search the one database loaded in initTestCase.
    QTemporaryDir fHome;
    QString fList;
};

void TestCliFind::initTestCase()
{
    const CliRun r = runCli(fHome.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // load-json prints the new list's key; trimming drops the newline so the key can be passed as
    // a plain argument.
    fList = r.out.trimmed();
}

void TestCliFind::find_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Output rows are tab-separated fields ending in a newline, and an empty field stands for a
    // missing subdivision, number, patronymic or list code. The same person appears twice: dart1
    // is the period with no basis or list code, and dart2 is the period with bases and a code.
    const QString dart1 = "Литейный цех\t\t112-233-445 95\tД'Артаньян\tШарль\t\tВальцовщик\t27-1\t\n";
    const QString dart2 =
        "Литейный цех\t\t112-233-445 95\tД'Артаньян\tШарль\t\tВальцовщик\t27-1 27-ПД САМОЛЕТ\t1010100а-1753б\n";
    const QString yolkin = "Литейный цех\t\t112-233-446 96\tёлкин\tИван\tПетрович\tёмкостник\t27-2\t1010200а\n";
    const QString yakovlev = "Литейный цех\tУчасток \"Б\"\t\tЯковлев\tЯков\t\tФормовщик\t27-1\t\n";
    // With no options every record matches, and the rows come out in this order.
    QTest::newRow("everything") << QStringList{} << 0 << dart1 + dart2 + yolkin + yakovlev << "Найдено 4 записи\n";
    // An upper-case pattern finds the lower-case ё surname, so the match ignores case, and *
    // matches any tail.
    QTest::newRow("surname in other case") << QStringList{"--fam", "ЁЛК*"} << 0 << yolkin << "Найдено 1 запись\n";
    // No match gives exit code 1 and empty output, which keeps it apart from the usage errors that
    // exit with 2.
    QTest::newRow("Е is not Ё") << QStringList{"--fam", "елкин"} << 1 << QString()
                                << "По заданным условиям поиска не найдено ни одного работника\n";
    // The number pattern matches both Д'Артаньян rows, but only dart2 has the word in its bases,
    // so the two options together leave one row.
    QTest::newRow("basis and number") << QStringList{"--basis", "самолет", "--num", "112-*"} << 0 << dart2
                                      << "Найдено 1 запись\n";
    // Both stored codes begin with 1010, so the two employees with a code are found and the
    // employee without one is not.
    QTest::newRow("list code") << QStringList{"--list12", "1010*"} << 0 << dart2 + yolkin << "Найдено 2 записи\n";
    // A lone * also matches a missing patronymic.
    QTest::newRow("patronymic missing fits a star") << QStringList{"--ot", "*", "--nam", "як*"} << 0 << yakovlev
                                                    << "Найдено 1 запись\n";
    // Only the first word of the usage text is fixed, because err is compared as a prefix.
    QTest::newRow("option without value") << QStringList{"--fam"} << 2 << QString() << "Использование";
    QTest::newRow("unknown option") << QStringList{"--name", "Иван"} << 2 << QString() << "Использование";
}

void TestCliFind::find()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CliRun r = runCli(fHome.path(), QStringList{QStringLiteral("find"), fList} + options);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    // Only the start of stderr is compared, and the whole text is printed if it fails.
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

void TestCliFind::toPension_data()
{
    QTest::addColumn<QStringList>("args"); // after the list key; "LIST" stands for the key
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The seven columns of the window, then the birth date and the age (none stored), the
    // professions and the bases, then the computed dates and point (none without a birth date).
    const QString yolkin =
        "Литейный цех\t\t112-233-446 96\tёлкин\tИван\tПетрович\t01.02.2030\t\t\tёмкостник\t27-2\t\t\t\n";
    // The seventh column holds 01.02.2030, and it is found both as the end of one period and as
    // the start of the next, so both bounds count.
    QTest::newRow("date on the end") << QStringList{"LIST", "01.01.2030", "01.02.2030"} << 0 << yolkin
                                     << "Найдено 1 запись\n";
    QTest::newRow("date on the start") << QStringList{"LIST", "01.02.2030", "31.12.2030"} << 0 << yolkin
                                       << "Найдено 1 запись\n";
    // A reversed range is not a usage error: it simply finds nobody and exits with 1.
    QTest::newRow("start after end") << QStringList{"LIST", "31.12.2030", "01.01.2030"} << 1 << QString()
                                     << "По заданным условиям поиска не найдено ни одного работника\n";
    // 31.02.2030 has the right shape but is not a real day, so it is refused with code 2.
    QTest::newRow("no date") << QStringList{"LIST", "01.01.2030", "31.02.2030"} << 2 << QString()
                             << "Дата должна быть указана в виде ДД.ММ.ГГГГ: 31.02.2030\n";
    QTest::newRow("unknown list") << QStringList{"999", "01.01.2030", "01.02.2030"} << 2 << QString()
                                  << "В базе данных нет перечня с ключом 999\n";
    QTest::newRow("missing argument") << QStringList{"LIST", "01.01.2030"} << 2 << QString() << "Использование";
}

void TestCliFind::toPension()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The key replaces each LIST, and the row with 999 has none, so it runs as written.
    args.replaceInStrings(QStringLiteral("LIST"), fList);
    const CliRun r = runCli(fHome.path(), QStringList{QStringLiteral("to-pension")} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    // The search of an unknown list is an error as well.
    if (QTest::currentDataTag() == QLatin1String("unknown list"))
        QCOMPARE(runCli(fHome.path(), {QStringLiteral("find"), QStringLiteral("999")}).code, 2);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliFind)
#include "tst_cli_find.moc"
