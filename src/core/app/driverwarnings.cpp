/*
 * Qt warnings whose text starts with a known SQL driver prefix go to the program's log with "Qt: "
 * in front; every other message is handed to the handler installed before.
 */
#include "app/driverwarnings.h"

#include "app/logger.h"

#include <QtGlobal>

namespace {

QtMessageHandler gPrevious = nullptr;

bool isDriverWarning(const QString &text)
{
    static const char *const prefixes[] = {
        "Unable to free statement", "QPSQLDriver::", "QPSQLResult::",        "QSQLiteDriver::",
        "QSQLiteResult::",          "QSqlQuery::",   "QSqlDatabasePrivate::"};
    for (const char *p : prefixes)
        if (text.startsWith(QLatin1String(p)))
            return true;
    return false;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && isDriverWarning(text)) {
        logEntry(QStringLiteral("Qt: ") + text.trimmed());
        return;
    }
    if (gPrevious)
        gPrevious(type, context, text);
}

} // namespace

void routeDriverWarningsToLog()
{
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    // A second call would otherwise store this handler as its own predecessor, and each passed-on
    // message would call itself without end.
    if (previous != handler)
        gPrevious = previous;
}
