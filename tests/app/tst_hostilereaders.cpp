// Hostile input to every reader of outside text files: an over-long value (refused, naming the file,
// the line or path and the field, never echoing the value), CR-only and mixed line ends (no record
// lost), zero characters (dropped, or refused by the strict JSON reader). One table per reader.
#include "app/error.h"
#include "app/inifile.h"
#include "app/logger.h"
#include "app/textcodec.h"
#include "app/textlines.h"
#include "db/okpdtr.h"
#include "formats/fundfiles/oldpdreader.h"
#include "formats/listjson/listjson.h"
#include "formats/nametext/textfile.h"
#include "testmain.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray utf8(const char *s)
{
    return QByteArray(s);
}

// Bytes of a literal that holds zero bytes.
template <size_t N> QByteArray raw(const char (&s)[N])
{
    return QByteArray(s, qsizetype(N - 1));
}

// A value far over every limit; its first characters must never reach a message.
const QByteArray kHugeValue = "ЖЖЖЖЖ" + QByteArray(300000, 'z');

// A refusal names what it must and stays short: the value is not shown.
void verifyRefusal(const QString &message, const QString &expected)
{
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.size() < 400, qPrintable(message.left(400)));
    QVERIFY2(!message.contains(QStringLiteral("ЖЖЖЖЖ")), qPrintable(message.left(400)));
}

// A name-list text line of the layout: insurance number, surname, first name and the dates.
QByteArray nameLine(const char *num, const QByteArray &surname)
{
    return QByteArray(num) + "," + surname + ",Иван,Иванович,01.01.2024,31.12.2024,,,27-1,,,,,,,,,,,,," + "РКС";
}

} // namespace

class TestHostileReaders : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
    void nameListText_data();
    void nameListText();
    void legacyText_data();
    void legacyText();
    void json_data();
    void json();
    void classifierCsv_data();
    void classifierCsv();
    void settings_data();
    void settings();
};

void TestHostileReaders::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("cut"); // at a limit of 100 bytes
    QTest::newRow("LF") << utf8("a\nb\nc\n") << QStringList{"a", "b", "c"} << false;
    QTest::newRow("CR LF") << utf8("a\r\nb\r\nc") << QStringList{"a", "b", "c"} << false;
    QTest::newRow("lone CR") << utf8("a\rb\rc\r") << QStringList{"a", "b", "c"} << false;
    QTest::newRow("mixed, empty lines kept")
        << utf8("a\r\n\rb\n\nc\rd") << QStringList{"a", "", "b", "", "c", "d"} << false;
    // The pieces a file is read in are 64 KB: a CR LF split between two stays one line end.
    QTest::newRow("CR LF across pieces") << QByteArray(65535, 'x') + "\r\nb"
                                         << QStringList{QString(65535, QLatin1Char('x')), "b"} << false;
    QTest::newRow("byte-order mark and zeros") << raw("\xEF\xBB\xBF"
                                                      "a\0b\n\0\0\n")
                                               << QStringList{"ab", ""} << false;
    QTest::newRow("over the line limit") << QByteArray(300, 'y') + "\nz"
                                         << QStringList{QString(100, QLatin1Char('y')), "z"} << true;
}

// The line reader every text reader uses: any line end, no zero bytes, a line cut at the limit with
// the rest of it skipped (and the next line read as it stands).
void TestHostileReaders::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(bool, cut);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    TextLines r(buffer, cut ? 100 : TextLines::kLineLimit);
    QStringList got;
    QByteArray line;
    bool anyCut = false;
    while (r.next(line)) {
        got << QString::fromUtf8(line);
        anyCut = anyCut || r.cut();
        QCOMPARE(r.number(), qint64(got.size()));
    }
    QVERIFY(!r.failed());
    QCOMPARE(got, lines);
    QCOMPARE(anyCut, cut);
    QVERIFY(r.isUtf8());
}

