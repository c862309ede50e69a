/*
 * Checks the list schema. Xml::Schema is loaded once and validates fixture files and single-edit
 * copies of a minimal file; each row gives the line of the first error, or 0 for a valid file. The
 * copies are parsed before validation, so a parse failure is checked through the same line number
 * as a schema error. Loads of a missing file and of a non-schema must fail through both
 * Xml::Schema and SchemaEnums. SchemaEnums is then checked on the classifier enumerations of the
 * real schema and on a small fixture schema.
 */
#include "app/error.h"
#include "app/programfolder.h"
#include "app/textcodec.h"
#include "testmain.h"
#include "xml/schemaenums.h"
#include "xml/xmldoc.h"

#include <QFile>
#include <QSet>
#include <QtTest>

namespace {
QString fixture(const char *name)
{
    // The name is decoded as UTF-8, so Cyrillic names such as нет.xsd reach the path intact.
    return QStringLiteral(SOMRAT_FIXTURES "/") + QString::fromUtf8(name);
}
const QString kSchema = QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened; in variants the check that from
    // occurs once then fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestListSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fixtures_data();
    void fixtures();
    void variants_data();
    void variants();
    void missingSchema();
    void classifiers_data();
    void classifiers();
    void enumerationReader();

private:
    // Loaded in initTestCase, which QtTest runs before the test slots, and shared by fixtures and
    // variants.
    Xml::Schema fSchema;
};

void TestListSchema::initTestCase()
{
    QVERIFY2(fSchema.load(kSchema), qPrintable(Xml::messagesText(fSchema.errors())));
}

void TestListSchema::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("errorLine"); // 0: valid
    QTest::newRow("full, Windows-1251") << fixture("list-full-1251.xml") << 0;
    QTest::newRow("minimal") << fixture("list-minimal.xml") << 0;
    QTest::newRow("four bases in one position") << fixture("list-four-bases.xml") << 11;
    QTest::newRow("position without Профессия") << fixture("list-no-profession.xml") << 7;
}

void TestListSchema::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, errorLine);
    const QList<Xml::Message> errors = fSchema.validateFile(file);
    if (errorLine == 0) {
        QVERIFY2(errors.isEmpty(), qPrintable(Xml::messagesText(errors)));
        return;
    }
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.first().line, errorLine);
    QVERIFY(errors.first().column > 0);
    // The column check and the "(строка N, позиция " text show that toString carries both line and
    // column.
    QVERIFY(errors.first().toString().contains(QStringLiteral("(строка %1, позиция ").arg(errorLine)));
}

// Each row changes the minimal file once and says whether the schema must accept the result.
void TestListSchema::variants_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("errorLine"); // 0: valid

    const QString prof = QStringLiteral("<Профессия>Слесарь</Профессия>");
    const QString base = QStringLiteral("<ОснованиеЛьготы>27-1</ОснованиеЛьготы>");

    QTest::newRow("subdivision without Участок") << "<Участок Наименование=\"\"/>"
                                                 << "" << 0;
    QTest::newRow("СЕЛО after three bases") << prof << prof + base + base + base + "<СЕЛО/>" << 0;
    QTest::newRow("four bases in a work period") << prof << prof + base + base + base + base << 14;
    QTest::newRow("period 0") << " ОтчетныйГод=\"2023\""
                              << " ОтчетныйГод=\"2023\" ОтчетныйПериод=\"0\"" << 0;
    QTest::newRow("period in words") << " ОтчетныйГод=\"2023\""
                                     << " ОтчетныйГод=\"2023\" ОтчетныйПериод=\"год\"" << 3;
    QTest::newRow("year in words") << "ОтчетныйГод=\"2023\""
                                   << "ОтчетныйГод=\"две тысячи\"" << 3;
    QTest::newRow("union agreement in words") << "СогласованоСПрофсоюзом=\"0\""
                                              << "СогласованоСПрофсоюзом=\"нет\"" << 3;
    QTest::newRow("another format version") << "ВерсияФормата=\"1.25\""
                                            << "ВерсияФормата=\"1.24\"" << 2;
    QTest::newRow("no compilation date") << " ДатаСоставления=\"15.01.2024\""
                                         << "" << 3;
    QTest::newRow("no registration number") << " РегНомер=\"034-012-000123\""
                                            << "" << 4;
    // The \r\n in from shows that the fixture has CRLF line ends, and the whole line is removed.
    // The staff count is required, while the next row shows that the actual count may be left out.
    QTest::newRow("no staff count") << "<КоличествоШтат>1</КоличествоШтат>\r\n"
                                    << "" << 8;
    QTest::newRow("no actual count") << "<КоличествоФакт>0</КоличествоФакт>\r\n"
                                     << "" << 0;
    // Swapping the two counts is refused, so their order is part of the schema.
    QTest::newRow("counts swapped") << "<КоличествоШтат>1</КоличествоШтат>\r\n<КоличествоФакт>0</КоличествоФакт>"
                                    << "<КоличествоФакт>0</КоличествоФакт>\r\n<КоличествоШтат>1</КоличествоШтат>" << 8;
    QTest::newRow("work period without Профессия") << prof << "<Должность>Слесарь</Должность>" << 15;
    QTest::newRow("hours and minutes")
        << prof
        << prof + "<ОснованиеИсчисленияСтажа>ВОДОЛАЗ</ОснованиеИсчисленияСтажа>"
                  "<ФактическиОтработано><Часов>0</Часов><Минут>0</Минут></ФактическиОтработано>"
        << 0;
    QTest::newRow("months with minutes")
        << prof << prof + "<ФактическиОтработано><Месяцев>1</Месяцев><Минут>2</Минут></ФактическиОтработано>" << 14;
    QTest::newRow("unknown element") << prof << prof + "<Лишний/>" << 14;
    QTest::newRow("three heating seasons")
        << "<Подразделение "
        << QString("<ОтопительныйСезон ДатаНач=\"01.01.2023\" ДатаКон=\"\"/>").repeated(3) + "<Подразделение " << 5;
    // A second Перечень with its own Предприятие is accepted in the same file.
    QTest::newRow("two lists in one file")
        << "</Перечень>"
        << "</Перечень><Перечень ДатаСоставления=\"01.01.2024\"><Предприятие РегНомер=\"1\" Наименование=\"2\"/>"
           "</Перечень>"
        << 0;
    QTest::newRow("empty name list") << "<ПоименныйСписок>\r\n"
                                     << "<ПоименныйСписок></ПоименныйСписок>\r\n<ПоименныйСписок>\r\n"
                                     << 11;
    QTest::newRow("with a namespace") << "<ПеречниЛьготныхПрофессий "
                                      << "<ПеречниЛьготныхПрофессий xmlns=\"http://пф.рф/перечень\" " << 2;
}

