/*
 * Feeds hostile and borderline input to the bounded file reader and to the XML readers: the tree
 * reader Xml::Document, the stream reader Xml::readStream and the subtree reader
 * Xml::readSubtrees. It checks that each input is refused with a Russian reason or accepted with
 * the expected text. The refused and accepted rows go through all three readers from the same
 * bytes, the subtree reader from a file written to a temporary folder. TextCollector and
 * KeepByName record what the stream and subtree readers hand over, so a test can show that nothing
 * of refused content got through. AttributeScan is fed the same bytes cut into pieces of several
 * sizes, to show that its count does not depend on where the input is cut.
 */
#include "app/boundedfile.h"
#include "app/textcodec.h"
#include "testmain.h"
#include "xml/attributescan.h"
#include "xml/xmldoc.h"
#include "platformtest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Collects the text of the elements a stream hands over.
class TextCollector : public Xml::StreamHandler {
public:
    void startElement(const char *, const Attributes &) override {}
    void endElement(const char *) override {}
    // Appends exactly length bytes, so the text need not end in a NUL. Across calls text_ gathers
    // all character data in order, with element boundaries dropped, which is what the tests
    // compare against the expected surname.
    void characters(const char *text, int length) override { text_.append(text, length); }
    QByteArray text_;
};

// Builds UTF-16LE by writing each UTF-16 code unit low byte first, after the FF FE byte-order mark
// unless bom is false. For example, П (U+041F) becomes 1F 04. Characters outside the BMP come out
// as their two surrogate code units, because iterating a QString yields code units.
QByteArray utf16le(const QString &s, bool bom = true)
{
    QByteArray b = bom ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// Creates or truncates the file. A failed open is reported through QVERIFY, which returns from
// this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Keeps every element with the given local name and notes each: its name, its text, and whether a
// namespace declared on the root still resolves in it.
class KeepByName : public Xml::SubtreeHandler {
public:
    // The pointer is stored as given, not copied, so the string must outlive the handler; the
    // tests pass literals.
    explicit KeepByName(const char *name) : fName(name) {}
    void rootStarted(const xmlNode *) override {}
    // Compares local names, so a prefix on the element does not affect the match.
    bool keep(const xmlNode *element) override { return Xml::localName(element) == QString::fromUtf8(fName); }
    void kept(const xmlNode *element) override
    {
        QString ns;
        // ns ends as the href of the last element with a namespace that the walk reports. For у:Ф,
        // whose prefix is declared only on the root, a non-empty ns shows that the declaration
        // reached the kept copy.
        Xml::walkBelow(element, [&](const xmlNode *n) {
            if (n->type == XML_ELEMENT_NODE && n->ns && n->ns->href)
                ns = QString::fromUtf8(reinterpret_cast<const char *>(n->ns->href));
            return true;
        });
        // An entry is the element's text plus '@' and the namespace, or the bare text when none
        // was found, e.g. Петров@urn:у.
        seen << Xml::NodeText(element) + (ns.isEmpty() ? QString() : QLatin1Char('@') + ns);
        // Nothing outside the kept element and its ancestors is left in the tree.
        const xmlNode *top = element;
        // Climbs to the topmost element ancestor. The type check stops below the document node,
        // which is not an element.
        while (top->parent && top->parent->type == XML_ELEMENT_NODE)
            top = top->parent;
        // Recounted on every call, so after the last kept element it describes the tree at that
        // moment. Text and comment children count as well, so a leftover text node would raise it
        // above 1.
        rootChildren = 0;
        for (const xmlNode *n = top->children; n; n = n->next)
            ++rootChildren;
    }
    // One entry per kept call, in the order the reader hands the elements over.
    QStringList seen;
    int rootChildren = 0;

private:
    const char *fName;
};

// Fifty thousand attributes in one start tag.
QByteArray manyAttributes(const char *name = "a")
{
    // With the default name this gives ' a0="1" a1="1" …'. With "xmlns:p" every entry becomes a
    // namespace declaration such as xmlns:p0="1", which the limit must count like an attribute.
    QByteArray a;
    for (int i = 0; i < 50000; ++i)
        a += " " + QByteArray(name) + QByteArray::number(i) + "=\"1\"";
    return a;
}

} // namespace

