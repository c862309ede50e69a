/*
 * Tests the writer of list files: listToXml turns an in-memory list into windows-1251 bytes,
 * TListSaver writes a list stored in the database to a file named by listFileName, and
 * ListXmlWriter writes head, subdivisions and tail to any device in that order. A hand-written
 * golden file pins the whole layout, and table-driven cases change one field of a tiny list to
 * check the reporting period, actual time, escaping, dates, encoding and list-position codes.
 * Output is parsed and validated against the schema loaded once from the test home, which lives
 * from initTestCase to cleanupTestCase. A character the file cannot hold, a folder that cannot
 * take the file and a failing device must each end in a SomratError carrying the message the user
 * sees.
 */
#include "app/error.h"
#include "app/logger.h"
#include "app/version.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listjson/listjson.h"
#include "formats/listxml/listsaver.h"
#include "testhome.h"
#include "testmain.h"
#include "xml/xmldoc.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Gives an empty array when the file cannot be opened, so a missing fixture shows up as an empty
// expectation rather than a crash.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes through the same function the writer uses, so byte searches in a file match its
// encoding; it throws SomratError for text the file cannot hold.
QByteArray cp1251(const char *utf8)
{
    return encodeListText(QString::fromUtf8(utf8));
}

// Returns a new object that the callers hand straight to reset, so the list's pointer owns it;
// post and phone default to empty.
TOfficial *official(const char *fio, const char *post = "", const char *phone = "")
{
    auto *o = new TOfficial;
    o->fio = QString::fromUtf8(fio);
    o->post = QString::fromUtf8(post);
    o->phone = QString::fromUtf8(phone);
    return o;
}

// Only the dates and the staff post are set; every other field of the work period keeps its
// default.
TWorkPeriod period(const char *beg, const char *end, const char *staff)
{
    TWorkPeriod w;
    w.period = TPeriod(QString::fromUtf8(beg), QString::fromUtf8(end));
    w.post_staff = QString::fromUtf8(staff);
    return w;
}

