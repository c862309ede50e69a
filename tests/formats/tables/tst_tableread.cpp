/*
 * Tests the table readers of name lists: the CSV splitter, NameListTable's header detection,
 * column mapping and row checks, and the workbook writer and reader used for the program's own
 * output. Rows from text, CSV files or workbooks reach the tests through a callback as pairs of
 * line number and cells. NameListTable::detect turns such pairs into a Mapping of fields to
 * zero-based columns. readFile applies that mapping, giving rows in the same TEmplData cells as
 * the text-file reader, with errors named per row. Several tests hold both readers to one row
 * check, and workbooks written by XlsxBook must read back to the texts written.
 */
#include "app/error.h"
#include "app/textcodec.h"
#include "formats/nametext/textfile.h"
#include "formats/tables/csvreader.h"
#include "formats/tables/namelisttable.h"
#include "formats/tables/tableworkbook.h"
#include "formats/tables/xlsxbook.h"
#include "formats/tables/xlsxreader.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Rows = QList<std::pair<int, QStringList>>;

// Writes bytes under name in dir and returns the path; when the file cannot be opened, nothing is
// written and the path is still returned.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Splits a whole text in one go, collecting each row with the line it starts on; the
// piece-by-piece file reader is compared against this.
Rows csvRows(const QString &text)
{
    Rows rows;
    Csv::readText(text, [&](int n, const QStringList &cells) { rows.append({n, cells}); });
    return rows;
}

// field=column pairs of a mapping, for the fields that have a column.
QString mapped(const NameListTable::Mapping &m)
{
    // Pairs follow field order, not column order, and columns are zero-based, so a caption in the
    // fourth column shows as 3.
    QStringList r;
    for (int f = 0; f < NameListTable::FieldCount; ++f)
        if (m.has(f))
            r << NameListTable::caption(f) + QLatin1Char('=') + QString::number(m.column[f]);
    return r.join(QLatin1Char(';'));
}

} // namespace

class TestTableRead : public QObject {
    Q_OBJECT
private slots:
    void csvCells_data();
    void csvCells();
    void headerFound_data();
    void headerFound();
    void userMap();
    void encodingsAndSeparators_data();
    void encodingsAndSeparators();
    void csvFileReadInPieces_data();
    void csvFileReadInPieces();
    void rowsBounded();
    void badRowsNamed();
    void staffProfession_data();
    void staffProfession();
    void ownWorkbookReadBack();
    void resultTables();
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void sameRowCheckAsTextFile_data();
    void sameRowCheckAsTextFile();
    void escapedTextsReadBack_data();
    void escapedTextsReadBack();
};

void TestTableRead::csvCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows"); // rows "|"-joined cells, rows by "/" with their line numbers

    // When a line holds a semicolon, its commas stay inside cells; a line without one is split at
    // commas.
    QTest::newRow("semicolon") << "a;b;c\n1;2;3\n"
                               << "1:a|b|c/2:1|2|3";
    QTest::newRow("comma") << "a,b\r\n1,2"
                           << "1:a|b/2:1|2";
    QTest::newRow("semicolon wins over comma in cells") << "a;b,c\n"
                                                        << "1:a|b,c";
    // A quoted cell keeps its separators, and a doubled quote inside it gives one quote.
    QTest::newRow("quoted separator and doubled quote") << "\"x;y\";\"он сказал \"\"да\"\"\"\n"
                                                        << "1:x;y|он сказал \"да\"";
    QTest::newRow("line break inside quotes") << "\"две\nстроки\";b\nc;d\n"
                                              << "1:две\nстроки|b/3:c|d";
    QTest::newRow("empty lines skipped") << "a;b\n\n;\nc;d"
                                         << "1:a|b/4:c|d";
    QTest::newRow("blanks around unquoted cells") << " a ; b \n"
                                                  << "1:a|b";
}

