/*
 * Builds the main window: a card page with the list's general data, a page with the sortable
 * subdivision table, and menus and a toolbar. The constructor reads three schema classifiers into
 * the combo boxes, then opens the only stored list, leaves an empty card when there is none, or
 * defers the choice to firstShow when there are several. CurrentListId, -1 while no list is
 * current, ties the rest together: showList and saveCard set it, clearCard resets it, and the
 * table and the list submenu are rebuilt from it. fShownCard is the snapshot that unsaved edits
 * are detected against.
 */
#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/logger.h"
#include "app/plural.h"
#include "app/programfolder.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/cardstore.h"
#include "db/rowversion.h"
#include "editor/classifiers.h"
#include "gui/common/activityselectform.h"
#include "gui/common/datefield.h"
#include "gui/common/elidedlabel.h"
#include "gui/common/entermovesfocus.h"
#include "gui/common/protocolform.h"
#include "gui/common/toolicons.h"
#include "gui/help/aboutbox.h"
#include "gui/help/manual.h"
#include "gui/main/gateform.h"
#include "gui/main/officialform.h"
#include "gui/main/orgselectform.h"
#include "gui/main/periodselectform.h"
#include "gui/settings/settingsform.h"
#include "gui/wizard/orgmaster.h"
#include "model/periods.h"
#include "xml/schemaenums.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Added to the hint of a toolbar button on a new line while the button is disabled.
const QString kNotYet = QStringLiteral("Команда станет доступна в одной из следующих версий программы");

// Bold marks a field the card cannot be saved without; the legend at the foot of the card page
// uses the same bold.
QLabel *caption(const QString &text, bool required, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    if (required) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Returns a TDateField through its QLineEdit base, which is all that the period rows, the Clear
// buttons and cardFromControls use of it.
QLineEdit *dateField(QWidget *parent)
{
    return new TDateField(parent);
}

// A narrow "..." button; the ones on the card page open the dialog for the field to their left.
QPushButton *dotsButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setMaximumWidth(32);
    return b;
}

// Removes the files, hidden ones included, from the program's Temp folder; subfolders are left,
// and a failed removal is not reported. A missing folder is not created.
void clearTempFolder()
{
    QDir temp(programFile(QStringLiteral("Temp")));
    if (!temp.exists())
        return;
    for (const QString &f : temp.entryList(QDir::Files | QDir::Hidden))
        temp.remove(f);
}

} // namespace

// Order matters: both pages are built before buildCommands and nameControls, which name and wire
// their controls, and readClassifiers fills the combo boxes before a list is loaded into them.
TMainForm::TMainForm(Ui &ui, TGateForm *gate, QWidget *parent) : QMainWindow(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Перечень"));
    resize(1100, 720);
    clearTempFolder();

    PcMain = new QTabWidget(this);
    auto *page1 = new QWidget(PcMain);
    auto *page2 = new QWidget(PcMain);
    buildCardPage(page1);
    buildSubdivPage(page2);
    PcMain->addTab(page1, QStringLiteral("Общие данные"));
    PcMain->addTab(page2, QStringLiteral("Подразделения (цеха)"));
    // F1 on a page opens the manual at the page's section.
    page1->setProperty("helpAnchor", QStringLiteral("r1"));
    page2->setProperty("helpAnchor", QStringLiteral("r2"));
    setCentralWidget(PcMain);
    // The stretch factor 1 lets the status label take all free width of the bar.
    StStatusBar = new TElidedLabel(this);
    statusBar()->addWidget(StStatusBar, 1);

    // Each dialog is made once with this window as parent and reused for every command that needs
    // it.
    orgSelect = new TOrgSelect(fUi, this);
    officialForm = new TOfficialForm(fUi, this);
    activityForm = new TActivitySelectForm(fUi, this);
    paramForm = new TParamForm(fUi, this);
    periodSelectForm = new TPeriodSelectForm(fUi, this);
    nameLoadProcess = new TNameLoadProcess(fUi, this);

    buildCommands();
    nameControls();
    readClassifiers(gate);

    // 0 lists leave an empty card with the start hint, 1 list is opened at once, and 2 or more set
    // fAskListAtStart so that firstShow asks for one before the event loop runs.
    const int lists = countLists();
    if (lists == 0) {
        fNoListAtStart = true;
        clearCard();
    } else if (lists == 1) {
        // The one stored list is the first row of the by-name list query.
        CurrentListId = Queries::lists(Queries::ListOrder::ByName).value(0).list_id;
        loadCurrentList();
    } else {
        fAskListAtStart = true;
    }
    connect(PcMain, &QTabWidget::currentChanged, this, &TMainForm::PcMainChange);
    // Called once by hand: currentChanged fires only on a later change of page, and the save
    // command and subdivision buttons must match the starting page now.
    PcMainChange();
    connect(this, &TMainForm::currentListChanged, this, &TMainForm::updateStartHint);
    // Set once for the start, then again each time currentListChanged is emitted.
    updateStartHint();
}

TMainForm::~TMainForm() = default;

void TMainForm::nameControls()
{
    // The controls are private; tests and the manual's tour find them by these names.
    const std::pair<QObject *, const char *> controls[] = {
        {cbListType, "cbListType"},
        {cbCoord, "cbCoord"},
        {cbPeriod, "cbPeriod"},
        {cbOrgType, "cbOrgType"},
        {fYear, "fYear"},
        {eName, "eName"},
        {fRegNum, "fRegNum"},
        {fActivityType, "fActivityType"},
        {fBoss, "fBoss"},
        {fBossOK, "fBossOK"},
        {eBossPK, "eBossPK"},
        {fAddress, "fAddress"},
        {fNav1Beg, "fNav1Beg"},
        {fNav1End, "fNav1End"},
        {fNav2Beg, "fNav2Beg"},
        {fNav2End, "fNav2End"},
        {fOt1Beg, "fOt1Beg"},
        {fOt1End, "fOt1End"},
        {fOt2Beg, "fOt2Beg"},
        {fOt2End, "fOt2End"},
        {chbProgrTotal, "chbProgrTotal"},
        {lPeriod, "lPeriod"},
        {bActivity, "bActivity"},
        {bBossSettings, "bBossSettings"},
        {bBossOKSettings, "bBossOKSettings"},
        {bBossPKSettings, "bBossPKSettings"},
        {bSave, "bSave"},
        {bClose, "bClose"},
        {lStartHint, "lStartHint"},
        {lName, "lName"},
        {lYear, "lYear"},
        {lPeriod2, "lPeriod2"},
        {rbSort1, "rbSort1"},
        {rbSort2, "rbSort2"},
        {rbSort3, "rbSort3"},
        {rbSort4, "rbSort4"},
        {rbSort5, "rbSort5"},
        {DgSubdiv, "DgSubdiv"},
        {bNewSubdiv, "bNewSubdiv"},
        {bDelSubdiv, "bDelSubdiv"},
        {bEditSubdiv, "bEditSubdiv"},
        {miSaveToDB, "miSaveToDB"},
        {miNewYear, "miNewYear"},
        {miAddOrg, "miAddOrg"},
        {miChangeOrg, "miChangeOrg"},
        {miDelOrg, "miDelOrg"},
        {miRepairBasis, "miRepairBasis"},
        {miSaveCurrentLog, "miSaveCurrentLog"},
        {miAbout, "miAbout"},
        {miExit, "miExit"},
        {miParam, "miParam"},
        {miHelp, "miHelp"},
        {miSelectList, "miSelectList"},
        {tbAddSubdiv, "tbAddSubdiv"},
        {tbEditSubdiv, "tbEditSubdiv"},
        {tbDelSubdiv, "tbDelSubdiv"},
        {tbMaster, "tbMaster"},
        {miPrintList, "miPrintList"},
        {miPrintNameList, "miPrintNameList"},
        {miPrintReport, "miPrintReport"},
        {miPrintNameListReport, "miPrintNameListReport"},
        {PcMain, "PcMain"},
        {StStatusBar, "StStatusBar"},
    };
    // Each control gets its own member name; lStartHint and tbMaster were already given the same
    // names where they were built.
    for (const auto &[control, name] : controls)
        control->setObjectName(QLatin1String(name));
}

