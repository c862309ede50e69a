/*
 * Tests the read-names and import-names commands on pension fund files built in code by the
 * IsFixtures helpers. initTestCase writes four files once, a СЗВ-СТАЖ, a СЗВ-КОРР, a СЗВ-ИСХ and
 * an ЕФС-1, each in its own subfolder, and every test reuses those paths. Apart from those files,
 * every test works in fresh temporary folders. read-names prints one tab-separated row per
 * privileged period and needs no database. import-names loads periods into a subdivision of a list
 * stored by load-json, and nameList reduces that list's dump to one line per employee so tests can
 * compare before and after. Failed imports are checked to leave the dump unchanged.
 */
#include "clirun.h"
#include "formats/fundfiles/isfixtures.h"
#include "testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace IsFixtures;

namespace {
// Employees of one subdivision of a dumped list: "num fam: period, period" with each period as
// begin-end post codes.
QStringList nameList(const QString &json, const QString &num, const QString &section)
{
    QStringList r;
    const QJsonObject org = QJsonDocument::fromJson(json.toUtf8()).object();
    // A subdivision is kept only if both num and sectName match. A missing sectName reads as an
    // empty string, so passing "" selects the subdivision without a section.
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
                // Empty basis entries are dropped. A period without codes therefore ends in a bare
                // space, as in "15.01.2023-30.06.2023 ", which the Ефсова checks below rely on.
                for (const QJsonValue &b : p.value(QStringLiteral("basis")).toArray())
                    if (!b.toString().isEmpty())
                        codes << b.toString();
                periods << period.value(QStringLiteral("fBeg")).toString() + QLatin1Char('-') +
                               period.value(QStringLiteral("fEnd")).toString() + QLatin1Char(' ') + codes.join(',');
            }
            // Builds lines such as "200-000-000 02 Корр: 01.01.2023-31.03.2023 27-ПД", with
            // several periods joined by ", " in dump order.
            r << e.value(QStringLiteral("num")).toString() + QLatin1Char(' ') +
                     e.value(QStringLiteral("fam")).toString() + QStringLiteral(": ") +
                     periods.join(QStringLiteral(", "));
        }
    }
    return r;
}
} // namespace

class TestCliNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readNamesPrintsRowsOfEveryKind();
    void readNamesReportsUnreadableFiles();
    void importNamesStoresAndSkipsOnSecondRun();
    void importNamesRefusals();
    void readNamesReadsExchangeFiles();
    void importNamesLoadsEfs1Of2026();
    void importNamesWithoutPrivilegedRows();
    void importNamesBatchPassesOverDocumentsWithoutPeriods();

private:
    // Owned by the test object, so the four files stay on disk until the whole test run ends and
    // every test can read them.
    QTemporaryDir files;
    // Full paths of the four shared fund files, set once in initTestCase.
    QString stazh, korr, ishod, efs;
};

