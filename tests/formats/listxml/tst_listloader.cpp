/*
 * Tests the list-file loader end to end. Each test writes an XML list file in Windows-1251 into a
 * fresh test home, runs TListLoader::check and then loadList, and reads the outcome back either as
 * the JSON form that storedList gives or as database row counts. init and cleanup give every test
 * function its own home and database module, so counts start from an empty store. Most cases start
 * from the minimal fixture and change one piece of its text, so a failure points at a single
 * reading rule. import is the path for files that must be accepted; it stops the whole run when
 * check reports anything.
 */
#include "app/error.h"
#include "app/textcodec.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listxml/listloader.h"
#include "testhome.h"
#include "platformtest.h"
#include "storedlists.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// Always yields an absolute path under the fixture folder; formatErrors relies on that to tell a
// fixture from inline file text.
QString fixture(const char *name)
{
    return QStringLiteral(SOMRAT_FIXTURES "/") + QString::fromUtf8(name);
}

// Reads the fixture again on every call, so each caller gets its own copy to edit. qFatal ends the
// whole run, since nearly every test builds on this text.
QString minimalText()
{
    QFile f(fixture("list-minimal.xml"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture list-minimal.xml");
    return decodeWindows1251(f.readAll());
}

// kBasis is filled through arg, e.g. kBasis.arg(2) gives a basis element with the text "27-2".
// kSubdivEnd ends in CR LF, so subdivisions appended with it sit on their own lines.
const QString kProf = QStringLiteral("<Профессия>Слесарь</Профессия>");
const QString kBasis = QStringLiteral("<ОснованиеЛьготы>27-%1</ОснованиеЛьготы>");
const QString kSubdivEnd = QStringLiteral("</Подразделение>\r\n");

// One subdivision without positions and employees; section nullptr: no Участок element.
QString subdivision(const QString &num, const QString &name, const char *section)
{
    // The two-argument arg fills %1 and %2 in one pass, so a name that itself contains "%1" is not
    // substituted a second time.
    QString s = QStringLiteral("<Подразделение Номер=\"%1\" Наименование=\"%2\">").arg(num, name);
    // An empty section still writes an Участок element with an empty name. sectionMatch shows the
    // loader treats that the same as no element.
    if (section)
        s += QStringLiteral("<Участок Наименование=\"%1\"/>").arg(QString::fromUtf8(section));
    return s + kSubdivEnd;
}

// Row counts of the tables a load writes, to tell that nothing was written.
QString tableCounts()
{
    QStringList r;
    // The tables come in a fixed order, so two results are equal only when every table has the
    // same count; an empty store gives nine zeros separated by blanks.
    for (const char *t : {"List", "Official", "Org_ActType", "Subdivision", "Subdiv_ActType", "ListPos",
                          "PrivilegeBasis", "Employee", "WorkPeriod"})
        r << QString::number(dbScalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t)).toInt());
    return r.join(QLatin1Char(' '));
}

// A value of the JSON form of a list by a path such as "subdiv/0/empl/0/fam".
QJsonValue at(const QJsonObject &root, const QString &path)
{
    QJsonValue v = root;
    // A part that parses as an integer indexes an array, and any other part is an object key. A
    // missing key or an out-of-range index yields an undefined value, which then fails the
    // comparison instead of crashing. An empty path returns the root itself.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool isIndex = false;
        const int i = part.toInt(&isIndex);
        v = isIndex ? v.toArray().at(i) : v.toObject().value(part);
    }
    return v;
}
} // namespace

// The slots with a _data twin are data-driven: QtTest runs them once per row added in the twin.
class TestListLoader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readingRules_data();
    void readingRules();
    void summaryOfSeveralLists();
    void storedListRefused_data();
    void storedListRefused();
    void reloadAddsOnlyMissingSubdivisions();
    void reloadNamesAtMostFour_data();
    void reloadNamesAtMostFour();
    void sectionMatch_data();
    void sectionMatch();
    void formatErrors_data();
    void formatErrors();
    void failedLoadStoresNothing();
    void fileChangedAfterCheck_data();
    void fileChangedAfterCheck();

private:
    // Writes the text as a list file of the test folder (Windows-1251, as the program writes).
    QString writeFile(const QString &text, const QString &name = QStringLiteral("перечень.xml"));
    // Checks and loads a file that must be accepted; returns the key of the (last) list.
    int import(const QString &path);

    // Both are recreated in init for every test function. cleanup releases db before home, the
    // reverse of the order they were made in.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
};

