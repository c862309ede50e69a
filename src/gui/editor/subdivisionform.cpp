/*
 * Dialog for editing one subdivision: a card page of line and text fields, a page holding the
 * positions and name list tables, an error list beneath them and a row of save and close buttons.
 * The dialog owns the TSubdivisionEditor, its progress form and the checks engine; the tables show
 * the editor through two TGridTableModel instances, and TEditorMenus supplies their context menus.
 * Card widgets are kept in fCardWidgets by CardField index: bindCard sends user edits to the
 * editor, and cardReloaded fills the widgets back in with fFilling set so the filling is not
 * echoed back. prepare stores the list and options, openModal opens the editor, runs the dialog
 * and then resets both grids. Window size and splitter parts are restored in the constructor and
 * stored on every hide.
 */
#include "gui/editor/subdivisionform.h"

#include "checks/editorchecks.h"
#include "editor/namelistrows.h"
#include "gui/editor/errorlistview.h"

#include "app/error.h"
#include "app/helpers.h"
#include "app/outputname.h"
#include "app/plural.h"
#include "app/ui.h"
#include "formats/tables/listworkbook.h"
#include "gui/common/activityselectform.h"
#include "gui/common/editordelegate.h"
#include "gui/common/entermovesfocus.h"
#include "gui/common/gridtablemodel.h"
#include "gui/common/processform.h"
#include "gui/common/windowmemory.h"
#include "gui/editor/editormenus.h"
#include "gui/pension/personrightform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Design widths by column index. makeTable reads widths[c] for every model column, so each array
// must have at least as many entries as its model has columns (20 and 27 here).
const int kPosWidths[] = {16, 30, 64, 85, 68, 68, 65, 64, 64, 105, 40, 180, 180, 70, 90, 90, 100, 100, 100, 64};
const int kNlWidths[] = {16, 30,  83, 64, 64, 64, 57, 64, 64, 64, 180, 180, 68, 53,
                         53, 110, 40, 64, 90, 90, 85, 40, 40, 40, 64,  64,  80};

// A table of the editor: Enter moves on to the next column (from the last one to the next row),
// the box columns take clicks with or without Shift, and Space.
class EditorTable : public QTableView {
public:
    using QTableView::QTableView;
    // The form uses this to learn whether a cell editor is open, and then commits it by moving
    // focus to the table.
    bool isEditing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Outside editing, Enter moves one column right, and from the last column to column 0 of
        // the next row. For example, with 20 columns, (3, 19) goes to (4, 0); on the last cell of
        // the last row nothing moves.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
            const QModelIndex cur = currentIndex();
            if (cur.isValid()) {
                const int last = model()->columnCount() - 1;
                if (cur.column() < last)
                    setCurrentIndex(model()->index(cur.row(), cur.column() + 1));
                else if (cur.row() + 1 < model()->rowCount())
                    setCurrentIndex(model()->index(cur.row() + 1, 0));
                // The key is consumed even when nothing moved, so it never reaches QTableView's
                // own handling.
                return;
            }
        }
        // Alt+Down and F4 open the list of a choice cell; on any other cell Alt+Down moves down a
        // row as Down does.
        const bool altDown = e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier);
        // openChoiceList returns false on a cell without a choice list, and the key then falls
        // through to QTableView, which treats Alt+Down as Down.
        if ((altDown || e->key() == Qt::Key_F4) && state() != EditingState &&
            TEditorDelegate::openChoiceList(this, currentIndex()))
            return;
        // Space ticks the box of the current cell, as a click does.
        if (e->key() == Qt::Key_Space && state() != EditingState && currentIndex().isValid() &&
            currentIndex().data(Qt::CheckStateRole).isValid()) {
            // Emitting the view's clicked signal sends Space through the same tableClicked path as
            // a mouse click, with Shift read in the same way.
            emit clicked(currentIndex());
            return;
        }
        QTableView::keyPressEvent(e);
    }
};

// The caption of the current cell's column is drawn in bold: captions are measured in bold.
QFont headerFont(const QHeaderView *h)
{
    QFont f = h->font();
    f.setBold(true);
    return f;
}

// The width a column needs so that every word of its caption and, in a date or insurance-number
// column, a whole value fit: the design width grown where it is too narrow for them.
int fittedWidth(const QTableView *t, GridKind kind, int column, int designWidth)
{
    const QHeaderView *h = t->horizontalHeader();
    // The header's margin applies at each side of a caption.
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics hm(headerFont(h));
    int w = designWidth;
    const QString caption = t->model()->headerData(column, Qt::Horizontal).toString();
    // Captions wrap at spaces, so only the widest single word has to fit, plus both margins and 4
    // pixels.
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = qMax(w, hm.horizontalAdvance(word) + 2 * margin + 4);
    QString sample;
    if (TEditorDelegate::isDateColumn(kind, column))
        sample = QStringLiteral("31.12.2023");
    else if (kind == GridKind::NameList && column == NlCol::Snils)
        sample = QStringLiteral("000-000-000 00");
    // A big subdivision numbers its rows in five digits; common professions are shown whole.
    const QFontMetrics cm(t->font());
    if (column == 1)
        w = qMax(w, cm.horizontalAdvance(QStringLiteral("99999")) + 16);
    if ((kind == GridKind::Positions && column == PosCol::Proff) ||
        (kind == GridKind::NameList && (column == NlCol::Post || column == NlCol::PostStaff)))
        w = qMax(w, cm.horizontalAdvance(QStringLiteral("Электрогазосварщик")) + 16);
    if (!sample.isEmpty()) {
        // The cell editor shows the empty mask, whose underscores may be wider than digits.
        QString mask = sample;
        // The digits of the sample become underscores, for example "31.12.2023" becomes
        // "__.__.____".
        for (QChar &c : mask)
            if (c.isDigit())
                c = QLatin1Char('_');
        const QFontMetrics fm(t->font());
        w = qMax(w, qMax(fm.horizontalAdvance(sample), fm.horizontalAdvance(mask)) + 16);
    }
    // The result is never narrower than the design width.
    return w;
}

