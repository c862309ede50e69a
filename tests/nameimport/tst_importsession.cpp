/*
 * Tests the name import session: formatting an insurance number while it is typed, finding a found
 * row by prefixes, and moving rows between the found table and the subdivisions' assigned lists.
 * session() builds a new session each time it is called, over two subdivisions with four found
 * rows, the third of them without a number. The found rows are set after prepare, because a later
 * prepare empties both the found table and the assigned lists.
 */
#include "nameimport/importsession.h"
#include "testmain.h"

#include <QtTest>

namespace {
// A month count of 2 with no service basis: addAndRemove expects add to give such a row the
// actual-time basis.
TEmplData row(const QString &num, const QString &surname, const QString &name, const QString &patronymic)
{
    TEmplData r;
    r.InsNum = num;
    r.Surname = surname;
    r.Name = name;
    r.Patronymic = patronymic;
    r.MonthsOrHours = QStringLiteral("2");
    return r;
}

NameImportSession session()
{
    NameImportSession s;
    TNameListOnSubdiv a, b;
    a.SubdivId = 1;
    b.SubdivId = 2;
    s.prepare({a, b});
    // The order matters: findFoundRow_data expects indexes 0 to 3 as listed here, and add stops at
    // the unnumbered third row.
    s.found() = {row("111-111-111 11", "Иванов", "Иван", "Ильич"),
                 row("222-222-222 22", "Иванова", "Анна", "Ильинична"), row("", "Безномерный", "Пётр", ""),
                 row("333-333-333 33", "Петров", "Иван", "Ильич")};
    return s;
}

QStringList surnames(const QList<TEmplData> &rows)
{
    QStringList r;
    for (const TEmplData &f : rows)
        r << f.cell(FoundCol::Surname);
    return r;
}
} // namespace

class TestImportSession : public QObject {
    Q_OBJECT
private slots:
    void insNumTyping_data();
    void insNumTyping();
    void findFoundRow_data();
    void findFoundRow();
    void addAndRemove();
};

void TestImportSession::insNumTyping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("result");
    // After the third, sixth and ninth digit the separator is appended. When deleting at those
    // lengths, the last digit goes instead. Other lengths are left alone.
    QTest::newRow("third digit") << "123" << false << "123-";
    QTest::newRow("sixth digit") << "123-456" << false << "123-456-";
    QTest::newRow("ninth digit") << "123-456-789" << false << "123-456-789 ";
    QTest::newRow("other lengths") << "123-45" << false << "123-45";
    QTest::newRow("separator deleted with the digit before") << "123" << true << "12";
    QTest::newRow("second separator") << "123-456" << true << "123-45";
    QTest::newRow("blank") << "123-456-789" << true << "123-456-78";
    QTest::newRow("deleting a digit") << "123-45" << true << "123-45";
}

void TestImportSession::insNumTyping()
{
    QFETCH(QString, text);
    QFETCH(bool, deleting);
    QFETCH(QString, result);
    QCOMPARE(formatInsNumTyping(text, deleting), result);
}

void TestImportSession::findFoundRow_data()
{
    QTest::addColumn<QStringList>("boxes"); // number, surname, patronymic, name
    QTest::addColumn<int>("row");
    // Both Иванов and Иванова start with the surname, and the first match, index 0, wins.
    QTest::newRow("surname prefix, also a longer surname") << QStringList{"", "Иванов", "", ""} << 0;
    QTest::newRow("all given boxes must fit") << QStringList{"", "Иванов", "", "Анна"} << 1;
    QTest::newRow("letter case counts") << QStringList{"", "иванов", "", ""} << -1;
    QTest::newRow("number prefix") << QStringList{"333-", "", "", ""} << 3;
    // Ильич with Иван fits rows 0 and 3, and the lower index is returned.
    QTest::newRow("patronymic") << QStringList{"", "", "Ильич", "Иван"} << 0;
    QTest::newRow("all empty: no search") << QStringList{"", "", "", ""} << -1;
}

void TestImportSession::findFoundRow()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, row);
    const NameImportSession s = session();
    QCOMPARE(s.findFoundRow(boxes[0], boxes[1], boxes[2], boxes[3]), row);
}

void TestImportSession::addAndRemove()
{
    NameImportSession s = session();
    // A row without a number ends the walk; it and the rows after it stay in the found table.
    QCOMPARE(s.add(0, 4, 0), 2);
    QCOMPARE(surnames(s.found()), (QStringList{"Безномерный", "Петров"}));
    QCOMPARE(surnames(s.assignedRows(0)), (QStringList{"Иванов", "Иванова"}));
    QCOMPARE(s.assignedRows(0)[0].cell(FoundCol::ServiceBase), QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"));
    // After the first add the found table is Безномерный, Петров, so index 1 is Петров, moved
    // alone to the second subdivision.
    QCOMPARE(s.add(1, 1, 1), 1);
    QCOMPARE(s.assignedCount(), 3);
    // Removing returns the rows to the end of the found table, the lowest first.
    QCOMPARE(s.remove(0, 2, 0), 2);
    QCOMPARE(surnames(s.found()), (QStringList{"Безномерный", "Иванова", "Иванов"}));
    QCOMPARE(s.assignedCount(), 1);
    // Starting over empties both sides.
    s.prepare(s.subdivs());
    QCOMPARE(s.found().size(), 0);
    QCOMPARE(s.assignedCount(), 0);
}

SOMRAT_TEST_GUILESS_MAIN(TestImportSession)
#include "tst_importsession.moc"