void TestListLoader::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
}

void TestListLoader::cleanup()
{
    db.reset();
    home.reset();
}

QString TestListLoader::writeFile(const QString &text, const QString &name)
{
    // Truncate matters because the reload tests write the same name twice and must not keep any
    // tail of the older, longer content.
    const QString path = home->file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test file");
    // This is the encoding that minimalText decodes, so a written file reads back as the same
    // text.
    f.write(encodeWindows1251(text));
    return path;
}

int TestListLoader::import(const QString &path)
{
    TListLoader loader;
    // check must come before loadList. summaryOfSeveralLists shows that a loadList with no fresh
    // check throws.
    const QStringList errors = loader.check(path);
    if (!errors.isEmpty())
        qFatal("%s", qPrintable(errors.join(QLatin1Char('|'))));
    SilentProgress progress;
    // The messages loadList returns are ignored here. list_id holds the key of the last list
    // stored, which for a one-list file is its only list.
    loader.loadList(progress);
    return loader.list_id;
}

// Each row changes the minimal file once, loads it into the empty database and looks at one value
// of the stored list.
void TestListLoader::readingRules_data()
{
    // from must occur exactly once in the minimal text and is replaced by to. path leads into the
    // stored JSON, and expected is JSON text for the value found there.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // JSON

    // year is the anchor for the list's attributes. Rows that replace it with year plus something
    // add an attribute to the same element.
    const QString year = QStringLiteral(" ОтчетныйГод=\"2023\"");
    const QString empl = QStringLiteral("Фамилия=\"Кузнецов\" Имя=\"Алексей\" Отчество=\"\"");
    const QString subdivStart = QStringLiteral("<Участок Наименование=\"\"/>");
    // wp is the path prefix of the first work period of the first employee of the first
    // subdivision.
    const QString wp = QStringLiteral("subdiv/0/empl/0/workPeriod/0/");

    // Here from and to are both year, so the file stays unchanged, and the stored period is 12
    // because the file names no period.
    QTest::newRow("no period is the year") << year << year << "period"
                                           << "12";
    QTest::newRow("period 0 is the year") << year << year + " ОтчетныйПериод=\"0\""
                                          << "period"
                                          << "12";
    QTest::newRow("period 9") << year << year + " ОтчетныйПериод=\"9\""
                              << "period"
                              << "9";
    // Removing the year attribute stores the string "2007", not a number.
    QTest::newRow("no year is 2007") << year << ""
                                     << "year"
                                     << "\"2007\"";
    QTest::newRow("progressive total by 1") << year << year + " НакопитИтогом=\"1\""
                                            << "isProgrTotal"
                                            << "true";
    // Only the exact value "1" sets the flag; "true" reads as false.
    QTest::newRow("progressive total only by 1") << year << year + " НакопитИтогом=\"true\""
                                                 << "isProgrTotal"
                                                 << "false";
    // When the check status attribute is absent, the value "0" is stored.
    QTest::newRow("no check status") << " СтатусПроверки=\"НЕ-ПРОВЕРЯЛСЯ\""
                                     << ""
                                     << "checkStatus"
                                     << "\"0\"";
    QTest::newRow("union agreement") << "СогласованоСПрофсоюзом=\"0\""
                                     << "СогласованоСПрофсоюзом=\"1\""
                                     << "accPK"
                                     << "1";
    // Entities are decoded before storing: &quot; becomes a quote, while &amp; and &#38; both
    // become an ampersand. The expected JSON escapes the quotes.
    QTest::newRow("ampersand in an attribute") << "Наименование=\"ООО Ромашка\""
                                               << "Наименование=\"ООО &quot;Ромашка&quot; &amp; К&#38;о\""
                                               << "name"
                                               << "\"ООО \\\"Ромашка\\\" & К&о\"";
    QTest::newRow("entities in an element")
        << kProf << "<Профессия>Слесарь &amp; &lt;сварщик&gt;</Профессия>" << wp + "post_staff"
        << "\"Слесарь & <сварщик>\"";
    // Employee names lose their leading and trailing blanks; the next row shows that other element
    // texts keep theirs.
    QTest::newRow("names trimmed") << empl << "Фамилия=\"  Кузнецов \" Имя=\" Алексей\" Отчество=\" Петрович  \""
                                   << "subdiv/0/empl/0"
                                   << "{\"fam\":\"Кузнецов\",\"nam\":\"Алексей\",\"ot\":\"Петрович\"}";
    QTest::newRow("other texts not trimmed") << kProf << "<Профессия> Слесарь </Профессия>" << wp + "post_staff"
                                             << "\" Слесарь \"";
    // When the attribute is absent, a fixed default text is stored in its place.
    QTest::newRow("no document check result") << " РезультатДокументальнойПроверки=\"НЕ-ПРОВЕРЕНО\""
                                              << ""
                                              << "subdiv/0/empl/0/docCheckResult"
                                              << "\"НЕ-ПРОВЕРЯЛОСЬ\"";
    // Three basis slots exist. With two bases the rural mark takes the third slot; with three the
    // mark is dropped.
    QTest::newRow("two bases and the rural mark")
        << kProf << kProf + kBasis.arg(1) + kBasis.arg(2) + "<СЕЛО/>" << wp + "basis"
        << "[\"27-1\",\"27-2\",\"СЕЛО\"]";
    QTest::newRow("three bases and the rural mark")
        << kProf << kProf + kBasis.arg(1) + kBasis.arg(2) + kBasis.arg(9) + "<СЕЛО/>" << wp + "basis"
        << "[\"27-1\",\"27-2\",\"27-9\"]";
    // A position's bases keep their file order, and an unused third slot is stored as an empty
    // string.
    QTest::newRow("position bases in order")
        << "<Профессия></Профессия>"
        << "<Профессия></Профессия>" + kBasis.arg(9) + kBasis.arg(1) << "subdiv/0/pos/0/basis"
        << "[\"27-9\",\"27-1\",\"\"]";
    // factMH and factDM hold hours and minutes or months and days, whichever the file gives. With
    // neither, both are stored as empty strings.
    QTest::newRow("hours and minutes")
        << kProf
        << kProf + "<ОснованиеИсчисленияСтажа>ВОДОЛАЗ</ОснованиеИсчисленияСтажа>"
                   "<ФактическиОтработано><Часов>120</Часов><Минут>30</Минут></ФактическиОтработано>"
        << wp << "{\"stag\":\"ВОДОЛАЗ\",\"factMH\":\"120\",\"factDM\":\"30\"}";
    QTest::newRow("months and days")
        << kProf << kProf + "<ФактическиОтработано><Месяцев>3</Месяцев><Дней>25</Дней></ФактическиОтработано>" << wp
        << "{\"factMH\":\"3\",\"factDM\":\"25\"}";
    QTest::newRow("no actual time") << kProf << kProf << wp << "{\"factMH\":\"\",\"factDM\":\"\"}";
    // The list position code is stored character for character, including the Cyrillic letter
    // inside it.
    QTest::newRow("list position code as written")
        << kProf << kProf + "<ПозицияСписка>2110а000-17541</ПозицияСписка>" << wp + "list12"
        << "\"2110а000-17541\"";
    // Anchoring on the first subdivision's opening tag puts the element at organisation level. The
    // text is trimmed at its ends and split on single blanks, so two inner blanks give an empty
    // middle entry: " МЕТАЛЛУРГИЯ  ЭНЕРГЕТИКА " gives three entries.
    QTest::newRow("organisation activity with two blanks")
        << "<Подразделение "
        << "<ВидДеятельности> МЕТАЛЛУРГИЯ  ЭНЕРГЕТИКА </ВидДеятельности>\r\n<Подразделение "
        << "actTypes"
        << "[\"МЕТАЛЛУРГИЯ\",\"\",\"ЭНЕРГЕТИКА\"]";
    QTest::newRow("subdivision activity with two blanks")
        << subdivStart << "<ВидДеятельности>МЕТАЛЛУРГИЯ  ЭНЕРГЕТИКА</ВидДеятельности>" + subdivStart
        << "subdiv/0/actTypes"
        << "[\"МЕТАЛЛУРГИЯ\",\"\",\"ЭНЕРГЕТИКА\"]";
    // These two rows pin different results: an empty organisation element gives one empty entry,
    // while a single blank at subdivision level gives no entries.
    QTest::newRow("empty organisation activity") << "<Подразделение "
                                                 << "<ВидДеятельности></ВидДеятельности>\r\n<Подразделение "
                                                 << "actTypes"
                                                 << "[\"\"]";
    QTest::newRow("empty subdivision activity")
        << subdivStart << "<ВидДеятельности> </ВидДеятельности>" + subdivStart << "subdiv/0/actTypes"
        << "[]";
    // An empty path compares against the whole list. The first heating season fills ot1 and the
    // second fills ot2. Dates are stored as written, so a two-digit year stays short, and the
    // absent second navigation period is stored as "".
    QTest::newRow("seasons of the organisation")
        << "<Подразделение "
        << "<ОтопительныйСезон ДатаНач=\"01.10.23\" ДатаКон=\"\"/>"
           "<ОтопительныйСезон ДатаНач=\"01.01.2023\" ДатаКон=\"30.04.2023\"/>"
           "<НавигационныйПериод ДатаНач=\"01.05.2023\" ДатаКон=\"31.10.2023\"/>\r\n<Подразделение "
        << ""
        << "{\"ot1beg\":\"01.10.23\",\"ot1end\":\"\",\"ot2beg\":\"01.01.2023\",\"ot2end\":\"30.04.2023\","
           "\"nav1beg\":\"01.05.2023\",\"nav1end\":\"31.10.2023\",\"nav2beg\":\"\"}";
    // An absent official is stored as null. A present one always has fio, post and phone, with the
    // parts the file omits left empty.
    QTest::newRow("officials")
        << "<Подразделение "
        << "<Директор><ФИО>Иванов И.И.</ФИО></Директор>"
           "<ПредседательПрофкома><ФИО>Сидоров П.И.</ФИО><Должность>Председатель</Должность>"
           "<Телефон>53-00-03</Телефон></ПредседательПрофкома>\r\n<Подразделение "
        << ""
        << "{\"dir\":{\"fio\":\"Иванов И.И.\",\"post\":\"\",\"phone\":\"\"},\"bossOK\":null,"
           "\"bossPK\":{\"fio\":\"Сидоров П.И.\",\"post\":\"Председатель\",\"phone\":\"53-00-03\"}}";
}

