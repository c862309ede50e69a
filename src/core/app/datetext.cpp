#include "app/datetext.h"

#include <QLocale>
#include <QRegularExpression>

namespace DateText {

bool isEmpty(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t.isEmpty() || t == QLatin1String("..");
}

QString normalize(const QString &text)
{
    return isEmpty(text) ? QString() : text;
}

std::optional<QDate> parse(const QString &text)
{
    if (isEmpty(text))
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool isValid(const QString &text)
{
    return parse(text).has_value();
}

QString format(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

} // namespace DateText

namespace NumberText {

std::optional<double> parse(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString format(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

} // namespace NumberText