// QtTest runs each private slot as a test function; a slot named X_data supplies the rows that
// QFETCH reads in X.
class TestHostileXml : public QObject {
    Q_OBJECT
private slots:
    void boundedFileRefusals_data();
    void boundedFileRefusals();
    void boundedFileReadsRegularFilesAndLinks();
    void refusedDocuments_data();
    void refusedDocuments();
    void acceptedDocuments_data();
    void acceptedDocuments();
    void parserMessagesInRussian_data();
    void parserMessagesInRussian();
    void hugeValueStopsTheValidatorEarly();
    void attributesCountedInAnyPieces_data();
    void attributesCountedInAnyPieces();
    void subtreesKeepOnlyWhatIsAsked();
    void keptElementBounded_data();
    void keptElementBounded();
};

void TestHostileXml::boundedFileRefusals_data()
{
    // kind chooses what sits at the path; message is a piece of the Russian refusal expected for
    // it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "Файл не найден";
    QTest::newRow("folder") << "folder" << "Вместо файла указана папка";
    QTest::newRow("device") << "device" << "не является обычным файлом";
    QTest::newRow("link to a device") << "device link" << "не является обычным файлом";
    QTest::newRow("named pipe") << "pipe" << "не является обычным файлом";
    QTest::newRow("over the limit") << "big" << "слишком велик";
}

// A device never ends and a pipe blocks for ever: both are refused before a byte is read, with the
// file named.
void TestHostileXml::boundedFileRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The Cyrillic name makes the error text carry a non-ASCII path intact.
    QString path = dir.filePath(QStringLiteral("файл.xml"));
    // Only the folder and big rows pass this condition, so the missing row is skipped on Windows
    // as well.
    if (onWindows() && kind != QLatin1String("folder") && kind != QLatin1String("big"))
        QSKIP("Windows has no devices or named pipes among the files");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("файл.xml")));
    } else if (kind == QLatin1String("device")) {
        // /dev/zero is a character device that yields zeros without end, so only a refusal before
        // reading keeps the test from hanging or filling memory.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("device link")) {
        // The link sits at the test path, so the refusal must come from following the link to the
        // device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("pipe")) {
        // A FIFO opened for reading waits for a writer, and none ever appears here.
        QVERIFY(makeFifo(path));
    } else if (kind == QLatin1String("big")) {
        // 2048 bytes, twice the limit of 1024 passed below.
        writeFile(path, QByteArray(2048, 'x'));
    }
    QByteArray bytes;
    QString error;
    // Every row must fail, leave bytes empty and name the file with native separators.
    QVERIFY(!BoundedFile::read(path, 1024, bytes, error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY(bytes.isEmpty());

    // The XML layer says the same through its own reading.
    Xml::Document doc;
    // Document::load takes the same limit and must give the same reason as its first error.
    QVERIFY(!doc.load(path, 1024));
    QVERIFY2(doc.errors().constFirst().text.contains(message), qPrintable(doc.errors().constFirst().text));
    QString rootError;
    // rootElementName is called without a limit, so the over-limit row is not checked through it.
    if (kind != QLatin1String("big")) {
        QVERIFY(Xml::rootElementName(path, rootError).isEmpty());
        QVERIFY2(rootError.contains(message), qPrintable(rootError));
    }
}

void TestHostileXml::boundedFileReadsRegularFilesAndLinks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("данные.txt"));
    writeFile(path, "1234567890");
    // And through a link to it, where a link is the file's other name (on Windows QFile::link makes
    // a shortcut file, a file of its own).
    QStringList paths{path};
    if (!onWindows()) {
        const QString link = dir.filePath(QStringLiteral("ссылка.txt"));
        QVERIFY(QFile::link(path, link));
        paths << link;
    }
    for (const QString &p : std::as_const(paths)) {
        QByteArray bytes;
        QString error;
        // Ten bytes pass a limit of 10 and fail a limit of 9, so a file exactly at the limit is
        // accepted.
        QVERIFY2(BoundedFile::read(p, 10, bytes, error), qPrintable(error));
        QCOMPARE(bytes, QByteArray("1234567890"));
        QVERIFY(!BoundedFile::read(p, 9, bytes, error));
    }
    // kMiB scales a count of mebibytes; 256 of them print as "256 МБ".
    QCOMPARE(BoundedFile::sizeText(256 * BoundedFile::kMiB), QStringLiteral("256 МБ"));
}

