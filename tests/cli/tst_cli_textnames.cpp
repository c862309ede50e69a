/*
 * Tests how the command-line program handles name lists read from comma-separated text files, and
 * how it copies name lists between stored lists. Input files are built from rows made by line(),
 * written to a temporary folder, and passed to read-names or to import-names. read-names parses
 * and prints the rows; import-names stores them into a list loaded from the fixture. Results are
 * read back through dump and reduced by nameList to one line per employee. Each refused import is
 * checked to leave the dump exactly as before. Exit code 1 marks refused data and 2 marks refused
 * usage.
 */
#include "app/textcodec.h"
#include "clirun.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    // The full path is returned even when the file cannot be opened, so such a failure shows up in
    // the command's result rather than here.
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// A line of the name-list text file.
QString line(const QString &num, const QString &surname, const QString &subdiv, const QString &section,
             const QString &codes)
{
    // Twenty-two fields in file order: number, surname, first name, patronymic, period begin and
    // end, subdivision, section, space-separated codes, an empty field, Сталевар, and later the 3
    // that dump shows as factMH. The join adds no quoting, so no value may contain a comma.
    return QStringList{num, surname,    "Иван", "Ильич", "01.01.2024", "31.03.2024", subdiv, section, codes,
                       "",  "Сталевар", "",     "",      "3",          "",           "",     "",      "",
                       "",  "",         "",     ""}
        .join(QLatin1Char(','));
}

// Employees of one subdivision of a dumped list: "num fam: begin-end codes; ...".
QStringList nameList(const QString &json, const QString &num, const QString &section)
{
    // Only a subdivision whose num and sectName both match is read, so an empty section picks the
    // subdivision without one. Empty basis slots are skipped, so codes come out as 27-1,27-ГД with
    // no gaps. An employee without periods gives a line ending in ': '.
    QStringList r;
    const QJsonObject org = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QJsonValue &sv : org.value(QStringLiteral("subdiv")).toArray()) {
        const QJsonObject s = sv.toObject();
        if (s.value(QStringLiteral("num")).toString() != num ||
            s.value(QStringLiteral("sectName")).toString() != section)
            continue;
        for (const QJsonValue &ev : s.value(QStringLiteral("empl")).toArray()) {
            const QJsonObject e = ev.toObject();
            QStringList periods;
            for (const QJsonValue &pv : e.value(QStringLiteral("workPeriod")).toArray()) {
                const QJsonObject p = pv.toObject();
                const QJsonObject period = p.value(QStringLiteral("period")).toObject();
                QStringList codes;
                for (const QJsonValue &b : p.value(QStringLiteral("basis")).toArray())
                    if (!b.toString().isEmpty())
                        codes << b.toString();
                periods << period.value(QStringLiteral("fBeg")).toString() + QLatin1Char('-') +
                               period.value(QStringLiteral("fEnd")).toString() + QLatin1Char(' ') + codes.join(',') +
                               QLatin1Char(' ') + p.value(QStringLiteral("factMH")).toString();
            }
            r << e.value(QStringLiteral("num")).toString() + QLatin1Char(' ') +
                     e.value(QStringLiteral("fam")).toString() + QStringLiteral(": ") +
                     periods.join(QStringLiteral("; "));
        }
    }
    return r;
}

} // namespace

class TestCliTextNames : public QObject {
    Q_OBJECT
private slots:
    void readNamesText();
    void readNamesOfNoRows_data();
    void readNamesOfNoRows();
    void importNamesText();
    void copyNames();
};

void TestCliTextNames::readNamesText()
{
    QTemporaryDir home, dir;
    // Encoded as Windows-1251 with CRLF line ends, and the third line does not fit the row layout.
    const QString file =
        write(dir.path(), QStringLiteral("список.txt"),
              encodeWindows1251(line("100-000-001 10", "Первый", "2", "", "27-1 27-ГД") + "\r\n" +
                                line("100-000-002 11", "Второй", "", "", "27-ПД") + "\r\n" + "плохая строка\r\n" +
                                line("100-000-003 12", "Третий", "", "", "27-ПД") + "\r\n"));
    // read-names needs no stored list. Exit 1 comes from the bad line, yet the rows read before it
    // are still printed.
    const CliRun r = runCli(home.path(), {QStringLiteral("read-names"), QStringLiteral("--text"), file});
    QCOMPARE(r.code, 1);
    // Rows that name a subdivision are printed like the others: no list is open.
    QCOMPARE(r.out, QStringLiteral("100-000-001 10\tПервый\tИван\tИльич\t27-1\t01.01.2024\t31.03.2024\t\t27-ГД\t\t"
                                   "Сталевар\t3\t\t\t\t\t\t\t\t\t\t\n"
                                   "100-000-002 11\tВторой\tИван\tИльич\t27-ПД\t01.01.2024\t31.03.2024\t\t\t\t"
                                   "Сталевар\t3\t\t\t\t\t\t\t\t\t\t\n"));
    // The message begins with the format refusal and then names the file, the line number counted
    // from 1, and the line's text. startsWith allows more text after it.
    QVERIFY2(r.err.startsWith(QStringLiteral("Выбранный Вами файл не соответствует требуемому формату (подробности в "
                                             "руководстве пользователя, п. 6.2).\nФайл ") +
                              file + QStringLiteral(", строка 3: плохая строка")),
             qPrintable(r.err));
}

