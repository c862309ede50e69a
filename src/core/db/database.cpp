#include "db/database.h"

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "db/busywait.h"
#include "db/maintenance.h"
#include "db/okpdtr.h"
#include "db/schema.h"
#include "db/sqlfunctions.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QRegularExpression>

namespace {
TListDBModule *gModule = nullptr;

void closeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Opens a named connection to an existing file and registers our functions on it. The connection
// waits up to waitMs for another program that holds the file.
QSqlDatabase openNamed(const QString &name, const QString &path, const QString &options, int waitMs)
{
    closeConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open()) {
        // The engine's own words follow a sentence the user can read.
        const QString msg = QStringLiteral("Не удалось открыть файл базы данных ") + path + QStringLiteral(" (") +
                            dbErrorText(db.lastError()) + QLatin1Char(')');
        db = QSqlDatabase();
        closeConnection(name);
        throw SomratError(msg);
    }
    if (!registerSqlFunctions(sqliteHandle(db))) {
        db = QSqlDatabase();
        closeConnection(name);
        throw SomratError(QStringLiteral("Не удалось зарегистрировать функции SQL для базы данных ") + path);
    }
    BusyWait::install(sqliteHandle(db), waitMs);
    // SQLite opens any file lazily; reading the schema tells a database from anything else. A file
    // another program writes to past the wait says nothing about what the file is.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError error = q.lastError();
        const QString msg =
            BusyWait::isBusy(error.nativeErrorCode().toInt()) || BusyWait::isBusyText(error.databaseText())
                ? BusyWait::fileBusyMessage(path) + QStringLiteral(" (") + engineErrorText(error) + QLatin1Char(')')
                : QStringLiteral("Файл ") + path +
                      QStringLiteral(" поврежден или не является базой данных программы (") + dbErrorText(error) +
                      QLatin1Char(')');
        q = QSqlQuery();
        db = QSqlDatabase();
        closeConnection(name);
        throw SomratError(msg);
    }
    return db;
}

QString connectionString(const QString &path)
{
    return QStringLiteral("QSQLITE;Data Source=") + path;
}

void requireClassifTable(const QSqlDatabase &db, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='OKPDTR'")) ||
        !q.next() || q.value(0).toInt() == 0)
        throw SomratError(QStringLiteral("В базе данных классификатора профессий ") + path +
                          QStringLiteral(" нет таблицы OKPDTR"));
}
} // namespace

bool isServerDb(const QSqlDatabase &db)
{
    return db.isValid() && db.driverName() == QLatin1String("QPSQL");
}

pg_conn *pgHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(v.constData());
}

QString insertKeyColumn(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    const Schema::Table *t = Schema::table(m.captured(1));
    return t ? t->key : QString();
}

