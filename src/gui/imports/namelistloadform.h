#pragma once

// gui/imports: the windows that bring a name list in from files and from other lists.

#include "formats/nametext/textfile.h"
#include "nameimport/importsession.h"
#include "nameimport/namemerge.h"

#include <QAbstractTableModel>

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TNameLoadProcess;
class Ui;

// A table of found rows for the two tables of the import dialog.
class FoundRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QList<TEmplData> *rows);
    void refresh(); // the rows changed
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QList<TEmplData> *fRows = nullptr;
};

// The name-list import dialog: the persons read from individual-information files, the
// subdivision they are assigned to, and the loading into the database.
class TNameListLoadForm : public QDialog {
    Q_OBJECT
public:
    TNameListLoadForm(Ui &ui, TNameLoadProcess &protocol, QWidget *parent = nullptr);

    int ListId = -1;

    // Reads the files into the found table (starting over for ListId) and shows the readers'
    // messages. True when a person was found; the dialog is then ready to be shown.
    bool LoadFromIS(const QStringList &fileNames);
    // Reads a name-list text file: the rows that name a subdivision of the list are assigned to it
    // at once, the others are found rows. The dialog is to be shown whatever was read.
    void LoadFromFile(const QString &fileName);
    // Rows read from a spreadsheet: those naming a subdivision go to it, the others to the upper table.
    void LoadFromTable(const QList<TextFileRow> &rows);
    void PrepareLoad(const QString &caption);

    // Asks for the reporting year; nothing when the user cancels. Tests answer it themselves.
    std::function<std::optional<QString>(const QString &title, const QString &prompt, const QString &text)> askText;

    NameImportSession &session() { return fSession; }

    QLabel *lbFoundCount, *lbLoadCount;
    QTableView *sgFound, *sgToLoad;
    QComboBox *cbSubs;
    QLineEdit *edtSearchInsNum, *edtSearchSurname, *edtSearchName, *edtSearchPatronymic;
    QPushButton *bSelectAll, *bbAdd, *bbDel, *bLoad, *bCancel;

public slots:
    void bbAddClick();
    void bbDelClick();
    void bSelectAllClick();
    void bLoadClick();
    void cbSubsChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FinishFoundList();
    // The year the year question offers: the reporting year of the list.
    QString proposedYear() const;
    void refreshTables();
    void refreshToLoad();
    void searchChanged(QLineEdit *box);
    // The selected rows of a table as (top, count); count 0 when nothing is selected.
    static std::pair<int, int> selectedRange(const QTableView *table);

    Ui &fUi;
    TNameLoadProcess &fProtocol;
    NameImportSession fSession;
    // The protocol lines of the files of the last reading that were passed over.
    QStringList fSkipped;
    QList<TEmplData> fToLoadRows;
    FoundRowsModel *fFoundModel, *fToLoadModel;
    bool DelWasPressed = false;
    int AddedEmplCount = 0;   // rows the text file assigned to subdivisions by itself
    bool fReadFailed = false; // the text file stopped at a faulty line: nothing of it is loaded
    // Rows of a table take what they leave empty from their positions.
    EmptyPositionValues fEmptyValues = EmptyPositionValues::Keep;
};
