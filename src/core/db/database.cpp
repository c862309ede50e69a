#include "db/database.h"

#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "db/maintenance.h"
#include "db/okpdtr.h"
#include "db/sqlfunctions.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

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

// Opens a named connection to an existing file and registers our functions on it.
QSqlDatabase openNamed(const QString &name, const QString &path, const QString &options)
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
    // SQLite opens any file lazily; reading the schema tells a database from anything else.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString msg = QStringLiteral("Файл ") + path +
                            QStringLiteral(" поврежден или не является базой данных программы (") +
                            dbErrorText(q.lastError()) + QLatin1Char(')');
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

QString dbErrorText(const QSqlError &error)
{
    QString t = error.databaseText().trimmed();
    const QString d = error.driverText().trimmed();
    if (t.isEmpty())
        t = d;
    else if (!d.isEmpty() && !t.contains(d))
        t = d + QStringLiteral(": ") + t;
    if (t.isEmpty())
        t = QStringLiteral("Ошибка базы данных");
    // The engine's words for a damaged file mean nothing to a user.
    if (error.nativeErrorCode() == QLatin1String("11") || t.contains(QLatin1String("malformed")))
        t = QStringLiteral("файл базы данных поврежден; восстановите его из резервной копии (") + t + QLatin1Char(')');
    return t;
}

QString databaseFilePath()
{
    return programFile(QStringLiteral("source.db"));
}
QString classifFilePath()
{
    return programFile(QStringLiteral("classif.db"));
}

TListDBModule::TListDBModule(DbStartup startup)
{
    if (gModule)
        throw SomratError(QStringLiteral("База данных уже открыта"));
    TLogger &log = TLogger::instance();
    const QString dbFile = databaseFilePath();
    try {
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
        if (startup == DbStartup::Full || Maintenance::needsUpgrade(dbFile)) {
            sound = Maintenance::makeBackups(dbFile, created);
            if (!sound)
                check = Maintenance::quickCheck(dbFile, &busy);
        } else {
            check = Maintenance::quickCheck(dbFile, &busy);
            sound = check == QLatin1String("ok");
        }
        // A file another program holds for longer than the wait could not be checked; the
        // statements then wait for it as usual.
        if (!sound && busy) {
            log.AddEntry(QStringLiteral("Проверка базы данных не выполнена: файл занят другой программой (") + check +
                         QLatin1Char(')'));
        } else if (!sound) {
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
        QSqlDatabase db =
            openNamed(QLatin1String(kMainConnectionName), dbFile, QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (sound || busy)
            Maintenance::upgradeSchema(db);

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
        QSqlDatabase cdb =
            openNamed(QLatin1String(kClassifConnectionName), classif, QStringLiteral("QSQLITE_OPEN_READONLY"));
        requireClassifTable(cdb, classif);
    } catch (...) {
        closeConnection(QLatin1String(kClassifConnectionName));
        closeConnection(QLatin1String(kMainConnectionName));
        throw;
    }
    gModule = this;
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
    q.setForwardOnly(true);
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
    sqlite3 *h = sqliteHandle(fDb);
    if (!h)
        throw SomratError(QStringLiteral("База данных не открыта"));
    QString error;
    if (sqlite3_get_autocommit(h) == 0) {
        static QAtomicInteger<quint64> counter;
        fSavepoint = QStringLiteral("somrat_write_%1").arg(counter.fetchAndAddRelaxed(1));
        if (!execPlain(fDb, QStringLiteral("SAVEPOINT ") + fSavepoint, &error))
            throw SomratError(error);
    } else if (!execPlain(fDb, QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        throw SomratError(error);
    }
}

DbWriteTransaction::~DbWriteTransaction()
{
    if (fDone || !fDb.isOpen())
        return;
    if (fSavepoint.isEmpty()) {
        // A failed statement may already have ended the transaction; then there is nothing to undo.
        if (sqlite3 *h = sqliteHandle(fDb); h && sqlite3_get_autocommit(h) == 0)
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
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    openNamed(fName, path, options);
}

DbFileConnection::~DbFileConnection()
{
    closeConnection(fName);
}

QSqlDatabase DbFileConnection::db() const
{
    return QSqlDatabase::database(fName, false);
}
