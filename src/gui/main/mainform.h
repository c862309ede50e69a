#pragma once

// gui/main: the main window (its commands in mainform_*.cpp), the start-up and the dialogs only it
// opens.

#include "db/queries.h"
#include "model/listcard.h"

#include <QMainWindow>

#include <functional>

class Ui;
class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class TGateForm;
class TOfficialForm;
class TActivitySelectForm;
class TOrgSelect;
class TParamForm;
class TPeriodSelectForm;
class TNameLoadProcess;
class TNameListLoadForm;
class TSubdivisionForm;
class TFindEmplForm;
class TToPensForm;
class TSearchFormBase;

// The main window: the list card, the subdivision table and every command of the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Reads the classifiers of the schema and decides which list to open (the start-up window, when
    // given, shows the steps). Throws SomratError when the schema cannot be read.
    explicit TMainForm(Ui &ui, TGateForm *gate = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The decisions of the first showing: a schema without a classifier ends the program, several
    // stored lists ask which one to open. False when the program must end.
    bool firstShow();

    // The card as the controls hold it, and back.
    TListCard cardFromControls() const;
    void controlsFromCard(const TListCard &card);

    void loadCurrentList();
    // Makes the list current and loads it into the card. When the list cannot be loaded (another
    // program deleted it) says so and leaves the current list, the card and the submenu as they were.
    bool makeCurrent(int listId);
    void clearCard();
    // Whether the card holds changes that are not stored (a new card: anything typed at all).
    bool cardModified() const;
    // Before the card is left (another list, a new card, the end of the program): asks whether to
    // save changes that are not stored. False when the user cancels or the save fails.
    bool mayLeaveCard();
    // Checks and saves the card; true when it was saved.
    bool saveCard();
    // Runs the checks; on a failure shows the message, helps to the field and returns false.
    bool testCard();

    // Shows or hides the line over an empty card of an empty database.
    void updateStartHint();

    QStringList activityTypes;
    // The copy buffer of the subdivision editor: kept for the whole run, so copied rows can be
    // pasted into another subdivision.
    TBuffer ClipBoard;
    // Hands the subdivision editor what it needs before it is shown; false when the editor cannot be
    // made (the schema lacks a classifier, already said).
    bool prepareSubdivToOpen(int subdiv_id, int selectedEmpl_id, int selectedPeriod_id);
    // Stands in for the whole-list check that precedes an export (tests set it): fills the protocol
    // lines, false when it could not run (it has told the user why). Unset: the real check.
    std::function<bool(QStringList &protocol)> exportCheck;
    // What the wizard's print stage runs to show the list report; unset, the stage tells where the
    // print menu is.
    std::function<void(int listId)> wizardPrintList;
    // No list was stored at start-up: the wizard opens once the window is shown.
    bool noListAtStart() const { return fNoListAtStart; }

public slots:
    void miSaveClick();
    // The list as a workbook: its positions and its whole name list, one sheet each.
    void miSaveXlsxClick();
    void MnISaveCurrentLogClick();
    void miAboutClick();
    void miHelpClick();
    void miAddOrgClick();
    void miChangeOrgClick();
    void miDelOrgClick();
    void miNewYearClick();
    void miRepairBasisClick();
    void miParamClick();
    void miOpenFileClick();
    void bDelSubdivClick();
    void bNewSubdivClick();
    void bEditSubdivClick();
    void PcMainChange();
    void refreshSubdivisions();
    void refreshPeriodCaptions();
    void miLoadFromISClick();
    // The four printed forms of the list: prepared with the print order settings, shown in the
    // preview.
    void miPrintListClick();
    // The list report of a stored list (the wizard's print stage).
    void printStoredList(int listId);
    void miPrintNameListClick();
    void miPrintReportClick();
    void miPrintNameListReportClick();
    // "Заполнение Перечня при помощи мастера": a new list entered page by page; on "Закрыть" the new
    // list becomes the current one. Asks first about unsaved edits of the card.
    void miMasterClick();
    void miLoadFromFileClick();
    // A name list from an XLSX or CSV file: the columns matched in a window, then the import dialog.
    void miLoadFromTableClick();
    void miLoadFromOtherListClick();
    // "Поиск работника..." and "Уходящие на пенсию...": the window, then the editor on the chosen
    // employee.
    void miFindEmplClick();
    void miToPensClick();

public:
    // The name-list import from individual-information files (the file is asked for when none is
    // given); true when a name list was loaded.
    bool loadNameListFromIS(const QStringList &files);
    TNameListLoadForm *nameListLoadForm();

public:
    // Imports a list file as "Загрузить Перечень из файла xml" does once the file is chosen.
    void importListFile(const QString &file);

protected:
    void closeEvent(QCloseEvent *event) override;

signals:
    // The current list changed (another list chosen, a new card, a deletion).
    void currentListChanged(int listId);

private:
    // The controls carry their member names as object names.
    void nameControls();
    void buildCardPage(QWidget *page);
    void buildSubdivPage(QWidget *page);
    void buildCommands();
    void readClassifiers(TGateForm *gate);
    void rebuildListMenu();
    bool showList(int listId);
    void rememberShownCard();
    void doAdditionalAction(TListCard::Action action);
    void focusField(TListCard::Field field, bool selectText);
    void editOfficial(TOfficial &official, QLineEdit *field, const QString &caption);
    void setStatus(const QString &text);
    void connectSubdivisionEditor();
    // Shows the editor prepared by prepareSubdivToOpen; on OK re-reads the table at the same row.
    void runSubdivisionEditor();
    bool runExportCheck(QStringList &protocol);
    // Gives a search window the current list and the card's texts and shows it; true when an
    // employee was chosen there.
    bool showSearchForm(TSearchFormBase &form);
    // The editor on a subdivision, with the employee's row (and work period, -1 for none) selected.
    void openEditorOnEmployee(int subdiv_id, int empl_id, int period_id);
    Queries::SubdivOrder subdivOrder() const;

    // The controls of the window and the dialogs it keeps; the tests find them by object name and type.
    // Page 1
    QComboBox *cbListType, *cbCoord, *cbPeriod, *cbOrgType;
    QLineEdit *fYear, *eName, *fRegNum, *fActivityType, *fBoss, *fBossOK, *eBossPK, *fAddress;
    QLineEdit *fNav1Beg, *fNav1End, *fNav2Beg, *fNav2End, *fOt1Beg, *fOt1End, *fOt2Beg, *fOt2End;
    QCheckBox *chbProgrTotal;
    QLabel *lPeriod;
    QPushButton *bActivity, *bBossSettings, *bBossOKSettings, *bBossPKSettings, *bSave, *bClose;
    // The one line over an empty card of an empty database saying how to begin (fill the card, or
    // load a list file). Shown and hidden by updateStartHint().
    QLabel *lStartHint = nullptr;
    // Page 2
    QLabel *lName, *lYear, *lPeriod2;
    QRadioButton *rbSort1, *rbSort2, *rbSort3, *rbSort4, *rbSort5;
    QTableWidget *DgSubdiv;
    QPushButton *bNewSubdiv, *bDelSubdiv, *bEditSubdiv;
    // Commands
    QAction *miSaveToDB, *miNewYear, *miAddOrg, *miChangeOrg, *miDelOrg, *miRepairBasis;
    QAction *miSaveCurrentLog, *miAbout, *miExit, *miParam, *miHelp;
    QMenu *miSelectList;
    QAction *tbAddSubdiv, *tbEditSubdiv, *tbDelSubdiv, *tbMaster;
    QAction *miPrintList, *miPrintNameList, *miPrintReport, *miPrintNameListReport;
    QTabWidget *PcMain;
    QLabel *StStatusBar;
    TOrgSelect *orgSelect;
    TOfficialForm *officialForm;
    TActivitySelectForm *activityForm;
    TParamForm *paramForm;
    TPeriodSelectForm *periodSelectForm;
    TNameLoadProcess *nameLoadProcess;

    // Made on first use and kept.
    TSubdivisionForm *subdivisionForm = nullptr;
    // The search windows, made on first use and kept.
    TFindEmplForm *findEmplForm = nullptr;
    TToPensForm *toPensForm = nullptr;

    Ui &fUi;
    // What the card keeps beside its controls: the keys, posts and phones of the officials and the
    // chosen activity types.
    TListCard fCard;
    // The card as last loaded, cleared or saved: what the controls are compared with.
    TListCard fShownCard;
    // The submenu entry of the current list, ticked again when a switch fails.
    QAction *fCurrentListEntry = nullptr;
    bool fAskListAtStart = false;
    bool fNoListAtStart = false;
    bool fSchemaIncomplete = false;
    QString fLastError; // the text of the last failed check or save of the card
    QList<Queries::SubdivRow> fSubdivRows;
};
