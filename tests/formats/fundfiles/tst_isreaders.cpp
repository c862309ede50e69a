/*
 * Tests the readers of the fund's individual-information files, both one file at a time and
 * through the batch entry point. Fixtures from isfixtures.h build file bodies from persons,
 * periods and privileges and write them under the test's temporary directory. The tests then
 * compare the rows returned, reduced by brief() to one pipe-joined line per row, or the messages
 * and skipped lines. Several tests first make a subfolder of their own, so that files with the
 * same name do not overwrite one another while they are still read.
 */
#include "app/error.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/nsxml.h"
#include "formats/nametext/textfile.h"
#include "model/snils.h"

#include "isfixtures.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace IsFixtures;

namespace {
// Insurance number used for most persons. Rows are compared with it cell for cell, so it is
// written in the form the reader stores; numbersStoredInFileForm shows other spellings of these
// digits coming back as this string.
const QString kSnils = QStringLiteral("123-456-781 56");

// The cells that the readers fill, one row per line: codes, dates, list code, rate, counts,
// territorial mark, hours, class, service basis.
QString brief(const QList<TEmplData> &rows)
{
    // One entry per row. An empty row list joins to an empty string, which the data rows use to
    // mean that no row is expected.
    QStringList lines;
    for (const TEmplData &r : rows)
        lines << QStringList{r.cell(FoundCol::Code),          r.cell(FoundCol::Start),         r.cell(FoundCol::Finish),
                             r.cell(FoundCol::ListCode),      r.cell(FoundCol::AddCode),       r.cell(FoundCol::Rate),
                             r.cell(FoundCol::MonthsOrHours), r.cell(FoundCol::DaysOrMinutes), r.cell(FoundCol::TerrCond),
                             r.cell(FoundCol::TeacherHours),  r.cell(FoundCol::UtClass),       r.cell(FoundCol::ServiceBase)}
                     .join(QLatin1Char('|'));
    // Rows keep the order the reader produced them in, so that order is part of every comparison;
    // the "split record first" rows rely on it.
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// Qt Test object: each private slot is a test, and a slot ending in _data supplies the rows that
// QFETCH reads in the slot of the same name.
class TestIsReaders : public QObject {
    Q_OBJECT
private slots:
    void analyseXmlFile_data();
    void analyseXmlFile();
    void chooseReader_data();
    void chooseReader();
    void read2017_data();
    void read2017();
    void pd2017SubvariantsReadAlike();
    void pd2017Refusals_data();
    void pd2017Refusals();
    void pd2017NamesAndComment();
    void readEfs1_data();
    void readEfs1();
    void conversionErrorNamesTheFileAndKeepsOtherFiles();
    void exchangeRootsAreIndividualInformation();
    void readerByContent_data();
    void readerByContent();
    void exchangeShapesReadAsTvnShapes_data();
    void exchangeShapesReadAsTvnShapes();
    void kindFromNamespaceBeforeName();
    void unknownNamespaceFamilyNamed();
    void efs1MissingDatesStayEmpty();
    void numbersStoredInFileForm_data();
    void numbersStoredInFileForm();
    void namesTheListFileWouldChangeRefused();
    void batchPassesOverDocumentsWithoutPeriods();
    void hostileFiles_data();
    void hostileFiles();
    void isoDates_data();
    void isoDates();

private:
    // One temporary directory for the whole object, made when the object is built and removed with
    // it; every file the tests write lies under it.
    QTemporaryDir dir;
};

// Each row gives the bytes of the file, the root name expected back, and a fragment of the error.
// "-1" is the root reported when the file is refused. A root with a prefix is refused even when
// its prefix is bound. A file that is not well-formed gets a message naming where parsing stopped.
void TestIsReaders::analyseXmlFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("error"); // a part of the message
    QTest::newRow("list") << QByteArray("<ПеречниЛьготныхПрофессий/>") << "ПеречниЛьготныхПрофессий"
                          << "";
    QTest::newRow("2017 and ЕФС-1") << QByteArray("<ЭДТВН xmlns='urn:x'/>") << "ЭДТВН"
                                    << "";
    QTest::newRow("legacy") << QByteArray("<ФайлТВН/>") << "ФайлТВН"
                            << "";
    QTest::newRow("other root") << QByteArray("<Другое/>") << "-1"
                                << "Файл не содержит сведений, предоставляемых в ГВН";
    QTest::newRow("prefixed root") << QByteArray("<a:ЭДТВН xmlns:a='urn:x'/>") << "-1"
                                   << "предоставляемых в ГВН";
    QTest::newRow("not well-formed") << QByteArray("<ЭДТВН><a></ЭДТВН>") << "-1"
                                     << "строка 1";
    QTest::newRow("empty file") << QByteArray() << "-1"
                                << "Файл пуст";
}

void TestIsReaders::analyseXmlFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, root);
    QFETCH(QString, error);
    // Every row rewrites the same a.xml, which is safe because each row reads its file before the
    // next row runs.
    const QString path = writeFile(dir.path(), QStringLiteral("a.xml"), content);
    QString e, r;
    AnalyseXmlFile(path, e, r);
    QCOMPARE(r, root);
    // An expected empty error requires a fully empty message. Otherwise only containment is
    // checked, so the wording around the fragment may change.
    if (error.isEmpty())
        QCOMPARE(e, QString());
    else
        QVERIFY2(e.contains(error), qPrintable(e));
}

// Choice by path alone; no file is written here. The ЕФС-1 token selects the ЕФС-1 reader only
// where efs1Name() places it, in either letter case. The same token further along the name, or
// only in a folder name, leaves the 2017 reader. A folder named ТВН or any other .xml gives the
// legacy reader, and .txt gives the text reader.
void TestIsReaders::chooseReader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("reader");
    QTest::newRow("ЕФС-1 at 27") << "/x/" + efs1Name() << int(IsReader::Efs1);
    QTest::newRow("ЕФС-1 in lower case") << "/x/твн_087-001-000123_000001_ефс-1_1.txt" << int(IsReader::Efs1);
    QTest::newRow("ЕФС-1 elsewhere") << "/x/ТВН_087-001-000123_0001_ЕФС-1_1.xml" << int(IsReader::NewPd);
    QTest::newRow("ЕФС-1 in the folder only")
        << "/ЕФС-1/ТВН_087-001-000123_000001_СЗВ-СТАЖ.xml" << int(IsReader::NewPd);
    QTest::newRow("2017") << "/x/" + pd2017Name(QStringLiteral("СЗВ-СТАЖ")) << int(IsReader::NewPd);
    QTest::newRow("ТВН in the folder only") << "/ТВН/file.XML" << int(IsReader::OldPd);
    QTest::newRow("legacy xml") << "/x/PFR-700-Y-2016.xml" << int(IsReader::OldPd);
    QTest::newRow("text") << "/x/PFR-700-Y-2016.txt" << int(IsReader::TextPd);
}

void TestIsReaders::chooseReader()
{
    QFETCH(QString, path);
    QFETCH(int, reader);
    // The global qualifier reaches the free function that the slot of the same name hides. The
    // enum is cast because the data column is int.
    QCOMPARE(int(::chooseReader(path)), reader);
}

