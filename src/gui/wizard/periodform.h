#pragma once

#include "wizard/periodeditor.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Периоды работы": the work periods of one employee, entered one at a time against the database.
// A thin window over TPeriodEditor.
class TPeriodForm : public QDialog {
    Q_OBJECT
public:
    TPeriodForm(Ui &ui, const PositionChoices &choices, QWidget *parent = nullptr);

    // The model the caller fills before exec(): employee, positions, reporting period.
    TPeriodEditor &editor() { return fEditor; }
    // Sets the caption line of the employee and shows the window modally.
    int run(const QString &employeeText);

    QLabel *lEmpl;
    QTableWidget *DBPeriodGrid;
    QPlainTextEdit *DBMemo1;
    QLineEdit *fBegDate, *fEndDate, *fPost, *fRate, *fHours;
    QComboBox *cbProf, *cbPosBasis1, *cbPosBasis2, *cbPosBasis3, *cbPosList12;
    QLabel *lBegDate, *lEndDate, *lProff, *lBasis, *lPos12, *lRate, *lHours;
    QPushButton *bDelPeriod, *bAddPeriod, *bClose;

public slots:
    void done(int result) override;

private:
    // The model into the controls, without their change signals reaching the model again.
    void showModel();
    void setControlEnabled();
    void fieldChanged();

    TPeriodEditor fEditor;
    bool fShowing = false;
};