// A file without a single row is said to be one, not taken for a file read whole.
void TestCliTextNames::readNamesOfNoRows_data()
{
    // Two inputs with no row at all: zero bytes, and two CRLF line ends. The second shows that
    // blank lines are not counted as rows.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n");
}

void TestCliTextNames::readNamesOfNoRows()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir home, dir;
    const QString file = write(dir.path(), QStringLiteral("пусто.txt"), bytes);
    const CliRun r = runCli(home.path(), {QStringLiteral("read-names"), QStringLiteral("--text"), file});
    // Both cases must fail with 1, print nothing, and give exactly the no-rows message naming the
    // file.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("В файле ") + file + QStringLiteral(" нет ни одной строки поименного списка\n"));
}

void TestCliTextNames::importNamesText()
{
    QTemporaryDir home, dir;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    const QString id = r.out.trimmed();
    // Kept so that each refused import below can be shown to change nothing.
    const QString dumpBefore = runCli(home.path(), {QStringLiteral("dump"), id}).out;
    // Row 1 names subdivision 2 (no section), row 2 the section in other letter case, rows 3 and 4
    // name nothing of the list.
    const QString file = write(dir.path(), QStringLiteral("список.txt"),
                               (line("100-000-001 10", "Первый", "2", "", "27-1 27-ГД") + "\n" +
                                line("100-000-002 11", "Второй", "2", "участок \"б\"", "27-ПД") + "\n\n" +
                                line("100-000-003 12", "Третий", "9", "", "27-1") + "\n" +
                                line("100-000-004 13", "Четвертый", "", "", "27-2") + "\n")
                                   .toUtf8());
    // The file's periods are in 2024; --year 2023 moves them into 2023, as the expected
    // 01.01.2023-31.03.2023 shows.
    const QStringList base{QStringLiteral("import-names"), id, QStringLiteral("--text"), file, QStringLiteral("--year"),
                           QStringLiteral("2023")};
    r = runCli(home.path(), base);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Строка 4: 100-000-003 12 Третий, подразделение \"9\", участок \"\"\n"
                                           "Строка 5: 100-000-004 13 Четвертый, подразделение \"\", участок \"\"\n"
                                           "Поименный список не загружен")),
             qPrintable(r.err));
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dumpBefore);

    // --rest 2 with --section sends the rows that match nothing into subdivision 2, section
    // Участок «Б», so the same file now loads with exit 0 and nothing on standard error.
    r = runCli(home.path(), base + QStringList{QStringLiteral("--rest"), QStringLiteral("2"),
                                               QStringLiteral("--section"), QStringLiteral("Участок \"Б\"")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Работник 100-000-001 10 Первый, период работы 01.01.2023-31.03.2023 "
                                           "загружен")),
             qPrintable(r.out));
    const QString dump = runCli(home.path(), {QStringLiteral("dump"), id}).out;
    QVERIFY(
        nameList(dump, "2", "").contains(QStringLiteral("100-000-001 10 Первый: 01.01.2023-31.03.2023 27-1,27-ГД 3")));
    const QStringList section = nameList(dump, "2", QStringLiteral("Участок \"Б\""));
    // Второй reaches the section despite the file's lower-case letters, and Третий and Четвертый
    // arrive there through --rest.
    for (const char *e :
         {"100-000-002 11 Второй: 01.01.2023-31.03.2023 27-ПД 3", "100-000-003 12 Третий: 01.01.2023-31.03.2023 27-1 3",
          "100-000-004 13 Четвертый: 01.01.2023-31.03.2023 27-2 3"})
        QVERIFY2(section.contains(QString::fromUtf8(e)), qPrintable(section.join('\n')));

    // A file with a line out of the layout loads nothing, even where the rows before fit.
    const QString broken =
        write(dir.path(), QStringLiteral("плохой.txt"),
              (line("100-000-005 14", "Пятый", "2", "", "27-1") + "\n123-456-78901,a,b,c,d,e,f\n").toUtf8());
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("--text"), broken,
                             QStringLiteral("--year"), QStringLiteral("2023")});
    // The bad line is the file's second. Пятый fits the layout but is not stored either, because
    // the dump must equal the one taken after the successful import.
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("строка 2: 123-456-78901,a,b,c,d,e,f")));
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dump);
    // --section without --rest, and --rest without --text, are mistakes of usage.
    QCOMPARE(runCli(home.path(), base + QStringList{QStringLiteral("--section"), QStringLiteral("x")}).code, 2);
    // Here --rest is given with no --text option at all, which is refused as usage with 2.
    QCOMPARE(runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--rest"),
                                  QStringLiteral("2"), QStringLiteral("--year"), QStringLiteral("2023"), file})
                 .code,
             2);
}