// Each row gives one period's privileges and the expected brief() output, in which d is the fixed
// start and finish segment.
void TestIsReaders::read2017_data()
{
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("rows");
    using P = Privilege;
    const QString d = QStringLiteral("|01.01.2024|31.03.2024|");
    // Concatenates the XML of each privilege into one period, so all privileges of a row share the
    // same dates and may merge.
    auto per = [](std::initializer_list<Privilege> ps) {
        QString s;
        for (const auto &p : ps)
            s += p.xml();
        return period(s);
    };

    // Same long-service code: the rates add, 0.5 + 0.25 = 0.75. In the next row "abc" counts as 1,
    // giving 0.5 + 1 = 1.5.
    QTest::newRow("same long-service code: rates summed")
        << per({P{.longService = "27-ПД", .rate = "0.5"}, P{.longService = "27-ПД", .rate = "0.25"}})
        << "" + d + "|27-ПД|0.75|0|0||||";
    QTest::newRow("a rate that is no number counts as 1")
        << per({P{.longService = "27-ПД", .rate = "0.5"}, P{.longService = "27-ПД", .rate = "abc"}})
        << "" + d + "|27-ПД|1.5|0|0||||";
    // Codes that differ but still merge keep the first code and take the later rate, 0.25.
    QTest::newRow("different long-service codes: the later rate")
        << per({P{.longService = "27-ПД", .rate = "0.5"}, P{.longService = "27-ПДРК", .rate = "0.25"}})
        << "" + d + "|27-ПД|0.25|0|0||||";
    // Codes that never merge give two rows, and the later privilege's row comes out first.
    QTest::newRow("never-merged codes: split record first")
        << per({P{.longService = "27-ГД", .rate = "1"}, P{.longService = "27-СМ", .rate = "0.5"}})
        << "" + d + "|27-СМ|0.5|0|0||||\n" + d + "|27-ГД|1|0|0||||";
    QTest::newRow("different list codes: split record first")
        << per({P{.code = "27-1", .position = "1010100а", .months = "2", .days = "3"},
                P{.code = "27-2", .position = "2020200б", .months = "1", .days = "1"}})
        << "27-2" + d + "2020200б|||1|1||||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ\n" + "27-1" + d +
               "1010100а|||2|3||||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ";
    // Equal positions merge even with different list codes: months 2 + 1 = 3 and days 3 + 4 = 7.
    // The list code and service basis come from the first privilege.
    QTest::newRow("equal list codes: merged, counts summed")
        << per({P{.code = "27-1", .position = "1010100а", .months = "2", .days = "3", .basis = "ВРЕДНОСТЬ"},
                P{.code = "27-2", .position = "1010100а", .months = "1", .days = "4", .basis = "ДРУГОЕ"}})
        << "27-1" + d + "1010100а|||3|7||||ВРЕДНОСТЬ";
    // A privilege with no long-service code takes the long-service code and rate from the next
    // privilege in the same period.
    QTest::newRow("second privilege fills missing codes")
        << per({P{.code = "27-1", .position = "1010100а"}, P{.longService = "27-ГД", .rate = "1"}})
        << "27-1" + d + "1010100а|27-ГД|1|0|0||||";
    // For the teacher code, 36 h 30 min becomes 36 + 30/60 = 36.5 in TeacherHours, the calendar 5
    // and 3 stay, and the basis ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ is added. For 27-ГД the hours and
    // minutes go into the month and day cells as 36 and 30.
    QTest::newRow("teacher hours to a decimal, calendar counts kept")
        << per({P{.longService = "27-ПД", .rate = "1", .hours = "36", .minutes = "30", .months = "5", .days = "3"}})
        << "" + d + "|27-ПД|1|5|3||36.5||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ";
    QTest::newRow("non-teacher hours into months and days")
        << per({P{.longService = "27-ГД", .rate = "1", .hours = "36", .minutes = "30"}})
        << "" + d + "|27-ГД|1|36|30||||";
    // 10 h 20 min gives 10 + 20/60 = 10.333…, stored as 10.33.
    QTest::newRow("hours rounded to two decimals")
        << per({P{.longService = "27-ПДРК", .rate = "1", .hours = "10", .minutes = "20"}})
        << "" + d + "|27-ПДРК|1|0|0||10.33||";
    QTest::newRow("stated service basis kept")
        << per({P{.code = "27-1", .months = "1", .basis = "ВРЕДНОСТЬ"}}) << "27-1" + d + "|||1|0||||ВРЕДНОСТЬ";
    // Only the СЕЛО mark reaches TerrCond, and РКС is dropped. In this format a mark with no code
    // gives no row at all.
    QTest::newRow("rural mark with a code")
        << per({P{.code = "27-1", .terr = "СЕЛО"}}) << "27-1" + d + "|||0|0|СЕЛО|||";
    QTest::newRow("other territorial mark ignored")
        << per({P{.code = "27-1", .terr = "РКС"}}) << "27-1" + d + "|||0|0||||";
    QTest::newRow("rural mark without codes: no row") << per({P{.months = "1", .terr = "СЕЛО"}}) << "";
    QTest::newRow("period without privileges: no row") << period(QString()) << "";
    // Null dates leave Start and Finish empty rather than refusing the period.
    QTest::newRow("missing dates stay empty")
        << period(P{.code = "27-1"}.xml(), QString(), QString()) << "27-1||||||0|0||||";
}

void TestIsReaders::read2017()
{
    QFETCH(QString, periods);
    QFETCH(QString, rows);
    // One person, Ёлкин, under a 2017 СЗВ-СТАЖ name. An empty message list from readIsFile means
    // the file read without complaint.
    const QString path = writeFile(dir.path(), pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                                   pd2017(person(kSnils, QStringLiteral("Ёлкин"), periods)));
    QList<TEmplData> found;
    QCOMPARE(readIsFile(path, found), QStringList());
    QCOMPARE(brief(found), rows);
}

// The same body is written in four subvariants, numbered 0 to 3 by the second argument of pd2017,
// and all must give identical rows. The final brief shows the two privileges merged: rate 0.5 +
// 0.5 = 1, and 12 h 15 min as 12.25. The comment "прим." does not appear, because brief() leaves
// the Comment cell out.
void TestIsReaders::pd2017SubvariantsReadAlike()
{
    const QString body = person(kSnils, QStringLiteral("Ёлкин"),
                                period(Privilege{.code = "27-1",
                                                 .position = "1010100а",
                                                 .longService = "27-ПД",
                                                 .rate = "0.5",
                                                 .hours = "12",
                                                 .minutes = "15",
                                                 .months = "2",
                                                 .days = "3",
                                                 .comment = "прим."}
                                           .xml() +
                                       Privilege{.longService = "27-ПД", .rate = "0.5"}.xml()));
    QList<TEmplData> expected;
    // Each subvariant gets its own folder because the file name is the same every time. The first
    // result becomes the reference, and the comparison at v == 0 is with itself.
    for (int v = 0; v < 4; ++v) {
        QDir sub(dir.path());
        sub.mkpath(QString::number(v));
        sub.cd(QString::number(v));
        QList<TEmplData> rows;
        QCOMPARE(readIsFile(writeFile(sub, pd2017Name(QStringLiteral("СЗВ-СТАЖ")), pd2017(body, v)), rows),
                 QStringList());
        QCOMPARE(rows.size(), 1);
        if (v == 0)
            expected = rows;
        QCOMPARE(rows, expected);
    }
    QCOMPARE(brief(expected), "27-1|01.01.2024|31.03.2024|1010100а|27-ПД|1|2|3||12.25||ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");
}

