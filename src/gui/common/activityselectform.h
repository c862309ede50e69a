#pragma once

#include <QDialog>

class TStage3_OrgAct;
class Ui;

// The choice of the activity types of the card or of a subdivision, in a dialog of its own.
class TActivitySelectForm : public QDialog {
    Q_OBJECT
public:
    TActivitySelectForm(Ui &ui, QWidget *parent = nullptr);
    // Opens the dialog with all types and the chosen ones; on OK returns true and the new choice.
    bool choose(const QStringList &all, QStringList &chosen, QString &chosenText);

    TStage3_OrgAct *frame;
};