void TestTableRead::csvCells()
{
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QStringList got;
    for (const auto &[n, cells] : csvRows(text))
        got << QString::number(n) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
    // Rows are rebuilt as "line:cells" and joined by "/" to match the form of the data column.
    QCOMPARE(got.join(QLatin1Char('/')), rows);
}

void TestTableRead::headerFound_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("headerRow");
    QTest::addColumn<QString>("mapping");

    // headerRow counts from 1, while columns in the mapping count from 0.
    QTest::newRow("captions the program writes")
        << Rows{{1,
                 {"Номер подразделения", "Участок", "Страховой номер", "Фамилия", "Имя", "Дата начала периода работы",
                  "Дата окончания периода работы", "Основание льготы 3", "Позиция по списку №1,2"}}}
        << 1
        << "Номер подразделения=0;Участок=1;Страховой номер=2;Фамилия=3;Имя=4;Дата начала периода работы=5;"
           "Дата окончания периода работы=6;Основание льготы 3=7;Позиция по списку №1,2=8";
    // Title rows above the header are passed over; row 4, not row 2 with its lone "СНИЛС", is
    // chosen. "№ п/п" maps to nothing, "С" and "По" become the period dates, "Профессия" the staff
    // profession and "Код по списку" the list position.
    QTest::newRow("variants after title rows")
        << Rows{{1, {"Поименный список работников"}},
                {2, {"за 2024 год", "", "СНИЛС"}},
                {4, {"№ п/п", "СНИЛС", "ФАМИЛИЯ", "Профессия", "С", "По", "Код по списку", "Ставка"}},
                {5, {"1", "123-456-781 56", "Иванов", "Сталевар", "01.01.2024", "31.03.2024", "1010100а", "0,5"}}}
        << 4
        << "Страховой номер=1;Фамилия=2;Дата начала периода работы=4;Дата окончания периода работы=5;"
           "Профессия по штатному расписанию=3;Позиция по списку №1,2=6;Ставка=7";
    // Doubled blanks, trailing punctuation and letter case do not stop a caption from matching,
    // and a shortened caption such as "Дата окончания" still maps.
    QTest::newRow("letter case, ё and punctuation do not count")
        << Rows{{1, {"страховой  номер.", "фамилия:", "дата НАЧАЛА", "Дата окончания", "Класс условий труда"}}} << 1
        << "Страховой номер=0;Фамилия=1;Дата начала периода работы=2;Дата окончания периода работы=3;Класс УТ=4";
    // A first row that is data rather than captions gives headerRow 0 and the text file's layout.
    // Each field's column is its number in that file less one, e.g. Номер подразделения at 6 for
    // field 7.
    QTest::newRow("no header: the text file's columns")
        << Rows{{1, {"123-456-781 56", "Иванов", "Иван", "Ильич", "01.01.2024", "31.03.2024", "5"}}} << 0
        << "Номер подразделения=6;Участок=7;Страховой номер=0;Фамилия=1;Имя=2;Отчество=3;Дата выхода на пенсию=15;"
           "Дата рождения=18;Дата начала периода работы=4;Дата окончания периода работы=5;Должность=10;"
           "Коды льгот=8;Позиция по списку №1,2=9;Класс УТ=11;Территориальные условия=21;"
           "Основание исчисления стажа=20;Месяцев или часов (прыжков)=13;Дней или минут=14;Ставка=12;Адрес=17;"
           "Примечание=16;Увольнение в следующем периоде=19";
}

void TestTableRead::headerFound()
{
    QFETCH(Rows, rows);
    QFETCH(int, headerRow);
    QFETCH(QString, mapping);
    // detect yields something that tests true only when a mapping was found; it is then
    // dereferenced for its header row and columns.
    const auto m = NameListTable::detect(rows);
    QVERIFY(m);
    QCOMPARE(m->headerRow, headerRow);
    QCOMPARE(mapped(*m), mapping);
}

