/*
 * Tests ListJson, the JSON form of a list: toJson and fromJson on QJsonObject, toText and fromText
 * on bytes, the streaming TextWriter, and the FileReader that reads a header and then one
 * subdivision at a time. The fixture list is round-tripped, value kinds and hand-made inputs are
 * checked, and every refusal must raise a SomratError with the same message through fromText and
 * through FileReader. readAsFile rebuilds a TTheList from the reader's header and subdivisions, so
 * its result can be compared with what fromText gives.
 */
#include "app/error.h"
#include "formats/listjson/listjson.h"
#include "storedlists.h"
#include "testmain.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// A header with the three required fields, left without its closing brace so rows can add fields
// and then "}"; left(size - 1) drops the period value 6 so another value can take its place.
const QByteArray kHead = R"({"num": "087-001-000123", "year": "2024", "period": 6)";

// The list as load-json reads it: checked whole by FileReader, then read again subdivision by
// subdivision.
TTheList readAsFile(const QByteArray &json, qsizetype *itemCount = nullptr)
{
    // The buffer is opened read-only before FileReader gets it.
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    ListJson::FileReader reader(&buffer);
    // The header is taken first; the callback then fills its subdiv in file order.
    TTheList org = std::move(reader.header());
    reader.forEachSubdivision([&](TSubdivision &s) { org.subdiv.push_back(std::move(s)); });
    // itemCount is read after all subdivisions have been visited; fileReadAlike expects it to
    // equal positions plus employees.
    if (itemCount)
        *itemCount = reader.itemCount();
    return org;
}
} // namespace

class TestListJson : public QObject {
    Q_OBJECT
private slots:
    void roundTripIgnoresKeys();
    void valueKinds();
    void refused_data();
    void refused();
    void exactValues();
    void writtenPieceByPiece();
    void fileReadAlike_data();
    void fileReadAlike();
};

// The fixture's ids are all -1 and bossPK is empty, and its names hold double quotes and an
// apostrophe that must survive the text form.
void TestListJson::roundTripIgnoresKeys()
{
    const TTheList org = fixtureList();
    QCOMPARE(org.list_id, -1);
    QCOMPARE(org.dir->off_id, -1);
    QCOMPARE(org.subdiv[0].subdiv_id, -1);
    QCOMPARE(org.subdiv[0].pos[0].position_id, -1);
    QCOMPARE(org.subdiv[0].pos[0].basisID, (std::array<int, 3>{-1, -1, -1}));
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].period_id, -1);
    QCOMPARE(org.name, QStringLiteral("ООО \"Д'Артаньян и Ко\""));
    QCOMPARE(org.subdiv[1].sectName, QStringLiteral("Участок \"Б\""));
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].basis[2], QStringLiteral("САМОЛЕТ"));
    QVERIFY(!org.bossPK);

    // What is written reads back the same.
    const QJsonObject once = ListJson::toJson(org);
    // Lists are compared as JSON objects: converting a second time must give back the first object
    // exactly.
    QCOMPARE(ListJson::toJson(ListJson::fromJson(once)), once);
    // The same check through the text form, so toText and fromText lose nothing.
    QCOMPARE(ListJson::toJson(ListJson::fromText(ListJson::toText(org))), once);
}