// Builds the card page in three parts, the list group, the organisation group and the legend with
// Save and Close, and wires their buttons; the member pointers it fills are the ones
// cardFromControls and controlsFromCard read and write.
void TMainForm::buildCardPage(QWidget *page)
{
    auto *enter = new EnterMovesFocus(page);
    auto *layout = new QVBoxLayout(page);

    // Hidden until updateStartHint finds that no list exists and none is current.
    lStartHint = new QLabel(QStringLiteral("В базе данных еще нет ни одного Перечня: заполните общие данные о Перечне "
                                           "и нажмите \"Сохранить\" или загрузите Перечень из файла xml (меню "
                                           "\"Действия\")"),
                            page);
    lStartHint->setObjectName(QStringLiteral("lStartHint"));
    lStartHint->setStyleSheet(QStringLiteral("color: blue;"));
    lStartHint->hide();
    layout->addWidget(lStartHint);

    auto *gList = new QGroupBox(QStringLiteral("Перечень"), page);
    auto *gl = new QGridLayout(gList);
    cbListType = new QComboBox(gList);
    // Editable with NoInsert: typed text is never added to the items, and controlsFromCard can
    // show a stored type even when the classifier does not contain it.
    cbListType->setEditable(true);
    cbListType->setInsertPolicy(QComboBox::NoInsert);
    cbListType->setToolTip(QStringLiteral(
        "Тип представляемого перечня:\nИСХОДНЫЙ - это значит, что Перечень содержит информацию о всех льготных "
        "профессиях;\nКОРРЕКТИРУЮЩИЙ - Перечень содержит информацию об изменениях,\nпроизошедших со времени "
        "предоставления последнего Перечня;\nдля каждой позиции будет указан тип изменения\n(НЕ ИЗМЕНЕНА, УДАЛЕНА, "
        "ДОБАВЛЕНА, ИСПРАВЛЕНА)"));
    cbCoord = new QComboBox(gList);
    // Index 0 is "Нет" and 1 is "Да"; the card stores the index as coordIndex.
    cbCoord->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
    fYear = new QLineEdit(gList);
    // Four digit places with a space as the blank; displayText keeps the blanks of a partly typed
    // year, such as "20" followed by two spaces, which the year checks in this file refuse.
    fYear->setInputMask(QStringLiteral("9999; "));
    fYear->setMaximumWidth(60);
    cbPeriod = new QComboBox(gList);
    cbPeriod->addItems(
        {QStringLiteral("I квартал"), QStringLiteral("полугодие"), QStringLiteral("9 месяцев"), QStringLiteral("год")});
    // Index -1 leaves no period chosen at the start; the captions then get the code
    // PeriodCodeByIndex gives for -1.
    cbPeriod->setCurrentIndex(-1);
    chbProgrTotal = new QCheckBox(QStringLiteral("Нарастающим итогом"), gList);
    chbProgrTotal->setToolTip(QStringLiteral("Данные будут внесены за период с начала года.\nУточняйте в своем "
                                             "территориальном управлении ГВН о необходимости\nпредоставления сведений "
                                             "нарастающим итогом"));
    lPeriod = new QLabel(gList);
    gl->addWidget(caption(QStringLiteral("Тип перечня"), true, gList), 0, 0);
    gl->addWidget(cbListType, 0, 1);
    gl->addWidget(caption(QStringLiteral("Согласован с профсоюзным комитетом"), true, gList), 0, 2);
    gl->addWidget(cbCoord, 0, 3);
    gl->addWidget(caption(QStringLiteral("Отчетный год"), true, gList), 1, 0);
    gl->addWidget(fYear, 1, 1, Qt::AlignLeft);
    // Bold like the other fields a list cannot be saved without.
    gl->addWidget(caption(QStringLiteral("Отчетный период"), true, gList), 1, 2);
    gl->addWidget(cbPeriod, 1, 3);
    gl->addWidget(chbProgrTotal, 2, 1);
    gl->addWidget(lPeriod, 2, 2, 1, 2);
    layout->addWidget(gList);

    auto *gOrg = new QGroupBox(QStringLiteral("Организация"), page);
    auto *go = new QGridLayout(gOrg);
    eName = new QLineEdit(gOrg);
    fRegNum = new QLineEdit(gOrg);
    // Digits in groups of 3, 3 and 6; the hyphens stay in text() even when no digit is typed,
    // which PcMainChange strips for the header.
    fRegNum->setInputMask(QStringLiteral("000-000-000000; "));
    fRegNum->setMaximumWidth(140);
    cbOrgType = new QComboBox(gOrg);
    cbOrgType->setEditable(true);
    cbOrgType->setInsertPolicy(QComboBox::NoInsert);
    // Read only: activities are picked in the dialog behind bActivity and kept in
    // fCard.selActivityType; this field only shows them.
    fActivityType = new QLineEdit(gOrg);
    fActivityType->setReadOnly(true);
    bActivity = dotsButton(gOrg);
    fBoss = new QLineEdit(gOrg);
    bBossSettings = dotsButton(gOrg);
    fBossOK = new QLineEdit(gOrg);
    bBossOKSettings = dotsButton(gOrg);
    eBossPK = new QLineEdit(gOrg);
    bBossPKSettings = dotsButton(gOrg);
    fAddress = new QLineEdit(gOrg);
    // Puts caption, field and optional button in the next row; a field without a button spans
    // columns 1 and 2, so every field ends at the same right edge.
    int row = 0;
    auto addRow = [&](const QString &text, bool required, QWidget *field, QWidget *button = nullptr) {
        go->addWidget(caption(text, required, gOrg), row, 0);
        go->addWidget(field, row, 1, 1, button ? 1 : 2);
        if (button)
            go->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Наименование"), true, eName);
    addRow(QStringLiteral("Регистрационный номер"), true, fRegNum);
    addRow(QStringLiteral("Тип организации"), true, cbOrgType);
    addRow(QStringLiteral("Вид деятельности"), true, fActivityType, bActivity);
    addRow(QStringLiteral("Руководитель"), true, fBoss, bBossSettings);
    addRow(QStringLiteral("Начальник отдела кадров"), true, fBossOK, bBossOKSettings);
    addRow(QStringLiteral("Председатель ПК"), false, eBossPK, bBossPKSettings);
    addRow(QStringLiteral("Адрес"), false, fAddress);

    // Builds one row of two date ranges, begin to end and then a second begin to end, in one
    // widget spanning columns 1 and 2, and binds the four new fields to the members passed by
    // reference.
    auto periodRow = [&](const QString &text, QLineEdit *&b1, QLineEdit *&e1, QLineEdit *&b2, QLineEdit *&e2,
                         const QString &clearName) {
        auto *w = new QWidget(gOrg);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        b1 = dateField(w);
        e1 = dateField(w);
        b2 = dateField(w);
        e2 = dateField(w);
        h->addWidget(b1);
        h->addWidget(new QLabel(QStringLiteral("по"), w));
        h->addWidget(e1);
        h->addWidget(new QLabel(QStringLiteral("/ с"), w));
        h->addWidget(b2);
        h->addWidget(new QLabel(QStringLiteral("по"), w));
        h->addWidget(e2);
        // The Clear button has no member, so its object name is set here rather than in
        // nameControls.
        auto *clear = new QPushButton(QStringLiteral("Очистить"), w);
        clear->setObjectName(clearName);
        h->addWidget(clear);
        h->addStretch();
        // The lambda copies this array of four pointers: the array ends with this call, the fields
        // it points to stay with the page.
        QLineEdit *fields[] = {b1, e1, b2, e2};
        connect(clear, &QPushButton::clicked, this, [fields] {
            for (QLineEdit *f : fields)
                f->clear();
        });
        go->addWidget(new QLabel(text, gOrg), row, 0);
        go->addWidget(w, row, 1, 1, 2);
        ++row;
    };
    periodRow(QStringLiteral("Навигационный период с"), fNav1Beg, fNav1End, fNav2Beg, fNav2End,
              QStringLiteral("fNavClear"));
    periodRow(QStringLiteral("Отопительный сезон с"), fOt1Beg, fOt1End, fOt2Beg, fOt2End, QStringLiteral("fOtClear"));
    layout->addWidget(gOrg);

    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("Поля, выделенные"), page));
    legend->addWidget(caption(QStringLiteral("жирным шрифтом,"), true, page));
    legend->addWidget(new QLabel(QStringLiteral("заполнять обязательно"), page));
    legend->addStretch();
    bSave = new QPushButton(QStringLiteral("Сохранить"), page);
    bSave->setToolTip(QStringLiteral("Сохранить общие данные о Перечне"));
    bClose = new QPushButton(QStringLiteral("Закрыть"), page);
    bClose->setToolTip(QStringLiteral("Выйти из программы без сохранения изменений в общих данных предприятия"));
    legend->addWidget(bSave);
    legend->addWidget(bClose);
    layout->addStretch();
    layout->addLayout(legend);

    // Called after every field of the page has been built.
    enter->watch(page);

    connect(bSave, &QPushButton::clicked, this, [this] { saveCard(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // The dialog gets the classifier values and fCard.selActivityType; only a true result replaces
    // the shown text.
    connect(bActivity, &QPushButton::clicked, this, [this] {
        QString text;
        if (activityForm->choose(activityTypes, fCard.selActivityType, text))
            fActivityType->setText(text);
    });
    // Each button edits the matching official in fCard, starting from the name now typed in its
    // field; the caption names the official in the dialog.
    connect(bBossSettings, &QPushButton::clicked, this,
            [this] { editOfficial(fCard.dir, fBoss, QStringLiteral("Руководитель")); });
    connect(bBossOKSettings, &QPushButton::clicked, this,
            [this] { editOfficial(fCard.bossOK, fBossOK, QStringLiteral("Начальник ОК")); });
    connect(bBossPKSettings, &QPushButton::clicked, this,
            [this] { editOfficial(fCard.bossPK, eBossPK, QStringLiteral("Начальник ПК")); });
    // The period captions follow the period, the running-total box and, just below, the year.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TMainForm::refreshPeriodCaptions);
    connect(chbProgrTotal, &QCheckBox::toggled, this, &TMainForm::refreshPeriodCaptions);
    // A year that is not (yet) a whole number leaves the captions as they are.
    connect(fYear, &QLineEdit::textChanged, this, [this] {
        if (isWholeNumberText(fYear->displayText()))
            refreshPeriodCaptions();
    });
}

// Builds the subdivision page: a header repeating the organisation and year from the card page,
// five sort choices, the table and its buttons.
void TMainForm::buildSubdivPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *header = new QGridLayout;
    lName = new TElidedLabel(page);
    lYear = new QLabel(page);
    lPeriod2 = new QLabel(page);
    QFont bold = lName->font();
    bold.setBold(true);
    lName->setFont(bold);
    lYear->setFont(bold);
    header->addWidget(new QLabel(QStringLiteral("Организация"), page), 0, 0);
    header->addWidget(lName, 0, 1, 1, 6);
    header->addWidget(new QLabel(QStringLiteral("Год"), page), 1, 0);
    header->addWidget(lYear, 1, 1);
    header->addWidget(lPeriod2, 1, 2, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("Сортировать по"), page), 2, 0);
    rbSort1 = new QRadioButton(QStringLiteral("номеру"), page);
    rbSort2 = new QRadioButton(QStringLiteral("наименованию"), page);
    rbSort3 = new QRadioButton(QStringLiteral("участку"), page);
    rbSort4 = new QRadioButton(QStringLiteral("количеству позиций"), page);
    rbSort5 = new QRadioButton(QStringLiteral("количеству работников"), page);
    // Sorting by name is the default, and subdivOrder also returns Name when no other button is
    // checked.
    rbSort2->setChecked(true);
    int col = 1;
    for (QRadioButton *rb : {rbSort1, rbSort2, rbSort3, rbSort4, rbSort5}) {
        header->addWidget(rb, 2, col++);
        // toggled fires for the button turned off as well; only the one turned on reloads, so a
        // change of order runs one query.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refreshSubdivisions();
        });
    }
    header->setColumnStretch(6, 1);
    layout->addLayout(header);

    // Column 0 holds subdiv_id and is hidden; columns 1 to 5 follow the order of the cells that
    // refreshSubdivisions writes.
    DgSubdiv = new QTableWidget(page);
    DgSubdiv->setColumnCount(6);
    DgSubdiv->setHorizontalHeaderLabels({QStringLiteral("subdiv_id"), QStringLiteral("Номер"),
                                         QStringLiteral("Наименование подразделения (цеха)"), QStringLiteral("Участок"),
                                         QStringLiteral("Позиций *"), QStringLiteral("Работников **")});
    DgSubdiv->setColumnHidden(0, true);
    // Read only, whole rows, several at once: bDelSubdivClick deletes every selected row.
    DgSubdiv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DgSubdiv->setSelectionBehavior(QAbstractItemView::SelectRows);
    DgSubdiv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DgSubdiv->verticalHeader()->hide();
    DgSubdiv->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DgSubdiv->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(DgSubdiv, 1);

    auto *buttons = new QHBoxLayout;
    bNewSubdiv = new QPushButton(QStringLiteral("Добавить подразделение"), page);
    bDelSubdiv = new QPushButton(QStringLiteral("Удалить подразделение"), page);
    bEditSubdiv = new QPushButton(QStringLiteral("Редактировать информацию о подразделении"), page);
    buttons->addWidget(bNewSubdiv);
    buttons->addWidget(bDelSubdiv);
    buttons->addWidget(bEditSubdiv);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("* Количество позиций в Перечне; ** Количество работников в поименном "
                                                "списке"),
                                 page));
    connect(bDelSubdiv, &QPushButton::clicked, this, &TMainForm::bDelSubdivClick);
    connectSubdivisionEditor();
}