void TestTableRead::userMap()
{
    // "Начало" is recognised as the start date but "Конец" is not, so the finish date is missing
    // and columns D and E are reported by letter and caption.
    auto m = NameListTable::detect({{1, {"СНИЛС", "Фамилия", "Начало", "Конец", "Табельный номер"}}});
    QVERIFY(m);
    QCOMPARE(NameListTable::unmatchedColumns(*m),
             (QStringList{"столбец D \"Конец\"", "столбец E \"Табельный номер\""}));
    QCOMPARE(NameListTable::missingFields(*m), QStringList{"Дата окончания периода работы"});
    // By header, by letter and by number.
    NameListTable::applyMap(*m, QStringLiteral("Дата окончания=Конец, Примечание=e"));
    // The short field name "Дата окончания" is accepted, the header text Конец finds column 3, and
    // the lower-case letter e finds column 4.
    QCOMPARE(m->column[NameListTable::Finish], 3);
    QCOMPARE(m->column[NameListTable::Comment], 4);
    // A column number counts from 1, so 2 means column 1.
    NameListTable::applyMap(*m, QStringLiteral("Адрес=2"));
    QCOMPARE(m->column[NameListTable::Address], 1);
    // An unknown field name, or a header the table does not have, throws SomratError rather than
    // being ignored.
    QVERIFY_THROWS_EXCEPTION(SomratError, NameListTable::applyMap(*m, QStringLiteral("Зарплата=A")));
    QVERIFY_THROWS_EXCEPTION(SomratError, NameListTable::applyMap(*m, QStringLiteral("Адрес=Нет такого")));
}

void TestTableRead::encodingsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The comma file quotes its rate and address because they hold commas, and gives the number as
    // 11 bare digits and the start date as 1.2.2024; the semicolon file leaves the comma in its
    // address unquoted.
    const QString utf8Comma =
        QStringLiteral("СНИЛС,Фамилия,Имя,Дата начала,Дата окончания,Ставка,Адрес\n"
                       "12345678156,Иванов,Иван,1.2.2024,31.03.2024,\"0,5\",\"ул. Ленина, д. 1\"\n");
    const QString semicolon = QStringLiteral("СНИЛС;Фамилия;Имя;Дата начала;Дата окончания;Ставка;Адрес\n"
                                             "123-456-781 56;Иванов;Иван;01.02.2024;31.03.2024;0,5;ул. Ленина, д. 1\n");
    QTest::newRow("UTF-8 with BOM, comma") << QByteArray("\xEF\xBB\xBF") + utf8Comma.toUtf8();
    QTest::newRow("UTF-8, comma") << utf8Comma.toUtf8();
    QTest::newRow("Windows-1251, semicolon") << encodeWindows1251(semicolon);
}

void TestTableRead::encodingsAndSeparators()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const auto read = NameListTable::readFile(write(dir, QStringLiteral("список.csv"), bytes));
    QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join('\n')));
    QCOMPARE(read.rows.size(), 1);
    const TEmplData &r = read.rows[0].found;
    // Whatever the source, cells come out normalised: 12345678156 as 123-456-781 56, 1.2.2024 as
    // 01.02.2024, and the decimal comma of 0,5 as a point.
    QCOMPARE(r.cell(FoundCol::InsNum), QStringLiteral("123-456-781 56"));
    QCOMPARE(r.cell(FoundCol::Surname), QStringLiteral("Иванов"));
    QCOMPARE(r.cell(FoundCol::Start), QStringLiteral("01.02.2024"));
    QCOMPARE(r.cell(FoundCol::Rate), QStringLiteral("0.5"));
    QCOMPARE(r.cell(FoundCol::Address), QStringLiteral("ул. Ленина, д. 1"));
}