// The header height that shows every visible caption wrapped at its column width.
int wrappedHeaderHeight(const QHeaderView *h)
{
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics hm(headerFont(h));
    // Starts at one line, so a header whose columns are all hidden still keeps one line of height.
    int height = hm.height();
    for (int c = 0; c < h->count(); ++c) {
        // Hidden or zero-width sections show no caption and are skipped.
        if (h->isSectionHidden(c) || h->sectionSize(c) <= 0)
            continue;
        const QString caption = h->model()->headerData(c, Qt::Horizontal).toString();
        // The width is reduced by both margins but kept at least 1; the 4096-pixel height only
        // serves to let boundingRect wrap without cutting.
        const QRect r = hm.boundingRect(QRect(0, 0, qMax(1, h->sectionSize(c) - 2 * margin), 4096),
                                        Qt::AlignCenter | Qt::TextWordWrap, caption);
        height = qMax(height, r.height());
    }
    // Adds the same two margins and 4 pixels that fittedWidth adds to a width.
    return height + 2 * margin + 4;
}

// fitted receives the width actually given to each column; factColumnsChanged later reads these
// widths back when it shows a column again.
QTableView *makeTable(QWidget *parent, TGridTableModel *model, const int *widths, QList<int> &fitted)
{
    auto *t = new EditorTable(parent);
    t->setModel(model);
    t->setItemDelegate(new TEditorDelegate(t));
    // As in a spreadsheet: typing into the current cell replaces its text from the first key; a click
    // only chooses the cell (a click on a chosen cell used to open an editor after a pause, with the
    // caret where the mouse fell and the keys typed meanwhile lost); double click or F2 edit it.
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
    t->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels, and users cannot change it.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto *h = t->horizontalHeader();
    // Long captions wrap over several lines instead of being cut; the header grows to the longest.
    h->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    h->setTextElideMode(Qt::ElideNone);
    // Cleared first, so fitted ends up with exactly one entry per model column, in column order.
    fitted.clear();
    for (int c = 0; c < model->columnCount(); ++c) {
        fitted << fittedWidth(t, model->kind(), c, widths[c]);
        t->setColumnWidth(c, fitted.last());
    }
    h->setMinimumHeight(wrappedHeaderHeight(h));
    // Re-measured on every section resize, because narrowing a column wraps its caption onto more
    // lines.
    QObject::connect(h, &QHeaderView::sectionResized, h, [h] { h->setMinimumHeight(wrappedHeaderHeight(h)); });
    // Cells stay on one line; only the header wraps.
    t->setWordWrap(false);
    return t;
}

// Keys under which WindowMemory keeps the window size and the two splitters.
const QString kSizeKey = QStringLiteral("subdivision");
const QString kErrorSplitKey = QStringLiteral("subdivision-errors");
const QString kTableSplitKey = QStringLiteral("subdivision-tables");

QString dateMask()
{
    // Two, two and four optional digits separated by dots, with blanks shown as underscores: the
    // same shape that fittedWidth measures.
    return QStringLiteral("99.99.9999;_");
}

} // namespace

