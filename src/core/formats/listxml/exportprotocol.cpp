/*
 * Counts the protocol's messages and warnings and builds the title from them; errors are the
 * messages that are not warnings.
 */
#include "formats/listxml/exportprotocol.h"

ExportVerdict ExportVerdict::of(const QStringList &protocolLines)
{
    ExportVerdict v;
    for (const QString &line : protocolLines) {
        if (!line.startsWith(QLatin1String("- ")))
            continue;
        ++v.messages;
        if (line.contains(QStringLiteral("[Предупреждение]")))
            ++v.warnings;
    }
    return v;
}

QString ExportVerdict::title() const
{
    // An empty title means there is no message to show.
    if (messages == 0)
        return QString();
    QString t = QStringLiteral("Имеются следующие");
    if (hasErrors())
        t += QStringLiteral(" ошибки");
    // Example: 3 messages with 1 warning give "Имеются следующие ошибки и предупреждения. Перечень
    // не может быть сохранен."
    if (hasErrors() && warnings > 0)
        t += QStringLiteral(" и");
    if (warnings > 0)
        t += QStringLiteral(" предупреждения");
    t += hasErrors() ? QStringLiteral(". Перечень не может быть сохранен.") : QStringLiteral(". Перечень может быть сохранен.");
    return t;
}
