#include "app/driverwarnings.h"
#include "app/error.h"
#include "app/inifile.h"
#include "app/logger.h"
#include "app/platform.h"
#include "app/version.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/maintenance.h"
#include "db/schema.h"
#include "db/sqlfunctions.h"
#include "dbtesthome.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <optional>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void freshHomeCreatesEveryFile();
    void serverDatabaseIsSetUp();
    void keysAreNeverReused();
    void boundValuesKeepApostrophes();
    void bulkTextsStoreAsBoundValues();
    void functions_data();
    void functions();
    void russianOrder();
    void like_data();
    void like();
    void transactionRollsBack();
    void writeTransactionLocksAtOnceAndNests();
    void errorInTheMiddleOfTheRows();
    void garbageFileFails();
    void missingClassifierFails();
    void unreachableServerFailsWithoutLocalFile();
    void databaseUrls_data();
    void databaseUrls();
    void troubleOfTheEngineInRussian_data();
    void troubleOfTheEngineInRussian();
    void driverWarningsGoToTheLog();
    void troubleSentences_data();
    void troubleSentences();
};

void TestDatabase::freshHomeCreatesEveryFile()
{
    if (testOnServer())
        QSKIP("the files and backups of the local database; serverDatabaseIsSetUp covers the server");
    DbTestHome home;
    {
        TListDBModule db;
        QVERIFY(TListDBModule::instance() == &db);
        QVERIFY(mainDb().isOpen());
        QVERIFY(classifDb().isOpen());
        for (const auto &t : Schema::tables()) {
            const QSqlRecord rec = mainDb().record(t.name);
            QVERIFY2(!rec.isEmpty(), qPrintable(t.name));
            QVERIFY2(rec.contains(t.key), qPrintable(t.key));
            for (const auto &c : t.columns)
                QVERIFY2(rec.contains(c.name), qPrintable(t.name + QLatin1Char('.') + c.name));
        }
        QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);
        QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index'")).toInt(), 19);
        QSqlQuery q =
            dbExec(classifDb(), QStringLiteral("SELECT name FROM OKPDTR WHERE kod=?"), {QStringLiteral("11442")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Водитель автомобиля"));
    }
    QVERIFY(TListDBModule::instance() == nullptr);
    QVERIFY(!mainDb().isValid());
    for (const char *f : {"source.db", "classif.db", "backup_old.db", "backup_current", "list.ini"})
        QVERIFY2(QFileInfo::exists(home.file(QLatin1String(f))), f);
    const QStringList log = TLogger::instance().entries();
    QVERIFY(log.contains(QStringLiteral("Создана пустая база данных ") + home.file(QStringLiteral("source.db"))));
    QVERIFY(log.contains(QStringLiteral("Резервное копирование завершено")));
    QVERIFY(log.contains(QStringLiteral("Ремонт БД произведен!")));
    QVERIFY(log.contains(QStringLiteral("Установка соединения с БД классификаторов")));
    // A fresh file has the current layout: no upgrade steps run.
    QVERIFY(!log.join(QLatin1Char('\n')).contains(QStringLiteral("Изменения БД для версии")));
    QCOMPARE(programIni().value(QStringLiteral("backup"), QStringLiteral("old")), ShortVersion());
    QCOMPARE(programIni().value(QStringLiteral("backup"), QStringLiteral("current")), ShortVersion());
}

void TestDatabase::keysAreNeverReused()
{
    DbTestHome home;
    TListDBModule db;
    const qint64 a = dbInsert(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("А")});
    const qint64 b = dbInsert(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("Б")});
    QVERIFY(b > a);
    dbExec(QStringLiteral("DELETE FROM Official WHERE off_id=?"), {b});
    const qint64 c = dbInsert(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("В")});
    QVERIFY(c > b);
}

void TestDatabase::boundValuesKeepApostrophes()
{
    DbTestHome home;
    TListDBModule db;
    const QString name = QStringLiteral("ООО \"Д'Артаньян\"; DROP TABLE List; --");
    const qint64 id = dbInsert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod, address) "
                                              "VALUES (:name, :reg, :year, :period, :address)"),
                               {name, QStringLiteral("087-'01"), 2024, 6, QVariant()});
    QSqlQuery q = dbExec(QStringLiteral("SELECT name, regNum, address IS NULL FROM List WHERE list_id=?"), {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), name);
    QCOMPARE(q.value(1).toString(), QStringLiteral("087-'01"));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(SomratError, dbExec(QStringLiteral("SELECT nosuchcolumn FROM List")));
}

