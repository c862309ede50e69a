/*
 * Tests the export command, which writes a stored list as an XML file, along with the report
 * command where it shares the rules for the output name. Lists come either from the list-store
 * fixture through load-json, or from checkedVariant, which edits the check fixture and stores it
 * through checklist::load. Without --no-check, the whole-list check decides whether anything is
 * written. With --no-check, only the writer can refuse values the file cannot hold. Written files
 * are validated against the XSD from SOMRAT_DATA_DIR and read back through fileText, and each test
 * confirms the output folder holds nothing but the expected file.
 */
#include "checklist.h"
#include "testmain.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Declared here because exportWithoutCheck uses it before the definition further down.
QString fileText(const QString &path);
}

class TestCliExport : public QObject {
    Q_OBJECT
private slots:
    void exportWithoutCheck();
    void exportChecked_data();
    void exportChecked();
    void writerRefusesUnwritableValue();
    void refusals_data();
    void refusals();
    void linkAtOutputName_data();
    void linkAtOutputName();
};

void TestCliExport::exportWithoutCheck()
{
    QTemporaryDir home, out;
    QString stdOut, stdErr;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")},
                          &stdOut),
             0);
    const QString key = stdOut.trimmed();
    // --no-check skips the whole-list check, so stdout holds only the written path and stderr
    // stays empty.
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("export"), key, out.path(), QStringLiteral("--no-check")}, &stdOut,
                          &stdErr),
             0);
    const QString path = QDir(out.path()).filePath(QStringLiteral("PERECH-Y-2024-P-6-ORG-087-001-000123.XML"));
    // The exact file name follows from the stored list; stdout gives it with native separators and
    // one newline.
    QCOMPARE(stdOut, QDir::toNativeSeparators(path) + QLatin1Char('\n'));
    QCOMPARE(stdErr, QString());

    Xml::Schema schema;
    QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
    // Any schema message fails the test, and the messages are printed with the failure.
    const QList<Xml::Message> m = schema.validateFile(path);
    QVERIFY2(m.isEmpty(), qPrintable(Xml::messagesText(m)));
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Unchecked: the file does not claim a check.
    QVERIFY(!fileText(path).contains(QStringLiteral("ПровереноПриВыгрузке")));
}

namespace {
QString fileText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The list file is written in windows-1251.
    QStringDecoder decode("windows-1251");
    // The whole byte array is decoded at once; the text is only searched for an attribute.
    return decode(f.readAll());
}

// The check fixture made clean, with one planted warning, with its errors left in, or with a card
// that fails its check; written as a JSON file in dir.
QString checkedVariant(const QString &dir, const QString &variant)
{
    // Only the errors variant starts from the fixture with its planted errors; every other variant
    // starts from the clean list and adds one fault.
    QJsonObject list = variant == QLatin1String("errors") ? checklist::read() : checklist::clean();
    if (variant == QLatin1String("errors")) {
        list[QStringLiteral("ot1beg")] = QString();
        list[QStringLiteral("ot1end")] = QString();
    }
    if (variant == QLatin1String("warning")) {
        QJsonArray subdivs = list[QStringLiteral("subdiv")].toArray();
        QJsonObject sub = subdivs[0].toObject();
        QJsonArray pos = sub[QStringLiteral("pos")].toArray();
        QJsonObject p = pos[0].toObject();
        // An empty docs field on the first position brings the "Подтверждающий документ" warning,
        // which alone must not stop the export.
        p[QStringLiteral("docs")] = QString();
        pos[0] = p;
        sub[QStringLiteral("pos")] = pos;
        subdivs[0] = sub;
        list[QStringLiteral("subdiv")] = subdivs;
    }
    if (variant == QLatin1String("card"))
        list[QStringLiteral("listType")] = QStringLiteral("Исходная");
    // Characters the list file cannot hold: outside Windows-1251, and a control character; a tab in a
    // name, which a reader of the file would take for a blank.
    if (variant == QLatin1String("unwritable") || variant == QLatin1String("tab")) {
        QJsonArray subdivs = list[QStringLiteral("subdiv")].toArray();
        QJsonObject sub = subdivs[0].toObject();
        QJsonArray empl = sub[QStringLiteral("empl")].toArray();
        QJsonObject e = empl[0].toObject();
        // The expected message names only Ŝ, the first character of the surname that cannot be
        // written.
        e[QStringLiteral("fam")] =
            variant == QLatin1String("tab") ? QStringLiteral("Смир\tнов") : QStringLiteral("Ŝмирнов≤");
        empl[0] = e;
        sub[QStringLiteral("empl")] = empl;
        subdivs[0] = sub;
        list[QStringLiteral("subdiv")] = subdivs;
        if (variant == QLatin1String("unwritable"))
            list[QStringLiteral("name")] = QStringLiteral("ООО \"Кузница\"\u0007");
    }
    // Callers require a non-empty path.
    return checklist::write(dir, variant + QStringLiteral(".json"), list);
}
} // namespace