// toJson writes counts and flags as JSON numbers and booleans, the year as a string, and an empty
// bossPK as null.
void TestListJson::valueKinds()
{
    const QJsonObject o = ListJson::toJson(fixtureList());
    QVERIFY(o.value(QStringLiteral("period")).isDouble());
    QVERIFY(o.value(QStringLiteral("accPK")).isDouble());
    QVERIFY(o.value(QStringLiteral("isProgrTotal")).isBool());
    QVERIFY(o.value(QStringLiteral("year")).isString());
    QVERIFY(o.value(QStringLiteral("bossPK")).isNull());
    // The second position of the first subdivision: its basis is an array of three padded with
    // empty strings, with a matching array of three ids.
    const QJsonObject pos = o[QStringLiteral("subdiv")][0][QStringLiteral("pos")][1].toObject();
    QCOMPARE(pos.value(QStringLiteral("period")).toObject().value(QStringLiteral("fEnd")).toString(),
             QStringLiteral("30.06.2024"));
    QCOMPARE(pos.value(QStringLiteral("basis")).toArray(), (QJsonArray{QStringLiteral("27-2"), QString(), QString()}));
    QCOMPARE(pos.value(QStringLiteral("basisID")).toArray(), (QJsonArray{-1, -1, -1}));
    const QJsonObject empl = o[QStringLiteral("subdiv")][0][QStringLiteral("empl")][0].toObject();
    QVERIFY(empl.value(QStringLiteral("fired")).isDouble());
    QVERIFY(empl.value(QStringLiteral("empl_id")).isDouble());

    // Hand-made files may leave out what is empty and write numbers without quotes.
    const TTheList small = ListJson::fromText(R"({"num": "087", "year": 2024, "period": "9",
        "subdiv": [{"num": 5, "pos": [{"total": 2, "basis": ["27-1"]}]}]})");
    // The number 2024 becomes the text "2024", the string "9" becomes the number 9, and a
    // one-element basis is padded to three.
    QCOMPARE(small.year, QStringLiteral("2024"));
    QCOMPARE(small.period, 9);
    QCOMPARE(small.subdiv[0].num, QStringLiteral("5"));
    QCOMPARE(small.subdiv[0].pos[0].total, QStringLiteral("2"));
    QCOMPARE(small.subdiv[0].pos[0].basis, (std::array<QString, 3>{QStringLiteral("27-1"), QString(), QString()}));
}

