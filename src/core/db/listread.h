#pragma once

#include "app/ui.h"
#include "model/records.h"

#include <QList>

#include <memory>

// Reading a stored list into an empty list record: its header alone, one subdivision, or the whole
// list. Subdivisions come by name and section, positions by profession, employees by the name-list
// order setting, work periods by begin date; at most three basis codes per row, in stored order.
// The progress counts positions and employees; its text grows by one entry per subdivision.
// Each raises SomratError when there is no such list.

// The list row, its activity types and its officials; no subdivisions.
void loadListHeader(int list_id, TTheList &org);
// The header and one subdivision of the list with everything under it. keepProgressText leaves the
// text as the caller set it (the light check).
void loadSubdivision(int list_id, int subdiv_id, TTheList &org, Progress &progress, bool keepProgressText = false);
// The header and every subdivision of the list.
void loadWholeList(int list_id, TTheList &org, Progress &progress);

// The subdivisions of a list in the order the loads give them, for reading a big list one
// subdivision at a time.
QList<int> subdivisionIds(int list_id);
QList<int> subdivKeysInLoadOrder(int list_id);
// nullptr when there is no such official.
std::unique_ptr<TOfficial> loadOfficial(int off_id);

int getPositionsCount(int list_id);
int getPositionsCount(int list_id, int subdiv_id);
int getEmplsCount(int list_id);
int getEmplsCount(int list_id, int subdiv_id);
int getWorkPeriodCount(int list_id);
