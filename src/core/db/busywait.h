#pragma once

#include <QString>

struct sqlite3;

// Waiting for another program that holds the database file. SQLite lets one program write at a
// time, and one that writes a big transaction keeps the others even from reading until it commits.
// Every connection of ours waits for it alike, a reader as long as a writer (kWaitMs); a window
// shows meanwhile how long it has waited. A statement still refused after the wait fails with the
// engine's "database is locked", which the messages turn into "another program is writing to the
// database, nothing was changed": never into "the file is damaged".
namespace BusyWait {

inline constexpr int kWaitMs = 10000;

// Shows a wait; the window's implementation shows a progress window, none is set in a console run.
class Watcher {
public:
    virtual ~Watcher() = default;
    // Called several times a second while a statement waits (once it has waited a moment): the time
    // waited so far and the most it waits.
    virtual void waiting(int waitedMs, int waitMs) = 0;
};

// The watcher of this program's waits, nullptr for none. Only the waits of the thread that sets it
// reach it (a search in a thread of its own waits unseen).
void setWatcher(Watcher *watcher);

// Makes the connection wait up to waitMs for another program's lock (0: not at all), as above.
void install(sqlite3 *handle, int waitMs = kWaitMs);

// Whether SQLite's error code (or its words) says that another program held the database past
// the wait.
bool isBusy(int sqliteCode);
bool isBusyText(const QString &engineText);

// What the user learns after a wait in vain: as a sentence of its own, naming the file, and as the
// part of a longer message (dbErrorText puts the engine's words after it).
QString fileBusyMessage(const QString &dbFile);
QString busySentence();

} // namespace BusyWait
