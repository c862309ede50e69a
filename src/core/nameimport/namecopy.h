#pragma once

#include "db/liststore.h"
#include "model/records.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// Copying name lists from one list into subdivisions of another (or of the same) list.

// A name list to copy: the employees of a source subdivision, with their work periods as loaded,
// and the subdivision they belong to (the source one on a node of the source tree, the target one
// in the list of what to copy).
struct TNLCopyData {
    int subdiv_id = -1;
    const std::vector<TEmployee> *empl = nullptr; // not owned
};

// "Загрузить записи о N работниках в M подразделение(-й)?"
QString copyQuestion(int employees, int nameLists);

// Copies every entry into its subdivision in one transaction (all or nothing). Raises SomratError.
NameListCopyCounts copyNameLists(const QList<TNLCopyData> &toCopyList);

// The employees of one subdivision of a list with their work periods. Raises SomratError when the
// list or the subdivision is gone.
struct LoadedNameList {
    TTheList org; // holds the subdivision
    const std::vector<TEmployee> &employees() const;
};
std::unique_ptr<LoadedNameList> loadNameList(int listId, int subdivId);