void TestHostileReaders::nameListText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("surnames");
    QTest::addColumn<QString>("error");
    const QByteArray a = nameLine("111-111-111 45", "Аверин"), b = nameLine("222-222-222 90", "Борисов"),
                     c = nameLine("333-333-333 34", "Власов");
    const QStringList all{"Аверин", "Борисов", "Власов"};
    QTest::newRow("CR only") << a + "\r" + b + "\r" + c + "\r" << all << QString();
    QTest::newRow("mixed ends") << a + "\n" + b + "\r" + c + "\r\n" << all << QString();
    QTest::newRow("Windows-1251, CR only")
        << encodeWindows1251(QString::fromUtf8(a + "\r" + b + "\r" + c)) << all << QString();
    QTest::newRow("zero characters dropped")
        << a + "\n" + nameLine("222-222-222 90", raw("Бори\0сов")) + "\n" + c << all << QString();
    QTest::newRow("long surname") << a + "\n" + nameLine("222-222-222 90", kHugeValue) + "\n" + c
                                  << QStringList{"Аверин"}
                                  << "Строка 2 файла %1: значение поля «Фамилия» длиннее 10000 символов";
    QTest::newRow("long address, quoted")
        << a + "\n" + "333-333-333 34,В,И,О,01.01.2024,31.12.2024,,,27-1,,,,,,,,,\"" + kHugeValue + "\",,,,"
        << QStringList{"Аверин"} << "значение поля «Адрес» длиннее 10000 символов";
    QTest::newRow("surname of megabytes")
        << a + "\n" + nameLine("222-222-222 90", kHugeValue.repeated(8)) << QStringList{"Аверин"}
        << "Строка 2 файла %1: значение поля «Фамилия» длиннее 10000 символов";
    QTest::newRow("megabytes of empty fields") << a + "\n" + b + QByteArray(2 << 20, ',') + "\n" + c
                                               << QStringList{"Аверин"} << "Строка 2 файла %1 длиннее 1 МБ";
    QTest::newRow("one huge line out of the layout")
        << kHugeValue + kHugeValue + kHugeValue + kHugeValue << QStringList() << kTextFileLayoutError;
}

// The 250 MB one-line file of the field report, in small: refused by its first megabyte, the value
// never echoed, the rows before the refused line kept.
void TestHostileReaders::nameListText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, surnames);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("список.txt"), bytes);
    const TextFileRead r = readNameListText(path);
    QStringList got;
    for (const TextFileRow &row : r.rows)
        got << row.found.cell(FoundCol::Surname);
    QCOMPARE(got, surnames);
    if (error.isEmpty()) {
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Nothing of the next line ran into the last field.
        for (const TextFileRow &row : r.rows)
            QCOMPARE(row.found.cell(FoundCol::TerrCond), QStringLiteral("РКС"));
        return;
    }
    verifyRefusal(r.error, error.contains(QLatin1String("%1")) ? error.arg(QDir::toNativeSeparators(path)) : error);
    // A line out of the layout is shown by its beginning only.
    QVERIFY(r.errorText.size() <= 301);
}

void TestHostileReaders::legacyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // surname and code of each row
    QTest::addColumn<QString>("error");
    const QByteArray p1 = "\"ИН41\",\"111-111-111 45\",\"Аверин\",\"А\",\"А\"",
                     s1 = "\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"\"",
                     p2 = "\"ИН41\",\"222-222-222 90\",\"Борисов\",\"Б\",\"Б\"",
                     s2 = "\"СТАЖ\",\"1\",\"01/01/2006\",\"31/12/2006\",\"27-2\",\"\"";
    const QStringList both{"Аверин 27-1", "Борисов 27-2"};
    QTest::newRow("mixed LF and CR") << p1 + "\n" + s1 + "\r" + p2 + "\n" + s2 + "\r" << both << QString();
    QTest::newRow("CR only") << p1 + "\r" + s1 + "\r" + p2 + "\r" + s2 << both << QString();
    QTest::newRow("Windows-1251, CR only")
        << encodeWindows1251(QString::fromUtf8(p1 + "\r" + s1 + "\r" + p2 + "\r" + s2)) << both << QString();
    QTest::newRow("zero characters dropped") << raw("\"ИН41\",\"111-111-111 45\",\"Авер\0ин\",\"А\",\"А\"\n") + s1
                                             << QStringList{"Аверин 27-1"} << QString();
    QTest::newRow("long surname") << p1 + "\n" + s1 + "\n\"ИН41\",\"222-222-222 90\",\"" + kHugeValue +
                                         "\",\"Б\",\"Б\"\n" + s2
                                  << QStringList{"Аверин 27-1"}
                                  << "Строка 3 файла %1: значение поля «Фамилия» длиннее 10000 символов";
    QTest::newRow("long unmarked line skipped")
        << p1 + "\n" + kHugeValue + kHugeValue + kHugeValue + kHugeValue + "\n" + s1 << QStringList{"Аверин 27-1"}
        << QString();
}

