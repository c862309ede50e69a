/*
 * migrate-to-server copies the local database into an empty PostgreSQL database given by --db. It
 * first opens the local file read-only and records a SHA-256 digest of each stored list's dump
 * text. It then opens the server and, in one write transaction, locks it, confirms it is empty and
 * copies the tables from the local file. It recomputes every digest with the server open and
 * reaches commit only if all of them match. An occupied server, a mismatch or any SomratError
 * returns a failure before tr.commit.
 */
#include "app/error.h"
#include "app/ui.h"
#include "command.h"
#include "db/database.h"
#include "db/dbtarget.h"
#include "db/liststore.h"
#include "db/servercopy.h"
#include "formats/listjson/listjson.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace {

// What `dump` prints for the list, as a digest: the copy on the server must give the same text.
QByteArray dumpDigest(int listId)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The dump arrives in chunks, and each chunk is fed into the hash, so equal digests mean
    // byte-identical dump text.
    ListJson::writeStoredList(listId, [&](const QByteArray &text) { hash.addData(text); });
    return hash.result();
}

// The module of one side, opened with the given database as the run's own.
std::unique_ptr<TListDBModule> openSide(const DbTarget &target, DbStartup startup)
{
    // The override is set before the module is built, so the new module opens that target.
    setDbTargetOverride(target);
    return std::make_unique<TListDBModule>(startup);
}

// migrate-to-server --db URL
int runMigrate(const QStringList &args)
{
    QString url;
    // Accepts either "--db URL" or "--db=URL"; mid(5) drops the five characters of "--db=",
    // leaving just the URL.
    if (args.size() == 2 && args[0] == QLatin1String("--db"))
        url = args[1];
    else if (args.size() == 1 && args[0].startsWith(QLatin1String("--db=")))
        url = args[0].mid(5);
    else
        return usageError(QStringLiteral("migrate-to-server"));
    QString error;
    const auto server = parseDbUrl(url, &error);
    if (!server) {
        cerr() << error << Qt::endl;
        return CliFailure;
    }
    // A URL that parses but is not a server, such as a local file, is refused.
    if (!server->isServer()) {
        cerr() << "Перенос выполняется в базу данных на сервере PostgreSQL: укажите --db "
                  "postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР:ПОРТ/БАЗА"
               << Qt::endl;
        return CliFailure;
    }
    const DbTarget local; // the file of the program folder, whatever list.ini names
    QElapsedTimer timer;
    timer.start();

    // 1. The local lists, each as `dump` gives it.
    struct Stored {
        int id;
        QByteArray digest;
    };
    std::vector<Stored> lists;
    try {
        // This module lives only until the end of the block, so the local side is closed before
        // the server side is opened.
        const auto side = openSide(local, DbStartup::ReadOnly);
        for (const int id : storedListIds())
            lists.push_back({id, dumpDigest(id)});
    } catch (const SomratError &e) {
        cerr() << "Не удалось прочитать локальную базу данных " << databaseFilePath() << ": " << e.message()
               << Qt::endl;
        return CliFailure;
    }

    // 2. The copy, checked before it is committed: on any failure the server keeps nothing of it.
    try {
        const auto side = openSide(*server, DbStartup::Full);
        // The local file is opened here as the copy source, alongside the server module.
        DbFileConnection file(databaseFilePath(), true);
        ServerCopy::Counts counts;
        {
            DbWriteTransaction tr;
            // The lock is taken inside the transaction before the row count, so the emptiness
            // check and the copy run under it.
            ServerCopy::lockForCopy(mainDb());
            if (const qint64 rows = ServerCopy::rowCount(mainDb()); rows > 0) {
                const int n = ServerCopy::listCount(mainDb());
                cerr() << "База данных на сервере не пуста (" << server->describe() << "): в ней уже есть "
                       << (n > 0 ? QStringLiteral("перечни (%1)").arg(n) : QStringLiteral("записи (%1)").arg(rows))
                       << ". Перенос выполняется только в пустую базу данных; ничего не перенесено." << Qt::endl;
                return CliFailure;
            }
            counts = ServerCopy::copyTables(file.db(), mainDb(), [](const QString &table, qint64 rows) {
                cout() << "Таблица " << table << ": " << rows << Qt::endl;
            });
            // Digests are recomputed with the server side open, before commit; the first mismatch
            // throws and tr.commit is never reached.
            for (const Stored &s : lists)
                if (dumpDigest(s.id) != s.digest)
                    throw SomratError(QStringLiteral("перечень %1 на сервере не совпадает с локальным (выгрузка "
                                                     "dump различается); возможно, локальная база данных "
                                                     "изменилась во время переноса")
                                          .arg(s.id));
            tr.commit();
        }
        cout() << "Перенесено перечней: " << counts.lists << ", подразделений: " << counts.subdivisions
               << ", работников: " << counts.employees << " (записей всего: " << counts.rows << ") в "
               << server->describe() << ". Выгрузка каждого перечня на сервере совпадает с локальной. Время: "
               << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) << " с" << Qt::endl;
        return CliOk;
    } catch (const SomratError &e) {
        cerr() << "Перенос не выполнен, на сервере ничего не изменено: " << e.message() << Qt::endl;
        return CliFailure;
    }
}

CliRegistrar reg{{QStringLiteral("migrate-to-server"),
                  QStringLiteral("--db postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР:ПОРТ/БАЗА"),
                  QStringLiteral("Перенести все перечни локальной базы данных в пустую базу данных на сервере "
                                 "PostgreSQL одной транзакцией и сверить выгрузку каждого перечня"),
                  runMigrate, CliAccess::ReadOnly}};
} // namespace
