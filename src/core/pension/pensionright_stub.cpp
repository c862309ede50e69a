// TEMPORARY: stands in for the computation of the pension right while it is built beside this code,
// so that the ledger and the commands build and run. The build leaves this file out as soon as
// pension/pensionright.cpp is in the tree (src/core/CMakeLists.txt); delete it then. It computes no
// date: every result says so.

#include "pension/pensionright.h"
#include "pension/standardrules.h"

namespace Pension {

class Rules {};

const Rules &standardRules()
{
    static const Rules rules;
    return rules;
}

QString sexText(Sex sex)
{
    return sex == Sex::Male ? QStringLiteral("М") : sex == Sex::Female ? QStringLiteral("Ж") : QString();
}

Sex sexFromText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QStringLiteral("М") || t == QLatin1String("M"))
        return Sex::Male;
    if (t == QStringLiteral("Ж"))
        return Sex::Female;
    return Sex::Unknown;
}

Sex sexFromPatronymic(const QString &patronymic)
{
    const QString p = patronymic.trimmed().toLower();
    for (const char *end : {"ич", "оглы"})
        if (p.endsWith(QString::fromUtf8(end)))
            return Sex::Male;
    for (const char *end : {"вна", "чна", "шна", "кызы"})
        if (p.endsWith(QString::fromUtf8(end)))
            return Sex::Female;
    return Sex::Unknown;
}

Ymd Ymd::fromDays(int days)
{
    return Ymd{days / 360, days % 360 / 30, days % 30};
}

QString Ymd::text() const
{
    return QStringLiteral("%1-%2-%3").arg(years).arg(months).arg(days);
}

Result computeRight(const Rules &, const PersonCard &, const QList<LedgerPeriod> &, const Query &)
{
    Result r;
    r.flags << QStringLiteral("расчет недоступен");
    return r;
}

} // namespace Pension