// A small list that passes through every branch of the layout; tests/fixtures/list-golden.xml is
// its file, written by hand.
TTheList goldenList()
{
    // Values below are chosen to hit a branch each: quotes and angle brackets that must be
    // escaped, two-digit years, blank slots, codes in another case, and fields the file does not
    // carry.
    TTheList org;
    org.year = QStringLiteral("2023");
    org.period = 12;
    org.date = QStringLiteral("15.01.2024");
    org.listType = QStringLiteral("ИСХОДНАЯ");
    org.accPK = 1;
    org.checkStatus = QStringLiteral("ПРОВЕРЕН"); // never written
    org.num = QStringLiteral("034-012-000123");
    org.name = QStringLiteral("ООО \"Ёлка\"");
    org.address = QStringLiteral("г. Тула, ул. Ленина, 1");
    org.discript = QStringLiteral("Производство <ёлок>");
    org.actTypes = {QStringLiteral("Торговля"), QStringLiteral("Лесозаготовки")};
    org.dir.reset(official("Иванов И.И.", "Директор", "123-45-67"));
    org.bossOK.reset(official("Петрова А.А."));
    // An official with a post but no name, the case in which the official is left out.
    org.bossPK.reset(official("", "Председатель"));
    // Two-digit years here must come out with 20 in front; the navigation period has a begin but
    // no end.
    org.setOt1(QStringLiteral("01.10.23"), QStringLiteral("30.04.24"));
    org.setNav1(QStringLiteral("01.05.2023"), QString());

    TSubdivision a;
    a.num = QStringLiteral("1");
    a.name = QStringLiteral("Цех №1");
    a.attDate = QStringLiteral("12.03.2019");
    a.discript = QStringLiteral("Литьё \"под давлением\"");
    a.actTypes = {QStringLiteral("Литьё")};
    a.manufName = QStringLiteral("Металлургия");
    a.sectName = QStringLiteral("Участок 2");
    a.sectDiscr = QStringLiteral("Плавка");
    a.setOt1(QStringLiteral("01.10.2023"), QStringLiteral("30.04.2024"));

    TListPosition p1;
    p1.period = TPeriod(QStringLiteral("01.01.2023"), QString());
    p1.proff = QStringLiteral("Плавильщик <старший>");
    p1.okpdtr = QStringLiteral("17012");
    // A blank middle slot and a padded third slot; blank slots are not written.
    p1.basis = {QStringLiteral("27-1"), QStringLiteral(" "), QStringLiteral(" 27-ПД ")};
    // The letter at the end is a Cyrillic capital, which the classifier turns into its own form.
    p1.list12 = QStringLiteral("1010100А");
    p1.dopTariff = QStringLiteral("ДТ");
    p1.utClass = QStringLiteral("В3.1");
    p1.docs = QStringLiteral("Приказ № 5");
    p1.total = QStringLiteral("2");
    p1.fact = QStringLiteral("1");
    TListPosition p2;
    // Two-digit years, and a leading blank on the end date that is trimmed before the year is
    // widened.
    p2.period = TPeriod(QStringLiteral("01.01.23"), QStringLiteral(" 30.06.23"));
    p2.attDate = QStringLiteral("01.02.2020");
    p2.total = QStringLiteral("1");
    p2.fact = QStringLiteral("0");
    p2.TerrCond = QStringLiteral("РКС");
    a.pos = {p1, p2};

    TEmployee e1;
    e1.num = QStringLiteral("112-233-445 95");
    e1.fam = QStringLiteral("Ёжиков");
    e1.nam = QStringLiteral("Пётр");
    e1.address = QStringLiteral("ул. \"Садовая\"");
    e1.birthDate = QStringLiteral("05.06.1970");
    // The dismissal mark is not carried by the file.
    e1.fired = 1;
    TWorkPeriod w1 = period("01.01.2023", "30.06.2023", "Плавильщик");
    w1.post = QStringLiteral("Плавильщик");
    w1.basis = {QStringLiteral("27-1"), QString(), QString()};
    w1.list12 = QStringLiteral("1010100а");
    // One of the four kinds of service that count actual time; with months given and days empty,
    // the days are written as 0.
    w1.stag = QStringLiteral("ПОЛЕ");
    w1.factMH = QStringLiteral("3");
    w1.rate = QStringLiteral("1");
    TWorkPeriod w2 = period("01.07.23", "31.12.23", "Водолаз");
    // A diver period with no actual time values still gets an actual time element, with 0 hours
    // and 0 minutes.
    w2.stag = QStringLiteral("ВОДОЛАЗ");
    w2.comment = QStringLiteral("перевод");
    e1.workPeriod = {w1, w2};
    TEmployee e2;
    e2.num = QStringLiteral("123-456-789 01");
    e2.fam = QStringLiteral("Смит");
    e2.nam = QStringLiteral("Джон");
    e2.ot = QStringLiteral("Ли");
    e2.pensionDate = QStringLiteral("01.01.2030");
    // The second employee has a check result; the first, left empty, is written as the unchecked
    // value.
    e2.docCheckResult = QStringLiteral("ПРОВЕРЕНО");
    a.empl = {e1, e2};

    // A second subdivision with one undated position and no employees.
    TSubdivision b;
    b.num = QStringLiteral("2");
    b.name = QStringLiteral("Склад");
    TListPosition p3;
    p3.proff = QStringLiteral("Кладовщик");
    p3.total = QStringLiteral("1");
    p3.fact = QStringLiteral("1");
    b.pos = {p3};

    org.subdiv.push_back(std::move(a));
    org.subdiv.push_back(std::move(b));
    return org;
}