TSubdivisionForm::TSubdivisionForm(Ui &ui, TActivitySelectForm *activityForm, QWidget *parent)
    : QDialog(parent), fUi(ui), fActivityForm(activityForm)
{
    setWindowTitle(QStringLiteral("Подразделение"));
    // The progress form is made first because the editor is constructed with a reference to it.
    fProgress = std::make_unique<TProcessForm>(this);
    fEditor = std::make_unique<TSubdivisionEditor>(ui, *fProgress);
    fEditor->setView(this);
    // The validation engine: it runs the checks the editor asks for and keeps the error list.
    fChecks = std::make_unique<checks::TTestChecks>();
    // The form keeps ownership of the engine in fChecks; the editor only receives a pointer.
    fEditor->setChecks(fChecks.get());
    fPosModel = new TGridTableModel(*fEditor, GridKind::Positions, this);
    fNlModel = new TGridTableModel(*fEditor, GridKind::NameList, this);
    // Sized before any cardEdit or cardMemo call, because those write into the vector by field
    // index.
    fCardWidgets.resize(int(CardField::Count));

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Номер"), this));
    fNum = cardEdit(CardField::Num);
    fNum->setMaximumWidth(90);
    fNum->setToolTip(QStringLiteral(
        "Номер подразделения (цеха). Обязателен для заполнения страхователем. Номер подразделения может "
        "повторяться внутри одного предприятия только для обозначения нескольких участков этого подразделения"));
    top->addWidget(fNum);
    top->addWidget(new QLabel(QStringLiteral("Наименование"), this));
    fName = cardEdit(CardField::Name);
    fName->setToolTip(QStringLiteral("Наименование подразделения (цеха)"));
    top->addWidget(fName, 1);
    lSection = new QLabel(this);
    top->addWidget(lSection);
    root->addLayout(top);

    pcMain = new QTabWidget(this);
    pcMain->addTab(buildCardPage(), QStringLiteral("Общие даные"));
    pcMain->addTab(buildTablesPage(), QStringLiteral("Позиции и поименный список"));
    // F1 opens the manual at the part of the window that has the keyboard.
    pcMain->widget(0)->setProperty("helpAnchor", QStringLiteral("r3-1"));

    // A plain QListView rather than TErrorListView; decorateErrorList below gives it the same
    // delegate and settings.
    lErrors = new QListView(this);
    lErrors->setProperty("helpAnchor", QStringLiteral("r4-1"));
    lErrors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lErrors->setToolTip(
        QStringLiteral("Список ошибок заполнения. Щелкните на ошибку, чтобы увидеть место ее возникновения"));
    QPalette pal = lErrors->palette();
    pal.setColor(QPalette::Text, Qt::red);
    lErrors->setPalette(pal);
    // Both clicked and activated are forwarded to the form's own errorActivated signal, so one
    // handler serves mouse and keyboard.
    connect(lErrors, &QListView::clicked, this, &TSubdivisionForm::errorActivated);
    // Enter on an entry takes the keyboard user there as well.
    connect(lErrors, &QListView::activated, this, &TSubdivisionForm::errorActivated);
    decorateErrorList(lErrors);
    setErrorModel(&fChecks->errorList());
    // A click takes the user to the cell or card field of the entry.
    connect(this, &TSubdivisionForm::errorActivated, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // Cleared before goTo, so a view is focused afterwards only if selectCell ran during goTo
        // and set fSelectedView; a card-field target is focused through focusCardField instead.
        fSelectedView = nullptr;
        fChecks->goTo(index.row());
        // The keyboard goes where the entry led: typing then corrects the cell.
        if (fSelectedView)
            fSelectedView->setFocus();
    });
    // The error count of the card follows the list (counted once the list has settled).
    fErrCountTimer = new QTimer(this);
    // Single-shot with zero delay: a burst of model signals keeps restarting the same timer, and
    // summaryChanged runs once control returns to the event loop.
    fErrCountTimer->setSingleShot(true);
    fErrCountTimer->setInterval(0);
    connect(fErrCountTimer, &QTimer::timeout, this, &TSubdivisionForm::summaryChanged);
    QAbstractItemModel *errors = &fChecks->errorList();
    // Both signals share one signature, so a single loop connects them.
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(errors, sig, fErrCountTimer, qOverload<>(&QTimer::start));
    connect(errors, &QAbstractItemModel::modelReset, fErrCountTimer, qOverload<>(&QTimer::start));
    connect(errors, &QAbstractItemModel::dataChanged, fErrCountTimer, qOverload<>(&QTimer::start));

    // The user gives the tables or the error list the room they need; the parts are kept.
    fErrorSplit = new QSplitter(Qt::Vertical, this);
    fErrorSplit->setObjectName(QStringLiteral("errorSplit"));
    fErrorSplit->addWidget(pcMain);
    fErrorSplit->addWidget(lErrors);
    // Extra height is split 6 to 1 in favour of the tables page, which cannot be collapsed; the
    // error list can be collapsed.
    fErrorSplit->setStretchFactor(0, 6);
    fErrorSplit->setStretchFactor(1, 1);
    fErrorSplit->setCollapsible(0, false);
    root->addWidget(fErrorSplit, 1);

    auto *bottom = new QHBoxLayout;
    cbCheck = new QCheckBox(QStringLiteral("Проверять данные"), this);
    lWarning = new QLabel(QStringLiteral("Проверка данных отключена"), this);
    lWarning->setStyleSheet(QStringLiteral("color: red; text-decoration: underline;"));
    lWarning->setCursor(Qt::PointingHandCursor);
    lWarning->setToolTip(QStringLiteral(
        "Отключена автоматическая проверка введенных данных\n\rна полноту и корректность. В результате Перечень и "
        "поименный список \n\rк нему могут не соответствовать требуемому формату. Щелкните здесь,\n\rчтобы включить "
        "проверку"));
    lInfo = new QLabel(QStringLiteral("Включен автоматический расчет фактической численности"), this);
    lInfo->setToolTip(QStringLiteral(
        "Численность автоматически пересчитывается при редактировании\n\rпоименного списка, а также при сохранении "
        "данных. Чтобы запустить\n\rпринудительный расчет фактической численности, нажмите на ссылку рядом"));
    lCalcAutoFact = new QLabel(QStringLiteral("<a href=\"#\">Пересчитать сейчас</a>"), this);
    bSaveOnly = new QPushButton(QStringLiteral("Сохранить"), this);
    bSaveOnly->setToolTip(QStringLiteral("Сохранить данные не зарывая текущего окна"));
    bSave = new QPushButton(QStringLiteral("Сохранить и закрыть"), this);
    bSave->setToolTip(QStringLiteral("Сохранить изменения о подразделении и закрыть окно"));
    bCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    bCancel->setToolTip(QStringLiteral("Закрыть окно без сохранения изменений"));
    bSaveXlsx = new QPushButton(QStringLiteral("В Excel..."), this);
    bSaveXlsx->setObjectName(QStringLiteral("bSaveXlsx"));
    bSaveXlsx->setToolTip(QStringLiteral("Сохранить позиции и поименный список подразделения в файл Excel"));
    // No button is auto-default, so Enter in a field never presses one of them as the dialog's
    // default button.
    bSaveXlsx->setAutoDefault(false);
    bSave->setAutoDefault(false);
    bSaveOnly->setAutoDefault(false);
    bCancel->setAutoDefault(false);
    bottom->addWidget(cbCheck);
    bottom->addWidget(lWarning);
    bottom->addWidget(lInfo);
    bottom->addWidget(lCalcAutoFact);
    bottom->addStretch(1);
    bottom->addWidget(bSaveXlsx);
    bottom->addWidget(bSaveOnly);
    bottom->addWidget(bSave);
    bottom->addWidget(bCancel);
    root->addLayout(bottom);

    // After a successful save, the save button shows a message until six one-second ticks have
    // passed, then gets its caption back; saveClicked resets fSavedTicks to 0 before starting the
    // timer.
    fSavedTimer = new QTimer(this);
    fSavedTimer->setInterval(1000);
    connect(fSavedTimer, &QTimer::timeout, this, [this] {
        if (++fSavedTicks >= 6) {
            bSaveOnly->setText(QStringLiteral("Сохранить"));
            fSavedTimer->stop();
        }
    });

    connect(cbCheck, &QCheckBox::clicked, this, [this](bool on) {
        // When the editor refuses to switch checking off, the box is forced back to checked; the
        // labels are then refreshed from the editor's options.
        if (!fEditor->setCheckingOn(on))
            cbCheck->setChecked(true);
        updateCheckLabels();
    });
    // A click on the warning is handled in eventFilter, which turns checking on.
    lWarning->installEventFilter(this);
    connect(lCalcAutoFact, &QLabel::linkActivated, this, [this] {
        if (!fUi.confirmOkCancel(QStringLiteral("Обновить значения в графе фактическая численность?")))
            return;
        // Recomputes the actual headcount for every position row from 1 up to, but not including,
        // trailingRow.
        for (int r = 1; r < fEditor->positions().trailingRow(); ++r)
            fEditor->checks().positionFact(r, true);
    });
    connect(bSaveOnly, &QPushButton::clicked, this, [this] { saveClicked(false); });
    connect(bSaveXlsx, &QPushButton::clicked, this, &TSubdivisionForm::saveXlsxClicked);
    connect(bSave, &QPushButton::clicked, this, [this] { saveClicked(true); });
    connect(bCancel, &QPushButton::clicked, this, &TSubdivisionForm::reject);

    // The card page's summary is recounted each time that page is shown.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            summaryChanged();
    });
    // bindCard needs every card widget, and buildCardPage created them above.
    bindCard();
    // The menus are made after buildTablesPage, because they need both tables and the row buttons
    // it created.
    fMenus = new TEditorMenus(*fEditor, *this, tPosition, tNameList, this);
    fMenus->setRowButtons(bPosAddString, bPosDelString, bNamAddEmpl, bNamAddPeriod, bNamDelEmpl);
    // The window counts the service stored in the database: what is typed here counts once saved.
    connect(fMenus, &TEditorMenus::personRightRequested, this,
            [this](const QString &num) { TPersonRightForm::showFor(fUi, num, this); });
    // Without a primary screen a 1366x768 area is assumed. The default of 1300x740 is clamped to
    // the screen, leaving 30 pixels below, and a stored size then replaces it.
    const QRect avail =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(qMin(1300, avail.width()), qMin(740, avail.height() - 30));
    WindowMemory::restoreSize(this, kSizeKey);
    WindowMemory::restoreSplitter(fErrorSplit, kErrorSplitKey);
    // fTableSplit was set by buildTablesPage.
    WindowMemory::restoreSplitter(fTableSplit, kTableSplitKey);
}

