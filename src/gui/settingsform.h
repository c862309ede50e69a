#pragma once

#include "app/settings.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class Ui;

// The settings window: edits the user settings of "list.ini". Every showing reads the file again.
class TParamForm : public QDialog {
    Q_OBJECT
public:
    explicit TParamForm(Ui &ui, QWidget *parent = nullptr);

    // The controls from the file, and the settings the controls hold.
    void loadControls();
    Settings::UserSettings settingsFromControls() const;

    QTabWidget *pages;
    QCheckBox *cbCheckBeforeSave, *cbAutoFact, *cbUseLastPosition, *ChkAutoDT;
    QComboBox *cbSortNameList;
    QLabel *lDBPath, *lExplain;
    QRadioButton *rbPrintListNum, *rbPrintListName, *rbPrintListSection;
    QRadioButton *rbPrintNameFIO, *rbPrintNameStaff, *rbPrintNameSNILS;
    QRadioButton *rbRTF, *rbODT, *rbPDF, *rbHTML;
    QPushButton *bApplay, *bCancel, *Button1;

public slots:
    void bApplayClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui &fUi;
    QHash<QObject *, QString> fExplanations;
};