// Builds the five menus and the toolbar; the actions kept as members are the ones nameControls
// names or other methods change, such as miSaveToDB, which PcMainChange hides on the subdivision
// page.
void TMainForm::buildCommands()
{
    QMenu *mActions = menuBar()->addMenu(QStringLiteral("Действия"));
    QAction *miSave = mActions->addAction(QStringLiteral("Сохранить Перечень в файле xml"), this, &TMainForm::miSaveClick);
    miSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    QAction *miOpenFile =
        mActions->addAction(QStringLiteral("Загрузить Перечень из файла xml"), this, &TMainForm::miOpenFileClick);
    miOpenFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    mActions->addAction(QStringLiteral("Сохранить Перечень в Excel..."), this, &TMainForm::miSaveXlsxClick)
        ->setObjectName(QStringLiteral("miSaveXlsx"));
    mActions->addSeparator();
    mActions->addAction(QStringLiteral("Загрузить поименный список из ИС"), this, &TMainForm::miLoadFromISClick);
    mActions->addAction(QStringLiteral("Загрузить поименный список из файла"), this, &TMainForm::miLoadFromFileClick);
    mActions
        ->addAction(QStringLiteral("Загрузить поименный список из таблицы Excel или CSV..."), this,
                    &TMainForm::miLoadFromTableClick)
        ->setObjectName(QStringLiteral("miLoadFromTable"));
    mActions->addAction(QStringLiteral("Загрузить поименный список из другого Перечня..."), this,
                        &TMainForm::miLoadFromOtherListClick);
    mActions->addSeparator();
    miRepairBasis =
        mActions->addAction(QStringLiteral("Исправить коды оснований льгот..."), this, &TMainForm::miRepairBasisClick);
    mActions->addSeparator();
    miExit = mActions->addAction(QStringLiteral("Выход"), this, &QWidget::close);

    QMenu *mList = menuBar()->addMenu(QStringLiteral("Перечень"));
    // The same saveCard as the card page's button, so the field checks and the stale-card handling
    // are shared.
    miSaveToDB = mList->addAction(QStringLiteral("Сохранить общие данные о Перечне"), this, [this] { saveCard(); });
    miSaveToDB->setShortcut(QKeySequence(Qt::Key_F2));
    QMenu *mNew = mList->addMenu(QStringLiteral("Начать заполнение нового Перечня"));
    miNewYear = mNew->addAction(QStringLiteral("Для нового отчетного периода..."), this, &TMainForm::miNewYearClick);
    miAddOrg = mNew->addAction(QStringLiteral("Для другой организации"), this, &TMainForm::miAddOrgClick);
    miSelectList = mList->addMenu(QStringLiteral("Выбрать Перечень для редактирования"));
    // Made apart from the rest so rebuildListMenu can keep it while it removes every other entry
    // of this submenu.
    miChangeOrg = new QAction(QStringLiteral("Выбрать из списка..."), this);
    miChangeOrg->setShortcut(QKeySequence(Qt::Key_F4));
    connect(miChangeOrg, &QAction::triggered, this, &TMainForm::miChangeOrgClick);
    miSelectList->addAction(miChangeOrg);
    miDelOrg = mList->addAction(QStringLiteral("Удалить Перечень"), this, &TMainForm::miDelOrgClick);

    QMenu *mPrint = menuBar()->addMenu(QStringLiteral("Печать"));
    miPrintList = mPrint->addAction(QStringLiteral("Печатать Перечень"), this, &TMainForm::miPrintListClick);
    miPrintList->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    miPrintNameList =
        mPrint->addAction(QStringLiteral("Печатать поименный список"), this, &TMainForm::miPrintNameListClick);
    miPrintNameList->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    miPrintReport =
        mPrint->addAction(QStringLiteral("Печатать отчет по Перечню"), this, &TMainForm::miPrintReportClick);
    miPrintNameListReport = mPrint->addAction(QStringLiteral("Печатать отчет по поименному списку"), this,
                                              &TMainForm::miPrintNameListReportClick);

    QMenu *mFind = menuBar()->addMenu(QStringLiteral("Поиск"));
    QAction *miFind = mFind->addAction(QStringLiteral("Поиск работника..."), this, &TMainForm::miFindEmplClick);
    miFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    mFind->addAction(QStringLiteral("Уходящие на пенсию..."), this, &TMainForm::miToPensClick);

    QMenu *mProgram = menuBar()->addMenu(QStringLiteral("Программа"));
    miParam = mProgram->addAction(QStringLiteral("Параметры..."), this, &TMainForm::miParamClick);
    miAbout = mProgram->addAction(QStringLiteral("О программе..."), this, &TMainForm::miAboutClick);
    miHelp = mProgram->addAction(QStringLiteral("Помощь"), this, &TMainForm::miHelpClick);
    miSaveCurrentLog =
        mProgram->addAction(QStringLiteral("Сохранить текущий лог"), this, &TMainForm::MnISaveCurrentLogClick);
    // A menu shows its actions' tooltips only with this set.
    for (QMenu *m : {mActions, mList, mNew, mPrint, mFind, mProgram})
        m->setToolTipsVisible(true);

    QToolBar *tb = addToolBar(QStringLiteral("Панель инструментов"));
    tb->setObjectName(QStringLiteral("ToolBar"));
    tb->setMovable(false);
    // A tool button does what its menu command does and is available exactly when the command is;
    // an unavailable one is greyed and its hint says so.
    auto tool = [&](const QIcon &icon, const QString &hint, QAction *same = nullptr) {
        QAction *a = tb->addAction(icon, hint);
        a->setToolTip(hint);
        // Rewritten on every change of state: the plain hint when enabled, the hint plus kNotYet
        // when disabled.
        connect(a, &QAction::enabledChanged, a,
                [a, hint](bool on) { a->setToolTip(on ? hint : hint + QLatin1Char('\n') + kNotYet); });
        if (same) {
            // Copies the command's present state first, because enabledChanged reports only later
            // changes.
            a->setEnabled(same->isEnabled());
            connect(same, &QAction::enabledChanged, a, &QAction::setEnabled);
            // Triggering the button triggers the menu action, so one slot serves both.
            connect(a, &QAction::triggered, same, &QAction::trigger);
        }
        return a;
    };
    using namespace ToolIcons;
    tool(themed(QStringLiteral("document-open")), QStringLiteral("Загрузить Перечень из файла xml"), miOpenFile);
    tool(themed(QStringLiteral("document-save")), QStringLiteral("Сохранить Перечень в файле xml"), miSave);
    tb->addSeparator();
    tool(printer(), QStringLiteral("Печатать Перечень"), miPrintList);
    tool(printer(QStringLiteral("system-users")), QStringLiteral("Печатать поименный список"), miPrintNameList);
    tb->addSeparator();
    tool(printer(QStringLiteral("x-office-spreadsheet")), QStringLiteral("Печатать отчет по Перечню"), miPrintReport);
    tool(printer(QStringLiteral("x-office-address-book")), QStringLiteral("Печатать отчет по поименному списку"),
         miPrintNameListReport);
    tb->addSeparator();
    // Given no menu command: the wizard and subdivision buttons stay enabled and are wired to
    // their own slots below.
    tbMaster = tool(themed(QStringLiteral("accessories-text-editor")),
                    QStringLiteral("Заполнение Перечня при помощи мастера"));
    tbMaster->setObjectName(QStringLiteral("tbMaster"));
    connect(tbMaster, &QAction::triggered, this, &TMainForm::miMasterClick);
    tb->addSeparator();
    tbAddSubdiv = tool(themed(QStringLiteral("list-add")), QStringLiteral("Добавить подразделение"));
    tbEditSubdiv =
        tool(themed(QStringLiteral("document-properties")), QStringLiteral("Редактировать информацию о подразделении"));
    tbDelSubdiv = tool(themed(QStringLiteral("edit-delete")), QStringLiteral("Удалить подразделение"));
    connect(tbAddSubdiv, &QAction::triggered, this, &TMainForm::bNewSubdivClick);
    connect(tbEditSubdiv, &QAction::triggered, this, &TMainForm::bEditSubdivClick);
    connect(tbDelSubdiv, &QAction::triggered, this, &TMainForm::bDelSubdivClick);
    tb->addSeparator();
    tool(themed(QStringLiteral("edit-find")), QStringLiteral("Поиск работника по организации"), miFind);
    tb->addSeparator();
    tool(themed(QStringLiteral("help-browser")), QStringLiteral("Помощь по программе"), miHelp);
}