void TestListLoader::readingRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QString text = minimalText();
    // Requiring exactly one occurrence means each row changes exactly one place. An edit of the
    // fixture that doubles or removes the text fails here, not later in the comparison.
    QCOMPARE(text.count(from), 1);
    text.replace(from, to);
    const QJsonObject stored = storedList(import(writeFile(text)));

    // Wrapping the text in brackets lets scalars such as 12 or "2007" parse, because fromJson
    // needs an array or object at the top. Text that is not valid JSON gives an empty array, and
    // its at(0) is undefined.
    const QJsonValue want = QJsonDocument::fromJson(("[" + expected + "]").toUtf8()).array().at(0);
    QVERIFY2(!want.isUndefined(), "the expected value is no JSON");
    const QJsonValue got = path.isEmpty() ? QJsonValue(stored) : at(stored, path);
    // For an object row, keys the row does not name are ignored. off_id is removed from nested
    // objects before comparing, because the row cannot know its value.
    if (want.isObject()) {
        // Only the fields the row names.
        const QJsonObject w = want.toObject();
        for (auto it = w.begin(); it != w.end(); ++it) {
            QJsonValue g = got.toObject().value(it.key());
            if (g.isObject() && it.value().isObject()) {
                QJsonObject go = g.toObject();
                go.remove(QStringLiteral("off_id"));
                g = go;
            }
            QVERIFY2(g == it.value(), qPrintable(it.key() + ": " + QJsonDocument(QJsonArray{g}).toJson()));
        }
    } else {
        // Any other value must match whole, so an array must match in both length and order.
        QVERIFY2(got == want, qPrintable(QJsonDocument(QJsonArray{got}).toJson()));
    }
}

