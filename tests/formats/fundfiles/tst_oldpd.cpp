/*
 * Tests the readers of the fund's legacy formats: LoadFromOldPD for XML documents of four types,
 * LoadFromTextPD for comma-separated text records, and readIsFiles, which picks a reader by file
 * name and gathers rows and messages over several files. The helpers build XML text with a "{p}"
 * placeholder before each element name. person(), Cond, szv41Period and sharedPeriod nest a person
 * and its periods, and legacy() then swaps the placeholder for the prefix or for nothing and wraps
 * the body under the root. Each test writes its bytes into the shared temporary directory fDir,
 * reads them back and compares chosen cells of the TEmplData rows or the refusal messages.
 */
#include "app/textcodec.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/oldpdreader.h"

#include "isfixtures.h"
#include "testmain.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using IsFixtures::writeFile;

namespace {

// The four document types the XML reader accepts; each is written as the ТипДокумента value and,
// in readXml, also as the element name of every person.
const QString kSzv41 = QStringLiteral("ИС_СЗВ-4-1");
const QString kSzv61 = QStringLiteral("СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ");
const QString kSzv64 = QStringLiteral("СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ");
const QString kRsv1 = QStringLiteral("СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ");

// A legacy document: persons is written with "{p}" before every element name. Prefixed puts the
// elements in the fund's legacy namespace under the prefix "пфр"; the root stays as it is.
QByteArray legacy(const QString &type, const QString &persons, bool prefixed = false,
                  const QString &root = QStringLiteral("ФайлТВН"))
{
    // The type sits under ВХОДЯЩАЯ_ОПИСЬ/СоставДокументов, and the persons follow that inventory
    // inside the same pack element.
    QString body = QStringLiteral("<{p}ПачкаВходящихДокументов><{p}ВХОДЯЩАЯ_ОПИСЬ><{p}СоставДокументов>"
                                  "<{p}ТипДокумента>%1</{p}ТипДокумента></{p}СоставДокументов></{p}ВХОДЯЩАЯ_ОПИСЬ>%2"
                                  "</{p}ПачкаВходящихДокументов>")
                       .arg(type, persons);
    // Every placeholder becomes "пфр:" or nothing, so one template yields both the plain and the
    // namespaced form; the root is written without a prefix in both.
    body.replace(QStringLiteral("{p}"), prefixed ? QStringLiteral("пфр:") : QString());
    const QString decl = prefixed ? QStringLiteral(" xmlns:пфр=\"http://пф.рф\"") : QString();
    // The declaration is built naming windows-1251, but the text is turned into UTF-8 bytes, so
    // the name inside the bytes is replaced to match them.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<") + root + decl + QStringLiteral(">") +
            body + QStringLiteral("</") + root + QStringLiteral(">\n"))
        .toUtf8()
        .replace("windows-1251", "UTF-8");
}

// The person's element is named by tag; every person gets the same surname, name and patronymic,
// and inner holds the periods, still with "{p}" placeholders for legacy() to fill.
QString person(const QString &tag, const QString &num, const QString &inner)
{
    return QStringLiteral("<{p}%1><{p}СтраховойНомер>%2</{p}СтраховойНомер><{p}ФИО><{p}Фамилия>Иванов</{p}Фамилия>"
                          "<{p}Имя>Иван</{p}Имя><{p}Отчество>Ильич</{p}Отчество></{p}ФИО>%3</{p}%1>")
        .arg(tag, num, inner);
}

