#include "app/driverwarnings.h"
#include "app/platform.h"
#include "app/partfiles.h"
#include "app/programfolder.h"
#include "app/version.h"
#include "command.h"
#include "db/dbtarget.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {
QList<CliCommand> &registry()
{
    static QList<CliCommand> commands;
    return commands;
}

void printUsage(QTextStream &out)
{
    out << "Использование: somrat-cli [--home ПАПКА] [--db postgresql://ПОЛЬЗОВАТЕЛЬ@СЕРВЕР:ПОРТ/БАЗА] КОМАНДА "
           "[АРГУМЕНТЫ...]\n"
        << "       somrat-cli --version | --help\n\n"
        << "Команды:\n";
    auto commands = cliCommands();
    std::sort(commands.begin(), commands.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    for (const auto &c : commands)
        out << "  " << c.name << (c.usage.isEmpty() ? QString() : QLatin1Char(' ') + c.usage) << "\n      "
            << c.description << "\n";
    // After the commands, not indented: the manual page made from this text ends its list here.
    out << "\nРуководство пользователя (раздел 12: команды, коды завершения, формат report --data):\n"
        << dataFile(kManualFile) << "\n";
    out.flush();
}
} // namespace

CliRegistrar::CliRegistrar(CliCommand command)
{
    registry().append(std::move(command));
}

const QList<CliCommand> &cliCommands()
{
    return registry();
}

QTextStream &cout()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &cerr()
{
    static QTextStream s(stderr);
    return s;
}

std::optional<int> parseListId(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

QString asSentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

int noSuchList(int listId)
{
    cerr() << "В базе данных нет перечня с ключом " << listId << Qt::endl;
    return CliDataErrors;
}

int usageError(const QString &commandName)
{
    for (const auto &c : cliCommands())
        if (c.name == commandName)
            cerr() << "Использование: somrat-cli " << c.name << ' ' << c.usage << Qt::endl;
    return CliFailure;
}

namespace {
// The command named on the command line (the first argument that is not "--home DIR").
QByteArray commandName(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--home" || a == "--db") {
            ++i;
            continue;
        }
        if (!a.startsWith("--home=") && !a.startsWith("--db="))
            return a;
    }
    return {};
}

// Printed forms need fonts and text layout: that command runs a GUI application that shows no
// window.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    if (commandName(argc, argv) == "report") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", windowlessPlatform());
        // Starting without a desktop session makes Qt remark on the missing runtime folder, which
        // the console has no use for.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        auto app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previous);
        return app;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}
} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication &app = *application;
    // A warning of a database driver must not come before the command's own message.
    routeDriverWarningsToLog();
    useUtf8Console();
    QCoreApplication::setApplicationName(QStringLiteral("somrat"));
    QStringList args = app.arguments();
    args.removeFirst();

    QString folderError = initProgramFolder(args);
    // "--db URL" before the command picks the database of the run (a command may have its own).
    if (const QString dbError = initDbTarget(args, true); folderError.isEmpty())
        folderError = dbError;

    if (args.isEmpty()) {
        printUsage(cerr());
        return CliFailure;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--version")) {
        cout() << "Сомрат версия " << FullVersion() << Qt::endl;
        return CliOk;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printUsage(cout());
        return CliOk;
    }
    for (const auto &c : cliCommands()) {
        if (c.name != name)
            continue;
        if (!folderError.isEmpty()) {
            cerr() << folderError << Qt::endl;
            return CliFailure;
        }
        // What an interrupted export or report left behind goes now.
        PartFiles::sweepAtStart();
        cliSetAccess(c.access);
        const int rc = c.run(args);
        cout().flush();
        cerr().flush();
        return rc;
    }
    cerr() << "Неизвестная команда: " << name << "\n\n";
    printUsage(cerr());
    return CliFailure;
}
