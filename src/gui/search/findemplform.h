#pragma once

#include "gui/search/searchformbase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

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