void TestCliTextNames::copyNames()
{
    QTemporaryDir home, dir;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    const QString from = r.out.trimmed();
    // A second list: the next year, with an empty subdivision 7.
    QFile src(QStringLiteral(SOMRAT_FIXTURES "/list-store.json"));
    QVERIFY(src.open(QIODevice::ReadOnly));
    QJsonObject org = QJsonDocument::fromJson(src.readAll()).object();
    org[QStringLiteral("year")] = QStringLiteral("2025");
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    QJsonObject empty = subdivs.first().toObject();
    empty[QStringLiteral("num")] = QStringLiteral("7");
    empty[QStringLiteral("empl")] = QJsonArray();
    subdivs.append(empty);
    org[QStringLiteral("subdiv")] = subdivs;
    r = runCli(home.path(), {QStringLiteral("load-json"),
                             write(dir.path(), QStringLiteral("next.json"), QJsonDocument(org).toJson())});
    QCOMPARE(r.code, 0);
    const QString to = r.out.trimmed();
    QVERIFY(to != from);
    const QStringList source = nameList(runCli(home.path(), {QStringLiteral("dump"), from}).out, "2", "");
    // Subdivision 2 without a section holds two employees in the source list; this is the baseline
    // for the copies below.
    QCOMPARE(source.size(), 2);

    // An empty subdivision has nothing to give.
    r = runCli(home.path(), {QStringLiteral("copy-names"), to, QStringLiteral("7"), from, QStringLiteral("2")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Нечего загружать!\n"));

    const QStringList args{QStringLiteral("copy-names"), from, QStringLiteral("2"), to, QStringLiteral("7")};
    r = runCli(home.path(), args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Two employees, none already in the target subdivision, three periods in all.
    QCOMPARE(r.out, QStringLiteral("Работников: 2 (из них уже были в подразделении: 0), периодов работы: 3\n"));
    // The copied name list must match the source line for line, periods and codes included.
    QCOMPARE(nameList(runCli(home.path(), {QStringLiteral("dump"), to}).out, "7", ""), source);
    // Twice: the same employees, every period again.
    r = runCli(home.path(), args);
    // Employees already present are matched rather than added twice, so both are reported as
    // present, yet all three periods are copied again.
    QCOMPARE(r.out, QStringLiteral("Работников: 2 (из них уже были в подразделении: 2), периодов работы: 3\n"));
    const QStringList twice = nameList(runCli(home.path(), {QStringLiteral("dump"), to}).out, "7", "");
    QCOMPARE(twice.size(), 2);
    // An employee line with p periods holds p-1 separators, so 6 periods over 2 lines give 6-2 = 4
    // semicolons.
    QCOMPARE(twice.join(QString()).count(QLatin1Char(';')), 4); // 6 periods of 2 employees

    // The subdivision with a section, into the same list.
    r = runCli(home.path(), {QStringLiteral("copy-names"), from, QStringLiteral("2"), from, QStringLiteral("2"),
                             QStringLiteral("--from-section"), QStringLiteral("Участок \"Б\"")});
    QCOMPARE(r.code, 0);
    QVERIFY(nameList(runCli(home.path(), {QStringLiteral("dump"), from}).out, "2", "").filter("Яковлев").size() == 1);

    // An unknown source subdivision (9) or target key (999) fails with 1; a missing target
    // subdivision is a usage error, 2.
    QCOMPARE(
        runCli(home.path(), {QStringLiteral("copy-names"), from, QStringLiteral("9"), to, QStringLiteral("7")}).code,
        1);
    QCOMPARE(runCli(home.path(), {QStringLiteral("copy-names"), from, QStringLiteral("2"), QStringLiteral("999"),
                                  QStringLiteral("7")})
                 .code,
             1);
    QCOMPARE(runCli(home.path(), {QStringLiteral("copy-names"), from, QStringLiteral("2"), to}).code, 2);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliTextNames)
#include "tst_cli_textnames.moc"
