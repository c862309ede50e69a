/*
 * Qt Test cases for the Xml::Document and Xml::Schema wrappers. They cover loading Windows-1251
 * and in-memory input, the DOM helper functions, XPath selection with registered namespace
 * prefixes, error reporting for missing or malformed input, and keeping libxml2 output off stderr.
 * Each slot builds its own Document from fixture files, so the slots share no state. Failures show
 * up in two ways: load and loadFromMemory return false and fill errors(), while open and a bad
 * select expression throw SomratError. notWellFormed is data-driven: its rows hold raw bytes and
 * the line expected in the first error.
 */
#include "app/error.h"
#include "app/stderrcapture.h"
#include "testmain.h"
#include "xml/xmldoc.h"

#include <QFile>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>

namespace {
// Joins the SOMRAT_FIXTURES directory with the name, decoded as UTF-8 so Cyrillic fixture names
// come through intact.
QString fixture(const char *name)
{
    return QStringLiteral(SOMRAT_FIXTURES "/") + QString::fromUtf8(name);
}

// Maps nodes to their text in order, so a whole elementsByTagName or select result can be checked
// against one QStringList.
QStringList texts(const QList<xmlNodePtr> &nodes)
{
    QStringList result;
    for (xmlNodePtr n : nodes)
        result.append(Xml::NodeText(n));
    return result;
}
} // namespace

class TestXmlDoc : public QObject {
    Q_OBJECT
private slots:
    void readsWindows1251();
    void domHelpers();
    void xpath();
    void cyrillicNamespaceUris();
    void missingFile();
    void notWellFormed_data();
    void notWellFormed();
    void nothingOnStderr();
};

void TestXmlDoc::readsWindows1251()
{
    Xml::Document doc;
    // On failure the collected load messages become the test's failure text.
    QVERIFY2(doc.load(fixture("list-full-1251.xml")), qPrintable(Xml::messagesText(doc.errors())));
    const xmlNodePtr org = doc.selectFirst(QStringLiteral("/ПеречниЛьготныхПрофессий/Перечень/Предприятие"));
    QVERIFY(org);
    // Entities resolved, Windows-1251 decoded (ё included).
    QCOMPARE(Xml::attributeText(org, QStringLiteral("Наименование")),
             QStringLiteral("АО \"Северный <металлургический> завод\""));
    QCOMPARE(Xml::NodeText(Xml::firstChildElement(org, QStringLiteral("Характеристика"))),
             QStringLiteral("Производство проката <чёрных> металлов"));
}

void TestXmlDoc::domHelpers()
{
    const Xml::Document doc = Xml::Document::open(fixture("list-full-1251.xml"));

    // A null node yields an empty QString instead of being dereferenced.
    QCOMPARE(Xml::NodeText(nullptr), QString());
    QCOMPARE(Xml::localName(doc.root()), QStringLiteral("ПеречниЛьготныхПрофессий"));

    // All bases of positions and work periods, at any depth, in document order.
    const QList<xmlNodePtr> bases = doc.elementsByTagName(QStringLiteral("ОснованиеЛьготы"));
    // Seven matches from both positions and work periods; repeated values show that duplicates are
    // kept and order follows the document.
    QCOMPARE(texts(bases), (QStringList{"27-2", "27-1", "27-9", "27-2", "27-1", "27-9", "27-2"}));
    QVERIFY(doc.elementsByTagName(QStringLiteral("Нет")).isEmpty());
    // value(0) gives nullptr rather than asserting if no Работник exists.
    const xmlNodePtr employee = doc.elementsByTagName(QStringLiteral("Работник")).value(0);
    // The second argument restricts the search to descendants of that element.
    QCOMPARE(doc.elementsByTagName(QStringLiteral("ПериодРаботы"), employee).size(), 2);
    QCOMPARE(doc.elementsByTagName(QStringLiteral("ОснованиеЛьготы"), employee).size(), 4);

    // A present but empty attribute differs from a missing one.
    const QList<xmlNodePtr> seasons = doc.elementsByTagName(QStringLiteral("ОтопительныйСезон"));
    // An attribute written as empty gives an engaged optional holding an empty string; a missing
    // attribute or a null node gives nullopt.
    QCOMPARE(Xml::attribute(seasons[1], QStringLiteral("ДатаКон")), std::optional<QString>(QString()));
    QCOMPARE(Xml::attribute(seasons[1], QStringLiteral("Нет")), std::nullopt);
    QCOMPARE(Xml::attribute(nullptr, QStringLiteral("ДатаКон")), std::nullopt);

    const QList<xmlNodePtr> periodChildren =
        Xml::childElements(doc.elementsByTagName(QStringLiteral("ПериодРаботы"))[1]);
    QCOMPARE(periodChildren.size(), 4);
    QCOMPARE(Xml::localName(periodChildren.last()), QStringLiteral("ФактическиОтработано"));
    QCOMPARE(Xml::NodeText(Xml::firstChildElement(periodChildren.last(), QStringLiteral("Минут"))),
             QStringLiteral("30"));
}

