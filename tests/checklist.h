// The list of the check fixture as the console tests use it: read as JSON, changed by a test,
// written to a file and stored with load-json.
#pragma once

#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace checklist {

inline QJsonObject read()
{
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/check-list.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The first subdivision alone, without the organisation's heating season: a list the check passes.
inline QJsonObject clean()
{
    QJsonObject org = read();
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    subdivs.removeLast();
    org.insert(QStringLiteral("subdiv"), subdivs);
    org.insert(QStringLiteral("ot1beg"), QString());
    org.insert(QStringLiteral("ot1end"), QString());
    return org;
}

// The list written as fileName in dir (replacing what is there); its path, empty on failure.
inline QString write(const QString &dir, const QString &fileName, const QJsonObject &org)
{
    const QString path = QDir(dir).filePath(fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(QJsonDocument(org).toJson()) < 0)
        return {};
    return path;
}

// The JSON file stored in the program folder home; the list's key, empty on failure.
inline QString load(const QString &home, const QString &json)
{
    QString out;
    if (runCliStatus(home, {QStringLiteral("load-json"), json}, &out) != 0)
        return {};
    return out.trimmed();
}

} // namespace checklist
