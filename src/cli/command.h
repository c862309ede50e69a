#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// Exit statuses of somrat-cli.
enum CliStatus { CliOk = 0, CliDataErrors = 1, CliFailure = 2 };

// A command that only reads the database is registered CliAccess::ReadOnly: its run takes no
// backup and does not compact the file (a read must not rewrite the whole database each call).
enum class CliAccess { Writes, ReadOnly };

struct CliCommand {
    QString name;
    QString usage;       // arguments, e.g. "LIST_ID"
    QString description; // one line, Russian
    // Receives the arguments after the command name. The program folder is set already.
    std::function<int(const QStringList &args)> run;
    CliAccess access = CliAccess::Writes;
};

// Every subcommand registers itself from its own file:
//     CliRegistrar reg{{name, usage, description, run}};                        // writes
//     CliRegistrar reg{{name, usage, description, run, CliAccess::ReadOnly}};   // only reads
class CliRegistrar {
public:
    explicit CliRegistrar(CliCommand command);
};

const QList<CliCommand> &cliCommands();

// Console output in UTF-8.
QTextStream &cout();
QTextStream &cerr();

// A message printed on a line of its own starts with a capital letter (the engine's trouble reads
// "связь с сервером ..." where it follows another sentence).
QString asSentence(QString text);

// Prints the usage line of one command to stderr and returns CliFailure.
int usageError(const QString &commandName);

// A list key given on the command line, or nothing when the text is no whole number.
std::optional<int> parseListId(const QString &text);

// Says that the database holds no list with this key and returns CliDataErrors.
int noSuchList(int listId);

// The whole-list check that precedes writing the list file, with checking on: prints the card's
// message when the card fails, else the protocol lines, to stdout. True when neither the card nor
// any protocol line is an error (warnings do not count). Throws SomratError as the check does.
bool printListCheck(int listId);

// Opens the database of the program folder (creating a fresh one when needed), with the start-up
// care the running command's access allows. Returns false and prints the message when it cannot be
// opened.
bool cliOpenDatabase();

// Set by main before a command runs.
void cliSetAccess(CliAccess access);