// The conditions of one line of СЗВ-4-1 or one privilege of the shared layout; empty values leave
// their element out.
struct Cond {
    // Each member starts empty so the tests can build a Cond with designated initializers naming
    // only the fields they need.
    QString oyt{}, position{}, vl{}, rate{}, hours{}, minutes{}, months{}, days{}, decree{};
    bool emptyVl = false; // an empty ОснованиеВЛ element
    QString xml() const
    {
        auto el = [](const char *name, const QString &v) {
            return v.isEmpty() ? QString() : QStringLiteral("<{p}%1>%2</{p}%1>").arg(QString::fromUtf8(name), v);
        };
        QString s = QStringLiteral("<{p}ОсобенностиУчета>");
        if (!oyt.isEmpty() || !position.isEmpty())
            s += QStringLiteral("<{p}ОсобыеУсловияТруда>") + el("ОснованиеОУТ", oyt) + el("ПозицияСписка", position) +
                 QStringLiteral("</{p}ОсобыеУсловияТруда>");
        // Months and days sit in a calendar block whose ВсеГоды is fixed; no expected row carries
        // that value, since brief() has no cell for it.
        if (!months.isEmpty() || !days.isEmpty())
            s += QStringLiteral("<{p}ИсчисляемыйСтаж><{p}ВыработкаКалендарная><{p}ВсеГоды>9</{p}ВсеГоды>") +
                 el("ВсеМесяцы", months) + el("ВсеДни", days) +
                 QStringLiteral("</{p}ВыработкаКалендарная></{p}ИсчисляемыйСтаж>");
        // The long-service block is written when any of its parts is set, or when emptyVl asks for
        // an ОснованиеВЛ element with no text, which el() alone cannot write because it drops
        // empty values.
        if (!vl.isEmpty() || emptyVl || !rate.isEmpty() || !hours.isEmpty() || !minutes.isEmpty()) {
            s += QStringLiteral("<{p}ВыслугаЛет>") +
                 (emptyVl ? QStringLiteral("<{p}ОснованиеВЛ></{p}ОснованиеВЛ>") : el("ОснованиеВЛ", vl)) +
                 el("ДоляСтавки", rate);
            // Hours and minutes nest in their own block inside ВыслугаЛет, after the rate.
            if (!hours.isEmpty() || !minutes.isEmpty())
                s += QStringLiteral("<{p}ВыработкаВчасах>") + el("Часы", hours) + el("Минуты", minutes) +
                     QStringLiteral("</{p}ВыработкаВчасах>");
            s += QStringLiteral("</{p}ВыслугаЛет>");
        }
        // ДекретДети comes last, after all three blocks.
        return s + el("ДекретДети", decree) + QStringLiteral("</{p}ОсобенностиУчета>");
    }
};

// Builds one СЗВ-4-1 work period fixed to 01.01.2010–31.03.2010: the main line's conditions and,
// when given, one additional line whose conditions the reader may apply over the main line's.
QString szv41Period(const Cond &main, const std::optional<Cond> &additional = std::nullopt)
{
    QString s =
        QStringLiteral("<{p}ВсеПериодыРаботы><{p}ПериодРаботы><{p}ОсновнаяСтрока><{p}ДатаНачалаПериода>"
                       "01.01.2010</{p}ДатаНачалаПериода><{p}ДатаКонцаПериода>31.03.2010</{p}ДатаКонцаПериода>") +
        main.xml() + QStringLiteral("</{p}ОсновнаяСтрока>");
    if (additional)
        s += QStringLiteral("<{p}ДополнительныеСтроки>") + additional->xml() +
             QStringLiteral("</{p}ДополнительныеСтроки>");
    return s + QStringLiteral("</{p}ПериодРаботы></{p}ВсеПериодыРаботы>");
}

// Builds one period of the layout shared by СЗВ-6-1, СЗВ-6-4 and РСВ-1, fixed to 2012, with one
// ЛьготныйСтаж block per privilege in the given order; the readXml rows show that later privileges
// can overwrite earlier ones or be skipped.
QString sharedPeriod(const QList<Cond> &privileges)
{
    QString s = QStringLiteral("<{p}СтажевыйПериод><{p}ДатаНачалаПериода>01.01.2012</{p}ДатаНачалаПериода>"
                               "<{p}ДатаКонцаПериода>31.12.2012</{p}ДатаКонцаПериода>");
    for (const Cond &c : privileges)
        s += QStringLiteral("<{p}ЛьготныйСтаж>") + c.xml() + QStringLiteral("</{p}ЛьготныйСтаж>");
    return s + QStringLiteral("</{p}СтажевыйПериод>");
}

// The cells a legacy reader fills: code|start|end|list code|second code|rate|months|days|comment|hours.
QString brief(const TEmplData &r)
{
    namespace C = FoundCol;
    QStringList cells;
    // The cells keep the order of the expected strings in readXml_data, so an empty cell still
    // shows between bars, as in "27-ПД|01.01.2010|31.03.2010|||1||||", where the list and second
    // codes are empty.
    for (int c : {C::Code, C::Start, C::Finish, C::ListCode, C::AddCode, C::Rate, C::MonthsOrHours, C::DaysOrMinutes,
                  C::Comment, C::TeacherHours})
        cells << r.cell(c);
    return cells.join(QLatin1Char('|'));
}

} // namespace

