// Reading individual-information files and loading the rows read into a subdivision.
//
// Reading: a generated file of each current format (10,000 persons, three work periods each) read
// into found rows, against libxml2 parsing the same bytes into a document. Loading: the 30,000
// rows of the 2017 file loaded into an empty subdivision with loadNameLists, against plain prepared
// inserts of the same employees, periods and codes in one transaction, each on a fresh database.
// Legacy files: a СЗВ-6-1 file of the same size against libxml2 parsing it, and a name-list text file
// (10,000 persons, three lines each) against reading and decoding its lines. Copying: the name list
// of a 5,000-employee subdivision (three periods each) copied into an empty subdivision as
// copy-names does it (loading the source included), against plain prepared inserts of the same
// employees, periods and codes.
// The best of the rounds counts. Prints the times, each ratio to its baseline and the peak memory.
//
//   bench_names [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/programfolder.h"
#include "app/textcodec.h"
#include "db/database.h"
#include "db/sqlfunctions.h"
#include "formats/fundfiles/isfile.h"
#include "formats/nametext/textfile.h"
#include "nameimport/namecopy.h"
#include "nameimport/namemerge.h"

#include "benchutil.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using bench::exec;
using bench::peakMiB;
using bench::seconds;
using bench::Stmt;

// Each generated file describes this many persons with kPeriods periods each, so every reader is
// expected to yield 10,000 × 3 = 30,000 rows; main checks the counts against this product.
constexpr int kPersons = 10000;
constexpr int kPeriods = 3;

// The i-th insurance number, with its check digits right (the readers refuse a wrong one).
QString snils(int i)
{
    // The body is i taken modulo 10^9 and zero-padded to nine digits, so 1 becomes 000000001.
    const QString body = QStringLiteral("%1").arg(i % 1000000000, 9, 10, QLatin1Char('0'));
    int sum = 0;
    // The weights fall from 9 on the first digit to 1 on the last; for 000000001 only the last
    // digit counts, so the sum is 1.
    for (int k = 0; k < 9; ++k)
        sum += (9 - k) * body[k].digitValue();
    // A remainder of 100 is written as 0, and a sum of exactly 101 also gives 0; otherwise the
    // remainder itself is used, so a sum of 1 gives check 01 and a sum of 150 gives 49.
    const int check = sum % 101 == 100 ? 0 : sum % 101;
    // Groups the nine digits as three triples joined by hyphens, then a space and the two-digit
    // check, e.g. 000-000-001 01.
    return body.left(3) + QLatin1Char('-') + body.mid(3, 3) + QLatin1Char('-') + body.mid(6, 3) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

// The w-th period covers four months of 2024: w = 0 gives 01-01 to 04-28, w = 1 gives 05-01 to
// 08-28, w = 2 gives 09-01 to 12-28. The periods do not overlap, and every day is 28 or less, so
// each date exists in every month.
QString periodDates(int w, const QString &startTag, const QString &endTag)
{
    return QStringLiteral("<%1>2024-%2-01</%1><%3>2024-%4-28</%3>")
        .arg(startTag)
        .arg(w * 4 + 1, 2, 10, QLatin1Char('0'))
        .arg(endTag)
        .arg(w * 4 + 4, 2, 10, QLatin1Char('0'));
}

// A 2017 СЗВ-СТАЖ document: each period has a working-conditions privilege and a long-service one.
QByteArray make2017()
{
    // The header and the outer elements are written once; the loop appends one person element per
    // iteration, and the closing tags follow it.
    QString s =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ЭДТВН xmlns=\"http://пф.рф/СЗВ-СТАЖ/2017-01-09\" "
                       "xmlns:УТ2=\"http://пф.рф/УТ/2017-08-21\" xmlns:ИС4=\"http://пф.рф/ИС/2017-01-09\" "
                       "xmlns:ВС2=\"http://пф.рф/ВС/типы/2017-10-23\" xmlns:АФ4=\"http://пф.рф/АФ/2017-01-09\">\n"
                       "<ОДВ-1><Тип>0</Тип></ОДВ-1>\n<СЗВ-СТАЖ>\n");
    for (int p = 0; p < kPersons; ++p) {
        // Persons are numbered from 1 and get insurance numbers from snils(1) onward, so all of
        // them are distinct. The surname suffix p % 500 repeats every 500 persons, so surnames are
        // shared and only the insurance number tells persons apart.
        s += QStringLiteral("<ЗЛ><НомерП>%1</НомерП><СНИЛС>%2</СНИЛС><ФИО><УТ2:Фамилия>Сидоров%3</УТ2:Фамилия>"
                            "<УТ2:Имя>Алексей</УТ2:Имя><УТ2:Отчество>Петрович</УТ2:Отчество></ФИО>\n")
                 .arg(p + 1)
                 .arg(snils(p + 1))
                 .arg(p % 500);
        // All kPeriods periods of a person are written one after another inside that person's
        // element, so the rows read back come grouped by person; plainInserts relies on this
        // grouping.
        for (int w = 0; w < kPeriods; ++w) {
            s += QStringLiteral("<СтажевыйПериод><НомерСтроки>%1</НомерСтроки><ИС4:Период>").arg(w + 1) +
                 periodDates(w, QStringLiteral("УТ2:С"), QStringLiteral("УТ2:По")) +
                 QStringLiteral("</ИС4:Период><ИС4:ЛьготныйСтаж><ИС4:ОУТ><ИС4:Код>27-1</ИС4:Код>"
                                "<ИС4:ПозицияСписка>1040100а-19183</ИС4:ПозицияСписка></ИС4:ОУТ>"
                                "<ИС4:ИС><ВС2:ВыработкаКалендарная><ВС2:ВсеМесяцы>3</ВС2:ВсеМесяцы>"
                                "<ВС2:ВсеДни>27</ВС2:ВсеДни></ВС2:ВыработкаКалендарная></ИС4:ИС>"
                                "<ИС4:ДопСведенияИС>ПОЛНЫЙ</ИС4:ДопСведенияИС></ИС4:ЛьготныйСтаж>"
                                "<ИС4:ЛьготныйСтаж><ИС4:ВЛ><ИС4:Основание>27-ГД</ИС4:Основание>"
                                "<ИС4:ДоляСтавки>1</ИС4:ДоляСтавки></ИС4:ВЛ></ИС4:ЛьготныйСтаж></СтажевыйПериод>\n");
        }
        // Closes the person element only after all of that person's periods.
        s += QStringLiteral("</ЗЛ>\n");
    }
    s += QStringLiteral("</СЗВ-СТАЖ>\n</ЭДТВН>\n");
    // The XML declaration says UTF-8, so the string is encoded to UTF-8 to match it.
    return s.toUtf8();
}