void TestListSchema::variants()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, errorLine);
    // The minimal fixture is stored in Windows-1251. It is decoded to edit as text and re-encoded
    // before parsing, so the declared encoding still matches.
    QString text = decodeWindows1251(readAll(fixture("list-minimal.xml")));
    // from must occur exactly once, so each row makes one change in a known place.
    QCOMPARE(text.count(from), 1);
    text.replace(from, to);

    Xml::Document doc;
    const bool parsed = doc.loadFromMemory(encodeWindows1251(text), QStringLiteral("вариант.xml"));
    // A parse failure is allowed only in a row that expects an error; then the parser's errors
    // stand in for the validator's.
    QVERIFY2(parsed || errorLine != 0, qPrintable(Xml::messagesText(doc.errors())));
    const QList<Xml::Message> errors = parsed ? fSchema.validate(doc) : doc.errors();
    if (errorLine == 0) {
        QVERIFY2(errors.isEmpty(), qPrintable(Xml::messagesText(errors)));
    } else {
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors.first().line, errorLine);
    }
}

void TestListSchema::missingSchema()
{
    Xml::Schema schema;
    QVERIFY(!schema.load(fixture("нет.xsd")));
    // A missing file is reported with its path after the "Файл не найден: " prefix.
    QVERIFY(schema.errors().first().text.startsWith(QStringLiteral("Файл не найден: ")));
    // A schema that failed to load still answers validateFile with errors instead of accepting.
    QVERIFY(!schema.validateFile(fixture("list-minimal.xml")).isEmpty());

    Xml::Schema notSchema;
    // An XML file that is not a schema must not load as one.
    QVERIFY(!notSchema.load(fixture("list-minimal.xml")));
    QVERIFY(!notSchema.errors().isEmpty());

    // SchemaEnums reports the same failures by throwing SomratError.
    QVERIFY_THROWS_EXCEPTION(SomratError, SchemaEnums(fixture("нет.xsd")));
    QVERIFY_THROWS_EXCEPTION(SomratError, SchemaEnums(fixture("list-minimal.xml")));
}