void TestDatabase::functions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QVariant>("arg");
    QTest::addColumn<QVariant>("expected");
    const QVariant null = QVariant::fromValue(nullptr);
    QTest::newRow("DateValue zero date") << "DateValue(?)" << QVariant("30.12.1899") << QVariant(0);
    QTest::newRow("DateValue") << "DateValue(?)" << QVariant("01.01.1900") << QVariant(2);
    QTest::newRow("DateValue one-digit day") << "DateValue(?)" << QVariant("1.2.2024") << QVariant(45323);
    QTest::newRow("DateValue 31 February") << "DateValue(?)" << QVariant("31.02.2024") << null;
    QTest::newRow("DateValue leap day") << "DateValue(?)" << QVariant("29.02.2000") << QVariant(36585);
    QTest::newRow("DateValue no leap day in 1900") << "DateValue(?)" << QVariant("29.02.1900") << null;
    QTest::newRow("DateValue 31 April") << "DateValue(?)" << QVariant("31.04.2024") << null;
    QTest::newRow("DateValue blanks around") << "DateValue(?)" << QVariant(" 01.01.1900\t") << QVariant(2);
    QTest::newRow("DateValue year 0") << "DateValue(?)" << QVariant("01.01.0000") << null;
    QTest::newRow("DateValue two-digit year") << "DateValue(?)" << QVariant("01.01.24") << null;
    QTest::newRow("DateValue text") << "DateValue(?)" << QVariant("вчера") << null;
    QTest::newRow("DateValue empty mask") << "DateValue(?)" << QVariant("  .  .    ") << null;
    QTest::newRow("DateValue empty") << "DateValue(?)" << QVariant("") << null;
    QTest::newRow("DateValue null") << "DateValue(?)" << null << null;
    QTest::newRow("UCASE Cyrillic") << "UCASE(?)" << QVariant("ёлкин Пётр") << QVariant("ЁЛКИН ПЁТР");
    QTest::newRow("LCase Cyrillic") << "LCase(?)" << QVariant("ЦЕХ №5 Ёж") << QVariant("цех №5 ёж");
    QTest::newRow("UCASE null") << "UCASE(?)" << null << null;
    QTest::newRow("val number") << "val(?)" << QVariant("12а") << QVariant(12);
    QTest::newRow("val blanks") << "val(?)" << QVariant(" 1 2 ") << QVariant(12);
    QTest::newRow("val decimal") << "val(?)" << QVariant("3.5.1") << QVariant(3.5);
    QTest::newRow("val negative") << "val(?)" << QVariant("-7 цех") << QVariant(-7);
    QTest::newRow("val no number") << "val(?)" << QVariant("цех") << QVariant(0);
    QTest::newRow("val null") << "val(?)" << null << null;
}

void TestDatabase::functions()
{
    QFETCH(QString, expr);
    QFETCH(QVariant, arg);
    QFETCH(QVariant, expected);
    DbTestHome home;
    TListDBModule db;
    const QVariant v = dbScalar(QStringLiteral("SELECT ") + expr, {arg});
    if (expected.isNull())
        QVERIFY2(v.isNull(), qPrintable(v.toString()));
    else if (expected.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), expected.toDouble());
    else
        QCOMPARE(v.toString(), expected.toString());
}

