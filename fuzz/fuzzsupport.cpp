/*
 * Sets up, once per process, what each fuzz target relies on: a QCoreApplication, a temporary
 * folder that becomes the program folder and holds copies of the data files, and a main SQLite
 * connection on an in-memory database with the program's schema and SQL functions. The folder sits
 * in a function-local static unique_ptr, so the first init creates it and later calls return at
 * once. init must run before writeInput, which uses the folder without a check, and before home
 * returns anything but an empty string.
 */
#include "fuzzsupport.h"

#include "app/programfolder.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/sqlfunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace FuzzSupport {

namespace {
std::unique_ptr<QTemporaryDir> &folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void init()
{
    if (folder())
        return;
    static int argc = 1;
    static char name[] = "somrat-fuzz";
    static char *argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so both are static; the object is never
    // deleted and lives for the whole process.
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
    // Scratch files on a memory disk where there is one: every input is written once.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder() = std::make_unique<QTemporaryDir>(base + QStringLiteral("/somrat-fuzz-XXXXXX"));
    const QString data = QStringLiteral(SOMRAT_DATA_DIR);
    for (const char *f : {"perech-vbzt.xsd", "perech-vbzt-additional.xml", "okpdtr.csv"})
        QFile::copy(QDir(data).filePath(QString::fromUtf8(f)), folder()->filePath(QString::fromUtf8(f)));
    setProgramFolder(folder()->path());
}

QString home()
{
    return folder() ? folder()->path() : QString();
}

QString writeInput(const uint8_t *data, size_t size, const QString &name)
{
    const QString dir = folder()->filePath(QStringLiteral("input"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void openMemoryDatabase()
{
    // A second call keeps the existing database, rows included; clearMemoryDatabase is what
    // empties it.
    if (QSqlDatabase::contains(QLatin1String(kMainConnectionName)))
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kMainConnectionName));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open() || !registerSqlFunctions(sqliteHandle(db)))
        std::abort();
    QSqlQuery q(db);
    for (const QString &sql : Schema::createStatements())
        if (!q.exec(sql))
            std::abort();
}

void clearMemoryDatabase()
{
    QSqlQuery q(mainDb());
    // Deletes every row of each schema table while keeping the tables; a failed DELETE is ignored.
    for (const auto &t : Schema::tables())
        q.exec(QStringLiteral("DELETE FROM ") + t.name);
}

} // namespace FuzzSupport
