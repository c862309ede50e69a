/*
 * Runs the data-entry wizard window: a tree of stages on the left, the current page in a stack on
 * the right, and the navigation buttons below. The model holds the pages and knows which one is
 * current. After each move, addition or deletion the window calls showCurrent(), which drops the
 * frames of vanished pages, makes or reuses the frame of the current page, loads it, rebuilds the
 * tree and updates the buttons. Edits in a frame come back through pageChanged(). Frames are made
 * on first need, one per page, each inside its own scroll area.
 */
#include "gui/wizard/orgmaster.h"

#include "app/programfolder.h"
#include "formats/listxml/exportprotocol.h"
#include "gui/common/protocolform.h"
#include "gui/help/manual.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/periodform.h"
#include "gui/wizard/wizardwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WizardWidgets;

TOrgMaster::TOrgMaster(Ui &ui, const WizardChoices &choices, QWidget *parent, const QDate &today)
    : QDialog(parent), fUi(ui), fModel(ui, WizardOptions{choices, today, {}})
{
    setObjectName(QStringLiteral("TOrgMaster"));
    setWindowTitle(QStringLiteral("Ввод данных с помощью мастера"));
    // A window of many fields: the user may make it as large as the screen allows.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    lHeader = new QLabel(QStringLiteral("Мастер заполнения Перечня льготных профессий"), this);
    QFont hf = lHeader->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    lHeader->setFont(hf);
    layout->addWidget(lHeader);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Этапы"), this));
    tvStages = new QTreeWidget(this);
    tvStages->setObjectName(QStringLiteral("tvStages"));
    tvStages->setHeaderHidden(true);
    tvStages->setFixedWidth(270);
    // The tree takes the focus only from a click, so Tab and Enter stay among the page's fields
    // and the buttons.
    tvStages->setFocusPolicy(Qt::ClickFocus);
    left->addWidget(tvStages, 1);
    middle->addLayout(left);
    pcPages = new QStackedWidget(this);
    middle->addWidget(pcPages, 1);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    bHelp = new QPushButton(QStringLiteral("Помощь"), this);
    bBack = new QPushButton(QStringLiteral("Назад"), this);
    bNext = new QPushButton(QStringLiteral("Дальше"), this);
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setToolTip(QStringLiteral("Закрыть мастер и работать с основным окном программы"));
    // A button with the focus is pressed by Enter as well as by Space: Enter in the last field puts
    // the focus on "Дальше", and a second Enter goes on. Enter in a field never reaches them.
    for (QPushButton *b : {bHelp, bBack, bNext, bClose, bCancel})
        b->setAutoDefault(true);
    buttons->addWidget(bHelp);
    buttons->addStretch();
    buttons->addWidget(bBack);
    buttons->addWidget(bNext);
    buttons->addWidget(bClose);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    connect(bNext, &QPushButton::clicked, this, &TOrgMaster::bNextClick);
    connect(bBack, &QPushButton::clicked, this, &TOrgMaster::bBackClick);
    connect(bHelp, &QPushButton::clicked, this, &TOrgMaster::bHelpClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Close finishes the model's work before accepting, and done() then decides whether the list
    // is kept.
    connect(bClose, &QPushButton::clicked, this, [this] {
        fModel.finish();
        accept();
    });
    // Changes made while rebuildTree() refills the tree are ignored. A click on another page makes
    // it current in the model, while a click on the current page only shows it again.
    connect(tvStages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (fRebuilding || !item)
            return;
        TMPage *page = fItems.value(item);
        if (page && page != fModel.current())
            fModel.select(page);
        showCurrent();
    });
    // The model shows its check results through this window's protocol dialog.
    fModel.options().showProtocol = [this](const QStringList &lines) { showCheckProtocol(lines); };
    fitToScreen();
    showCurrent();
}

