/*
 * Exercises the reader of the comma-separated name-list text file. NextField splits one field off
 * a line, and isTextFileLine decides whether a line has the layout. parseNameListText turns a
 * whole text into rows plus one error text, and readNameListText does the same from a file in
 * either encoding. assignTextRows then places the read rows into subdivisions by number and
 * section. Most tests start from kFull, change one field and check where the value lands among the
 * FoundCol cells, so fullLine fixes the expected cell order.
 */
#include "app/textcodec.h"
#include "formats/nametext/textfile.h"
#include "nameimport/textassign.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A line of the layout from its fields 1 to 22 (missing ones empty).
QString line(QStringList fields)
{
    // Padding to 22 fields means line({"a"}) gives "a" followed by 21 commas, so every test line
    // has as many commas as the full layout even when only its first fields are set.
    while (fields.size() < 22)
        fields << QString();
    return fields.join(QLatin1Char(','));
}

// A line parseNameListText takes without error: field 7 is the subdivision number, field 8 the
// section, field 9 holds two codes parted by a blank and field 20 is "+".
const QStringList kFull{
    "123-456-781 56", "Иванов",         "Иван",       "Иванович", "01.01.2024", "31.03.2024", "5", "Участок 1",
    "27-1 27-ГД",     "1010100а-1753б", "Сталевар",   "В3.2",     "0.5",        "3",          "0", "01.01.2030",
    "прим.",          "г. Москва",      "06.05.1970", "+",        "ОСОБ-ЗАП",   "СЕЛО"};
} // namespace

// Each _data slot fills a QtTest table, and the slot of the same name runs once for each of its
// rows.
class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void nextField_data();
    void nextField();
    void lineAccepted_data();
    void lineAccepted();
    void fullLine();
    void fields_data();
    void fields();
    void layoutErrorKeepsRowsBefore();
    void refusedRowsNamedTogether();
    void matchingSubdivisions();
    void fileEncodings();
};

void TestTextFile::nextField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");
    // Each row gives a line, the field NextField must return and what must be left of the line:
    // the separator after the field is consumed, blanks around it are trimmed, and a double quote
    // inside a field comes back as an apostrophe whether the field is quoted or not.
    QTest::newRow("plain") << "abc,def"
                           << "abc"
                           << "def";
    QTest::newRow("last") << "abc"
                          << "abc"
                          << "";
    QTest::newRow("empty") << ",x"
                           << ""
                           << "x";
    QTest::newRow("trimmed") << "  a b ,x"
                             << "a b"
                             << "x";
    QTest::newRow("quoted with comma") << "\"a, b\",x"
                                       << "a, b"
                                       << "x";
    QTest::newRow("quotes inside") << "\"ООО \"Рога\"\",x"
                                   << "ООО 'Рога'"
                                   << "x";
    QTest::newRow("quote at the end") << "\"a,b\""
                                      << "a,b"
                                      << "";
    // An unclosed quote takes the whole rest of the line as the field, commas included, and leaves
    // nothing.
    QTest::newRow("unclosed quote") << "\"a,b"
                                    << "a,b"
                                    << "";
    QTest::newRow("quote inside unquoted") << "a\"b,x"
                                           << "a'b"
                                           << "x";
}

void TestTextFile::nextField()
{
    QFETCH(QString, line);
    // NextField takes the line by reference and cuts the field off it, so a copy is passed and
    // then compared with rest.
    QString l = line;
    QFETCH(QString, field);
    QFETCH(QString, rest);
    QCOMPARE(NextField(l, QLatin1Char(',')), field);
    QCOMPARE(l, rest);
}

void TestTextFile::lineAccepted_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    // A line counts as the layout when it starts with a number of the form 123-456-789 01 and has
    // at least six commas; the number needs its blank and no extra digit.
    QTest::newRow("number and six commas") << "123-456-781 56,a,b,c,d,e," << true;
    QTest::newRow("five commas") << "123-456-781 56,a,b,c,d,e" << false;
    QTest::newRow("number without blank") << "123-456-78901,a,b,c,d,e,f" << false;
    QTest::newRow("number with extra character") << "123-456-789 012,a,b,c,d,e,f" << false;
    QTest::newRow("full") << line(kFull) << true;
}

void TestTextFile::lineAccepted()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QCOMPARE(isTextFileLine(line), accepted);
}

void TestTextFile::fullLine()
{
    // The trailing CR LF must neither end up in the last field nor make a second row.
    const TextFileRead r = parseNameListText(line(kFull) + QStringLiteral("\r\n"));
    QCOMPARE(r.error, QString());
    QCOMPARE(r.rows.size(), 1);
    const TextFileRow &row = r.rows[0];
    QCOMPARE(row.line, 1);
    // Fields 7 and 8 are kept on the row, not among the cells; assignTextRows matches subdivisions
    // by them.
    QCOMPARE(row.subdivNum, QStringLiteral("5"));
    QCOMPARE(row.sectionName, QStringLiteral("Участок 1"));
    // The cells are in FoundCol order, not file order. Fields 7 and 8 leave the cells and field 9
    // splits into the fifth and ninth cells, so 21 values fill 22 cells and the seventeenth stays
    // empty.
    QCOMPARE(row.found.cells(),
             (QStringList{"123-456-781 56", "Иванов", "Иван", "Иванович", "27-1",      "01.01.2024", "31.03.2024",
                       "1010100а-1753б", "27-ГД",  "0.5",  "Сталевар", "3",         "0",          "01.01.2030",
                       "прим.",          "СЕЛО",   "",     "В3.2",     "г. Москва", "06.05.1970", "+",
                       "ОСОБ-ЗАП"}));
}

