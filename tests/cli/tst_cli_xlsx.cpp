/*
 * Tests the workbook export and the table import of the command-line program. Most tests store the
 * fixture in one home folder, export it with export-xlsx, and import the workbook or a CSV file
 * with import-names into a second home loaded from emptiedFixture. They then compare the two dumps
 * through nameLists. Other tests check the workbook with an outside reader, and check that a bad
 * row or a control character loads nothing. They also check that staff-table rows take their
 * position's data, and that outputs named like the program's own files are refused with 2. The
 * last test checks that an old partial export file is removed when the program next runs.
 */
#include "clirun.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(SOMRAT_FIXTURES "/xlsx-roundtrip.json");

// The open result is not checked; an unreadable file parses to an empty object.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The path is returned whether or not the write happened, so callers can pass it straight to a
    // command.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The fixture with every name list emptied.
QString emptiedFixture(const QTemporaryDir &dir)
{
    // Every subdivision is kept and only its empl array is replaced, so an import into this list
    // finds the same subdivisions as the source.
    QJsonObject org = readJson(kFixture);
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    // auto&& binds to the array's element reference, so assigning to v writes the changed
    // subdivision back into subdivs.
    for (auto &&v : subdivs) {
        QJsonObject s = v.toObject();
        s.insert(QStringLiteral("empl"), QJsonArray());
        v = s;
    }
    org.insert(QStringLiteral("subdiv"), subdivs);
    return writeFile(dir.filePath(QStringLiteral("empty.json")), QJsonDocument(org).toJson());
}

// Every stored field of the employees and their periods, without the keys, by subdivision; the
// employees in insurance-number order (the order of loading is not the list's order).
QStringList nameLists(const QString &dumpText)
{
    QStringList r;
    const QJsonObject org = QJsonDocument::fromJson(dumpText.toUtf8()).object();
    for (const QJsonValue &sv : org.value(QStringLiteral("subdiv")).toArray()) {
        const QJsonObject s = sv.toObject();
        QStringList employees;
        for (const QJsonValue &ev : s.value(QStringLiteral("empl")).toArray()) {
            QJsonObject e = ev.toObject();
            // The key fields empl_id, period_id and basisID are removed, so two lists loaded
            // separately compare by content alone.
            e.remove(QStringLiteral("empl_id"));
            QJsonArray periods;
            for (const QJsonValue &pv : e.value(QStringLiteral("workPeriod")).toArray()) {
                QJsonObject p = pv.toObject();
                p.remove(QStringLiteral("period_id"));
                p.remove(QStringLiteral("basisID"));
                periods.append(p);
            }
            e.insert(QStringLiteral("workPeriod"), periods);
            // Each employee becomes one compact JSON string; sorting these strings makes the
            // result independent of load order.
            employees << QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        }
        employees.sort();
        // One entry per subdivision: 'num/sectName: ' followed by its employees, one per line. A
        // subdivision with no employees ends right after ': '.
        r << s.value(QStringLiteral("num")).toString() + QLatin1Char('/') +
                 s.value(QStringLiteral("sectName")).toString() + QStringLiteral(": ") +
                 employees.join(QLatin1Char('\n'));
    }
    return r;
}

} // namespace

class TestCliXlsx : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void independentReader();
    void badRowLoadsNothing();
    void staffTableRowsTakeTheirPosition();
    void controlCharacterRefusedOnReturn();
    void programFilesKept_data();
    void programFilesKept();
    void leftPartsGoAtStart();
};

void TestCliXlsx::roundTrip_data()
{
    QTest::addColumn<QStringList>("exportArgs");
    // No extra arguments exports the whole list; the second row exports only subdivision 2,
    // section Участок «Новый».
    QTest::newRow("whole list") << QStringList();
    QTest::newRow("one subdivision") << QStringList{"--subdiv", "2", "--section", "Участок \"Новый\""};
}