void TestHostileXml::refusedDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // A few kilobytes that would grow to gigabytes if the entities were expanded.
    QByteArray laughs = decl + "<!DOCTYPE ЗЛ [\n<!ENTITY а \"" + QByteArray(5000, 'x') + "\">\n<!ENTITY б \"";
    // а is 5000 bytes and б refers to it 100 times, so one &б; is 500,000 bytes, and the 1000
    // references below would reach 500,000,000 bytes. The expected reason names а, the first
    // declaration, not the growth.
    for (int i = 0; i < 100; ++i)
        laughs += "&а;";
    laughs += "\">\n]>\n<ЗЛ><Фамилия>";
    for (int i = 0; i < 1000; ++i)
        laughs += "&б;";
    laughs += "</Фамилия></ЗЛ>\n";
    QTest::newRow("nested internal entities") << laughs << "объявлена сущность «а»";
    // The collector check in refusedDocuments looks for the content of the file named by this
    // SYSTEM identifier.
    QTest::newRow("external entity") << decl + "<!DOCTYPE ЗЛ [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n"
                                                "<ЗЛ><Фамилия>&e;</Фамилия></ЗЛ>\n"
                                     << "объявлена сущность «e»";
    // As with general entities, the reason names the declared parameter entity p.
    QTest::newRow("parameter entity") << decl + "<!DOCTYPE ЗЛ [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x.dtd\">%p;]>\n"
                                                "<ЗЛ/>\n"
                                      << "объявлена сущность «p»";
    QTest::newRow("xinclude") << decl + "<ЗЛ xmlns:xi=\"http://www.w3.org/2001/XInclude\"><Фамилия>"
                                        "<xi:include href=\"/etc/passwd\" parse=\"text\"/></Фамилия></ЗЛ>\n"
                              << "xi:include";
    // The reason is the same as for an entity declared nowhere, so whatever the external DTD might
    // declare plays no part.
    QTest::newRow("entity of an external DTD never read")
        << decl + "<!DOCTYPE ЗЛ SYSTEM \"http://127.0.0.1:1/x.dtd\">\n<ЗЛ><Фамилия>&e;</Фамилия></ЗЛ>\n"
        << "необъявленную сущность «e»";
    QTest::newRow("undeclared entity") << decl + "<ЗЛ><Фамилия>&e;</Фамилия></ЗЛ>\n" << "необъявленную сущность «e»";
    // Each я is two bytes in UTF-8, so 10,001 of them make 20,002 bytes. The accepted row with
    // exactly kValueLimit of them (20,000 bytes) shows that the limit counts characters, not
    // bytes.
    QTest::newRow("over-long text") << decl + "<ЗЛ><Фамилия>" + QString(Xml::kValueLimit + 1, QChar(u'я')).toUtf8() +
                                           "</Фамилия></ЗЛ>\n"
                                    << "элемента «Фамилия» длиннее 10000 символов";
    // The same limit holds for attribute values, and the reason names both the attribute and its
    // element.
    QTest::newRow("over-long attribute")
        << decl + "<ЗЛ><Фамилия Код=\"" + QByteArray(Xml::kValueLimit + 1, 'x') + "\"/></ЗЛ>\n"
        << "атрибута «Код» элемента «Фамилия» длиннее 10000 символов";
    // Windows-1251 bytes under a UTF-8 declaration are not valid UTF-8 and must be refused, not
    // decoded some other way.
    QTest::newRow("text not in the declared encoding")
        << decl + "<ЗЛ><Фамилия>" + encodeWindows1251(QStringLiteral("Петров")) + "</Фамилия></ЗЛ>\n"
        << "не соответствует его кодировке";
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"КОИ-9\"?>\n<ЗЛ/>\n")
                                      << "не поддерживается";
    // The byte-order mark says UTF-16 while the declaration says windows-1251; the reason names
    // both.
    QTest::newRow("UTF-16 declared as Windows-1251")
        << utf16le(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ЗЛ><Фамилия>Петров</Фамилия></ЗЛ>\n"))
        << "записан в кодировке UTF-16, а в его заголовке указана кодировка «windows-1251»";
    // The parser spends a minute on a start tag of fifty thousand attributes before it hands the
    // element over: they are counted on the way to it.
    QTest::newRow("fifty thousand attributes") << decl + "<ЗЛ><Фамилия" + manyAttributes() + ">Петров</Фамилия></ЗЛ>\n"
                                               << "У элемента «Фамилия» больше 100 атрибутов";
    // Namespace declarations count toward the same limit of 100, here on the root.
    QTest::newRow("fifty thousand namespace declarations")
        << decl + "<ЗЛ" + manyAttributes("xmlns:p") + "><Фамилия>Петров</Фамилия></ЗЛ>\n"
        << "У элемента «ЗЛ» больше 100 атрибутов";
    // Only "<ЗЛ" is encoded in Windows-1251. The expected text has no element name between its
    // words, so the substring check matches only a message that leaves the name out.
    QTest::newRow("attributes over the limit on the root, in Windows-1251")
        << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + encodeWindows1251(QStringLiteral("<ЗЛ")) +
               manyAttributes() + "/>\n"
        << "У элемента больше 100 атрибутов";
}