// A list with one subdivision, one position and one employee with one work period, to vary.
TTheList tinyList()
{
    // Each test that uses it overwrites one field, so the rest of the output stays fixed and easy
    // to search.
    TTheList org;
    org.year = QStringLiteral("2024");
    org.period = 6;
    org.date = QStringLiteral("01.07.2024");
    org.listType = QStringLiteral("ИСХОДНАЯ");
    org.num = QStringLiteral("034-012-000123");
    org.name = QStringLiteral("ООО Ромашка");
    TSubdivision s;
    s.num = QStringLiteral("1");
    s.name = QStringLiteral("Цех");
    TListPosition p;
    p.period = TPeriod(QStringLiteral("01.01.2024"), QString());
    p.proff = QStringLiteral("Слесарь");
    p.total = QStringLiteral("1");
    p.fact = QStringLiteral("1");
    s.pos.push_back(p);
    TEmployee e;
    e.num = QStringLiteral("112-233-445 95");
    e.fam = QStringLiteral("Иванов");
    e.nam = QStringLiteral("Иван");
    e.workPeriod.push_back(period("01.01.2024", "30.06.2024", "Слесарь"));
    s.empl.push_back(e);
    org.subdiv.push_back(std::move(s));
    return org;
}

// A device that takes a number of bytes and then refuses, like a full disk.
class FailingDevice : public QIODevice {
public:
    // Opens itself write-only at once, so writes reach writeData; fRoom is the number of bytes it
    // will still accept.
    explicit FailingDevice(qint64 room) : fRoom(room) { open(QIODevice::WriteOnly); }

protected:
    // The device is never read.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override
    {
        // A chunk larger than the room left is refused whole, with an error string the writer is
        // expected to put into its message.
        if (len > fRoom) {
            setErrorString(QStringLiteral("На диске нет места"));
            return -1;
        }
        fRoom -= len;
        return len;
    }

private:
    qint64 fRoom;
};
} // namespace

// Runs the list writer tests with a shared test home, options whose version is fixed, and the
// schema every generated file is validated against.
class TestListSaver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden();
    void listPeriod_data();
    void listPeriod();
    void actualTime_data();
    void actualTime();
    void escaping_data();
    void escaping();
    void dates_data();
    void dates();
    void encoding_data();
    void encoding();
    void listCodeFromClassifier();
    void fixtureListsFromDatabase();
    void unwritableFolder();
    void writeFailureReported();

private:
    // Decodes the writer's bytes so that tests can search them with Cyrillic string literals.
    QString xml(const TTheList &org, bool checked = false) const
    {
        return decodeWindows(listToXml(org, checked, fOpt));
    }
    static QString decodeWindows(const QByteArray &b)
    {
        QStringDecoder d("windows-1251");
        return d.decode(b);
    }
    // Parses the file and validates it against the program's schema.
    void verifyValid(const QByteArray &bytes) const
    {
        // QVERIFY2 here returns only from this helper, so a caller that must stop on failure has
        // to check QTest::currentTestFailed itself.
        Xml::Document doc;
        QVERIFY2(doc.loadFromMemory(bytes), qPrintable(Xml::messagesText(doc.errors())));
        const QList<Xml::Message> m = fSchema.validate(doc);
        QVERIFY2(m.isEmpty(), qPrintable(Xml::messagesText(m)));
    }

    // Created in initTestCase and destroyed in cleanupTestCase, so every test function runs in the
    // same home.
    std::unique_ptr<TestHome> fHome;
    ListXmlOptions fOpt;
    Xml::Schema fSchema;
};

void TestListSaver::initTestCase()
{
    fHome = std::make_unique<TestHome>();
    fOpt = ListXmlOptions::standard();
    // A fixed version keeps the golden file the same from build to build; the real version is
    // checked separately in golden.
    fOpt.version = QStringLiteral("9.9.99");
    // The schema file is taken from the test home, so the home must exist before this load.
    QVERIFY(fSchema.load(fHome->file(QStringLiteral("perech-vbzt.xsd"))));
}

void TestListSaver::cleanupTestCase()
{
    fHome.reset();
}