void TestTextFile::fields_data()
{
    QTest::addColumn<int>("field"); // from 1, replaced in the full line
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("column2");
    QTest::addColumn<QString>("shown2");
    using C = QString;
    // Field 9 with a single code leaves AddCode empty, blanks and quotes around it are dropped,
    // and two codes are split at the run of blanks between them.
    QTest::newRow("one code") << 9 << C("27-ПД") << int(FoundCol::Code) << C("27-ПД") << int(FoundCol::AddCode) << C();
    QTest::newRow("one code after a blank")
        << 9 << C(" 27-ПД") << int(FoundCol::Code) << C("27-ПД") << int(FoundCol::AddCode) << C();
    QTest::newRow("quoted codes with a blank first")
        << 9 << C("\" 27-ПД\"") << int(FoundCol::Code) << C("27-ПД") << int(FoundCol::AddCode) << C();
    QTest::newRow("two codes") << 9 << C("27-1  27-ПД") << int(FoundCol::Code) << C("27-1") << int(FoundCol::AddCode)
                               << C("27-ПД");
    // Only "+" marks Fired; any other text gives an empty cell, and the address beside it is
    // unaffected.
    QTest::newRow("fired only for +") << 20 << C("да") << int(FoundCol::Fired) << C() << int(FoundCol::Address)
                                      << C("г. Москва");
    // An unquoted comma in field 19 makes a 23rd field. The reader joins the extra piece onto the
    // address with a comma, takes the birth date from the next field and shifts everything after
    // it by one, as the last row checks.
    QTest::newRow("address with a comma") << 19 << C("ул. Ленина,06.05.1970") << int(FoundCol::Address)
                                          << C("г. Москва,ул. Ленина") << int(FoundCol::BirthDate) << C("06.05.1970");
    // Here the inner quotes come back as apostrophes and the blank after the comma is lost. The
    // plainly quoted address below keeps its comma and blank inside one field.
    QTest::newRow("quoted address with quotes and a comma")
        << 18 << C("\"ул. \"Красная\", д.1\"") << int(FoundCol::Address) << C("ул. 'Красная',д.1")
        << int(FoundCol::BirthDate) << C("06.05.1970");
    QTest::newRow("quoted address with a comma")
        << 18 << C("\"г. Москва, ул. Ленина\"") << int(FoundCol::Address) << C("г. Москва, ул. Ленина")
        << int(FoundCol::BirthDate) << C("06.05.1970");
    QTest::newRow("fields move by one after the address")
        << 19 << C("ул. Ленина,06.05.1970") << int(FoundCol::Fired) << C("+") << int(FoundCol::TerrCond) << C("СЕЛО");
}

void TestTextFile::fields()
{
    QFETCH(int, field);
    // f is a copy, so kFull stays intact for the other rows; field counts from 1.
    QStringList f = kFull;
    QFETCH(QString, value);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(int, column2);
    QFETCH(QString, shown2);
    f[field - 1] = value;
    const TextFileRead r = parseNameListText(line(f));
    QCOMPARE(r.error, QString());
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].found.cell(column), shown);
    QCOMPARE(r.rows[0].found.cell(column2), shown2);
    // Whatever the line, every row has exactly FoundCol::Count cells.
    QCOMPARE(r.rows[0].found.cells().size(), int(FoundCol::Count));
}

void TestTextFile::layoutErrorKeepsRowsBefore()
{
    QStringList second = kFull;
    second[0] = QStringLiteral("222-222-222 90");
    // Lines: 1 full, 2 empty, 3 blanks only, 4 the second row, 5 a number without its blank, 6
    // full again.
    const QString text = line(kFull) + QStringLiteral("\n\n  \n") + line(second) +
                         QStringLiteral("\n123-456-78901,a,b,c,d,e,f\n") + line(kFull) + QStringLiteral("\n");
    const TextFileRead r = parseNameListText(text);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[1].line, 4);
    QCOMPARE(r.rows[1].found.cell(FoundCol::InsNum), QStringLiteral("222-222-222 90"));
    QCOMPARE(r.error, kTextFileLayoutError);
    QCOMPARE(r.errorLine, 5);
    QCOMPARE(r.errorText, QStringLiteral("123-456-78901,a,b,c,d,e,f"));
}