// Builds the same persons and periods as make2017, in the ЕФС-1 layout. Each period carries a
// working-conditions code, a special-assessment class and a long-service basis inside one
// privilege element.
QByteArray makeEfs1()
{
    // The prologue of the ЕФС-1 document; its namespace prefixes match the ones the elements below
    // use.
    QString s =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ЭДТВН xmlns=\"http://пф.рф/ЕФС-1/2022-09-22\" "
                       "xmlns:ЕФС=\"http://пф.рф/ВС/ЕФС/2022-09-22\" xmlns:УТ2=\"http://пф.рф/УТ/2017-08-21\" "
                       "xmlns:ВС2=\"http://пф.рф/ВС/типы/2017-10-23\">\n<ЕФС-1>\n");
    // The insurance numbers and surnames are the same as in make2017, so both files describe the
    // same 10,000 persons.
    for (int p = 0; p < kPersons; ++p) {
        // Unlike the 2017 file, each person also carries a birth date and holds its periods in a
        // nested element, which is closed at the end of each person.
        s += QStringLiteral("<ЗЛ><УТ2:СНИЛС>%1</УТ2:СНИЛС><УТ2:ФИО><УТ2:Фамилия>Сидорова%2</УТ2:Фамилия>"
                            "<УТ2:Имя>Анна</УТ2:Имя><УТ2:Отчество>Петровна</УТ2:Отчество></УТ2:ФИО>"
                            "<УТ2:ДатаРождения>1975-03-12</УТ2:ДатаРождения><СЗВ-СТАЖ>\n")
                 .arg(snils(p + 1))
                 .arg(p % 500);
        // Three periods per person, with the same dates as in the 2017 document.
        for (int w = 0; w < kPeriods; ++w) {
            s += QStringLiteral("<СтажевыйПериод><Период>") +
                 periodDates(w, QStringLiteral("УТ2:С"), QStringLiteral("УТ2:По")) +
                 QStringLiteral("</Период><ЛьготныйСтаж><ЕФС:ОУТ><ЕФС:Код>27-1</ЕФС:Код>"
                                "<ЕФС:ПозицияСписка>1040100а-19183</ЕФС:ПозицияСписка></ЕФС:ОУТ>"
                                "<ЕФС:СОУТ><ЕФС:Код>3.2</ЕФС:Код></ЕФС:СОУТ><ЕФС:ИС><ВС2:ВыработкаКалендарная>"
                                "<ВС2:ВсеМесяцы>3</ВС2:ВсеМесяцы><ВС2:ВсеДни>27</ВС2:ВсеДни>"
                                "</ВС2:ВыработкаКалендарная></ЕФС:ИС><ЕФС:ВЛ><ЕФС:Основание>27-ГД</ЕФС:Основание>"
                                "<ЕФС:ДоляСтавки>1</ЕФС:ДоляСтавки></ЕФС:ВЛ></ЛьготныйСтаж></СтажевыйПериод>\n");
        }
        // Closes the nested element before the person element, in the order they were opened.
        s += QStringLiteral("</СЗВ-СТАЖ></ЗЛ>\n");
    }
    // The closing tags for the whole document.
    s += QStringLiteral("</ЕФС-1>\n</ЭДТВН>\n");
    // Encoded to UTF-8 to match the encoding named in the declaration.
    return s.toUtf8();
}