void TestListSaver::golden()
{
    const QByteArray got = listToXml(goldenList(), false, fOpt);
    const QByteArray want = readFile(QStringLiteral(SOMRAT_FIXTURES "/list-golden.xml"));
    QVERIFY(!want.isEmpty());
    // The line-by-line search runs only on a mismatch: the first differing line fails with both
    // sides decoded, and if all shared lines agree the count comparison catches lines added or
    // lost.
    if (got != want) {
        // Point at the first line that differs.
        const QList<QByteArray> g = got.split('\n'), w = want.split('\n');
        for (qsizetype i = 0; i < std::min(g.size(), w.size()); ++i)
            QVERIFY2(g[i] == w[i], qPrintable(QStringLiteral("line %1:\n got  %2\n want %3")
                                                  .arg(i + 1)
                                                  .arg(decodeWindows(g[i]), decodeWindows(w[i]))));
        QCOMPARE(g.size(), w.size());
    }
    // Runs even when the bytes equal the golden file, so the golden file itself must pass the
    // schema.
    verifyValid(got);
    // The version of this build follows the program name.
    const QString standard = decodeWindows(listToXml(goldenList(), false));
    QVERIFY(standard.contains(QStringLiteral("ПрограммаПодготовкиДанных=\"Сомрат версия ") + ShortVersion() +
                              QStringLiteral("\"")));
}

void TestListSaver::listPeriod_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("progr");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("attributes"); // of Перечень, between the year and the date
    QTest::addColumn<QString>("code");       // in the file name

    // A year is written as period 0 in both the attribute and the file name; a stored 0 or an
    // unset -1 drops the attribute but still gives 0 in the name.
    QTest::newRow("quarter") << 3 << false << false << QStringLiteral(" ОтчетныйПериод=\"3\"") << QStringLiteral("3");
    QTest::newRow("half-year, progressive") << 6 << true << false
                                            << QStringLiteral(" ОтчетныйПериод=\"6\" НакопитИтогом=\"1\"")
                                            << QStringLiteral("6");
    QTest::newRow("nine months") << 9 << false << false << QStringLiteral(" ОтчетныйПериод=\"9\"") << QStringLiteral("9");
    QTest::newRow("year") << 12 << false << true << QStringLiteral(" ОтчетныйПериод=\"0\"") << QStringLiteral("0");
    QTest::newRow("stored 0") << 0 << false << false << QString() << QStringLiteral("0");
    QTest::newRow("not set") << -1 << false << false << QString() << QStringLiteral("0");
}

void TestListSaver::listPeriod()
{
    QFETCH(int, period);
    QFETCH(bool, progr);
    QFETCH(bool, checked);
    QFETCH(QString, attributes);
    QFETCH(QString, code);
    TTheList org = tinyList();
    org.period = period;
    org.isProgrTotal = progr;
    // The check status is always written as not checked, whatever the list holds, and
    // ПровереноПриВыгрузке appears only when checked is true.
    const QString want = QStringLiteral("<Перечень ОтчетныйГод=\"2024\"") + attributes +
                         QStringLiteral(" ДатаСоставления=\"01.07.2024\" Тип=\"ИСХОДНАЯ\" СогласованоСПрофсоюзом=\"0\" "
                                        "СтатусПроверки=\"НЕ-ПРОВЕРЯЛСЯ\"") +
                         (checked ? QStringLiteral(" ПровереноПриВыгрузке=\"true\"") : QString()) +
                         QStringLiteral(">\r\n");
    QVERIFY2(xml(org, checked).contains(want), qPrintable(xml(org, checked).left(400)));
    QCOMPARE(listFileName(org), QStringLiteral("PERECH-Y-2024-P-") + code + QStringLiteral("-ORG-034-012-000123.XML"));
}