// Each refused by the tree reader and by the stream reader alike, with the reason in Russian and
// nothing of the refused content handed over.
void TestHostileXml::refusedDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Xml::Document doc;
    // The tree reader must fail and leave no document behind.
    QVERIFY(!doc.loadFromMemory(bytes, QStringLiteral("проба.xml")));
    QVERIFY(doc.isNull());
    QVERIFY2(doc.errors().constFirst().text.contains(message), qPrintable(Xml::messagesText(doc.errors())));

    TextCollector collector;
    const QList<Xml::Message> errors = Xml::readStream(bytes, QStringLiteral("проба.xml"), collector);
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.constFirst().text.contains(message), qPrintable(Xml::messagesText(errors)));
    // /etc/passwd begins with the root account's line, so "root:" in the collected text would mean
    // the external file was read in.
    QVERIFY(!collector.text_.contains("root:"));
    // Twice kValueLimit is less than the 20,002 bytes of the over-long text row, so a refused
    // value cannot have been handed over whole.
    QVERIFY(collector.text_.size() <= Xml::kValueLimit * 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("проба.xml"));
    writeFile(path, bytes);
    KeepByName keeper("Фамилия");
    // Written to disk so the subtree reader reads it through its own bounded file read. seen must
    // stay empty: no Фамилия from a refused document reaches the handler.
    const QList<Xml::Message> kept = Xml::readSubtrees(path, BoundedFile::kIsFileLimit, keeper);
    QVERIFY(!kept.isEmpty());
    QVERIFY2(kept.constFirst().text.contains(message), qPrintable(Xml::messagesText(kept)));
    QVERIFY(keeper.seen.isEmpty());
}