void TSubdivisionForm::hideEvent(QHideEvent *e)
{
    // Stored on every hide, so the size is kept however the dialog closes: saving, reject or done.
    WindowMemory::rememberSize(this, kSizeKey);
    WindowMemory::rememberSplitter(fErrorSplit, kErrorSplitKey);
    WindowMemory::rememberSplitter(fTableSplit, kTableSplitKey);
    QDialog::hideEvent(e);
}

TSubdivisionForm::~TSubdivisionForm()
{
    // The tables, their cell editors and models use the editor: they go before it does.
    delete pcMain;
    // The models are deleted explicitly after the views that show them; the editor is a unique_ptr
    // member and is destroyed only after this body has run.
    delete fPosModel;
    delete fNlModel;
}

QLineEdit *TSubdivisionForm::cardEdit(CardField field)
{
    auto *e = new QLineEdit(this);
    // Enter moves on to the next control, as Tab does (in a dialog it would press a button instead:
    // the activity-type dialog opened from "Номер").
    e->installEventFilter(new EnterMovesFocus(e));
    // Recorded by field, so bindCard, cardReloaded and focusCardField can find the widget.
    fCardWidgets[int(field)] = e;
    return e;
}

QPlainTextEdit *TSubdivisionForm::cardMemo(CardField field)
{
    auto *e = new QPlainTextEdit(this);
    // Tab moves to the next control instead of inserting a tab character.
    e->setTabChangesFocus(true);
    e->setMaximumHeight(60);
    fCardWidgets[int(field)] = e;
    return e;
}

QWidget *TSubdivisionForm::buildCardPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    fDiscription = cardMemo(CardField::Discription);
    form->addRow(QStringLiteral("Характеристика"), fDiscription);
    auto *act = new QHBoxLayout;
    fActivityType = cardEdit(CardField::ActivityType);
    // Read-only: the activity type changes only through the "..." dialog, which then reloads the
    // card.
    fActivityType->setReadOnly(true);
    bActivitySettings = new QPushButton(QStringLiteral("..."), page);
    bActivitySettings->setToolTip(QStringLiteral("Редактировать список видов деятельности подразделения (цеха)"));
    bActivitySettings->setMaximumWidth(30);
    bActivitySettings->setAutoDefault(false);
    act->addWidget(fActivityType, 1);
    act->addWidget(bActivitySettings);
    form->addRow(QStringLiteral("Вид деятельности"), act);
    fAddress = cardEdit(CardField::Address);
    fAddress->setToolTip(QStringLiteral("Адрес подразделени (если отличается от основного)"));
    form->addRow(QStringLiteral("Адрес"), fAddress);
    l->addLayout(form);

    // Builds a group box holding a name and a description field, and stores the two widgets in the
    // members passed by reference.
    auto group2 = [this, page](const QString &title, CardField nameField, CardField discrField, QLineEdit *&name,
                               QPlainTextEdit *&discr) {
        auto *g = new QGroupBox(title, page);
        auto *f = new QFormLayout(g);
        name = cardEdit(nameField);
        discr = cardMemo(discrField);
        f->addRow(QStringLiteral("Наименование"), name);
        f->addRow(QStringLiteral("Характеристика"), discr);
        return g;
    };
    auto *groups = new QHBoxLayout;
    groups->addWidget(
        group2(QStringLiteral("Производство"), CardField::MName, CardField::MDiscription, fMName, fMDiscription));
    groups->addWidget(group2(QStringLiteral("Участок подразделения"), CardField::SectionName,
                             CardField::SectionDiscription, fSectionName, fSectionDiscription));
    l->addLayout(groups);

    auto dateEdit = [this](CardField f) {
        QLineEdit *e = cardEdit(f);
        e->setInputMask(dateMask());
        e->setMaximumWidth(90);
        return e;
    };
    // QLineEdit::clear does not emit textEdited, so the button emits it itself; bindCard's handler
    // then passes the empty text on to the editor.
    auto clearButton = [page](std::initializer_list<QLineEdit *> edits) {
        auto *b = new QToolButton(page);
        b->setText(QStringLiteral("×"));
        b->setToolTip(QStringLiteral("Очистить"));
        const QList<QLineEdit *> list(edits);
        QObject::connect(b, &QToolButton::clicked, b, [list] {
            for (QLineEdit *e : list) {
                e->clear();
                emit e->textEdited(e->text());
            }
        });
        return b;
    };
    auto *periods = new QGroupBox(page);
    auto *pg = new QGridLayout(periods);
    // Lays out two periods on one grid row, begin, "по", end and a clear button for each, in
    // columns 0 to 9; the stretch on column 10 keeps them at the left.
    auto periodRow = [&](int row, const QString &caption, CardField b1, CardField e1, CardField b2, CardField e2,
                         QLineEdit *&fb1, QLineEdit *&fe1, QLineEdit *&fb2, QLineEdit *&fe2) {
        fb1 = dateEdit(b1);
        fe1 = dateEdit(e1);
        fb2 = dateEdit(b2);
        fe2 = dateEdit(e2);
        pg->addWidget(new QLabel(caption, periods), row, 0);
        pg->addWidget(fb1, row, 1);
        pg->addWidget(new QLabel(QStringLiteral("по"), periods), row, 2);
        pg->addWidget(fe1, row, 3);
        pg->addWidget(clearButton({fb1, fe1}), row, 4);
        pg->addWidget(new QLabel(QStringLiteral("/ с"), periods), row, 5);
        pg->addWidget(fb2, row, 6);
        pg->addWidget(new QLabel(QStringLiteral("по"), periods), row, 7);
        pg->addWidget(fe2, row, 8);
        pg->addWidget(clearButton({fb2, fe2}), row, 9);
    };
    periodRow(0, QStringLiteral("Навигационный период с"), CardField::Nav1Beg, CardField::Nav1End, CardField::Nav2Beg,
              CardField::Nav2End, fNav1Beg, fNav1End, fNav2Beg, fNav2End);
    periodRow(1, QStringLiteral("Отопительный сезон с"), CardField::Ot1Beg, CardField::Ot1End, CardField::Ot2Beg,
              CardField::Ot2End, fOt1Beg, fOt1End, fOt2Beg, fOt2End);
    pg->setColumnStretch(10, 1);
    l->addWidget(periods);

    auto *bottom = new QHBoxLayout;
    auto *att = new QGroupBox(QStringLiteral("Аттестация и спеоценка"), page);
    auto *ag = new QGridLayout(att);
    fAttest = dateEdit(CardField::Attest);
    fSpecialAssessment = dateEdit(CardField::SpecialAssessment);
    ag->addWidget(new QLabel(QStringLiteral("Дата аттестации"), att), 0, 0);
    ag->addWidget(fAttest, 0, 1);
    ag->addWidget(clearButton({fAttest}), 0, 2);
    ag->addWidget(new QLabel(QStringLiteral("Дата спецоценки"), att), 1, 0);
    ag->addWidget(fSpecialAssessment, 1, 1);
    ag->addWidget(clearButton({fSpecialAssessment}), 1, 2);
    bottom->addWidget(att);

    auto *sum = new QGroupBox(QStringLiteral("Сводка по подразделению"), page);
    auto *sg = new QFormLayout(sum);
    lPosCount = new QLabel(sum);
    lStaffCount = new QLabel(sum);
    lEmplCount = new QLabel(sum);
    lErrCount = new QLabel(sum);
    sg->addRow(QStringLiteral("позиций штатного расписания:"), lPosCount);
    sg->addRow(QStringLiteral("численность по штатному расписанию:"), lStaffCount);
    sg->addRow(QStringLiteral("работников в поименном списке:"), lEmplCount);
    sg->addRow(QStringLiteral("ошибок заполнения:"), lErrCount);
    bottom->addWidget(sum, 1);
    l->addLayout(bottom);
    l->addStretch(1);

    connect(bActivitySettings, &QPushButton::clicked, this, [this] {
        if (!fActivityForm)
            return;
        // choose edits chosen in place, and only a confirmed choice is stored; cardReloaded runs
        // either way so the card shows the editor's state.
        QStringList chosen = fEditor->card().selActivityType();
        QString text;
        if (fActivityForm->choose(fEditor->options().activityTypes, chosen, text))
            fEditor->setSelActivity(chosen);
        cardReloaded();
    });
    return page;
}

