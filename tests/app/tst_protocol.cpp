/*
 * Tests ProtocolModel, which holds the check report as lines of text. It covers how a line is
 * classed, how hiding warnings also drops a heading left with nothing else under it, and how the
 * report is written to disk. Each hide test fills a fresh model with addLine, then toggles hiding
 * on, off and on again.
 */
#include "app/protocol.h"
#include "app/textcodec.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void hideAndShow_data();
    void hideAndShow();
    void saveFile();
};

void TestProtocol::kinds_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    // In these rows a line that opens with "- " is an error and one that opens with "-
    // [Предупреждение]" is a warning. A line without the leading dash is a heading, even when it
    // holds the warning mark.
    QTest::newRow("heading") << "Цех 1" << int(ProtocolModel::Heading);
    QTest::newRow("error") << "- Не указана фамилия" << int(ProtocolModel::Error);
    QTest::newRow("warning") << "- [Предупреждение] Не указана дата" << int(ProtocolModel::Warning);
    QTest::newRow("mark in a heading") << "[Предупреждение] заголовок" << int(ProtocolModel::Heading);
}

void TestProtocol::kinds()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QCOMPARE(int(ProtocolModel::kindOf(line)), kind);
}

void TestProtocol::hideAndShow_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("hidden");
    const QString w = QStringLiteral("- [Предупреждение] w");
    const QString e = QStringLiteral("- e");
    // A heading goes when every entry under it is a warning. In {"A", w, w, "B", e} group A holds
    // only warnings, so only "B" and its error stay.
    QTest::newRow("heading with only warnings goes with them") << QStringList{"A", w, w, "B", e} << QStringList{"B", e};
    QTest::newRow("heading with an error and a warning stays") << QStringList{"A", e, w} << QStringList{"A", e};
    QTest::newRow("warning first, then error") << QStringList{"A", w, e, "B", w} << QStringList{"A", e};
    QTest::newRow("nothing to hide") << QStringList{"A", e} << QStringList{"A", e};
    // Here the heading itself carries the warning mark, so it is hidden even though it leads an
    // error, which stays.
    QTest::newRow("a heading with the mark goes too")
        << QStringList{"[Предупреждение] A", e, "B", e} << QStringList{e, "B", e};
}

void TestProtocol::hideAndShow()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, hidden);
    ProtocolModel p;
    for (const QString &l : lines)
        p.addLine(l);
    // Hiding changes only what lines() returns, so the warning count taken before hiding must
    // still hold while hidden.
    const int warnings = p.warningCount();
    p.toggleWarnings();
    QVERIFY(p.warningsHidden());
    QCOMPARE(p.lines(), hidden);
    QCOMPARE(p.warningCount(), warnings);
    p.toggleWarnings();
    QCOMPARE(p.lines(), lines);
    // A line added while hidden shows everything again and lands at the end.
    p.toggleWarnings();
    p.addLine(QStringLiteral("Z"));
    QCOMPARE(p.lines(), lines + QStringList{"Z"});
}

void TestProtocol::saveFile()
{
    QTemporaryDir dir;
    ProtocolModel p;
    p.addLine(QStringLiteral("Цех"));
    p.addLine(QStringLiteral("- ошибка"));
    QCOMPARE(p.errorCount(), 1);
    const QString f = dir.filePath(QStringLiteral("протокол.txt"));
    QVERIFY(p.save(f));
    QFile file(f);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file holds Windows-1251 bytes, and every line ends with CRLF, the last one
    // included.
    QCOMPARE(file.readAll(), encodeWindows1251(QStringLiteral("Цех\r\n- ошибка\r\n")));
    // A path into folders that do not exist makes save return false.
    QVERIFY(!p.save(dir.filePath(QStringLiteral("нет/такой/папки.txt"))));
}

SOMRAT_TEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
