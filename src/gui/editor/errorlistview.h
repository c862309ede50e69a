#pragma once

#include "checks/errorlist.h"

#include <QListView>

class QListView;

// Gives a list view the look of the error list pane (delegate, hot tracking, hint); for a view made
// elsewhere that shows an ErrorList.
void decorateErrorList(QListView *view);

// The error list pane of the subdivision editor: one auto-sized column without headers, read-only,
// hot tracking; errors in red, warnings in blue, each with the icon of its kind. A click on an
// entry asks the editor to show its cell or card field.
class TErrorListView : public QListView {
    Q_OBJECT
public:
    explicit TErrorListView(QWidget *parent = nullptr);

    void setErrorList(checks::ErrorList *list);
    checks::ErrorList *errorList() const { return fList; }

    // The icon of a message kind (1 card field, 2 position, 3 name list, 4 subdivision).
    static QIcon kindIcon(int kind);

signals:
    // The user clicked the entry with this index of the error list.
    void entryClicked(int index);

private:
    checks::ErrorList *fList = nullptr;
};
