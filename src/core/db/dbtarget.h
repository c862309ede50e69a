#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which database the program works with: the SQLite file "source.db" of the program folder (the
// default, made on first start with no set-up) or a database on a PostgreSQL server that several
// operators share.
//
// Chosen, first match wins: "--db URL" on the command line, the environment variable SOMRAT_DB
// (same URL), section [database] of "list.ini" (driver = sqlite | postgresql, host, port, dbname,
// user). The password is never kept by the program: the server's client library reads it from the
// user's ~/.pgpass or from PGPASSWORD, as the server's own tools do.
struct DbTarget {
    enum class Driver { Sqlite, Postgres };
    Driver driver = Driver::Sqlite;
    QString host;   // empty: the local server through its socket
    int port = 0;   // 0: the default port (5432)
    QString dbname; // empty: the user's name, as the client library takes it
    QString user;   // empty: the operating system user

    bool isServer() const { return driver == Driver::Postgres; }
    // "postgresql://user@host:port/dbname" (parts left out when empty), "sqlite" for the file.
    QString url() const;
    // For messages: "сервер PostgreSQL host:port, база данных «name», пользователь «user»".
    QString describe() const;
    bool operator==(const DbTarget &o) const = default;
};

// Reads "postgresql://[user@][host][:port][/dbname]" (also "postgres://"), or "sqlite" for the local
// file. A password in the URL is refused: it must not end up in a process list or a shell history.
// nullopt with a Russian message in *error for anything else: the message says what is wrong and
// shows no more of the address than addressShown does.
std::optional<DbTarget> parseDbUrl(const QString &text, QString *error);

// The address as a message may show it: its scheme and the user name, "…" for the rest; empty for
// a text that is no address at all. Nothing after the user name is ever shown, whatever it holds: a
// password with "/", "#" or "?" in it breaks the address apart anywhere, and a parameter may name a
// password in any spelling.
QString addressShown(const QString &text);

// Section [database] of "list.ini" of the program folder.
DbTarget readIniTarget();
// false when the file cannot be written.
bool writeIniTarget(const DbTarget &target);

// Takes "--db URL" / "--db=URL" out of args (only options before the first non-option argument
// when commandStyle is set, so a console command may have a "--db" of its own) and remembers it
// for this run. Returns an error text for a bad URL, empty otherwise.
QString initDbTarget(QStringList &args, bool commandStyle = false);
// For tests and callers that know it: the database of this run, overriding list.ini.
void setDbTargetOverride(const std::optional<DbTarget> &target);

// The database this run works with (see above).
DbTarget configuredDbTarget();
// Where it came from, for the settings window: true when --db or SOMRAT_DB chose it.
bool dbTargetOverridden();

// Connects to the server once and disconnects; empty when it worked, else the Russian message
// with the server's words. For the settings window's connection test.
QString testServerConnection(const DbTarget &target);