void TestHostileXml::acceptedDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("surname");
    // A DOCTYPE with no internal subset is allowed, and the predefined &amp; still becomes &.
    QTest::newRow("a DOCTYPE without entities")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE ЗЛ>\n<ЗЛ><Фамилия>Петров &amp; сын</Фамилия></ЗЛ>\n")
        << "Петров & сын";
    // A byte-order mark with a matching declaration is decoded; the handlers then receive UTF-8.
    QTest::newRow("UTF-16 declared as such")
        << utf16le(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ЗЛ><Фамилия>Петров</Фамилия></ЗЛ>\n"))
        << "Петров";
    // Exactly kValueLimit characters, one fewer than the over-long row, must pass. This row has no
    // XML declaration.
    QTest::newRow("a value at the limit")
        << "<ЗЛ><Фамилия>" + QString(Xml::kValueLimit, QChar(u'я')).toUtf8() + "</Фамилия></ЗЛ>"
        << QString(Xml::kValueLimit, QChar(u'я'));
    // Only attributes count: equals signs in values, comments, sections and instructions do not, nor
    // does a tag cut between two pieces of the input.
    const QByteArray equals(300, '=');
    QTest::newRow("equals signs outside attributes")
        << "<?xml version=\"1.0\"?>\n<?проба " + equals + "?>\n<!DOCTYPE ЗЛ [<!-- ' -->]>\n<ЗЛ к=\"" + equals +
               "\" л='" + equals + "'><!-- " + equals + " --><![CDATA[]]><Фамилия>Петров</Фамилия></ЗЛ>"
        << "Петров";
}

void TestHostileXml::acceptedDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, surname);
    Xml::Document doc;
    QVERIFY2(doc.loadFromMemory(bytes, QStringLiteral("проба.xml")), qPrintable(Xml::messagesText(doc.errors())));
    // Only Фамилия holds text, so the root's text equals the surname; attribute values and
    // comments in the last row add nothing to it.
    QCOMPARE(Xml::NodeText(doc.root()), surname);
    TextCollector collector;
    const QList<Xml::Message> errors = Xml::readStream(bytes, QStringLiteral("проба.xml"), collector);
    QVERIFY2(errors.isEmpty(), qPrintable(Xml::messagesText(errors)));
    // The collector holds UTF-8, so the UTF-16 row passes only if the stream reader converted it.
    QCOMPARE(QString::fromUtf8(collector.text_), surname);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("проба.xml"));
    writeFile(path, bytes);
    KeepByName keeper("Фамилия");
    const QList<Xml::Message> kept = Xml::readSubtrees(path, BoundedFile::kIsFileLimit, keeper);
    QVERIFY2(kept.isEmpty(), qPrintable(Xml::messagesText(kept)));
    // Exactly one kept element, with no '@' suffix because no namespace is declared.
    QCOMPARE(keeper.seen, QStringList{surname});
}

void TestHostileXml::parserMessagesInRussian_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray deep;
    // 300 nested <а>, none closed. The expected reason is the depth, not the missing end tags.
    for (int i = 0; i < 300; ++i)
        deep += "<а>";
    QTest::newRow("too deep") << deep << "вложены друг в друга слишком глубоко";
    QTest::newRow("not xml at all") << QByteArray("просто текст") << "нет ни одного элемента";
    QTest::newRow("mismatched tags") << QByteArray("<а>\n<б>\n</а>") << "Элемент «б» (строка 2) закрыт тегом «а»";
    QTest::newRow("cut short") << QByteArray("<а><б>") << "Файл оборван";
    QTest::newRow("text after the end") << QByteArray("<а/>хвост") << "лишние данные";
    // The expected text contains "&amp;", so the reason shows the escaped form.
    QTest::newRow("bare ampersand") << QByteArray("<а>Петров & сын</а>") << "&amp;";
}

// The reason is a Russian sentence (the parser's English may follow it in parentheses), told once,
// and never advises a parser option.
void TestHostileXml::parserMessagesInRussian()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Xml::Document doc;
    QVERIFY(!doc.loadFromMemory(bytes, QStringLiteral("проба.xml")));
    const QString all = Xml::messagesText(doc.errors());
    QVERIFY2(doc.errors().constFirst().text.contains(message), qPrintable(all));
    // XML_PARSE_ begins the names of libxml2 parser options; none may appear, even in the English
    // part.
    QVERIFY2(!all.contains(QLatin1String("XML_PARSE")), qPrintable(all));
    // U+0400 is where the Cyrillic block starts.
    QVERIFY2(doc.errors().constFirst().text.front().unicode() >= 0x400, qPrintable(all)); // begins in Cyrillic
    QStringList texts;
    for (const Xml::Message &m : doc.errors())
        texts << m.text;
    // removeDuplicates returns how many entries it removed; zero means that no message text is
    // repeated.
    QCOMPARE(texts.removeDuplicates(), 0);
}