// Without --no-check the whole-list check runs first: errors print the protocol and write nothing,
// warnings are printed and the file is written.
void TestCliExport::exportChecked_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("protocol"); // a line stdout must hold; empty: no protocol at all
    QTest::addColumn<bool>("written");
    QTest::newRow("clean") << "clean" << 0 << QString() << true;
    QTest::newRow("warning") << "warning" << 0
                             << "- Позиции шт. расписания, строка 2: [Предупреждение] Поле \"Подтверждающий документ\" "
                                "рекомендовано к заполнению"
                             << true;
    QTest::newRow("errors") << "errors" << 1 << "- Поименный список, строка 2: Не указано имя работника" << false;
    QTest::newRow("card") << "card" << 1 << "Выберите тип перечня!" << false;
    // The character row and the control-character row use the same unwritable list; each looks for
    // a different line of one protocol, so the check reports every faulty field, not only the
    // first.
    QTest::newRow("character outside Windows-1251")
        << "unwritable" << 1
        << "- Поименный список, работник 112-233-445 95 Ŝмирнов≤ Иван: поле «Фамилия»: Символ «Ŝ» нельзя записать в "
           "файл Перечня"
        << false;
    // A tab is in windows-1251 but still refused, because the field holds a single line.
    QTest::newRow("tab in a surname")
        << "tab" << 1
        << "- Поименный список, работник 112-233-445 95 Смир нов Иван: поле «Фамилия»: Знак табуляции (U+0009) "
           "нельзя записать в поле из одной строки"
        << false;
    QTest::newRow("control character") << "unwritable" << 1
                                       << "- Данные организации: поле «Наименование»: Управляющий символ с кодом "
                                          "U+0007 нельзя записать в файл Перечня"
                                       << false;
}

void TestCliExport::exportChecked()
{
    QFETCH(QString, variant);
    QFETCH(int, status);
    QFETCH(QString, protocol);
    QFETCH(bool, written);
    QTemporaryDir home, out, src;
    const QString json = checkedVariant(src.path(), variant);
    QVERIFY(!json.isEmpty());
    const QString id = checklist::load(home.path(), json);
    QVERIFY(!id.isEmpty());
    // No --no-check, so the check decides the outcome before any writing.
    const CliRun r = runCli(home.path(), {QStringLiteral("export"), id, out.path()});
    QVERIFY2(r.code == status, qPrintable(r.out + r.err));
    const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    // A refused run leaves the folder empty, prints the protocol line on stdout and starts stderr
    // with the not-saved message.
    if (!written) {
        QCOMPARE(files, QStringList());
        QVERIFY2(r.out.split(QLatin1Char('\n')).contains(protocol), qPrintable(r.out));
        QVERIFY(r.err.startsWith(QStringLiteral("Перечень не сохранен")));
        return;
    }
    // A different name from the list-store export, because the check fixture is a different list.
    QCOMPARE(files, QStringList{QStringLiteral("PERECH-Y-2023-P-3-ORG-087-001-000123.XML")});
    const QString path = QDir(out.path()).filePath(files.first());
    // SkipEmptyParts drops the trailing empty piece, so takeLast yields the path the command
    // prints last.
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.takeLast(), QDir::toNativeSeparators(path));
    // With no expected protocol nothing but the path may be printed; otherwise the warning line
    // must be among the lines.
    if (protocol.isEmpty())
        QCOMPARE(lines, QStringList());
    else
        QVERIFY2(lines.contains(protocol), qPrintable(r.out));
    Xml::Schema schema;
    QVERIFY(schema.load(QStringLiteral(SOMRAT_DATA_DIR "/perech-vbzt.xsd")));
    const QList<Xml::Message> m = schema.validateFile(path);
    QVERIFY2(m.isEmpty(), qPrintable(Xml::messagesText(m)));
    // The check ran before the file was written, and the file says so.
    QVERIFY(fileText(path).contains(QStringLiteral("ПровереноПриВыгрузке=\"true\"")));
}