// The tests share fDir, so each names its own files; readXml and textEncodings rewrite the same
// file name on every pass of their loops.
class TestOldPd : public QObject {
    Q_OBJECT
private slots:
    void readXml_data();
    void readXml();
    void refusals_data();
    void refusals();
    void failureKeepsRowsAndOtherFiles();
    void readText_data();
    void readText();
    void textEncodings();

private:
    QTemporaryDir fDir;
};

// Each row gives the document type, the periods of one person and the brief() strings expected for
// that person; readXml writes two such persons.
void TestOldPd::readXml_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("inner"); // persons' periods
    QTest::addColumn<QStringList>("rows");
    // s41 lets the rows pass Conds built from braces; leaving out the second argument means no
    // additional line.
    const auto s41 = [](const Cond &m, const std::optional<Cond> &a = std::nullopt) { return szv41Period(m, a); };
    QTest::newRow("СЗВ-4-1 both codes") << kSzv41
                                        << s41({.oyt = "27-1", .position = "1010100а", .vl = "27-ГД", .rate = "0.5"})
                                        << QStringList{"27-1|01.01.2010|31.03.2010|1010100а|27-ГД|0.5||||"};
    QTest::newRow("СЗВ-4-1 long service only")
        << kSzv41 << s41({.vl = "27-ПД", .rate = "1"}) << QStringList{"27-ПД|01.01.2010|31.03.2010|||1||||"};
    // The additional line's ОУТ code and list position replace the main line's, while the
    // long-service code and the rate still come from the main line.
    QTest::newRow("СЗВ-4-1 additional line replaces")
        << kSzv41
        << s41({.oyt = "27-1", .position = "A", .vl = "27-ГД", .rate = "0.5"}, Cond{.oyt = "27-2", .position = "B"})
        << QStringList{"27-2|01.01.2010|31.03.2010|B|27-ГД|0.5||||"};
    // An additional line without an ОУТ code leaves the row as the main line gives it, and its
    // long-service code is not taken either.
    QTest::newRow("СЗВ-4-1 additional line without conditions is not read")
        << kSzv41 << s41({.oyt = "27-1", .position = "A"}, Cond{.vl = "27-ГД"})
        << QStringList{"27-1|01.01.2010|31.03.2010|A||||||"};
    // With no code of either kind the period gives no row at all.
    QTest::newRow("СЗВ-4-1 no code") << kSzv41 << s41({.position = "A"}) << QStringList{};
    QTest::newRow("СЗВ-6-1 counts and decree")
        << kSzv61 << sharedPeriod({{.oyt = "27-1", .position = "A", .months = "3", .days = "5", .decree = "ДЕТИ"}})
        << QStringList{"27-1|01.01.2012|31.12.2012|A|||3|5|ДЕТИ|"};
    // For 27-ПД the hours and minutes go to TeacherHours as decimal hours: 36 h 30 min gives 36.5,
    // while months and days keep their own cells.
    QTest::newRow("СЗВ-6-1 teacher hours")
        << kSzv61
        << sharedPeriod({{.vl = "27-ПД", .rate = "1", .hours = "36", .minutes = "30", .months = "2", .days = "1"}})
        << QStringList{"27-ПД|01.01.2012|31.12.2012|||1|2|1||36.5"};
    // For 27-ГД the hours and minutes take the months and days cells instead: 36 and 30 replace 2
    // and 1, and TeacherHours stays empty.
    QTest::newRow("СЗВ-6-1 hours of another code are the counts")
        << kSzv61 << sharedPeriod({{.vl = "27-ГД", .hours = "36", .minutes = "30", .months = "2", .days = "1"}})
        << QStringList{"27-ГД|01.01.2012|31.12.2012||||36|30||"};
    // The second privilege's values win: the first one's list code and months are gone, 27-1 stays
    // as the code, 28-ПД becomes the second code, and 10 h 20 min gives 10.33.
    QTest::newRow("СЗВ-6-1 two privileges, the last one's values")
        << kSzv61
        << sharedPeriod(
               {{.oyt = "27-1", .position = "A", .months = "1"}, {.vl = "28-ПД", .hours = "10", .minutes = "20"}})
        << QStringList{"27-1|01.01.2012|31.12.2012||28-ПД|||||10.33"};
    // In СЗВ-6-1 an empty ОснованиеВЛ element still counts as a code, and these two privileges
    // give no row.
    QTest::newRow("СЗВ-6-1 empty long-service element counts as a code")
        << kSzv61 << sharedPeriod({{.emptyVl = true}, {.oyt = "27-1"}}) << QStringList{};
    // In СЗВ-6-4 the hours are read only together with a long-service code, so with only 27-1
    // every count cell stays empty.
    QTest::newRow("СЗВ-6-4 hours only with a long-service code")
        << kSzv64 << sharedPeriod({{.oyt = "27-1", .hours = "7"}}) << QStringList{"27-1|01.01.2012|31.12.2012|||||||"};
    // In РСВ-1 a 27-ПД privilege ends the period: the 27-1 privilege after it is not read, and 12
    // h 0 min gives TeacherHours 12.
    QTest::newRow("РСВ-1 teacher ends the period")
        << kRsv1 << sharedPeriod({{.vl = "27-ПД", .hours = "12", .minutes = "0"}, {.oyt = "27-1", .position = "Z"}})
        << QStringList{"27-ПД|01.01.2012|31.12.2012|||||||12"};
    // Unlike СЗВ-6-1, РСВ-1 treats the empty element as no code, so the 27-1 privilege after it
    // gives the row.
    QTest::newRow("РСВ-1 empty long-service element is no code")
        << kRsv1 << sharedPeriod({{.emptyVl = true}, {.oyt = "27-1"}})
        << QStringList{"27-1|01.01.2012|31.12.2012|||||||"};
}