void TestTableRead::csvFileReadInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: the rows are read
    // The file is read 64 KB at a time: a quoted cell, a CR LF and a character of two bytes may be
    // cut between two pieces.
    const QByteArray filler = "a;b\r\n" + QByteArray("x;y\r\n").repeated(10920);
    QTest::newRow("quoted cell across pieces") << filler + "1;\"две\r\nстроки; \"\"в\"\"\"\r\n2;3" << QString();
    QTest::newRow("CR LF across pieces") << filler + "1234;56789\r\n6;7\r\n" << QString();
    QTest::newRow("letter across pieces") << filler + "123;Ёлкин\r\n" + QByteArray("Жук;").repeated(5) << QString();
    // The file opens with a UTF-8 byte-order mark, but its later text is Windows-1251; the rows
    // must still equal those of decodeUtf8Or1251 on the whole bytes.
    QTest::newRow("byte-order mark, Windows-1251 later")
        << "\xEF\xBB\xBF" + filler + encodeWindows1251(QStringLiteral("Ёлкин;1\r\n")) << QString();
    // The row the quote opened is named, however far the file goes on.
    QTest::newRow("quote never closed") << filler + "1;\"" + QByteArray("хвост\r\n").repeated(10)
                                        << QStringLiteral("Строка 10922: кавычка в начале ячейки не закрыта до конца файла");
}

// The file read piece by piece gives the rows of its whole text.
void TestTableRead::csvFileReadInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("таблица.csv"), bytes);
    Rows fromFile;
    try {
        // Csv::readFile throws TableRowError for a quote left open; the test then compares the
        // message and ends.
        Csv::readFile(path, [&](int n, const QStringList &cells) { fromFile.append({n, cells}); });
    } catch (const TableRowError &e) {
        QCOMPARE(e.message(), error);
        return;
    }
    // Reaching this point while an error is expected means the file was read when it should have
    // been refused.
    QVERIFY2(error.isEmpty(), "the file was read without an error");
    // The rows from the file must be exactly the rows csvRows gives for the whole decoded text,
    // line numbers included.
    QCOMPARE(fromFile, csvRows(decodeUtf8Or1251(bytes)));
}

// A table of more rows than a name list is held with is refused as soon as it has one more, naming
// the file; one of exactly that many is read.
void TestTableRead::rowsBounded()
{
    QTemporaryDir dir;
    const QByteArray header = "СНИЛС;Фамилия;Дата начала;Дата окончания\n";
    const QByteArray row = "12345678964;Ёлкин;01.01.2024;31.03.2024\n";
    // Reads a table of exactly kMaxNameListRows data rows, then one with a row more, each after
    // the header.
    for (const qsizetype count : {kMaxNameListRows, kMaxNameListRows + 1}) {
        const QString path = write(dir, QStringLiteral("много.csv"), header + row.repeated(count));
        qsizetype taken = 0;
        try {
            // Every accepted row goes to the callback, which only counts them.
            const auto read = NameListTable::readFile(path, {}, {}, nullptr, [&](TextFileRow &&) { ++taken; });
            // Reaching this line with the larger table means it was not refused, which this
            // comparison reports.
            QCOMPARE(count, kMaxNameListRows);
            QVERIFY(read.errors.isEmpty());
            QCOMPARE(taken, count);
        } catch (const SomratError &e) {
            QCOMPARE(count, kMaxNameListRows + 1);
            // The refusal comes once the limit is passed, after the callback has taken
            // kMaxNameListRows rows, and the message is tooManyRowsMessage for the file's path.
            QCOMPARE(taken, kMaxNameListRows);
            QCOMPARE(e.message(), tooManyRowsMessage(path));
        }
    }
}

void TestTableRead::badRowsNamed()
{
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("плохо.csv"),
                               QStringLiteral("СНИЛС;Фамилия;Дата начала;Дата окончания;Ставка;Месяцев\n"
                                              "123-456-781 56;Иванов;01.01.2024;31.03.2024;1;3\n"
                                              "123-456-782 57;Петров;32.01.2024;31.03.2024;1;3\n"
                                              "123-456-783 58;Сидоров;01.01.2024;31.03.2024;пол;3\n"
                                              ";Без номера;01.01.2024;31.03.2024;1;3\n"
                                              "123-456-784 59;Орлов;01.01.2024;;1;3\n"
                                              "123-456-785 60;Козлов;01.01.2024;31.03.2024;1;2.5\n")
                                   .toUtf8());
    const auto read = NameListTable::readFile(file);
    // Bad values are named with the field's full caption and the value; a missing finish date is
    // reported as missing period dates, and 2.5 months is refused as not an integer.
    QCOMPARE(read.errors,
             (QStringList{"Строка 3: Дата начала периода работы \"32.01.2024\" не является датой",
                          "Строка 4: Ставка \"пол\" не является числом", "Строка 5: не указан страховой номер",
                          "Строка 6: не указаны даты периода работы",
                          "Строка 7: Месяцев или часов (прыжков) \"2.5\" не является целым числом"}));
}