void TestListLoader::summaryOfSeveralLists()
{
    // The second list has a different registration number, a year with no period, and one
    // subdivision. check therefore sees two new lists to summarise.
    const QString second =
        QStringLiteral(
            "<Перечень ОтчетныйГод=\"2009\" ДатаСоставления=\"01.02.2010\"><Предприятие РегНомер=\"034-012-000124\" "
            "Наименование=\"ЗАО Лютик\">") +
        subdivision("7", "Гараж", "") + QStringLiteral("</Предприятие></Перечень>\r\n");
    QString text = minimalText();
    // The first list gets period 9, so its summary line reads in months, while the second, which
    // has no period, reads as a whole year.
    text.replace(QStringLiteral(" ОтчетныйГод=\"2023\""), QStringLiteral(" ОтчетныйГод=\"2023\" ОтчетныйПериод=\"9\""));
    text.replace(QStringLiteral("</ПеречниЛьготныхПрофессий>"), second + QStringLiteral("</ПеречниЛьготныхПрофессий>"));
    const QString file = writeFile(text);

    TListLoader loader;
    SilentProgress checking;
    // With a progress object, check drives it to 100 and leaves it hidden when done.
    QCOMPARE(loader.check(file, &checking), QStringList());
    QCOMPARE(checking.position(), 100);
    QVERIFY(!checking.visible());
    QVERIFY(!loader.hasReloadSubdivision());
    // Each list adds one line ending in LF followed by CR, in file order.
    QCOMPARE(loader.getPerechInfo(), QStringLiteral("ООО Ромашка (Перечень за 9 месяцев 2023 года)\n\r"
                                                    "ЗАО Лютик (Перечень за 2009 год)\n\r"));
    SilentProgress progress;
    loader.loadList(progress);
    // listIds keeps the stored keys in file order, and list_id is the last of them.
    QCOMPARE(loader.listIds.size(), 2);
    QCOMPARE(loader.list_id, loader.listIds.last());
    QCOMPARE(at(storedList(loader.listIds[0]), QStringLiteral("num")).toString(), QStringLiteral("034-012-000123"));
    QCOMPARE(at(storedList(loader.listIds[1]), QStringLiteral("subdiv/0/name")).toString(), QStringLiteral("Гараж"));
    // Loading again needs a new check.
    QVERIFY_THROWS_EXCEPTION(SomratError, loader.loadList(progress));
}