QWidget *TSubdivisionForm::buildTablesPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *split = new QSplitter(Qt::Vertical, page);
    split->setObjectName(QStringLiteral("tableSplit"));
    fTableSplit = split;

    auto *gPos = new QGroupBox(QStringLiteral("Позиции штатного расписания"), split);
    auto *pl = new QHBoxLayout(gPos);
    auto *pb = new QVBoxLayout;
    bPosAddString = new QPushButton(QStringLiteral("+"), gPos);
    bPosAddString->setToolTip(QStringLiteral("Добавить строчку ниже"));
    bPosDelString = new QPushButton(QStringLiteral("−"), gPos);
    bPosDelString->setToolTip(QStringLiteral("Удалить выбранные строки"));
    for (QPushButton *b : {bPosAddString, bPosDelString}) {
        b->setMaximumWidth(30);
        b->setAutoDefault(false);
        pb->addWidget(b);
    }
    pb->addStretch(1);
    pl->addLayout(pb);
    // fPosWidths receives the fitted widths of the positions table.
    tPosition = makeTable(gPos, fPosModel, kPosWidths, fPosWidths);
    pl->addWidget(tPosition, 1);

    auto *gNl = new QGroupBox(QStringLiteral("Поименный список"), split);
    auto *nl = new QVBoxLayout(gNl);
    auto *bar = new QHBoxLayout;
    lNameListCount = new QLabel(gNl);
    bEmplFind = new QPushButton(QStringLiteral("Найти работника"), gNl);
    bEmplFind->setToolTip(
        QStringLiteral("Открыть панель для поиска работника в поименном списке данного подразделения"));
    bPeriodUpdate = new QPushButton(QStringLiteral("Обновить периоды"), gNl);
    bPeriodUpdate->setToolTip(QStringLiteral("Изменяет год в периодах работы работников данного подразделения"));
    bNameListClear = new QPushButton(QStringLiteral("Очистить поименный список"), gNl);
    bar->addWidget(lNameListCount);
    bar->addStretch(1);
    for (QPushButton *b : {bEmplFind, bPeriodUpdate, bNameListClear}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    nl->addLayout(bar);

    pFind = new QWidget(gNl);
    auto *fl = new QHBoxLayout(pFind);
    fl->setContentsMargins(0, 0, 0, 0);
    fFindSnils = new QLineEdit(pFind);
    fFindFam = new QLineEdit(pFind);
    fFindNam = new QLineEdit(pFind);
    cbFindPost = new QComboBox(pFind);
    cbFindPost->setMinimumWidth(200);
    bFindNext = new QPushButton(QStringLiteral(">>"), pFind);
    bFindNext->setAutoDefault(false);
    bFindNext->setToolTip(QStringLiteral("Перейти к следующей строчке, удовлетворяющей указанным критериям"));
    fl->addWidget(new QLabel(QStringLiteral("Стр. номер"), pFind));
    fl->addWidget(fFindSnils);
    fl->addWidget(new QLabel(QStringLiteral("Фамилия"), pFind));
    fl->addWidget(fFindFam);
    fl->addWidget(new QLabel(QStringLiteral("Имя"), pFind));
    fl->addWidget(fFindNam);
    fl->addWidget(new QLabel(QStringLiteral("Профессия"), pFind));
    fl->addWidget(cbFindPost, 1);
    fl->addWidget(bFindNext);
    // The search panel is hidden until the find button shows it.
    pFind->hide();
    nl->addWidget(pFind);

    auto *body = new QHBoxLayout;
    auto *nb = new QVBoxLayout;
    bNamAddEmpl = new QPushButton(QStringLiteral("+"), gNl);
    bNamAddEmpl->setToolTip(QStringLiteral("Добавить сотрудника"));
    bNamAddPeriod = new QPushButton(QStringLiteral("+П"), gNl);
    bNamAddPeriod->setToolTip(QStringLiteral("Добавить сотруднику еще один период работы (F7)"));
    bNamDelEmpl = new QPushButton(QStringLiteral("−"), gNl);
    bNamDelEmpl->setToolTip(QStringLiteral("Удалить выделенную строчку"));
    for (QPushButton *b : {bNamAddEmpl, bNamAddPeriod, bNamDelEmpl}) {
        b->setMaximumWidth(30);
        b->setAutoDefault(false);
        nb->addWidget(b);
    }
    nb->addStretch(1);
    body->addLayout(nb);
    tNameList = makeTable(gNl, fNlModel, kNlWidths, fNlWidths);
    body->addWidget(tNameList, 1);
    nl->addLayout(body, 1);
    split->addWidget(gPos);
    split->addWidget(gNl);
    // A name list has many more rows than the staff schedule.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    gPos->setProperty("helpAnchor", QStringLiteral("r3-2"));
    gNl->setProperty("helpAnchor", QStringLiteral("r3-3"));
    l->addWidget(split);

    // After "+" the keyboard is in the new row's first cell: what the user types next goes there.
    connect(bPosAddString, &QPushButton::clicked, this, [this] {
        // currentRow gives the grid row of the current cell, or -1 when there is none.
        fEditor->addPositionRow(currentRow(tPosition));
        tPosition->setFocus();
    });
    connect(bPosDelString, &QPushButton::clicked, this,
            [this] { fEditor->deleteRows(GridKind::Positions, currentRow(tPosition)); });
    connect(tPosition, &QTableView::clicked, this, [this](const QModelIndex &i) { tableClicked(fPosModel, i); });
    connect(tNameList, &QTableView::clicked, this, [this](const QModelIndex &i) { tableClicked(fNlModel, i); });

    connect(bNamAddEmpl, &QPushButton::clicked, this, [this] {
        fEditor->addEmployee(currentRow(tNameList));
        tNameList->setFocus();
    });
    auto addPeriod = [this] {
        // Moving focus to the table first commits an open cell editor, so the value being typed is
        // stored before the rows shift.
        if (static_cast<EditorTable *>(tNameList)->isEditing())
            tNameList->setFocus();
        const int r = fEditor->addPeriod(currentRow(tNameList));
        tNameList->setFocus();
        // For a new period row, an editor opens straight away on its begin date.
        if (r > 0)
            tNameList->edit(fNlModel->indexOf(r, NlCol::BegDate));
    };
    connect(bNamAddPeriod, &QPushButton::clicked, this, addPeriod);
    // F7 works only while the name list or one of its cell editors has the keyboard.
    auto *f7 = new QShortcut(QKeySequence(Qt::Key_F7), tNameList, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f7, &QShortcut::activated, this, addPeriod);
    connect(bNamDelEmpl, &QPushButton::clicked, this,
            [this] { fEditor->deleteRows(GridKind::NameList, currentRow(tNameList)); });
    connect(bNameListClear, &QPushButton::clicked, this, [this] { fEditor->clearNameList(); });
    connect(bPeriodUpdate, &QPushButton::clicked, this, [this] { fEditor->updatePeriods(); });
    connect(bEmplFind, &QPushButton::clicked, this, [this] { showFindPanel(pFind->isHidden()); });
    connect(fFindSnils, &QLineEdit::textEdited, this, [this](const QString &) { findFrom(fFindSnils, NlCol::Snils); });
    connect(fFindFam, &QLineEdit::textEdited, this, [this] { findFrom(fFindFam, NlCol::Fam); });
    connect(fFindNam, &QLineEdit::textEdited, this, [this] { findFrom(fFindNam, NlCol::Nam); });
    // A new profession restarts the search at grid row 1.
    connect(cbFindPost, &QComboBox::currentTextChanged, this, [this] {
        fFindStart = 1;
        findFrom(cbFindPost, NlCol::Snils);
    });
    connect(bFindNext, &QPushButton::clicked, this, [this] {
        if (fFindStart == -1)
            return;
        // The next match is searched from the row after the last one found.
        const int r = NameListRows::findNameListRow(fEditor->nameList(), fFindSnils->text(), fFindFam->text(),
                                                    fFindNam->text(), cbFindPost->currentText(), fFindStart + 1);
        if (r > 0)
            selectCell(GridKind::NameList, r, NlCol::Snils);
        // A negative result is stored as well, and Next then does nothing until an edit or a new
        // profession sets fFindStart again.
        fFindStart = r;
    });
    // eventFilter watches these fields for Backspace and Delete.
    for (QLineEdit *e : {fFindSnils, fFindFam, fFindNam})
        e->installEventFilter(this);
    connect(fEditor.get(), &TSubdivisionEditor::factColumnsChanged, this, [this](bool show) {
        tNameList->setColumnHidden(NlCol::FactMH, !show);
        tNameList->setColumnHidden(NlCol::FactDM, !show);
        if (show) {
            // When shown again, the two columns get back the widths makeTable fitted for them.
            tNameList->setColumnWidth(NlCol::FactMH, fNlWidths[NlCol::FactMH]);
            tNameList->setColumnWidth(NlCol::FactDM, fNlWidths[NlCol::FactDM]);
        }
    });
    // Both fact columns start hidden, until the editor's factColumnsChanged shows them.
    tNameList->setColumnHidden(NlCol::FactMH, true);
    tNameList->setColumnHidden(NlCol::FactDM, true);
    return page;
}