// A legacy СЗВ-6-1 document: each period has a working-conditions privilege and a long-service one.
QByteArray makeSzv61()
{
    // A single inventory element comes before the persons, followed by one document element per
    // person.
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ФайлТВН><ПачкаВходящихДокументов>"
                               "<ВХОДЯЩАЯ_ОПИСЬ><СоставДокументов><ТипДокумента>"
                               "СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ</ТипДокумента></СоставДокументов>"
                               "</ВХОДЯЩАЯ_ОПИСЬ>\n");
    // The same 10,000 insurance numbers and the same surname pattern as in the other generated
    // files.
    for (int p = 0; p < kPersons; ++p) {
        // Numbered within the batch from 1, like the person number of the 2017 file.
        s += QStringLiteral("<СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ><НомерВпачке>%1</НомерВпачке>"
                            "<СтраховойНомер>%2</СтраховойНомер><ФИО><Фамилия>Сидоров%3</Фамилия><Имя>Алексей</Имя>"
                            "<Отчество>Петрович</Отчество></ФИО>\n")
                 .arg(p + 1)
                 .arg(snils(p + 1))
                 .arg(p % 500);
        // The period dates use this format's own start and end tags, built by the same periodDates
        // as the other files.
        for (int w = 0; w < kPeriods; ++w) {
            // The privilege and the long-service basis go in two separate privilege elements, each
            // nested inside an accounting-features element.
            s += QStringLiteral("<СтажевыйПериод><НомерСтроки>%1</НомерСтроки>").arg(w + 1) +
                 periodDates(w, QStringLiteral("ДатаНачалаПериода"), QStringLiteral("ДатаКонцаПериода")) +
                 QStringLiteral("<ЛьготныйСтаж><ОсобенностиУчета><ОсобыеУсловияТруда><ОснованиеОУТ>27-1</ОснованиеОУТ>"
                                "<ПозицияСписка>1040100а-19183</ПозицияСписка></ОсобыеУсловияТруда><ИсчисляемыйСтаж>"
                                "<ВыработкаКалендарная><ВсеГоды>0</ВсеГоды><ВсеМесяцы>3</ВсеМесяцы><ВсеДни>27</ВсеДни>"
                                "</ВыработкаКалендарная></ИсчисляемыйСтаж></ОсобенностиУчета></ЛьготныйСтаж>"
                                "<ЛьготныйСтаж><ОсобенностиУчета><ВыслугаЛет><ОснованиеВЛ>27-ГД</ОснованиеВЛ>"
                                "<ДоляСтавки>1</ДоляСтавки></ВыслугаЛет></ОсобенностиУчета></ЛьготныйСтаж>"
                                "</СтажевыйПериод>\n");
        }
        // Closes the person's document after its three periods.
        s += QStringLiteral("</СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ>\n");
    }
    // Closes the batch element and the root element.
    s += QStringLiteral("</ПачкаВходящихДокументов></ФайлТВН>\n");
    // Encoded to UTF-8 to match the declaration.
    return s.toUtf8();
}