// Reads the list-type, organisation-type and activity classifiers from the schema into the card
// and the combo boxes, reporting each step on the start-up window when one is given. A missing
// classifier stops it with fSchemaIncomplete set and the message in fLastError, which firstShow
// then shows.
void TMainForm::readClassifiers(TGateForm *gate)
{
    auto status = [gate](const QString &text) {
        if (gate)
            gate->setStatus(text);
    };
    status(QStringLiteral("Идет загрузка: загрузка схемы"));
    const SchemaEnums schema; // throws with a Russian message when the schema cannot be read
    const struct {
        const char *type;
        const char *loading;
        const char *missing;
    } classifiers[] = {
        {"КлассификаторТиповПеречня", "Идет загрузка: загрузка классификатора типов перечня",
         "Схема данных не соответствует формату: не найден классификатор типов перечня"},
        {"КлассификаторТиповПредприятий", "Идет загрузка: загрузка классификатора типов предприятия",
         "Схема данных не соответствует формату: не найден классификатор типов предприятия"},
        {"КлассификаторВидовДеятельности", "Идет загрузка: загрузка классификатора видов деятельности",
         "Схема данных не соответствует формату: не найден классификатор видов деятельности"},
    };
    // values[i] belongs to classifiers[i]: 0 list types, 1 organisation types, 2 activities.
    QStringList values[3];
    for (int i = 0; i < 3; ++i) {
        status(QString::fromUtf8(classifiers[i].loading));
        const auto v = schema.values(QString::fromUtf8(classifiers[i].type));
        if (!v) {
            fLastError = QString::fromUtf8(classifiers[i].missing);
            fSchemaIncomplete = true;
            // Returns before anything reaches the card or the combo boxes, so a schema missing one
            // classifier fills none of them.
            return;
        }
        values[i] = *v;
    }
    fCard.listTypes = values[0];
    fCard.orgTypes = values[1];
    activityTypes = values[2];
    cbListType->addItems(values[0]);
    // The first list type is preselected; the organisation type starts with no item chosen.
    cbListType->setCurrentIndex(0);
    cbOrgType->addItems(values[1]);
    cbOrgType->setCurrentIndex(-1);
}