// The kind goes into the file name. The message, when given, is expected as the first of exactly
// two messages.
void TestIsReaders::pd2017Refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: read, one row
    const QString stazh = person(kSnils, QStringLiteral("Ёлкин"), period(Privilege{.code = "27-1"}.xml()));
    const QString korr =
        QStringLiteral("<СЗВ-КОРР><ЗЛ><СНИЛС>%1</СНИЛС><ФИО><{U}:Фамилия>Ёлкин</{U}:Фамилия></ФИО></ЗЛ>%2</СЗВ-КОРР>")
            .arg(kSnils, period(Privilege{.code = "27-1"}.xml()));
    // СЗВ-СТАЖ accepts type 1 and refuses type 3, and СЗВ-КОРР accepts type 0 and refuses type 1.
    // A missing type is refused too.
    QTest::newRow("СЗВ-СТАЖ type 1 accepted") << "СЗВ-СТАЖ" << pd2017(stazh, 2, "1") << "";
    QTest::newRow("СЗВ-СТАЖ type 3 refused")
        << "СЗВ-СТАЖ" << pd2017(stazh, 2, "3") << "Тип формы документа не поддерживается";
    QTest::newRow("СЗВ-КОРР type 0 accepted") << "СЗВ-КОРР" << pd2017(korr, 1, "0") << "";
    QTest::newRow("СЗВ-КОРР type 1 refused")
        << "СЗВ-КОРР" << pd2017(korr, 1, "1") << "Тип формы документа не поддерживается";
    QTest::newRow("no type refused") << "СЗВ-СТАЖ" << pd2017(stazh, 2, "") << "Тип формы документа не поддерживается";
    // Without a kind in the name, a plain ЭДТВН body cannot be classed, unlike the exchange files
    // whose namespace tells the kind.
    QTest::newRow("no kind in the name") << "ОТЧЕТ" << pd2017(stazh) << "Не удалось определить тип документа";
    QTest::newRow("other root")
        << "СЗВ-СТАЖ" << QByteArray("<Другое xmlns:АФ='urn:x'/>")
        << "Файл не содержит сведений, на основании которых можно сформировать поименный список";
    // The root is known, but no bound prefix belongs to a known subvariant.
    QTest::newRow("no known prefix") << "СЗВ-СТАЖ" << QByteArray("<ЭДТВН xmlns='urn:x' xmlns:ИС9='urn:y'/>")
                                     << "Не удалось распознать подвид формата ИС, действующего с 2017 года";
}

// Goes through readIsFiles so that ok and the closing kNoPrivilegedPersons message are visible. A
// refused file adds that second message because no rows were found.
void TestIsReaders::pd2017Refusals()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const IsReadResult r = readIsFiles({writeFile(dir.path(), pd2017Name(kind), content)});
    if (message.isEmpty()) {
        QCOMPARE(r.messages, QStringList());
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].cell(FoundCol::InsNum), kSnils);
        QCOMPARE(r.rows[0].cell(FoundCol::Surname), QStringLiteral("Ёлкин"));
    } else {
        QCOMPARE(r.messages, (QStringList{message, kNoPrivilegedPersons}));
        QVERIFY(!r.ok);
        QVERIFY(r.rows.isEmpty());
    }
}

// The СЗВ-ИСХ document is written with subvariant 3 and type 7. An apostrophe in the surname and
// quotes in the comment come through unchanged. The first four cells are number, surname, first
// name and patronymic, an absent patronymic giving "". Each row has exactly FoundCol::Count cells.
void TestIsReaders::pd2017NamesAndComment()
{
    const QString path = writeFile(
        dir.path(), pd2017Name(QStringLiteral("СЗВ-ИСХ")),
        pd2017(QStringLiteral("<СЗВ-ИСХ><СНИЛС>%1</СНИЛС><ФИО><{U}:Фамилия>Д'Арк</{U}:Фамилия><{U}:Имя>Жанна</{U}:Имя>"
                              "</ФИО>%2</СЗВ-ИСХ>")
                   .arg(kSnils, period(Privilege{.code = "27-1", .comment = "по \"договору\""}.xml())),
               3, QStringLiteral("7")));
    QList<TEmplData> rows;
    QCOMPARE(readIsFile(path, rows), QStringList());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].cells().mid(0, 4), (QStringList{kSnils, "Д'Арк", "Жанна", ""}));
    QCOMPARE(rows[0].cell(FoundCol::Comment), QStringLiteral("по \"договору\""));
    QCOMPARE(rows[0].cells().size(), int(FoundCol::Count));
}

// The class gives UtClass: 3.2 becomes В3.2, 4 becomes О4, and 2 gives nothing. Unlike the 2017
// reader, a СЕЛО mark with no code still gives a row.
void TestIsReaders::readEfs1_data()
{
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QString>("rows");
    using P = EfsPrivilege;
    const QString d = QStringLiteral("|15.01.2023|30.06.2023|");
    QTest::newRow("class 3.2, date by position")
        << efs1Period(P{.code = "27-1", .position = "1010100а", .months = "5", .days = "3", .cls = "3.2"}.xml())
        << "27-1" + d + "1010100а|||5|3|||В3.2|";
    QTest::newRow("class 4") << efs1Period(P{.code = "27-1", .cls = "4"}.xml()) << "27-1" + d + "|||||||О4|";
    QTest::newRow("class 2 gives none") << efs1Period(P{.code = "27-1", .cls = "2"}.xml()) << "27-1" + d + "||||||||";
    QTest::newRow("rural mark without codes")
        << efs1Period(P{.months = "6", .days = "0", .terr = "СЕЛО"}.xml()) << "" + d + "|||6|0|СЕЛО|||";
    QTest::newRow("no codes, no mark: no row") << efs1Period(P{.months = "6", .days = "0"}.xml()) << "";
    // Three codes: 27-1 goes in Code and 27-2 in AddCode, while 27-ГД is not shown. Position,
    // rate, hours and minutes come from the last privilege, and the first privilege's class 3.1 is
    // lost.
    QTest::newRow("three codes: the first two shown, values of the last privilege")
        << efs1Period(P{.code = "27-1", .position = "A", .cls = "3.1"}.xml() + P{.code = "27-2",
                                                                                 .position = "B",
                                                                                 .longService = "27-ГД",
                                                                                 .rate = "0.5",
                                                                                 .hours = "100",
                                                                                 .minutes = "15"}
                                                                                   .xml())
        << "27-1" + d + "B|27-2|0.5|100|15||||";
    // When the teacher code comes first it fills Code, 36 h 30 min becomes 36.5, and the privilege
    // after it adds neither 27-1 nor a class.
    QTest::newRow("teacher code first: hours, later privileges unread")
        << efs1Period(P{.longService = "27-ПД", .rate = "1", .hours = "36", .minutes = "30", .months = "5", .days = "3"}
                          .xml() +
                      P{.code = "27-1", .position = "B", .cls = "3.3"}.xml())
        << "27-ПД" + d + "||1|5|3||36.5||";
}

