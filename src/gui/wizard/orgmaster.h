#pragma once

// gui/wizard: the wizard window, one frame per kind of page, and the work period window.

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