void TestListSchema::classifiers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("mustHave");

    QTest::newRow("list types") << "КлассификаторТиповПеречня" << QStringList{"ИСХОДНЫЙ", "КОРРЕКТИРУЮЩИЙ"};
    QTest::newRow("organisation types") << "КлассификаторТиповПредприятий" << QStringList{};
    QTest::newRow("activity types") << "КлассификаторВидовДеятельности" << QStringList{};
    QTest::newRow("change types") << "КлассификаторТиповИзмененияПеречня"
                                  << QStringList{"НЕ ИЗМЕНЕНА", "УДАЛЕНА", "ДОБАВЛЕНА", "ИСПРАВЛЕНА", "ДТ-НЕТ"};
    QTest::newRow("working-condition classes")
        << "КлассификаторКлассУТ" << QStringList{"В3.1", "В3.2", "В3.3", "В3.4", "О4"};
    QTest::newRow("privilege bases") << "КлассификаторОснованийЛьготы"
                                     << QStringList{"27-1",    "27-2",    "27-9",    "27-12",   "27-14",    "27-15",
                                                    "27-11ГР", "27-11ВП", "27-СП",   "27-ОС",   "27-ПД",    "28-ПД",
                                                    "27-ПДДО", "27-ПДРК", "28-ПДРК", "27-ГД",   "28-ГД",    "27-СМ",
                                                    "28-СМ",   "27-СМХР", "28-СМХР", "27-ГДХР", "28-ГДХР",  "ТВОРЧ15",
                                                    "ТВОРЧ20", "ТВОРЧ25", "ТВОРЧ30", "НОРМАПР", "СПАСАВ",   "УЧЛЕТ",
                                                    "ВЫСШПИЛ", "ЛЕТРАБ",  "САМОЛЕТ", "СПЕЦАВ",  "ИТСИСП",   "ЛЕТИСП",
                                                    "ИНСПЕКТ", "ОПЫТИСП", "ИСПКЛС1", "ИТСМАВ",  "РЕАКТИВН", "НОРМСП"};
    QTest::newRow("service-counting bases")
        << "КлассификаторОснованийИсчисленияСтажа"
        << QStringList{"ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ", "ВОДОЛАЗ", "УИК104", "ПОЛЕ", "СЕЗОН", "ВИРУС"};
    QTest::newRow("territorial conditions") << "КлассификаторТерриториальныхУсловий" << QStringList{"СЕЛО"};
    QTest::newRow("additional tariff") << "КлассификаторДополнительныйТариф" << QStringList{"ДТ"};
    QTest::newRow("list positions") << "КлассификаторПрофессий"
                                    << QStringList{"23200000-13786", "23003010",       "23003010-13156",
                                                   "23003010-13502", "23003010-14706", "23003010-23484",
                                                   "23003010-25410", "1010100а",       "10104000",
                                                   "1200200а",       "2010100а",       "22417010",
                                                   "12300000-17541", "22600000-1754а", "23200000-1754б"};
}

void TestListSchema::classifiers()
{
    QFETCH(QString, type);
    QFETCH(QStringList, mustHave);
    // Each row builds its own reader from the real schema.
    const SchemaEnums enums(kSchema);
    const std::optional<QStringList> values = enums.values(type);
    // A missing type gives nullopt, so has_value shows the type exists; the emptiness check
    // follows separately.
    QVERIFY2(values.has_value(), qPrintable(type));
    QVERIFY(!values->isEmpty());
    QCOMPARE(QSet<QString>(values->begin(), values->end()).size(), values->size()); // no duplicates
    for (const QString &v : mustHave)
        QVERIFY2(values->contains(v), qPrintable(v));

    if (type == QStringLiteral("КлассификаторТиповПеречня"))
        QCOMPARE(values->first(), QStringLiteral("ИСХОДНЫЙ")); // "original" is the first entry of the card
    if (type == QStringLiteral("КлассификаторДополнительныйТариф"))
        QCOMPARE(values->first(), QStringLiteral("ДТ")); // the mark the editors set
    if (type == QStringLiteral("КлассификаторКлассУТ"))
        QCOMPARE(*values, mustHave);
    if (type == QStringLiteral("КлассификаторВидовДеятельности"))
        for (const QString &v : *values) // the list file joins activity types with blanks
            QVERIFY2(!v.contains(QLatin1Char(' ')) && !v.isEmpty(), qPrintable(v));
    if (type == QStringLiteral("КлассификаторПрофессий"))
        for (const QString &v : values->mid(1)) // the first entry is skipped by its reader
            QVERIFY2(v.startsWith(QLatin1Char('1')) || v.startsWith(QLatin1Char('2')), qPrintable(v));
}

void TestListSchema::enumerationReader()
{
    const SchemaEnums enums(fixture("schema-enums.xsd"));
    // Values keep their order in the schema (Б before А), including an empty value and a value
    // with an inner blank.
    QCOMPARE(enums.values(QStringLiteral("Коды")), std::optional<QStringList>(QStringList{"Б", "А", "", "В 1"}));
    // A type without enumerations gives an empty list and still counts as present, unlike Нет and
    // НеПростой, which give nullopt.
    QCOMPARE(enums.values(QStringLiteral("Пустой")), std::optional<QStringList>(QStringList{}));
    QVERIFY(enums.hasType(QStringLiteral("Пустой")));
    QCOMPARE(enums.values(QStringLiteral("Нет")), std::nullopt);
    QCOMPARE(enums.values(QStringLiteral("НеПростой")), std::nullopt);
    // Type lookup is case-sensitive: "коды" does not find "Коды".
    QVERIFY(!enums.hasType(QStringLiteral("коды")));

    // The default-constructed reader is checked only after the program folder points at the data
    // directory that holds the real schema.
    setProgramFolder(QStringLiteral(SOMRAT_DATA_DIR));
    QVERIFY(SchemaEnums().hasType(QStringLiteral("КлассификаторПрофессий")));
}

SOMRAT_TEST_GUILESS_MAIN(TestListSchema)
#include "tst_listschema.moc"