void TMainForm::updateStartHint()
{
    bool show = false;
    try {
        // countLists is asked only when no list is current, since && stops at the first false.
        show = CurrentListId == -1 && countLists() == 0;
    } catch (const SomratError &) {
        // Without a database to ask there is nothing to begin with either.
    }
    lStartHint->setVisible(show);
}

// Acts on what the constructor left for the first showing: an incomplete schema is reported, and
// several lists lead to the choice dialog. False means the program is not to go on.
bool TMainForm::firstShow()
{
    if (fSchemaIncomplete) {
        fUi.error(fLastError);
        return false;
    }
    if (fAskListAtStart) {
        // "Отмена" quits only when the user says so; otherwise the program opens without a list, to
        // be chosen or created from the menu.
        const bool chosen = orgSelect->exec() == QDialog::Accepted;
        if (!chosen && fUi.confirmYesNo(QStringLiteral("Выйти из программы?")))
            return false;
        fAskListAtStart = false;
        // makeCurrent runs only after a choice; a cancelled choice, or a chosen list that is no
        // longer stored, leaves the empty card.
        if (!chosen || !makeCurrent(orgSelect->list_id))
            clearCard();
    }
    return true;
}

// Starts from fCard, so what the controls do not show, such as officials' posts and phones, the
// chosen activities and the classifier lists, carries over; only the shown fields are read back.
TListCard TMainForm::cardFromControls() const
{
    TListCard c = fCard;
    c.list_id = CurrentListId;
    c.listType = cbListType->currentText();
    c.coordIndex = cbCoord->currentIndex();
    // The mask leaves blanks where no digit was typed: such a year is refused as malformed.
    c.year = fYear->displayText();
    c.periodIndex = cbPeriod->currentIndex();
    c.isProgrTotal = chbProgrTotal->isChecked();
    c.name = eName->text();
    c.regNum = fRegNum->text();
    c.orgType = cbOrgType->currentText();
    c.address = fAddress->text();
    c.dir.fio = fBoss->text();
    c.bossOK.fio = fBossOK->text();
    c.bossPK.fio = eBossPK->text();
    c.nav1Beg = fNav1Beg->text();
    c.nav1End = fNav1End->text();
    c.nav2Beg = fNav2Beg->text();
    c.nav2End = fNav2End->text();
    c.ot1Beg = fOt1Beg->text();
    c.ot1End = fOt1End->text();
    c.ot2Beg = fOt2Beg->text();
    c.ot2End = fOt2End->text();
    return c;
}

// fCard is set first, so the dialogs opened from the card start from the loaded officials and
// activities.
void TMainForm::controlsFromCard(const TListCard &card)
{
    fCard = card;
    // findText gives -1 for a type the classifier lacks; setEditText then still shows the stored
    // text in the editable box.
    cbListType->setCurrentIndex(cbListType->findText(card.listType));
    cbListType->setEditText(card.listType);
    cbCoord->setCurrentIndex(card.coordIndex);
    fYear->setText(card.year);
    cbPeriod->setCurrentIndex(card.periodIndex);
    chbProgrTotal->setChecked(card.isProgrTotal);
    eName->setText(card.name);
    fRegNum->setText(card.regNum);
    cbOrgType->setCurrentIndex(cbOrgType->findText(card.orgType));
    cbOrgType->setEditText(card.orgType);
    fAddress->setText(card.address);
    QString activities;
    // Each activity is followed by a space: {"A", "B"} shows as "A B ".
    for (const QString &a : card.selActivityType)
        activities += a + QLatin1Char(' ');
    fActivityType->setText(activities);
    fBoss->setText(card.dir.fio);
    fBossOK->setText(card.bossOK.fio);
    eBossPK->setText(card.bossPK.fio);
    fNav1Beg->setText(card.nav1Beg);
    fNav1End->setText(card.nav1End);
    fNav2Beg->setText(card.nav2Beg);
    fNav2End->setText(card.nav2End);
    fOt1Beg->setText(card.ot1Beg);
    fOt1End->setText(card.ot1End);
    fOt2Beg->setText(card.ot2Beg);
    fOt2End->setText(card.ot2End);
    // Needed when none of the period controls changed value, since their signals refresh the
    // captions only on a change.
    refreshPeriodCaptions();
}