// A workbook the program writes, read back through its own reader: every kind of cell.
void TestTableRead::staffProfession_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("post");
    QTest::addColumn<QString>("postStaff"); // the extra cell; "-" when the row has none
    // A staff table's "Профессия" is the position; without a post of its own the period's post is it.
    QTest::newRow("profession alone") << "Профессия"
                                      << "Сталевар"
                                      << "Сталевар"
                                      << "-";
    // With both columns present, the post fills Profession and the profession moves to the extra
    // PostStaff cell beyond the FoundCol cells.
    QTest::newRow("post and profession") << "Должность;Профессия"
                                         << "Сталевар 5 разряда;Сталевар"
                                         << "Сталевар 5 разряда"
                                         << "Сталевар";
    QTest::newRow("post alone") << "Должность"
                                << "Сталевар"
                                << "Сталевар"
                                << "-";
}

void TestTableRead::staffProfession()
{
    QFETCH(QString, header);
    QFETCH(QString, cells);
    QFETCH(QString, post);
    QFETCH(QString, postStaff);
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("штат.csv"),
                               (QStringLiteral("СНИЛС;Фамилия;Дата начала;Дата окончания;") + header +
                                QStringLiteral("\n123-456-781 56;Иванов;01.01.2024;31.03.2024;") + cells + '\n')
                                   .toUtf8());
    const auto read = NameListTable::readFile(file);
    QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join('\n')));
    QCOMPARE(read.rows.size(), 1);
    const TEmplData &r = read.rows[0].found;
    QCOMPARE(r.cell(FoundCol::Profession), post);
    // cells() reaches PostStaff only when the table had both columns; otherwise "-" is compared,
    // matching the data rows.
    QCOMPARE(r.cells().size() > FoundExtra::PostStaff ? r.cell(FoundExtra::PostStaff) : QStringLiteral("-"), postStaff);
}

void TestTableRead::ownWorkbookReadBack()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("книга.xlsx"));
    // Values under "Не дата" and "Не число" do not fit their column kinds, and "007" as text has
    // leading zeros, yet each must read back exactly as written.
    const QStringList row{"007", "05.06.1970", "0.5", "12", "Текст, с \"кавычками\"", "31.02.2024", "1.50", ""};
    {
        // The book is closed inside its own block, so the file is complete before it is read.
        XlsxBook book(file);
        XlsxSheet &s = book.addSheet(QStringLiteral("Первый"), {{"Код", CellKind::Text},
                                                                {"Дата", CellKind::Date},
                                                                {"Ставка", CellKind::Number},
                                                                {"Месяцев", CellKind::Number},
                                                                {"Текст", CellKind::Text},
                                                                {"Не дата", CellKind::Date},
                                                                {"Не число", CellKind::Number},
                                                                {"Пусто", CellKind::Auto}});
        s.addRow(row);
        book.addSheet(QStringLiteral("Второй"), {{"A", CellKind::Auto}}).addRow({"01.01.2000"});
        book.close();
    }
    QCOMPARE(xlsxSheetNames(file), (QStringList{"Первый", "Второй"}));
    Rows rows;
    // An empty sheet name reads the first sheet; each row comes with its row number counted from
    // 1.
    readXlsxTable(file, QString(), [&](int n, const QStringList &c) { rows.append({n, c}); });
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].second,
             (QStringList{"Код", "Дата", "Ставка", "Месяцев", "Текст", "Не дата", "Не число", "Пусто"}));
    QCOMPARE(rows[1].first, 2);
    // The data row reads back as written except that the trailing empty cell is dropped, leaving
    // seven cells.
    QCOMPARE(rows[1].second, row.mid(0, 7));
    rows.clear();
    readXlsxTable(file, QStringLiteral("Второй"), [&](int n, const QStringList &c) { rows.append({n, c}); });
    // Naming the sheet reads "Второй"; value(1) gives its data row after the header.
    QCOMPARE(rows.value(1).second, QStringList{"01.01.2000"});
    // A book left unfinished leaves nothing behind.
    {
        // This book is never closed, so when its block ends nothing it wrote may remain.
        XlsxBook book(dir.filePath(QStringLiteral("брошена.xlsx")));
        book.addSheet(QStringLiteral("Лист"), {{"A", CellKind::Text}}).addRow({"x"});
    }
    // Hidden files are listed too, so neither the abandoned book nor any working file of it may be
    // left in the directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"книга.xlsx"});
}