void TestCliNames::initTestCase()
{
    const QDir d(files.path());
    // Makes a named subfolder and returns it. readNamesReadsExchangeFiles later reuses each file's
    // subfolder name (a to d) for its rewritten copy.
    auto sub = [&](const QString &name) {
        d.mkpath(name);
        return QDir(d.filePath(name));
    };
    // Periods run from 2024-01-01 to 2024-02-29, a leap-year February. import-names with --year
    // 2023 later turns this into 01.01.2023-28.02.2023.
    stazh = writeFile(sub("a"), pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                      pd2017(person(QStringLiteral("112-233-445 95"), QStringLiteral("Д'Артаньян"),
                                    period(Privilege{.code = "27-1", .position = "1010100а-1753б", .months = "3"}.xml(),
                                           QStringLiteral("2024-01-01"), QStringLiteral("2024-02-29")))));
    // The СЗВ-КОРР period carries a long-service code, rate 0.5, and 10 hours 30 minutes.
    // read-names prints the time as 10.5.
    korr = writeFile(
        sub("b"), pd2017Name(QStringLiteral("СЗВ-КОРР")),
        pd2017(QStringLiteral("<СЗВ-КОРР><ЗЛ><СНИЛС>200-000-000 02</СНИЛС><ФИО><{U}:Фамилия>Корр</{U}:Фамилия>"
                              "</ФИО></ЗЛ>%1</СЗВ-КОРР>")
                   .arg(period(Privilege{.longService = "27-ПД", .rate = "0.5", .hours = "10", .minutes = "30"}.xml())),
               0, QStringLiteral("0")));
    ishod = writeFile(sub("c"), pd2017Name(QStringLiteral("СЗВ-ИСХ")),
                      pd2017(QStringLiteral("<СЗВ-ИСХ><СНИЛС>300-000-000 03</СНИЛС><ФИО><{U}:Фамилия>Исх</{U}:Фамилия>"
                                            "</ФИО>%1</СЗВ-ИСХ>")
                                 .arg(period(Privilege{.code = "27-2", .terr = "СЕЛО"}.xml())),
                             3, QStringLiteral("5")));
    // The ЕФС-1 person carries 6 months, 0 days, a territorial condition and class 3.1. read-names
    // prints the class as "В3.1" and adds a birth date of 06.05.1970 from the person helper.
    efs = writeFile(
        sub("d"), efs1Name(),
        efs1(efs1Person(QStringLiteral("400-000-000 04"), QStringLiteral("Ефсова"),
                        efs1Period(EfsPrivilege{.months = "6", .days = "0", .terr = "СЕЛО", .cls = "3.1"}.xml()))));
}

void TestCliNames::readNamesPrintsRowsOfEveryKind()
{
    QTemporaryDir home;
    const CliRun r = runCli(home.path(), {QStringLiteral("read-names"), stazh, korr, ishod, efs});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One row per file. 21 tabs means each row has 22 columns, even when most of them are empty.
    QCOMPARE(lines.size(), 4);
    for (const QString &l : lines)
        QCOMPARE(l.count(QLatin1Char('\t')), 21);
    // Shows the column layout. First come the number, surname, first name, patronymic, code,
    // begin, end and position. Months and days are in columns 12 and 13, and the last column is
    // "ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ" only for this СЗВ-СТАЖ row.
    QCOMPARE(lines[0], QStringLiteral("112-233-445 95\tД'Артаньян\tИван\tПетрович\t27-1\t01.01.2024\t29.02.2024\t"
                                      "1010100а-1753б\t\t\t\t3\t0\t\t\t\t\t\t\t\t\tФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"));
    // Long-service code 27-ПД and rate 0.5 fill columns 9 and 10. Hours 10 plus minutes 30 become
    // 10.5 in column 17, and months and days default to 0.
    QCOMPARE(lines[1], QStringLiteral("200-000-000 02\tКорр\t\t\t\t01.01.2024\t31.03.2024\t\t27-ПД\t0.5\t\t0\t0\t\t\t\t"
                                      "10.5\t\t\t\t\t"));
    // The territorial condition СЕЛО lands in column 16; privilege code 27-2 is in column 5.
    QCOMPARE(lines[2], QStringLiteral("300-000-000 03\tИсх\t\t\t27-2\t01.01.2024\t31.03.2024\t\t\t\t\t0\t0\t\t\tСЕЛО\t"
                                      "\t\t\t\t\t"));
    QCOMPARE(lines[3],
             QStringLiteral("400-000-000 04\tЕфсова\tАнна\tИвановна\t\t15.01.2023\t30.06.2023\t\t\t\t\t6\t0\t\t"
                            "\tСЕЛО\t\tВ3.1\t\t06.05.1970\t\t"));
    // Nothing of the program folder is touched: reading files needs no database.
    QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("source.db"))));
}

