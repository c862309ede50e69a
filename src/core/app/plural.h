#pragma once

#include <QString>

// Russian nouns after a number: 1 запись, 2 записи, 5 записей, 11 записей, 21 запись, 22 записи.
inline const QString &pluralRu(qint64 n, const QString &one, const QString &few, const QString &many)
{
    const qint64 m = (n < 0 ? -n : n);
    if (m % 100 >= 11 && m % 100 <= 14)
        return many;
    switch (m % 10) {
    case 1: return one;
    case 2:
    case 3:
    case 4: return few;
    default: return many;
    }
}

// The number and the noun: countRu(22, "запись", "записи", "записей") is "22 записи".
inline QString countRu(qint64 n, const QString &one, const QString &few, const QString &many)
{
    return QString::number(n) + QLatin1Char(' ') + pluralRu(n, one, few, many);
}
