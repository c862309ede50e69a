#include "db/busywait.h"

#include <QDir>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace BusyWait {

namespace {
std::atomic<Watcher *> gWatcher{nullptr};
std::atomic<QThread *> gWatcherThread{nullptr};
// Set while the watcher runs: a wait that starts from inside it (the window repaints) is not shown.
thread_local bool tInWatcher = false;

// A short wait is not worth a window.
constexpr int kShowAfterMs = 300;

// Short sleeps first, as SQLite's own busy timeout takes them: most waits end within milliseconds.
constexpr std::array<int, 12> kDelays{1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// The time slept before the count-th call of one wait. Counted rather than measured, so that a
// wait that starts inside another one (the watcher repaints) keeps its own account.
int waitedBefore(int count)
{
    int total = 0;
    for (int i = 0; i < count && i < int(kDelays.size()); ++i)
        total += kDelays[size_t(i)];
    if (count > int(kDelays.size()))
        total += (count - int(kDelays.size())) * kDelays.back();
    return total;
}

void tell(int waitedMs, int waitMs)
{
    Watcher *watcher = gWatcher.load();
    if (!watcher || tInWatcher || waitedMs < kShowAfterMs || gWatcherThread.load() != QThread::currentThread())
        return;
    tInWatcher = true;
    watcher->waiting(waitedMs, waitMs);
    tInWatcher = false;
}

int waitForOtherProgram(void *limit, int count)
{
    const int waitMs = int(reinterpret_cast<std::intptr_t>(limit));
    const int waited = waitedBefore(count);
    if (waited >= waitMs)
        return 0;
    tell(waited, waitMs);
    const int delay = count < int(kDelays.size()) ? kDelays[size_t(count)] : kDelays.back();
    sqlite3_sleep(std::min(delay, waitMs - waited));
    return 1;
}
} // namespace

void setWatcher(Watcher *watcher)
{
    gWatcherThread.store(watcher ? QThread::currentThread() : nullptr);
    gWatcher.store(watcher);
}

void install(sqlite3 *handle, int waitMs)
{
    if (!handle)
        return;
    if (waitMs <= 0)
        sqlite3_busy_handler(handle, nullptr, nullptr);
    else
        sqlite3_busy_handler(handle, waitForOtherProgram, reinterpret_cast<void *>(std::intptr_t(waitMs)));
}

bool isBusy(int sqliteCode)
{
    return (sqliteCode & 0xFF) == SQLITE_BUSY;
}

bool isBusyText(const QString &engineText)
{
    return engineText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

QString fileBusyMessage(const QString &dbFile)
{
    return QStringLiteral("Файл базы данных %1 занят: в него записывает другая программа, и за %2 с она не "
                          "закончила запись. Ничего не изменено; повторите действие, когда другая программа "
                          "закончит работу с базой данных.")
        .arg(QDir::toNativeSeparators(dbFile))
        .arg(kWaitMs / 1000);
}

QString busySentence()
{
    return QStringLiteral("база данных занята: в нее записывает другая программа, и за %1 с она не закончила "
                          "запись; ничего не изменено, повторите действие, когда другая программа закончит работу "
                          "с базой данных")
        .arg(kWaitMs / 1000);
}

} // namespace BusyWait
