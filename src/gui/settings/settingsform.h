#pragma once

// gui/settings: the settings window.

#include "app/settings.h"
#include "db/dbtarget.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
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
    QRadioButton *rbPDF, *rbODT, *rbHTML;
    QPushButton *bApplay, *bCancel, *Button1;
    // Page "База данных": the file of the program folder or a PostgreSQL server.
    QRadioButton *rbDbFile, *rbDbServer;
    QLineEdit *eDbHost, *eDbName, *eDbUser;
    QSpinBox *sbDbPort;
    QPushButton *bDbTest;
    QLabel *lDbTest, *lDbNote, *lDbPassword;

    // The database the page's controls describe.
    DbTarget dbTargetFromControls() const;

public slots:
    void bApplayClick();
    void Button1Click();
    void bDbTestClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateDbControls();
    // A click on the text of a setting: shows its explanation without switching it. True when the
    // event was such a click.
    bool clickOnText(QObject *watched, QEvent *event);

    Ui &fUi;
    QHash<QObject *, QString> fExplanations;
};
