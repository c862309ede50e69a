#pragma once

#include <QSqlQuery>
#include <QString>

// A column value as the records hold it: NULL is empty, numbers with the fixed decimal point.
QString columnText(const QSqlQuery &q, int i);
