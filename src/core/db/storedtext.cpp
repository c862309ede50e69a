/*
 * Converts entry-field texts into values ready to bind. Empty input becomes a typed null or an
 * empty text, dates are rewritten through DateText, and numbers are parsed. Any text that fails to
 * parse throws SomratError quoting the original input.
 */
#include "db/storedtext.h"

#include "app/datetext.h"
#include "app/error.h"

namespace StoredText {

QVariant null()
{
    // A null QVariant of QString type, so the bound parameter is NULL while still carrying a text
    // type.
    return QVariant(QMetaType::fromType<QString>());
}

QVariant dateText(const QString &s)
{
    return DateText::isEmpty(s) ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant dateOrNull(const QString &s)
{
    if (DateText::isEmpty(s))
        return null();
    const auto d = DateText::parse(s);
    if (!d)
        throw SomratError(QStringLiteral("«%1» не является датой").arg(s));
    return DateText::format(*d);
}

QVariant numberOrNull(const QString &s)
{
    if (s.trimmed().isEmpty())
        return null();
    const auto v = NumberText::parse(s);
    if (!v)
        throw SomratError(QStringLiteral("«%1» не является числом").arg(s));
    return *v;
}

QVariant integerOrNull(const QString &s)
{
    if (s.trimmed().isEmpty())
        return null();
    bool ok = false;
    const qlonglong v = s.trimmed().toLongLong(&ok);
    if (!ok)
        throw SomratError(QStringLiteral("«%1» не является целым числом").arg(s));
    return v;
}

} // namespace StoredText