void TOrgMaster::fitToScreen()
{
    // As large as the pages want, within the screen it opens on (a 1366x768 screen keeps room for
    // the window's frame and a panel).
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // Example: a usable area of 1920x1040 gives 1240x800, a 1024x600 one gives 984x540, and
    // anything smaller stops at 640x480.
    const int w = std::min(1240, avail.width() - 40);
    const int h = std::min(800, avail.height() - 60);
    resize(std::max(w, 640), std::max(h, 480));
}

void TOrgMaster::showCheckProtocol(const QStringList &lines)
{
    // The protocol dialog is made on first use and then reused, which is why its lines are cleared
    // before each new set.
    if (!fProtocol)
        fProtocol = new TNameLoadProcess(fUi, this);
    TNameLoadProcess &w = *fProtocol;
    const ExportVerdict verdict = ExportVerdict::of(lines);
    w.setSaveButton(QStringLiteral("Сохранить список..."), QStringLiteral("Сохранить список ошибок в текстовый файл"));
    w.clearLines();
    w.addLines(lines);
    // The title is red when the verdict has errors, and blue otherwise.
    w.setTitle(verdict.title(), verdict.hasErrors() ? QColor(Qt::red) : QColor(Qt::blue));
    w.setWarningsButtonVisible(true);
    w.setButtonsEnabled(true);
    w.exec();
}

TOrgMaster::~TOrgMaster() = default;

TPeriodForm *TOrgMaster::periodForm()
{
    // One period editor is made on first use and shared by all employee frames.
    if (!fPeriodForm)
        fPeriodForm = new TPeriodForm(fUi, fModel.options().choices.position, this);
    return fPeriodForm;
}

TMasterFrame *TOrgMaster::currentFrame() const
{
    return fFrames.value(fModel.current());
}