void TestCliNames::readNamesReportsUnreadableFiles()
{
    QTemporaryDir home;
    QTemporaryDir dir;
    // A СЗВ-КОРР built with different header arguments that read-names refuses. It yields no rows,
    // and both refusal lines go to stderr.
    const QString refused = writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-КОРР")),
                                      pd2017(person("1", "Х", period(Privilege{.code = "27-1"}.xml())), 2, "1"));
    CliRun r = runCli(home.path(), {QStringLiteral("read-names"), refused});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Тип формы документа не поддерживается\n"
                                   "Данная пачка индивидуальных сведений не содержит ни одного льготника!\n"));
    // A broken file among good ones: the good rows are printed, the broken file is named.
    const QString broken = writeFile(dir.path(), efs1Name(), QByteArray("<ЭДТВН><ЗЛ></ЭДТВН>"));
    r = runCli(home.path(), {QStringLiteral("read-names"), broken, stazh});
    QCOMPARE(r.code, 1);
    // Only the stazh row is printed. The broken file came first, so reading went on past the
    // failing file.
    QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("Ошибка при чтении файла ") + QDir::toNativeSeparators(broken)),
             qPrintable(r.err));
    // read-names with no files is a wrong command line, status 2.
    QCOMPARE(runCli(home.path(), {QStringLiteral("read-names")}).code, 2);
}

void TestCliNames::importNamesStoresAndSkipsOnSecondRun()
{
    QTemporaryDir home;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    const QString id = r.out.trimmed();
    // Employees of subdivision 2 without a section, taken before the import for the count check.
    const QStringList before = nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", "");

    // --year 2023 moves the files' periods into 2023. stazh's 01.01.2024-29.02.2024 loads as
    // 01.01.2023-28.02.2023, and Ефсова's 2023 dates stay as they are.
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), stazh, korr, ishod, efs});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Подразделение (2) Литейный цех\n"
                                   "Работник 112-233-445 95 Д'Артаньян, период работы 01.01.2023-28.02.2023 загружен\n"
                                   // The stored employee of that number is "Д'Артаньян Шарль".
                                   "- [Предупреждение] Страховой номер 112-233-445 95 в файле указан для "
                                   "\"Д'Артаньян Иван Петрович\", а в подразделении он у работника \"Д'Артаньян "
                                   "Шарль\": период отнесен к этому работнику, проверьте страховой номер\n"
                                   "Работник 200-000-000 02 Корр, период работы 01.01.2023-31.03.2023 загружен\n"
                                   "Работник 300-000-000 03 Исх, период работы 01.01.2023-31.03.2023 загружен\n"
                                   "Работник 400-000-000 04 Ефсова, период работы 15.01.2023-30.06.2023 загружен\n"));
    const QStringList after = nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", "");
    // Only three employees are added. Д'Артаньян matches the stored employee by number, so only
    // Корр, Исх and Ефсова are new.
    QCOMPARE(after.size(), before.size() + 3);
    // The stored employee keeps its card and gets the new period.
    const QString dArtagnan = after.filter(QStringLiteral("112-233-445 95 Д'Артаньян:")).value(0);
    // The imported 2023 period comes first, followed by the 2024 period the employee already had
    // in list-store.json.
    QVERIFY2(dArtagnan.contains(QStringLiteral(": 01.01.2023-28.02.2023 27-1, 01.01.2024-31.03.2024")),
             qPrintable(dArtagnan));
    QVERIFY(after.contains(QStringLiteral("200-000-000 02 Корр: 01.01.2023-31.03.2023 27-ПД")));
    QVERIFY(after.contains(QStringLiteral("300-000-000 03 Исх: 01.01.2023-31.03.2023 27-2")));
    QVERIFY(after.contains(QStringLiteral("400-000-000 04 Ефсова: 15.01.2023-30.06.2023 ")));

    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), stazh, korr, ishod, efs});
    QCOMPARE(r.code, 0);
    // Repeating the same run skips all four periods as already present, loads nothing, and leaves
    // the dump equal to after.
    QCOMPARE(r.out.count(QStringLiteral("пропущен, так как подобные данные в подразделении уже есть")), 4);
    QVERIFY(!r.out.contains(QStringLiteral("загружен")));
    QCOMPARE(nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", ""), after);

    // The subdivision with a section is told apart by it.
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--section"),
                             QStringLiteral("Участок \"Б\""), QStringLiteral("--year"), QStringLiteral("2023"), efs});
    QCOMPARE(r.code, 0);
    QVERIFY(nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", "Участок \"Б\"")
                .contains(QStringLiteral("400-000-000 04 Ефсова: 15.01.2023-30.06.2023 ")));
}

