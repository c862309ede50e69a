/*
 * Tests the JSON form of a list. It covers reading a fixture file and writing it back unchanged,
 * the JSON value kinds of written fields, and lenient reading of hand-made input. It also covers
 * the messages for refused input. fromText parses bytes, fromJson parses an object, and toJson and
 * toText write. A refusal comes as a SomratError whose message must contain the expected text. No
 * database is used.
 */
#include "app/error.h"
#include "db/listjson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
QByteArray fixture()
{
    // The fixture lies in the directory named by SOMRAT_FIXTURES; a missing file stops the whole
    // run through qFatal rather than failing one test.
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/list-store.json"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture list-store.json");
    return f.readAll();
}

// Valid num, year and period with the closing brace left off. Rows append further members and the
// brace; left(size - 1) also drops the trailing 6, so that a text can take its place.
const QByteArray kHead = R"({"num": "087-001-000123", "year": "2024", "period": 6)";
} // namespace

class TestListJson : public QObject {
    Q_OBJECT
private slots:
    void roundTripIgnoresKeys();
    void valueKinds();
    void refused_data();
    void refused();
};

void TestListJson::roundTripIgnoresKeys()
{
    const TTheList org = ListJson::fromText(fixture());
    // Database keys are not taken from the file: every key, down to the basis slots, reads as -1.
    QCOMPARE(org.list_id, -1);
    QCOMPARE(org.dir->off_id, -1);
    QCOMPARE(org.subdiv[0].subdiv_id, -1);
    QCOMPARE(org.subdiv[0].pos[0].position_id, -1);
    QCOMPARE(org.subdiv[0].pos[0].basisID, (std::array<int, 3>{-1, -1, -1}));
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].period_id, -1);
    QCOMPARE(org.name, QStringLiteral("ООО \"Д'Артаньян и Ко\""));
    QCOMPARE(org.subdiv[1].sectName, QStringLiteral("Участок \"Б\""));
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].basis[2], QStringLiteral("САМОЛЕТ"));
    // The fixture has no bossPK official, so the pointer stays null.
    QVERIFY(!org.bossPK);

    // What is written reads back the same.
    const QJsonObject once = ListJson::toJson(org);
    // once is the reference. Reading it back by object and by text must give the same object
    // again, so neither path loses or changes a field.
    QCOMPARE(ListJson::toJson(ListJson::fromJson(once)), once);
    QCOMPARE(ListJson::toJson(ListJson::fromText(ListJson::toText(org))), once);
}

void TestListJson::valueKinds()
{
    const QJsonObject o = ListJson::toJson(ListJson::fromText(fixture()));
    // Numbers are written as JSON numbers, flags as booleans and the year as a string; an absent
    // official is written as null.
    QVERIFY(o.value(QStringLiteral("period")).isDouble());
    QVERIFY(o.value(QStringLiteral("accPK")).isDouble());
    QVERIFY(o.value(QStringLiteral("isProgrTotal")).isBool());
    QVERIFY(o.value(QStringLiteral("year")).isString());
    QVERIFY(o.value(QStringLiteral("bossPK")).isNull());
    const QJsonObject pos = o[QStringLiteral("subdiv")][0][QStringLiteral("pos")][1].toObject();
    QCOMPARE(pos.value(QStringLiteral("period")).toObject().value(QStringLiteral("fEnd")).toString(),
             QStringLiteral("30.06.2024"));
    QCOMPARE(pos.value(QStringLiteral("basis")).toArray(), (QJsonArray{QStringLiteral("27-2"), QString(), QString()}));
    // Slot keys are written as -1, because reading dropped the keys.
    QCOMPARE(pos.value(QStringLiteral("basisID")).toArray(), (QJsonArray{-1, -1, -1}));
    const QJsonObject empl = o[QStringLiteral("subdiv")][0][QStringLiteral("empl")][0].toObject();
    QVERIFY(empl.value(QStringLiteral("fired")).isDouble());
    QVERIFY(empl.value(QStringLiteral("empl_id")).isDouble());

    // Hand-made files may leave out what is empty and write numbers without quotes.
    const TTheList small = ListJson::fromText(R"({"num": "087", "year": 2024, "period": "9",
        "subdiv": [{"num": 5, "pos": [{"total": 2, "basis": ["27-1"]}]}]})");
    QCOMPARE(small.year, QStringLiteral("2024"));
    QCOMPARE(small.period, 9);
    QCOMPARE(small.subdiv[0].num, QStringLiteral("5"));
    QCOMPARE(small.subdiv[0].pos[0].total, QStringLiteral("2"));
    QCOMPARE(small.subdiv[0].pos[0].basis, (std::array<QString, 3>{QStringLiteral("27-1"), QString(), QString()}));
}