// The protocol and a search result as workbooks: the lines as shown with their kinds, dates as
// dates and codes that look like numbers kept as text.
void TestTableRead::resultTables()
{
    QTemporaryDir dir;
    const QString protocol = dir.filePath(QStringLiteral("протокол.xlsx"));
    // Protocol lines go into the first column. A line starting with "- " gets "ошибка" in the
    // second column, one marked [Предупреждение] gets "предупреждение", and the subdivision line
    // gets no kind.
    writeProtocolWorkbook(protocol, {"Подразделение (1) Цех", "- Не указана фамилия работника",
                                     "- [Предупреждение] Класс условий труда отличается"});
    Rows rows;
    readXlsxTable(protocol, QString(), [&](int n, const QStringList &c) { rows.append({n, c}); });
    // Four rows: a header and the three lines.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].second, QStringList{"Подразделение (1) Цех"});
    QCOMPARE(rows[2].second, (QStringList{"- Не указана фамилия работника", "ошибка"}));
    QCOMPARE(rows[3].second.value(1), QStringLiteral("предупреждение"));

    const QString result = dir.filePath(QStringLiteral("пенсия.xlsx"));
    const QList<QStringList> found{{"007", "123-456-781 56", "01.07.2025"}, {"12", "", ""}};
    // writeTableWorkbook takes the row count and a function returning row r, so rows are supplied
    // one at a time.
    writeTableWorkbook(result, QStringLiteral("Результат"), {"Подразделение", "Стр. номер", "Дата выхода на пенсию"},
                       int(found.size()), [&](int r) { return found[r]; });
    rows.clear();
    readXlsxTable(result, QString(), [&](int n, const QStringList &c) { rows.append({n, c}); });
    QCOMPARE(rows.size(), 3);
    // "007" comes back with its zeros and the date as written; the second row loses its empty
    // trailing cells and reads as just "12".
    QCOMPARE(rows[1].second, found[0]);
    QCOMPARE(rows[2].second, QStringList{"12"});
}

void TestTableRead::hostileWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Each fixture must be refused with a SomratError whose message holds the given fragment and
    // also names the file.
    QTest::newRow("zip bomb") << "bomb.xlsx"
                              << "распакованная часть больше допустимого";
    QTest::newRow("entities") << "entities.xlsx"
                              << "ENTITY";
    QTest::newRow("huge shared string") << "hugestring.xlsx"
                                        << "100000";
    QTest::newRow("shared string out of range") << "badindex.xlsx"
                                                << "ссылка на несуществующую общую строку 7";
    QTest::newRow("no zip") << "notzip.xlsx"
                            << "не является книгой Excel";
}

void TestTableRead::hostileWorkbooks()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The hostile books sit in the xlsx folder under the SOMRAT_FIXTURES path.
    const QString path = QStringLiteral(SOMRAT_FIXTURES "/xlsx/") + file;
    try {
        readXlsxTable(path, QString(), [](int, const QStringList &) {});
        // Getting past readXlsxTable means the book was accepted, which fails the test.
        QFAIL("the workbook was read");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    }
}

