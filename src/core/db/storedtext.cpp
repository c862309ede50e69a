#include "db/storedtext.h"

#include "app/datetext.h"
#include "app/error.h"

namespace StoredText {

QVariant null()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant text(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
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

QVariant field(const QString &v, FieldKind kind, bool dbDate)
{
    if (dbDate)
        return dateOrNull(v);
    switch (kind) {
    case FieldKind::Number: return numberOrNull(v);
    case FieldKind::WholeNumber: return integerOrNull(v);
    case FieldKind::Date: return dateText(v);
    case FieldKind::Text:
    case FieldKind::Code: break;
    }
    return text(v);
}

} // namespace StoredText
