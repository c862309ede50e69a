#pragma once

#include "model/search.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class QComboBox;
class QSqlDatabase;
class QThread;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class Ui;

// The result table of the two search windows: the rows of the last search, read through a cell
// function, so that a result of hundreds of thousands of rows needs no widget per cell. Without
// rows it shows one empty row under its header.
class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TSearchResultModel(const QStringList &headers, QObject *parent = nullptr);

    // The rows in the order of the column sorted by (as they came while none is).
    void setRows(int count, std::function<QString(int row, int column)> cell);
    int resultRows() const { return fCount; }
    // The row of the result (as set) that a row of the table shows; -1 for none.
    int resultRow(int tableRow) const;
    // The table row that shows a row of the result; -1 for none.
    int tableRow(int resultRow) const;
    QStringList headers() const { return fHeaders; }
    // A row of the table as texts, in the column order.
    QStringList rowTexts(int tableRow) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column of -1 shows the rows as they came.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void applySort();

    QStringList fHeaders;
    int fCount = 0;
    std::function<QString(int, int)> fCell;
    int fSortColumn = -1;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    QList<int> fOrder; // result rows by table row; empty: as they came
};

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

// "Поиск работника": employees of the open list by insurance number, names, basis and list code.
class TFindEmplForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TFindEmplForm(Ui &ui, QWidget *parent = nullptr);

    // The criteria boxes.
    QLineEdit *fSNILS, *fFam, *fNam, *fOt;
    QComboBox *cbBasis, *cbList12;
    QToolButton *bClear;
    QPushButton *bFind;

    int selectedPeriod = -1;

    // The result of the last search and the criteria it ran with.
    const QList<FoundEmployee> &result() const { return fRows; }
    FindCriteria lastCriteria() const { return fLastCriteria; }
    // The condition line of the printout for the last search.
    QString condition() const { return SearchTexts::findCondition(fLastCriteria); }
    // The result as the printout's table rows, in the table's column order.
    QList<QStringList> resultTable() const;
    // The boxes as the user filled them.
    FindCriteria criteria() const;

    // Fills the choices of the basis and list-code boxes.
    void setChoices(const QStringList &bases, const QStringList &list12);

    void bFindClick();
    void bClearClick();

protected:
    bool takeSelection(int row) override;
    void clearRows() override { fRows.clear(); }
    void showEvent(QShowEvent *event) override;
    void repeatSearch() override;
    int lastOpenedRow() const override;

private:
    void search(const FindCriteria &c);
    QList<FoundEmployee> fRows;
    FindCriteria fLastCriteria;
};

// "Список лиц, выходящих на пенсию": employees whose pension date falls within a range.
class TToPensForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TToPensForm(Ui &ui, QWidget *parent = nullptr);

    QDateEdit *fFormDate, *fToDate;
    QPushButton *bFind;

    const QList<PensionEmployee> &result() const { return fRows; }
    // The condition line of the printout for the last search.
    QString condition() const { return SearchTexts::pensionCondition(fLastFrom, fLastTo); }
    QList<QStringList> resultTable() const;

    void bFindClick();

protected:
    bool takeSelection(int row) override;
    void clearRows() override { fRows.clear(); }
    void showEvent(QShowEvent *event) override;
    void repeatSearch() override;
    int lastOpenedRow() const override;

private:
    void search(const QDate &from, const QDate &to);
    QList<PensionEmployee> fRows;
    QDate fLastFrom, fLastTo;
};