// Returns the frame already made for a page, or makes one by the page's kind. A new frame goes
// into a scroll area that is added to the page stack, and the two are remembered together so that
// showCurrent() can remove both.
TMasterFrame *TOrgMaster::frameFor(TMPage *page)
{
    if (TMasterFrame *f = fFrames.value(page))
        return f;
    TMasterFrame *f = nullptr;
    switch (page->kind) {
    case PageKind::List: f = newListFrame(this, page); break;
    case PageKind::Org: f = newOrgFrame(this, page); break;
    // Both activity kinds share one frame class, which tells them apart by the page kind.
    case PageKind::OrgAct:
    case PageKind::SubdivAct: f = newActFrame(this, page); break;
    case PageKind::Subdiv: f = newSubdivFrame(this, page); break;
    case PageKind::PosIntro:
        // The position introduction and the final page have no fields, only a title and text.
        f = newTextFrame(this, page, kStage4,
                          QStringLiteral("Подразделение (цех) ") + page->parent->subdivRec.getName() +
                              QStringLiteral(".\n\nДалее введите позиции штатного расписания подразделения: профессии "
                                             "и должности, работа в которых дает право на досрочное пенсионное "
                                             "обеспечение. Каждая профессия заполняется на своей странице; кнопка "
                                             "«Добавить еще профессию» добавляет следующую. Поля, названия которых "
                                             "выделены красным, нужно заполнить."));
        break;
    case PageKind::Position: f = newPositionFrame(this, page); break;
    case PageKind::NameListQuestion: f = newNameListFrame(this, page); break;
    case PageKind::Employee: f = newEmployeeFrame(this, page); break;
    case PageKind::Print: f = newPrintFrame(this, page); break;
    case PageKind::Save: f = newSaveFrame(this, page); break;
    case PageKind::Ready:
        f = newTextFrame(this, page, QStringLiteral("Готово!"),
                          QStringLiteral("Ввод данных о Перечне завершен.\n\nНажмите «Закрыть»: Перечень откроется в "
                                         "основном окне программы. Там его можно проверить, дополнить, напечатать "
                                         "и снова сохранить в файле xml."));
        break;
    }
    fFrames.insert(page, f);
    // A page taller than the window scrolls instead of squeezing its fields.
    auto *scroll = new QScrollArea(pcPages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(f);
    fHolders.insert(f, scroll);
    pcPages->addWidget(scroll);
    return f;
}

void TOrgMaster::showCurrent()
{
    // Frames of pages that are gone (deleted positions and employees) go with them.
    for (auto it = fFrames.begin(); it != fFrames.end();) {
        if (fModel.indexOf(it.key()) < 0) {
            QWidget *holder = fHolders.take(it.value());
            pcPages->removeWidget(holder);
            holder->deleteLater();
            it = fFrames.erase(it);
        } else {
            ++it;
        }
    }
    TMPage *page = fModel.current();
    TMasterFrame *f = frameFor(page);
    // The frame is reloaded from its page on every showing, so a reused frame shows what the model
    // holds now.
    f->load();
    pcPages->setCurrentWidget(fHolders.value(f));
    rebuildTree();
    updateButtons();
    // The focus goes to the page's first field. A page without one puts it on "Закрыть" when that
    // button is shown.
    if (QWidget *first = f->firstField())
        first->setFocus(Qt::OtherFocusReason);
    else if (fModel.closeVisible())
        bClose->setFocus(Qt::OtherFocusReason);
}

// An edit only refreshes the marks and the buttons. The frame is not reloaded, so the field being
// typed into keeps its text and cursor.
void TOrgMaster::pageChanged()
{
    updateButtons();
}

void TOrgMaster::updateButtons()
{
    // The model is asked for the problems on every change, and only the current frame shows them.
    if (TMasterFrame *f = currentFrame())
        f->mark(fModel.fieldProblems(*f->page()));
    bBack->setEnabled(fModel.backEnabled());
    bNext->setEnabled(fModel.nextEnabled());
    bClose->setVisible(fModel.closeVisible());
    // "Дальше" is never the default button, so Enter in a field does not press it.
    bNext->setDefault(false);
    // On the last page Enter closes the wizard.
    bClose->setDefault(fModel.closeVisible());
}

void TOrgMaster::rebuildTree()
{
    fRebuilding = true;
    tvStages->clear();
    fItems.clear();
    TMPage *cur = fModel.current();
    TMPage *curSubdiv = cur->kind == PageKind::Subdiv ? cur : cur->parent;
    QTreeWidgetItem *currentItem = nullptr;
    // Adds one tree item for a page, records which page it stands for, and notes the item of the
    // current page, which is shown in bold.
    auto add = [&](TMPage *p, QTreeWidgetItem *parentItem) {
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tvStages);
        item->setText(0, p->text);
        item->setToolTip(0, p->text); // a long subdivision or profession name is cut in the tree
        fItems.insert(item, p);
        if (!p->enabled) {
            // Pages not reached yet are grey and cannot be chosen.
            item->setFlags(Qt::NoItemFlags);
        }
        if (p == cur) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
            currentItem = item;
        }
        return item;
    };
    // The tree has two levels: the model's roots and their children.
    for (TMPage *root : fModel.roots()) {
        QTreeWidgetItem *item = add(root, nullptr);
        for (TMPage *child : fModel.children(root))
            add(child, item);
        // The pages of the subdivision being entered are open; those of the others folded.
        item->setExpanded(root == curSubdiv);
    }
    // Setting the current item fires currentItemChanged, and fRebuilding, still set, keeps the
    // handler from selecting and showing the page again.
    if (currentItem)
        tvStages->setCurrentItem(currentItem);
    fRebuilding = false;
}

void TOrgMaster::bNextClick()
{
    // The model decides where "Дальше" leads, and the window only shows the result.
    fModel.next();
    showCurrent();
}

void TOrgMaster::bBackClick()
{
    // The model decides where "Назад" leads, and the window only shows the result.
    fModel.back();
    showCurrent();
}

void TOrgMaster::bHelpClick()
{
    openManual(fUi, kManualWizardAnchor);
}

void TOrgMaster::done(int result)
{
    // A list whose organisation is stored stays in the database however the wizard ends; the main
    // window then opens it.
    bool keep = result == Accepted && fModel.isOk;
    if (!keep)
        keep = fModel.cancel();
    QDialog::done(keep ? Accepted : Rejected);
}