void TestListSaver::actualTime_data()
{
    QTest::addColumn<QString>("stag");
    QTest::addColumn<QStringList>("basis");
    QTest::addColumn<QString>("mh");
    QTest::addColumn<QString>("dm");
    QTest::addColumn<QString>("want"); // the element, or "" when there is none

    const QString none;
    // Empty values for a counting kind of service are written as 0, and the field kind writes
    // months and days while the other three write hours and minutes.
    QTest::newRow("diver, empty values")
        << "ВОДОЛАЗ" << QStringList{"", "", ""} << "" << ""
        << "<ФактическиОтработано>\r\n<Часов>0</Часов>\r\n<Минут>0</Минут>\r\n</ФактическиОтработано>\r\n";
    QTest::newRow("field, months and days")
        << "ПОЛЕ" << QStringList{"27-1", "", ""} << "5" << "12"
        << "<ФактическиОтработано>\r\n<Месяцев>5</Месяцев>\r\n<Дней>12</Дней>\r\n</ФактическиОтработано>\r\n";
    // The basis slots, in any case, do not decide whether the element appears; only the kind of
    // service does.
    QTest::newRow("actual time, hours basis in lower case")
        << "ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ" << QStringList{"", "самолет", ""} << "120" << "30"
        << "<ФактическиОтработано>\r\n<Часов>120</Часов>\r\n<Минут>30</Минут>\r\n</ФактическиОтработано>\r\n";
    QTest::newRow("jumps basis") << "УИК104" << QStringList{"", "", "НОРМСП"} << "7" << ""
                                 << "<ФактическиОтработано>\r\n<Часов>7</Часов>\r\n<Минут>0</Минут>\r\n</"
                                    "ФактическиОтработано>\r\n";
    // The kinds of service are matched exactly, so a lower-case code, another code or a blank
    // gives no actual time element.
    QTest::newRow("field in lower case") << "поле" << QStringList{"", "", ""} << "5" << "12" << none;
    QTest::newRow("other code") << "ВРЕМЯ" << QStringList{"САМОЛЕТ", "", ""} << "5" << "12" << none;
    QTest::newRow("blank") << " " << QStringList{"", "", ""} << "5" << "12" << none;
}

void TestListSaver::actualTime()
{
    QFETCH(QString, stag);
    QFETCH(QStringList, basis);
    QFETCH(QString, mh);
    QFETCH(QString, dm);
    QFETCH(QString, want);
    TTheList org = tinyList();
    TWorkPeriod &w = org.subdiv[0].empl[0].workPeriod[0];
    w.stag = stag;
    // The data rows always hold three basis entries, which this copy relies on.
    w.basis = {basis[0], basis[1], basis[2]};
    w.factMH = mh;
    w.factDM = dm;
    const QString got = xml(org);
    if (want.isEmpty()) {
        QVERIFY(!got.contains(QStringLiteral("ФактическиОтработано")));
    } else {
        QVERIFY2(got.contains(want), qPrintable(got));
        // Only output that carries the element is validated here; the other rows check its absence
        // alone.
        verifyValid(listToXml(org, false, fOpt));
    }
    // A blank code is no code; any other is written as stored.
    QCOMPARE(got.contains(QStringLiteral("<ОснованиеИсчисленияСтажа>")), stag != QLatin1String(" "));
}

void TestListSaver::escaping_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("xpath"); // where the value reads back
    QTest::addColumn<QString>("written");

    // In attributes the quotes are escaped as well; in element text only the ampersand and angle
    // brackets are.
    const QString attr = QStringLiteral("ООО &quot;Р&quot; &amp; &lt;1&gt;");
    const QString text = QStringLiteral("ООО \"Р\" &amp; &lt;1&gt;");
    QTest::newRow("organisation name") << "orgName" << "//Предприятие/@Наименование" << attr;
    QTest::newRow("organisation address") << "orgAddress" << "//Предприятие/@Адрес" << attr;
    QTest::newRow("registration number") << "regNum" << "//Предприятие/@РегНомер" << attr;
    QTest::newRow("surname") << "fam" << "//Работник/@Фамилия" << attr;
    QTest::newRow("employee address") << "emplAddress" << "//Работник/@Адрес" << attr;
    QTest::newRow("section") << "sectName" << "//Участок/@Наименование" << attr;
    QTest::newRow("profession") << "proff" << "//Позиция/Профессия" << text;
    QTest::newRow("note") << "comment" << "//ПериодРаботы/Примечание" << text;
    QTest::newRow("official") << "dir" << "//Директор/ФИО" << text;
    // The subdivision description has always been escaped as an attribute.
    QTest::newRow("subdivision description") << "subdivDiscr" << "//Подразделение/Характеристика" << attr;
}

