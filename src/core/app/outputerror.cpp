/*
 * Builds the messages of OutputError. composed() makes the text handed to SomratError at
 * construction. reasonOf() maps the system's English error words to a Russian reason by substring
 * tests in a fixed order. sentence() builds a longer user sentence from the stored file and the
 * simplified system text.
 */
#include "app/outputerror.h"

#include <QDir>

namespace {

QString composed(const QString &file, const QString &systemText)
{
    const QString what = file.isEmpty() ? QStringLiteral("файл не записан")
                                        : QStringLiteral("файл %1 не записан").arg(QDir::toNativeSeparators(file));
    // The system text is simplified, with its whitespace collapsed, so a multi-line system message
    // stays on one line of the message.
    return what + QStringLiteral(": ") + OutputError::reasonOf(systemText) + QStringLiteral(" (") +
           systemText.simplified() + QLatin1Char(')');
}

} // namespace

OutputError::OutputError(const QString &file, const QString &systemText)
    : SomratError(composed(file, systemText)), fFile(file), fSystemText(systemText.simplified())
{}

QString OutputError::reasonOf(const QString &systemText)
{
    const auto has = [&](const char *words) { return systemText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // The tests run case-insensitively in this order. Text naming both "disk full" and "Permission
    // denied" gets the disk-space reason, and anything unmatched falls back to the generic write
    // error.
    if (has("No space left") || has("disk full") || has("disk is full"))
        return QStringLiteral("на диске нет места");
    if (has("quota"))
        return QStringLiteral("исчерпана квота пользователя на диске");
    if (has("Read-only file system"))
        return QStringLiteral("диск или папка открыты только для чтения");
    if (has("Permission denied") || has("Access is denied") || has("Operation not permitted"))
        return QStringLiteral("нет права записи в папку");
    if (has("File too large"))
        return QStringLiteral("файл больше, чем допускает диск");
    return QStringLiteral("ошибка записи на диск");
}

QString OutputError::sentence(const QString &what) const
{
    const QString where = fFile.isEmpty() ? QString() : QStringLiteral(" в файл ") + QDir::toNativeSeparators(fFile);
    return what + where + QStringLiteral(": ") + reasonOf(fSystemText) +
           QStringLiteral("; прежний файл, если он был, не изменен (") + fSystemText + QLatin1Char(')');
}