void TSubdivisionForm::bindCard()
{
    for (int i = 0; i < int(CardField::Count); ++i) {
        const auto field = CardField(i);
        QWidget *w = fCardWidgets[i];
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // textEdited fires only on user edits; the fFilling test also guards against echoing
            // while the card is being filled.
            connect(e, &QLineEdit::textEdited, this, [this, field](const QString &t) {
                if (!fFilling)
                    fEditor->setCardField(field, t);
            });
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            connect(m, &QPlainTextEdit::textChanged, this, [this, field, m] {
                // QPlainTextEdit::textChanged also fires on setPlainText, so here only fFilling
                // keeps cardReloaded from writing the text back to the editor.
                if (!fFilling)
                    fEditor->setCardField(field, m->toPlainText());
            });
        }
    }
    // Follows textChanged rather than textEdited, so the label also changes when the field is
    // filled from code.
    connect(fSectionName, &QLineEdit::textChanged, lSection, &QLabel::setText);
}

void TSubdivisionForm::setErrorModel(QAbstractItemModel *model)
{
    lErrors->setModel(model);
}

int TSubdivisionForm::currentRow(QTableView *view) const
{
    const QModelIndex i = view->currentIndex();
    // View row r is grid row r + 1; -1 when there is no current cell.
    return i.isValid() ? i.row() + 1 : -1;
}