void TestDatabase::russianOrder()
{
    DbTestHome home;
    TListDBModule db;
    const QStringList names{QStringLiteral("ясли"),  QStringLiteral("Ёлочка"), QStringLiteral("Елка"),
                            QStringLiteral("абрис"), QStringLiteral("Борей"),  QStringLiteral("жуть"),
                            QStringLiteral("Ель"),   QStringLiteral("Alpha"),  QStringLiteral("10")};
    DbWriteTransaction t;
    for (const QString &n : names)
        dbExec(QStringLiteral("INSERT INTO Subdivision (list_id, name, num) VALUES (1, ?, ?)"), {n, n.toUpper()});
    t.commit();
    QStringList got;
    QSqlQuery q = dbExec(QStringLiteral("SELECT name FROM Subdivision ORDER BY name"));
    while (q.next())
        got << q.value(0).toString();
    const QStringList expected{QStringLiteral("10"),    QStringLiteral("Alpha"), QStringLiteral("абрис"),
                               QStringLiteral("Борей"), QStringLiteral("Елка"),  QStringLiteral("Ёлочка"),
                               QStringLiteral("Ель"),   QStringLiteral("жуть"),  QStringLiteral("ясли")};
    QCOMPARE(got, expected);
    // Text equality ignores letter case as well, but Ё and Е stay different letters.
    QCOMPARE(
        dbScalar(QStringLiteral("SELECT count(*) FROM Subdivision WHERE num=?"), {QStringLiteral("борей")}).toInt(), 1);
    QCOMPARE(
        dbScalar(QStringLiteral("SELECT count(*) FROM Subdivision WHERE num=?"), {QStringLiteral("елочка")}).toInt(),
        0);
}

void TestDatabase::like_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("Cyrillic case") << "Иванов"
                                   << "иван%" << true;
    QTest::newRow("Cyrillic upper pattern") << "петров"
                                            << "%ТРОВ" << true;
    QTest::newRow("underscore") << "Ёж"
                                << "_ж" << true;
    QTest::newRow("Ё is not Е") << "Ёлкин"
                                << "елкин" << false;
    QTest::newRow("ё matches Ё") << "Ёлкин"
                                 << "ёлкин" << true;
    QTest::newRow("all") << ""
                         << "%" << true;
    QTest::newRow("no match") << "Сидоров"
                              << "%ов_" << false;
    QTest::newRow("backtracking") << "аабаб"
                                  << "%аб" << true;
    QTest::newRow("apostrophe") << "Д'Арк"
                                << "д'%" << true;
}

void TestDatabase::like()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    // The server's LIKE stays its own; our statements fold letter case themselves (MaskMatch).
    if (testOnServer())
        QSKIP("the file's registered LIKE");
    DbTestHome home;
    TListDBModule db;
    QCOMPARE(dbScalar(QStringLiteral("SELECT ? LIKE ?"), {text, pattern}).toInt(), match ? 1 : 0);
    QCOMPARE(SqlFunctions::like(pattern, text), match);
}

void TestDatabase::transactionRollsBack()
{
    DbTestHome home;
    TListDBModule db;
    try {
        DbWriteTransaction t;
        dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QStringLiteral("Первый")});
        dbExec(QStringLiteral("INSERT INTO NoSuchTable (fio) VALUES (?)"), {QStringLiteral("Второй")});
        t.commit();
        QFAIL("the insert into a missing table must fail");
    } catch (const SomratError &) {
    }
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Official")).toInt(), 0);
}