QSqlDatabase openServerConnection(const QString &name, const DbTarget &target)
{
    closeConnection(name);
    const QString failed = QStringLiteral("Не удалось подключиться к базе данных: ") + target.describe();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw SomratError(failed + QStringLiteral(" (в системе нет драйвера PostgreSQL для Qt: установите пакет "
                                                  "libqt6sql6-psql)"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(target.host);
    if (target.port > 0)
        db.setPort(target.port);
    db.setDatabaseName(target.dbname);
    db.setUserName(target.user);
    // The password is the client library's business (~/.pgpass, PGPASSWORD); a server that does not
    // answer is given up after a while instead of holding the window.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=somrat"));
    // The sentence above says what failed; the server's own words follow it.
    QString error;
    if (!db.open()) {
        error = engineErrorText(db.lastError());
    } else {
        QSqlQuery q(db);
        // Notices ("already exists, skipping") are no news for the user.
        if (!q.exec(QStringLiteral("SET client_min_messages TO warning")))
            error = engineErrorText(q.lastError());
    }
    if (!error.isEmpty()) {
        db = QSqlDatabase();
        closeConnection(name);
        throw SomratError(failed + QStringLiteral(" (") + error.simplified() + QStringLiteral(")."));
    }
    return db;
}

namespace {
// What the user makes of an engine's trouble with the file or the server, as a Russian sentence;
// empty when the engine's words are all there is to say. code is SQLite's error number or the
// server's SQLSTATE, text the engine's words.
QString troubleSentence(const QString &code, const QString &text)
{
    const auto has = [&](const char *words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // SQLite's numbers have at most four digits; a server's SQLSTATE always has five characters.
    bool number = false;
    const int sqlite = code.size() < 5 ? code.toInt(&number) & 0xFF : 0;
    // Another program held the file past the wait: the file is sound, the action was not done.
    if ((number && BusyWait::isBusy(sqlite)) || BusyWait::isBusyText(text))
        return BusyWait::busySentence();
    if ((number && sqlite == SQLITE_CORRUPT) || has("malformed"))
        return QStringLiteral("файл базы данных поврежден; восстановите его из резервной копии");
    // A server's database is set read-only by its administrator (or the server is a standby), and
    // its disk is the server's: the file's advice means nothing there.
    if (code == QLatin1String("25006") || has("read-only transaction"))
        return QStringLiteral("база данных на сервере открыта только для чтения, записать в нее нельзя: запись "
                              "запрещена на сервере; обратитесь к администратору сервера");
    if ((number && sqlite == SQLITE_READONLY) || has("readonly database"))
        return QStringLiteral("база данных открыта только для чтения, записать в нее нельзя: проверьте права на "
                              "файл базы данных и его папку");
    if (code == QLatin1String("53100") || (code.size() == 5 && has("No space left on device")))
        return QStringLiteral("на диске сервера базы данных нет места, записать в базу данных нельзя; "
                              "обратитесь к администратору сервера");
    if ((number && sqlite == SQLITE_FULL) || has("disk is full") || has("No space left on device"))
        return QStringLiteral("на диске нет места, записать в базу данных нельзя; освободите место на диске");
    if ((number && sqlite == SQLITE_IOERR) || has("disk I/O error"))
        return QStringLiteral("ошибка чтения или записи файла базы данных");
    // The connection broke: the server stopped, restarted or cannot be reached.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
        has("server closed the connection") || has("no connection to the server") || has("terminating connection") ||
        has("connection to server") || has("could not connect") || has("could not send data") ||
        has("could not receive data") || has("Connection refused"))
        return QStringLiteral("связь с сервером базы данных прервана: сервер остановлен или недоступен; "
                              "проверьте, что сервер запущен, и повторите действие");
    return {};
}
} // namespace

QString dbErrorText(const QSqlError &error)
{
    return engineMessage(error.nativeErrorCode(), engineErrorText(error));
}

QString engineMessage(const QString &code, const QString &text)
{
    // The engine's words mean little to a user: a sentence of ours comes first, theirs follow.
    const QString sentence = troubleSentence(code, text);
    if (sentence.isEmpty())
        return text;
    return sentence + QStringLiteral(" (") + text.simplified() + QLatin1Char(')');
}

QString engineErrorText(const QSqlError &error)
{
    QString t = error.databaseText().trimmed();
    const QString d = error.driverText().trimmed();
    if (t.isEmpty())
        t = d;
    else if (!d.isEmpty() && !t.contains(d))
        t = d + QStringLiteral(": ") + t;
    if (t.isEmpty())
        t = QStringLiteral("Ошибка базы данных");
    return t;
}

QString databaseFilePath()
{
    return programFile(QStringLiteral("source.db"));
}
QString databaseDescription()
{
    const TListDBModule *m = TListDBModule::instance();
    const DbTarget target = m ? m->target() : configuredDbTarget();
    return target.isServer() ? target.describe() : QDir::toNativeSeparators(databaseFilePath());
}

QString classifFilePath()
{
    return programFile(QStringLiteral("classif.db"));
}

TListDBModule::TListDBModule(DbStartup startup) : fTarget(configuredDbTarget())
{
    if (gModule)
        throw SomratError(QStringLiteral("База данных уже открыта"));
    try {
        if (fTarget.isServer())
            openServer();
        else
            openFile(startup);
        openClassifier();
    } catch (...) {
        closeConnection(QLatin1String(kClassifConnectionName));
        closeConnection(QLatin1String(kMainConnectionName));
        throw;
    }
    gModule = this;
}

void TListDBModule::openFile(DbStartup startup)
{
    TLogger &log = TLogger::instance();
    const QString dbFile = databaseFilePath();
    Maintenance::copyFromDbPath(dbFile);
    Maintenance::requireReadableDatabase(dbFile);
    const QString backups = Maintenance::existingBackups(dbFile);
    const bool created = Maintenance::createDatabaseIfMissing(dbFile);
    if (created) {
        log.AddEntry(QStringLiteral("Создана пустая база данных ") + dbFile);
        if (!backups.isEmpty())
            fNotice = QStringLiteral("Файл базы данных %1 не найден, создана новая пустая база данных. "
                                     "Прежние данные остались в резервных копиях: %2.")
                          .arg(QDir::toNativeSeparators(dbFile), backups);
    }
    // A damaged file is never written into: a run that writes stops before its first write (a
    // list stored into it could be lost with the rest); a run that only reads goes on and says so.
    bool sound = true;
    QString check;
    bool busy = false;
    QString backupFailure;
    if (startup == DbStartup::Full || Maintenance::needsUpgrade(dbFile)) {
        sound = Maintenance::makeBackups(dbFile, created, &backupFailure, &check, &busy);
    } else {
        check = Maintenance::integrityCheck(dbFile, &busy);
        sound = check == QLatin1String("ok");
    }
    if (!backupFailure.isEmpty())
        fNotice = fNotice.isEmpty() ? backupFailure : fNotice + QLatin1Char(' ') + backupFailure;
    // A file another program held past the whole wait could not be checked: that program is
    // writing, and its statements would keep ours waiting just as long. The file is not damaged.
    if (!sound && busy) {
        const QString message = BusyWait::fileBusyMessage(dbFile) + QStringLiteral(" (") + check + QLatin1Char(')');
        log.AddEntry(message);
        throw SomratError(message);
    }
    if (!sound) {
        const QString message = Maintenance::damagedMessage(dbFile, check, startup == DbStartup::Full);
        log.AddEntry(message);
        if (startup == DbStartup::Full)
            throw SomratError(message);
        fNotice = message;
    }
    if (startup == DbStartup::Full && sound) {
        fCompacted = Maintenance::compactIfFree(dbFile);
        if (fCompacted)
            log.AddEntry(QStringLiteral("Ремонт БД произведен!"));
    }
    log.AddEntry(QStringLiteral("ConnectionString (") + connectionString(dbFile) + QLatin1Char(')'));
    // Another copy of the program may be writing; wait for it rather than fail at once.
    QSqlDatabase db = openNamed(QLatin1String(kMainConnectionName), dbFile, QString(), BusyWait::kWaitMs);
    if (sound)
        Maintenance::upgradeSchema(db);
}

void TListDBModule::openServer()
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("ConnectionString (QPSQL;") + fTarget.url() + QLatin1Char(')'));
    QSqlDatabase db;
    try {
        db = openServerConnection(QLatin1String(kMainConnectionName), fTarget);
    } catch (const SomratError &e) {
        // Never an empty local file instead: the user would type into a database nobody else sees.
        const QString message =
            e.message() + QStringLiteral(" Программа не открывает вместо нее локальный файл: проверьте, что сервер "
                                         "запущен и доступен, и параметры подключения (раздел [database] файла "
                                         "list.ini, параметр --db или переменная SOMRAT_DB).");
        log.AddEntry(message);
        throw SomratError(message);
    }
    // The file backups and the compaction belong to the local file; a server keeps its own.
    log.AddEntry(QStringLiteral("База данных на сервере PostgreSQL: резервные копии и сжатие файла не выполняются, "
                                "резервные копии делает администратор сервера (pg_dump)"));
    Maintenance::upgradeSchema(db);
}

