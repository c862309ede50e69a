/*
 * Checks ResultTable's two static helpers. sortedRows orders row indexes by each row's cell text,
 * read through a callback, and returns indexes without moving the cells; tabSeparated turns a
 * header and rows into tab-separated text.
 */
#include "model/resulttable.h"
#include "testmain.h"

#include <QtTest>

class TestResultTable : public QObject {
    Q_OBJECT
private slots:
    void sortedRows_data();
    void sortedRows();
    void tabSeparated();
};

void TestResultTable::sortedRows_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");
    // Dates compare as dates, with single-digit day and month accepted; empty cells come first
    // ascending and last descending.
    const QStringList dates{"02.01.2025", "", "31.12.2024", "1.2.2025", "15.06.1999"};
    QTest::newRow("dates as dates") << dates << true
                                    << QStringList{"", "15.06.1999", "31.12.2024", "02.01.2025", "1.2.2025"};
    QTest::newRow("dates, again: descending")
        << dates << false << QStringList{"1.2.2025", "02.01.2025", "31.12.2024", "15.06.1999", ""};
    // Case is ignored, and Ёлкин is expected between ежов and Ершов, so Ё orders with Е.
    const QStringList names{"Ёлкин", "Абрамов", "ежов", "Яковлев", "Борисов", "Ершов"};
    QTest::newRow("Russian text in alphabetical order")
        << names << true << QStringList{"Абрамов", "Борисов", "ежов", "Ёлкин", "Ершов", "Яковлев"};
    // Whole numbers compare by value, 9 before 10; a column with codes such as 27-1 falls back to
    // text order.
    QTest::newRow("whole numbers as numbers")
        << QStringList{"10", "9", "", "100"} << true << QStringList{"", "9", "10", "100"};
    QTest::newRow("codes as text") << QStringList{"27-ГР", "27-1", "10"} << true << QStringList{"10", "27-1", "27-ГР"};
}

void TestResultTable::sortedRows()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);
    const QList<int> order = ResultTable::sortedRows(
        int(cells.size()), [&](int r) { return cells[r]; }, ascending);
    QStringList got;
    for (int r : order)
        got << cells[r];
    QCOMPARE(got, expected);
}

void TestResultTable::tabSeparated()
{
    // Rows equal in the column keep their order; the copied text has the header and no stray tabs.
    const QList<QStringList> rows{{"Цех\t1", "Иванов"}, {"Цех 2", "Петров\nмл."}};
    // Tabs and line breaks inside a cell become blanks, and every line, the last included, ends
    // with a newline.
    QCOMPARE(ResultTable::tabSeparated({"Подразделение", "Фамилия"}, rows),
             QStringLiteral("Подразделение\tФамилия\nЦех 1\tИванов\nЦех 2\tПетров мл.\n"));
    const QStringList same{"Б", "А", "Б", "А"};
    // The sort is stable: equal cells keep their original order, 1 and 3 for А, then 0 and 2.
    QCOMPARE(ResultTable::sortedRows(
                 4, [&](int r) { return same[r]; }, true),
             (QList<int>{1, 3, 0, 2}));
}

SOMRAT_TEST_MAIN(TestResultTable)
#include "tst_resulttable.moc"