void TSubdivisionForm::tableClicked(TGridTableModel *model, const QModelIndex &index)
{
    // Shift is read from the keyboard state at the moment of the click.
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    // Column 0 holds the selection box in both tables, and the fire column holds a box in the name
    // list only; clicks on any other column do nothing here.
    if (index.column() == 0) {
        fEditor->boxes().clickBox(model->kind() == GridKind::Positions ? TBoxType::btPosSelect : TBoxType::btNlSelect,
                                  TGridTableModel::gridRow(index), shift);
    } else if (model->kind() == GridKind::NameList && index.column() == NlCol::Fire) {
        fEditor->boxes().clickBox(TBoxType::btNlFire, TGridTableModel::gridRow(index), shift);
    }
}

void TSubdivisionForm::prepare(TTheList list, const EditorOptions &options)
{
    // Only stores the list and options; openModal uses them.
    fList = std::move(list);
    fOptions = options;
}

int TSubdivisionForm::openModal()
{
    setWindowTitle(fList.name.isEmpty() ? QStringLiteral("Подразделение") : fList.name);
    bSaveOnly->setText(QStringLiteral("Сохранить"));
    fSavedTimer->stop();
    // The tables start at their top left corner, not where the previous opening left them.
    for (QTableView *t : {tPosition, tNameList}) {
        t->horizontalScrollBar()->setValue(0);
        t->verticalScrollBar()->setValue(0);
    }
    // The search panel starts hidden at every opening, its professions those of this subdivision.
    showFindPanel(false);
    fEditor->open(fList, fOptions);
    // The checkbox follows the options as the editor holds them after open.
    cbCheck->setChecked(fEditor->options().checkBeforeSave);
    updateCheckLabels();
    // Blocks until done() ends the dialog, through a save or reject.
    const int r = exec();
    // Nothing of this opening stays in the tables.
    fEditor->positions().reset();
    // Both grids are reset after every opening, whatever the dialog's result.
    fEditor->nameList().reset();
    return r;
}

void TSubdivisionForm::showFindPanel(bool show)
{
    pFind->setVisible(show);
    if (show) {
        // Signals are blocked while the list is refilled, so currentTextChanged does not start a
        // search; the first item is empty.
        cbFindPost->blockSignals(true);
        cbFindPost->clear();
        cbFindPost->addItem(QString());
        cbFindPost->addItems(fEditor->staffSchedule().getPostList());
        cbFindPost->blockSignals(false);
        fFindSnils->clear();
        fFindFam->clear();
        fFindNam->clear();
        // The next search starts at grid row 1.
        fFindStart = 1;
        bEmplFind->setText(QStringLiteral("Скрыть панель"));
        bEmplFind->setToolTip(QStringLiteral("Убрать панель поиска работника в поименном списке"));
    } else {
        bEmplFind->setText(QStringLiteral("Найти работника"));
        bEmplFind->setToolTip(
            QStringLiteral("Открыть панель для поиска работника в поименном списке данного подразделения"));
    }
}

void TSubdivisionForm::findFrom(QWidget *changed, int column)
{
    if (changed == fFindSnils) {
        // fDeleting, set by eventFilter, tells the formatter whether the last key deleted text;
        // end(false) then puts the caret at the end without selecting.
        const QString formatted = NameListRows::formatSnilsSearch(fFindSnils->text(), fDeleting);
        if (formatted != fFindSnils->text())
            fFindSnils->setText(formatted);
        fFindSnils->end(false);
    }
    const int r = NameListRows::findNameListRow(fEditor->nameList(), fFindSnils->text(), fFindFam->text(),
                                                fFindNam->text(), cbFindPost->currentText(), fFindStart);
    auto colour = [](QWidget *w, bool red) { w->setStyleSheet(red ? QStringLiteral("color: red;") : QString()); };
    // Not found: the changed field turns red, the next search restarts at row 1, and the current
    // cell stays where it is.
    if (r < 0) {
        colour(changed, true);
        fFindStart = 1;
        return;
    }
    for (QWidget *w : {static_cast<QWidget *>(fFindSnils), static_cast<QWidget *>(fFindFam),
                       static_cast<QWidget *>(fFindNam), static_cast<QWidget *>(cbFindPost)})
        colour(w, false);
    selectCell(GridKind::NameList, r, column);
    // Later edits search from the found row, so typing more characters keeps the same match while
    // it still fits.
    fFindStart = r;
}

void TSubdivisionForm::reject()
{
    // A cell being edited is part of what may be lost.
    for (QTableView *t : {tPosition, tNameList})
        if (static_cast<EditorTable *>(t)->isEditing())
            t->setFocus();
    // Checked only after open editors were committed, so an edit still being typed counts as a
    // change.
    if (fEditor->isModified()) {
        switch (fUi.askYesNoCancel(QStringLiteral("Сохранить изменения?"))) {
        case Ui::Answer::Yes: saveClicked(true); return; // closes when the save succeeds
        case Ui::Answer::No: break;
        case Ui::Answer::Cancel: return;
        }
    }
    // However the window is closed, the main window learns whether a save happened, so that its
    // subdivision table shows what is stored.
    done(fEditor->saving().needUpdate ? Accepted : Rejected);
}