void TestOldPd::readXml()
{
    QFETCH(QString, type);
    QFETCH(QString, inner);
    QFETCH(QStringList, rows);
    // The same rows whether the elements are written plainly or in the fund's legacy namespace.
    for (bool prefixed : {false, true}) {
        // Two persons with the same periods, so the expected rows appear twice in file order; the
        // last row's insurance number shows that the second person was read last.
        const QString persons = person(type, QStringLiteral("123-456-789 01"), inner) +
                                person(type, QStringLiteral("222-222-222 22"), inner);
        const QString file = writeFile(fDir.path(), QStringLiteral("legacy.xml"), legacy(type, persons, prefixed));
        QList<TEmplData> found;
        const QStringList messages = LoadFromOldPD(file, found);
        // Readable input gives an empty message list.
        QCOMPARE(messages, QStringList());
        QStringList got;
        for (const TEmplData &r : found) {
            // Every row must carry all FoundCol::Count cells, filled or empty.
            QCOMPARE(r.cells().size(), int(FoundCol::Count));
            QCOMPARE(r.cell(FoundCol::Surname), QStringLiteral("Иванов"));
            QCOMPARE(r.cell(FoundCol::Patronymic), QStringLiteral("Ильич"));
            got << brief(r);
        }
        QCOMPARE(got, rows + rows);
        // Rows that expect nothing leave found empty, and last() would then have no element to
        // read.
        if (!found.isEmpty())
            QCOMPARE(found.last().cell(FoundCol::InsNum), QStringLiteral("222-222-222 22"));
    }
}

// Each row is a file that the XML reader must refuse with exactly the given message and no rows.
void TestOldPd::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // A person that would give a row, so each refusal comes only from the document's frame or
    // type.
    const QString p = person(kSzv41, "1", szv41Period({.oyt = "27-1"}));
    // Only the root differs from a readable document.
    QTest::newRow("other root") << legacy(kSzv41, p, false, QStringLiteral("Другое"))
                                << "Файл не содержит сведений, на основании которых можно сформировать поименный "
                                   "список";
    QTest::newRow("АДВ-1") << legacy(QStringLiteral("АДВ-1"), p)
                           << "Тип документов в указанном Вами файле неподходящий.\n\rТребуется ИС СЗВ-4-1 или "
                              "СЗВ-6-1 или СЗВ-6-4 или РСВ-1, в файле - АДВ-1";
    // Renaming ТипДокумента in both of its tags hides the type while the document stays
    // well-formed.
    QByteArray noType = legacy(kSzv41, p);
    noType.replace("ТипДокумента", "Тип");
    QTest::newRow("no type") << noType
                             << "Невозможно определить тип загружаемых сведений\n\r(не найден тег "
                                "ФайлТВН\\ПачкаВходящихДокументов\\ВХОДЯЩАЯ_ОПИСЬ\\СоставДокументов\\ТипДокумента";
    // The prefix stays but its namespace changes, and the reader reports this the same way as a
    // missing type element.
    QByteArray otherNs = legacy(kSzv41, p, true);
    otherNs.replace("http://пф.рф", "urn:other");
    QTest::newRow("type in another namespace")
        << otherNs
        << "Невозможно определить тип загружаемых сведений\n\r(не найден тег "
           "ФайлТВН\\ПачкаВходящихДокументов\\ВХОДЯЩАЯ_ОПИСЬ\\СоставДокументов\\ТипДокумента";
}

