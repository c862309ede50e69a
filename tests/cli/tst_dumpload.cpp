/*
 * Tests the console program's load-json and dump commands by running the built program as a
 * separate process on a fresh temporary program folder. Each test checks the exit code, standard
 * output and standard error, and some also count rows of the List table by opening source.db
 * directly. load-json prints the new or found list key as the last line of its output, and dump
 * takes that key. The tests compare dump's JSON with what was loaded, but only after stripping the
 * key fields that each load assigns afresh.
 */
#include "db/database.h"

#include "clirun.h"
#include "platformtest.h"
#include "testmain.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTemporaryDir>

#include <memory>
#include <QtTest>

namespace {
// Other tests replace the text 087-001-000123 in this file, so they rely on the fixture carrying
// that organisation number.
const QString kFixture = QStringLiteral(SOMRAT_FIXTURES "/list-store.json");

using Run = CliRun;

Run cli(const QString &home, const QStringList &args)
{
    // runCli gives code -1 and empty texts when the program times out or does not exit normally,
    // so a QCOMPARE on code then fails.
    return runCli(home, args);
}

// Keys are new on every load.
QJsonValue withoutKeys(const QJsonValue &v)
{
    // These fields are dropped at any depth, including objects inside arrays; the value under a
    // dropped key is discarded without being walked.
    static const QStringList keys{QStringLiteral("list_id"), QStringLiteral("subdiv_id"), QStringLiteral("position_id"),
                                  QStringLiteral("empl_id"), QStringLiteral("period_id"), QStringLiteral("off_id"),
                                  QStringLiteral("basisID")};
    if (v.isObject()) {
        QJsonObject o;
        const QJsonObject in = v.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            if (!keys.contains(it.key()))
                o.insert(it.key(), withoutKeys(it.value()));
        return o;
    }
    if (v.isArray()) {
        QJsonArray a;
        for (const auto &x : v.toArray())
            a.append(withoutKeys(x));
        return a;
    }
    return v;
}

// On a parse error this only warns. d.object() is then an empty object, as it is for a top-level
// array, so a later comparison fails instead of crashing.
QJsonValue parse(const QByteArray &text)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(text, &e);
    if (e.error != QJsonParseError::NoError)
        qWarning() << e.errorString();
    return d.object();
}

