/*
 * Drives the command-line program through runCliStatus to test import-list. It checks five things:
 * a list file imports once and prints a positive key; a second import of the same list is refused
 * with status 1 and the window's message; a malformed file stores nothing; an exported list
 * re-imports equal apart from its keys; and registration numbers are checked for their form. Each
 * test makes its own QTemporaryDir as the program folder, so no stored lists carry over between
 * tests.
 */
#include "clirun.h"
#include "testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The shared fixture. registrationNumber decodes it as windows-1251 and relies on it holding the
// registration number 034-012-000123.
const QString kFull = QStringLiteral(SOMRAT_FIXTURES "/list-full-1251.xml");

// Returns the command's exit status. The tests below expect 0 for success, 1 for a refused or
// failed import, and 2 for a wrong command line.
int cli(const QString &home, const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    return runCliStatus(home, args, out, err);
}
} // namespace

class TestCliImportList : public QObject {
    Q_OBJECT
private slots:
    void importThenRefuse();
    void formatErrorStoresNothing();
    void exportThenImport();
    void registrationNumber_data();
    void registrationNumber();
};

void TestCliImportList::importThenRefuse()
{
    QTemporaryDir home;
    QString out, err;
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), kFull}, &out, &err), 0);
    // import-list prints the new list's key on stdout, and trimming drops the trailing newline so
    // the key can be passed to dump. A non-numeric key gives toInt() 0 and fails the next check
    // with both streams shown.
    const QString key = out.trimmed();
    QVERIFY2(key.toInt() > 0, qPrintable(out + err));
    QCOMPARE(cli(home.path(), {QStringLiteral("dump"), key}, &out), 0);
    // dump prints the list as JSON. The name keeps its quotes and angle brackets as plain text,
    // and period 6 matches the "(6 месяцев)" in the refusal message below.
    const QJsonObject list = QJsonDocument::fromJson(out.toUtf8()).object();
    QCOMPARE(list.value(QStringLiteral("name")).toString(), QStringLiteral("АО \"Северный <металлургический> завод\""));
    QCOMPARE(list.value(QStringLiteral("period")).toInt(), 6);

    // The second import is refused as the window would refuse it, and changes nothing.
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), kFull}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err,
             QStringLiteral(
                 "Ошибка в файле: В файле, который Вы пытаетесь открыть, присутствует Перечень, данные о котором у "
                 "Вас уже есть.\n\n"
                 "Это Перечень за 2023 год (6 месяцев) для организации \n034-012-000123\n"
                 "АО \"Северный <металлургический> завод\"\n\n"
                 "Если Вы все же желаете загрузить этот файл, Вам следует сначала удалить информацию о данном "
                 "Перечне из программы.\n"
                 "(Для этого выберите пункт меню Перечень->Выбрать Перечень, затем выберите пункт меню "
                 "Перечень->Удалить Перечень)\n"));
    // A single line from lists shows that the refused import added no second list.
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &out), 0);
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')).size(), 1);
}

void TestCliImportList::formatErrorStoresNothing()
{
    QTemporaryDir home;
    QString out, err;
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), QStringLiteral(SOMRAT_FIXTURES "/list-four-bases.xml")},
                 &out, &err),
             1);
    QVERIFY2(err.startsWith(QStringLiteral("Ошибка в файле: Несоответствие требуемому формату xml:\n")),
             qPrintable(err));
    // The message ends with the line and column where the first format fault of this fixture lies.
    QVERIFY2(err.endsWith(QStringLiteral("\nСтрока 11, позиция 17\n")), qPrintable(err));
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &out), 0);
    QCOMPARE(out, QString());
    // With no file named, import-list fails as a wrong command line (2), not as a bad file (1).
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list")}), 2);
}