void TestHostileReaders::legacyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("ИН41.txt"), bytes);
    QList<TEmplData> found;
    const QStringList messages = LoadFromTextPD(path, found);
    QStringList got;
    for (const TEmplData &r : found)
        got << r.cell(FoundCol::Surname) + QLatin1Char(' ') + r.cell(FoundCol::Code);
    QCOMPARE(got, rows);
    if (error.isEmpty()) {
        QCOMPARE(messages, QStringList());
        return;
    }
    QCOMPARE(messages.size(), 1);
    verifyRefusal(messages.first(), error.arg(QDir::toNativeSeparators(path)));
}

void TestHostileReaders::json_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    auto list = [](const QByteArray &name, const QByteArray &fam) {
        return "{\n\"num\": \"087-001-000123\",\n\"year\": \"2023\",\n\"period\": 3,\n\"name\": " + name +
               ",\n\"subdiv\": [{\"num\": \"1\", \"name\": \"Цех\", \"empl\": [{\"num\": \"111-111-111 45\", "
               "\"fam\": " +
               fam + "}]}]\n}\n";
    };
    QTest::newRow("well-formed") << list("\"ООО\"", "\"Аверин\"") << QString();
    QTest::newRow("long list name") << list("\"" + kHugeValue + "\"", "\"Аверин\"")
                                    << "Значение поля «name» (строка 5) длиннее 100000 символов";
    QTest::newRow("long surname") << list("\"ООО\"", "\"" + kHugeValue + "\"")
                                  << "Значение поля «subdiv[0].empl[0].fam» (строка 6) длиннее 100000 символов";
    QTest::newRow("long surname of escapes")
        << list("\"ООО\"", "\"" + QByteArray("\\u0416").repeated(150000) + "\"")
        << "Значение поля «subdiv[0].empl[0].fam» (строка 6) длиннее 100000 символов";
    QTest::newRow("long number") << list("\"ООО\"", QByteArray(200000, '7'))
                                 << "Значение поля «subdiv[0].empl[0].fam» (строка 6) длиннее 100000 символов";
    QTest::newRow("long key") << "{\"" + kHugeValue + "\": 1}"
                              << "Имя поля (строка 1) длиннее 100000 символов";
    QTest::newRow("escaped zero character") << list("\"ООО\"", "\"Авер\\u0000ин\"") << "нулевой символ \\u0000";
}

// load-json of a 300 MB string took 1.56 GB and stored the string: now the reading stops at the
// limit, both the whole reading and the one piece by piece that load-json does.
void TestHostileReaders::json()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString whole, pieces;
    try {
        const TTheList org = ListJson::fromText(bytes);
        QCOMPARE(org.subdiv.at(0).empl.at(0).fam, QStringLiteral("Аверин"));
    } catch (const SomratError &e) {
        whole = e.message();
    }
    try {
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ListJson::FileReader reader(&buffer);
        reader.forEachSubdivision([](TSubdivision &) {});
    } catch (const SomratError &e) {
        pieces = e.message();
    }
    if (error.isEmpty()) {
        QCOMPARE(whole, QString());
        QCOMPARE(pieces, QString());
        return;
    }
    verifyRefusal(whole, error);
    QCOMPARE(pieces, whole);
}

