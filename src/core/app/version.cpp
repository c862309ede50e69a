/*
 * Turns the version and date fixed at build time into texts; the short version keeps the first six
 * characters, and the version line joins it with the date.
 */
#include "app/version.h"

#include "version_values.h"

QString shortVersionOf(const QString &full)
{
    return full.left(6);
}
QString FullVersion()
{
    return QStringLiteral(SOMRAT_FULL_VERSION);
}
QString ShortVersion()
{
    return shortVersionOf(FullVersion());
}
QString BuildDate()
{
    return QStringLiteral(SOMRAT_BUILD_DATE);
}
QString VersionLine()
{
    return ShortVersion() + QStringLiteral(" от ") + BuildDate();
}