// Besides the brief, every row must carry the person's four name cells and the birth date that
// efs1Person writes for this person, shown as dd.MM.yyyy.
void TestIsReaders::readEfs1()
{
    QFETCH(QString, periods);
    QFETCH(QString, rows);
    const QString path = writeFile(dir.path(), efs1Name(), efs1(efs1Person(kSnils, QStringLiteral("Ёлкина"), periods)));
    QList<TEmplData> found;
    QCOMPARE(readIsFile(path, found), QStringList());
    QCOMPARE(brief(found), rows);
    for (const TEmplData &r : found) {
        QCOMPARE(r.cells().mid(0, 4), (QStringList{kSnils, "Ёлкина", "Анна", "Ивановна"}));
        QCOMPARE(r.cell(FoundCol::BirthDate), QStringLiteral("06.05.1970"));
    }
}

// Three files read as one batch: a ЕФС-1 file with one good and one bad person, a good 2017 file,
// and a СЗВ-КОРР whose only person has a month count that is not a number.
void TestIsReaders::conversionErrorNamesTheFileAndKeepsOtherFiles()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("conv"));
    sub.cd(QStringLiteral("conv"));
    // The first person of the ЕФС-1 file reads; the second has a month count that is no number.
    const QString bad = writeFile(
        sub, efs1Name(),
        efs1(efs1Person(kSnils, QStringLiteral("Первая"), efs1Period(EfsPrivilege{.code = "27-1"}.xml())) +
             efs1Person(
                 QStringLiteral("111-222-333 72"), QStringLiteral("Вторая"),
                 efs1Period(
                     EfsPrivilege{.code = "27-ПД", .longService = "27-ПД", .hours = "3,5", .minutes = "0"}.xml()))));
    const QString good = writeFile(sub, pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                                   pd2017(person(QStringLiteral("555-666-777 50"), QStringLiteral("Третий"),
                                                 period(Privilege{.code = "27-2"}.xml()))));
    const QString badPd = writeFile(sub, pd2017Name(QStringLiteral("СЗВ-КОРР")),
                                    pd2017(QStringLiteral("<СЗВ-КОРР><ЗЛ/>%1</СЗВ-КОРР>")
                                               .arg(period(Privilege{.code = "27-1", .months = "два"}.xml())),
                                           2, QStringLiteral("0")));
    // Each failing file gives one message, which names the file with native separators and the
    // offending value. There is no kNoPrivilegedPersons message because rows were found. The good
    // person of the bad file still yields its row, and rows keep the order of the files.
    const IsReadResult r = readIsFiles({bad, good, badPd});
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.size(), 2);
    QVERIFY2(r.messages[0].contains(QDir::toNativeSeparators(bad)) && r.messages[0].contains(QStringLiteral("3,5")),
             qPrintable(r.messages[0]));
    QVERIFY2(r.messages[1].contains(QDir::toNativeSeparators(badPd)) && r.messages[1].contains(QStringLiteral("два")),
             qPrintable(r.messages[1]));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[0].cell(FoundCol::Surname), QStringLiteral("Первая"));
    QCOMPARE(r.rows[1].cell(FoundCol::Surname), QStringLiteral("Третий"));
}

// Exchange roots carrying a namespace are accepted by AnalyseXmlFile with no error, unlike a root
// with a prefix.
void TestIsReaders::exchangeRootsAreIndividualInformation()
{
    for (const QString &root : {QStringLiteral("ЭДПФР"), QStringLiteral("ЭДСФР")}) {
        const QString path = writeFile(dir.path(), QStringLiteral("root.xml"),
                                       QStringLiteral("<%1 xmlns='http://пф.рф/СЗВ-СТАЖ/2020-08-10'/>").arg(root).toUtf8());
        QString e, r;
        AnalyseXmlFile(path, e, r);
        QCOMPARE(r, root);
        QCOMPARE(e, QString());
    }
}

namespace {
// A 2017 СЗВ-СТАЖ body in the ЭДТВН shape with two persons: merged privileges with teacher hours, and a
// rural period with a stated service basis.
QString richStazhBody()
{
    // The first person's two privileges merge into one row, and the second person's period has a
    // start but no finish, so this body yields two rows.
    return person(kSnils, QStringLiteral("Ёлкин"),
                  period(Privilege{.code = "27-1",
                                   .position = "1010100а",
                                   .longService = "27-ПД",
                                   .rate = "0.5",
                                   .hours = "12",
                                   .minutes = "15",
                                   .months = "2",
                                   .days = "3",
                                   .comment = "прим."}
                             .xml() +
                         Privilege{.longService = "27-ПД", .rate = "0.5"}.xml())) +
           person(QStringLiteral("111-222-333 72"), QStringLiteral("Сельская"),
                  period(Privilege{.code = "27-2", .months = "1", .basis = "ВРЕДНОСТЬ", .terr = "СЕЛО"}.xml(),
                         QStringLiteral("2024-02-01"), QString()));
}

// Three rows: two periods for the first person, the second dated explicitly, and a rural period
// with class 4 for the second person. The second person's last argument is the birth date, which
// efs1MissingDatesStayEmpty passes empty.
QString richEfs1Persons()
{
    using P = EfsPrivilege;
    return efs1Person(kSnils, QStringLiteral("Ёлкина"),
                      efs1Period(P{.code = "27-1", .position = "1010100а", .months = "5", .days = "3", .cls = "3.2"}
                                     .xml()) +
                          efs1Period(P{.longService = "27-ПД",
                                       .rate = "1",
                                       .hours = "36",
                                       .minutes = "30",
                                       .months = "5",
                                       .days = "3"}
                                         .xml(),
                                     QStringLiteral("2023-07-01"), QStringLiteral("2023-12-31"))) +
           efs1Person(QStringLiteral("111-222-333 72"), QStringLiteral("Сельская"),
                      efs1Period(P{.months = "6", .days = "0", .terr = "СЕЛО", .cls = "4"}.xml()),
                      QStringLiteral("1969-12-31"));
}
} // namespace

// Content decides when it names a kind: ЭДПФР or ЭДСФР with a namespace, or the legacy root. A
// plain ЭДТВН body, text that is not XML, or no file at all leaves the choice to the name.
void TestIsReaders::readerByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no such file, the name decides
    QTest::addColumn<int>("reader");
    const QByteArray stazh = pd2017Exchange(pd2017(richStazhBody()), "ЭДПФР", "СЗВ-СТАЖ");
    const QByteArray efs = efs1Exchange(efs1(richEfs1Persons()), "ЭДСФР", EfsRevision::Y2026);
    QTest::newRow("ЭДПФР СЗВ-СТАЖ, ПФР_ name, 12 digits")
        << exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ") << stazh << int(IsReader::NewPd);
    QTest::newRow("ЭДСФР ЕФС-1, СФР_ name, 10 digits")
        << exchangeName("СФР", "0870010001", "ЕФС-1") << efs << int(IsReader::Efs1);
    QTest::newRow("ЕФС-1 content, ТВН name with a 10-digit number")
        << "ТВН_087-001-0001_000001_ЕФС-1_20240115.xml" << efs << int(IsReader::Efs1);
    // СЗВ-СТАЖ content under an ЕФС-1 name is read as 2017, and the reverse row shows ЕФС-1
    // content overriding a .txt name.
    QTest::newRow("СЗВ-СТАЖ content under ЕФС-1 at 27") << efs1Name() << stazh << int(IsReader::NewPd);
    QTest::newRow("ЕФС-1 content named like a text file") << "сведения.txt" << efs << int(IsReader::Efs1);
    QTest::newRow("legacy root, whatever the name") << pd2017Name("СЗВ-СТАЖ") << QByteArray("<ФайлТВН/>")
                                                   << int(IsReader::OldPd);
    QTest::newRow("content does not say: the name") << efs1Name() << pd2017(richStazhBody()) << int(IsReader::Efs1);
    QTest::newRow("not XML: the name") << pd2017Name("СЗВ-СТАЖ") << QByteArray("ИН41 \"") << int(IsReader::NewPd);
    QTest::newRow("no file: ПФР_ name with ЕФС-1")
        << exchangeName("ПФР", "0870010001", "ЕФС-1") << QByteArray() << int(IsReader::Efs1);
    QTest::newRow("no file: СФР_ name with СЗВ-ИСХ")
        << exchangeName("СФР", "087001000123", "СЗВ-ИСХ") << QByteArray() << int(IsReader::NewPd);
}

