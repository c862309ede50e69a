#pragma once

#include "model/listcard.h"

#include <QDialog>

class QLineEdit;
class Ui;

// The officials dialog: name, post and telephone of one official of the card.
class TOfficialForm : public QDialog {
    Q_OBJECT
public:
    TOfficialForm(Ui &ui, QWidget *parent = nullptr);

    // Shows the dialog for one official ("Руководитель", "Начальник ОК", "Начальник ПК"); true and
    // the edited values on OK, false and nothing changed on "Отмена".
    bool edit(const QString &caption, TOfficial &official);

    QLineEdit *fFIO;
    QLineEdit *fPost;
    QLineEdit *fPhone;

public slots:
    void accept() override;

private:
    Ui &fUi;
};
