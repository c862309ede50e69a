#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Ui;

// The choice of the reporting period a list is carried into.
class TPeriodSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TPeriodSelectForm(Ui &ui, QWidget *parent = nullptr);

    // The choice: the year (empty while the field holds no four-digit year), the period code
    // (-1 when none is chosen) and the progressive total.
    QString year;
    int period = -1;
    bool isProgrTotal = false;

    QLineEdit *fYear;
    QComboBox *cbPeriod;
    QCheckBox *chbProgrTotal;
    QLabel *lPeriod;
    QPushButton *bOK;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void bOKClick();

    Ui &fUi;
};