void TestTableRead::sameRowCheckAsTextFile_data()
{
    QTest::addColumn<QString>("csvRow"); // after the header "СНИЛС;Фамилия;Имя;Дата начала;Дата окончания;Должность"
    QTest::addColumn<QString>("textLine");   // the same row in the text file
    QTest::addColumn<QString>("csvProblem"); // what both readers say of the row (the text file's when it differs)
    QTest::addColumn<QString>("textProblem");
    const QString tail = QStringLiteral("01.01.2024;31.03.2024;Сталевар");
    // After the name come an empty patronymic, the dates as fields 5 and 6, four empty fields and
    // Сталевар as field 11. Eleven more commas make 22 fields, matching the Должность column of
    // the CSV header.
    const QString textTail = QStringLiteral(",,01.01.2024,31.03.2024,,,,,Сталевар") + QString(11, QLatin1Char(','));
    const QString control =
        QStringLiteral("поле «Фамилия»: Управляющий символ с кодом U+0007 нельзя записать в файл Перечня");
    // Empty problem columns mean both readers must take the row.
    QTest::newRow("sound row") << "310-000-009 44;Сидоров;Иван;" + tail << "310-000-009 44,Сидоров,Иван" + textTail
                               << ""
                               << "";
    // Eleven bare digits are accepted from a table and formatted, so the text line carries the
    // formatted number.
    QTest::newRow("eleven digits") << "31000000944;Сидоров;Иван;" + tail << "310-000-009 44,Сидоров,Иван" + textTail
                                   << ""
                                   << "";
    // Each reader gets its own malformed number, and both report it in the same words.
    QTest::newRow("no insurance number")
        << "абракадабра;Сидоров;Иван;" + tail << "абракадабра123,Сидоров,Иван" + textTail
        << "страховой номер \"абракадабра\" записан неверно: нужен вид 123-456-789 01"
        << "страховой номер \"абракадабра123\" записан неверно: нужен вид 123-456-789 01";
    const QString digits = QStringLiteral("неверное контрольное число страхового номера \"310-000-009 45\"");
    QTest::newRow("wrong check digits") << "310-000-009 45;Сидоров;Иван;" + tail
                                        << "310-000-009 45,Сидоров,Иван" + textTail << digits << digits;
    QTest::newRow("control character") << "310-000-009 44;Сидо\x07ров;Иван;" + tail
                                       << "310-000-009 44,Сидо\x07ров,Иван" + textTail << control << control;
    const QString tab =
        QStringLiteral("поле «Фамилия»: Знак табуляции (U+0009) нельзя записать в поле из одной строки");
    QTest::newRow("tab in a surname") << "310-000-009 44;Сидо\tров;Иван;" + tail
                                      << "310-000-009 44,Сидо\tров,Иван" + textTail << tab << tab;
    // A line feed or a zero character can only reach a row from a table, so these rows have no
    // text line and are checked from the CSV side only.
    QTest::newRow("line feed in a name") << "310-000-009 44;Сидоров;\"Ив\nан\";" + tail << ""
                                         << "поле «Имя»: Перевод строки (U+000A) нельзя записать в поле из одной строки"
                                         << "";
    const QString nul =
        QStringLiteral("поле «Профессия»: Управляющий символ с кодом U+0000 нельзя записать в файл Перечня");
    QTest::newRow("zero character in a profession")
        << "310-000-009 44;Сидоров;Иван;01.01.2024;31.03.2024;Стале" + QString(QChar(0)) + "вар"
        << "" << nul << "";
    QTest::newRow("letter outside Windows-1251")
        << "310-000-009 44;Ŝидоров;Иван;" + tail << "310-000-009 44,Ŝидоров,Иван" + textTail
        << "поле «Фамилия»: Символ «Ŝ» нельзя записать в файл Перечня"
        << "поле «Фамилия»: Символ «Ŝ» нельзя записать в файл Перечня";
    // The quote swallows the rest: a number "310-000-009 44;Хвост;" with no surname is no row.
    QTest::newRow("quote left open in the last row")
        << "\"310-000-009 44;Хвост;" + tail << "310-000-009 44,\"Хвост,Иван" + textTail
        << "кавычка в начале ячейки не закрыта до конца файла"
        << "поле «Фамилия»: кавычка в начале поля не закрыта до конца строки";
}