// A name-list text file in Windows-1251, every field filled.
QByteArray makeText()
{
    // One line per period, so a person takes three consecutive lines and the file has 30,000 lines
    // in all.
    QString s;
    // The two loops build one line per (person, period) pair; the month fields use the same
    // four-month blocks as periodDates, in the dotted day.month.year form.
    for (int p = 0; p < kPersons; ++p)
        for (int w = 0; w < kPeriods; ++w)
            s += QStringLiteral("%1,Сидоров%2,Алексей,Петрович,01.%3.2024,28.%4.2024,1,,27-1 27-ГД,1040100а-19183,"
                                "Сталевар,В3.2,1,3,27,01.01.2030,ПОЛНЫЙ,\"г. Тверь, ул. Ленина\",12.03.1975,,"
                                "ОСОБ-ЗАП,СЕЛО\r\n")
                     .arg(snils(p + 1))
                     .arg(p % 500)
                     .arg(w * 4 + 1, 2, 10, QLatin1Char('0'))
                     .arg(w * 4 + 4, 2, 10, QLatin1Char('0'));
    // The text is encoded to Windows-1251 after it is built, so the file holds single-byte
    // Cyrillic.
    return encodeWindows1251(s);
}

// Only readNameListText is timed. Its error is checked after the timer stops, and the row count
// comes back through rows so that main can check it once all rounds are done.
double readText(const QString &path, int &rows)
{
    // The timer covers opening, reading, decoding and parsing, all of which happen inside
    // readNameListText.
    QElapsedTimer t;
    t.start();
    // The whole read happens in this one call; the result carries either an error text or the
    // rows.
    const TextFileRead r = readNameListText(path);
    // Taken before the error check, so the check stays out of the measured time.
    const double s = seconds(t);
    // A failed read stops the benchmark instead of timing a partial read.
    if (!r.error.isEmpty())
        throw SomratError(r.error);
    // The count from the last round is the one main checks against 30,000.
    rows = int(r.rows.size());
    return s;
}

// The lines alone: the file read, decoded and split.
double readLines(const QString &path)
{
    // The timer starts before the file is opened, as it does in readText, so both measure the same
    // work.
    QElapsedTimer t;
    t.start();
    // Each call opens the file anew, so no handle carries over between rounds.
    QFile f(path);
    // A file that cannot be opened stops the benchmark.
    if (!f.open(QIODevice::ReadOnly))
        throw SomratError(QStringLiteral("cannot read ") + path);
    // Splitting on '\n' alone leaves each line's '\r' in place and adds one empty element after
    // the final CRLF, so 30,000 lines give 30,001 elements.
    const QStringList lines = decodeUtf8Or1251(f.readAll()).split(QLatin1Char('\n'));
    // Stopped before the count check, so the check is not timed.
    const double s = seconds(t);
    // Only a lower bound is checked, so the extra empty element does not fail it.
    if (lines.size() < kPersons * kPeriods)
        throw SomratError(QStringLiteral("too few lines"));
    // Returns only the elapsed seconds; the lines themselves are dropped.
    return s;
}

// libxml2 alone: the file read and parsed into a document, nothing walked.
double parseOnly(const QString &path)
{
    // The file read is inside the timed span, as it is for readRows, which takes a path too.
    QElapsedTimer t;
    t.start();
    // The whole file is read into memory and parsed from there, not streamed by libxml2.
    QFile f(path);
    // A file that cannot be opened stops the benchmark.
    if (!f.open(QIODevice::ReadOnly))
        throw SomratError(QStringLiteral("cannot read ") + path);
    // The parse reads from this buffer, which outlives the parsed document.
    const QByteArray bytes = f.readAll();
    // The document is freed without being walked; the flags forbid network access and keep libxml2
    // from printing errors or warnings.
    xmlDocPtr d = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A null document means the parse failed, which stops the benchmark.
    if (!d)
        throw SomratError(QStringLiteral("libxml2 could not parse ") + path);
    // Freeing the document is inside the timed span, matching the cost the real readers pay for
    // their parse.
    xmlFreeDoc(d);
    // The elapsed seconds include reading, parsing and freeing.
    return seconds(t);
}

