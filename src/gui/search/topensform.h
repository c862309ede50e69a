#pragma once

#include "gui/search/searchformbase.h"
#include "pension/pensionlist.h"

#include <QDate>

class TDateField;
class QCheckBox;
class QComboBox;
class QPushButton;

// "Список лиц, выходящих на пенсию": employees whose pension date, typed in the list or computed
// from their service, falls within a range; every row shows the computed date of the right.
class TToPensForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TToPensForm(Ui &ui, QWidget *parent = nullptr);

    TDateField *fFormDate, *fToDate;
    QComboBox *cbBy;       // by the date typed in the list or by the computed one
    QCheckBox *chForecast; // "прогноз при продолжении работы в тех же условиях"
    QPushButton *bFind;

    const QList<PensionRightRow> &result() const { return fRows; }
    // The last search was by the computed date.
    bool byComputed() const { return fLastBy == PensionList::By::Computed; }
    bool forecast() const { return fLastForecast; }
    QDate from() const { return fLastFrom; }
    QDate to() const { return fLastTo; }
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
    void personRightClosed() override;

private:
    void search(const QDate &from, const QDate &to, PensionList::By by, bool forecast);
    QList<PensionRightRow> fRows;
    QDate fLastFrom, fLastTo;
    PensionList::By fLastBy = PensionList::By::Typed;
    bool fLastForecast = true;
};