// Each row pairs refused bytes with a fragment of the expected message; nested fields are named by
// paths such as «subdiv[0].pos[1].prof», with array indexes in brackets.
void TestListJson::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("broken") << QByteArray(R"({"num": "1", )") << "Неверный формат JSON";
    QTest::newRow("bad UTF-8") << QByteArray("{\"num\": \"\xff\xfe\"}") << "Неверный формат JSON";
    QTest::newRow("array") << QByteArray("[]") << "Данные перечня должны быть объектом JSON";
    QTest::newRow("no num") << QByteArray(R"({"year": "2024", "period": 6})") << "Нет обязательного поля «num»";
    QTest::newRow("no year") << QByteArray(R"({"num": "1", "period": 6})") << "Нет обязательного поля «year»";
    QTest::newRow("no period") << QByteArray(R"({"num": "1", "year": "2024"})") << "Нет обязательного поля «period»";
    QTest::newRow("empty num") << QByteArray(R"({"num": "", "year": "2024", "period": 6})") << "«num» пусто";
    QTest::newRow("year no number") << QByteArray(R"({"num": "1", "year": "двадцать", "period": 6})")
                                    << "Поле «year»: «двадцать» не является годом";
    // The period value is cut off and replaced by text, while the rest of the header stays valid.
    QTest::newRow("period text") << kHead.left(kHead.size() - 1) + "\"шесть\"}"
                                 << "Поле «period» должно быть целым числом";
    QTest::newRow("unknown field") << kHead + R"(, "nmae": "x"})"
                                   << "Неизвестное поле «nmae»";
    // The empty first position is accepted, and the unknown field is reported in the second.
    QTest::newRow("unknown nested field") << kHead + R"(, "subdiv": [{"pos": [{}, {"prof": "x"}]}]})"
                                          << "Неизвестное поле «subdiv[0].pos[1].prof»";
    QTest::newRow("text as object") << kHead + R"(, "name": {}})"
                                    << "Поле «name» должно быть строкой";
    QTest::newRow("official as text") << kHead + R"(, "dir": "Иванов"})"
                                      << "Поле «dir» должно быть объектом";
    QTest::newRow("four bases") << kHead + R"(, "subdiv": [{"pos": [{"basis": ["a", "b", "c", "d"]}]}]})"
                                << "В поле «subdiv[0].pos[0].basis» больше трех оснований";
    QTest::newRow("count no number") << kHead + R"(, "subdiv": [{"pos": [{"fact": "3,5"}]}]})"
                                     << "Поле «subdiv[0].pos[0].fact»: «3,5» не является числом";
    QTest::newRow("actual time not whole")
        << kHead + R"(, "subdiv": [{"empl": [{"workPeriod": [{"factMH": "1.5"}]}]}]})"
        << "Поле «subdiv[0].empl[0].workPeriod[0].factMH»: «1.5» не является целым числом";
    QTest::newRow("attestation date") << kHead + R"(, "subdiv": [{"attDate": "31.02.2024"}]})"
                                      << "Поле «subdiv[0].attDate»: «31.02.2024» не является датой";
    QTest::newRow("boolean") << kHead + R"(, "isProgrTotal": "да"})"
                             << "Поле «isProgrTotal» должно быть логическим";
    // Values the rest of the program refuses.
    QTest::newRow("count nan") << kHead + R"(, "subdiv": [{"pos": [{"total": "nan"}]}]})"
                               << "Поле «subdiv[0].pos[0].total»: «nan» не является числом";
    QTest::newRow("rate inf") << kHead + R"(, "subdiv": [{"empl": [{"workPeriod": [{"rate": "-inf"}]}]}]})"
                              << "Поле «subdiv[0].empl[0].workPeriod[0].rate»: «-inf» не является числом";
    // The codes 6, 9 and 12 are accepted elsewhere in these tests; 5 is refused.
    QTest::newRow("period code") << kHead.left(kHead.size() - 1) + "5}" << "Поле «period»: код отчетного периода 5";
    QTest::newRow("year range") << QByteArray(R"({"num": "1", "year": "1800", "period": 6})")
                                << "Поле «year»: год 1800 вне допустимых пределов";
    QTest::newRow("fired") << kHead + R"(, "subdiv": [{"empl": [{"fired": 2}]}]})"
                           << "Поле «subdiv[0].empl[0].fired»: 2";
    QTest::newRow("no such day") << kHead + R"(, "subdiv": [{"empl": [{"workPeriod": [{"period": {"fBeg": "31.02.2020"}}]}]}]})"
                                 << "Поле «subdiv[0].empl[0].workPeriod[0].period.fBeg»: «31.02.2020» не является датой";
    QTest::newRow("word as date") << kHead + R"(, "subdiv": [{"empl": [{"pensionDate": "вчера"}]}]})"
                                  << "Поле «subdiv[0].empl[0].pensionDate»: «вчера» не является датой";
    // The section names differ only in letter case and still count as the same; the message quotes
    // the second spelling.
    QTest::newRow("same subdivision twice")
        << kHead + R"(, "subdiv": [{"num": "1", "sectName": "Участок"}, {"num": "1", "sectName": "УЧАСТОК"}]})"
        << "Подразделения «subdiv[0]» и «subdiv[1]» имеют один номер «1» и участок «УЧАСТОК»";
    // JSON that other readers take and change on the way.
    QTest::newRow("lone surrogate") << kHead + R"(, "name": "\ud800x"})" << "одиночная первая половина суррогатной пары";
    QTest::newRow("repeated key") << kHead + R"(, "name": "a", "name": "b"})" << "поле «name» повторяется";
    // NaN without quotes is not JSON, and the message gives its line and column.
    QTest::newRow("bare nan") << kHead + R"(, "accPK": NaN})" << "Неверный формат JSON (строка 1, символ";
    QTest::newRow("garbage after the end") << kHead + "} x" << "после конца документа стоят лишние данные";
    // Rows of every kind with values of the wrong kind, where the first fault of a row is not the
    // first in the file.
    QTest::newRow("fired as boolean") << kHead + R"(, "subdiv": [{"empl": [{"fired": true}]}]})"
                                      << "Поле «subdiv[0].empl[0].fired» должно быть целым числом";
    QTest::newRow("basis code null") << kHead + R"(, "subdiv": [{"pos": [{"basis": [null]}]}]})"
                                     << "Элемент 0 поля «subdiv[0].pos[0].basis» должен быть строкой";
    QTest::newRow("position as text") << kHead + R"(, "subdiv": [{"pos": ["x"]}]})"
                                      << "Поле «subdiv[0].pos[0]» должно быть объектом";
    QTest::newRow("period as text") << kHead + R"(, "subdiv": [{"empl": [{"workPeriod": [{"period": "2024"}]}]}]})"
                                    << "Поле «subdiv[0].empl[0].workPeriod[0].period» должно быть объектом";
    // The unknown field zz comes first in the row, yet the bad date is the fault reported.
    QTest::newRow("unknown field before a bad date")
        << kHead + R"(, "subdiv": [{"pos": [{"zz": 1, "attDate": "32.01.2024"}]}]})"
        << "Поле «subdiv[0].pos[0].attDate»: «32.01.2024» не является датой";
    // A bad date in an earlier position loses to broken JSON later in the same array: the syntax
    // error is reported.
    QTest::newRow("bad date before broken JSON")
        << kHead + R"(, "subdiv": [{"pos": [{"attDate": "32.01.2024"}, {"x": ]}]})" << "Неверный формат JSON";
    QTest::newRow("repeated key in a row") << kHead + R"(, "subdiv": [{"empl": [{"fam": "a", "fam": "b"}]}]})"
                                           << "поле «fam» повторяется";
    QTest::newRow("bad UTF-8 in a row") << kHead + ", \"subdiv\": [{\"empl\": [{\"fam\": \"\xc3\x28\"}]}]}"
                                        << "строка не в кодировке UTF-8";
    // basisID is not read (the hand-made case in fileReadAlike gives it an object), yet 70
    // brackets of nesting inside it are still refused.
    QTest::newRow("ignored key too deep")
        << kHead + ", \"subdiv\": [{\"pos\": [{\"basisID\": " + QByteArray(70, '[') + QByteArray(70, ']') + "}]}]}"
        << "вложенность больше 64 уровней";
    // Rows already read do not hide a syntax error in a header field after them.
    QTest::newRow("broken header after the rows") << kHead + R"(, "subdiv": [{"num": "1"}], "name": tru})"
                                                  << "Неверный формат JSON";
    QTest::newRow("too deep") << kHead + ", \"actTypes\": " + QByteArray(100, '[') + QByteArray(100, ']') + "}"
                              << "вложенность больше 64 уровней";
}

