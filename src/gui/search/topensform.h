#pragma once

#include "search/searchformbase.h"

#include <QDate>

class TDateField;
class QPushButton;

// "Список лиц, выходящих на пенсию": employees whose pension date falls within a range.
class TToPensForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TToPensForm(Ui &ui, QWidget *parent = nullptr);

    TDateField *fFormDate, *fToDate;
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