// A value of megabytes is refused where it passes the limit: the validator never gathers it, so the
// check does not slow down with the square of its length.
void TestHostileXml::hugeValueStopsTheValidatorEarly()
{
    Xml::Schema schema;
    QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ПеречниЛьготныхПрофессий ВерсияФормата=\"1.25\">"
                       "<Перечень ДатаСоставления=\"01.01.2024\"><Предприятие РегНомер=\"1\" Наименование=\"А\">"
                       "<Характеристика>";
    // 50 MiB of 'x' inside Характеристика.
    bytes += QByteArray(50 * 1024 * 1024, 'x');
    bytes += "</Характеристика></Предприятие></Перечень></ПеречниЛьготныхПрофессий>\n";
    TextCollector collector;
    qint64 readUpTo = 0;
    // The callback keeps the latest count of bytes read. kListValueLimit replaces the default
    // value limit, and the reason reports it as 100000 characters.
    const QList<Xml::Message> errors = Xml::readStream(
        bytes, QStringLiteral("перечень.xml"), collector, &schema, [&](qint64 done, qint64) { readUpTo = done; },
        Xml::kListValueLimit);
    // Exactly one error: the validator stops at the over-long value instead of piling up messages.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.constFirst().text.contains(QStringLiteral("элемента «Характеристика» длиннее 100000 символов")),
             qPrintable(Xml::messagesText(errors)));
    // Reading stopped within a few pieces of the limit, far from the end of the 50 MB.
    QVERIFY2(readUpTo < 1024 * 1024, qPrintable(QString::number(readUpTo)));
}

void TestHostileXml::attributesCountedInAnyPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line"); // of the refused start tag; 0 when none is refused
    // three is " a0='1' a1='1' a2='1'". four adds b with blanks around = and a > inside the quoted
    // value, which must not end the tag.
    QByteArray three, four;
    for (int i = 0; i < 3; ++i)
        three += " a" + QByteArray::number(i) + "='1'";
    four = three + " b = \"x>y\"";
    // With the scan limit of 3 used below, three attributes on each tag pass.
    QTest::newRow("at the limit") << "<?xml version=\"1.0\"?>\n<r" + three + ">\n<e" + three + "/></r>" << 0;
    QTest::newRow("over it, on line 3") << "<?xml version=\"1.0\"?>\n<r>\n<e" + four + "/></r>" << 3;
    // Each construct holds four name=value pairs, one more than the limit, yet none of them is an
    // attribute of an element; r has a single attribute.
    QTest::newRow("values, comments, sections, instructions, declarations")
        << QByteArray("<?x a=1 b=2 c=3 d=4?>\n<!DOCTYPE r [<!-- a=1 ' b=2 c=3 d=4 --><!ATTLIST r a CDATA "
                      "\"=====\">]>\n<r a='===='>"
                      "<!-- a=b=c=d --><![CDATA[<e a=1 b=2 c=3 d=4>]]></r>")
        << 0;
    // r has exactly three attributes; the rest is an end tag with blanks before > and text after
    // it.
    QTest::newRow("end tags and text") << "<r" + three + ">a=b=c=d=e</r  >=====" << 0;
}

// The counting goes on from one piece of the input to the next: the same answer whatever the cut.
void TestHostileXml::attributesCountedInAnyPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    // Pieces of 1, 2, 3 and 7 bytes cut tags, names and quoted values at many points; the last
    // size feeds the whole input at once.
    for (const int piece : {1, 2, 3, 7, int(bytes.size())}) {
        Xml::AttributeScan scan(3);
        bool passed = true;
        for (qsizetype i = 0; i < bytes.size(); i += piece)
            passed = scan.feed(bytes.constData() + i, std::min<qsizetype>(piece, bytes.size() - i)) && passed;
        QCOMPARE(passed, line == 0);
        if (line > 0) {
            QCOMPARE(scan.line(), line);
            QCOMPARE(scan.element(), QStringLiteral("e"));
            // refusedAt is an offset into the whole input, whatever the cut, and must land on the
            // start of the refused tag.
            QCOMPARE(bytes.mid(scan.refusedAt(), 2), QByteArray("<e"));
        }
    }
}