void TestDatabase::writeTransactionLocksAtOnceAndNests()
{
    if (testOnServer())
        QSKIP("the file's write lock; the server's transactions are tested by the stores");
    DbTestHome home;
    TListDBModule db;
    const QByteArray path = libraryFileName(databaseFilePath());
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    auto otherCanWrite = [&] {
        const bool ok = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok;
    };
    auto insert = [](const char *fio) {
        dbExec(QStringLiteral("INSERT INTO Official (fio) VALUES (?)"), {QString::fromUtf8(fio)});
    };
    {
        DbWriteTransaction outer;
        QVERIFY(!outer.nested());
        // The write lock is ours before the first statement: another writer has to wait.
        QVERIFY(!otherCanWrite());
        insert("внешняя");
        {
            DbWriteTransaction kept;
            QVERIFY(kept.nested());
            insert("сохраненная");
            kept.commit();
        }
        {
            DbWriteTransaction dropped;
            insert("отмененная");
        }
        outer.commit();
    }
    QVERIFY(otherCanWrite());
    sqlite3_close(other);
    QSqlQuery q = dbExec(QStringLiteral("SELECT fio FROM Official ORDER BY off_id"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList({QStringLiteral("внешняя"), QStringLiteral("сохраненная")}));
}

void TestDatabase::bulkTextsStoreAsBoundValues()
{
    // The bulk statement writes UTF-8 itself; the bytes must be the engine's own for every text
    // (a text with half of a surrogate pair, which has no UTF-8 form, is left to the engine).
    if (testOnServer())
        QSKIP("the file's own encoding of bound texts");
    DbTestHome home;
    TListDBModule db;
    const QChar high(char16_t(0xd83c)), low(char16_t(0xdf84));
    const QStringList texts{QStringLiteral("Ivanov"),
                            QStringLiteral("Иванов Ёж"),
                            QString(),
                            QStringLiteral("€ \u2028\ud7ff\ue000\u07ff\u0800 \x7f\x01"),
                            QStringLiteral("Ёлка \U0001F384"),
                            QString(high) + QStringLiteral("x"),
                            QStringLiteral("x") + low,
                            QString(300, QChar(0x0416)), // longer than the buffer the rows before needed
                            QStringLiteral("Я")};        // and shorter again in the same buffer
    std::vector<qint64> bulkIds, plainIds;
    {
        DbTransaction tx(mainDb());
        BulkStatement insert(mainDb(), QStringLiteral("INSERT INTO Official (fio, post) VALUES (?, ?)"));
        for (const QString &t : texts)
            bulkIds.push_back(insert.text(t).text(t + QLatin1Char('!')).run());
        tx.commit();
    }
    for (const QString &t : texts)
        plainIds.push_back(dbInsert(QStringLiteral("INSERT INTO Official (fio, post) VALUES (?, ?)"),
                                    {t.isNull() ? QStringLiteral("") : t, t + QLatin1Char('!')}));
    for (size_t i = 0; i < bulkIds.size(); ++i) {
        const QString sql = QStringLiteral("SELECT fio, post, hex(fio), hex(post) FROM Official WHERE off_id=?");
        QSqlQuery bulk = dbExec(sql, {bulkIds[i]}), plain = dbExec(sql, {plainIds[i]});
        QVERIFY(bulk.next() && plain.next());
        for (int c = 0; c < 4; ++c)
            QCOMPARE(bulk.value(c).toString(), plain.value(c).toString());
        const QString &text = texts[qsizetype(i)];
        if (QStringView(text).isValidUtf16())
            QCOMPARE(bulk.value(1).toString(), text + QLatin1Char('!'));
    }
}

void TestDatabase::errorInTheMiddleOfTheRows()
{
    // The server sends a result whole or an error instead; there is no middle to fail in.
    if (testOnServer())
        QSKIP("rows read one by one from the file");
    DbTestHome home;
    TListDBModule db;
    // The third row fails in the engine (integer overflow); it must not look like the end.
    QSqlQuery q = dbExec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) "
                                        "SELECT CASE WHEN x > 2 THEN abs(-9223372036854775807 - 1) ELSE x END FROM n"));
    int rows = 0;
    try {
        while (dbNext(q))
            ++rows;
        QFAIL("the failed row must raise");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("overflow")), qPrintable(e.message()));
    }
    QCOMPARE(rows, 2);
}

void TestDatabase::garbageFileFails()
{
    if (testOnServer())
        QSKIP("a damaged local file");
    DbTestHome home;
    QFile f(home.file(QStringLiteral("source.db")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        TListDBModule db;
        QFAIL("a file that is no database must not open");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("not a database")), qPrintable(e.message()));
    }
    QVERIFY(TListDBModule::instance() == nullptr);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(kMainConnectionName)));
}

void TestDatabase::missingClassifierFails()
{
    DbTestHome home;
    QFile::remove(home.file(QStringLiteral("okpdtr.csv")));
    QVERIFY_THROWS_EXCEPTION(SomratError, TListDBModule());
    QVERIFY(!QSqlDatabase::contains(QLatin1String(kClassifConnectionName)));
}