void TestListLoader::storedListRefused_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("yearLine");
    // When a period is given, the months follow the year in parentheses. The registration number
    // comes after the same LF CR pair.
    QTest::newRow("2023, half-year") << "ОтчетныйГод=\"2023\" ОтчетныйПериод=\"6\""
                                     << "Это Перечень за 2023 год (6 месяцев) для организации \n\r034-012-000123";
    QTest::newRow("2009, no months") << "ОтчетныйГод=\"2009\""
                                     << "Это Перечень за 2009 год для организации \n\r034-012-000123";
}

void TestListLoader::storedListRefused()
{
    QFETCH(QString, attributes);
    QFETCH(QString, yearLine);
    QString text = minimalText();
    text.replace(QStringLiteral("ОтчетныйГод=\"2023\""), attributes);
    // The name gets HTML-escaped quotes, so the file carries entities and the refusal message must
    // show the decoded name.
    text.replace(QStringLiteral("ООО Ромашка"), QStringLiteral("ООО \"Ромашка\"").toHtmlEscaped());
    const QString file = writeFile(text);
    import(file);
    // Counts are taken after the first import, so the comparison at the end shows that the refused
    // load wrote nothing.
    const QString before = tableCounts();

    TListLoader loader;
    const QStringList lines = loader.check(file);
    QCOMPARE(lines,
             (QStringList{"В файле, который Вы пытаетесь открыть, присутствует Перечень, данные о котором у Вас уже "
                          "есть.\n\r",
                          yearLine, "ООО \"Ромашка\"\n\r",
                          "Если Вы все же желаете загрузить этот файл, Вам следует сначала удалить информацию о данном "
                          "Перечне из программы.",
                          "(Для этого выберите пункт меню Перечень->Выбрать Перечень, затем выберите пункт меню "
                          "Перечень->Удалить Перечень)"}));
    SilentProgress progress;
    // After a refused check, loadList throws instead of storing anything.
    QVERIFY_THROWS_EXCEPTION(SomratError, loader.loadList(progress));
    QCOMPARE(tableCounts(), before);
}