// fromText must throw; QFAIL after it runs only if nothing was thrown.
void TestListJson::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString refused;
    try {
        ListJson::fromText(json);
        QFAIL("the data must be refused");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        refused = e.message();
    }
    // Reading a file refuses it with the same words.
    try {
        // The file reader must throw the very same message, compared whole rather than by
        // fragment.
        readAsFile(json);
        QFAIL("the file must be refused");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), refused);
    }
}

// Numbers keep their written text: 12345678901234567 is above 2^53, where a double would round it,
// and 0.10 keeps its trailing zero; an escaped surrogate pair becomes one character, and an empty
// basis code stays an empty slot.
void TestListJson::exactValues()
{
    const TTheList org = ListJson::fromText(R"({"num": 12345678901234567, "year": 2024, "period": 12,
        "name": "Ёлка \ud83c\udf84", "subdiv": [{"num": 1, "pos": [{"total": 0.10, "basis": ["", "27-2", "X"]}]}]})");
    QCOMPARE(org.num, QStringLiteral("12345678901234567"));
    QCOMPARE(org.name, QStringLiteral("Ёлка 🎄"));
    QCOMPARE(org.subdiv[0].pos[0].total, QStringLiteral("0.10"));
    QCOMPARE(org.subdiv[0].pos[0].basis, (std::array<QString, 3>{QString(), QStringLiteral("27-2"), QStringLiteral("X")}));
}

