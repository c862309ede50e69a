#include "db/maintenance.h"

#include "app/error.h"
#include "app/inifile.h"
#include "app/logger.h"
#include "app/platform.h"
#include "app/programfolder.h"
#include "app/version.h"
#include "db/busywait.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/sqlfunctions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <span>

namespace Maintenance {

namespace {
// The lock a program holds on the server while it sets a new database up ("Somrat" in ASCII).
const QVariant kServerSetupLock = QVariant(qint64(0x536F6D726174));

// What keeps a backup from being written, for the user: a Russian sentence, then the engine's words.
// systemError is the system's error number behind the engine's failure (0 when none).
QString backupFailure(int rc, const char *engineText, int systemError = 0)
{
    QString why;
    if (systemError == ENOSPC)
        rc = SQLITE_FULL;
#ifdef EDQUOT
    if (systemError == EDQUOT) // the user's share of the disk is used up
        rc = SQLITE_FULL;
#endif
    switch (rc & 0xFF) {
    case SQLITE_FULL:
        why = QStringLiteral("на диске нет места");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        why = QStringLiteral("база данных занята другой программой");
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        why = QStringLiteral("в папку программы нельзя записать");
        break;
    default:
        why = QStringLiteral("ошибка записи");
    }
    return engineText && *engineText ? why + QStringLiteral(" (") + QString::fromUtf8(engineText) + QLatin1Char(')')
                                     : why;
}

// The copy being written and the journal the engine keeps beside it while it writes.
void removePartFiles(const QString &part)
{
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
}

// Copies the database open as src into the new file part. Empty when done, else why not.
QString copyInto(sqlite3 *src, const QString &part)
{
    sqlite3 *dst = nullptr;
    QString error;
    int rc =
        sqlite3_open_v2(libraryFileName(part).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = backupFailure(rc, dst ? sqlite3_errmsg(dst) : nullptr);
    } else if (sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main")) {
        // The guard holds off writers; a reader that is just taking its lock is waited for briefly.
        for (int attempt = 0; attempt < 20; ++attempt) {
            rc = sqlite3_backup_step(b, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(100);
        }
        const int finished = sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE && finished != SQLITE_OK)
            rc = finished;
        if (rc != SQLITE_DONE)
            error = backupFailure(rc, sqlite3_errstr(rc), sqlite3_system_errno(dst));
    } else {
        error = backupFailure(sqlite3_errcode(dst), sqlite3_errmsg(dst));
    }
    sqlite3_close(dst);
    return error;
}

// Puts the written copy in place of `to`; with keepPrevious the copy it replaces becomes "<to>.1".
QString putInPlace(const QString &part, const QString &to, bool keepPrevious)
{
    if (keepPrevious && QFileInfo::exists(to)) {
        QString error;
        if (!renameReplacing(to, to + QStringLiteral(".1"), error))
            return QStringLiteral("прежнюю копию не удалось переименовать");
    }
    QString error;
    if (!renameReplacing(part, to, error))
        return QStringLiteral("копию не удалось переименовать");
    return {};
}

// Copies the database as its last commit left it, aside and then renamed, so an existing copy is
// replaced whole or left as it was. The engine does the reading: it rolls back a write that a dead
// process left half done and waits for a running one, where a plain file copy would take the
// half-written pages. With keepPrevious the copy it replaces becomes "<to>.1". Empty when the copy
// is in place, else why it is not (nothing of it is left behind then).
QString backupDatabase(const QString &from, const QString &to, bool keepPrevious = false)
{
    if (!QFileInfo(from).isFile())
        return QStringLiteral("файла базы данных нет");
    const QByteArray path = libraryFileName(from);
    // One program at a time writes a copy: two starting together would write into the same
    // temporary file, and one could put the other's half-written copy in place. A connection of its
    // own holds the write lock of the database meanwhile (the copying one may not: the engine does
    // not copy from a connection in a write transaction), so the second waits until the first is
    // done. A file nobody may write has no such lock, and no program writes it meanwhile.
    sqlite3 *guard = nullptr;
    sqlite3 *src = nullptr;
    QString error;
    // Read-write when the file allows it: only then can an interrupted write be rolled back.
    int rc = sqlite3_open_v2(path.constData(), &guard, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // Up to two seconds for another program to finish its write.
        sqlite3_busy_timeout(guard, 2000);
        rc = sqlite3_exec(guard, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if ((rc & 0xFF) == SQLITE_READONLY)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        error = backupFailure(rc, guard ? sqlite3_errmsg(guard) : nullptr);
    } else if ((rc = sqlite3_open_v2(path.constData(), &src, SQLITE_OPEN_READWRITE, nullptr)) != SQLITE_OK) {
        error = backupFailure(rc, src ? sqlite3_errmsg(src) : nullptr);
    } else {
        const QString part = to + QStringLiteral(".part");
        removePartFiles(part);
        error = copyInto(src, part);
        if (error.isEmpty())
            error = putInPlace(part, to, keepPrevious);
        removePartFiles(part);
    }
    sqlite3_close(src);
    sqlite3_close(guard); // ends its transaction
    return error;
}

void execOrThrow(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw SomratError(dbErrorText(q.lastError()) + QStringLiteral(" (") + sql + QLatin1Char(')'));
}

// Column names of a table (lower case), empty when the table does not exist.
QSet<QString> columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSet<QString> r;
    if (isServerDb(db)) {
        QSqlQuery q = dbExec(db,
                             QStringLiteral("SELECT column_name FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = lower(?)"),
                             {table});
        while (dbNext(q))
            r.insert(q.value(0).toString().toLower());
        return r;
    }
    QSqlQuery q(db);
    // The table name comes from our own schema, never from data.
    execOrThrow(q, QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (q.next())
        r.insert(q.value(1).toString().toLower());
    return r;
}

// One column step of the old upgrade list: the table and column, the type the old engine was given,
// its size (0 for none) and the extra word (a default value or "NULL"; empty for none).
struct Step {
    const char *version;
    const char *table;
    const char *column;
    const char *type;
    int size;
    const char *extra;
};

const Step kSteps[] = {
    {"1.2", "ListPos", "okpdtr", "VARCHAR", 255, "NULL"},
    {"1.3", "Subdivision", "sectionName", "LONGCHAR", 0, ""},
    {"1.3", "List", "nav1Beg", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "nav1End", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "nav2Beg", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "nav2End", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "ot1Beg", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "ot1End", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "ot2Beg", "VARCHAR", 50, "NULL"},
    {"1.3", "List", "ot2End", "VARCHAR", 50, "NULL"},
    {"1.3", "WorkPeriod", "stagCalcBasis", "VARCHAR", 50, "NULL"},
    {"1.3", "Subdivision", "byNameList_type", "VARCHAR", 20, ""},
    {"1.4", "WorkPeriod", "comment", "LONGCHAR", 0, ""},
    {"1.4", "List", "attDate", "DATETIME", 0, "NULL"},
    {"2.0", "ListPos", "okpdtr", "LONGCHAR", 0, ""},
    {"2.0", "ListPos", "discription", "LONGCHAR", 0, ""},
    {"2.0", "List", "lstYear", "INTEGER", 0, "2007"},
    {"2.0.4", "ListPos", "docs", "LONGCHAR", 0, ""},
    {"2.2", "WorkPeriod", "factMH", "INTEGER", 0, "NULL"},
    {"2.2", "WorkPeriod", "factDM", "INTEGER", 0, "NULL"},
    {"3.0", "List", "lstPeriod", "INTEGER", 0, ""},
    {"3.1", "List", "isProgrTotal", "YESNO", 0, "NULL"},
    {"3.2", "List", "address", "LONGCHAR", 0, "NULL"},
    {"3.2", "Subdivision", "address", "LONGCHAR", 0, "NULL"},
    {"3.2", "Subdivision", "nav1Beg", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "nav1End", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "nav2Beg", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "nav2End", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "ot1Beg", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "ot1End", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "ot2Beg", "VARCHAR", 50, "NULL"},
    {"3.2", "Subdivision", "ot2End", "VARCHAR", 50, "NULL"},
    {"3.2", "ListPos", "profession", "LONGCHAR", 0, ""},
    {"3.2", "WorkPeriod", "post", "LONGCHAR", 0, ""},
    {"3.2", "WorkPeriod", "post_staff", "LONGCHAR", 0, ""},
    {"3.2", "WorkPeriod", "comment", "LONGCHAR", 0, ""},
    {"3.4.1", "ListPos", "dopTariff", "VARCHAR", 50, "NULL"},
    {"3.4.1", "WorkPeriod", "dopTariff", "VARCHAR", 50, "NULL"},
    {"3.5", "Subdivision", "manufactureDiscr", "LONGCHAR", 0, ""},
    {"3.5", "Subdivision", "sectionDiscr", "LONGCHAR", 0, ""},
    {"3.5.2", "ListPos", "utClass", "VARCHAR", 50, "NULL"},
    {"3.5.2", "WorkPeriod", "utClass", "VARCHAR", 50, "NULL"},
    {"3.5.5", "Subdivision", "attDate", "DATETIME", 0, "NULL"},
    {"3.5.5", "Subdivision", "specDate", "DATETIME", 0, "NULL"},
    {"3.5.5", "ListPos", "attDate", "DATETIME", 0, "NULL"},
    {"3.5.5", "ListPos", "specDate", "DATETIME", 0, "NULL"},
    {"3.5.6", "Employee", "address", "VARCHAR", 200, "NULL"},
    {"3.6", "Employee", "docCheckResult", "VARCHAR", 200, "NULL"},
    {"3.6", "Employee", "fired", "INTEGER", 0, "0"},
    {"3.6", "Employee", "birthDate", "VARCHAR", 20, ""},
    // The rural mark of work periods becomes a basis code here (see convertVillage).
    {"3.6", "WorkPeriod", "village", "INTEGER", 0, "0"},
    {"3.6", "ListPos", "terr_cond", "VARCHAR", 255, ""},
    {"3.6", "WorkPeriod", "add_stag", "VARCHAR", 255, ""},
    {"3.6", "WorkPeriod", "terr_cond", "VARCHAR", 255, ""},
    {"3.6", "Employee", "address", "LONGCHAR", 0, "NULL"},
};

bool namedByStep(const QString &table, const QString &column)
{
    for (const Step &s : kSteps)
        if (table.compare(QLatin1String(s.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(s.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNumber(const QString &s)
{
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

// The declared SQLite type of a column added by an upgrade step: the type of the current schema,
// with the step's default value when it gives one.
QString addedColumnType(const QString &table, const QString &column, const QString &extra)
{
    QString type = QStringLiteral("INTEGER");
    if (const Schema::Table *t = Schema::table(table))
        if (const Schema::Column *c = Schema::column(*t, column))
            type = c->type;
    if (isNumber(extra) && !type.contains(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
        type += QStringLiteral(" DEFAULT ") + extra;
    return type;
}

void addColumn(const QSqlDatabase &db, const QString &table, const QString &column, const QString &type)
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("- Вносятся изменения в БД"));
    QSqlQuery q(db);
    execOrThrow(q, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') +
                       (isServerDb(db) ? Schema::serverType(type) : type));
    log.AddEntry(QStringLiteral("- Внесение изменения в БД завершено"));
}

// An existing column is never rebuilt: SQLite does not enforce text sizes, and "text", "long text"
// and the old date-time type all keep our text values as they are (type affinity), so the old type
// and size changes have nothing to do here.
void ensureColumn(const QSqlDatabase &db, const Step &s, QHash<QString, QSet<QString>> &columns)
{
    const QString table = QLatin1String(s.table);
    const QString column = QLatin1String(s.column);
    const QString extra = QLatin1String(s.extra);
    auto &cols = columns[table.toLower()];
    QString text = QStringLiteral("Изменения БД, проверить ");
    const bool missing = !cols.contains(column.toLower());
    if (missing)
        text += QStringLiteral("наличие поля ") + column;
    else if (s.size == 0)
        text += QStringLiteral("тип поля ") + column;
    else if (extra.isEmpty())
        text += QStringLiteral("размер поля ") + column;
    TLogger::instance().AddEntry(text);
    if (missing) {
        addColumn(db, table, column, addedColumnType(table, column, extra));
        cols.insert(column.toLower());
    }
}

// Older files marked a rural work period with WorkPeriod.village = 1; it is now the basis code
// "СЕЛО" of that period.
void convertVillage(const QSqlDatabase &db, QHash<QString, QSet<QString>> &columns)
{
    auto &cols = columns[QStringLiteral("workperiod")];
    // Checked like any other column; a file without the mark needs nothing here.
    const bool present = cols.contains(QStringLiteral("village"));
    TLogger::instance().AddEntry(
        QStringLiteral("Изменения БД, проверить ") +
        (present ? QStringLiteral("тип поля village") : QStringLiteral("наличие поля village")));
    if (!present)
        return;
    dbExec(db,
           QStringLiteral("INSERT INTO PrivilegeBasis (name, period_id) SELECT ?, wp.period_id FROM WorkPeriod wp "
                          "WHERE wp.village = 1"),
           {QStringLiteral("СЕЛО")});
    QSqlQuery q(db);
    execOrThrow(q, QStringLiteral("ALTER TABLE WorkPeriod DROP COLUMN village"));
    cols.remove(QStringLiteral("village"));
}

} // namespace

void copyFromDbPath(const QString &dbFile)
{
    const QString path = programIni().value(QStringLiteral("common"), QStringLiteral("dbPath"), dbFile);
    if (path.isEmpty() || QFileInfo::exists(dbFile) || !QFileInfo(path).isFile())
        return;
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(dbFile).absoluteFilePath())
        return;
    // QFile::copy never overwrites.
    QFile::copy(path, dbFile);
}

bool createDatabaseIfMissing(const QString &dbFile)
{
    if (QFileInfo::exists(dbFile))
        return false;
    const QString part = dbFile + QStringLiteral(".new");
    QFile::remove(part);
    {
        DbFileConnection c(part);
        DbWriteTransaction t(c.db());
        for (const QString &sql : Schema::createStatements())
            dbExec(c.db(), sql);
        dbExec(c.db(), QStringLiteral("PRAGMA user_version = %1").arg(Schema::kVersion));
        t.commit();
    }
    if (QString error; !renameReplacing(part, dbFile, error)) {
        QFile::remove(part);
        throw SomratError(QStringLiteral("Не удалось создать файл базы данных ") + dbFile);
    }
    return true;
}

QStringList backupFileNames()
{
    return {QStringLiteral("backup_current"), QStringLiteral("backup_current.1"), QStringLiteral("backup_old.db")};
}

QString existingBackups(const QString &dbFile)
{
    const QDir folder = QFileInfo(dbFile).absoluteDir();
    QStringList found;
    for (const QString &name : backupFileNames()) {
        const QFileInfo fi(folder.filePath(name));
        if (fi.isFile() && fi.size() > 0)
            found << QStringLiteral("%1 (%2, %3 байт)")
                         .arg(QDir::toNativeSeparators(fi.absoluteFilePath()),
                              fi.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                         .arg(fi.size());
    }
    return found.join(QStringLiteral(", "));
}

void requireReadableDatabase(const QString &dbFile)
{
    const QFileInfo fi(dbFile);
    if (!fi.exists())
        return;
    const QString shown = QDir::toNativeSeparators(dbFile);
    QString message;
    if (!fi.isFile()) {
        message = QStringLiteral("%1 не является файлом базы данных.").arg(shown);
    } else if (fi.size() == 0) {
        message = QStringLiteral("Файл базы данных %1 пуст (0 байт).").arg(shown);
    } else {
        // Read-write where allowed: a write a dead process left half done is rolled back on reading.
        const QByteArray path = libraryFileName(dbFile);
        sqlite3 *h = nullptr;
        int rc = sqlite3_open_v2(path.constData(), &h, fi.isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                                 nullptr);
        if (rc == SQLITE_OK) {
            BusyWait::install(h);
            rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        const QString engine = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
        sqlite3_close(h);
        // Held by another program past the wait: nothing is known against the file, and copying a
        // backup over it would lose what that program is writing.
        if (rc != SQLITE_OK && BusyWait::isBusy(rc)) {
            message = BusyWait::fileBusyMessage(dbFile) + QStringLiteral(" (") + engine + QLatin1Char(')');
            TLogger::instance().AddEntry(message);
            throw SomratError(message);
        }
        if (rc != SQLITE_OK)
            message = QStringLiteral("Файл базы данных %1 поврежден или не является базой данных программы (%2).")
                          .arg(shown, engine);
    }
    if (message.isEmpty())
        return;
    message += restoreAdvice(dbFile, true);
    TLogger::instance().AddEntry(message);
    throw SomratError(message);
}

QString restoreAdvice(const QString &dbFile, bool stopped)
{
    const QString backups = existingBackups(dbFile);
    QString message = stopped ? QStringLiteral(" Работа с ним остановлена, резервные копии не тронуты.")
                              : QStringLiteral(" Данные читаются, насколько это возможно; в файл ничего не "
                                               "записывается, резервные копии не тронуты.");
    message += backups.isEmpty()
                   ? QStringLiteral(" Резервных копий в папке программы нет.")
                   : QStringLiteral(" Восстановите базу данных из резервной копии: закройте программу и "
                                    "скопируйте резервную копию на место файла %1. Резервные копии: ")
                             .arg(QDir::toNativeSeparators(dbFile)) +
                         backups + '.';
    return message;
}

QString damagedMessage(const QString &dbFile, const QString &check, bool stopped)
{
    return QStringLiteral("Файл базы данных %1 поврежден: проверка нашла ошибки (%2).")
               .arg(QDir::toNativeSeparators(dbFile), check) +
           restoreAdvice(dbFile, stopped);
}

namespace {
// Takes one backup; a failure is logged and added to the failures the user is told about.
void takeBackup(const QString &dbFile, const QString &to, bool keepPrevious, QStringList &failures)
{
    const QString error = backupDatabase(dbFile, to, keepPrevious);
    if (error.isEmpty())
        return;
    const QString message =
        QStringLiteral("Резервная копия %1 не записана: %2").arg(QDir::toNativeSeparators(to), error);
    TLogger::instance().AddEntry(message);
    failures << message;
}
} // namespace

bool makeBackups(const QString &dbFile, bool createdNow, QString *failure, QString *checkFound, bool *busy)
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("Проверка необходимости резервного копирования базы данных"));
    if (createdNow) {
        const QString backups = existingBackups(dbFile);
        if (!backups.isEmpty()) {
            // A database made empty at this start would push the user's last good copy out.
            log.AddEntry(QStringLiteral("База данных создана заново, резервные копии не заменены: ") + backups);
            return true;
        }
    }
    bool held = false;
    const QString check = integrityCheck(dbFile, &held);
    if (busy)
        *busy = held;
    if (check != QLatin1String("ok")) {
        if (checkFound)
            *checkFound = check;
        log.AddEntry(held ? QStringLiteral("Резервные копии не заменены: база данных %1 занята другой программой (%2)")
                                .arg(QDir::toNativeSeparators(dbFile), check)
                          : QStringLiteral("Резервные копии не заменены: проверка базы данных %1 нашла ошибки (%2)")
                                .arg(QDir::toNativeSeparators(dbFile), check));
        return false;
    }
    log.AddEntry(QStringLiteral("Резервное копирование базы данных предыдущей версии"));
    IniFile ini = programIni();
    const QString version = ShortVersion();
    const QString folder = QFileInfo(dbFile).absolutePath() + QLatin1Char('/');
    QStringList failures;
    if (ini.value(QStringLiteral("backup"), QStringLiteral("old"), QStringLiteral("none")) != version) {
        const int before = int(failures.size());
        takeBackup(dbFile, folder + QStringLiteral("backup_old.db"), false, failures);
        if (failures.size() == before)
            ini.setValue(QStringLiteral("backup"), QStringLiteral("old"), version);
    }
    const int before = int(failures.size());
    takeBackup(dbFile, folder + QStringLiteral("backup_current"), true, failures);
    if (failures.size() == before)
        ini.setValue(QStringLiteral("backup"), QStringLiteral("current"), version);
    log.AddEntry(QStringLiteral("Резервное копирование завершено"));
    if (failure && !failures.isEmpty())
        *failure = failures.join(QStringLiteral("; ")) + QStringLiteral(". Прежние резервные копии не тронуты.");
    return true;
}

bool isDatabaseHeld(const QString &dbFile)
{
    const QFileInfo fi(dbFile);
    if (!fi.exists())
        return false;
    // A file marked read-only counts as held, even for a user whom the system would let write it.
    if (!fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner))
        return true;
    // POSIX locks do not show between handles of one process, but SQLite sees every connection of
    // this process and of others: a separate handle that cannot take the exclusive lock at once
    // means somebody holds the file.
    sqlite3 *h = nullptr;
    const QByteArray path = libraryFileName(dbFile);
    bool held = true;
    if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_db_readonly(h, "main") == 0) {
        sqlite3_busy_timeout(h, 0);
        if (sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            held = false;
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(h);
    return held;
}

bool compactIfFree(const QString &dbFile)
{
    if (!QFileInfo::exists(dbFile) || isDatabaseHeld(dbFile))
        return false;
    TLogger::instance().AddEntry(QStringLiteral("БД свободна, производим сжатие и восстановление"));
    try {
        DbFileConnection c(dbFile, false, 0);
        QSqlQuery q(c.db());
        return q.exec(QStringLiteral("VACUUM"));
    } catch (const SomratError &) {
        return false;
    }
}

int schemaVersion(const QSqlDatabase &db)
{
    if (isServerDb(db)) {
        const QString table = QString::fromLatin1(Schema::kServerVersionTable);
        QSqlQuery q = dbExec(db, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {table.toLower()});
        if (!dbNext(q) || !q.value(0).toBool())
            return 0;
        q = dbExec(db, QStringLiteral("SELECT coalesce(max(version), 0) FROM ") + table);
        return dbNext(q) ? q.value(0).toInt() : 0;
    }
    QSqlQuery q(db);
    execOrThrow(q, QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

QString integrityCheck(const QString &dbFile, bool *busy)
{
    sqlite3 *h = nullptr;
    QString result;
    int rc = SQLITE_OK;
    // Read-write, so that a write a dead process left half done is rolled back first.
    if ((rc = sqlite3_open_v2(libraryFileName(dbFile).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)) != SQLITE_OK) {
        result = QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
    } else {
        // Another program's big write can hold the file for a while; it is waited for as the
        // main connection waits.
        BusyWait::install(h);
        sqlite3_stmt *st = nullptr;
        // The full check: the quick one does not compare the indexes with their tables, and a
        // changed index record would let every write go into a damaged file.
        if ((rc = sqlite3_prepare_v2(h, "PRAGMA integrity_check(5)", -1, &st, nullptr)) != SQLITE_OK) {
            result = QString::fromUtf8(sqlite3_errmsg(h));
        } else {
            QStringList lines;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            result = rc == SQLITE_DONE ? lines.join(QStringLiteral("; ")) : QString::fromUtf8(sqlite3_errmsg(h));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    if (busy)
        *busy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    return result;
}

bool needsUpgrade(const QString &dbFile)
{
    try {
        DbFileConnection c(dbFile, true);
        return schemaVersion(c.db()) < Schema::kVersion;
    } catch (const SomratError &) {
        return false;
    }
}

void upgradeSchema(const QSqlDatabase &db)
{
    if (schemaVersion(db) >= Schema::kVersion)
        return;
    TLogger &log = TLogger::instance();
    const bool server = isServerDb(db);
    DbWriteTransaction t(db);
    // Two programs starting at once on a new server database: the second waits for the first.
    if (server)
        dbExec(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kServerSetupLock});
    // Another program may have brought the file up to date while this one waited for the lock.
    if (schemaVersion(db) >= Schema::kVersion)
        return;

    QSqlQuery q(db);
    if (server) {
        log.AddEntry(QStringLiteral("Создание функций и правила сравнения текста в базе данных на сервере"));
        for (const QString &sql : serverFunctionStatements())
            execOrThrow(q, sql);
    }
    QHash<QString, QSet<QString>> columns;
    for (const auto &table : Schema::tables()) {
        QSet<QString> cols = columnsOf(db, table.name);
        if (cols.isEmpty()) {
            execOrThrow(q, Schema::createTableSql(table, server));
            cols = columnsOf(db, table.name);
        }
        columns.insert(table.name.toLower(), cols);
    }
    // Adds what the current layout has and the file lacks; the steps' own columns only when asked.
    auto addMissing = [&](bool stepColumns) {
        for (const auto &table : Schema::tables()) {
            auto &cols = columns[table.name.toLower()];
            for (const auto &c : table.columns) {
                if (cols.contains(c.name.toLower()) || (!stepColumns && namedByStep(table.name, c.name)))
                    continue;
                log.AddEntry(QStringLiteral("Изменения БД, проверить наличие поля ") + c.name);
                addColumn(db, table.name, c.name, c.type);
                cols.insert(c.name.toLower());
            }
        }
    };
    // The columns no step names (the references between tables among them) first: the indexes and
    // the rural-mark conversion need them.
    addMissing(false);
    for (const QString &sql : Schema::indexStatements())
        execOrThrow(q, sql);

    QString group;
    // The steps bring the files of older versions up; a server database is never of those.
    for (const Step &s : server ? std::span<const Step>() : std::span<const Step>(kSteps)) {
        const QString version = QLatin1String(s.version);
        if (version != group) {
            group = version;
            log.AddEntry(QStringLiteral("Изменения БД для версии ") + version);
        }
        if (qstrcmp(s.column, "village") == 0)
            convertVillage(db, columns);
        else
            ensureColumn(db, s, columns);
    }
    addMissing(true);
    if (server) {
        const QString table = QString::fromLatin1(Schema::kServerVersionTable);
        execOrThrow(q, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (version INTEGER NOT NULL)"));
        execOrThrow(q, QStringLiteral("DELETE FROM ") + table);
        execOrThrow(q, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (version) VALUES (%1)").arg(Schema::kVersion));
    } else {
        execOrThrow(q, QStringLiteral("PRAGMA user_version = %1").arg(Schema::kVersion));
    }
    q = QSqlQuery();
    t.commit();
}

} // namespace Maintenance