void TestDatabase::serverDatabaseIsSetUp()
{
    if (!testOnServer())
        QSKIP("needs the test server (SOMRAT_TEST_SERVER=1)");
    DbTestHome home;
    {
        TListDBModule db;
        QVERIFY(db.target().isServer());
        QVERIFY(isServerDb());
        QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);
        for (const auto &t : Schema::tables()) {
            // The server keeps unquoted names in lower case.
            const QSqlRecord rec = mainDb().record(t.name.toLower());
            QVERIFY2(!rec.isEmpty(), qPrintable(t.name));
            QVERIFY2(rec.contains(t.key.toLower()), qPrintable(t.key));
            for (const auto &c : t.columns)
                QVERIFY2(rec.contains(c.name.toLower()), qPrintable(t.name + QLatin1Char('.') + c.name));
        }
        QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                         "AND indexname NOT LIKE '%pkey'"))
                     .toInt(),
                 19);
        QVERIFY(classifDb().isOpen());
    }
    // A database set up by an older program: an older version, a function of another result type
    // and a column missing. The next start brings it up to date.
    {
        TListDBModule db;
        execDdl(QStringLiteral("UPDATE SomratSchema SET version = 1"));
        execDdl(QStringLiteral("DROP FUNCTION maskmatch(text, text)"));
        execDdl(QStringLiteral("CREATE FUNCTION maskmatch(t text, mask text) RETURNS integer LANGUAGE sql AS $$ SELECT 0 $$"));
        execDdl(QStringLiteral("ALTER TABLE Subdivision DROP COLUMN version"));
    }
    {
        TListDBModule db;
        QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);
        QVERIFY(mainDb().record(QStringLiteral("subdivision")).contains(QStringLiteral("version")));
        QCOMPARE(dbScalar(QStringLiteral("SELECT MaskMatch(?, ?)"), {QStringLiteral("Ёлкин"), QStringLiteral("ёл*")})
                     .toBool(),
                 true);
    }
    // No file of the lists database, no backups: the server keeps them.
    for (const char *f : {"source.db", "backup_old.db", "backup_current"})
        QVERIFY2(!QFileInfo::exists(home.file(QLatin1String(f))), f);
    const QString log = TLogger::instance().entries().join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("резервные копии делает администратор сервера (pg_dump)")), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("Ремонт БД произведен!")));
}

void TestDatabase::unreachableServerFailsWithoutLocalFile()
{
    DbTestHome home;
    // Nothing listens on port 1: the start fails, naming the server, and makes no local file instead.
    QString error;
    setDbTargetOverride(parseDbUrl(QStringLiteral("postgresql://kadry@127.0.0.1:1/perechen"), &error));
    try {
        TListDBModule db;
        setDbTargetOverride(std::nullopt);
        QFAIL("an unreachable server must not open");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось подключиться к базе данных: сервер PostgreSQL "
                                                       "127.0.0.1:1, база данных «perechen», пользователь «kadry»")),
                 qPrintable(e.message()));
    }
    setDbTargetOverride(std::nullopt);
    resetTestServerDatabase(); // back to this run's own database
    QVERIFY(TListDBModule::instance() == nullptr);
    QVERIFY(!QFileInfo::exists(home.file(QStringLiteral("source.db"))));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(kMainConnectionName)));
}

