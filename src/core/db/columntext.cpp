/*
 * Turns a query column into text: NULL gives an empty string, and a double goes through
 * NumberText::format.
 */
#include "db/columntext.h"

#include "app/datetext.h"

#include <QVariant>

QString columnText(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return NumberText::format(v.toDouble());
    return v.toString();
}