// Times readIsFile filling rows; the rows stay with the caller, and main later feeds the 2017 ones
// to the merge and copy benchmarks.
double readRows(const QString &path, QList<TEmplData> &rows)
{
    // Cleared first so the list holds only this round's rows, since the same list is passed in
    // again each round.
    rows.clear();
    // The timer covers only the readIsFile call.
    QElapsedTimer t;
    // Started after the list is cleared, so clearing is not counted.
    t.start();
    // A non-empty message list means the file was refused.
    const QStringList messages = readIsFile(path, rows);
    // Taken before the message check.
    const double s = seconds(t);
    // Any message counts as a failure, even when rows were read as well.
    if (!messages.isEmpty())
        throw SomratError(messages.join('\n'));
    // The seconds the read took.
    return s;
}

// A fresh program folder with its own database, a list and one empty subdivision.
class Home {
public:
    // Copies okpdtr.csv into the fresh folder first, then makes it the program folder, and only
    // then opens the database. Because fDir is declared before fDb, fDb is destroyed first, so the
    // database closes before the temporary folder is removed.
    explicit Home(const QString &csv)
    {
        // Gives the new program folder its own copy of the data file.
        QFile::copy(csv, fDir.filePath(QStringLiteral("okpdtr.csv")));
        // The database opened next belongs to whatever folder is current, so this must come before
        // fDb is created.
        setProgramFolder(fDir.path());
        // Opens the database of the new program folder.
        fDb = std::make_unique<TListDBModule>();
        // The returned row id becomes the list that the subdivision and the imports refer to.
        listId = int(dbInsert(QStringLiteral("INSERT INTO List (regNum, lstYear, lstPeriod, name) VALUES "
                                             "('087-001-000123', 2024, 12, 'Завод')")));
        // The one subdivision of the list, numbered '1'; mergeRows, plainInserts and copyNames all
        // fill it.
        subdivId = int(dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) "
                                               "VALUES (?, '1', 'Цех', '')"),
                                {listId}));
        // A position whose list code is the same one every generated period carries.
        dbExec(QStringLiteral("INSERT INTO ListPos (subdiv_id, profession, list1_2) VALUES (?, 'Сталевар', "
                              "'1040100а-19183')"),
               {subdivId});
    }
    // Both ids stay -1 until the constructor's inserts set them.
    int listId = -1;
    // Id of the subdivision that the imports fill.
    int subdivId = -1;

private:
    // Constructed before the constructor body runs, so its path is ready for the copy and
    // setProgramFolder.
    QTemporaryDir fDir;
    // Held by pointer so that it can be opened only after setProgramFolder.
    std::unique_ptr<TListDBModule> fDb;
};

// Each call builds a fresh Home, so every round merges into an empty database; only the
// loadNameLists call is timed.
double mergeRows(const QString &csv, const QList<TEmplData> &rows)
{
    // A new folder and database for this round.
    Home home(csv);
    // The list's subdivisions as loadNameLists expects them; all rows go to the first one, the
    // single subdivision Home creates.
    QList<TNameListOnSubdiv> subdivs = subdivisionsForImport(home.listId);
    // Taken by value so that settle() changes only the copy, and the caller's rows stay as read
    // for plainInserts and copyNames.
    for (TEmplData r : rows) {
        // Each row is settled before it is added.
        r.settle();
        // The rows are added before the timer starts, so only loading counts.
        subdivs.first().AddEmployee(r);
    }
    // Collects the protocol lines, which are not printed.
    QStringList protocol;
    // The timer covers only the loadNameLists call.
    QElapsedTimer t;
    // Started after all rows are added.
    t.start();
    // The lambda appends each protocol line to the list above.
    const NameLoadResult r =
        loadNameLists(subdivs, QStringLiteral("2024"), [&](const QString &line) { protocol.append(line); });
    // Taken before the result is checked.
    const double s = seconds(t);
    // Fails unless every row was stored, so a merge that drops rows cannot pass as fast.
    if (!r.ok || r.stored != rows.size())
        throw SomratError(QStringLiteral("merge failed: ") + r.error);
    // The seconds loadNameLists took.
    return s;
}