void TestDatabase::databaseUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // the URL written back, or what the refusal says is wrong
    QTest::newRow("full") << "postgresql://kadry@db.local:5433/perechen" << "postgresql://kadry@db.local:5433/perechen";
    QTest::newRow("short scheme") << "postgres://db.local/perechen" << "postgresql://db.local/perechen";
    QTest::newRow("local socket, defaults") << "postgresql://" << "postgresql://";
    QTest::newRow("file") << "SQLite" << "sqlite";
    const QString password = QStringLiteral("пароль не указывается в адресе");
    QTest::newRow("password refused") << "postgresql://kadry:secret@db.local/perechen" << password;
    QTest::newRow("password with a slash") << "postgresql://kadry:se/cret@db.local/perechen" << password;
    QTest::newRow("password with a hash") << "postgresql://kadry:se#cret@db.local/perechen" << password;
    QTest::newRow("password with a question mark") << "postgresql://kadry:se?cret@db.local/perechen" << password;
    QTest::newRow("password of digits with a slash") << "postgresql://kadry:12/secret@db.local" << password;
    QTest::newRow("password in the query")
        << "postgresql://kadry@db.local/perechen?sslmode=disable&password=secret" << password;
    QTest::newRow("password first in the query")
        << "postgresql://kadry@db.local/perechen?PASSWORD=secret&sslmode=disable#x" << password;
    QTest::newRow("parameter name percent-encoded")
        << "postgresql://kadry@db.local/perechen?pass%77ord=secret" << password;
    QTest::newRow("ssl key password") << "postgresql://kadry@db.local/perechen?sslpassword=secret" << password;
    QTest::newRow("password in the fragment") << "postgresql://kadry@db.local/perechen#password=secret" << password;
    QTest::newRow("both passwords, bad port")
        << "postgresql://kadry:secret@db.local:99999/perechen?password=secret" << password;
    QTest::newRow("other scheme") << "mysql://db.local/perechen"
                                  << "это не адрес сервера PostgreSQL";
    QTest::newRow("options refused") << "postgresql://db.local/perechen?sslmode=disable"
                                     << "параметры после «?»";
    QTest::newRow("bad port") << "postgresql://kadry@db.local:99999/perechen"
                              << "неверный порт";
    QTest::newRow("path too deep") << "postgresql://db.local/a/b"
                                   << "лишние части после имени базы данных";
    QTest::newRow("user name with a slash") << "postgresql://ka/dry@db.local"
                                            << "знак «@» стоит в имени базы данных";
    QTest::newRow("no URL") << "perechen"
                            << "это не адрес сервера PostgreSQL";
}

void TestDatabase::databaseUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QString error;
    const auto t = parseDbUrl(url, &error);
    if (expected.startsWith(QLatin1String("postgresql://")) || expected == QLatin1String("sqlite")) {
        QVERIFY2(t, qPrintable(error));
        QCOMPARE(t->url(), expected);
        return;
    }
    QVERIFY(!t);
    QVERIFY2(error.startsWith(QStringLiteral("Неверный адрес базы данных")), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // Nothing after the user name is repeated (a password in any part would end up in logs); the user
    // name is (or the server of an address without one), so the user sees which address is meant.
    for (const char *part : {"secret", "cret", "perechen", "dry@"})
        QVERIFY2(!error.contains(QLatin1String(part)), qPrintable(error));
    if (url.startsWith(QLatin1String("postgresql://kadry"))) {
        QVERIFY2(error.contains(QStringLiteral("«postgresql://kadry…»")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("db.local")), qPrintable(error));
    }
}

void TestDatabase::troubleOfTheEngineInRussian_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("bulk"); // through the bulk writers, which speak to the engines without Qt
    for (const bool bulk : {false, true}) {
        const char *way = bulk ? ", bulk statement" : ", statement";
        QTest::newRow(qPrintable(QStringLiteral("file read-only") + way)) << "file read-only" << bulk;
        QTest::newRow(qPrintable(QStringLiteral("server connection ends") + way)) << "server connection ends" << bulk;
        QTest::newRow(qPrintable(QStringLiteral("server read-only") + way)) << "server read-only" << bulk;
    }
}

// A write into a file opened read-only, a server connection that ends, a server database that takes
// no writes: the message starts with our sentence (for the server, advice that is no file's), the
// engine's words follow in brackets, whichever way the statement went.
void TestDatabase::troubleOfTheEngineInRussian()
{
    QFETCH(QString, trouble);
    QFETCH(bool, bulk);
    if (trouble.startsWith(QLatin1String("server")) != testOnServer())
        QSKIP("a trouble of the other engine");
    DbTestHome home;
    TListDBModule db;
    std::optional<DbFileConnection> readOnly;
    QSqlDatabase target = mainDb();
    QString expected;
    if (trouble == QLatin1String("file read-only")) {
        expected = QStringLiteral("база данных открыта только для чтения, записать в нее нельзя");
        readOnly.emplace(databaseFilePath(), true);
        target = readOnly->db();
    } else if (trouble == QLatin1String("server connection ends")) {
        expected = QStringLiteral("связь с сервером базы данных прервана: сервер остановлен или недоступен");
        const QVariant pid = dbScalar(QStringLiteral("SELECT pg_backend_pid()"));
        // Another connection ends this one, as a server that stops does.
        DbFileConnection other(db.target());
        dbExec(other.db(), QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), 10000)"), {pid});
    } else {
        expected = QStringLiteral("база данных на сервере открыта только для чтения, записать в нее нельзя");
        dbExec(QStringLiteral("SELECT set_config('default_transaction_read_only', 'on', false)"));
    }
    QString message;
    try {
        const QString insert = QStringLiteral("INSERT INTO Official (fio) VALUES (?)");
        if (bulk)
            BulkStatement(target, insert).text(QStringLiteral("Иванов")).run();
        else
            dbExec(target, insert, {QStringLiteral("Иванов")});
        QFAIL("the statement must fail");
    } catch (const SomratError &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(expected) && message.endsWith(QLatin1Char(')')), qPrintable(message));
    if (testOnServer())
        QVERIFY2(!message.contains(QStringLiteral("файл")), qPrintable(message));
}

