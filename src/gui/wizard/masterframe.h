#pragma once

#include "wizard/wizard.h"

#include <QHash>
#include <QWidget>

class QLabel;
class TOrgMaster;

// The view of one wizard page.
class TMasterFrame : public QWidget {
    Q_OBJECT
public:
    TMasterFrame(TOrgMaster *master, TMPage *page);
    TMPage *page() const { return fPage; }
    // The page's fields into the controls.
    virtual void load() = 0;
    using Problems = QHash<QString, FieldProblem>;
    // Red labels for what is invalid, with the reasons beside the fields.
    virtual void mark(const Problems &problems) { Q_UNUSED(problems); }
    // Where the focus goes when the page is shown.
    virtual QWidget *firstField() const { return nullptr; }

protected:
    // Title of the page in bold over its content.
    QLabel *addTitle(const QString &title, const QString &text = QString());
    // Controls of the page: Enter moves from one to the next, and from the last to "Дальше".
    void finishControls();
    // The caption of a field red with its reason when the field is among the problems.
    static void markField(const Problems &problems, QLabel *label, const char *field);
    // A change of a control: nothing while load() fills them.
    bool loading() const { return fLoading; }
    void changed();

    TOrgMaster *fMaster;
    TOrgMasterModel &fModel;
    TMPage *fPage;
    bool fLoading = false;
    class QVBoxLayout *fLayout;

    friend class TOrgMaster;
};

// The frames of the kinds of page, one file each; the window makes them through these.
TMasterFrame *newListFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newOrgFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newActFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newSubdivFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newTextFrame(TOrgMaster *m, TMPage *p, const QString &title, const QString &text);
TMasterFrame *newPositionFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newNameListFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newEmployeeFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newPrintFrame(TOrgMaster *m, TMPage *p);
TMasterFrame *newSaveFrame(TOrgMaster *m, TMPage *p);
