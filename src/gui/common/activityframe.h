#pragma once

#include "model/listcard.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class Ui;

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
