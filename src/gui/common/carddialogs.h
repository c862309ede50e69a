#pragma once

#include "db/queries.h"
#include "model/listcard.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;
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

// The activity-choice frame: all types on the left, the chosen ones on the right.
class TStage3_OrgAct : public QWidget {
    Q_OBJECT
public:
    TStage3_OrgAct(Ui &ui, QWidget *parent = nullptr);

    void setAddInfoVisible(bool visible);
    // The header's title and its line of explanation (the wizard's pages of a subdivision).
    void setHeader(const QString &title, const QString &text);
    void filllstAll(const QStringList &all);
    void selectActivity(const QString &name);
    QStringList getlstSelected() const { return fChoice.getlstSelected(); }
    QString getSelectedAsString() const { return fChoice.getSelectedAsString(); }
    // The wizard's "next" button, enabled exactly while something is chosen.
    void setNextButton(QPushButton *bNext);

    QListWidget *lstAll;
    QListWidget *lstSelect;
    QPushButton *bSelect;
    QPushButton *bRemove;

public slots:
    void chooseSelected();
    void removeSelected();

signals:
    // The choice changed (a type moved from one list to the other, or the lists were filled).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh(QListWidget *keepSelection, int row);
    Ui &fUi;
    TActivityChoice fChoice;
    QWidget *fHeader;
    QLabel *fTitle;
    QLabel *fText;
    QPushButton *fNext = nullptr;
};

class TActivitySelectForm : public QDialog {
    Q_OBJECT
public:
    TActivitySelectForm(Ui &ui, QWidget *parent = nullptr);
    // Opens the dialog with all types and the chosen ones; on OK returns true and the new choice.
    bool choose(const QStringList &all, QStringList &chosen, QString &chosenText);

    TStage3_OrgAct *frame;
};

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