void TListDBModule::openClassifier()
{
    TLogger &log = TLogger::instance();
    // The classifier is reference data that comes with the program: it stays a local read-only file
    // for both kinds of lists database.
    log.AddEntry(QStringLiteral("Установка соединения с БД классификаторов"));
    const QString classif = classifFilePath();
    if (!QFileInfo::exists(classif)) {
        const QString csv = Okpdtr::sourceCsv();
        if (csv.isEmpty())
            throw SomratError(QStringLiteral("Не найден файл базы данных классификатора профессий ") + classif +
                              QStringLiteral(" и файл okpdtr.csv, из которого она создается"));
        Okpdtr::writeDatabase(classif, Okpdtr::readCsv(csv));
        log.AddEntry(QStringLiteral("Создана база данных классификатора профессий из файла ") + csv);
    }
    log.AddEntry(QStringLiteral("ConnectionString (") + connectionString(classif) + QLatin1Char(')'));
    QSqlDatabase cdb = openNamed(QLatin1String(kClassifConnectionName), classif,
                                 QStringLiteral("QSQLITE_OPEN_READONLY"), BusyWait::kWaitMs);
    requireClassifTable(cdb, classif);
}

TListDBModule::~TListDBModule()
{
    if (gModule == this)
        gModule = nullptr;
    closeConnection(QLatin1String(kClassifConnectionName));
    closeConnection(QLatin1String(kMainConnectionName));
}

TListDBModule *TListDBModule::instance()
{
    return gModule;
}

QSqlDatabase TListDBModule::connection() const
{
    return mainDb();
}
QSqlDatabase TListDBModule::classifConnection() const
{
    return classifDb();
}

QSqlDatabase mainDb()
{
    if (!QSqlDatabase::contains(QLatin1String(kMainConnectionName)))
        return {};
    return QSqlDatabase::database(QLatin1String(kMainConnectionName), false);
}

QSqlDatabase classifDb()
{
    if (!QSqlDatabase::contains(QLatin1String(kClassifConnectionName)))
        return {};
    return QSqlDatabase::database(QLatin1String(kClassifConnectionName), false);
}