void TestListLoader::reloadAddsOnlyMissingSubdivisions()
{
    QString text = minimalText();
    const int listId = import(writeFile(text));
    const QString storedCard = at(storedList(listId), QStringLiteral("subdiv/0")).toObject().value("name").toString();
    QCOMPARE(storedCard, QStringLiteral("Цех"));

    // The stored subdivision renamed in the file, the same number with a new section, a new number.
    text.replace(QStringLiteral("Наименование=\"Цех\""), QStringLiteral("Наименование=\"Цех переименованный\""));
    // Both additions are new to the store. Number 1 with a section differs from the stored number
    // 1, which has an empty section, and number 2 was never stored. The renamed stored subdivision
    // matches on number and section, so it is not offered and keeps its stored name.
    text.replace(QStringLiteral("</Предприятие>"), subdivision("1", "Цех", "Участок 'Б'") +
                                                       subdivision("2", "Склад", nullptr) +
                                                       QStringLiteral("</Предприятие>"));
    TListLoader loader;
    QCOMPARE(loader.check(writeFile(text, QStringLiteral("второй.xml"))), QStringList());
    QVERIFY(loader.hasReloadSubdivision());
    // Only the new subdivisions are listed, in file order; the renamed one is absent.
    QCOMPARE(loader.getReloadInfo(),
             QStringLiteral("ООО Ромашка (Перечень за 2023 год)\n\r"
                            "Из файла может быть загружена информация о следующих подразделениях:\n\r"
                            "  - 1 Цех\n\r"
                            "  - 2 Склад\n\r"));
    // This count is taken before the load, to show that the matched subdivision's employee is
    // neither lost nor added again.
    const int employees = dbScalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt();
    SilentProgress progress;
    loader.loadList(progress);
    // A reload adds to the stored list: list_id and listIds both hold the existing key, and no
    // second List row appears.
    QCOMPARE(loader.list_id, listId);
    QCOMPARE(loader.listIds, QList<int>{listId});

    const QJsonArray subdivs = storedList(listId).value(QStringLiteral("subdiv")).toArray();
    QStringList shown;
    // Each subdivision becomes "number/name/section". The strings are sorted because the test does
    // not rely on the order of the stored subdivisions.
    for (const QJsonValue &s : subdivs)
        shown << s[QStringLiteral("num")].toString() + '/' + s[QStringLiteral("name")].toString() + '/' +
                     s[QStringLiteral("sectName")].toString();
    shown.sort();
    QCOMPARE(shown, (QStringList{"1/Цех/", "1/Цех/Участок 'Б'", "2/Склад/"}));
    // The stored subdivision kept its employee and gained no second one.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Employee")).toInt(), employees);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);

    // Now everything of the file is stored.
    QVERIFY(!loader.check(writeFile(text, QStringLiteral("второй.xml"))).isEmpty());
}

void TestListLoader::reloadNamesAtMostFour_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("tail");
    // Numbers start at 2 because 1 is the stored subdivision. The fifth row's tail ends with a "
    // ..." line in place of the fifth name.
    QTest::newRow("four") << 4 << "  - 5 Подразделение 5\n\r";
    QTest::newRow("five") << 5 << "  - 5 Подразделение 5\n\r  ...\n\r";
}

void TestListLoader::reloadNamesAtMostFour()
{
    QFETCH(int, count);
    QFETCH(QString, tail);
    QString text = minimalText();
    import(writeFile(text));
    QString added;
    for (int i = 2; i < 2 + count; ++i)
        added += subdivision(QString::number(i), QStringLiteral("Подразделение %1").arg(i), "");
    text.replace(QStringLiteral("</Предприятие>"), added + QStringLiteral("</Предприятие>"));
    TListLoader loader;
    QCOMPARE(loader.check(writeFile(text)), QStringList());
    const QString info = loader.getReloadInfo();
    // Both rows name exactly four subdivisions; with five new ones the last is not named.
    QCOMPARE(info.count(QStringLiteral("  - ")), 4);
    QVERIFY2(info.endsWith(QStringLiteral("  - 4 Подразделение 4\n\r") + tail), qPrintable(info));
}

// A subdivision is the same when number and section are; the section's letter case does not count.
// The subdivision number and the section carry apostrophes (a registration number cannot: it is
// "ddd-ddd-dddddd").
void TestListLoader::sectionMatch_data()
{
    QTest::addColumn<QString>("stored"); // section element of the stored subdivision, "-" for none
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<bool>("same");

    // Each pair is the section stored first and the section in the file checked second.
    QTest::newRow("empty, none") << ""
                                 << "-" << true;
    QTest::newRow("none, empty") << "-"
                                 << "" << true;
    QTest::newRow("same section") << "Цех 'А'"
                                  << "Цех 'А'" << true;
    QTest::newRow("letter case") << "Цех 'А'"
                                 << "цех 'а'" << true;
    QTest::newRow("section, empty") << "Цех 'А'"
                                    << "" << false;
    QTest::newRow("section, none") << "Цех 'А'"
                                   << "-" << false;
    QTest::newRow("empty, section") << ""
                                    << "Цех 'А'" << false;
}