void TestCliNames::importNamesRefusals()
{
    QTemporaryDir home;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    const QString id = r.out.trimmed();
    QTemporaryDir dir;
    // Writes the rate with a decimal comma, which import-names rejects as not a number.
    const QString commaRate = writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                                        pd2017(person(QStringLiteral("500-000-000 05"), QStringLiteral("Запятая"),
                                                      period(Privilege{.longService = "27-ГД", .rate = "0,5"}.xml()))));
    const QString dumpBefore = runCli(home.path(), {QStringLiteral("dump"), id}).out;

    // A rate written with a comma: nothing of the load stays.
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), stazh, commaRate});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(QStringLiteral("- Работник 500-000-000 05 Запятая, период работы 01.01.2023-31.03.2023: "
                                           "Ставка: \"0,5\" не является числом")),
             qPrintable(r.out));
    // stazh was listed first and is valid, yet its period is not kept either: the dump equals
    // dumpBefore.
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dumpBefore);

    // Each case gives the arguments after import-names and the expected status. 1 means a
    // subdivision, list or file that is not found; 2 means a malformed command line.
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{id, "9", "--year", "2023", stazh}, 1},                   // no such subdivision
        {{"999", "2", "--year", "2023", stazh}, 1},                // no such list
        {{id, "2", "--year", "23", stazh}, 2},                     // year of two digits
        {{id, "2", stazh}, 2},                                     // no year
        {{id, "2", "--year", "2023"}, 2},                          // no file
        {{id, "2", "--year", "2023", "--sect", "x", stazh}, 2},    // unknown option
        {{id, "2", "--year", "2023", dir.filePath("нет.xml")}, 1}, // missing file
    };
    for (const auto &c : cases) {
        r = runCli(home.path(), QStringList{QStringLiteral("import-names")} + c.args);
        // On failure, shows the arguments, the status received and stderr.
        QVERIFY2(r.code == c.code, qPrintable(c.args.join(' ') + " -> " + QString::number(r.code) + " " + r.err));
    }
    // None of the refused cases changed the stored list.
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dumpBefore);
}

void TestCliNames::readNamesReadsExchangeFiles()
{
    // Each file rewritten as the fund writes it today, under its exchange name: the same rows.
    QTemporaryDir home, dir;
    // Places each rewritten file in a subfolder named like its source's subfolder (a to d) under
    // dir.
    auto rewrite = [&](const QString &path, const QString &name, const QByteArray &bytes) {
        const QString sub = QFileInfo(path).dir().dirName();
        QDir(dir.path()).mkpath(sub);
        return writeFile(QDir(dir.filePath(sub)), name, bytes);
    };
    // Returns empty bytes if the source cannot be opened.
    auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Wraps each of the four files with the exchange helpers under a new exchange name, using both
    // the ПФР and СФР forms.
    const QStringList exchange{
        rewrite(stazh, exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"),
                pd2017Exchange(bytes(stazh), "ЭДПФР", "СЗВ-СТАЖ")),
        rewrite(korr, exchangeName("СФР", "0870010001", "СЗВ-КОРР"), pd2017Exchange(bytes(korr), "ЭДСФР", "СЗВ-КОРР")),
        rewrite(ishod, exchangeName("СФР", "087001000123", "СЗВ-ИСХ"), pd2017Exchange(bytes(ishod), "ЭДСФР", "СЗВ-ИСХ")),
        rewrite(efs, exchangeName("СФР", "0870010001", "ЕФС-1"), efs1Exchange(bytes(efs), "ЭДСФР", EfsRevision::Y2026)),
    };
    // The rows read from the plain files, which the exchange files must reproduce exactly.
    const CliRun expected = runCli(home.path(), {QStringLiteral("read-names"), stazh, korr, ishod, efs});
    const CliRun r = runCli(home.path(), QStringList{QStringLiteral("read-names")} + exchange);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.count(QLatin1Char('\n')), 4);
    QCOMPARE(r.out, expected.out);
    // The 2024 revision of ЕФС-1 as well.
    const QString efs2024 = rewrite(efs, exchangeName("ПФР", "087001000123", "ЕФС-1"),
                                    efs1Exchange(bytes(efs), "ЭДПФР", EfsRevision::Y2024));
    QCOMPARE(runCli(home.path(), {QStringLiteral("read-names"), efs2024}).out,
             runCli(home.path(), {QStringLiteral("read-names"), efs}).out);
}

