#pragma once

#include "db/personstore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pension {

// Earlier periods of one person read from the fund's files: the individual-information files of any
// year (the readers of the name-list import) and the СЗВ-К document of the service before 2002.
struct PersonFiles {
    QList<PersonStore::EarlierPeriod> periods; // of the number only, source "файл <name>"
    QStringList messages;                      // why a file could not be taken: then nothing is stored
    QStringList skipped;                       // the files passed over (documents without periods)
    bool ok() const { return messages.isEmpty(); }
};

PersonFiles readPersonFiles(const QString &snils, const QStringList &files);

// Reads the files and, when every one was read, stores the periods of the number in one
// transaction (those the person has already are left out). Returns the number added; -1 when a
// file was refused (result.messages says why) and nothing was stored.
int importPersonFiles(const QString &snils, const QStringList &files, PersonFiles &result);

} // namespace Pension