void TestIsReaders::readerByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, reader);
    QDir sub(dir.path());
    // The data tag names the subfolder, so rows that reuse a file name never meet. With empty
    // content the path points at a file that does not exist.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    sub.mkpath(tag);
    sub.cd(tag);
    const QString path = content.isEmpty() ? sub.filePath(name) : writeFile(sub, name, content);
    QCOMPARE(int(::chooseReader(path)), reader);
}

// Each row holds the same document in its plain shape and wrapped for exchange; both must read to
// the same rows, and the count checks the plain read first.
void TestIsReaders::exchangeShapesReadAsTvnShapes_data()
{
    QTest::addColumn<QByteArray>("tvn");
    QTest::addColumn<QString>("tvnName");
    QTest::addColumn<QByteArray>("exchange");
    QTest::addColumn<QString>("exchangeName");
    QTest::addColumn<int>("rowCount");

    // Subvariant 3 of the rich СЗВ-СТАЖ body, yielding two rows and reused by the next three rows.
    const QByteArray stazh = pd2017(richStazhBody(), 3);
    QTest::newRow("ЭДПФР СЗВ-СТАЖ 2020-08-10") << stazh << pd2017Name("СЗВ-СТАЖ")
                                               << pd2017Exchange(stazh, "ЭДПФР", "СЗВ-СТАЖ")
                                               << exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ") << 2;
    QTest::newRow("ЭДСФР СЗВ-СТАЖ, 10 digits") << stazh << pd2017Name("СЗВ-СТАЖ")
                                              << pd2017Exchange(stazh, "ЭДСФР", "СЗВ-СТАЖ")
                                              << exchangeName("СФР", "0870010001", "СЗВ-СТАЖ") << 2;
    // A later revision with prefixes of its own: the families are found by their addresses.
    QList<std::pair<QString, QString>> newPrefixes{{"УТ2", "УТ9"}, {"ИС5", "ИС9"}, {"ВС2", "ВС9"}, {"АФ5", "АФ9"}};
    QTest::newRow("СЗВ-СТАЖ with unknown prefixes")
        << stazh << pd2017Name("СЗВ-СТАЖ") << pd2017Exchange(stazh, "ЭДСФР", "СЗВ-СТАЖ", newPrefixes)
        << exchangeName("СФР", "0870010001", "СЗВ-СТАЖ") << 2;

    // A СЗВ-КОРР with a non-teacher code, so 10 h 30 min goes into the month and day cells. It has
    // type 0, the type it accepts.
    const QString korrBody =
        QStringLiteral("<СЗВ-КОРР><ЗЛ><СНИЛС>%1</СНИЛС><ФИО><{U}:Фамилия>Корр</{U}:Фамилия><{U}:Имя>Ян</{U}:Имя>"
                       "</ФИО></ЗЛ>%2</СЗВ-КОРР>")
            .arg(kSnils, period(Privilege{.longService = "27-ГД", .rate = "1", .hours = "10", .minutes = "30"}.xml()));
    const QByteArray korr = pd2017(korrBody, 2, "0");
    QTest::newRow("ЭДПФР СЗВ-КОРР") << korr << pd2017Name("СЗВ-КОРР") << pd2017Exchange(korr, "ЭДПФР", "СЗВ-КОРР")
                                    << exchangeName("ПФР", "087001000123", "СЗВ-КОРР") << 1;
    const QString ishBody = QStringLiteral("<СЗВ-ИСХ><СНИЛС>%1</СНИЛС><ФИО><{U}:Фамилия>Исх</{U}:Фамилия></ФИО>%2</СЗВ-ИСХ>")
                                .arg(kSnils, period(Privilege{.code = "27-2", .terr = "СЕЛО"}.xml()));
    const QByteArray ish = pd2017(ishBody, 3, "5");
    QTest::newRow("ЭДСФР СЗВ-ИСХ") << ish << pd2017Name("СЗВ-ИСХ") << pd2017Exchange(ish, "ЭДСФР", "СЗВ-ИСХ")
                                   << exchangeName("СФР", "0870010001", "СЗВ-ИСХ") << 1;

    // Three rows from richEfs1Persons, wrapped in the 2024 and 2026 revisions and under either
    // root.
    const QByteArray efs = efs1(richEfs1Persons());
    QTest::newRow("ЕФС-1 2024") << efs << efs1Name() << efs1Exchange(efs, "ЭДСФР", EfsRevision::Y2024)
                                << exchangeName("СФР", "0870010001", "ЕФС-1") << 3;
    QTest::newRow("ЕФС-1 2026") << efs << efs1Name() << efs1Exchange(efs, "ЭДСФР", EfsRevision::Y2026)
                                << exchangeName("СФР", "087001000123", "ЕФС-1") << 3;
    QTest::newRow("ЕФС-1 2026 under ЭДПФР, ПФР_ name")
        << efs << efs1Name() << efs1Exchange(efs, "ЭДПФР", EfsRevision::Y2026)
        << exchangeName("ПФР", "0870010001", "ЕФС-1") << 3;
}

void TestIsReaders::exchangeShapesReadAsTvnShapes()
{
    QFETCH(QByteArray, tvn);
    QFETCH(QString, tvnName);
    QFETCH(QByteArray, exchange);
    QFETCH(QString, exchangeName);
    QFETCH(int, rowCount);
    QDir sub(dir.path());
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    // Separate tvn and exchange folders per tag keep the two files of a row apart even when their
    // names coincide.
    sub.mkpath(tag + QStringLiteral("/tvn"));
    sub.mkpath(tag + QStringLiteral("/exchange"));
    QList<TEmplData> expected, rows;
    QCOMPARE(readIsFile(writeFile(QDir(sub.filePath(tag + QStringLiteral("/tvn"))), tvnName, tvn), expected),
             QStringList());
    QCOMPARE(expected.size(), rowCount);
    QCOMPARE(readIsFile(writeFile(QDir(sub.filePath(tag + QStringLiteral("/exchange"))), exchangeName, exchange), rows),
             QStringList());
    // Equal rows show the wrapper and its prefixes change nothing in what is read.
    QCOMPARE(rows, expected);
    // Every row carries the person and the period, whatever the prefixes.
    for (const TEmplData &r : rows)
        QVERIFY2(!r.cell(FoundCol::InsNum).isEmpty() && !r.cell(FoundCol::Surname).isEmpty() && !r.cell(FoundCol::Start).isEmpty(),
                 qPrintable(r.cells().join('|')));
}