void TestCliNames::importNamesLoadsEfs1Of2026()
{
    QTemporaryDir home, dir;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    const QString id = r.out.trimmed();
    using P = EfsPrivilege;
    // One person with two ЕФС-1 periods. The first keeps the helper's dates,
    // 15.01.2023-30.06.2023; the second is given 01.07.2023-31.12.2023.
    const QString file = writeFile(
        dir.path(), exchangeName("СФР", "0870010001", "ЕФС-1"),
        efs1Exchange(
            efs1(efs1Person(QStringLiteral("600-000-000 06"), QStringLiteral("Новикова"),
                            efs1Period(P{.code = "27-1", .position = "1010100а", .months = "5", .days = "3", .cls = "3.2"}
                                           .xml()) +
                                efs1Period(P{.code = "27-2", .months = "6", .days = "0", .terr = "СЕЛО", .cls = "4"}.xml(),
                                           QStringLiteral("2023-07-01"), QStringLiteral("2023-12-31")))),
            "ЭДСФР", EfsRevision::Y2026));
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // One "загружен" line per period; both periods go to the same employee.
    QCOMPARE(r.out, QStringLiteral("Подразделение (2) Литейный цех\n"
                                   "Работник 600-000-000 06 Новикова, период работы 15.01.2023-30.06.2023 загружен\n"
                                   "Работник 600-000-000 06 Новикова, период работы 01.07.2023-31.12.2023 загружен\n"));
    // The stored periods with their counts, class and territorial condition.
    const QJsonObject org = QJsonDocument::fromJson(runCli(home.path(), {QStringLiteral("dump"), id}).out.toUtf8()).object();
    // Each stored period is joined with '|' in this order: begin, end, list12, factMH, factDM,
    // utClass, dopTariff, TerrCond, stag. The counts go through toVariant so that numeric JSON
    // values also turn into text.
    QStringList periods;
    for (const QJsonValue &sv : org.value(QStringLiteral("subdiv")).toArray())
        for (const QJsonValue &ev : sv.toObject().value(QStringLiteral("empl")).toArray()) {
            const QJsonObject e = ev.toObject();
            if (e.value(QStringLiteral("num")).toString() != QStringLiteral("600-000-000 06"))
                continue;
            QCOMPARE(e.value(QStringLiteral("birthDate")).toString(), QStringLiteral("06.05.1970"));
            for (const QJsonValue &pv : e.value(QStringLiteral("workPeriod")).toArray()) {
                const QJsonObject p = pv.toObject();
                const QJsonObject period = p.value(QStringLiteral("period")).toObject();
                periods << QStringList{period.value(QStringLiteral("fBeg")).toString(),
                                       period.value(QStringLiteral("fEnd")).toString(),
                                       p.value(QStringLiteral("list12")).toString(),
                                       p.value(QStringLiteral("factMH")).toVariant().toString(),
                                       p.value(QStringLiteral("factDM")).toVariant().toString(),
                                       p.value(QStringLiteral("utClass")).toString(),
                                       p.value(QStringLiteral("dopTariff")).toString(),
                                       p.value(QStringLiteral("TerrCond")).toString(),
                                       p.value(QStringLiteral("stag")).toString()}
                               .join(QLatin1Char('|'));
            }
        }
    // Position 1010100а lands in list12, and months 5 with days 3 give 5|3. Class 3.2 becomes В3.2
    // and class 4 becomes О4. Days 0 leave factDM empty, СЕЛО fills TerrCond, and both periods get
    // ДТ.
    QCOMPARE(periods, (QStringList{"15.01.2023|30.06.2023|1010100а|5|3|В3.2|ДТ||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ",
                                   "01.07.2023|31.12.2023||6||О4|ДТ|СЕЛО|ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"}));
}

