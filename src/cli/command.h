#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

// Exit statuses of somrat-cli.
enum CliStatus { CliOk = 0, CliDataErrors = 1, CliFailure = 2 };

struct CliCommand {
    QString name;
    QString usage;       // arguments, e.g. "LIST_ID"
    QString description; // one line, Russian
    // Receives the arguments after the command name. The program folder is set already.
    std::function<int(const QStringList &args)> run;
};

// Every subcommand registers itself from its own file: static CliRegistrar r{{...}};
class CliRegistrar {
public:
    explicit CliRegistrar(CliCommand command);
};

const QList<CliCommand> &cliCommands();

// Console output in UTF-8.
QTextStream &cout();
QTextStream &cerr();

// Prints the usage line of one command to stderr and returns CliFailure.
int usageError(const QString &commandName);

// A list key given on the command line, or nothing when the text is no whole number.
std::optional<int> parseListId(const QString &text);

// Says that the database holds no list with this key and returns CliDataErrors.
int noSuchList(int listId);

// Opens the database of the program folder (creating a fresh one when needed). Returns false and
// prints the message when it cannot be opened.
bool cliOpenDatabase();