QSqlQuery dbPrepare(const QString &sql, const QSqlDatabase &db)
{
    if (!db.isOpen())
        throw SomratError(QStringLiteral("База данных не открыта"));
    QSqlQuery q(db);
    // The server driver reads a forward-only result row by row and drops what is left when the next
    // statement runs on the connection; a whole result keeps loops that write as they read working.
    q.setForwardOnly(!isServerDb(db));
    if (!q.prepare(sql))
        throw SomratError(dbErrorText(q.lastError()));
    return q;
}

void dbRun(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        throw SomratError(dbErrorText(query.lastError()));
}

QSqlQuery dbExec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = dbPrepare(sql, db);
    dbRun(q, values);
    return q;
}

QSqlQuery dbExec(const QString &sql, const QVariantList &values)
{
    return dbExec(mainDb(), sql, values);
}

bool dbNext(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw SomratError(dbErrorText(query.lastError()));
    return false;
}

qint64 dbInsert(const QString &sql, const QVariantList &values)
{
    if (isServerDb(mainDb())) {
        const QString key = insertKeyColumn(sql);
        if (key.isEmpty())
            throw SomratError(QStringLiteral("База данных не вернула ключ новой записи"));
        QSqlQuery q = dbExec(sql + QStringLiteral(" RETURNING ") + key, values);
        if (!dbNext(q))
            throw SomratError(QStringLiteral("База данных не вернула ключ новой записи"));
        return q.value(0).toLongLong();
    }
    QSqlQuery q = dbExec(sql, values);
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        throw SomratError(QStringLiteral("База данных не вернула ключ новой записи"));
    return id.toLongLong();
}

QVariant dbScalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = dbExec(sql, values);
    if (!dbNext(q))
        return {};
    return q.value(0);
}

namespace {
// Whether a transaction is open on the connection (a failed one on the server counts: it still
// has to be rolled back).
bool inTransaction(const QSqlDatabase &db)
{
    if (pg_conn *pg = pgHandle(db))
        return PQtransactionStatus(pg) != PQTRANS_IDLE;
    sqlite3 *h = sqliteHandle(db);
    if (!h)
        throw SomratError(QStringLiteral("База данных не открыта"));
    return sqlite3_get_autocommit(h) == 0;
}

bool execPlain(const QSqlDatabase &db, const QString &sql, QString *error = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = dbErrorText(q.lastError());
    return false;
}
} // namespace

DbWriteTransaction::DbWriteTransaction(const QSqlDatabase &db) : fDb(db)
{
    if (!fDb.isOpen())
        throw SomratError(QStringLiteral("База данных не открыта"));
    QString error;
    if (inTransaction(fDb)) {
        static QAtomicInteger<quint64> counter;
        fSavepoint = QStringLiteral("somrat_write_%1").arg(counter.fetchAndAddRelaxed(1));
        if (!execPlain(fDb, QStringLiteral("SAVEPOINT ") + fSavepoint, &error))
            throw SomratError(error);
    } else if (!execPlain(fDb, isServerDb(fDb) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        throw SomratError(error);
    }
}

DbWriteTransaction::~DbWriteTransaction()
{
    if (fDone || !fDb.isOpen())
        return;
    if (fSavepoint.isEmpty()) {
        // A failed statement may already have ended the transaction; then there is nothing to undo.
        if (inTransaction(fDb))
            execPlain(fDb, QStringLiteral("ROLLBACK"));
    } else {
        execPlain(fDb, QStringLiteral("ROLLBACK TO SAVEPOINT ") + fSavepoint);
        execPlain(fDb, QStringLiteral("RELEASE SAVEPOINT ") + fSavepoint);
    }
}

void DbWriteTransaction::commit()
{
    if (fDone)
        return;
    QString error;
    const QString sql = fSavepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + fSavepoint;
    if (!execPlain(fDb, sql, &error))
        throw SomratError(error);
    fDone = true;
}

DbFileConnection::DbFileConnection(const QString &path, bool readOnly, int busyTimeoutMs)
{
    static QAtomicInteger<int> counter;
    fName = QStringLiteral("somrat_file_%1").arg(counter.fetchAndAddRelaxed(1));
    openNamed(fName, path, readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString(), busyTimeoutMs);
}

DbFileConnection::DbFileConnection(const DbTarget &server)
{
    static QAtomicInteger<int> counter;
    fName = QStringLiteral("somrat_server_%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = openServerConnection(fName, server);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
        const QString message = dbErrorText(q.lastError());
        q = QSqlQuery();
        db = QSqlDatabase();
        closeConnection(fName);
        throw SomratError(message);
    }
}

DbFileConnection::~DbFileConnection()
{
    closeConnection(fName);
}

QSqlDatabase DbFileConnection::db() const
{
    return QSqlDatabase::database(fName, false);
}