// Rows that fail the name check are named together, each with its line, and kept out of the rows;
// the reading goes on to the end or to a line out of the layout, which is said after them.
void TestTextFile::refusedRowsNamedTogether()
{
    QStringList wrongDigits = kFull, bell = kFull;
    // 112-233-445 96 keeps the layout but fails the check digits; bell puts U+0007 into the
    // patronymic.
    wrongDigits[0] = QStringLiteral("112-233-445 96");
    bell[3] = QStringLiteral("Ива\x07нович");
    const QString text = QStringList{line(kFull), line(wrongDigits), line(kFull), line(bell)}.join('\n');
    const TextFileRead r = parseNameListText(text);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[1].line, 3);
    QCOMPARE(r.error, QStringLiteral("Строка 2: неверное контрольное число страхового номера \"112-233-445 96\"\n"
                                     "Строка 4: поле «Отчество»: Управляющий символ с кодом U+0007 нельзя записать в "
                                     "файл Перечня"));
    QCOMPARE(r.errorLine, 0);
    const TextFileRead cut = parseNameListText(line(wrongDigits) + QStringLiteral("\nне строка,1,2,3,4,5,6"));
    QCOMPARE(cut.error, QStringLiteral("Строка 1: неверное контрольное число страхового номера \"112-233-445 96\"\n") +
                            kTextFileLayoutError);
    QCOMPARE(cut.errorLine, 2);
}

void TestTextFile::matchingSubdivisions()
{
    // Builds a subdivision with only the fields that assignTextRows matches rows by.
    auto sub = [](int id, const QString &num, const QString &section) {
        TNameListOnSubdiv s;
        s.SubdivId = id;
        s.SubdivNum = num;
        s.SectionName = section;
        return s;
    };
    // Two subdivisions with one number and section (a list may hold them) and others near them.
    QList<TNameListOnSubdiv> subdivs{sub(1, "5", "участок 1"), sub(2, "5", ""), sub(3, "5", "УЧАСТОК 1"),
                                     sub(4, "05", "Участок 1")};
    QStringList noSubdiv = kFull, other = kFull, noSection = kFull;
    noSubdiv[6].clear();
    other[6] = QStringLiteral("7");
    noSection[7].clear();
    noSection[0] = QStringLiteral("333-333-333 34");
    const TextFileRead r =
        parseNameListText(QStringList{line(kFull), line(noSubdiv), line(other), line(noSection)}.join('\n'));
    QCOMPARE(r.rows.size(), 4);
    QList<TEmplData> found;
    QList<qsizetype> unmatched;
    QCOMPARE(assignTextRows(r.rows, subdivs, found, &unmatched), 3);
    QCOMPARE(subdivs[0].EmplDatas.size(), 1);
    QCOMPARE(subdivs[2].EmplDatas.size(), 1);
    QCOMPARE(subdivs[1].EmplDatas.size(), 1);
    QCOMPARE(subdivs[1].EmplDatas[0].InsNum, QStringLiteral("333-333-333 34"));
    QCOMPARE(subdivs[3].EmplDatas.size(), 0);
    QCOMPARE(subdivs[0].EmplDatas[0].Code, QStringLiteral("27-1"));
    // Code gets the first code of field 9; TeacherHours stays empty for this row.
    QCOMPARE(subdivs[0].EmplDatas[0].TeacherHours, QString());
    // Rows that no subdivision takes are appended to found unchanged, and their indexes in r.rows
    // go to unmatched: noSubdiv at 1 and other at 2.
    QCOMPARE(found.size(), 2);
    QCOMPARE(unmatched, (QList<qsizetype>{1, 2}));
    QCOMPARE(found[0].cells(), r.rows[1].found.cells());

    // The quotes of a section come from the file as apostrophes: they still match.
    QStringList quoted = kFull;
    quoted[7] = QStringLiteral("участок \"б\"");
    QList<TNameListOnSubdiv> withQuotes{sub(5, "5", "Участок \"Б\"")};
    found.clear();
    // Called without unmatched, the one row is placed and 1 is returned; found stays empty because
    // nothing is left over.
    QCOMPARE(assignTextRows(parseNameListText(line(quoted)).rows, withQuotes, found), 1);
    QVERIFY(found.isEmpty());
}

void TestTextFile::fileEncodings()
{
    QTemporaryDir dir;
    const QString text = line(kFull) + QStringLiteral("\r\n");
    // The same text written as Windows-1251, UTF-8 and UTF-8 with a byte-order mark must give the
    // same row. The file is rewritten in place each time, and Truncate drops the earlier content.
    for (const QByteArray &bytes :
         {encodeWindows1251(text), text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        const QString path = dir.filePath(QStringLiteral("список.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const TextFileRead r = readNameListText(path);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0].found.cell(FoundCol::Surname), QStringLiteral("Иванов"));
    }
    // A file that does not exist gives no rows and an error naming it, without throwing.
    const TextFileRead missing = readNameListText(dir.filePath(QStringLiteral("нет.txt")));
    QVERIFY(missing.error.contains(QStringLiteral("нет.txt")));
    QVERIFY(missing.rows.isEmpty());
}

SOMRAT_TEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