// The name list written to a workbook and read back into the same list with its name lists
// emptied gives the same employees and periods, every stored field.
void TestCliXlsx::roundTrip()
{
    QFETCH(QStringList, exportArgs);
    QTemporaryDir source, target, dir;
    // Source and target are separate home folders; each holds one list, and the commands below
    // address it as key 1.
    QCOMPARE(runCliStatus(source.path(), {"load-json", kFixture}), 0);
    const QString book = dir.filePath(QStringLiteral("перечень.xlsx"));
    QString err;
    QCOMPARE(runCliStatus(source.path(), QStringList{"export-xlsx", "1", book} + exportArgs, nullptr, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(runCliStatus(target.path(), {"load-json", emptiedFixture(dir)}), 0);
    QString out;
    QCOMPARE(runCliStatus(target.path(), {"import-names", "1", "--table", book, "--year", "2024"}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Only the whole-list export must report Петрова as loaded without periods; when one
    // subdivision is exported, the second operand lets the check pass.
    QVERIFY(out.contains(QStringLiteral("Работник 123-456-789 64 Петрова загружен без периодов работы")) ||
            !exportArgs.isEmpty());

    QString before, after;
    QCOMPARE(runCliStatus(source.path(), {"dump", "1"}, &before), 0);
    QCOMPARE(runCliStatus(target.path(), {"dump", "1"}, &after), 0);
    // When one subdivision is exported, every other entry is expected empty: it is cut just after
    // 'num/sect: ', so '1/: {…}' becomes '1/: '.
    QStringList expected = nameLists(before);
    if (!exportArgs.isEmpty()) // only subdivision 2 was written
        for (QString &s : expected)
            if (!s.startsWith(QStringLiteral("2/")))
                s = s.left(s.indexOf(QLatin1Char(':')) + 2);
    QCOMPARE(nameLists(after), expected);
}

// The workbook as another program sees it: python3-openpyxl reads the cells and their kinds.
void TestCliXlsx::independentReader()
{
    QProcess probe;
    // The test is skipped unless /usr/bin/python3 runs and can import openpyxl.
    probe.start(QStringLiteral("/usr/bin/python3"), {"-c", "import openpyxl"});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP("python3-openpyxl is not installed (scripts/setup installs it)");
    QTemporaryDir home, dir;
    QCOMPARE(runCliStatus(home.path(), {"load-json", kFixture}), 0);
    const QString book = dir.filePath(QStringLiteral("перечень.xlsx"));
    QCOMPARE(runCliStatus(home.path(), {"export-xlsx", "1", book}), 0);
    // The script prints the sheet names, then for each sheet its size, frozen cell, filter range
    // and whether A1 is bold. For each row whose Ставка is 0.5 it then prints the type, date flag,
    // number format and value of six columns, found by header text.
    const QString script = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.sheetnames)
for ws in wb:
    print(ws.title, ws.max_row, ws.max_column, ws.freeze_panes, ws.auto_filter.ref, ws['A1'].font.b)
ws = wb['Поименный список']
head = [c.value for c in ws[1]]
for row in ws.iter_rows(min_row=2):
    cells = dict(zip(head, row))
    if cells['Ставка'].value == 0.5:
        for name in ('Страховой номер', 'Дата начала периода работы', 'Ставка', 'Месяцев или часов (прыжков)',
                     'Основание льготы 3', 'Фамилия'):
            c = cells[name]
            print(name, c.data_type, c.is_date, c.number_format, c.value)
)");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {"-c", script, book});
    // The script gets up to 60 seconds to finish.
    QVERIFY(py.waitForFinished(60000));
    const QString out = QString::fromUtf8(py.readAllStandardOutput());
    QCOMPARE(py.exitCode(), 0);
    // The expected lines fix the workbook layout. There are two sheets, 4×21 and 6×27, each with
    // the first row frozen and filtered and A1 bold. The insurance number is text, and the start
    // date is a real date shown as dd.mm.yyyy. Rate and months are numbers, and a surname with a
    // quote and a comma stays text.
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"['Позиции', 'Поименный список']", "Позиции 4 21 A2 A1:U4 True",
                          "Поименный список 6 27 A2 A1:AA6 True", "Страховой номер s False General 111-222-333 72",
                          "Дата начала периода работы d True dd.mm.yyyy 2024-01-01 00:00:00",
                          "Ставка n False General 0.5", "Месяцев или часов (прыжков) n False General 3",
                          "Основание льготы 3 s False General 27-ПД", "Фамилия s False General О\"Коннор, мл."}));
}