// A value the file cannot hold that reaches the writer without the check stops it: no file, and
// no "?" in place of the character.
void TestCliExport::writerRefusesUnwritableValue()
{
    QTemporaryDir home, out, src;
    const QString id = checklist::load(home.path(), checkedVariant(src.path(), QStringLiteral("unwritable")));
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("export"), id, out.path(), QStringLiteral("--no-check")});
    // Status 2, not the 1 of a check refusal. The message places the character by the attribute
    // and element it would have gone into.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Управляющий символ с кодом U+0007 нельзя записать в файл Перечня (значение "
                                           "атрибута «Наименование» элемента «Предприятие»)")),
             qPrintable(r.err));
    // No partial file and no file with "?" in place of the character may remain.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCliExport::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for a writable folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A missing list exits 1; a missing folder, no folder argument and a non-numeric key exit 2.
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
    // replaceInStrings also rewrites the DIR inside DIR/missing, giving a path that does not
    // exist.
    args.replaceInStrings(QStringLiteral("DIR"), out.path());
    QString stdErr;
    QCOMPARE(runCliStatus(home.path(), args, nullptr, &stdErr), status);
    // The message must open stderr, not merely appear in it.
    QVERIFY2(stdErr.startsWith(message), qPrintable(stdErr));
    // No refusal may leave a file behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A symbolic link standing at the name of the output file is replaced by the file, never written
// through: the file it names keeps its content, a link to nothing creates nothing outside the folder.
void TestCliExport::linkAtOutputName_data()
{
    QTest::addColumn<QString>("command"); // "export" or a report file name
    QTest::addColumn<bool>("dangling");
    QTest::newRow("export, link to a file") << "export" << false;
    QTest::newRow("export, dangling link") << "export" << true;
    // Report rows use the command column as the file name and pass the link itself as the -o path.
    QTest::newRow("report, link to a file") << "list.html" << false;
    QTest::newRow("report, dangling link") << "list.pdf" << true;
}

void TestCliExport::linkAtOutputName()
{
    QFETCH(QString, command);
    QFETCH(bool, dangling);
    QTemporaryDir home, out, outside;
    QString key;
    QCOMPARE(runCliStatus(home.path(),
                          {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/list-store.json")}, &key),
             0);
    key = key.trimmed();
    const bool isExport = command == QLatin1String("export");
    const QString name = isExport ? QStringLiteral("PERECH-Y-2024-P-6-ORG-087-001-000123.XML") : command;
    // The link target lives in another temporary folder, so a write through the link would show up
    // outside out.
    const QString target = outside.filePath(QStringLiteral("victim"));
    if (!dangling) {
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
    }
    const QString link = QDir(out.path()).filePath(name);
    // The link is made before the command runs, at the exact name the command will write.
    QVERIFY(QFile::link(target, link));

    const QStringList args =
        isExport ? QStringList{QStringLiteral("export"), key, out.path(), QStringLiteral("--no-check")}
                 : QStringList{QStringLiteral("report"), QStringLiteral("list"), key, QStringLiteral("-o"), link};
    const CliRun r = runCli(home.path(), args);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    const QFileInfo written(link);
    // After the run, the name holds a plain file of over 1000 bytes, not the link.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile() && written.size() > 1000);
    // A dangling link must not have created its target; a real target keeps its bytes.
    if (dangling) {
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("keep me"));
    }
    // The file alone is left in the folder, no temporary one beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
    // System is included in both listings, so entries other than plain files are counted too.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             dangling ? QStringList() : QStringList{QStringLiteral("victim")});
}

SOMRAT_TEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