void TestXmlDoc::xpath()
{
    const Xml::Document doc = Xml::Document::open(fixture("list-full-1251.xml"));
    const QList<xmlNodePtr> positions = doc.select(QStringLiteral("//Позиция"));
    QCOMPARE(positions.size(), 1);
    // With a context node, a relative expression is evaluated from positions[0].
    QCOMPARE(Xml::NodeText(doc.selectFirst(QStringLiteral("ПозицияСписка"), positions[0])),
             QStringLiteral("23200000-13786"));
    // Attribute nodes are returned by select as well as elements.
    QCOMPARE(doc.select(QStringLiteral("//Подразделение/@Номер")).size(), 1);
    QVERIFY(doc.selectFirst(QStringLiteral("//Нет")) == nullptr);
    // A malformed expression throws rather than returning an empty list.
    QVERIFY_THROWS_EXCEPTION(SomratError, doc.select(QStringLiteral("//Позиция[")));
}

void TestXmlDoc::cyrillicNamespaceUris()
{
    Xml::Document doc;
    QVERIFY2(doc.load(fixture("ns-cyrillic-uri-1251.xml")), qPrintable(Xml::messagesText(doc.errors())));
    QVERIFY(doc.errors().isEmpty());
    QCOMPARE(texts(doc.elementsByTagName(QStringLiteral("УТ2:Фамилия"))), (QStringList{"Иванов", "Петрова"}));
    // Matching uses the prefixed name as it appears, so the bare local name finds nothing, while
    // unprefixed ЗЛ elements match.
    QVERIFY(doc.elementsByTagName(QStringLiteral("Фамилия")).isEmpty()); // qualified names, as written
    QCOMPARE(doc.elementsByTagName(QStringLiteral("ЗЛ")).size(), 2);

    // Query prefixes are bound to URIs here, so they need not equal the prefixes written in the
    // document, such as УТ2.
    doc.registerNamespace(QStringLiteral("д"), QStringLiteral("http://пф.рф/Пример/2017-01-09"));
    doc.registerNamespace(QStringLiteral("у"), QStringLiteral("http://пф.рф/УТ/2017-08-21"));
    QCOMPARE(texts(doc.select(QStringLiteral("//д:ЗЛ/д:ФИО/у:Имя"))), (QStringList{"Иван", "Анна"}));
}

void TestXmlDoc::missingFile()
{
    const QString path = fixture("нет-такого-файла.xml");
    Xml::Document doc;
    // A missing file makes load return false, leave the document null and record exactly one
    // message that names the path.
    QVERIFY(!doc.load(path));
    QVERIFY(doc.isNull());
    QCOMPARE(doc.errors().size(), 1);
    QVERIFY(doc.errors()[0].text.startsWith(QStringLiteral("Файл не найден: ")));
    QVERIFY(doc.errors()[0].text.contains(QStringLiteral("нет-такого-файла.xml")));
    try {
        Xml::Document::open(path);
        QFAIL("no error for a missing file");
    } catch (const SomratError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Файл не найден: ")));
    }
}

void TestXmlDoc::notWellFormed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("unclosed element") << QByteArray("<?xml version=\"1.0\"?>\n<а>\n<б>\n</а>\n") << 4;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("blanks only") << QByteArray("\n\n") << 3;
    QTest::newRow("bad byte for the declared encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<а>\n\xff\xfe</а>\n") << 3;
    QTest::newRow("undefined prefix") << QByteArray("<?xml version=\"1.0\"?>\n<а>\n<x:б/>\n</а>\n") << 3;
}

void TestXmlDoc::notWellFormed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    Xml::Document doc;
    QVERIFY(!doc.loadFromMemory(bytes, QStringLiteral("проба.xml")));
    QVERIFY(doc.isNull());
    QVERIFY(!doc.errors().isEmpty());
    const Xml::Message &m = doc.errors().first();
    QVERIFY(!m.text.isEmpty());
    QCOMPARE(m.line, line);
    // Only a positive line number is embedded in toString as "(строка N".
    if (line > 0)
        QVERIFY(m.toString().contains(QStringLiteral("(строка %1").arg(line)));
}

// libxml2 prints its messages to stderr unless told otherwise; ours go to the caller only.
void TestXmlDoc::nothingOnStderr()
{
    // Everything that could make libxml2 print runs inside this scope: broken XML, schema
    // validation of a file and of a document, a bad XPath, and a schema loaded from a non-schema
    // file.
    StderrCapture capture;
    {
        Xml::Document broken;
        broken.loadFromMemory("<а><б></а>", QStringLiteral("проба.xml"));
        Xml::Document ns;
        ns.load(fixture("ns-cyrillic-uri-1251.xml"));
        Xml::Schema schema;
        schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd"));
        schema.validateFile(fixture("list-four-bases.xml"));
        schema.validate(ns);
        try {
            ns.select(QStringLiteral("//а["));
        } catch (const SomratError &) {
        }
        Xml::Schema bad;
        bad.load(fixture("ns-cyrillic-uri-1251.xml"));
    }
    const QString printed = capture.finish();
    // Whatever was printed becomes the failure message, so a leak shows what libxml2 wrote.
    QVERIFY2(printed.isEmpty(), qPrintable(printed));
}

// Expands to a main that runs TestXmlDoc without a GUI application.
SOMRAT_TEST_GUILESS_MAIN(TestXmlDoc)
#include "tst_xmldoc.moc"