int listCount(const QString &home)
{
    DbFileConnection c(home + QStringLiteral("/source.db"), true);
    QSqlQuery q = dbExec(c.db(), QStringLiteral("SELECT count(*) FROM List"));
    // -1 when the query returns no row, which keeps it apart from a real count of 0.
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestDumpLoad : public QObject {
    Q_OBJECT
private slots:
    void loadThenDump();
    void numbersStoredInOneForm();
    void refusedFiles_data();
    void refusedFiles();
    void dumpErrors();
    void basisAfterEmptySlotIsKept();
    void writersWaitForEachOther();
    void numberInOtherDigitsIsTheSameList();
};

void TestDumpLoad::loadThenDump()
{
    QTemporaryDir home;
    const Run first = cli(home.path(), {QStringLiteral("load-json"), kFixture});
    QCOMPARE(first.code, 0);
    // The key is the only stdout line; trimmed() removes the newline, and toInt() > 0 requires a
    // positive integer.
    const QString key = first.out.trimmed();
    QVERIFY2(key.toInt() > 0, qPrintable(first.out + first.err));

    // The same file again: the stored list is found, nothing is added, and a line before its key
    // says so.
    const Run second = cli(home.path(), {QStringLiteral("load-json"), kFixture});
    QCOMPARE(second.code, 0);
    // When the list is already stored, the notice line comes first and the found key is still the
    // last line, so callers that read the last line get the key either way.
    QCOMPARE(second.out, QStringLiteral("Перечень за 2024 отчетный год (полугодие) уже есть в базе данных (организация "
                                        "087-001-000123): из файла ничего не добавлено\n") +
                             key + QLatin1Char('\n'));
    // The second load added no list.
    QCOMPARE(listCount(home.path()), 1);

    const Run dump = cli(home.path(), {QStringLiteral("dump"), key});
    QCOMPARE(dump.code, 0);
    QFile f(kFixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only the key fields may differ between the file and the dump.
    QCOMPARE(withoutKeys(parse(dump.out.toUtf8())), withoutKeys(parse(f.readAll())));
    // The quotes inside the name must come out escaped as \" and the apostrophe must be left
    // unescaped.
    QVERIFY(dump.out.contains(QStringLiteral("\"name\": \"ООО \\\"Д'Артаньян и Ко\\\"\"")));
}

// Numbers written with other separators are stored in the form every reader stores, so that the
// person is found again by the number.
void TestDumpLoad::numbersStoredInOneForm()
{
    QTemporaryDir home;
    QFile f(kFixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject list = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray subdivs = list.value(QStringLiteral("subdiv")).toArray();
    QJsonObject subdiv = subdivs.at(0).toObject();
    QJsonArray empl = subdiv.value(QStringLiteral("empl")).toArray();
    QJsonObject first = empl.at(0).toObject();
    // Spaces and a hyphen in swapped places; the dump must show the stored form 112-233-445 95.
    first.insert(QStringLiteral("num"), QStringLiteral("112 233 445-95"));
    // Qt JSON containers are values, so each changed level has to be written back into its parent,
    // up to list. Otherwise the change never reaches the written file.
    empl.replace(0, first);
    subdiv.insert(QStringLiteral("empl"), empl);
    subdivs.replace(0, subdiv);
    list.insert(QStringLiteral("subdiv"), subdivs);
    QFile out(home.filePath(QStringLiteral("other-separators.json")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(list).toJson());
    out.close();
    const Run load = cli(home.path(), {QStringLiteral("load-json"), out.fileName()});
    QCOMPARE(load.code, 0);
    const Run dump = cli(home.path(), {QStringLiteral("dump"), load.out.trimmed()});
    QVERIFY2(dump.out.contains(QStringLiteral("\"num\": \"112-233-445 95\"")), qPrintable(dump.out.left(2000)));
    QVERIFY(!dump.out.contains(QStringLiteral("112 233 445-95")));
}

void TestDumpLoad::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The message column is a substring looked for in stderr, not the whole text.
    QTest::newRow("malformed") << QByteArray(R"({"num": "087-001-000123", "year": "2024", )") << "Неверный формат JSON";
    QTest::newRow("missing period") << QByteArray(R"({"num": "087-001-000123", "year": "2024", "subdiv": [{}]})")
                                    << "Нет обязательного поля «period»";
    QTest::newRow("bad count deep inside")
        << QByteArray(R"({"num": "1", "year": "2024", "period": 6, "subdiv": [{"pos": [{}, {"total": "x"}]}]})")
        << "«subdiv[0].pos[1].total»";
    QTest::newRow("nan deep inside")
        << QByteArray(R"({"num": "1", "year": "2024", "period": 6, "subdiv": [{"pos": [{"fact": "nan"}]}]})")
        << "«subdiv[0].pos[0].fact»: «nan» не является числом";
    QTest::newRow("same subdivision twice")
        << QByteArray(R"({"num": "1", "year": "2024", "period": 6, "subdiv": [{"num": "1"}, {"num": "1"}]})")
        << "Подразделения «subdiv[0]» и «subdiv[1]» имеют один номер";
    // One closing brace too many after a complete object.
    QTest::newRow("garbage after the end") << QByteArray(R"({"num": "1", "year": "2024", "period": 6}})")
                                           << "после конца документа стоят лишние данные";
    // The registration number, after the file reads whole.
    QTest::newRow("registration number short")
        << QByteArray(R"({"num": "087-01-000123", "year": "2024", "period": 6})")
        << "поле «num» «087-01-000123»: Регистрационный номер организации должен быть в виде XXX-XXX-XXXXXX";
    // Only the start of the message is checked; the rule text is the same as in the row above.
    QTest::newRow("registration number of letters")
        << QByteArray(R"({"num": "абв-001-000123", "year": "2024", "period": 6})") << "поле «num» «абв-001-000123»";
    QTest::newRow("registration number of blanks")
        << QByteArray(R"({"num": "   -   -      ", "year": "2024", "period": 6})") << "поле «num» «   -   -      »";
}

void TestDumpLoad::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir home;
    QVERIFY(cli(home.path(), {QStringLiteral("load-json"), kFixture}).code == 0);
    const QString file = home.filePath(QStringLiteral("in.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const Run r = cli(home.path(), {QStringLiteral("load-json"), file});
    // Refused content exits with 1, whereas dumpErrors shows argument and file problems exit with
    // 2.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing is printed to stdout, so no key is reported for a refused file.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(listCount(home.path()), 1);
}

void TestDumpLoad::dumpErrors()
{
    QTemporaryDir home;
    const Run missing = cli(home.path(), {QStringLiteral("dump"), QStringLiteral("42")});
    QCOMPARE(missing.code, 1);
    // An integer key with no list behind it is exit 1 with this message.
    QVERIFY2(missing.err.contains(QStringLiteral("В базе данных нет перечня с ключом 42")), qPrintable(missing.err));
    // A key that is not a number, a missing key and a missing input file are all exit 2.
    QCOMPARE(cli(home.path(), {QStringLiteral("dump"), QStringLiteral("первый")}).code, 2);
    QCOMPARE(cli(home.path(), {QStringLiteral("dump")}).code, 2);
    QCOMPARE(cli(home.path(), {QStringLiteral("load-json"), home.filePath(QStringLiteral("нет.json"))}).code, 2);
    // A device that never ends is refused before anything is read from it (Windows has no such
    // file to name).
    if (onWindows())
        return;
    // /dev/zero is a character device. Reading it would never reach an end, so the refusal must
    // come from checking the file type.
    const Run zero = cli(home.path(), {QStringLiteral("load-json"), QStringLiteral("/dev/zero")});
    QCOMPARE(zero.code, 2);
    QVERIFY2(zero.err.contains(QStringLiteral("не является обычным файлом")), qPrintable(zero.err));
}

void TestDumpLoad::basisAfterEmptySlotIsKept()
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("in.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Empty slots come before the codes. The dump moves the codes to the front and pads to three
    // with empty strings: ["", "27-2", "X"] becomes ["27-2", "X", ""], and ["", "", "САМОЛЕТ"]
    // becomes ["САМОЛЕТ", "", ""].
    f.write(
        R"({"num": "087-001-000123", "year": "2024", "period": 6, "subdiv": [{"num": "1", "pos": [{"basis": ["", "27-2", "X"]}],
        "empl": [{"fam": "Ёлкин", "workPeriod": [{"basis": ["", "", "САМОЛЕТ"]}]}]}]})");
    f.close();
    const Run load = cli(home.path(), {QStringLiteral("load-json"), file});
    QCOMPARE(load.code, 0);
    const Run dump = cli(home.path(), {QStringLiteral("dump"), load.out.trimmed()});
    QCOMPARE(dump.code, 0);
    // Chained operator[] on QJsonValue yields an undefined value for a missing key or index, so a
    // wrong shape shows as a failed comparison.
    const QJsonObject sub = parse(dump.out.toUtf8()).toObject()[QStringLiteral("subdiv")][0].toObject();
    QCOMPARE(sub[QStringLiteral("pos")][0][QStringLiteral("basis")].toArray(),
             (QJsonArray{QStringLiteral("27-2"), QStringLiteral("X"), QString()}));
    QCOMPARE(sub[QStringLiteral("empl")][0][QStringLiteral("workPeriod")][0][QStringLiteral("basis")].toArray(),
             (QJsonArray{QStringLiteral("САМОЛЕТ"), QString(), QString()}));
}

void TestDumpLoad::writersWaitForEachOther()
{
    QTemporaryDir home;
    // A first run on the empty folder, before the test opens source.db with its own connection
    // below.
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}).code, 0);
    QFile f(kFixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray fixture = f.readAll();
    QStringList files;
    for (const char *num : {"087-001-000901", "087-001-000902", "087-001-000903"}) {
        QByteArray text = fixture;
        // Each copy gets its own organisation number so the three loads are different lists. With
        // the same number, the later loads would be found as already stored and the count would
        // stay below 3. The QVERIFY confirms the number occurs in the fixture.
        text.replace("087-001-000123", num);
        QVERIFY(text != fixture);
        files << home.filePath(QString::fromLatin1(num) + QStringLiteral(".json"));
        QFile out(files.last());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    auto start = [&](const QString &file) {
        // QProcess cannot be copied, so the lambda hands back an owning pointer.
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(SOMRAT_BIN_DIR "/somrat-cli"),
                 {QStringLiteral("--home"), home.path(), QStringLiteral("load-json"), file});
        return p;
    };

    // Another program holds the write lock: the writer waits for it instead of failing.
    {
        DbFileConnection other(home.filePath(QStringLiteral("source.db")));
        // In SQLite, BEGIN IMMEDIATE takes the write lock at once, so the spawned writer meets a
        // held lock.
        dbExec(other.db(), QStringLiteral("BEGIN IMMEDIATE"));
        auto p = start(files[0]);
        // Still running after 1.5 s shows the writer is waiting. Failing at once on the lock would
        // have finished the process and made this wait return true.
        QVERIFY(!p->waitForFinished(1500));
        // Releasing the lock must let the waiting writer complete with exit code 0.
        dbExec(other.db(), QStringLiteral("COMMIT"));
        QVERIFY(p->waitForFinished(30000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    // Two writers at once: both succeed, one after the other.
    auto a = start(files[1]);
    // Started without waiting for a, so the two loads overlap and contend for the lock.
    auto b = start(files[2]);
    for (auto *p : {a.get(), b.get()}) {
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    // One list for each of the three files.
    QCOMPARE(listCount(home.path()), 3);
}

// The registration number written in full-width digits (or with blanks around it) is the
// organisation's number: the list is found stored, not stored a second time, and keeps the number in
// plain digits.
void TestDumpLoad::numberInOtherDigitsIsTheSameList()
{
    QTemporaryDir home;
    const Run first = cli(home.path(), {QStringLiteral("load-json"), kFixture});
    QCOMPARE(first.code, 0);
    QFile f(kFixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    // The quoted organisation number gets a leading blank and full-width digits, with its ASCII
    // hyphens kept. The stored list must still be found as the same one.
    text.replace(
        "\"087-001-000123\"",
        QStringLiteral("\" \uff10\uff18\uff17-\uff10\uff10\uff11-\uff10\uff10\uff10\uff11\uff12\uff13\"").toUtf8());
    const QString wide = home.filePath(QStringLiteral("wide.json"));
    QFile out(wide);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    const Run second = cli(home.path(), {QStringLiteral("load-json"), wide});
    QCOMPARE(second.code, 0);
    QVERIFY2(second.out.startsWith(QStringLiteral("Перечень за 2024 отчетный год (полугодие) уже есть в базе данных (организация "
                                                  "087-001-000123): из файла ничего не добавлено\n")),
             qPrintable(second.out));
    // The last output line is the key printed by the first load, so the found list is the original
    // one.
    QCOMPARE(second.out.trimmed().split(QLatin1Char('\n')).last(), first.out.trimmed());
    QCOMPARE(listCount(home.path()), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestDumpLoad)
#include "tst_dumpload.moc"