void TestListSaver::escaping()
{
    QFETCH(QString, field);
    QFETCH(QString, xpath);
    QFETCH(QString, written);
    const QString value = QStringLiteral("ООО \"Р\" & <1>");
    TTheList org = tinyList();
    TSubdivision &s = org.subdiv[0];
    // Pointers into org and its subdivision, so the list must not be resized before the assignment
    // through them.
    const QHash<QString, QString *> fields{{"orgName", &org.name},
                                           {"orgAddress", &org.address},
                                           {"regNum", &org.num},
                                           {"fam", &s.empl[0].fam},
                                           {"emplAddress", &s.empl[0].address},
                                           {"sectName", &s.sectName},
                                           {"proff", &s.pos[0].proff},
                                           {"comment", &s.empl[0].workPeriod[0].comment},
                                           {"subdivDiscr", &s.discript}};
    // The director is a pointer that may be empty, so it is replaced whole rather than written
    // through the table.
    if (field == QLatin1String("dir"))
        org.dir.reset(official("ООО \"Р\" & <1>"));
    else
        *fields.value(field) = value;

    const QByteArray bytes = listToXml(org, false, fOpt);
    QVERIFY2(decodeWindows(bytes).contains(written), qPrintable(decodeWindows(bytes)));
    verifyValid(bytes);
    Xml::Document doc;
    QVERIFY(doc.loadFromMemory(bytes));
    // Parsing the file gives back the unescaped value, so escaping loses nothing.
    QCOMPARE(Xml::NodeText(doc.selectFirst(xpath)), value);
}

void TestListSaver::dates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    // A two-digit year gets 20 in front after trimming; an empty mask becomes empty; text of
    // another shape, such as single-digit day and month, is kept as it is.
    QTest::newRow("two-digit year") << "01.10.23" << "01.10.2023";
    QTest::newRow("four-digit year") << "30.04.2024" << "30.04.2024";
    QTest::newRow("blanks around") << " 01.10.23 " << "01.10.2023";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("empty mask") << "  .  .    " << "";
    QTest::newRow("other text") << "1.1.2024" << "1.1.2024";
}

void TestListSaver::dates()
{
    QFETCH(QString, stored);
    QFETCH(QString, written);
    QCOMPARE(normalizeListDate(stored), written);

    TTheList org = tinyList();
    TSubdivision &s = org.subdiv[0];
    // The season begins on a fixed date and only its end varies, so the season element is written
    // even with an empty end.
    s.setOt2(QStringLiteral("01.10.23"), stored);
    s.pos[0].period.fEnd = stored;
    s.empl[0].workPeriod[0].period.fEnd = stored;
    // Birth, pension and assessment dates are copied as they are.
    s.empl[0].birthDate = QStringLiteral("05.06.70");
    s.attDate = QStringLiteral("12.03.19");
    const QString got = xml(org);
    QVERIFY2(got.contains(QStringLiteral("<ОтопительныйСезон ДатаНач=\"01.10.2023\" ДатаКон=\"") + written +
                          QStringLiteral("\"/>")),
             qPrintable(got));
    // A position leaves out an empty end date, while a work period still writes ДатаКон with an
    // empty value.
    QCOMPARE(got.contains(QStringLiteral("<Позиция ДатаНач=\"01.01.2024\" ДатаКон=\"") + written + "\""),
             !written.isEmpty());
    QVERIFY(got.contains(QStringLiteral("<ПериодРаботы ДатаНач=\"01.01.2024\" ДатаКон=\"") + written +
                         QStringLiteral("\">")));
    QVERIFY(got.contains(QStringLiteral("ДатаРождения=\"05.06.70\"")));
    QVERIFY(got.contains(QStringLiteral("ДатаПроведенияАттестацииРабочихМест=\"12.03.19\"")));

    // Without a begin date there is no season, whatever its end.
    s.setOt2(stored, QStringLiteral("30.04.2024"));
    // With the varied value as the begin, an empty begin removes the whole heating season element.
    QCOMPARE(xml(org).contains(QStringLiteral("ОтопительныйСезон")), !written.isEmpty());
}