void TestListLoader::sectionMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, inFile);
    QFETCH(bool, same);
    // The subdivision number is changed to contain an apostrophe. "-" removes the section element,
    // and any other value sets its name. Each variant goes to a file named after its section, so
    // the two files in one row never share a name.
    auto file = [this](const QString &section) {
        QString text = minimalText();
        text.replace(QStringLiteral("Номер=\"1\""), QStringLiteral("Номер=\"1'А\""));
        text.replace(QStringLiteral("<Участок Наименование=\"\"/>"),
                     section == QLatin1String("-") ? QString()
                                                   : QStringLiteral("<Участок Наименование=\"%1\"/>").arg(section));
        return writeFile(text, section + QStringLiteral(".xml"));
    };
    import(file(stored));
    TListLoader loader;
    const QStringList lines = loader.check(file(inFile));
    // A matching subdivision makes the whole file already stored, so check refuses it and offers
    // no reload. A non-matching one passes silently and can be reloaded.
    QCOMPARE(lines.isEmpty(), !same);
    QCOMPARE(loader.hasReloadSubdivision(), !same);
    if (same)
        QVERIFY(lines.first().startsWith(QStringLiteral("В файле, который Вы пытаетесь открыть")));
}

void TestListLoader::formatErrors_data()
{
    QTest::addColumn<QString>("file"); // a fixture, or the text of a file when it starts with "<"
    QTest::addColumn<int>("line");     // -1: any line above 0

    const QString minimal = minimalText();
    // A missing file gives only two lines, with no place line.
    QTest::newRow("missing file") << fixture("нет-такого.xml") << 0;
    // Removing a closing tag makes the text ill-formed, and any positive line number is accepted.
    QTest::newRow("ill-formed") << QString(minimal).replace(QStringLiteral("</Позиция>"), QString()) << -1;
    QTest::newRow("position without Профессия") << fixture("list-no-profession.xml") << 7;
    QTest::newRow("four bases") << fixture("list-four-bases.xml") << 11;
    QTest::newRow("union agreement in words")
        << QString(minimal).replace(QStringLiteral("СогласованоСПрофсоюзом=\"0\""),
                                    QStringLiteral("СогласованоСПрофсоюзом=\"да\""))
        << 3;
    QTest::newRow("not xml") << QStringLiteral("Фамилия,Имя\r\n") << 1;
}

void TestListLoader::formatErrors()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    // The test goes by absoluteness, not by the leading "<": the "not xml" row is relative text,
    // so it is written to the test folder too.
    const QString path = QDir::isAbsolutePath(file) ? file : writeFile(file);
    TListLoader loader;
    const QStringList lines = loader.check(path);
    // No place is made up where the parser knows none.
    QCOMPARE(lines.size(), line == 0 ? 2 : 3);
    QCOMPARE(lines[0], QStringLiteral("Несоответствие требуемому формату xml:"));
    QVERIFY(!lines[1].isEmpty());
    if (line != 0) {
        // The third line must read "Строка N, позиция M", with a positive column.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^Строка (\\d+), позиция (\\d+)$")).match(lines[2]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[2]));
        QVERIFY(m.captured(2).toInt() > 0);
        if (line > 0)
            QCOMPARE(m.captured(1).toInt(), line);
        else
            QVERIFY(m.captured(1).toInt() > 0);
    }
    SilentProgress progress;
    // After a failed check, loadList throws and no List row appears.
    QVERIFY_THROWS_EXCEPTION(SomratError, loader.loadList(progress));
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 0);
}

