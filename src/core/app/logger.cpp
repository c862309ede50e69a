/*
 * Holds log lines in one function-local static TLogger and saves them through OutputFile, so a
 * failed write or commit leaves any earlier log file as it was.
 */
#include "app/logger.h"

#include "app/outputfile.h"
#include "app/textcodec.h"

TLogger &TLogger::instance()
{
    static TLogger logger;
    return logger;
}

void TLogger::AddEntry(const QString &entry)
{
    fLogEntries.append(entry);
}

bool TLogger::Save(const QString &filename) const
{
    QString text;
    for (const QString &e : fLogEntries) {
        text += e;
        text += QStringLiteral("\r\n");
    }
    OutputFile file(filename);
    if (!file.open())
        return false;
    file.device().write(encodeWindows1251(text));
    return file.commit();
}
