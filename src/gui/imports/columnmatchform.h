#pragma once

#include "formats/tables/namelisttable.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;
class Ui;

// The columns of a spreadsheet beside the program's fields: above each column of the file a choice
// of the field it holds, under it the first 20 rows, so that the user sees and corrects the match
// before anything is read. A workbook's sheet is chosen here too; the columns are as wide as what
// they show.
class TColumnMatchForm : public QDialog {
    Q_OBJECT
public:
    TColumnMatchForm(Ui &ui, QWidget *parent = nullptr);

    // Reads the file's sheets and shows the first rows of the one read by default with the match
    // proposed for them. SomratError when the file cannot be read.
    void setFile(const QString &fileName);
    // The match confirmed.
    const NameListTable::Mapping &mapping() const { return fMapping; }
    // The sheet chosen; empty for a CSV file.
    QString sheet() const;
    // The first rows of the sheet shown were read: false when it has none.
    bool hasRows() const { return fHasRows; }

    void accept() override;

private:
    QComboBox *fieldChoice(int column, int field);
    // The first rows of a sheet with the match proposed for them.
    void showSheet(const QString &sheet);
    // Shows the rows of the file after the header with the match given.
    void setTable(const QList<std::pair<int, QStringList>> &rows, const NameListTable::Mapping &mapping);
    // Each column as wide as its header, its cells and the field chosen above it.
    void fitColumn(int column);
    void fitWindow();
    // The line that says which columns the program matched by their headers, and to what.
    void showMatches();

    Ui &fUi;
    QString fFileName;
    QLabel *lFile, *lSheet, *lMatches;
    QComboBox *cbSheet;
    QTableWidget *tColumns;
    QList<QComboBox *> fChoices;
    NameListTable::Mapping fMapping;
    bool fHasRows = false;
};
