#pragma once

#include "formats/tables/namelisttable.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;
class Ui;

// The columns of a spreadsheet beside the program's fields: above each column of the file a choice
// of the field it holds, under it the first 20 rows, so that the user sees and corrects the match
// before anything is read.
class TColumnMatchForm : public QDialog {
    Q_OBJECT
public:
    TColumnMatchForm(Ui &ui, QWidget *parent = nullptr);

    // Shows the file's first rows (those after the header) with the match proposed; the match
    // confirmed comes back in mapping.
    void setTable(const QString &fileName, const QList<std::pair<int, QStringList>> &rows,
                  const NameListTable::Mapping &mapping);
    const NameListTable::Mapping &mapping() const { return fMapping; }

    void accept() override;

private:
    QComboBox *fieldChoice(int field);

    Ui &fUi;
    QLabel *lFile;
    QTableWidget *tColumns;
    QList<QComboBox *> fChoices;
    NameListTable::Mapping fMapping;
};