// One check for every reader of name rows: a row the text file refuses is refused from a table as
// well, named with its row and the fault, and nothing of such a file is loaded.
void TestTableRead::sameRowCheckAsTextFile()
{
    QFETCH(QString, csvRow);
    QFETCH(QString, textLine);
    QFETCH(QString, csvProblem);
    QFETCH(QString, textProblem);
    QTemporaryDir dir;
    const QString file =
        write(dir, QStringLiteral("список.csv"),
              (QStringLiteral("СНИЛС;Фамилия;Имя;Дата начала;Дата окончания;Должность\n") + csvRow + QLatin1Char('\n'))
                  .toUtf8());
    const auto read = NameListTable::readFile(file);
    if (csvProblem.isEmpty()) {
        QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.join('\n')));
        QCOMPARE(read.rows.size(), 1);
        QCOMPARE(read.rows[0].found.cell(FoundCol::InsNum), QStringLiteral("310-000-009 44"));
    } else {
        QCOMPARE(read.errors, QStringList{QStringLiteral("Строка 2: ") + csvProblem});
    }
    // Rows with no text line are checked from the CSV side only.
    if (textLine.isEmpty())
        return;
    const TextFileRead text = parseNameListText(textLine);
    if (textProblem.isEmpty()) {
        QCOMPARE(text.error, QString());
        QCOMPARE(text.rows.size(), 1);
    } else {
        QCOMPARE(text.error, QStringLiteral("Строка 1: ") + textProblem);
        QCOMPARE(text.rows.size(), 0);
    }
}

void TestTableRead::escapedTextsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("control character") << QStringLiteral("Сидо\x07ров");
    QTest::newRow("zero character") << QStringLiteral("Сидо") + QChar(0) + QStringLiteral("ров");
    // Text already of the form _xHHHH_ must come back as those characters, not as the character
    // the form stands for.
    QTest::newRow("escape written as text") << QStringLiteral("Сидо_x0007_ров");
    QTest::newRow("escaped underscore as text") << QStringLiteral("_x005F_x0041_");
    QTest::newRow("lower-case hex as text") << QStringLiteral("a_x00e9_b");
    // Tab, line feed and carriage return must survive the round trip unchanged.
    QTest::newRow("tab, line feed and carriage return") << QStringLiteral("a\tb\nc\rd");
    // Near forms that are not complete escapes stay as written.
    QTest::newRow("not an escape") << QStringLiteral("_x12_ _xGGGG_ _x1234");
}

// A text comes back from a workbook the program wrote as it was: the writer's escapes of control
// characters are read as the characters (and then refused by the name check, not stored as
// "_x0007_"), and a text that looks like an escape stays text.
void TestTableRead::escapedTextsReadBack()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("книга.xlsx"));
    {
        XlsxBook book(file);
        // The same text goes into a Text column and an Auto column, so both cell kinds must keep
        // it.
        book.addSheet(QStringLiteral("Лист"), {{"Текст", CellKind::Text}, {"Авто", CellKind::Auto}})
            .addRow({text, text});
        book.close();
    }
    Rows rows;
    readXlsxTable(file, QString(), [&](int n, const QStringList &c) { rows.append({n, c}); });
    QCOMPARE(rows.size(), 2);
    // Row 1 is the header; row 2 must give the text back from both columns.
    QCOMPARE(rows[1].second, (QStringList{text, text}));
}

SOMRAT_TEST_GUILESS_MAIN(TestTableRead)
#include "tst_tableread.moc"