// The same rows stored with plain prepared inserts: an employee for each new number, a period
// and its codes for each row.
double plainInserts(Home &home, const QList<TEmplData> &rows)
{
    // The raw handle of the main database, used for the plain inserts.
    sqlite3 *db = sqliteHandle(mainDb());
    // The timer covers the whole transaction, commit included.
    QElapsedTimer t;
    // Started before BEGIN, so opening the transaction counts too.
    t.start();
    // All inserts run inside one immediate transaction that ends with a single COMMIT.
    exec(db, "BEGIN IMMEDIATE");
    {
        // The statements are prepared once and rebound for every row.
        Stmt emp(db, "INSERT INTO Employee (num, fam, nam, ot, pensionDate, subdiv_id, address, birthDate, fired) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The period columns are listed in the order the bindings below follow.
        Stmt per(db, "INSERT INTO WorkPeriod (begDate, endDate, empl_id, post, post_staff, list1_2, rate, factMH, "
                     "factDM, stagCalcBasis, comment, hours, utClass, dopTariff, terr_cond) VALUES (?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // One row per non-empty code of a period.
        Stmt basis(db, "INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)");
        // Starts empty, so the first row always creates an employee.
        QString lastNum;
        // Replaced by the first employee insert before any period uses it.
        qint64 emplId = -1;
        // A new employee is inserted only when the insurance number differs from the previous
        // row's. The same person's rows must therefore be adjacent, as the generated files keep
        // them.
        for (const TEmplData &r : rows) {
            // Compares with the previous row only, not with every number seen so far.
            if (r.InsNum != lastNum) {
                // Remembered for the next row's comparison.
                lastNum = r.InsNum;
                // The id that insert() returns becomes the employee of the periods that follow.
                // pensionDate and address are bound as empty, and fired as 0.
                emplId = emp.text(r.InsNum)
                             .text(r.Surname)
                             .text(r.Name)
                             .text(r.Patronymic)
                             .text(QString())
                             .integer(home.subdivId)
                             .text(QString())
                             .text(r.BirthDate)
                             .integer(0)
                             .insert();
            }
            // The post and staff post are a single space and the rate is 1; the hours, utClass and
            // dopTariff columns are NULL.
            const qint64 pid = per.text(r.Start)
                                   .text(r.Finish)
                                   .integer(emplId)
                                   .text(QStringLiteral(" "))
                                   .text(QStringLiteral(" "))
                                   .text(r.ListCode)
                                   .integer(1)
                                   .integer(r.MonthsOrHours.toInt())
                                   .integer(r.DaysOrMinutes.toInt())
                                   .text(r.ServiceBase)
                                   .text(r.Comment)
                                   .null()
                                   .null()
                                   .null()
                                   .text(r.TerrCond)
                                   .insert();
            // A period gets up to two basis rows, for Code and for AddCode, each skipped when
            // empty.
            for (const QString &c : {r.Code, r.AddCode})
                if (!c.isEmpty())
                    basis.integer(pid).text(c).insert();
        }
    }
    // Ends the transaction opened above; the commit is timed as well.
    exec(db, "COMMIT");
    // The seconds for the whole transaction.
    return seconds(t);
}

// A fresh Home for each call, so every round inserts into an empty database.
double plainInserts(const QString &csv, const QList<TEmplData> &rows)
{
    // The Home is destroyed when the function returns, after the inserts.
    Home home(csv);
    // Calls the overload above with the new Home.
    return plainInserts(home, rows);
}

// The name list of a subdivision of 5,000 employees copied into an empty subdivision, loading the
// source included (copy-names); or, as the baseline, the same records written with plain inserts.
double copyNames(const QString &csv, const QList<TEmplData> &rows, bool baseline)
{
    // Both modes first fill subdivision 1 with the rows through plainInserts, untimed, and then
    // add an empty target subdivision numbered '2'.
    Home home(csv);
    // Its own timing is thrown away; it only fills the source subdivision.
    plainInserts(home, rows);
    // The empty subdivision the names are copied into.
    const int target = int(dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) "
                                                   "VALUES (?, '2', 'Цех', '')"),
                                    {home.listId}));
    // Started in whichever branch runs.
    QElapsedTimer t;
    // In copy-names mode, loading the source counts in the time.
    if (!baseline) {
        // Started before loadNameList, so the load is included.
        t.start();
        // Reads the filled source subdivision from the database.
        const auto source = loadNameList(home.listId, home.subdivId);
        // One copy task: target subdivision 2 with the source's employees.
        const NameListCopyCounts c = copyNameLists(QList<TNLCopyData>{{target, &source->employees()}});
        // Taken before the check.
        const double s = seconds(t);
        // With the 15,000 rows main passes, all 15,000 periods must be copied.
        if (c.periods != rows.size())
            throw SomratError(QStringLiteral("copied %1 periods").arg(c.periods));
        // The seconds for the load and the copy.
        return s;
    }
    // The baseline loads the source before its timer starts, so only its writing counts.
    const auto source = loadNameList(home.listId, home.subdivId);
    // The raw handle of the main database.
    sqlite3 *db = sqliteHandle(mainDb());
    // Started after the load.
    t.start();
    // One immediate transaction for all inserts.
    exec(db, "BEGIN IMMEDIATE");
    {
        // Prepared once and rebound for each employee.
        Stmt emp(db, "INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate, address, birthDate) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // The columns are in a different order than in plainInserts; the bindings below follow
        // this order.
        Stmt per(db, "INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, post_staff, list1_2, dopTariff, "
                     "utClass, stagCalcBasis, factMH, factDM, terr_cond, rate, hours, comment) VALUES (?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // One row per non-empty basis of a period.
        Stmt basis(db, "INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)");
        // Every employee of the loaded source is copied, with all of its periods.
        for (const TEmployee &e : source->employees()) {
            // The returned id becomes the employee of that person's periods.
            const qint64 id = emp.integer(target)
                                  .text(e.num)
                                  .text(e.fam)
                                  .text(e.nam)
                                  .text(e.ot)
                                  .text(e.pensionDate)
                                  .text(e.address)
                                  .text(e.birthDate)
                                  .insert();
            // Each period is inserted under the employee just created.
            for (const TWorkPeriod &w : e.workPeriod) {
                // The rate and hours are bound as reals, and the fact fields are bound as integers
                // through toInt().
                const qint64 pid = per.integer(id)
                                       .text(w.period.fBeg)
                                       .text(w.period.fEnd)
                                       .text(w.post)
                                       .text(w.post_staff)
                                       .text(w.list12)
                                       .text(w.dopTariff)
                                       .text(w.utClass)
                                       .text(w.stag)
                                       .integer(w.factMH.toInt())
                                       .integer(w.factDM.toInt())
                                       .text(w.TerrCond)
                                       .real(w.rate)
                                       .real(w.hours)
                                       .text(w.comment)
                                       .insert();
                // Empty basis entries are skipped.
                for (const QString &b : w.basis)
                    if (!b.isEmpty())
                        basis.integer(pid).text(b).insert();
            }
        }
    }
    // Ends the transaction; the commit is timed.
    exec(db, "COMMIT");
    // The seconds for the writing alone.
    return seconds(t);
}

} // namespace

