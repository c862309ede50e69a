#pragma once

// The lists the tests keep in the program's database: a fixture list (tests/fixtures) read from its
// JSON, stored as it is or changed first, the card a list built in code starts from, and a stored
// list read back whole.
//   list-store.json   2024, half-year, progressive: two subdivisions "Литейный цех" with the same
//                     number (one with the section "Участок "Б""), three positions, three employees,
//                     five work periods; texts with apostrophes, quotes and Cyrillic.
//   check-list.json   first quarter of 2023: a clean subdivision and a faulty one, and a heating
//                     season of the organisation.
//   report-list.json  2024, the whole year: three subdivisions, the list the printed forms are
//                     tried on.

#include "app/ui.h"
#include "db/liststore.h"
#include "formats/listjson/listjson.h"

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QString>

#include <functional>

// The bytes of a fixture file; the test stops at once when it is missing.
inline QByteArray fixtureBytes(const QString &name = QStringLiteral("list-store.json"))
{
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return f.readAll();
}

// The list of a fixture file, read but not stored.
inline TTheList fixtureList(const QString &name = QStringLiteral("list-store.json"))
{
    return ListJson::fromText(fixtureBytes(name));
}

// The list stored as a new one in the database; its id.
inline int storeList(TTheList org)
{
    SilentProgress progress;
    saveListToDB(org, QString(), progress);
    return org.list_id;
}

// A fixture list stored, after change (when given) has made it the list the test needs; its id.
inline int storeFixture(const QString &name, const std::function<void(TTheList &)> &change = {})
{
    TTheList org = fixtureList(name);
    if (change)
        change(org);
    return storeList(std::move(org));
}

// The list-store.json fixture stored, changed first by change when given; its id.
inline int storeFixture(const std::function<void(TTheList &)> &change = {})
{
    return storeFixture(QStringLiteral("list-store.json"), change);
}

// The card of a 2024 original list for the whole year of ООО "Литейный завод", without
// subdivisions: the start of the lists the tests build in code.
inline TTheList foundryCard()
{
    TTheList org;
    org.num = QStringLiteral("087-001-000123");
    org.name = QStringLiteral("ООО \"Литейный завод\"");
    org.year = QStringLiteral("2024");
    org.period = 12;
    org.listType = QStringLiteral("ИСХОДНЫЙ");
    return org;
}

// A stored list read back whole, in the JSON form of dump (with its keys).
inline QJsonObject storedList(int listId)
{
    TTheList org;
    SilentProgress progress;
    loadWholeList(listId, org, progress);
    return ListJson::toJson(org);
}