void TestListSaver::encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // written
    QTest::addColumn<QString>("refusal");  // or refused so
    // Each row either gives the bytes the text must encode to or the refusal message, never both.
    QTest::newRow("Ёё№") << QStringLiteral("Ёё№") << QByteArray("\xA8\xB8\xB9") << QString();
    QTest::newRow("Cyrillic and Latin") << QStringLiteral("Яя Zz") << QByteArray("\xDF\xFF Zz") << QString();
    QTest::newRow("tab and line ends stay") << QStringLiteral("a\tb\r\nc") << QByteArray("a\tb\r\nc") << QString();
    QTest::newRow("ideograph") << QStringLiteral("日") << QByteArray() << "Символ «日» нельзя записать в файл Перечня";
    QTest::newRow("letter outside the code page")
        << QStringLiteral("Ŝмирнов≤") << QByteArray() << "Символ «Ŝ» нельзя записать в файл Перечня";
    // A character outside the basic plane is named whole in the message, not as two halves.
    QTest::newRow("outside the plane, one character") << QString::fromUtf8("a\xF0\x9F\x98\x80z") << QByteArray()
                                                      << "Символ «\xF0\x9F\x98\x80» нельзя записать в файл Перечня";
    // Control and invisible characters are named by their code point instead of being shown.
    QTest::newRow("control character") << QStringLiteral("a\x01z") << QByteArray()
                                       << "Управляющий символ с кодом U+0001 нельзя записать в файл Перечня";
    QTest::newRow("delete") << QStringLiteral("a\x7Fz") << QByteArray()
                            << "Управляющий символ с кодом U+007F нельзя записать в файл Перечня";
    QTest::newRow("invisible") << QStringLiteral("a\u200Bz") << QByteArray()
                               << "Символ с кодом U+200B нельзя записать в файл Перечня";
}

// The file holds exactly what was checked: a character it cannot hold stops the writer, naming the
// character and the element, instead of becoming "?".
void TestListSaver::encoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    TTheList org = tinyList();
    org.subdiv[0].pos[0].proff = text;
    if (refusal.isEmpty()) {
        QCOMPARE(encodeListText(text), bytes);
        const QByteArray file = listToXml(org, false, fOpt);
        QVERIFY(file.contains("<" + cp1251("Профессия") + ">" + bytes + "</" + cp1251("Профессия") + ">"));
        verifyValid(file);
        return;
    }
    // The encoder throws on its own; the writer then adds which element or attribute held the
    // value.
    QVERIFY_THROWS_EXCEPTION(SomratError, encodeListText(text));
    try {
        (void)listToXml(org, false, fOpt);
        QFAIL("written");
    } catch (const SomratError &e) {
        // The profession is element text, so the message names the element.
        QCOMPARE(e.message(), refusal + QStringLiteral(" (значение элемента «Профессия»)"));
    }
    // In an attribute the attribute is named.
    org = tinyList();
    org.subdiv[0].empl[0].fam = text;
    try {
        (void)listToXml(org, false, fOpt);
        QFAIL("written");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), refusal + QStringLiteral(" (значение атрибута «Фамилия» элемента «Работник»)"));
    }
}

void TestListSaver::listCodeFromClassifier()
{
    TTheList org = tinyList();
    // The classifier is looked up by the lower-case code and gives its own form; a code it does
    // not know is written as stored.
    org.subdiv[0].pos[0].list12 = QStringLiteral("1010100А"); // Cyrillic capital
    org.subdiv[0].empl[0].workPeriod[0].list12 = QStringLiteral("9999999x");
    const QString got = xml(org);
    QVERIFY2(got.contains(QStringLiteral("<ПозицияСписка>1010100а</ПозицияСписка>")), qPrintable(got));
    QVERIFY(got.contains(QStringLiteral("<ПозицияСписка>9999999x</ПозицияСписка>")));
}

