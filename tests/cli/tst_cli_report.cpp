/*
 * Runs somrat-cli report on one list loaded from report-list.json and checks both kinds of output.
 * --data prints the report's data as JSON, and -o writes a file whose format follows the file's
 * extension. initTestCase loads the list once into a temporary home and keeps its key, so data,
 * files and refusals all read the same stored list. files also checks that printing leaves the
 * database file byte for byte unchanged, and refusals checks exit codes and messages for bad
 * arguments.
 */
#include "clirun.h"
#include "platformtest.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// SHA-256 of the whole file; a file that cannot be opened gives an empty array.
QByteArray hashOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
} // namespace

// The console's reports on a small list of long Russian names (three subdivisions, a person in two
// of them, a diver, a position without a start date).
class TestCliReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void data();
    void files();
    void refusals_data();
    void refusals();

private:
    // One home for the whole class, removed when the test object is destroyed.
    QTemporaryDir home;
    // The key that load-json prints, with its trailing newline trimmed.
    QString key;
};

// Runs once before all tests, unlike init, so every later test shares this list.
void TestCliReport::initTestCase()
{
    QString out;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/report-list.json")},
                          &out),
             0);
    key = out.trimmed();
}

void TestCliReport::data()
{
    QString out, err;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("report"), QStringLiteral("list"), key, QStringLiteral("--data"),
                                        QStringLiteral("--sort"), QStringLiteral("number")},
                          &out, &err),
             0);
    QJsonParseError pe;
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8(), &pe).object();
    QVERIFY2(pe.error == QJsonParseError::NoError, qPrintable(pe.errorString()));
    // QJsonObject keeps its keys sorted, so this compares the exact set of five sections in
    // alphabetical order.
    QCOMPARE(o.keys(), (QStringList{"basisCounts", "detail", "master", "third", "variables"}));
    const QJsonObject vars = o.value("variables").toObject();
    QCOMPARE(vars.value("orgName").toString(),
             QStringLiteral("Публичное акционерное общество «Магнитогорский металлургический комбинат имени В. И. Ленина»"));
    QCOMPARE(vars.value("amountZlBySub").toString(),
             QStringLiteral("Фактическое количество работников по поименным спискам подразделений - 7"));
    const QJsonArray master = o.value("master").toArray();
    QCOMPARE(master.size(), 3);
    QCOMPARE(master[0].toObject().value("subDivision").toString(),
             QStringLiteral("(1) Доменный цех / Участок подготовки и загрузки шихтовых материалов"));
    QCOMPARE(master[2].toObject().value("subDivision").toString(),
             QStringLiteral("(10) Цех по ремонту металлургического оборудования"));
    QCOMPARE(master[0].toObject().value("noteSub").toString(),
             QStringLiteral("(фактическое количество работников по поименному списку - 4)"));
    const QJsonArray detail = o.value("detail").toArray();
    QCOMPARE(detail.size(), 6);
    const QJsonObject first = detail[0].toObject();
    QVERIFY(first.value("amount").isDouble());
    QVERIFY(first.value("factAmount").isDouble());
    QVERIFY(first.value("nn").isString());
    QVERIFY(first.value("id").isString());
    QCOMPARE(o.value("third").toArray().size(), 1);
    QCOMPARE(o.value("basisCounts").toArray().size(), 0);

    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("report"), QStringLiteral("nameList"), key,
                                        QStringLiteral("--data"), QStringLiteral("--order"), QStringLiteral("FIO")},
                          &out),
             0);
    const QJsonObject nl = QJsonDocument::fromJson(out.toUtf8()).object();
    QStringList bases;
    for (const auto &d : nl.value("detail").toArray())
        bases << d.toObject().value("base").toString();
    // The diver's basis text joins the code and the hours in brackets, with two spaces after the
    // code.
    QVERIFY2(bases.contains(QStringLiteral("27-ПД  (водолаз 120 ч)")), qPrintable(bases.join('|')));
    QCOMPARE(nl.value("third").toArray().size(), 0);

    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("report"), QStringLiteral("nameListReport"), key,
                                        QStringLiteral("--data")},
                          &out),
             0);
    const QJsonObject st = QJsonDocument::fromJson(out.toUtf8()).object();
    QVERIFY(st.value("detail").toArray().first().toObject().value("sSum").isDouble());
    QVERIFY(st.value("basisCounts").toArray().first().toObject().value("pbCount").isDouble());
}

void TestCliReport::files()
{
    // Printing never changes the database (a position without a start date stays stored).
    const QString db = QDir(home.path()).filePath(QStringLiteral("source.db"));
    // The hash is taken before twelve reports (four kinds in three formats) and compared after
    // them.
    const QByteArray before = hashOf(db);
    QTemporaryDir out;
    for (const char *kind : {"list", "nameList", "include", "nameListReport"}) {
        for (const char *ext : {"pdf", "odt", "html"}) {
            const QString file = out.filePath(QStringLiteral("%1.%2").arg(kind, ext));
            QString o, e;
            QCOMPARE(runCliStatus(home.path(), {QStringLiteral("report"), QString::fromUtf8(kind), key,
                                                QStringLiteral("-o"), file},
                                  &o, &e),
                     0);
            // A file above 1000 bytes is taken as a real document. If the check fails, standard
            // error is shown.
            QVERIFY2(QFileInfo(file).size() > 1000, qPrintable(e));
        }
    }
    QCOMPARE(hashOf(db), before);

    // Without pdftotext the text check is skipped, and the test still passes on the file checks
    // above.
    if (!pdfTextReadable())
        return; // the text of the PDF is read with pdftotext, a Linux program that Windows lacks
    QProcess p;
    // -layout keeps the columns in place, and - sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out.filePath(QStringLiteral("list.pdf")), "-"});
    QVERIFY(p.waitForFinished());
    const QString text = consoleText(p.readAllStandardOutput());
    for (const char *s : {"Магнитогорский металлургический комбинат", "Горновой", "Сталевар",
                          "Слесарь-ремонтник", "Шмаков Павел Владимирович", "Оглоблин Сергей Николаевич"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestCliReport::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The argument 1 stands for the loaded list and is replaced in refusals. Giving neither --data
    // nor -o is refused with exit code 2.
    QTest::newRow("no output") << QStringList{"report", "list", "1"} << 2 << "Использование";
    QTest::newRow("both outputs") << QStringList{"report", "list", "1", "--data", "-o", "x.pdf"} << 2 << "Использование";
    QTest::newRow("unknown kind") << QStringList{"report", "findEmpl", "1", "--data"} << 2 << "Использование";
    QTest::newRow("bad sort") << QStringList{"report", "list", "1", "--data", "--sort", "size"} << 2 << "Использование";
    // 999 is left as it is, so it names no stored list. That gives exit code 1, not the usage code
    // 2.
    QTest::newRow("no such list") << QStringList{"report", "list", "999", "--data"} << 1 << "нет перечня";
    // The extension decides the format, and .rtf is refused with the allowed extensions in the
    // message.
    QTest::newRow("unknown format") << QStringList{"report", "list", "1", "-o", "x.rtf"} << 2
                                    << "Файл x.rtf не записан: имя файла должно оканчиваться на .pdf, .odt, .html";
}

void TestCliReport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QString out, err;
    // Only an argument that is exactly 1 becomes the key, so x.pdf and 999 stay as they are.
    for (QString &a : args)
        if (a == QLatin1String("1"))
            a = key;
    QCOMPARE(runCliStatus(home.path(), args, &out, &err), code);
    QVERIFY2(err.contains(message), qPrintable(err));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