void TestIsReaders::kindFromNamespaceBeforeName()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("kind"));
    sub.cd(QStringLiteral("kind"));
    // A СЗВ-КОРР of type 1 named as a СЗВ-СТАЖ: the namespace says СЗВ-КОРР, which takes type 0 only.
    const QString korrBody = QStringLiteral("<СЗВ-КОРР><ЗЛ><СНИЛС>%1</СНИЛС></ЗЛ>%2</СЗВ-КОРР>")
                                 .arg(kSnils, period(Privilege{.code = "27-1"}.xml()));
    // Refused with the reason followed by kNoPrivilegedPersons, although the name says СЗВ-СТАЖ,
    // whose type 1 would be accepted.
    IsReadResult r = readIsFiles({writeFile(sub, exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"),
                                            pd2017Exchange(pd2017(korrBody, 2, "1"), "ЭДПФР", "СЗВ-КОРР"))});
    QCOMPARE(r.messages, (QStringList{"Тип формы документа не поддерживается", kNoPrivilegedPersons}));
    // Type 0 reads the persons of the СЗВ-КОРР, though the name says СЗВ-СТАЖ.
    r = readIsFiles({writeFile(sub, exchangeName("СФР", "0870010001", "СЗВ-СТАЖ"),
                               pd2017Exchange(pd2017(korrBody, 2, "0"), "ЭДСФР", "СЗВ-КОРР"))});
    QCOMPARE(r.messages, QStringList());
    // The lone privilege has only a list code, so the position is empty and the counts are 0.
    QCOMPARE(brief(r.rows), "27-1|01.01.2024|31.03.2024||||0|0||||");
    QCOMPARE(r.rows[0].cell(FoundCol::InsNum), kSnils);
    // A name without any kind: the namespace alone tells it.
    r = readIsFiles({writeFile(sub, QStringLiteral("сведения.xml"),
                               pd2017Exchange(pd2017(richStazhBody()), "ЭДПФР", "СЗВ-СТАЖ"))});
    QCOMPARE(r.messages, QStringList());
    QCOMPARE(r.rows.size(), 2);
}

// A new prefix СТ9 is bound to uri, and one element that the reader needs is moved into it by
// textual replacement. The reader must refuse with a single message that names the file, the
// namespace URI and the element in «».
void TestIsReaders::unknownNamespaceFamilyNamed()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("unknown"));
    sub.cd(QStringLiteral("unknown"));
    const QString uri = QStringLiteral("http://пф.рф/ВС/СТАЖ/2027-01-01");
    // The codes of the privilege in a namespace of no family the reader knows.
    const QByteArray efs = rebind(efs1Exchange(efs1(richEfs1Persons()), "ЭДСФР", EfsRevision::Y2026),
                                  {{"xmlns:ЕФС8=", "xmlns:СТ9=\"" + uri + "\" xmlns:ЕФС8="},
                                   {"<ЕФС8:ОУТ><ЕФС8:Код>27-1</ЕФС8:Код>", "<ЕФС8:ОУТ><СТ9:Код>27-1</СТ9:Код>"}});
    QList<TEmplData> rows;
    const QString path = writeFile(sub, exchangeName("СФР", "0870010001", "ЕФС-1"), efs);
    const QStringList m = readIsFile(path, rows);
    QCOMPARE(m.size(), 1);
    QVERIFY2(m[0].contains(QDir::toNativeSeparators(path)) && m[0].contains(uri) && m[0].contains("«Код»"),
             qPrintable(m[0]));

    // The same in a СЗВ-СТАЖ period.
    const QByteArray stazh = rebind(pd2017Exchange(pd2017(richStazhBody(), 3), "ЭДПФР", "СЗВ-СТАЖ"),
                                    {{"xmlns:ИС5=", "xmlns:СТ9=\"" + uri + "\" xmlns:ИС5="},
                                     {"<ИС5:ДопСведенияИС>прим.</ИС5:ДопСведенияИС>",
                                      "<СТ9:ДопСведенияИС>прим.</СТ9:ДопСведенияИС>"}});
    // Cleared so the second read is judged on its own rows.
    rows.clear();
    const QStringList m2 = readIsFile(writeFile(sub, exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"), stazh), rows);
    QCOMPARE(m2.size(), 1);
    // The same holds for an element of a 2017 period, ДопСведенияИС, the comment of the first
    // privilege.
    QVERIFY2(m2[0].contains(uri) && m2[0].contains("«ДопСведенияИС»"), qPrintable(m2[0]));
}

void TestIsReaders::efs1MissingDatesStayEmpty()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("nodates"));
    sub.cd(QStringLiteral("nodates"));
    // An empty Период gives a row with no dates, and a Период holding only the start gives a start
    // and no finish. The УТ2 prefix is written here directly.
    const QString noDates = QStringLiteral("<СтажевыйПериод><Период/>%1</СтажевыйПериод>")
                                .arg(EfsPrivilege{.code = "27-1", .cls = "3.1"}.xml());
    const QString noEnd = QStringLiteral("<СтажевыйПериод><Период><УТ2:С>2023-03-01</УТ2:С></Период>%1</СтажевыйПериод>")
                              .arg(EfsPrivilege{.code = "27-2"}.xml());
    const QByteArray efs =
        efs1Exchange(efs1(efs1Person(kSnils, QStringLiteral("Ёлкина"), noDates + noEnd, QString())), "ЭДСФР",
                     EfsRevision::Y2026);
    QList<TEmplData> rows;
    QCOMPARE(readIsFile(writeFile(sub, exchangeName("СФР", "0870010001", "ЕФС-1"), efs), rows), QStringList());
    // Class 3.1 becomes В3.1 on the undated row, and an empty birth date passed to efs1Person
    // stays empty.
    QCOMPARE(brief(rows), "27-1||||||||||В3.1|\n27-2|01.03.2023||||||||||");
    QCOMPARE(rows[0].cell(FoundCol::BirthDate), QString());
}

// Each row takes a fixture file, rewrites its first number in another spelling, and names the
// number form expected back in InsNum.
void TestIsReaders::numbersStoredInFileForm_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("written"); // the fixture's first number as this file writes it
    QTest::addColumn<QString>("stored");
    QTest::newRow("2017") << "is-szv-stazh.xml" << pd2017Name(QStringLiteral("СЗВ-СТАЖ"))
                          << QByteArray("112-233-445-95") << "112-233-445 95";
    QTest::newRow("ЕФС-1") << "is-efs1.xml" << efs1Name() << QByteArray("40000000036") << "400-000-000 36";
    QTest::newRow("legacy xml") << "is-legacy-szv61.xml" << "pd.xml" << QByteArray("123 456 781 56") << kSnils;
    QTest::newRow("legacy text") << "is-legacy-in41.txt" << "pd.txt" << QByteArray("123-456-781-56") << kSnils;
    QTest::newRow("name-list text file") << "names-text.txt" << "names.txt" << QByteArray("123.456.781 56") << kSnils;
    // A number of ten digits is no number: it stays as written, for the check to show.
    QTest::newRow("ten digits stay") << "is-legacy-in41.txt" << "pd.txt" << QByteArray("123-456-789-0") << "123-456-789-0";
}

