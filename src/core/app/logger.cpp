#include "app/logger.h"

#include "app/textcodec.h"

#include <QSaveFile>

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
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(encodeWindows1251(text));
    return file.commit();
}