void TestHostileReaders::classifierCsv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    const QStringList three{"Слесарь", "Токарь", "Фрезеровщик"};
    QTest::newRow("CR only") << utf8("код;наименование\r10001;Слесарь\r10002;Токарь\r10003;Фрезеровщик\r") << three
                             << QString();
    QTest::newRow("mixed ends") << utf8("10001;Слесарь\n10002;Токарь\r10003;Фрезеровщик\r\n") << three << QString();
    QTest::newRow("Windows-1251, CR only")
        << encodeWindows1251(QStringLiteral("10001;Слесарь\r10002;Токарь\r10003;Фрезеровщик")) << three << QString();
    QTest::newRow("zero characters dropped")
        << raw("10001;Сле\0сарь\n10002;Токарь\n10003;Фрезеровщик\0\n") << three << QString();
    QTest::newRow("long name") << "10001;Слесарь\n10002;\"" + kHugeValue.left(60000) + "\"\n10003;Фрезеровщик\n"
                               << QStringList()
                               << "Строка 2 файла okpdtr.csv: значение поля «наименование» длиннее 10000 символов";
    QTest::newRow("long line of delimiters") << "10001;Слесарь\n" + QByteArray(200000, ';') + "\n"
                                             << QStringList() << "Строка 2 файла okpdtr.csv длиннее 64 КБ";
}

// import-okpdtr stored a 60 MB name: now refused by its line, the classifier untouched.
void TestHostileReaders::classifierCsv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    QStringList got;
    QString message;
    try {
        for (const Okpdtr::Entry &e : Okpdtr::parseCsv(bytes, QStringLiteral("okpdtr.csv")))
            got << e.name;
    } catch (const SomratError &e) {
        message = e.message();
    }
    QCOMPARE(got, names);
    if (error.isEmpty())
        QCOMPARE(message, QString());
    else
        verifyRefusal(message, error);
}

void TestHostileReaders::settings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format"); // [print] format as read
    QTest::addColumn<QString>("logged");
    QTest::newRow("CR only") << utf8("[common]\rdbPath=x\r[print]\rformat=odt\r") << "odt" << QString();
    QTest::newRow("mixed ends") << utf8("[common]\r\ndbPath=x\n[print]\rformat=odt") << "odt" << QString();
    QTest::newRow("zero characters dropped") << raw("[print]\nfor\0mat=o\0dt\n") << "odt" << QString();
    QTest::newRow("long value") << "[print]\nformat=" + kHugeValue.left(100000) + "\n"
                                << "нет"
                                << "Строка 2 файла %1: значение поля «print/format» длиннее 10000 символов";
}

// list.ini: a value no setting can use is not taken (the default stands), and the log names the
// line; a setting written afterwards keeps the other lines.
void TestHostileReaders::settings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("list.ini"), bytes);
    TLogger::instance().clearForTests();
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("print"), QStringLiteral("format"), QStringLiteral("нет")), format);
    const QStringList log = TLogger::instance().entries();
    if (logged.isEmpty()) {
        QCOMPARE(log, QStringList());
    } else {
        QCOMPARE(log.size(), 1);
        verifyRefusal(log.first(), logged.arg(QDir::toNativeSeparators(path)));
    }
    QVERIFY(ini.setValue(QStringLiteral("print"), QStringLiteral("sortListBy"), QStringLiteral("name")));
    QCOMPARE(ini.value(QStringLiteral("print"), QStringLiteral("sortListBy")), QStringLiteral("name"));
    QCOMPARE(ini.value(QStringLiteral("print"), QStringLiteral("format"), QStringLiteral("нет")), format);
}

SOMRAT_TEST_GUILESS_MAIN(TestHostileReaders)
#include "tst_hostilereaders.moc"
