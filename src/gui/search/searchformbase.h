#pragma once

// gui/search: the two search windows over the open list and their result table.

#include "model/search.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSqlDatabase;
class QTableView;
class QThread;
class TSearchResultModel;
class Ui;

// What both windows share: the state the main window sets, the result label and table, and the
// buttons under it.
class TSearchFormBase : public QDialog {
    Q_OBJECT
public:
    // Set by the main window before showing.
    int list_id = -1;
    QString orgName, orgNum, year;
    int period = -1;

    // The ids of the row chosen for opening (valid after the window closed with Accepted).
    int selectedSub = -1;
    int selectedEmpl = -1;

    QLabel *lResult;
    QTableView *tResult;
    QPushButton *bPrint;
    QPushButton *bSaveXlsx; // the rows shown, to a workbook
    QPushButton *bToSubdiv; // "Перейти к подразделению"
    QPushButton *bPersonRight; // "Стаж и право...": the window of the current row's person
    QPushButton *bClose;

    // Shows the print preview of a report; set by whoever can print (nothing set: printing is not
    // offered).
    std::function<void(TSearchFormBase &form)> printReport;

    ~TSearchFormBase() override;
    // A search is running.
    bool searching() const { return fSearching; }

protected:
    TSearchFormBase(Ui &ui, const QString &title, const QStringList &headers, QWidget *parent);
    // Runs a search on a database connection of its own in another thread, so that the window
    // stays alive while a big list is searched; then done() in this thread, unless a newer search
    // began or the window was closed meanwhile. A failure is said in a message.
    void runSearch(std::function<void(const QSqlDatabase &db)> work, std::function<void()> done);
    // Enter in any of the criteria runs the search.
    void enterRunsSearch(std::initializer_list<QWidget *> criteria, std::function<void()> search);
    // The criteria part above the results.
    void setCriteria(QLayout *criteria);
    // The table shows the last search; count 0 says that nothing was found.
    void showResult(int count, std::function<QString(int row, int column)> cell);
    // The table as on showing: its header and one empty row, no result line.
    void resetResult();
    // The search failed (a database error): said in a message, the table as on showing.
    void searchFailed(const QString &message);
    // The row of the result that is current, or -1 when there is none.
    int currentResultRow() const;
    // Takes the ids of the current row; false when no row of the last search is current.
    virtual bool takeSelection(int row) = 0;
    // Forgets the rows of the last search.
    virtual void clearRows() = 0;
    // Every showing starts with an empty result, except after a row was opened: then the last
    // search runs again (the subdivision may have changed) and its row is chosen again. The criteria
    // keep their values.
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Runs the last search again (after its row was opened).
    virtual void repeatSearch() = 0;
    // The person's service window of the current row was closed: what it changed may change the
    // result.
    virtual void personRightClosed() {}
    // The rows of the result in the order the table shows them.
    QList<int> tableOrder() const;
    // The row of the result that was opened last (the same employee and, in the search, the same
    // work period); -1 when the repeated search no longer has it.
    virtual int lastOpenedRow() const = 0;

    Ui &fUi;
    TSearchResultModel *fModel;

private:
    void openCurrent();
    void saveXlsx();
    void openPersonRight();
    void fitColumns();
    void setSearching(bool on);
    void copySelection() const;
    void chooseLastOpened();
    int fGeneration = 0;
    bool fChooseAgain = false; // the repeated search chooses the row opened last
    bool fSearching = false;
    bool fReopen = false;   // the window closed to open a row of its result
    int fResultListId = -1; // the list the result belongs to
    QList<QThread *> fThreads;
    class QVBoxLayout *fCriteriaPlace;
};