// -1 is no error here; only a real id that is not stored throws.
void TMainForm::loadCurrentList()
{
    if (!showList(CurrentListId) && CurrentListId != -1)
        throw SomratError(QStringLiteral("Перечень с кодом ") + QString::number(CurrentListId) +
                          QStringLiteral(" не найден в базе данных"));
}

// Returns false for -1 or a list that is not stored, leaving the screen and CurrentListId as they
// were; otherwise sets CurrentListId before refreshSubdivisions, which queries by it, fills the
// controls and moves to the subdivision page.
bool TMainForm::showList(int listId)
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("Попытка загрузки данных перечня на форму"));
    if (listId == -1) {
        log.AddEntry(QStringLiteral("Нет id перечня, прекращаем загрузку"));
        return false;
    }
    // The list row is read first: a list that is gone changes nothing on screen.
    TListCard card = fCard;
    if (!::loadCard(listId, card)) {
        log.AddEntry(QStringLiteral("Перечень с кодом ") + QString::number(listId) +
                     QStringLiteral(" не найден в базе данных"));
        return false;
    }
    CurrentListId = listId;
    log.AddEntry(QStringLiteral("id загружаемого перечня: ") + QString::number(CurrentListId));
    log.AddEntry(QStringLiteral("Запрос на подразделения: "));
    // The subdivision query text goes into the log one indented line per query line.
    for (const QString &line :
         Queries::subdivisionsQueryText(subdivOrder()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        log.AddEntry(QStringLiteral("    ") + line);
    refreshSubdivisions();
    log.AddEntry(QStringLiteral("Найдено подразделений: ") + QString::number(fSubdivRows.size()));
    log.AddEntry(QStringLiteral("Дальнейшая загрузка данных перечня на форму"));
    controlsFromCard(card);
    // Taken after the controls are filled, so a list just loaded counts as unmodified.
    rememberShownCard();
    PcMain->setCurrentIndex(1);
    // Called directly too: currentChanged does not fire when the subdivision page was current
    // already, and its header must show the new card.
    PcMainChange();
    rebuildListMenu();
    setStatus(QStringLiteral("Просмотр и редактирование записи о ") + card.name);
    log.AddEntry(QStringLiteral("Загрузка данных перечня на форму завершена"));
    return true;
}

// Leaves no list current: card page shown, every field empty, the table queried for id -1 and the
// list submenu reduced to miChangeOrg and a separator.
void TMainForm::clearCard()
{
    PcMain->setCurrentIndex(0);
    CurrentListId = -1;
    TListCard card = fCard;
    card.clear();
    controlsFromCard(card);
    // controlsFromCard chose the combo items by findText of the cleared values; the first list
    // type is put back and the organisation type blanked, edit text included.
    cbListType->setCurrentIndex(0);
    cbOrgType->setCurrentIndex(-1);
    cbOrgType->setEditText(QString());
    // Snapshot of the empty card, so leaving it untouched asks nothing.
    rememberShownCard();
    refreshSubdivisions();
    rebuildListMenu();
    // Nothing on screen may still name the list that was shown before.
    setStatus(QString());
    PcMainChange();
}

void TMainForm::rememberShownCard()
{
    fShownCard = cardFromControls();
}

// Compares what the controls hold now with the snapshot by sameValues; a field typed back to its
// old value counts as unchanged.
bool TMainForm::cardModified() const
{
    return !cardFromControls().sameValues(fShownCard);
}

// True when the card may be replaced: unchanged, saved after "Yes", or discarded after "No".
// "Cancel" or a save that fails keeps the user on the card.
bool TMainForm::mayLeaveCard()
{
    if (!cardModified())
        return true;
    switch (fUi.askYesNoCancel(QStringLiteral("Сохранить изменения?"))) {
    case Ui::Answer::Yes: return saveCard();
    case Ui::Answer::No: return true;
    case Ui::Answer::Cancel: break;
    }
    return false;
}

// Closing the window asks the same question, so both the Close button and the Exit command can be
// refused.
void TMainForm::closeEvent(QCloseEvent *event)
{
    if (mayLeaveCard())
        event->accept();
    else
        event->ignore();
}

// Switches to the card page before checking so the faulty field can be focused; on success returns
// to the page that was open, on failure stays on the card with the field focused and, for some
// fields, its chooser opened.
bool TMainForm::testCard()
{
    const int page = PcMain->currentIndex();
    PcMain->setCurrentIndex(0);
    const TListCard card = cardFromControls();
    const TListCard::CheckResult r = card.checkFields();
    // Stored whatever the result; doAdditionalAction puts it into the status bar after a failure.
    fLastError = r.message;
    if (r.ok()) {
        PcMain->setCurrentIndex(page);
        return true;
    }
    fUi.error(r.message);
    focusField(r.focus, r.selectText);
    doAdditionalAction(r.action);
    return false;
}

// Checks the fields, then writes the card; CurrentListId is then taken from the card ::saveCard
// worked on, which for a new list is its first id.
bool TMainForm::saveCard()
{
    if (!testCard())
        return false;
    TListCard card = cardFromControls();
    const CardSaveResult r = ::saveCard(card);
    if (!r.ok && r.stale) {
        // Another user saved the card since it was shown: nothing was written. The edits stay on
        // screen unless the user chooses to read the stored card again.
        fLastError = r.message;
        setStatus(QStringLiteral("Сохранить невозможно: ") + r.message);
        if (fUi.askReopen(r.message + QStringLiteral("\n\rОткрыть список заново? Изменения карточки, внесенные "
                                                     "после последнего сохранения, будут потеряны.")))
            showList(CurrentListId);
        return false;
    }
    if (!r.ok) {
        fLastError = r.message;
        fUi.error(r.message);
        setStatus(QStringLiteral("Сохранить невозможно: ") + r.message);
        return false;
    }
    // Read before CurrentListId changes: only a new list's first save emits currentListChanged,
    // later saves keep the same id.
    const bool wasNew = CurrentListId == -1;
    CurrentListId = card.list_id;
    fCard = card;
    // Snapshot of the saved state, so leaving now asks nothing.
    rememberShownCard();
    setStatus(QStringLiteral("Данные сохранены"));
    rebuildListMenu();
    if (wasNew)
        emit currentListChanged(CurrentListId);
    return true;
}

// Puts the reason into the status bar, then opens what the failed field needs: a combo box's popup
// or the dialog behind a "..." button.
void TMainForm::doAdditionalAction(TListCard::Action action)
{
    setStatus(QStringLiteral("Сохранить невозможно: ") + fLastError);
    switch (action) {
    case TListCard::OpenListTypes:
        cbListType->setFocus();
        cbListType->showPopup();
        break;
    case TListCard::OpenCoord:
        cbCoord->setFocus();
        cbCoord->showPopup();
        break;
    case TListCard::OpenActivityDialog: bActivity->click(); break;
    case TListCard::OpenOrgTypes:
        cbOrgType->setFocus();
        cbOrgType->showPopup();
        break;
    case TListCard::OpenBossOKDialog: bBossOKSettings->click(); break;
    case TListCard::OpenBossDialog: bBossSettings->click(); break;
    case TListCard::OpenPeriods:
        cbPeriod->setFocus();
        cbPeriod->showPopup();
        break;
    case TListCard::NoAction: break;
    }
}

// Maps the field named by the check to its control; NoField focuses nothing. selectText only has
// an effect on a line edit.
void TMainForm::focusField(TListCard::Field field, bool selectText)
{
    QWidget *w = nullptr;
    switch (field) {
    case TListCard::ListType: w = cbListType; break;
    case TListCard::Coord: w = cbCoord; break;
    case TListCard::Name: w = eName; break;
    case TListCard::Year: w = fYear; break;
    case TListCard::Period: w = cbPeriod; break;
    case TListCard::RegNum: w = fRegNum; break;
    case TListCard::ActivityType: w = fActivityType; break;
    case TListCard::OrgType: w = cbOrgType; break;
    case TListCard::Boss: w = fBoss; break;
    case TListCard::BossOK: w = fBossOK; break;
    case TListCard::Nav1Beg: w = fNav1Beg; break;
    case TListCard::Nav1End: w = fNav1End; break;
    case TListCard::Nav2Beg: w = fNav2Beg; break;
    case TListCard::Nav2End: w = fNav2End; break;
    case TListCard::Ot1Beg: w = fOt1Beg; break;
    case TListCard::Ot1End: w = fOt1End; break;
    case TListCard::Ot2Beg: w = fOt2Beg; break;
    case TListCard::Ot2End: w = fOt2End; break;
    case TListCard::NoField: break;
    }
    if (!w)
        return;
    w->setFocus();
    // The faulty text is selected, so typing replaces it.
    if (auto *e = qobject_cast<QLineEdit *>(w); e && selectText)
        e->selectAll();
}

// Edits a copy seeded with the name now typed in the field; only an accepted dialog writes post,
// phone and name back to the official in fCard and the name to the field.
void TMainForm::editOfficial(TOfficial &official, QLineEdit *field, const QString &caption)
{
    TOfficial o = official;
    o.fio = field->text();
    if (!officialForm->edit(caption, o))
        return;
    official.post = o.post;
    official.phone = o.phone;
    official.fio = o.fio;
    field->setText(o.fio);
}

void TMainForm::refreshPeriodCaptions()
{
    // displayText keeps the blanks of a half-typed year, which is then no year at all.
    const QString year = fYear->displayText();
    // Example: year "2024", period index 1 and running total off give
    // ReportingPeriodCaption("2024", PeriodCodeByIndex(1), false); "20" followed by blanks passes
    // an empty year instead.
    const QString text =
        ReportingPeriodCaption(isWholeNumberText(year) ? year.trimmed() : QString(),
                               PeriodCodeByIndex(cbPeriod->currentIndex()), chbProgrTotal->isChecked());
    // Both pages show the same caption.
    lPeriod->setText(text);
    lPeriod2->setText(text);
}

// Maps the checked sort button to the query order; rbSort2, or no button checked, gives Name.
Queries::SubdivOrder TMainForm::subdivOrder() const
{
    if (rbSort1->isChecked())
        return Queries::SubdivOrder::Number;
    if (rbSort3->isChecked())
        return Queries::SubdivOrder::Section;
    if (rbSort4->isChecked())
        return Queries::SubdivOrder::PosCount;
    if (rbSort5->isChecked())
        return Queries::SubdivOrder::EmplCount;
    return Queries::SubdivOrder::Name;
}

// Queries the current list's subdivisions in the chosen order, keeps them in fSubdivRows and
// rebuilds every table row; the current row index is kept, clamped to the new count: row 7 with 5
// rows left becomes qBound(0, 7, 4) = 4.
void TMainForm::refreshSubdivisions()
{
    // Read before setRowCount changes the rows.
    const int row = DgSubdiv->currentRow();
    fSubdivRows = Queries::subdivisions(CurrentListId, subdivOrder());
    DgSubdiv->clearSelection();
    DgSubdiv->setRowCount(int(fSubdivRows.size()));
    for (int i = 0; i < fSubdivRows.size(); ++i) {
        const auto &r = fSubdivRows[i];
        const QStringList cells{QString::number(r.subdiv_id), r.num, r.name, r.ss, QString::number(r.posCount),
                                QString::number(r.emplCount)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The position and employee counts are right-aligned.
            if (c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DgSubdiv->setItem(i, c, item);
        }
    }
    if (!fSubdivRows.isEmpty())
        DgSubdiv->setCurrentCell(qBound(0, row, int(fSubdivRows.size()) - 1), 1, QItemSelectionModel::NoUpdate);
}

// When the subdivision page is shown, fills its header from the card page's controls; on either
// page it shows the save command on the card page only and the subdivision buttons on the
// subdivision page only.
void TMainForm::PcMainChange()
{
    const bool subdivPage = PcMain->currentIndex() == 1;
    if (subdivPage) {
        // An empty number field still holds the mask's hyphens: they are not shown.
        QString regNum = fRegNum->text();
        // With the hyphens removed and blanks trimmed nothing is left, so the header shows the
        // name alone.
        if (QString(regNum).remove(QLatin1Char('-')).trimmed().isEmpty())
            regNum.clear();
        lName->setText((regNum + QLatin1Char(' ') + eName->text()).trimmed());
        lYear->setText(fYear->text());
    }
    miSaveToDB->setVisible(!subdivPage);
    for (QAction *a : {tbAddSubdiv, tbEditSubdiv, tbDelSubdiv})
        a->setVisible(subdivPage);
}

// Rebuilds the submenu of the lists of the organisation with fCard.regNum, the current one ticked.
// Old entries go by deleteLater because this can run from an entry's own slot, through makeCurrent
// and showList.
void TMainForm::rebuildListMenu()
{
    for (QAction *a : miSelectList->actions())
        if (a != miChangeOrg) {
            miSelectList->removeAction(a);
            a->deleteLater();
        }
    // The old exclusive group goes as well; each rebuild makes one group for its entries.
    for (QActionGroup *g : miSelectList->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly))
        g->deleteLater();
    // Cleared before the rebuild, so the entries' slots never re-tick an entry that is being
    // deleted.
    fCurrentListEntry = nullptr;
    if (CurrentListId != -1) {
        auto *group = new QActionGroup(miSelectList);
        const auto rows = listsOfOrganisation(fCard.regNum);
        QAction *top = miChangeOrg;
        // Newest first, each put above the previous: the submenu lists the years ascending.
        for (const auto &r : rows) {
            auto *a = new QAction(QStringLiteral("За ") + QString::number(r.lstYear) + QStringLiteral(" год") +
                                      QStringLiteral(" (") + r.periodText + QLatin1Char(')'),
                                  miSelectList);
            a->setCheckable(true);
            a->setActionGroup(group);
            // The current list's entry gets no slot and no object name: choosing it again changes
            // nothing.
            if (r.list_id == CurrentListId) {
                a->setChecked(true);
                fCurrentListEntry = a;
            } else {
                // Named "mi" plus the list id, e.g. "mi42" for list 42.
                a->setObjectName(QStringLiteral("mi") + QString::number(r.list_id));
                const int id = r.list_id;
                connect(a, &QAction::triggered, this, [this, id] {
                    if (!mayLeaveCard() || !makeCurrent(id)) {
                        // The group has ticked the entry already: the tick goes back.
                        if (fCurrentListEntry)
                            fCurrentListEntry->setChecked(true);
                    }
                });
            }
            miSelectList->insertAction(top, a);
            top = a;
        }
    }
    // The separator is an action itself, removed and deleted with the entries by the next rebuild.
    miSelectList->insertSeparator(miChangeOrg);
}

// On failure the list shown before stays, since showList changes nothing then; on success
// listeners get the new id.
bool TMainForm::makeCurrent(int listId)
{
    if (!showList(listId)) {
        fUi.error(QStringLiteral("Выбранный Перечень не найден в базе данных: возможно, он удален другой "
                                 "программой. Открытым остается прежний Перечень."));
        return false;
    }
    emit currentListChanged(listId);
    return true;
}

// Asks about unsaved edits first; a cancelled choice keeps the current list.
void TMainForm::miChangeOrgClick()
{
    if (!mayLeaveCard())
        return;
    if (orgSelect->exec() == QDialog::Accepted)
        makeCurrent(orgSelect->list_id);
}

// Replaces the current list with an empty card and tells listeners that no list is current.
void TMainForm::miAddOrgClick()
{
    if (!mayLeaveCard())
        return;
    clearCard();
    setStatus(QStringLiteral("Все готово для ввода данных об организации"));
    emit currentListChanged(-1);
}

// Deletes the current list after confirmation; then clears the card when no list is left,
// otherwise makes the user choose another, and closes the window when the user declines.
void TMainForm::miDelOrgClick()
{
    if (CurrentListId == -1) {
        fUi.information(QStringLiteral("Сейчас в базе данных нет информации ни об одной организации. Поэтому удалять "
                                       "нечего!"));
        return;
    }
    // Taken from fCard, which holds the stored values, not from the controls that may have been
    // edited.
    const QString year = fCard.year;
    const QString name = fCard.name;
    if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить Перечень за ") + year +
                             QStringLiteral(" год для организации ") + name + QLatin1Char('?')))
        return;
    deleteList(CurrentListId);
    // What the card held is gone with the list: nothing is left to save.
    rememberShownCard();
    if (countLists() == 0) {
        fUi.information(QStringLiteral("Предприятие ") + name +
                        QStringLiteral(" удалено. Программа готова к вводу данных о новом предприятии"));
        clearCard();
        emit currentListChanged(-1);
        return;
    }
    fUi.information(QStringLiteral("Перечень за ") + year + QStringLiteral(" год для организации ") + name +
                    QStringLiteral(" удален. Выберите Перечень для редактирования"));
    if (orgSelect->exec() != QDialog::Accepted) {
        // closeEvent asks nothing here, because the snapshot was retaken after the deletion.
        close();
        return;
    }
    if (!makeCurrent(orgSelect->list_id)) {
        // The deleted list must not stay on screen.
        clearCard();
        emit currentListChanged(-1);
    }
}