// A row that cannot be read loads nothing, and the message names the row.
void TestCliXlsx::badRowLoadsNothing()
{
    QTemporaryDir home, dir;
    QCOMPARE(runCliStatus(home.path(), {"load-json", emptiedFixture(dir)}), 0);
    const QString csv = writeFile(dir.filePath(QStringLiteral("список.csv")),
                                  QStringLiteral("Номер подразделения;СНИЛС;Фамилия;С;По;Табельный №\n"
                                                 "1;123-456-789 64;Иванов;01.01.2024;31.03.2024;17\n"
                                                 "1;111-111-111 45;Петров;01.01.2024;31.13.2024;18\n")
                                      .toUtf8());
    QString out, err;
    QCOMPARE(runCliStatus(home.path(), {"import-names", "1", "--table", csv, "--year", "2024"}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("Строка 3: Дата окончания периода работы \"31.13.2024\" не является датой")),
             qPrintable(err));
    // Besides the date error, the message names column F by its letter and header.
    QVERIFY2(err.contains(QStringLiteral("столбец F \"Табельный №\"")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Поименный список не загружен")));
    QString dump;
    QCOMPARE(runCliStatus(home.path(), {"dump", "1"}, &dump), 0);
    // Иванов's valid row is not stored either; the whole import is refused.
    QVERIFY(!dump.contains(QStringLiteral("123-456-789 64")));
    // Mapped away, the column is no longer named; the good row alone loads.
    const QString good = writeFile(dir.filePath(QStringLiteral("хороший.csv")),
                                   QStringLiteral("Номер подразделения;СНИЛС;Фамилия;С;По;Табельный №\n"
                                                  "1;123-456-789 64;Иванов;01.01.2024;31.03.2024;17\n")
                                       .toUtf8());
    // --map Примечание=F gives column F to the comment field, so the same row loads with exit 0,
    // nothing on standard error, and comment "17".
    QCOMPARE(runCliStatus(home.path(),
                          {"import-names", "1", "--table", good, "--year", "2024", "--map", "Примечание=F"}, &out,
                          &err),
             0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(runCliStatus(home.path(), {"dump", "1"}, &dump), 0);
    QVERIFY(dump.contains(QStringLiteral("\"comment\": \"17\"")));
}

// A staff table names the position by its profession alone: its rows take the position's bases,
// list code and class, the protocol says so, and the list's check finds the bases there.
void TestCliXlsx::staffTableRowsTakeTheirPosition()
{
    QTemporaryDir home, dir;
    QCOMPARE(runCliStatus(home.path(), {"load-json", emptiedFixture(dir)}), 0);
    // The header carries Профессия instead of any code column; Сталевар matches a position in the
    // fixture, whose bases, list position, class and tariff are copied onto the row.
    const QString csv = writeFile(dir.filePath(QStringLiteral("штат.csv")),
                                  QStringLiteral("Номер подразделения;СНИЛС;Фамилия;Имя;Отчество;С;По;Профессия\n"
                                                 "1;111-222-333 72;Орлов;Иван;Ильич;01.01.2024;31.03.2024;Сталевар\n")
                                      .toUtf8());
    QString out, err;
    QCOMPARE(runCliStatus(home.path(), {"import-names", "1", "--table", csv, "--year", "2024"}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("загружен, из позиции \"Сталевар\" взяты основания льготы 27-1, 27-ГД, "
                                         "27-ПД, позиция по списку 1010100а, класс УТ В3.2, доп. тариф ДТ")),
             qPrintable(out));
    // The exit code of check is not tested; only the absence of the two warnings matters.
    runCliStatus(home.path(), {"check", "1"}, &out, &err);
    QVERIFY2(!out.contains(QStringLiteral("Не указано ни одно из оснований")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("отсутствует в штатном расписании")), qPrintable(out));
}

// A control character in a surname goes out as the workbook's escape and comes back as the
// character, which the name check refuses: the row is named and nothing is loaded, never
// "Сидо_x0007_ров".
void TestCliXlsx::controlCharacterRefusedOnReturn()
{
    QTemporaryDir source, target, dir;
    QJsonObject org = readJson(kFixture);
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    // A bell character, U+0007, is put inside the first employee's surname, and that employee's
    // number is kept so the target list can be searched for it.
    QJsonObject sub = subdivs[0].toObject();
    QJsonArray empl = sub.value(QStringLiteral("empl")).toArray();
    QJsonObject e = empl[0].toObject();
    const QString number = e.value(QStringLiteral("num")).toString();
    e.insert(QStringLiteral("fam"), QStringLiteral("Сидо\u0007ров"));
    empl[0] = e;
    sub.insert(QStringLiteral("empl"), empl);
    subdivs[0] = sub;
    org.insert(QStringLiteral("subdiv"), subdivs);
    const QString json = writeFile(dir.filePath(QStringLiteral("bell.json")), QJsonDocument(org).toJson());
    QCOMPARE(runCliStatus(source.path(), {"load-json", json}), 0);
    const QString book = dir.filePath(QStringLiteral("перечень.xlsx"));
    // Export must succeed even with the control character.
    QCOMPARE(runCliStatus(source.path(), {"export-xlsx", "1", book}), 0);
    QCOMPARE(runCliStatus(target.path(), {"load-json", emptiedFixture(dir)}), 0);
    QString out, err;
    QCOMPARE(runCliStatus(target.path(), {"import-names", "1", "--table", book, "--year", "2024"}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral(": поле «Фамилия»: Управляющий символ с кодом U+0007 нельзя записать в файл "
                                         "Перечня")),
             qPrintable(err));
    // MultilineOption lets ^ match at any line start in err, so the field message must open a line
    // with its row number.
    QVERIFY2(err.contains(QRegularExpression(QStringLiteral("^Строка \\d+: поле «Фамилия»"),
                                             QRegularExpression::MultilineOption)),
             qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Поименный список не загружен")));
    QString dump;
    QCOMPARE(runCliStatus(target.path(), {"dump", "1"}, &dump), 0);
    // Neither the escaped form nor the employee's number may reach the target list.
    QVERIFY(!dump.contains(QStringLiteral("_x0007_")));
    QVERIFY(!dump.contains(number));
}

void TestCliXlsx::programFilesKept_data()
{
    QTest::addColumn<QStringList>("args"); // HOME stands for the program folder
    QTest::addColumn<QString>("kept");     // the file that must stay, in the program folder
    QTest::addColumn<QString>("message");
    // Each row gives the arguments, the file that must survive, and part of the refusal. Wrong
    // extensions are refused with the list of accepted ones. An .html path inside templates is
    // refused as the program's own file even though its extension fits.
    QTest::newRow("workbook over the database") << QStringList{"export-xlsx", "1", "HOME/source.db"} << "source.db"
                                                << "должно оканчиваться на .xlsx";
    QTest::newRow("workbook over the settings") << QStringList{"export-xlsx", "1", "HOME/list.ini"} << "list.ini"
                                                << "должно оканчиваться на .xlsx";
    QTest::newRow("report over the database")
        << QStringList{"report", "list", "1", "-o", "HOME/source.db"} << "source.db"
        << "должно оканчиваться на .pdf, .odt, .html, .htm";
    QTest::newRow("report over a template")
        << QStringList{"report", "list", "1", "-o", "HOME/templates/list.html"} << "templates/list.html"
        << "это файл самой программы";
}

// An output given the name of one of the program's files is refused before anything is written:
// the file stays, and the program still starts on it.
void TestCliXlsx::programFilesKept()
{
    QFETCH(QStringList, args);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    QTemporaryDir home;
    QCOMPARE(runCliStatus(home.path(), {"load-json", kFixture}), 0);
    const QString keptPath = QDir(home.path()).filePath(kept);
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("templates")));
    // A kept file that does not exist yet is created with placeholder content, so there are bytes
    // to compare afterwards.
    if (!QFileInfo::exists(keptPath))
        writeFile(keptPath, "<html>шаблон</html>");
    QFile before(keptPath);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    for (QString &a : args)
        a.replace(QStringLiteral("HOME"), home.path());
    QString out, err;
    // The command must fail with 2 and the expected message, and the file's bytes must be
    // unchanged.
    QCOMPARE(runCliStatus(home.path(), args, &out, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    QFile after(keptPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    // lists must still succeed and print something from the same folder after the refusal.
    QCOMPARE(runCliStatus(home.path(), {"lists"}, &out), 0);
    QVERIFY(!out.isEmpty());
}

// A part an interrupted export left in the program folder goes at the next start.
void TestCliXlsx::leftPartsGoAtStart()
{
    QTemporaryDir home;
    // Named like a hidden partial export: a dot, the workbook name, then .part- and a suffix,
    // placed directly in the home folder.
    const QString part = QDir(home.path()).filePath(QStringLiteral(".Перечень.xlsx.part-0badf00d"));
    {
        QFile f(part);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half a workbook");
        QVERIFY(f.flush());
        // The file is dated 600 seconds in the past, so it is not one written just before the
        // program starts.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
    }
    // lists alone is enough to start the program; afterwards the partial file must be gone.
    QCOMPARE(runCliStatus(home.path(), {"lists"}), 0);
    QVERIFY(!QFileInfo::exists(part));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliXlsx)
#include "tst_cli_xlsx.moc"