// A value the database refuses (a staff count that is no number) in the second subdivision: the
// list is not stored at all, so the next import of the corrected file stores it whole. Likewise a
// stored list that the file completes keeps the subdivisions it had.
void TestListLoader::failedLoadStoresNothing()
{
    // The staff count "много" passes check, but the database refuses it only when the second
    // subdivision is stored.
    const QString bad =
        QStringLiteral(
            "<Подразделение Номер=\"2\" Наименование=\"Склад\"><Позиция ДатаНач=\"01.01.2023\"><Профессия>Кладовщик"
            "</Профессия><КоличествоШтат>много</КоличествоШтат></Позиция>") +
        kSubdivEnd;
    QString text = minimalText();
    text.replace(QStringLiteral("</Предприятие>"), bad + QStringLiteral("</Предприятие>"));
    const QString file = writeFile(text);
    // These counts are taken before any load: every table empty.
    const QString empty = tableCounts();

    TListLoader loader;
    QCOMPARE(loader.check(file), QStringList());
    SilentProgress progress;
    QVERIFY_THROWS_EXCEPTION(SomratError, loader.loadList(progress));
    QCOMPARE(tableCounts(), empty);
    // The same loader is checked again after its failed load. The file passes, and no reload is
    // offered, since nothing of it was kept.
    QCOMPARE(loader.check(file), QStringList());
    QVERIFY(!loader.hasReloadSubdivision());

    // The same with a stored list that the file would complete.
    const int listId = import(writeFile(minimalText(), QStringLiteral("первый.xml")));
    const QString stored = tableCounts();
    QCOMPARE(loader.check(file), QStringList());
    QVERIFY(loader.hasReloadSubdivision());
    QVERIFY_THROWS_EXCEPTION(SomratError, loader.loadList(progress));
    // The failed reload leaves every count as it was, and the stored list keeps its single
    // subdivision.
    QCOMPARE(tableCounts(), stored);
    QCOMPARE(loader.check(file), QStringList());
    QVERIFY(loader.getReloadInfo().contains(QStringLiteral("  - 2 Склад")));
    QCOMPARE(storedList(listId).value(QStringLiteral("subdiv")).toArray().size(), 1);
}

void TestListLoader::fileChangedAfterCheck_data()
{
    QTest::addColumn<QString>("change");
    // Only the replaced row loads; every in-place change is refused.
    QTest::addColumn<bool>("loaded"); // the bytes checked are stored, or the load is refused
    QTest::newRow("rewritten in place") << "in place" << false;
    QTest::newRow("cut short") << "shorter" << false;
    QTest::newRow("grown") << "longer" << false;
    QTest::newRow("replaced by another file") << "replaced" << true;
}

// The file is not held in memory between the check and the load: the load reads it again and
// stores only the bytes that were checked. A file changed in between is refused with nothing stored;
// one replaced by another file is still read as it was checked.
void TestListLoader::fileChangedAfterCheck()
{
    QFETCH(QString, change);
    QFETCH(bool, loaded);
    const QString text = minimalText();
    const QString path = writeFile(text);
    const QString empty = tableCounts();
    TListLoader loader;
    QCOMPARE(loader.check(path), QStringList());

    QString other = text;
    // The QVERIFY below makes sure the replacement actually hit the text, so the replaced file
    // really differs.
    other.replace(QStringLiteral("Кузнецов"), QStringLiteral("Кузнецова"));
    QVERIFY(other != text);
    if (change == QLatin1String("replaced")) {
        if (onWindows())
            QSKIP("Windows deletes no file that a program holds open: the checked file cannot be replaced");
        // The other text is written under a second name, the checked file is deleted, and the new
        // file is renamed onto its path.
        const QString next = writeFile(other, QStringLiteral("другой.xml"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(next, path));
    } else {
        // ReadWrite without Truncate keeps the old bytes. "in place" overwrites from the start
        // with text of equal size, since both surnames have the same number of letters. "shorter"
        // cuts 10 bytes off the end, and the last branch appends an XML comment.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (change == QLatin1String("in place"))
            f.write(encodeWindows1251(QString(text).replace(QStringLiteral("Кузнецов"), QStringLiteral("Кузнецоф"))));
        else if (change == QLatin1String("shorter"))
            QVERIFY(f.resize(f.size() - 10));
        else
            QVERIFY(f.seek(f.size()) && f.write("<!-- -->\r\n") > 0);
    }
    SilentProgress progress;
    if (loaded) {
        // The replaced file loads with no messages, and the stored surname is the one from the
        // checked text, not from the new file.
        QCOMPARE(loader.loadList(progress), QStringList());
        QCOMPARE(at(storedList(loader.list_id), QStringLiteral("subdiv/0/empl/0/fam")).toString(),
                 QStringLiteral("Кузнецов"));
        return;
    }
    // Every other change must throw; a load that returns at all fails the test through QFAIL.
    try {
        loader.loadList(progress);
        QFAIL("loaded");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("изменен после проверки")), qPrintable(e.message()));
    }
    // The refused load wrote nothing, so the counts are still those of the empty store.
    QCOMPARE(tableCounts(), empty);
}

SOMRAT_TEST_GUILESS_MAIN(TestListLoader)
#include "tst_listloader.moc"
