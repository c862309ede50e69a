#pragma once

// wizard/: the wizard of a new list and of its periods, without a window.

#include "app/ui.h"
#include "checks/factcount.h"
#include "checks/xmltest.h"
#include "db/wizardstore.h"
#include "model/listcard.h"
#include "model/records.h"
#include "wizard/periodeditor.h"
#include "wizard/positionpage.h"
#include "wizard/wizardoptions.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The data-entry wizard without its window: the pages in their order of visiting, the stage tree,
// the rules that add pages while the user moves forward, the fields and validity of every page and
// what leaving a page stores. The window shows the current page and forwards every change here.

enum class PageKind {
    List,             // 1. the list header
    Org,              // 2. the organisation and its officials
    OrgAct,           // 3. the organisation's activity types
    Subdiv,           // 4.n a subdivision
    SubdivAct,        // a subdivision's activity types
    PosIntro,         // the introduction to a subdivision's positions
    Position,         // one position
    NameListQuestion, // whether the subdivision gets a name list
    Employee,         // one employee
    Print,            // 5. printing
    Save,             // 6. the list file
    Ready             // the closing page
};

// Why a field of a page cannot be stored. missing: nothing is typed in a required field (the red
// caption says enough); otherwise what is typed is wrong and the reason is worth showing at once.
struct FieldProblem {
    QString reason;
    bool missing = false;
};

// One page and its fields. Only the part of its kind is used.
class TMPage {
public:
    PageKind kind;
    QString text;      // the node text in the stage tree
    int helpIndex = 0; // stored only
    bool enabled = false; // reached: only reached pages can be chosen in the tree
    TMPage *parent = nullptr; // the subdivision page, for the pages of a subdivision

    // 1. List header
    struct ListFields {
        bool firstTime = true;  // "Да (Перечень будет заполнен в полном объеме)"
        bool otherDate = false; // "другую:"
        QString date;           // the typed date
        QList<int> years;       // Y - 1, Y, Y + 1
        int yearIndex = 2;
        int periodIndex = 0; // "1 квартал", "полугодие", "9 месяцев", "год"
        bool progressive = false; // "Нарастающим итогом": the period counts from the year's start
    } list;

    // 2. Organisation; the registration number as its twelve digits (or fewer while typed).
    struct OrgFields {
        QString regNum, name, orgType;
        TOfficial dir, bossOK, bossPK;
    } org;

    // Activity pages.
    TActivityChoice act;

    // Subdivision page.
    struct SubdivFields {
        QString num, name, discript;
        bool manuf = false;
        QString manufName, manufDiscr;
        bool sect = false;
        QString sectName, sectDiscr;
    } subdiv;
    int subdivNumber = 1;        // n of "4.n"
    TSubdivision subdivRec;      // the subdivision as stored (subdiv_id -1 until then)
    bool subdivCreated = false;  // the page has been left once: the record exists
    TMPage *pAct = nullptr;
    TMPage *pPosition = nullptr;
    std::vector<TMPage *> pPosArray;
    TMPage *pNameList = nullptr;
    std::vector<TMPage *> pNameListArray;

    // Position page: the position as the page edits it (the tariff holds the mark while the box is
    // ticked; the type of change is the position's posType) and as it was last stored.
    TListPosition pos;
    TListPosition posRec;
    bool posCreated = false;

    // Name-list question page.
    bool fillNameList = true;

    // Employee page; the insurance number as its eleven digits.
    struct EmployeeFields {
        QString num, fam, nam, ot, pensionDate;
        bool noOt = false;
    } empl;
    TEmployee emplRec;
    bool emplCreated = false;
    QList<TWorkPeriod> periods; // the stored periods shown on the page

    TMPage(PageKind k, QString t, int help) : kind(k), text(std::move(t)), helpIndex(help) {}
};

class TOrgMasterModel {
public:
    TOrgMasterModel(Ui &ui, WizardOptions options);
    ~TOrgMasterModel();
    TOrgMasterModel(const TOrgMasterModel &) = delete;
    TOrgMasterModel &operator=(const TOrgMasterModel &) = delete;

    // The pages in their order of visiting: the order "Дальше" and "Назад" follow.
    std::vector<TMPage *> pageList;
    int currPageIndex = 0;
    TTheList org; // the new list: its key once page 1 is stored, its header and officials
    bool isOk = false;
    // What the caller gave the wizard; tests set the protocol view after construction.
    const WizardOptions &options() const { return fOptions; }
    WizardOptions &options() { return fOptions; }

    TMPage *current() const { return pageList[size_t(currPageIndex)]; }
    int indexOf(const TMPage *page) const;
    TMPage *pageOf(PageKind kind) const; // the first page of the kind

    // The stage tree: root pages in order, and the children of a subdivision page in order.
    std::vector<TMPage *> roots() const;
    std::vector<TMPage *> children(const TMPage *page) const;

    // The buttons of the current page.
    bool nextEnabled() const;
    bool backEnabled() const { return currPageIndex > 0; }
    bool closeVisible() const { return currPageIndex == int(pageList.size()) - 1; }
    bool addEnabled() const; // "Добавить еще профессию" / "Добавить еще одного работника"
    bool periodsEnabled() const; // "Периоды работы..." on an employee page

    // Whether a page may be stored, and the names of its invalid fields (for the red labels):
    // "date"; "regNum", "name", "orgType", "dir", "dirPhone", "bossOK", "bossOKPhone"; "acts"; "num", "name",
    // "manufName", "sectName"; "proff", "total", "fact", "docs", "begDate", "endDate", "basis",
    // "list12", "utClass", "specDate"; "num", "fam", "nam", "ot", "pensionDate".
    bool pageValid(const TMPage &page) const;
    QSet<QString> invalidFields(const TMPage &page) const;
    // The same fields with the reason each is invalid, as the page shows it beside the field.
    QHash<QString, FieldProblem> fieldProblems(const TMPage &page) const;
    // Something is typed on a position or employee page that leaving it now would lose: the page
    // is not valid (so it cannot be stored) and holds more than its empty fields.
    bool losesInput(const TMPage &page) const;

