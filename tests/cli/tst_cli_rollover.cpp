/*
 * Runs the command-line program in a temporary home folder to test two list operations: rolling a
 * stored list over into a new reporting year and period, and replacing outdated benefit-basis
 * codes. Both tests start from the same fixture. It is rewritten so that every 27-ПД reads 28-ПД,
 * then stored with load-json, which prints the key that later commands use. Each test checks exit
 * codes, standard-error messages and, through dump, the stored JSON. Each ends by repeating its
 * command, to show that a second run is refused or has nothing left to change.
 */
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
// Thin wrapper that puts the home folder first. out and err default to null, so calls that only
// check the exit code pass neither.
int cli(const QString &home, const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    return runCliStatus(home, args, out, err);
}

// The stored fixture list, with the outdated code 28-ПД where it has 27-ПД.
QString loadOutdatedFixture(const QTemporaryDir &home)
{
    // Any failure to read, write or load returns an empty string, and the callers reject that with
    // QVERIFY(!key.isEmpty()).
    QFile in(QStringLiteral(SOMRAT_FIXTURES "/list-store.json"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray json = in.readAll();
    // Replaces every occurrence in the raw UTF-8 bytes, so the code changes wherever it appears in
    // the fixture, not in one chosen field.
    json.replace("27-ПД", "28-ПД");
    QFile out(home.filePath(QStringLiteral("list.json")));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(json);
    out.close();
    QString key;
    // load-json prints the stored list's key on standard output. A nonzero exit code means there
    // is no key to return.
    if (cli(home.path(), {QStringLiteral("load-json"), out.fileName()}, &key) != 0)
        return {};
    // trimmed drops the line end printed after the key.
    return key.trimmed();
}

// Walks every subdivision's empl array and returns the first employee whose fam matches. When none
// does it returns an empty object, so a later value() lookup gives an empty array instead of
// failing.
QJsonObject employee(const QJsonObject &list, const QString &fam)
{
    for (const auto s : list.value(QStringLiteral("subdiv")).toArray())
        for (const auto e : s.toObject().value(QStringLiteral("empl")).toArray())
            if (e.toObject().value(QStringLiteral("fam")).toString() == fam)
                return e.toObject();
    return {};
}
} // namespace

class TestCliRollover : public QObject {
    Q_OBJECT
private slots:
    void rollover();
    void fixCodes();
};

void TestCliRollover::rollover()
{
    QTemporaryDir home;
    const QString key = loadOutdatedFixture(home);
    QVERIFY(!key.isEmpty());
    // Written with CRLF line ends before any rollover command runs, so every call below sees
    // useLastPosition=1 in the subdivision section.
    QFile ini(home.filePath(QStringLiteral("list.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[subdivision]\r\nuseLastPosition=1\r\n");
    ini.close();

    // The refusals of the windows: an implausible year, a missing period; nothing is stored.
    const QString badYear = QStringLiteral("Вы неверно заполнили поле отчетный год!");
    const QString noPeriod = QStringLiteral("Выберите отчетный период!");
    // Each entry must be refused with exit code 2 and its message: 0000, 2101 and the two-digit 25
    // are bad years, while 5 and год are not accepted periods.
    const struct {
        const char *year, *period;
        QString message;
    } refused[] = {{"0000", "3", badYear},
                   {"2101", "12", badYear},
                   {"25", "3", badYear},
                   {"2025", "5", noPeriod},
                   {"2025", "год", noPeriod}};
    for (const auto &r : refused) {
        QString err;
        QCOMPARE(cli(home.path(),
                     {QStringLiteral("rollover"), key, QString::fromUtf8(r.year), QString::fromUtf8(r.period)}, nullptr,
                     &err),
                 2);
        QCOMPARE(err.trimmed(), r.message);
    }
    QString lists;
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &lists), 0);
    // lists prints one line per stored list, so a single newline shows that none of the refused
    // attempts stored anything.
    QCOMPARE(lists.count(QLatin1Char('\n')), 1);
    // An unknown key such as 999 fails with 1, not with the usage code 2.
    QCOMPARE(cli(home.path(),
                 {QStringLiteral("rollover"), QStringLiteral("999"), QStringLiteral("2025"), QStringLiteral("3")}),
             1);

    QString out, err;
    QCOMPARE(
        cli(home.path(), {QStringLiteral("rollover"), key, QStringLiteral("2025"), QStringLiteral("3")}, &out, &err),
        0);
    const QString newKey = out.trimmed();
    // The new list's key must be numerically larger than the source key; on failure both outputs
    // are shown.
    QVERIFY2(newKey.toInt() > key.toInt(), qPrintable(out + err));
    QCOMPARE(cli(home.path(), {QStringLiteral("dump"), newKey}, &out), 0);
    const QJsonObject list = QJsonDocument::fromJson(out.toUtf8()).object();
    QCOMPARE(list.value(QStringLiteral("year")).toString(), QStringLiteral("2025"));
    QCOMPARE(list.value(QStringLiteral("period")).toInt(), 3);
    QCOMPARE(list.value(QStringLiteral("isProgrTotal")).toBool(), false);
    // The first period stays, moved into the quarter, with the position of the last one.
    const QJsonArray periods =
        employee(list, QStringLiteral("Д'Артаньян")).value(QStringLiteral("workPeriod")).toArray();
    QCOMPARE(periods.size(), 1);
    const QJsonObject w = periods[0].toObject();
    QCOMPARE(w.value(QStringLiteral("period")).toObject().value(QStringLiteral("fBeg")).toString(),
             QStringLiteral("01.01.2025"));
    QCOMPARE(w.value(QStringLiteral("period")).toObject().value(QStringLiteral("fEnd")).toString(),
             QStringLiteral("31.03.2025"));
    // After the rollover the second basis slot of the kept period is empty and list12 is cleared.
    QCOMPARE(w.value(QStringLiteral("basis")).toArray().at(1).toString(), QString());
    QCOMPARE(w.value(QStringLiteral("list12")).toString(), QString());

    // Rolling the same source into the same year and period again fails with 1 and prints nothing
    // on standard output. The message says a list for 2025, quarter I, already exists.
    QCOMPARE(
        cli(home.path(), {QStringLiteral("rollover"), key, QStringLiteral("2025"), QStringLiteral("3")}, &out, &err),
        1);
    QCOMPARE(err.trimmed(), QStringLiteral("Перечень за 2025 отчетный год (I квартал) уже есть"));
    QCOMPARE(out, QString());
}

void TestCliRollover::fixCodes()
{
    QTemporaryDir home;
    // Copied into the home folder next to the list before any command runs there.
    QVERIFY(QFile::copy(QStringLiteral(SOMRAT_BIN_DIR "/perech-vbzt-additional.xml"),
                        home.filePath(QStringLiteral("perech-vbzt-additional.xml"))));
    const QString key = loadOutdatedFixture(home);
    QVERIFY(!key.isEmpty());
    QString out;
    QCOMPARE(cli(home.path(), {QStringLiteral("fix-codes"), key}, &out), 0);
    // SkipEmptyParts drops the empty piece after the final newline, so the lines compare one to
    // one.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // For each subdivision there is a header line, then one indented line per replaced code (here
    // a position and an employee), or a note that the section Участок «Б» needs no update.
    QCOMPARE(lines,
             (QStringList{"Обработка подразделения (2) Литейный цех", "   Вальцовщик, код 28-ПД заменен на 27-ПД",
                          "   Д'Артаньян Шарль, код 28-ПД заменен на 27-ПД",
                          "Обработка подразделения (2) Литейный цех, Участок \"Б\"",
                          "  Нет необходимости обновления кодов оснований льгот"}));
    // A second run still succeeds, but replaces nothing, since the first run already stored 27-ПД.
    QCOMPARE(cli(home.path(), {QStringLiteral("fix-codes"), key}, &out), 0);
    QVERIFY(!out.contains(QStringLiteral("заменен")));
    // An unknown key fails with exit code 1.
    QCOMPARE(cli(home.path(), {QStringLiteral("fix-codes"), QStringLiteral("999")}), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliRollover)
#include "tst_cli_rollover.moc"
