#pragma once

#include "app/error.h"
#include "db/busywait.h"
#include "db/database.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <future>
#include <memory>

// Another program's write, held open while the writer under test runs. A connection of its own, in
// a thread of its own, begins a write transaction on the database the test opened, runs the
// statements and keeps the transaction open until the writer under test is seen waiting for it,
// then commits. On the server the waiting is seen in the server's own list of blocked connections,
// so the order is the same in every run: the writer under test has read (or tried to read) the
// subdivision before the held write ends. On the file a wait of this process shows through the
// wait's watcher; a program of its own cannot be seen waiting, so the write ends after a while
// (the file lets only one writer in at a time: what it sees is the same whenever that is).
class HeldWrite {
public:
    struct Statement {
        QString sql;
        QVariantList values;
    };

    explicit HeldWrite(QList<Statement> statements) : fStatements(std::move(statements))
    {
        BusyWait::setWatcher(&fWatcher);
        fServer = isServerDb();
        if (fServer)
            fTarget = TListDBModule::instance()->target();
        else
            fPath = databaseFilePath();
        std::future<QString> held = fHeld.get_future();
        fThread.reset(QThread::create([this] { run(); }));
        fThread->start();
        fError = held.get();
    }

    ~HeldWrite() { finish(); }
    HeldWrite(const HeldWrite &) = delete;
    HeldWrite &operator=(const HeldWrite &) = delete;

    // Empty when the statements ran and the transaction is held; else what failed.
    QString error() const { return fError; }

    // Waits for the commit. Whether the writer under test was seen waiting before it.
    bool finish()
    {
        if (fThread) {
            fThread->wait();
            fThread.reset();
            BusyWait::setWatcher(nullptr);
        }
        return fSawWaiting;
    }

private:
    struct Watcher : BusyWait::Watcher {
        std::atomic<bool> waited{false};
        void waiting(int, int) override { waited = true; }
    };

    void run()
    {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("held_write_%1").arg(counter++);
        bool held = false;
        try {
            std::unique_ptr<DbFileConnection> file;
            QSqlDatabase db;
            if (fServer) {
                db = openServerConnection(name, fTarget);
            } else {
                file = std::make_unique<DbFileConnection>(fPath);
                db = file->db();
            }
            plain(db, fServer ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
            for (const Statement &s : fStatements)
                dbExec(db, s.sql, s.values);
            held = true;
            fHeld.set_value(QString());
            fSawWaiting = waitForWaiter(db);
            plain(db, QStringLiteral("COMMIT"));
        } catch (const SomratError &e) {
            if (!held)
                fHeld.set_value(e.message());
            else
                qWarning("the held write did not commit: %s", qPrintable(e.message()));
        }
        if (fServer)
            QSqlDatabase::removeDatabase(name);
    }

    // A statement without values (the server prepares only queries and row changes).
    static void plain(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw SomratError(dbErrorText(q.lastError()));
    }

    bool waitForWaiter(const QSqlDatabase &db)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < (fServer ? 60000 : 1500)) {
            if (fServer ? dbExec(db, kBlockedByMe).next() : fWatcher.waited.load())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // The connections that wait for this one. The list of locks is read afresh each time (the list of
    // connections would be the one read first in this transaction).
    inline static const QString kBlockedByMe =
        QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND pg_backend_pid() = ANY(pg_blocking_pids(pid))");

    QList<Statement> fStatements;
    bool fServer = false;
    DbTarget fTarget;
    QString fPath;
    Watcher fWatcher;
    std::promise<QString> fHeld;
    std::unique_ptr<QThread> fThread;
    QString fError;
    std::atomic<bool> fSawWaiting{false};
};