void TestCliNames::importNamesWithoutPrivilegedRows()
{
    QTemporaryDir home, dir;
    const QString id =
        runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")}).out.trimmed();
    const QString dumpBefore = runCli(home.path(), {QStringLiteral("dump"), id}).out;
    // A period without privileges gives no row: the message, status 1, nothing loaded, as in the window.
    const QString none = writeFile(dir.path(), exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"),
                                   pd2017Exchange(pd2017(person(QStringLiteral("700-000-000 07"), QStringLiteral("Без"),
                                                                period(QString()))),
                                                  "ЭДПФР", "СЗВ-СТАЖ"));
    const CliRun r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"),
                                          QStringLiteral("--year"), QStringLiteral("2023"), none});
    // The refusal comes on stderr with status 1 and no stdout, and the dump stays as it was.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("Данная пачка индивидуальных сведений не содержит ни одного льготника!\n"));
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dumpBefore);
}

// A folder of a year's fund files: a monthly staff report among them is named and passed over, the
// person written with another separator joins the stored one, and a broken file loads nothing.
void TestCliNames::importNamesBatchPassesOverDocumentsWithoutPeriods()
{
    QTemporaryDir home, dir;
    CliRun r = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(r.code, 0);
    const QString id = r.out.trimmed();
    const QStringList before = nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", "");
    QFile f(stazh);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The stored "Д'Артаньян Шарль" has 112-233-445 95.
    const QString otherSeparator =
        writeFile(QDir(dir.path()), exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"),
                  pd2017Exchange(f.readAll().replace("112-233-445 95", "112 233 445-95"), "ЭДПФР", "СЗВ-СТАЖ"));
    // A СЗВ-М document with no work periods, which import-names skips with a note.
    const QString szvm = writeFile(QDir(dir.path()), exchangeName("ПФР", "087001000123", "СЗВ-М"),
                                   QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ЭДПФР "
                                                  "xmlns=\"http://пф.рф/СЗВ-М/2017-01-01\"><СЗВ-М/></ЭДПФР>\n")
                                       .toUtf8());
    // Unterminated XML that cannot be parsed.
    const QString broken = writeFile(QDir(dir.path()), QStringLiteral("обрыв.xml"), QByteArray("<ЭДПФР><СЗВ-СТАЖ>"));

    const QString dumpBefore = runCli(home.path(), {QStringLiteral("dump"), id}).out;
    // The broken file makes the whole run fail with status 1. stderr names the file with "не
    // загружен", and the good file's period is not kept either.
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), szvm, otherSeparator, broken});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QDir::toNativeSeparators(broken)) && r.err.contains(QStringLiteral("не загружен")),
             qPrintable(r.err));
    QCOMPARE(runCli(home.path(), {QStringLiteral("dump"), id}).out, dumpBefore);

    // Without the broken file the run succeeds. Its output starts with the skipped СЗВ-М note, in
    // the order the files were given.
    r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("2"), QStringLiteral("--year"),
                             QStringLiteral("2023"), szvm, otherSeparator});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Файл ") + QDir::toNativeSeparators(szvm) +
                              QStringLiteral(" пропущен: документ СЗВ-М не содержит периодов работы отчетного "
                                             "периода\n")),
             qPrintable(r.out));
    // The loaded line shows the number in its stored dash form, not as the file wrote it.
    QVERIFY2(r.out.contains(QStringLiteral("Работник 112-233-445 95 Д'Артаньян, период работы 01.01.2023-28.02.2023 "
                                           "загружен")),
             qPrintable(r.out));
    const QStringList after = nameList(runCli(home.path(), {QStringLiteral("dump"), id}).out, "2", "");
    // No second person: the period went to the stored one.
    QCOMPARE(after.size(), before.size());
    QVERIFY(after.filter(QStringLiteral("112-233-445 95 Д'Артаньян: ")).value(0).contains(
        QStringLiteral("01.01.2023-28.02.2023 27-1")));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliNames)
#include "tst_cli_names.moc"
