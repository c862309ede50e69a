#pragma once

#include "model/records.h"

#include <QString>
#include <QStringList>

// What the opener of a subdivision tells the editor: which subdivision, the list's type and
// reporting period, the settings in force and where the clipboard of rows lives. Given whole to
// the call that opens; the editor keeps it for the opening (a save gives a new subdivision its id,
// the checking switch changes checkBeforeSave).
struct EditorOptions {
    int currSubdiv_id = -1;    // -1: a new subdivision
    QStringList activityTypes; // all activity types of the list
    TBuffer *ClipBoard = nullptr;
    int selectedEmpl = -1; // name-list row to select after loading
    int selectedPeriod = -1;
    bool isOriginal = false;     // the list is of type "ИСХОДНЫЙ"
    bool checkBeforeSave = true; // full checking is on
    bool isAutoFact = false;     // automatic fact count
    bool autoDT = false;         // automatic additional tariff
    TPeriod boundPeriod;         // the reporting period of the list
    bool lightMode = false;      // the whole-list check: no boxes, no card-field checks but the number
    // The activity types a new subdivision starts with, and their text on the card.
    QStringList defaultActivity;
    QString defaultActivityText;

    // As the main window opens a subdivision of `list`: the list type, the settings, the reporting
    // period (its begin "01.01.<year>" when the range has none) and the list's activity types.
    static EditorOptions forList(const TTheList &list, int subdivId, int emplId = -1, int periodId = -1);
};
