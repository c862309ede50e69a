#pragma once

#include "db/queries.h"

#include <QDialog>

class QRadioButton;
class QTableWidget;
class Ui;

// The list choice: every stored list in one of three orders.
class TOrgSelect : public QDialog {
    Q_OBJECT
public:
    TOrgSelect(Ui &ui, QWidget *parent = nullptr);

    int list_id = -1;
    QRadioButton *rbRegNum;
    QRadioButton *rbName;
    QRadioButton *rbYear;
    QTableWidget *DBOrganization;

    void reload();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui &fUi;
    QList<Queries::ListRow> fRows;
};