// TextWriter gets the header without subdivisions, then each subdivision, then finish(), and the
// joined pieces must equal toText of the whole list byte for byte.
void TestListJson::writtenPieceByPiece()
{
    TTheList org = fixtureList();
    // Texts the writer must escape or encode exactly as the document writer does, and empty arrays.
    const QChar highAlone(char16_t(0xd83c)), lowAlone(char16_t(0xdf84));
    // Control characters, a backslash, DEL, lone surrogates on either side, a non-breaking space,
    // U+2028 and U+FFFF.
    const QStringList odd{QStringLiteral("\"кавычки\" и \\ \x01\x1f\t\n\r\b\f \x7f"),
                          QStringLiteral("Ёлка \U0001F384 ") + highAlone + QStringLiteral("x") + lowAlone,
                          QString(highAlone), QStringLiteral("\u00a0\u2028\uffff")};
    TSubdivision &s = org.subdiv.at(0);
    s.name = odd[0];
    s.actTypes = odd;
    s.pos.at(0).proff = odd[1];
    s.empl.at(0).fam = odd[2];
    s.empl.at(0).workPeriod.at(0).comment = odd[3];
    s.empl.push_back(TEmployee()); // without work periods
    org.subdiv.push_back(TSubdivision()); // without positions, employees and activities
    org.subdiv.back().num = QStringLiteral("999");
    // The list is set to three subdivisions and then to none, so the writer is checked both with
    // rows and with an empty subdiv array.
    for (int n : {3, 0}) {
        org.subdiv.resize(size_t(n));
        TTheList header = org;
        header.subdiv.clear();
        QByteArray text;
        // The callback gets each piece as it is written, and appending them rebuilds the text.
        ListJson::TextWriter w(header, [&](const QByteArray &piece) { text += piece; });
        for (const auto &s : org.subdiv)
            w.subdivision(s);
        w.finish();
        QCOMPARE(text, ListJson::toText(org));
    }
}

// Bytes that fromText and FileReader must read to the same list: the stored fixture file, the dump
// form, compact JSON and a hand-made text.
void TestListJson::fileReadAlike_data()
{
    QTest::addColumn<QByteArray>("json");
    const TTheList org = fixtureList();
    QTest::newRow("fixture") << fixtureBytes();
    QTest::newRow("as dump writes it") << ListJson::toText(org);
    QTest::newRow("compact") << QJsonDocument(ListJson::toJson(org)).toJson(QJsonDocument::Compact);
    // The hand-made text mixes nulls for absent values, numbers for strings and the reverse,
    // escaped letters in a key and a value, spaces around a whole number, an ignored basisID
    // object, empty arrays and empty objects.
    QTest::newRow("hand-made") << kHead + R"(, "subdiv": [{"num": 5, "sectName": null, "pos": [{"total": 2,
        "basis": ["27-1"], "period": null, "basisID": {"a": [1, {"b": null}]}}, {}], "empl": null},
        {"num": "6", "empl": [{"fired": "1", "f\u0061m": "\u0418\u0432\u0430\u043d\u043e\u0432 \ud83c\udf84",
        "workPeriod": [{"rate": "0.5", "factMH": " 12 ", "period": {"fEnd": "01.02.2024", "fBeg": null}},
        {"basis": []}]}, {"fired": null, "workPeriod": []}], "pos": []}, {}]})";
}

void TestListJson::fileReadAlike()
{
    QFETCH(QByteArray, json);
    const TTheList whole = ListJson::fromText(json);
    qsizetype items = 0;
    const TTheList file = readAsFile(json, &items);
    QCOMPARE(ListJson::toJson(file), ListJson::toJson(whole));
    // The reader counts one item for each position and each employee over all subdivisions.
    QCOMPARE(items, qsizetype(whole.getPosCount() + whole.getEmplCount()));
}

SOMRAT_TEST_GUILESS_MAIN(TestListJson)
#include "tst_listjson.moc"