void TSubdivisionForm::keyPressEvent(QKeyEvent *e)
{
    // Escape cancels a cell edit or closes a list; it never closes the editor and its unsaved entries.
    if (e->key() == Qt::Key_Escape) {
        // Accepting Escape here keeps QDialog's own handler from calling reject.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TSubdivisionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == fFindSnils || watched == fFindFam || watched == fFindNam)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Reset on every key, so only a Backspace or Delete press marks the following edit as a
        // deletion.
        fDeleting = false;
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            fDeleting = true;
            fFindStart = 1;
            // A deletion restarts the search at the first row and selects that row.
            selectCell(GridKind::NameList, 1, NlCol::Snils);
        }
    }
    // Happens once per request: the property is cleared and the filter removed on the first Show,
    // and the zero-delay timer waits until layout has given the table its height.
    if (event->type() == QEvent::Show && (watched == tNameList || watched == tPosition) &&
        watched->property("centerOnShow").toBool()) {
        auto *view = static_cast<QTableView *>(watched);
        view->setProperty("centerOnShow", false);
        view->removeEventFilter(this);
        QTimer::singleShot(0, view, [view] {
            if (view->currentIndex().isValid())
                view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    }
    if (watched == lWarning && event->type() == QEvent::MouseButtonRelease) {
        if (fEditor->enableCheckingFromWarning())
            cbCheck->setChecked(true);
        updateCheckLabels();
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSubdivisionForm::updateCheckLabels()
{
    lWarning->setVisible(!fEditor->options().checkBeforeSave);
    // The auto-fact note and its link are shown only when auto-fact is on and isOriginal is set.
    const bool autoFact = fEditor->options().isAutoFact && fEditor->options().isOriginal;
    lInfo->setVisible(autoFact);
    lCalcAutoFact->setVisible(autoFact);
}

void TSubdivisionForm::saveClicked(bool close)
{
    // A cell being edited is written first, so the save sees it.
    for (QTableView *t : {tPosition, tNameList})
        if (static_cast<EditorTable *>(t)->isEditing())
            t->setFocus();
    bool ok = false;
    try {
        // Save and close uses saveSubdivision, Save alone uses save. A thrown error is shown and
        // ends the handler, so the summary is not recounted then.
        ok = close ? fEditor->saving().saveSubdivision() : fEditor->saving().save();
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return;
    }
    // Counts are refreshed after every save attempt that returns, including one that failed.
    summaryChanged();
    if (!ok)
        return;
    if (close) {
        done(Accepted);
        return;
    }
    bSaveOnly->setText(QStringLiteral("Успешно сохранено"));
    fSavedTicks = 0;
    fSavedTimer->start();
}

void TSubdivisionForm::showPage(int page)
{
    pcMain->setCurrentIndex(page);
}

void TSubdivisionForm::focusCardField(CardField field)
{
    pcMain->setCurrentIndex(0);
    // value() returns null for an index out of range, so such a field focuses nothing.
    if (QWidget *w = fCardWidgets.value(int(field)))
        w->setFocus();
}

void TSubdivisionForm::selectCell(GridKind table, int row, int column)
{
    QTableView *view = table == GridKind::Positions ? tPosition : tNameList;
    TGridTableModel *model = table == GridKind::Positions ? fPosModel : fNlModel;
    const QModelIndex i = model->indexOf(row, column);
    // An out-of-range row or column leaves the selection unchanged.
    if (!i.isValid())
        return;
    view->setCurrentIndex(i);
    view->scrollTo(i);
    fSelectedView = view;
    // Chosen while the window is not up yet (the employee found by a search): the table has no
    // height to scroll by, so the row is brought to the middle once the table is shown, with the
    // employee's other rows around it.
    if (!view->isVisible() && !view->property("centerOnShow").toBool()) {
        // The property keeps a second call from installing the filter again before the table is
        // shown.
        view->setProperty("centerOnShow", true);
        view->installEventFilter(this);
    }
}

void TSubdivisionForm::cardReloaded()
{
    // While fFilling is set, the bindCard handlers ignore the changes made by setText and
    // setPlainText.
    fFilling = true;
    for (int i = 0; i < int(CardField::Count); ++i) {
        const QString &text = fEditor->card().text(CardField(i));
        if (auto *e = qobject_cast<QLineEdit *>(fCardWidgets[i]))
            e->setText(text);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(fCardWidgets[i]))
            m->setPlainText(text);
    }
    lSection->setText(fEditor->card().text(CardField::SectionName));
    fFilling = false;
}

void TSubdivisionForm::summaryChanged()
{
    const CardSummary s = fEditor->summary();
    lPosCount->setText(QString::number(s.positions));
    // Up to 12 significant digits without trailing zeros: for example 12.5 shows as "12.5" and 3.0
    // as "3".
    lStaffCount->setText(QString::number(s.staff, 'g', 12));
    lEmplCount->setText(QString::number(s.employees));
    // countRu picks one of the three word forms to suit the number.
    lNameListCount->setText(
        countRu(s.employees, QStringLiteral("работник"), QStringLiteral("работника"), QStringLiteral("работников")) +
        QStringLiteral(" в списке"));
    if (s.errors == 0) {
        lErrCount->setText(QStringLiteral("нет ошибок"));
        lErrCount->setStyleSheet(QStringLiteral("color: blue;"));
    } else {
        lErrCount->setText(QString::number(s.errors));
        lErrCount->setStyleSheet(QStringLiteral("color: red;"));
    }
}

void TSubdivisionForm::saveXlsxClicked()
{
    // The proposed name is built from the card's Num in the user's documents folder; withExtension
    // makes sure the chosen name has the workbook extension, and an empty result means the user
    // cancelled.
    const QString file = OutputName::withExtension(
        fUi.chooseSaveFile(QStringLiteral("Сохранить подразделение в Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           QDir(GetMyDocumentsPath())
                               .filePath(QStringLiteral("Подразделение ") + fEditor->card().text(CardField::Num) +
                                         QStringLiteral(".xlsx"))),
        OutputName::kWorkbook);
    if (file.isEmpty())
        return;
    try {
        ListWorkbook book(file);
        book.addGrids(fEditor->card().text(CardField::Num), fEditor->card().text(CardField::Name),
                      fEditor->card().text(CardField::SectionName), fEditor->positions(), fEditor->nameList());
        // close runs inside the try block, so a failure while writing the file is reported as
        // well.
        book.close();
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Подразделение не сохранено в файл Excel.\n") + e.message());
    }
}
