#pragma once

#include "wizard/wizard.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMasterFrame;
class TNameLoadProcess;
class TPeriodForm;

// "Ввод данных с помощью мастера": a new list entered page by page. The stage tree on the left, the
// current page on the right, the buttons below; every page is a thin view of a page of
// TOrgMasterModel, which stores what the pages hold as they are left.
class TOrgMaster : public QDialog {
    Q_OBJECT
public:
    TOrgMaster(Ui &ui, const WizardChoices &choices, QWidget *parent = nullptr,
               const QDate &today = QDate::currentDate());
    ~TOrgMaster() override;

    TOrgMasterModel &model() { return fModel; }
    // The list the wizard made, -1 when there is none (cancelled before the organisation was stored).
    int listId() const { return fModel.org.list_id; }

    // The frame that shows the current page.
    TMasterFrame *currentFrame() const;
    TPeriodForm *periodForm();

    // Shows the list report of the list (the print stage's button); unset: the stage only tells
    // where the print menu is.
    std::function<void(int listId)> printList;
    // The folder the save page offers first; empty: the user's documents.
    QString saveFolder;

    QLabel *lHeader;
    QTreeWidget *tvStages;
    QStackedWidget *pcPages;
    QPushButton *bBack, *bNext, *bClose, *bCancel, *bHelp;

    // The page's fields changed: the red labels and the buttons follow.
    void pageChanged();
    // After the model changed pages (adding, deleting, moving): shows the current page.
    void showCurrent();
    Ui &ui() { return fUi; }

public slots:
    void bNextClick();
    void bBackClick();
    void bHelpClick();
    void done(int result) override;

private:
    void rebuildTree();
    void updateButtons();
    void fitToScreen();
    // The check before saving found something: its lines in the protocol window.
    void showCheckProtocol(const QStringList &lines);
    TMasterFrame *frameFor(TMPage *page);

    Ui &fUi;
    TOrgMasterModel fModel;
    QHash<TMPage *, TMasterFrame *> fFrames;
    QHash<TMasterFrame *, QWidget *> fHolders; // the scroll area each frame is shown in
    QHash<QTreeWidgetItem *, TMPage *> fItems;
    TPeriodForm *fPeriodForm = nullptr;
    TNameLoadProcess *fProtocol = nullptr;
    bool fRebuilding = false;
};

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