// A statement let go on a connection that ended makes Qt's driver warn ("Unable to free statement")
// before the program has said anything: the warning goes to the log, not to the console.
void TestDatabase::driverWarningsGoToTheLog()
{
    if (!testOnServer())
        QSKIP("the server's driver frees its statements on the server");
    static QStringList console;
    console.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { console << text; });
    routeDriverWarningsToLog();
    TLogger::instance().clearForTests();
    {
        DbTestHome home;
        TListDBModule db;
        {
            QSqlQuery q(mainDb());
            QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM List WHERE list_id > ?")));
            q.addBindValue(0);
            QVERIFY(q.exec());
            DbFileConnection other(db.target());
            dbExec(other.db(), QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), 10000)"),
                   {dbScalar(QStringLiteral("SELECT pg_backend_pid()"))});
        }
        qWarning("something else");
    }
    qInstallMessageHandler(previous);
    QVERIFY2(!console.join('\n').contains(QLatin1String("Unable to free statement")), qPrintable(console.join('\n')));
    QVERIFY(console.contains(QStringLiteral("something else")));
    QVERIFY2(TLogger::instance().entries().join('\n').contains(QStringLiteral("Qt: Unable to free statement")),
             qPrintable(TLogger::instance().entries().join('\n')));
}

// The troubles no test can cause on this machine, by the codes and words the engines give them.
void TestDatabase::troubleSentences_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("start"); // of the message; empty: the engine's words alone
    QTest::newRow("file: full disk") << "13" << "database or disk is full" << "на диске нет места";
    QTest::newRow("server: full disk") << "53100"
                                       << "could not extend file \"base/1/2\": No space left on device"
                                       << "на диске сервера базы данных нет места";
    QTest::newRow("server stopped") << "57P01" << "terminating connection due to administrator command"
                                    << "связь с сервером базы данных прервана";
    QTest::newRow("server gone, no code") << "" << "no connection to the server"
                                          << "связь с сервером базы данных прервана";
    QTest::newRow("server: read-only") << "25006"
                                       << "cannot execute INSERT in a read-only transaction"
                                       << "база данных на сервере открыта только для чтения";
    // A SQLSTATE that reads as a number is no SQLite error code.
    QTest::newRow("server: other error") << "23505" << "duplicate key value violates unique constraint" << "";
}

void TestDatabase::troubleSentences()
{
    QFETCH(QString, code);
    QFETCH(QString, words);
    QFETCH(QString, start);
    const QString message = dbErrorText(QSqlError(QString(), words, QSqlError::StatementError, code));
    if (start.isEmpty())
        QCOMPARE(message, words);
    else
        QVERIFY2(message.startsWith(start) && message.endsWith(QStringLiteral(" (") + words + QLatin1Char(')')),
                 qPrintable(message));
    // The server's trouble is the administrator's to mend: no advice about files or freeing the disk.
    if (code.size() == 5)
        QVERIFY2(!message.contains(QStringLiteral("файл")) && !message.contains(QStringLiteral("освободите")),
                 qPrintable(message));
    // The same words met by the bulk writers, without Qt, give the same message.
    QCOMPARE(engineMessage(code, words), message);
}

SOMRAT_TEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