// Collects the selected rows that still lie within fSubdivRows, confirms with one name or a count,
// deletes them and reloads the table.
void TMainForm::bDelSubdivClick()
{
    QList<Queries::SubdivRow> ids;
    QString oneName;
    for (const QModelIndex &idx : DgSubdiv->selectionModel()->selectedRows()) {
        if (idx.row() < 0 || idx.row() >= fSubdivRows.size())
            continue;
        ids << fSubdivRows[idx.row()];
        // Used only when one row is selected, so the last row seen is that row.
        oneName = fSubdivRows[idx.row()].name;
    }
    if (ids.isEmpty())
        return;
    // Two or more rows: the count with the noun form countRu picks from the three given; one row:
    // the subdivision's name.
    const QString question = ids.size() > 1
                                 ? QStringLiteral("Вы действительно хотите удалить информацию о ") +
                                       countRu(ids.size(), QStringLiteral("подразделении"),
                                               QStringLiteral("подразделениях"), QStringLiteral("подразделениях")) +
                                       QLatin1Char('?')
                                 : QStringLiteral("Вы действительно хотите удалить информацию о подразделении ") +
                                       oneName + QLatin1Char('?');
    if (!fUi.confirmOkCancel(question))
        return;
    try {
        // Only what the table showed is deleted: a subdivision another user saved since is kept.
        deleteSubdivisions(ids);
    } catch (const RowVersion::StaleError &e) {
        // A stale row means no subdivision was deleted; the table is reloaded only when the user
        // agrees, otherwise it keeps the rows it showed.
        if (fUi.askReopen(e.message() + QStringLiteral("\n\rНи одно подразделение не удалено. Обновить таблицу "
                                                       "подразделений?"))) {
            refreshSubdivisions();
            DgSubdiv->clearSelection();
        }
        return;
    }
    refreshSubdivisions();
    DgSubdiv->clearSelection();
}