void TestOldPd::refusals()
{
    QFETCH(QByteArray, content);
    const QString file = writeFile(fDir.path(), QStringLiteral("refused.xml"), content);
    QList<TEmplData> found;
    QFETCH(QString, message);
    // The refusal is the only message and is compared whole.
    QCOMPARE(LoadFromOldPD(file, found), QStringList{message});
    QVERIFY(found.isEmpty());
}

// Three files in a fresh subdirectory: the first fails on its second person, the second is not
// well-formed XML, and the third is readable and has an upper-case extension.
void TestOldPd::failureKeepsRowsAndOtherFiles()
{
    QDir dir(fDir.path());
    dir.mkpath(QStringLiteral("f"));
    dir.cd(QStringLiteral("f"));
    const QString good = person(kSzv61, "1", sharedPeriod({{.oyt = "27-1"}}));
    // The hours are not a number, so reading this person fails.
    const QString bad = person(kSzv61, "2", sharedPeriod({{.vl = "27-ПД", .hours = "много"}}));
    const QString broken = writeFile(dir, QStringLiteral("a.xml"), legacy(kSzv61, good + bad + good));
    const QString notXml = writeFile(dir, QStringLiteral("b.xml"), QByteArray("<ФайлТВН><x></ФайлТВН>"));
    const QString fine = writeFile(dir, QStringLiteral("c.XML"), legacy(kSzv61, good));
    // readIsFiles goes on past failing files: ok turns false and each failing file adds one
    // message.
    const IsReadResult r = readIsFiles({broken, notXml, fine});
    QVERIFY(!r.ok);
    // The row before the failure and the other file's row stay.
    QCOMPARE(r.rows.size(), 2);
    // The third person of the broken file comes after the failure and gives no row, so one row
    // from that file and one from the readable file make two.
    QCOMPARE(r.messages.size(), 2);
    // The message gives a fixed heading, then the file path with native separators, then the
    // cause.
    QVERIFY2(r.messages[0].contains(QStringLiteral("При анализе файла произошла ошибка:\n\r") +
                                    QDir::toNativeSeparators(broken)),
             qPrintable(r.messages[0]));
    QVERIFY(r.messages[0].contains(QStringLiteral("\"много\" не является числом")));
    QVERIFY2(r.messages[1].contains(QDir::toNativeSeparators(notXml)), qPrintable(r.messages[1]));
}

// A ИН41 line opens a person (insurance number, surname, name, patronymic), and each СТАЖ line
// after it is a period whose day/month/year dates come back as day.month.year.
void TestOldPd::readText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // number|surname|code|start|end|list code
    // A person line with one extra field; each row below appends period lines to it.
    const QString in41 = QStringLiteral("\"ИН41\",\"123-456-789 01\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"x\"\r\n");
    QTest::newRow("code in the fifth field")
        << in41 + "\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"1010100а\",\"\",\"\",\"\",\"\",\"\"\r\n"
        << QStringList{"123-456-789 01|ИВАНОВ|27-1|01.01.2005|31.12.2005|1010100а"};
    // With the fifth field empty the code is taken from the eleventh, and the list code stays
    // empty.
    QTest::newRow("code in the eleventh field")
        << in41 + "\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"\",\"\",\"\",\"\",\"\",\"\",\"27-ПД\"\r\n"
        << QStringList{"123-456-789 01|ИВАНОВ|27-ПД|01.01.2005|31.12.2005|"};
    // A period without a code gives no row; each coded period of the same person gives a row of
    // its own.
    QTest::newRow("no code, no row; every coded line a row")
        << in41 + "\"СТАЖ\",\"1\",\"01/01/2004\",\"31/12/2004\",\"\",\"\"\r\n"
                  "\"СТАЖ\",\"2\",\"01/01/2005\",\"30/06/2005\",\"27-1\",\"A\"\r\n"
                  "\"СТАЖ\",\"3\",\"01/07/2005\",\"31/12/2005\",\"27-2\",\"B\"\r\n"
        << QStringList{"123-456-789 01|ИВАНОВ|27-1|01.01.2005|30.06.2005|A",
                       "123-456-789 01|ИВАНОВ|27-2|01.07.2005|31.12.2005|B"};
    // A period before any person and a line of another kind give nothing; the first person has no
    // period before the next ИН41 line and gives no row, the surname keeps its comma and inner
    // quotes, and the last line has no line end.
    QTest::newRow("period before any person, other lines")
        << "\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"A\"\r\n\"ЗАП\",\"x\"\r\n" + in41 +
               "\"ИН41\",\"222-222-222 22\",\"ПЕТРОВ, \"МЛ\"\",\"П\",\"П\"\r\n"
               "\"СТАЖ\",\"1\",\"01/01/2006\",\"31/12/2006\",\"27-3\",\"C\""
        << QStringList{"222-222-222 22|ПЕТРОВ, \"МЛ\"|27-3|01.01.2006|31.12.2006|C"};
}