// Whatever separators a file writes between the digits, the number is stored in the file form of
// the list, so that the person is found again by it.
void TestIsReaders::numbersStoredInFileForm()
{
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, written);
    QFETCH(QString, stored);
    // SOMRAT_FIXTURES is the folder of the fixture files, pasted in front of the name at compile
    // time.
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/") + fixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // Tries the spellings the fixtures use and replaces only the first occurrence of the first one
    // found. If none is present the bytes stay as they are.
    for (const char *original : {"112-233-445 95", "400-000-000 36", "123-456-781 56"}) {
        const qsizetype at = bytes.indexOf(original);
        if (at >= 0) {
            bytes.replace(at, qsizetype(std::strlen(original)), written);
            break;
        }
    }
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("form"));
    sub.cd(QStringLiteral("form"));
    const QString path = writeFile(sub, fileName, bytes);
    QList<TEmplData> rows;
    // The name-list text file is not a fund file, so it goes through readNameListText, whose rows
    // carry the found data in the found member.
    if (fixture == QLatin1String("names-text.txt")) {
        const TextFileRead t = readNameListText(path);
        QCOMPARE(t.error, QString());
        for (const TextFileRow &r : t.rows)
            rows << r.found;
    } else {
        QCOMPARE(readIsFile(path, rows), QStringList());
    }
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows[0].cell(FoundCol::InsNum), stored);
}

// A person whose name the list file would not give back as it was (a tab in the surname comes back
// as a blank) is left out and named with the file; the file's other persons are read, the blanks
// around a name dropped.
void TestIsReaders::namesTheListFileWouldChangeRefused()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("tab"));
    sub.cd(QStringLiteral("tab"));
    // Two persons: a surname with a tab, and a surname wrapped in newlines and blanks.
    const QString path = writeFile(
        sub, pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
        pd2017(person(QStringLiteral("112-233-445 95"), QStringLiteral("Сидо\tров"), period(Privilege{.code = "27-1"}.xml())) +
               person(QStringLiteral("123-456-781 56"), QStringLiteral("\n  Петров \n"),
                      period(Privilege{.code = "27-1"}.xml()))));
    QList<TEmplData> rows;
    const QStringList messages = readIsFile(path, rows);
    // The message names the file, the number, the surname with the tab shown as a blank, and the
    // first name that person() writes. Only one message comes, since the other person gives a row.
    QCOMPARE(messages, QStringList{QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
                                   QStringLiteral(", работник 112-233-445 95 Сидо ров Иван: поле «Фамилия»: Знак "
                                                  "табуляции (U+0009) нельзя записать в поле из одной строки")});
    QCOMPARE(rows.size(), 1);
    // Newlines and blanks around Петров are dropped rather than refused.
    QCOMPARE(rows[0].cell(FoundCol::Surname), QStringLiteral("Петров"));
}

// A year's folder of the fund's files: the documents without work periods are named and passed
// over, the others read; a file that cannot be read still refuses the batch.
void TestIsReaders::batchPassesOverDocumentsWithoutPeriods()
{
    QDir sub(dir.path());
    sub.mkpath(QStringLiteral("batch"));
    sub.cd(QStringLiteral("batch"));
    const QString stazh = writeFile(sub, exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ"),
                                    pd2017Exchange(pd2017(richStazhBody()), "ЭДПФР", "СЗВ-СТАЖ"));
    // Wraps a body in a root with a default namespace, as the exchange files are written, and
    // returns UTF-8 bytes.
    auto document = [](const char *root, const char *uri, const char *body) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1 xmlns=\"%2\">%3</%1>\n")
            .arg(QString::fromUtf8(root), QString::fromUtf8(uri), QString::fromUtf8(body))
            .toUtf8();
    };
    const QString szvm = writeFile(sub, exchangeName("ПФР", "087001000123", "СЗВ-М"),
                                   document("ЭДПФР", "http://пф.рф/СЗВ-М/2017-01-01",
                                            "<СЗВ-М><ОтчетныйПериод><Месяц>3</Месяц></ОтчетныйПериод></СЗВ-М>"));
    // The document decides, not the name: this one is named as a СЗВ-СТАЖ.
    const QString odv = writeFile(sub, pd2017Name(QStringLiteral("СЗВ-СТАЖ")),
                                  document("ЭДСФР", "http://пф.рф/ВС/ОДВ-1/2023-01-01", "<ОДВ-1><Тип>0</Тип></ОДВ-1>"));
    const QString szvk = writeFile(sub, QStringLiteral("стаж до 2002.xml"),
                                   document("ЭДПФР", "http://пф.рф/ВС/СЗВ-К/2018-03-15", "<СЗВ-К/>"));

    // The three documents without periods are listed in skipped, in the order given, each as
    // skippedFileLine() describes it. They leave ok true and add no message.
    IsReadResult r = readIsFiles({szvm, stazh, odv, szvk});
    QVERIFY(r.ok);
    QCOMPARE(r.messages, QStringList());
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.skipped, (QStringList{skippedFileLine(szvm, "СЗВ-М"), skippedFileLine(odv, "ОДВ-1"),
                                     skippedFileLine(szvk, "СЗВ-К")}));
    QVERIFY(r.skipped[0].startsWith(QStringLiteral("Файл ") + QDir::toNativeSeparators(szvm) +
                                    QStringLiteral(" пропущен: документ СЗВ-М")));

    // Only files without periods: nothing found, and the user is told so.
    r = readIsFiles({szvm});
    QVERIFY(r.ok);
    QCOMPARE(r.messages, QStringList{kNoPrivilegedPersons});
    QCOMPARE(r.skipped.size(), 1);

    // A broken file, an unknown fund document and a file that is no fund document at all refuse the
    // batch, each named.
    const QString broken = writeFile(sub, exchangeName("ПФР", "087001000123", "СЗВ-СТАЖ").replace("_0000", "_9999"),
                                     QByteArray("<?xml version=\"1.0\"?>\n<ЭДПФР xmlns=\"http://пф.рф/ВС/СЗВ-СТАЖ/"
                                                "2020-08-10\"><СЗВ-СТАЖ>"));
    const QString unknown = writeFile(sub, QStringLiteral("заявление.xml"),
                                      document("ЭДПФР", "http://пф.рф/ЗАЯВЛЕНИЕ/2019-01-01", "<Заявление/>"));
    const QString foreign = writeFile(sub, QStringLiteral("чужой.xml"), document("Накладная", "urn:x", "<Строка/>"));
    // Each bad file is read between a good file and a skipped one. ok must be false, and some
    // message must contain the bad file's path.
    for (const QString &bad : {broken, unknown, foreign}) {
        r = readIsFiles({stazh, bad, szvm});
        QVERIFY(!r.ok);
        QVERIFY2(!r.messages.filter(QDir::toNativeSeparators(bad)).isEmpty(), qPrintable(r.messages.join('\n')));
    }
}

