#pragma once

// gui/pension: the person's service and the date of the right to early pension.

#include "pension/personservice.h"

#include <QDialog>

class Ui;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TDateField;

// "Стаж и право на пенсию": the person card (sex, insurance service, children), the ledger of the
// stored lists, the earlier periods the employer enters, and the date of the right computed from
// them, explained step by step. Every change is counted at once; "Сохранить" stores the card and
// the earlier periods.
class TPersonRightForm : public QDialog {
    Q_OBJECT
public:
    TPersonRightForm(Ui &ui, PersonRecord record, QWidget *parent = nullptr);

    // Opens the window for the person with this number; a failure to gather the person is shown
    // and nothing opens.
    static void showFor(Ui &ui, const QString &num, QWidget *parent);

    const Pension::Result &result() const { return fResult; }

private:
    void buildCard();
    QGroupBox *buildResult();
    void buildTables();
    void buildButtons();
    void showCard();
    void showRecorded();
    void showEarlier();
    void takeCard();
    bool takeEarlier(QString *problem);
    void recount();
    void showResult();
    void addEarlier();
    void removeEarlier();
    void importEarlier();
    void save();
    void print();
    void saveXlsx();
    void reject() override;

    Ui &fUi;
    PersonRecord fRecord;
    Pension::Result fResult;
    bool fChanged = false;
    bool fFilling = false;

    QLabel *lPerson;
    QComboBox *cbSex;
    QLabel *lSexHint;
    QCheckBox *chInsurance;
    QSpinBox *sbInsY, *sbInsM, *sbInsD;
    TDateField *fInsAsOf;
    QCheckBox *chChildren;
    QCheckBox *chForecast;
    QLabel *lPoint, *lRight, *lGrant;
    QTabWidget *tabs;
    QTableWidget *tRecorded;
    QTableWidget *tEarlier;
    QPlainTextEdit *mSteps;
};