void TMainForm::setStatus(const QString &text)
{
    StStatusBar->setText(text);
}

void TMainForm::MnISaveCurrentLogClick()
{
    const QString file = fUi.chooseSaveFile(QStringLiteral("Сохранить текущий лог"),
                                            QStringLiteral("Лог файл Перечня (lgot.log)"), QStringLiteral("lgot.log"));
    if (file.isEmpty())
        return;
    // A failed save is reported with the file name.
    if (!TLogger::instance().Save(file))
        fUi.error(QStringLiteral("Не удалось сохранить лог в файл ") + file);
}

void TMainForm::miHelpClick()
{
    openManual(fUi);
}

void TMainForm::miAboutClick()
{
    TAboutBox box(this);
    box.exec();
}

// Asks about unsaved edits, gathers the classifiers the wizard offers and runs it; the editor's
// shared classifiers may throw, which ends the command with the message before the wizard is made.
void TMainForm::miMasterClick()
{
    if (!mayLeaveCard())
        return;
    WizardChoices choices;
    choices.orgTypes = fCard.orgTypes;
    choices.activities = activityTypes;
    try {
        const EditorClassifiers &c = EditorClassifiers::shared();
        choices.position = {c.bases, c.list12, c.list1only, c.list2only, c.changeTypes, c.tariffMark(), c.utClasses};
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return;
    }
    // A fresh wizard for every new list: one reused after a cancel would still hold the keys of the
    // officials it stored before and write over them.
    TOrgMaster master(fUi, choices, this);
    // wizardPrintList, when set, is used instead of printing the stored list.
    master.printList = wizardPrintList ? wizardPrintList : [this](int listId) { printStoredList(listId); };
    // Cancel, or an accepted wizard that stored no list (-1), leaves the current list shown.
    if (master.exec() != QDialog::Accepted || master.listId() == -1)
        return;
    // The new list becomes current the same way as a list chosen from the menu.
    makeCurrent(master.listId());
}
