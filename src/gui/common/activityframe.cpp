/*
 * A Qt page that lets the user build a list of activities by moving entries between two lists,
 * "all" on the left and "selected" on the right. The lists hold no state of their own: fChoice
 * keeps it. Every change goes through fChoice and then through refresh, which rebuilds both lists
 * from it, enables the next button only while something is selected, and emits changed. The
 * buttons, a double click, and Return or Enter in a list all lead to the same two move methods.
 */
#include "gui/common/activityframe.h"

#include "app/ui.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TStage3_OrgAct::TStage3_OrgAct(Ui &ui, QWidget *parent) : QWidget(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TStage3_OrgAct"));
    auto *layout = new QVBoxLayout(this);
    fHeader = new QWidget(this);
    auto *hl = new QVBoxLayout(fHeader);
    auto *h1 = fTitle = new QLabel(QStringLiteral("Этап 3. Сбор данных о видах деятельности предприятия"), fHeader);
    QFont bold = h1->font();
    bold.setBold(true);
    h1->setFont(bold);
    auto *h2 = fText = new QLabel(QStringLiteral("Используя кнопки \"Выбрать\" и \"Убрать\" сформируйте в правом поле список "
                                         "видов деятельности, характерных для Вашего предприятия"),
                          fHeader);
    h2->setWordWrap(true);
    hl->addWidget(h1);
    hl->addWidget(h2);
    layout->addWidget(fHeader);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Возможные виды деятельности"), this));
    lstAll = new QListWidget(this);
    lstAll->setToolTip(QStringLiteral("Виды деятельности по классификатору"));
    left->addWidget(lstAll);
    auto *buttons = new QVBoxLayout;
    bSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    bRemove = new QPushButton(QStringLiteral("Убрать"), this);
    buttons->addStretch();
    buttons->addWidget(bSelect);
    buttons->addWidget(bRemove);
    buttons->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Выбранные виды деятельности"), this));
    lstSelect = new QListWidget(this);
    right->addWidget(lstSelect);
    lists->addLayout(left, 1);
    lists->addLayout(buttons);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);

    connect(bSelect, &QPushButton::clicked, this, &TStage3_OrgAct::chooseSelected);
    connect(bRemove, &QPushButton::clicked, this, &TStage3_OrgAct::removeSelected);
    connect(lstAll, &QListWidget::itemDoubleClicked, this, &TStage3_OrgAct::chooseSelected);
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, &TStage3_OrgAct::removeSelected);
    // Both lists are filtered so that Return or Enter in them acts like the buttons; see
    // eventFilter.
    lstAll->installEventFilter(this);
    lstSelect->installEventFilter(this);
}

void TStage3_OrgAct::setAddInfoVisible(bool visible)
{
    fHeader->setVisible(visible);
}

void TStage3_OrgAct::setHeader(const QString &title, const QString &text)
{
    fTitle->setText(title);
    fText->setText(text);
}

void TStage3_OrgAct::filllstAll(const QStringList &all)
{
    // Passing nullptr to refresh keeps no selection, since no move was made by the user.
    fChoice.filllstAll(all);
    refresh(nullptr, -1);
}

void TStage3_OrgAct::selectActivity(const QString &name)
{
    fChoice.selectActivity(name);
    refresh(nullptr, -1);
}

// fNext may stay null until this is called; refresh checks it before use.
void TStage3_OrgAct::setNextButton(QPushButton *bNext)
{
    fNext = bNext;
    refresh(nullptr, -1);
}

void TStage3_OrgAct::chooseSelected()
{
    // The row is -1 when the list has no current item or it is not highlighted; fChoice.choose
    // decides what that means. A non-empty message from it is shown, and the lists are left as
    // they were.
    const int row = lstAll->currentItem() && lstAll->currentItem()->isSelected() ? lstAll->currentRow() : -1;
    const QString msg = fChoice.choose(row);
    if (!msg.isEmpty()) {
        fUi.information(msg);
        return;
    }
    refresh(lstAll, row);
}

void TStage3_OrgAct::removeSelected()
{
    // The same rule as chooseSelected, for the selected list.
    const int row = lstSelect->currentItem() && lstSelect->currentItem()->isSelected() ? lstSelect->currentRow() : -1;
    const QString msg = fChoice.remove(row);
    if (!msg.isEmpty()) {
        fUi.information(msg);
        return;
    }
    refresh(lstSelect, row);
}

void TStage3_OrgAct::refresh(QListWidget *keepSelection, int row)
{
    // Both lists are cleared and refilled from fChoice in full, because a move changes both at
    // once.
    lstAll->clear();
    lstAll->addItems(fChoice.lstAll());
    lstSelect->clear();
    lstSelect->addItems(fChoice.getlstSelected());
    // After a move the same index stays selected in the list that was used.
    if (keepSelection && keepSelection->count() > 0)
        keepSelection->setCurrentRow(qMin(row, keepSelection->count() - 1));
    if (fNext)
        fNext->setEnabled(!fChoice.getlstSelected().isEmpty());
    emit changed();
}

bool TStage3_OrgAct::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == lstAll)
                chooseSelected();
            else if (watched == lstSelect)
                removeSelected();
            // The key is consumed so the list does not also act on it. Other events go to the base
            // filter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
