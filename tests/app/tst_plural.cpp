/*
 * Checks that countRu puts the number in front of the Russian noun form its value calls for, with
 * one data row per number; each row is named by its expected text.
 */
#include "app/plural.h"
#include "testmain.h"

#include <QtTest>

class TestPlural : public QObject {
    Q_OBJECT
private slots:
    void forms_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // A last digit of 1 takes the first form (1, 21, 101), and 2 to 4 take the second (2, 22,
        // 1004). The rest take the third, and so do 11 to 14 and 111, whose last two digits fall
        // in 11 to 14.
        const QList<std::pair<qint64, const char *>> cases{
            {0, "0 записей"},   {1, "1 запись"},     {2, "2 записи"},     {4, "4 записи"},   {5, "5 записей"},
            {11, "11 записей"}, {12, "12 записей"},  {14, "14 записей"},  {21, "21 запись"}, {22, "22 записи"},
            {25, "25 записей"}, {111, "111 записей"}, {101, "101 запись"}, {1004, "1004 записи"}};
        for (const auto &[n, text] : cases)
            QTest::newRow(text) << n << QString::fromUtf8(text);
    }
    void forms()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(countRu(n, QStringLiteral("запись"), QStringLiteral("записи"), QStringLiteral("записей")), expected);
    }
};

SOMRAT_TEST_GUILESS_MAIN(TestPlural)
#include "tst_plural.moc"