// A list exported and imported into a fresh program folder dumps as it did, but for its keys.
void TestCliImportList::exportThenImport()
{
    QTemporaryDir first, second, out;
    QString key, file, dump1, dump2;
    QCOMPARE(cli(first.path(), {QStringLiteral("import-list"), kFull}, &key), 0);
    // export writes the list into the out folder and prints the written file's path, which is then
    // imported into the second, empty folder.
    QCOMPARE(
        cli(first.path(), {QStringLiteral("export"), key.trimmed(), out.path(), QStringLiteral("--no-check")}, &file),
        0);
    QString key2, err;
    QCOMPARE(cli(second.path(), {QStringLiteral("import-list"), file.trimmed()}, &key2, &err), 0);
    QCOMPARE(cli(first.path(), {QStringLiteral("dump"), key.trimmed()}, &dump1), 0);
    QCOMPARE(cli(second.path(), {QStringLiteral("dump"), key2.trimmed()}, &dump2), 0);
    // Strips each "name": number pair of the six key fields, negative numbers included, and the
    // whole basisID array. The fresh folder hands out its own keys, and everything else in the two
    // dumps must match.
    static const QRegularExpression keys(QStringLiteral("\"(list_id|subdiv_id|position_id|empl_id|period_id|off_id)\": "
                                                        "-?\\d+|\"basisID\": \\[[^\\]]*\\]"));
    QCOMPARE(dump2.replace(keys, QString()), dump1.replace(keys, QString()));
    // The same file is a duplicate in the second folder too, so importing it again is refused with
    // status 1.
    QCOMPARE(cli(second.path(), {QStringLiteral("import-list"), file.trimmed()}, &key2, &err), 1);
}

void TestCliImportList::registrationNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("stored");
    // Each row gives a number and whether importing it should succeed. "short" lacks a digit in
    // the first group, "letters" has a letter o among the digits, "digits only" lacks the dashes,
    // and "full-width digits" has the right form written in other digits.
    QTest::newRow("short") << "34-012-000123" << false;
    QTest::newRow("letters") << "034-o12-000123" << false;
    QTest::newRow("digits only") << "034012000123" << false;
    QTest::newRow("full-width digits")
        << QStringLiteral("\uff10\uff13\uff14-\uff10\uff11\uff12-\uff10\uff10\uff10\uff11\uff12\uff13") << true;
}

// A file whose registration number is not "ddd-ddd-dddddd" stores nothing; one written in other
// digits is stored under the number in plain digits, and the file with plain digits is the same list.
void TestCliImportList::registrationNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, stored);
    QTemporaryDir home;
    QFile f(kFull);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is decoded from windows-1251 and written back as UTF-8 with its declaration
    // changed. This lets the substituted number hold characters windows-1251 cannot encode, such
    // as full-width digits.
    QStringDecoder cp1251("windows-1251");
    QString text = cp1251(f.readAll());
    text.replace(QStringLiteral("encoding=\"windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // Without this guard, a change to the fixture would make the replace below a silent no-op and
    // the rows would test the original number.
    QVERIFY(text.contains(QStringLiteral("РегНомер=\"034-012-000123\"")));
    text.replace(QStringLiteral("РегНомер=\"034-012-000123\""),
                 QStringLiteral("РегНомер=\"") + number + QLatin1Char('"'));
    const QString file = home.filePath(QStringLiteral("list.xml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();

    QString outText, err;
    if (!stored) {
        QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), file}, &outText, &err), 1);
        // The message quotes the number exactly as the file wrote it, so each row expects its own
        // text.
        QCOMPARE(err, QStringLiteral("Ошибка в файле: Регистрационный номер организации должен быть в виде "
                                     "XXX-XXX-XXXXXX. (Например, 000-000-065754)!\nВ файле указан номер \"") +
                          number + QStringLiteral("\"\n"));
        QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &outText), 0);
        QCOMPARE(outText, QString());
        return;
    }
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), file}, &outText, &err), 0);
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &outText), 0);
    // The full-width number is stored in plain digits, shown in the tab-separated lists line next
    // to the year.
    QVERIFY2(outText.contains(QStringLiteral("\t034-012-000123\t2023\t")), qPrintable(outText));
    // The plain-digit fixture is then refused as already present, which proves both files are the
    // same list.
    QCOMPARE(cli(home.path(), {QStringLiteral("import-list"), kFull}, &outText, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("данные о котором у Вас уже есть")), qPrintable(err));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliImportList)
#include "tst_cli_importlist.moc"
