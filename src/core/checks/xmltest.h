#pragma once

#include "app/ui.h"
#include "model/listcard.h"

#include <QString>
#include <QStringList>

// The check of a whole list before it is written to a file: the list card, then every
// subdivision (by name) loaded one at a time into an editor that no window shows and checked as
// the editor checks it on opening, then the organisation's seasons against the positions.
namespace checks {

// The heading of the protocol's lines about the list as a whole, after those of the subdivisions.
inline const QString kWholeListHeading = QStringLiteral("Перечень в целом:");

struct ListCheckResult {
    // The card check failed: its message and where it sends the user.
    // The subdivisions were not checked then.
    TListCard::CheckResult card;
    // The protocol: a heading per subdivision with messages, its "- " lines, then the lines about
    // the whole list under kWholeListHeading.
    QStringList lines;
    // The subdivision (its key) each line is about; -1 for the lines about the whole list.
    QList<int> subdivOfLine;

    bool cardOk() const { return card.ok(); }
    // A failed card, or a "- " line that is not a warning.
    bool hasErrors() const;
};

// listId: the stored list. card: the card as the main window holds it (nullptr: the stored card).
// checkBeforeSave: full checking (off: only the checks that run with checking off). The progress
// shows each subdivision; the questions of the editor (none in practice) go to a silent Ui.
// Throws SomratError when the database fails or there is no such list.
ListCheckResult XMLTest(int listId, Progress &progress, bool checkBeforeSave, const TListCard *card = nullptr);

} // namespace checks