// Writes the four test files once, then each round runs every measurement and its baseline,
// keeping the minimum of each. The row counts are checked after the loop, and the ratios and peak
// memory are printed.
int main(int argc, char *argv[])
{
    // Created before any Qt file or path call.
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, and the max turns that into one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Every Home copies this file.
    const QString csv = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/okpdtr.csv"));
    // Checked before any work starts.
    if (!QFile::exists(csv)) {
        // Names the missing file.
        std::fprintf(stderr, "no %s: build the data files first\n", qPrintable(csv));
        // Exits without running any benchmark.
        return 2;
    }
    // Any SomratError from here on ends the run with status 1.
    try {
        // All generated files live here and are removed at exit.
        QTemporaryDir dir;
        // The 2017 file.
        const QString pd = QDir(dir.path()).filePath(QStringLiteral("ТВН_087-001-000123_000001_СЗВ-СТАЖ_20240115.xml"));
        // The ЕФС-1 file.
        const QString efs = QDir(dir.path()).filePath(QStringLiteral("ТВН_087-001-000123_000001_ЕФС-1_20240115.xml"));
        // The legacy СЗВ-6-1 file.
        const QString szv61 = QDir(dir.path()).filePath(QStringLiteral("СЗВ-6-1.xml"));
        // The name-list text file.
        const QString text = QDir(dir.path()).filePath(QStringLiteral("список.txt"));
        // The generators run once before the rounds, so building the files is never timed.
        for (const auto &[path, bytes] : {std::pair{pd, make2017()}, std::pair{efs, makeEfs1()},
                                          std::pair{szv61, makeSzv61()}, std::pair{text, makeText()}}) {
            // A failed open or a short write stops the run.
            QFile f(path);
            // Fails when the file cannot be opened or fewer bytes were written than generated.
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw SomratError(QStringLiteral("cannot write ") + path);
        }
        // Initializes libxml2 once, before the first parse.
        xmlInitParser();

        // Even slots hold the measured operations and the following odd slots their baselines, in
        // the order printed below.
        double best[12];
        // Starting at 1e9 lets the first round's time replace each slot.
        std::fill(std::begin(best), std::end(best), 1e9);
        // Filled anew each round by readRows.
        QList<TEmplData> pdRows, efsRows, szvRows;
        // Set by readText each round.
        int textRows = 0;
        // The same order each round: the merge and copy steps use pdRows as read earlier in that
        // round.
        for (int r = 0; r < rounds; ++r) {
            // Must run before best[4], which merges these rows.
            best[0] = std::min(best[0], readRows(pd, pdRows));
            best[1] = std::min(best[1], parseOnly(pd));
            best[2] = std::min(best[2], readRows(efs, efsRows));
            best[3] = std::min(best[3], parseOnly(efs));
            // Merges this round's 30,000 rows into a fresh database.
            best[4] = std::min(best[4], mergeRows(csv, pdRows));
            // The same rows through plain inserts.
            best[5] = std::min(best[5], plainInserts(csv, pdRows));
            best[6] = std::min(best[6], readRows(szv61, szvRows));
            best[7] = std::min(best[7], parseOnly(szv61));
            best[8] = std::min(best[8], readText(text, textRows));
            best[9] = std::min(best[9], readLines(text));
            // Because each person has three adjacent rows, the first 5,000 × 3 = 15,000 rows are
            // exactly the first 5,000 persons.
            const QList<TEmplData> half = pdRows.mid(0, kPersons / 2 * kPeriods);
            // The copy-names time, which includes loading the source.
            best[10] = std::min(best[10], copyNames(csv, half, false));
            // The baseline, which writes the same records.
            best[11] = std::min(best[11], copyNames(csv, half, true));
        }
        // Checks the counts from the last round against 30,000.
        if (szvRows.size() != kPersons * kPeriods || textRows != kPersons * kPeriods)
            throw SomratError(QStringLiteral("unexpected legacy row counts %1, %2").arg(szvRows.size()).arg(textRows));
        // Checks both current formats.
        if (pdRows.size() != kPersons * kPeriods || efsRows.size() != kPersons * kPeriods)
            throw SomratError(QStringLiteral("unexpected row counts %1, %2").arg(pdRows.size()).arg(efsRows.size()));
        // Each ratio is the measured time over its baseline.
        std::printf("read 2017 %.3f s  baseline %.3f s  ratio %.2f\n", best[0], best[1], best[0] / best[1]);
        // The ЕФС-1 read.
        std::printf("read ЕФС-1 %.3f s  baseline %.3f s  ratio %.2f\n", best[2], best[3], best[2] / best[3]);
        // The merge, with the row count printed.
        std::printf("merge %d rows %.3f s  baseline %.3f s  ratio %.2f\n", int(pdRows.size()), best[4], best[5],
                    best[4] / best[5]);
        // The СЗВ-6-1 read.
        std::printf("read СЗВ-6-1 %.3f s  baseline %.3f s  ratio %.2f\n", best[6], best[7], best[6] / best[7]);
        // The text-file read.
        std::printf("read text file %.3f s  baseline %.3f s  ratio %.2f\n", best[8], best[9], best[8] / best[9]);
        // Copy-names, with the employee count printed.
        std::printf("copy-names %d employees %.3f s  baseline %.3f s  ratio %.2f\n", kPersons / 2, best[10], best[11],
                    best[10] / best[11]);
        // The peak memory of the whole process, all rounds included.
        std::printf("peak memory %.0f MB\n", peakMiB());
    } catch (const SomratError &e) {
        // Prints the error message.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        // Any SomratError ends the run with status 1.
        return 1;
    }
    // Reached when every step succeeded.
    return 0;
}