// Defines the test program's entry for TestIsReaders. Members defined below it are already
// declared in the class, so their place in the file does not matter.
SOMRAT_TEST_GUILESS_MAIN(TestIsReaders)
// Dates of the fund's files: one to four digits of the year, one or two of the month and day,
// blanks around allowed; anything else, or a day the calendar lacks, is refused naming the value.
void TestIsReaders::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message"); // a part of the refusal; empty when read
    const QString one = person(kSnils, QStringLiteral("Ёлкин"), period(Privilege{.code = "27-1"}.xml()));
    const QString stazh = pd2017Name(QStringLiteral("СЗВ-СТАЖ"));
    // The files are read as a stream, one person at a time: what decides may come after the persons.
    auto typeLast = [&](const QString &type) {
        QByteArray b = pd2017(one + one, 2, type);
        const QByteArray odv = "<ОДВ-1><Тип>" + type.toUtf8() + "</Тип></ОДВ-1>\n";
        return b.replace(odv, "").replace("</ЭДТВН>", odv + "</ЭДТВН>");
    };
    // Type 0 found after the persons still gives both rows. Type 3 found after them gives none, so
    // rows read earlier are dropped once the type refuses the document.
    QTest::newRow("2017, type after the persons") << stazh << typeLast(QStringLiteral("0")) << 2 << "";
    QTest::newRow("2017, refused type after the persons")
        << stazh << typeLast(QStringLiteral("3")) << 0 << "Тип формы документа не поддерживается";
    // 200000 empty elements between two persons still read, because the element limit counts
    // within one person, not across the file.
    QTest::newRow("2017, many elements between the persons")
        << stazh << pd2017(one + QStringLiteral("<x/>").repeated(200000) + one) << 2 << "";
    // 100001 extra elements inside one person go past the 100000 limit. The message names the
    // element ЗЛ and where it stands in the file.
    QTest::newRow("2017, a person of too many elements")
        << stazh
        << pd2017(person(kSnils, QStringLiteral("Ёлкин"),
                         period(Privilege{.code = "27-1"}.xml()) + QStringLiteral("<x/>").repeated(100001)))
        << 0
        << "Элемент «ЗЛ» слишком велик: в нем больше 100000 вложенных элементов и атрибутов; такой файл не "
           "читается (строка 5)";
    // The parser's time grows with the square of an element's attributes: they are counted before it
    // sees them.
    QString attributes;
    // 50000 attributes on one element, far past the limit of 100 that the messages name.
    for (int i = 0; i < 50000; ++i)
        attributes += QStringLiteral(" a%1=\"1\"").arg(i);
    QTest::newRow("2017, an element of fifty thousand attributes")
        << stazh << pd2017(one + QStringLiteral("<x") + attributes + QStringLiteral("/>")) << 0
        << "У элемента «x» больше 100 атрибутов";
    QTest::newRow("ЕФС-1, a person of fifty thousand attributes")
        << efs1Name() << efs1(QStringLiteral("<ЗЛ") + attributes + QStringLiteral("/>")) << 0
        << "У элемента «ЗЛ» больше 100 атрибутов";
    const QString efsPerson =
        efs1Person(kSnils, QStringLiteral("Ёлкина"), efs1Period(EfsPrivilege{.code = "27-1"}.xml()));
    QTest::newRow("ЕФС-1, many elements between the persons")
        << efs1Name() << efs1(efsPerson + QStringLiteral("<x/>").repeated(200000) + efsPerson) << 2 << "";
    // A legacy file whose document list, ВХОДЯЩАЯ_ОПИСЬ, follows the person it describes; the one
    // person still gives a row.
    QTest::newRow("legacy, type after the persons")
        << "legacy.xml"
        << QStringLiteral("<ФайлТВН><ПачкаВходящихДокументов><ИС_СЗВ-4-1><СтраховойНомер>%1</СтраховойНомер><ФИО>"
                          "<Фамилия>Ёлкин</Фамилия></ФИО><ВсеПериодыРаботы><ПериодРаботы><ОсновнаяСтрока>"
                          "<ДатаНачалаПериода>01.01.2010</ДатаНачалаПериода><ОсобенностиУчета><ОсобыеУсловияТруда>"
                          "<ОснованиеОУТ>27-1</ОснованиеОУТ></ОсобыеУсловияТруда></ОсобенностиУчета></ОсновнаяСтрока>"
                          "</ПериодРаботы></ВсеПериодыРаботы></ИС_СЗВ-4-1><ВХОДЯЩАЯ_ОПИСЬ><СоставДокументов>"
                          "<ТипДокумента>ИС_СЗВ-4-1</ТипДокумента></СоставДокументов></ВХОДЯЩАЯ_ОПИСЬ>"
                          "</ПачкаВходящихДокументов></ФайлТВН>")
               .arg(kSnils)
               .toUtf8()
        << 1 << "";
}

// The fund's files are read one person at a time (a file of empty elements took gigabytes as a
// tree): the rows come out as before, wherever the type of the document stands; a person too big
// and an element of tens of thousands of attributes are refused, naming them.
void TestIsReaders::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    QFETCH(QString, message);
    // Each row reads a single file through readIsFiles.
    const IsReadResult r = readIsFiles({writeFile(dir.path(), name, content)});
    QCOMPARE(r.rows.size(), rows);
    if (message.isEmpty()) {
        QCOMPARE(r.messages, QStringList());
        // On success the last row must carry kSnils, which would catch a second person being lost
        // or changed.
        QCOMPARE(r.rows.last().cell(FoundCol::InsNum), kSnils);
        return;
    }
    QVERIFY(!r.ok);
    // value(0) yields an empty string when there is no message, so the check fails instead of
    // indexing past the end.
    QVERIFY2(r.messages.value(0).contains(message), qPrintable(r.messages.join('\n')));
}

// "!" marks text that must be refused. Shown dates are dd.MM.yyyy with the year padded to four
// digits, so 987 becomes 0987. Blanks or empty text give an empty date, and year 0000 is refused.
void TestIsReaders::isoDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // "!" when refused
    QTest::newRow("plain") << "2024-01-15" << "15.01.2024";
    QTest::newRow("short parts and blanks") << " 2024-1-5 " << "05.01.2024";
    QTest::newRow("short year") << "987-12-31" << "31.12.0987";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "  " << "";
    QTest::newRow("leap day") << "2024-02-29" << "29.02.2024";
    QTest::newRow("no such day") << "2023-02-29" << "!";
    QTest::newRow("month 13") << "2024-13-01" << "!";
    QTest::newRow("slashes") << "2024/01/15" << "!";
    QTest::newRow("trailing text") << "2024-01-15x" << "!";
    QTest::newRow("five-digit year") << "20240-01-15" << "!";
    QTest::newRow("day first") << "15.01.2024" << "!";
    QTest::newRow("year zero") << "0000-01-01" << "!";
}

void TestIsReaders::isoDates()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // For refused text, isoDate must throw SomratError with the text in its message, and
    // isoDateValue must throw as well. QFAIL is reached only when nothing was thrown.
    if (shown == QLatin1String("!")) {
        try {
            NsXml::isoDate(text);
            QFAIL("accepted");
        } catch (const SomratError &e) {
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(SomratError, NsXml::isoDateValue(text));
        return;
    }
    QCOMPARE(NsXml::isoDate(text), shown);
    // isoDateValue is null exactly when the shown date is empty, that is for empty or blank-only
    // text.
    QCOMPARE(NsXml::isoDateValue(text).isNull(), shown.isEmpty());
}

#include "tst_isreaders.moc"