    // Moving. Each returns whether the current page changed; a page that refuses to be left has
    // said why through Ui.
    bool next();
    bool back();
    // A node of the tree was clicked: false (and nothing else) for a page not reached yet.
    bool select(TMPage *page);
    // "Добавить еще профессию" / "Добавить еще одного работника" on the current page.
    bool addProffesion();
    bool addEmpl();
    // "Удалить эту профессию" / "Удалить этого работника": asks for a stored record.
    bool delProffesion();
    bool delEmpl();
    // "Удалить это подразделение": a subdivision added by mistake goes with all its pages (a stored
    // one after a question), and the wizard goes on to the print stage. Only while another
    // subdivision stays.
    bool delSubdiv();
    bool delSubdivEnabled() const;

    // The position page's fields with their rules.
    TPositionPage &positionPage() { return fPositionPage; }
    const TPositionPage &positionPage() const { return fPositionPage; }
    // The change-type field is shown for a corrective list.
    bool changeTypeVisible() const { return !pageList.empty() && !pageList[0]->list.firstTime; }
    // The registration number of the organisation page is complete and nothing else is typed yet:
    // when the organisation has a stored list, offers to fill the page (and the activity types)
    // from the latest one. Asked once per number; true when the page was filled.
    bool offerStoredOrganisation(TMPage &page);
    // "нет отчества" empties the patronymic.
    void setNoPatronymic(TMPage &page, bool on);

    // "Периоды работы...": stores the employee of the current page and prepares the period editor
    // for him. An empty result means the editor can be shown; else the refusal (already said).
    QString preparePeriodEditor(TPeriodEditor &editor);
    // After the period editor: the employee page shows the stored periods again.
    void refreshPeriods(TMPage &page);
    // The caption of the period editor: number, surname, first name and patronymic.
    QString employeeCaption(const TMPage &page) const;

    // "Сохранить" of the save page: checks the whole list as the main window's export does, then
    // writes the list file into the folder and returns its name. With errors the protocol is shown
    // (showProtocol) and nothing is written; warnings are shown and the file is written. Empty after
    // a refusal or a failure (already said). wantsToView tells whether the user asked to see it.
    QString saveToFolder(const QString &folder, bool &wantsToView);
    // What the employee pages show of the subdivision's positions: each profession with the
    // employees entered so far against the position's actual count ("Сталевар: введено 2 из 4").
    QStringList positionCounts(const TMPage &page) const;

    // "Закрыть" on the last page.
    void finish() { isOk = true; }
    // "Отмена" or closing the window: the new list goes while its organisation stage was never
    // stored, and org.list_id becomes -1. A list whose organisation was stored stays: the user is
    // told so, and the main window opens it. Returns whether the list stays.
    bool cancel();

    // The reporting period of the list being entered.
    TPeriod reportingPeriod() const;
    // "Сведения за период с … по …" for the year, period and box chosen on page 1.
    QString listPeriodCaption(const TMPage &page) const;

    // Node text of a subdivision: "4." + n + " " + name.
    static QString subdivText(int n, const QString &name);

private:
    TMPage *addPage(std::unique_ptr<TMPage> page);
    TMPage *newSubdivPage(int n);
    // A new position or employee page of the subdivision, after the given page in its array (at
    // the end when none).
    TMPage *newChildPage(PageKind kind, TMPage *subdiv, TMPage *after);
    // Stores the current page and inserts a new page of its kind after it.
    bool addAfterCurrent(PageKind kind);
    TMPage *subdivOf(const TMPage *page) const;
    // Leaves the page (stores it) and shows the page at currPageIndex. forward runs the rules that
    // add pages. False when the page refused to be left.
    bool switchPage(TMPage *from, bool forward);
    QString onHide(TMPage &page, bool forward);
    void onShow(TMPage &page);
    void removePage(TMPage *page);
    bool askAnotherSubdivision(TMPage *from, TMPage *subdiv);
    // Leaving an unfinished page backwards: asks whether its input may be lost.
    bool mayLeave(const TMPage &page, bool forward);
    void positionProblems(QHash<QString, FieldProblem> &problems, const TMPage &page) const;
    // The whole-list check before the file is written; false when it found errors or failed. A
    // refusal opens the page of the first error and says so.
    bool checkBeforeSaving();
    // Before the check: the actual counts that differ from the name list's, offered to be set from
    // it. False when storing them failed (already said).
    bool offerCountedFacts();
    bool storeCountedFacts(const QList<checks::CountedFact> &changes);
    // The page a line of the check is about (its subdivision's page when no finer one is known).
    TMPage *pageOfLine(const checks::ListCheckResult &r, int line) const;
    TMPage *subdivPageOf(int subdivId) const;

    QString hideList(TMPage &page);
    QString hideOrg(TMPage &page, bool forward);
    QString hideOrgAct(TMPage &page);
    QString hideSubdiv(TMPage &page, bool forward);
    QString hideSubdivAct(TMPage &page);
    QString hidePosition(TMPage &page);
    QString hideEmployee(TMPage &page, bool forward);
    void takeEmployeeFields(TMPage &page);

    Ui &fUi;
    WizardOptions fOptions;
    TPositionPage fPositionPage{*this};
    int prevPageIndex = 0;
    int currSubdivIndex = 1;
    std::vector<std::unique_ptr<TMPage>> fPages; // owner of every page
    QString fOfferedRegNum; // the number whose stored organisation was offered last
};