void TestListJson::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("broken") << QByteArray(R"({"num": "1", )") << "Неверный формат JSON";
    // The bytes 0xff 0xfe are invalid UTF-8, and they are reported like broken JSON.
    QTest::newRow("bad UTF-8") << QByteArray("{\"num\": \"\xff\xfe\"}") << "Неверный формат JSON";
    QTest::newRow("array") << QByteArray("[]") << "Данные перечня должны быть объектом JSON";
    QTest::newRow("no num") << QByteArray(R"({"year": "2024", "period": 6})") << "Нет обязательного поля «num»";
    QTest::newRow("no year") << QByteArray(R"({"num": "1", "period": 6})") << "Нет обязательного поля «year»";
    QTest::newRow("no period") << QByteArray(R"({"num": "1", "year": "2024"})") << "Нет обязательного поля «period»";
    QTest::newRow("empty num") << QByteArray(R"({"num": "", "year": "2024", "period": 6})") << "«num» пусто";
    QTest::newRow("year no number") << QByteArray(R"({"num": "1", "year": "двадцать", "period": 6})")
                                    << "Поле «year»: «двадцать» не является годом";
    QTest::newRow("period text") << kHead.left(kHead.size() - 1) + "\"шесть\"}"
                                 << "Поле «period» должно быть целым числом";
    QTest::newRow("unknown field") << kHead + R"(, "nmae": "x"})"
                                   << "Неизвестное поле «nmae»";
    QTest::newRow("unknown nested field") << kHead + R"(, "subdiv": [{"pos": [{}, {"prof": "x"}]}]})"
                                          << "Неизвестное поле «subdiv[0].pos[1].prof»";
    QTest::newRow("text as object") << kHead + R"(, "name": {}})"
                                    << "Поле «name» должно быть строкой";
    QTest::newRow("official as text") << kHead + R"(, "dir": "Иванов"})"
                                      << "Поле «dir» должно быть объектом";
    // At most three basis codes fit the three slots, so a fourth is refused rather than dropped.
    QTest::newRow("four bases") << kHead + R"(, "subdiv": [{"pos": [{"basis": ["a", "b", "c", "d"]}]}]})"
                                << "В поле «subdiv[0].pos[0].basis» больше трех оснований";
    QTest::newRow("count no number") << kHead + R"(, "subdiv": [{"pos": [{"fact": "3,5"}]}]})"
                                     << "Поле «subdiv[0].pos[0].fact»: «3,5» не является числом";
    // 1.5 is a number, but factMH must be whole.
    QTest::newRow("actual time not whole")
        << kHead + R"(, "subdiv": [{"empl": [{"workPeriod": [{"factMH": "1.5"}]}]}]})"
        << "Поле «subdiv[0].empl[0].workPeriod[0].factMH»: «1.5» не является целым числом";
    // 31.02 has the shape of a date but names no calendar day.
    QTest::newRow("attestation date") << kHead + R"(, "subdiv": [{"attDate": "31.02.2024"}]})"
                                      << "Поле «subdiv[0].attDate»: «31.02.2024» не является датой";
    QTest::newRow("boolean") << kHead + R"(, "isProgrTotal": "да"})"
                             << "Поле «isProgrTotal» должно быть логическим";
}

void TestListJson::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        ListJson::fromText(json);
        QFAIL("the data must be refused");
    } catch (const SomratError &e) {
        // contains rather than equality, so the message may carry more text around the expected
        // fragment; the full message is printed on failure.
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestListJson)
#include "tst_listjson.moc"
