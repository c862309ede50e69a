#include "clirun.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestCliExport : public QObject {
    Q_OBJECT
private slots:
    void exportWithoutCheck();
    void refusals_data();
    void refusals();
};

void TestCliExport::exportWithoutCheck()
{
    QTemporaryDir home, out;
    QString stdOut, stdErr;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")},
                          &stdOut),
             0);
    const QString key = stdOut.trimmed();
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("export"), key, out.path(), QStringLiteral("--no-check")}, &stdOut,
                          &stdErr),
             0);
    const QString path = QDir(out.path()).filePath(QStringLiteral("PERECH-Y-2024-P-6-ORG-087-001-000123.XML"));
    QCOMPARE(stdOut, QDir::toNativeSeparators(path) + QLatin1Char('\n'));
    QCOMPARE(stdErr, QString());

    Xml::Schema schema;
    QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
    const QList<Xml::Message> m = schema.validateFile(path);
    QVERIFY2(m.isEmpty(), qPrintable(Xml::messagesText(m)));
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestCliExport::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for a writable folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such list") << QStringList{"export", "999", "DIR", "--no-check"} << 1
                                  << "В базе данных нет перечня с ключом 999";
    QTest::newRow("missing folder") << QStringList{"export", "1", "DIR/missing", "--no-check"} << 2
                                    << "Нет права записи и/или чтения для выбранной папки! Выберите другую!";
    QTest::newRow("no folder") << QStringList{"export", "1"} << 2 << "Использование: somrat-cli export";
    QTest::newRow("key not a number") << QStringList{"export", "x", "DIR"} << 2 << "Использование: somrat-cli export";
}

void TestCliExport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir home, out;
    args.replaceInStrings(QStringLiteral("DIR"), out.path());
    QString stdErr;
    QCOMPARE(runCliStatus(home.path(), args, nullptr, &stdErr), status);
    QVERIFY2(stdErr.startsWith(message), qPrintable(stdErr));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
