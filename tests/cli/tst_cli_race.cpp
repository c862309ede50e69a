// Two programs storing one new list at the same moment: exactly one stores it, the other finds it
// stored, for each command that stores a new list. On a PostgreSQL server (pg_tst_cli_race) the
// test holds a table the programs read just before they look the list up until both wait for it,
// so that both look at the same moment in every round; on the file they start together.
#include "clirun.h"
#include "db/dbtesthome.h"

#include "db/database.h"
#include "heldwrite.h"
#include "model/periods.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <array>
#include <memory>

namespace {

constexpr int kRounds = 4;

struct Finished {
    int code = -1;
    QStringList out; // lines
    QString err;
};

// Holds a table on the server until the programs stand in line for it; nothing on the file. The
// table is one the programs read just before they look the list up.
class Gate {
public:
    explicit Gate(const QString &table) : fServer(isServerDb())
    {
        if (!fServer)
            return;
        execDdl(QStringLiteral("BEGIN"));
        execDdl(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
    }
    ~Gate() { open(); }
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    // True when `count` programs of this database wait for a lock (within half a minute).
    bool waitForWaiting(int count)
    {
        if (!fServer)
            return true;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const int waiting =
                dbScalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND database = "
                                        "(SELECT oid FROM pg_database WHERE datname = current_database())"))
                    .toInt();
            if (waiting >= count)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void open()
    {
        if (fServer && !fOpen)
            execDdl(QStringLiteral("COMMIT"));
        fOpen = true;
    }

private:
    bool fServer;
    bool fOpen = false;
};

// Starts two commands at once and collects both runs once the gate is open.
std::array<Finished, 2> race(const QString &home, const std::array<QStringList, 2> &args, const QString &gateTable)
{
    Gate gate(gateTable);
    std::array<std::unique_ptr<QProcess>, 2> runs;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i] = std::make_unique<QProcess>();
        runs[i]->start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"),
                       QStringList{QStringLiteral("--home"), home} + args[i]);
    }
    if (!gate.waitForWaiting(2))
        qWarning("the two programs did not both wait for the table");
    gate.open();
    std::array<Finished, 2> r;
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess &p = *runs[i];
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            continue;
        r[i].code = p.exitCode();
        r[i].out = consoleText(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        r[i].err = consoleText(p.readAllStandardError());
    }
    return r;
}

// The same command twice at once.
std::array<Finished, 2> race(const QString &home, const QStringList &args, const QString &gateTable)
{
    return race(home, {args, args}, gateTable);
}

int storedLists(const QString &regNum, int year, int period)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM List WHERE regNum=? AND lstYear=? AND lstPeriod=?"),
                    {regNum, year, period})
        .toInt();
}

QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture with another registration number, written into the program folder.
QString withRegNum(const DbTestHome &home, const char *name, const QByteArray &from, const QString &to)
{
    QByteArray bytes = fixture(name);
    bytes.replace(from, to.toUtf8());
    const QString path = home.file(to + QLatin1Char('-') + QLatin1String(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

QString write(const DbTestHome &home, const char *name, const QByteArray &bytes)
{
    const QString path = home.file(QString::fromUtf8(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

QString describe(const std::array<Finished, 2> &r)
{
    QString s;
    for (const Finished &f : r)
        s += QStringLiteral("[exit %1] %2 | %3\n").arg(f.code).arg(f.out.join(QLatin1Char('/')), f.err);
    return s;
}

} // namespace

class TestCliRace : public QObject {
    Q_OBJECT
private slots:
    void loadJsonStoresOnce_data();
    void loadJsonStoresOnce();
    void importListStoresOnce();
    void rolloverStoresOnce();
    void importNamesFindsHeldEmployee_data();
    void importNamesFindsHeldEmployee();
};

void TestCliRace::loadJsonStoresOnce_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("one file") << false;
    // The second file writes the number in full-width digits: the same organisation.
    QTest::newRow("number in full-width digits") << true;
}

// The second run finds the list the first stored, says so and prints its key.
void TestCliRace::loadJsonStoresOnce()
{
    QFETCH(bool, wide);
    DbTestHome home;
    TListDBModule db;
    for (int round = 0; round < kRounds; ++round) {
        const QString regNum = QStringLiteral("087-001-0009%1").arg(round, 2, 10, QLatin1Char('0'));
        const QString file = withRegNum(home, "list-store.json", "087-001-000123", regNum);
        QVERIFY(!file.isEmpty());
        QString other = file;
        if (wide) {
            QString digits = regNum;
            for (QChar &c : digits)
                if (c.isDigit())
                    c = QChar(0xFF10 + c.digitValue());
            other = withRegNum(home, "list-store.json", "087-001-000123", digits);
            QVERIFY(!other.isEmpty());
        }
        const auto r =
            race(home.dir.path(),
                 {QStringList{QStringLiteral("load-json"), file}, QStringList{QStringLiteral("load-json"), other}},
                 QStringLiteral("List"));
        QVERIFY2(r[0].code == 0 && r[1].code == 0, qPrintable(describe(r)));
        QVERIFY2(r[0].out.last() == r[1].out.last() && r[0].out.last().toInt() > 0, qPrintable(describe(r)));
        // One found the list stored: it says so on a line of its own before the key.
        const Finished &second = r[0].out.size() == 2 ? r[0] : r[1];
        const Finished &first = r[0].out.size() == 2 ? r[1] : r[0];
        QVERIFY2(first.out.size() == 1 && second.out.size() == 2, qPrintable(describe(r)));
        QCOMPARE(second.out.first(),
                 QStringLiteral("Перечень за 2024 отчетный год (полугодие) уже есть в базе данных (организация ") + regNum +
                     QStringLiteral("): из файла ничего не добавлено"));
        QCOMPARE(storedLists(regNum, 2024, 6), 1);
    }
}

// The second run gets the refusal of a list that is stored already and stores nothing.
void TestCliRace::importListStoresOnce()
{
    DbTestHome home;
    TListDBModule db;
    for (int round = 0; round < kRounds; ++round) {
        const QString regNum = QStringLiteral("034-012-0009%1").arg(round, 2, 10, QLatin1Char('0'));
        const QString file = withRegNum(home, "list-full-1251.xml", "034-012-000123", regNum);
        QVERIFY(!file.isEmpty());
        const auto r = race(home.dir.path(), {QStringLiteral("import-list"), file}, QStringLiteral("List"));
        const int stored = r[0].code == 0 ? 0 : 1;
        const Finished &refused = r[1 - stored];
        QVERIFY2(r[stored].code == 0 && r[stored].out.size() == 1 && r[stored].out.first().toInt() > 0,
                 qPrintable(describe(r)));
        QVERIFY2(refused.code == 1 && refused.out.isEmpty() &&
                     refused.err.contains(QStringLiteral("присутствует Перечень, данные о котором у Вас уже есть")),
                 qPrintable(describe(r)));
        QCOMPARE(storedLists(regNum, 2023, 6), 1);
    }
}

// The second copy into the same period is refused as it is when it comes later.
void TestCliRace::rolloverStoresOnce()
{
    DbTestHome home;
    TListDBModule db;
    const CliRun load =
        runCli(home.dir.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(load.code, 0);
    const QString key = load.out.trimmed();
    for (const int period : {3, 6, 9, 12}) {
        // The source list's card is read before the gate, its subdivisions behind it.
        const auto r =
            race(home.dir.path(), {QStringLiteral("rollover"), key, QStringLiteral("2025"), QString::number(period)},
                 QStringLiteral("Subdivision"));
        const int stored = r[0].code == 0 ? 0 : 1;
        const Finished &refused = r[1 - stored];
        QVERIFY2(r[stored].code == 0 && r[stored].out.size() == 1 && r[stored].out.first().toInt() > key.toInt(),
                 qPrintable(describe(r)));
        QVERIFY2(refused.code == 1 && refused.err == QStringLiteral("Перечень за 2025 отчетный год (") + PeriodName(period) +
                                                       QStringLiteral(") уже есть\n"),
                 qPrintable(describe(r)));
        QCOMPARE(storedLists(QStringLiteral("087-001-000123"), 2025, period), 1);
    }
}

// The employee every kind of name-list file brings, and the subdivision it goes to.
const char kRacedNumber[] = "123-456-789 64";

void TestCliRace::importNamesFindsHeldEmployee_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fund file") << "fund";
    QTest::newRow("text file") << "text";
    QTest::newRow("table") << "table";
}

// Another program is storing the employee into the subdivision (its transaction held open) when an
// import of each kind starts: the import waits for it and then finds the employee, so he is stored
// once and gets the imported period.
void TestCliRace::importNamesFindsHeldEmployee()
{
    QFETCH(QString, kind);
    DbTestHome home;
    TListDBModule db;
    const CliRun load =
        runCli(home.dir.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")});
    QCOMPARE(load.code, 0);
    const QString list = load.out.trimmed();
    const int subdivId = dbScalar(QStringLiteral("SELECT subdiv_id FROM Subdivision WHERE list_id=? AND num='2' AND "
                                                 "coalesce(sectionName, '')=''"),
                                  {list.toInt()})
                             .toInt();
    const QString number = QString::fromLatin1(kRacedNumber);
    QStringList args{QStringLiteral("import-names"), list};
    if (kind == QLatin1String("fund")) {
        const QString file = withRegNum(home, "is-efs1.xml", "400-000-000 36", number);
        args << QStringLiteral("2") << QStringLiteral("--year") << QStringLiteral("2023") << file;
    } else if (kind == QLatin1String("text")) {
        const QStringList row{number, "Ефсова",   "Анна", "Ивановна", "15.01.2023", "30.06.2023", "2", "", "27-1",
                              "",     "Сталевар", "",     "",         "6",          "",           "",  "", "",
                              "",     "",         "",     ""};
        args << QStringLiteral("--text") << write(home, "список.txt", row.join(QLatin1Char(',')).toUtf8())
             << QStringLiteral("--year") << QStringLiteral("2023");
    } else {
        const QString csv = QStringLiteral("Номер подразделения;СНИЛС;Фамилия;Имя;Отчество;С;По\n"
                                           "2;%1;Ефсова;Анна;Ивановна;15.01.2023;30.06.2023\n")
                                .arg(number);
        args << QStringLiteral("--table") << write(home, "список.csv", csv.toUtf8()) << QStringLiteral("--year")
             << QStringLiteral("2023");
    }

    HeldWrite other({{QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {subdivId}},
                     {QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot) VALUES (?, ?, 'Ефсова', "
                                     "'Анна', 'Ивановна')"),
                      {subdivId, number}}});
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    QProcess import;
    import.start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"),
                 QStringList{QStringLiteral("--home"), home.dir.path()} + args);
    const bool waited = other.finish();
    QVERIFY(import.waitForFinished(120000));
    const QString out = consoleText(import.readAllStandardOutput());
    QVERIFY2(import.exitCode() == 0, qPrintable(out + consoleText(import.readAllStandardError())));
    QVERIFY2(waited || !isServerDb(), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Работник ") + number +
                          QStringLiteral(" Ефсова, период работы 15.01.2023-30.06.2023 загружен")),
             qPrintable(out));
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=? AND num=?"), {subdivId, number})
                 .toInt(),
             1);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM WorkPeriod w JOIN Employee e ON e.empl_id = w.empl_id "
                                     "WHERE e.subdiv_id=? AND e.num=?"),
                      {subdivId, number})
                 .toInt(),
             1);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliRace)
#include "tst_cli_race.moc"