void TestOldPd::readText()
{
    QFETCH(QString, text);
    // The file is written in windows-1251; textEncodings covers the other encodings.
    const QString file = writeFile(fDir.path(), QStringLiteral("ИН41.txt"), encodeWindows1251(text));
    QList<TEmplData> found;
    QCOMPARE(LoadFromTextPD(file, found), QStringList());
    QStringList got;
    namespace C = FoundCol;
    for (const TEmplData &r : found) {
        QStringList cells;
        // Only the cells named in the row format of readText_data are compared.
        for (int c : {C::InsNum, C::Surname, C::Code, C::Start, C::Finish, C::ListCode})
            cells << r.cell(c);
        got << cells.join(QLatin1Char('|'));
    }
    QFETCH(QStringList, rows);
    QCOMPARE(got, rows);
}

// The same records must read alike from windows-1251, UTF-8 and IBM866 bytes; Ё and Ж have
// different bytes in each of these encodings.
void TestOldPd::textEncodings()
{
    const QString text = QStringLiteral("\"ИН41\",\"123-456-789 01\",\"ЁЛКИН\",\"ИВАН\",\"ИВАНОВИЧ\"\r\n"
                                        "\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"Ж\"\r\n");
    QStringEncoder cp866("IBM866");
    // The test needs Qt's IBM866 codec; without it the encoder is invalid and the test stops here.
    QVERIFY(cp866.isValid());
    const QByteArray dos = cp866.encode(text);
    for (const QByteArray &bytes : {encodeWindows1251(text), text.toUtf8(), dos}) {
        const QString file = writeFile(fDir.path(), QStringLiteral("text.pd"), bytes);
        QList<TEmplData> found;
        QCOMPARE(LoadFromTextPD(file, found), QStringList());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].cell(FoundCol::Surname), QStringLiteral("ЁЛКИН"));
        QCOMPARE(found[0].cell(FoundCol::ListCode), QStringLiteral("Ж"));
    }
    // A period line pasted in another encoding: refused, nothing read.
    const QString mixed =
        writeFile(fDir.path(), QStringLiteral("mixed.pd"),
                  encodeWindows1251(text) + QStringLiteral("\"СТАЖ\",\"1\",\"a\",\"b\",\"27-2\"\r\n").toUtf8());
    QList<TEmplData> found;
    const QStringList m = LoadFromTextPD(mixed, found);
    QCOMPARE(m.size(), 1);
    // The message names the third line, the one added as UTF-8 after two windows-1251 lines.
    QVERIFY2(m[0].contains(QStringLiteral("в разных кодировках (строка 3)")), qPrintable(m[0]));
    QVERIFY(found.isEmpty());
    // Through the reader choice: a name without "XML" at the end.
    const IsReadResult r = readIsFiles({writeFile(fDir.path(), QStringLiteral("pd.txt"), dos)});
    // readIsFiles sends a name without an XML ending to the text reader, which reads the IBM866
    // bytes.
    QVERIFY(r.ok);
    QCOMPARE(r.rows.size(), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestOldPd)
#include "tst_oldpd.moc"