void TestListSaver::fixtureListsFromDatabase()
{
    TLogger::instance().clearForTests();
    // Each list is stored first, since the saver reads by list id.
    TListDBModule db;
    const QStringList fixtures{QStringLiteral(SOMRAT_FIXTURES "/list-store.json")};
    QList<TTheList> lists;
    for (const QString &f : fixtures)
        lists << ListJson::fromText(readFile(f));
    lists << goldenList();
    QTemporaryDir out;
    for (TTheList &org : lists) {
        SilentProgress quiet;
        // Storing the list assigns org.list_id, which the saver then reads by.
        saveListToDB(org, QString(), quiet);
        SilentProgress progress;
        TListSaver saver(progress, fOpt);
        const QString name = saver.save(out.path(), org.list_id, true);
        QCOMPARE(name, listFileName(org));
        const QByteArray bytes = readFile(out.filePath(name));
        verifyValid(bytes);
        // A schema failure inside verifyValid only ends that helper, so the loop stops here by
        // hand.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(bytes.contains(cp1251("ПровереноПриВыгрузке=\"true\"")));
        // Every line ends with CR LF.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith(cp1251("</ПеречниЛьготныхПрофессий>\r\n")));
        // The file holds what the database holds, subdivision by subdivision, in the load order.
        TTheList stored;
        loadWholeList(org.list_id, stored, quiet);
        // Reloading the stored list and writing it with listToXml must give the very bytes the
        // saver wrote.
        QCOMPARE(bytes, listToXml(stored, true, fOpt));
        // The progress counts one step for each position and each employee, ends at its maximum
        // and is hidden afterwards.
        QCOMPARE(progress.position(), stored.getPosCount() + stored.getEmplCount());
        QCOMPARE(progress.maximum(), progress.position());
        QVERIFY(!progress.visible());
    }
    // Each list gives a file of its own name, so none overwrote another.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), lists.size());
}

void TestListSaver::unwritableFolder()
{
    TLogger::instance().clearForTests();
    TListDBModule db;
    TTheList org = tinyList();
    SilentProgress quiet;
    saveListToDB(org, QString(), quiet);

    QTemporaryDir tmp;
    // A folder that is a file, and one that does not exist.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    // A plain file used as a folder, so creating the list file inside it fails.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString &dir : {blocker.fileName(), tmp.filePath(QStringLiteral("missing"))}) {
        SilentProgress progress;
        TListSaver saver(progress, fOpt);
        try {
            saver.save(dir, org.list_id, false);
            QFAIL("the file was reported written");
        } catch (const SomratError &e) {
            // The message names the file that could not be created.
            QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось создать файл ")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("PERECH-Y-2024-P-6-ORG-034-012-000123.XML")));
        }
        // The progress is hidden again even when saving fails.
        QVERIFY(!progress.visible());
    }
    // A failed save leaves nothing in the folder, hidden files included, beyond the blocker.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});

    // A list that is not stored.
    SilentProgress progress;
    TListSaver saver(progress, fOpt);
    // An id that was never stored is refused with a SomratError.
    QVERIFY_THROWS_EXCEPTION(SomratError, saver.save(tmp.path(), org.list_id + 100, false));
}

void TestListSaver::writeFailureReported()
{
    const QByteArray whole = listToXml(goldenList(), false, fOpt);
    // Half the size of the whole file, so the device refuses somewhere in the middle of the
    // writing.
    FailingDevice dev(whole.size() / 2);
    ListXmlWriter w(dev, fOpt);
    try {
        // The writer is driven by hand in its order: head, then each subdivision, then tail; the
        // error may come from any of these calls.
        w.writeHead(goldenList(), false);
        for (const TSubdivision &s : goldenList().subdiv)
            w.writeSubdivision(s);
        w.writeTail();
        QFAIL("the write error was not reported");
    } catch (const SomratError &e) {
        // The message is the writer's prefix followed by the device's error string.
        QCOMPARE(e.message(), QStringLiteral("Ошибка записи в файл: На диске нет места"));
    }
}

SOMRAT_TEST_GUILESS_MAIN(TestListSaver)
#include "tst_listsaver.moc"