// Only the kept elements are made into a tree, each with the namespaces declared above it; what
// lies between them is let go as it is read.
void TestHostileXml::subtreesKeepOnlyWhatIsAsked()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ЭД.xml"));
    // The root declares у. Text and a comment come before the first ЗЛ, 1000 plain x elements
    // follow it, and the second ЗЛ sits inside a and holds another ЗЛ.
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Д xmlns:у=\"urn:у\"><!-- заметка -->текст"
                    "<ЗЛ><у:Ф>Петров</у:Ф></ЗЛ>" +
                        QByteArray("<x>пусто</x>").repeated(1000) +
                        "<a><ЗЛ><у:Ф>Иванов</у:Ф><ЗЛ>Вложенный</ЗЛ></ЗЛ></a></Д>");
    KeepByName keeper("ЗЛ");
    const QList<Xml::Message> errors = Xml::readSubtrees(path, BoundedFile::kIsFileLimit, keeper);
    QVERIFY2(errors.isEmpty(), qPrintable(Xml::messagesText(errors)));
    // The inner ЗЛ is not reported by itself: its text joins that of the ЗЛ around it. Both
    // entries carry urn:у from the root's declaration.
    QCOMPARE(keeper.seen, (QStringList{"Петров@urn:у", "ИвановВложенный@urn:у"}));
    // After the last kept element, the root holds only a, the path down to it; the comment, text,
    // first ЗЛ and x elements have been let go.
    QCOMPARE(keeper.rootChildren, 1);
}

void TestHostileXml::keptElementBounded_data()
{
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<QString>("message"); // empty: kept
    // 99,999 empty elements pass and 100,000 are refused, so the bound falls between them.
    QTest::newRow("a hundred thousand elements") << QByteArray("<x/>").repeated(99999) << "";
    QTest::newRow("one element more") << QByteArray("<x/>").repeated(100000)
                                      << "Элемент «ЗЛ» слишком велик: в нем больше 100000 вложенных";
    // 40,000 elements with two attributes each make 120,000 elements and attributes: over the
    // bound, though the elements alone are under it.
    QTest::newRow("attributes count") << QByteArray("<x a=\"1\" b=\"2\"/>").repeated(40000)
                                      << "больше 100000 вложенных элементов и атрибутов";
    // 2000 runs of 9000 bytes make 18,000,000 bytes of text, over 16 MiB (16,777,216 bytes), with
    // only 2000 elements.
    QTest::newRow("text of megabytes") << (QByteArray(9000, 'x') + "<x/>").repeated(2000)
                                       << "в нем больше 16 МБ текста";
}

// A kept element is held whole, so it is bounded; the same content outside the kept elements is
// read and let go.
void TestHostileXml::keptElementBounded()
{
    QFETCH(QByteArray, inside);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ЭД.xml"));
    writeFile(path, "<Д>\n<ЗЛ>" + inside + "</ЗЛ>" + inside + "</Д>");
    KeepByName keeper("ЗЛ");
    const QList<Xml::Message> errors = Xml::readSubtrees(path, BoundedFile::kIsFileLimit, keeper);
    if (message.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(Xml::messagesText(errors)));
        QCOMPARE(keeper.seen.size(), 1);
        return;
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.constFirst().text.contains(message), qPrintable(errors.constFirst().text));
    QCOMPARE(errors.constFirst().line, 2);
    // A refused element is never handed to kept.
    QVERIFY(keeper.seen.isEmpty());
}

SOMRAT_TEST_GUILESS_MAIN(TestHostileXml)
#include "tst_hostilexml.moc"
