/*
 * Supplies the grid's cell editors and their look: a filtered text line, a drop-down list that
 * Escape can cancel, and a list of check-marked classes. isChoiceCell and comboItems use the
 * editor's cell rules to decide which cells get a list and what it offers. createEditor builds the
 * matching widget, and setEditorData and setModelData move text between it and the
 * TGridTableModel. The current choice cell is painted as a closed drop-down, a click on its arrow
 * opens the list, and Enter commits, closes the editor and is passed on to the view.
 */
#include "gui/common/editordelegate.h"

#include "app/datetext.h"
#include "db/subdivstore.h"
#include "editor/classifiers.h"
#include "gui/common/gridtablemodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

// A text cell editor whose typing goes through the editor's key filter.
class FilteredLineEdit : public QLineEdit {
public:
    // Each editor is bound to one cell, so the filter knows the grid kind, row and column it types
    // into.
    FilteredLineEdit(TSubdivisionEditor &ed, GridKind kind, int row, int column, QWidget *parent)
        : QLineEdit(parent), fEd(ed), fKind(kind), fRow(row), fColumn(column)
    {
        setFrame(false);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Backspace and Enter become the characters '\b' and '\r' for the filter. Keys without a
        // printable character, such as the arrows or Home, skip the filter and act as in any line
        // edit.
        QChar key;
        if (e->key() == Qt::Key_Backspace)
            key = QLatin1Char('\b');
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            key = QLatin1Char('\r');
        else if (!e->text().isEmpty() && e->text().at(0).isPrint())
            key = e->text().at(0);
        if (key.isNull()) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        // The selected text is replaced by the key, so it does not count as typed already.
        QString current = text();
        if (hasSelectedText())
            current.remove(selectionStart(), selectedText().size());
        // filterKey gets the key and the text it would change; when it returns no value, the key
        // is swallowed.
        const auto accepted = fEd.cells().filterKey(fKind, fRow, fColumn, key, current);
        if (!accepted) {
            e->accept();
            return;
        }
        // A different printable answer is inserted instead of the key. When the answer equals the
        // key, or the key was Backspace or Enter, the line edit handles the original event.
        if (*accepted != key && key.isPrint()) {
            insert(QString(*accepted));
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    TSubdivisionEditor &fEd;
    GridKind fKind;
    int fRow, fColumn;
};

// A drop-down cell editor. Escape in its open list closes the list and leaves the choice as it
// was when the list opened; a list opened from the table (Alt+Down, F4) then closes the cell too,
// so the table has the keyboard again.
class ChoiceCombo : public QComboBox {
public:
    explicit ChoiceCombo(QWidget *parent) : QComboBox(parent) {}
    // Run when Escape closed a list that the table opened.
    std::function<void()> onCancelled;
    // Marks the list as opened from the table, which makes Escape close the cell too; a list
    // opened by the control's own arrow leaves the cell open.
    void openFromTable()
    {
        fFromTable = true;
        showPopup();
    }
    void showPopup() override
    {
        // The choice is remembered before the list opens. The filter goes on the list's view,
        // which receives the keys while the list is open.
        rememberChoice();
        QComboBox::showPopup();
        view()->installEventFilter(this);
    }

protected:
    virtual void rememberChoice()
    {
        fBeforeText = currentText();
        fBeforeIndex = currentIndex();
    }
    virtual void restoreChoice()
    {
        // An editable list gets its typed text back, selected so that the next key replaces it; a
        // fixed list gets its index back.
        if (isEditable()) {
            setEditText(fBeforeText);
            lineEdit()->selectAll();
        } else {
            setCurrentIndex(fBeforeIndex);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == view() && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            hidePopup();
            restoreChoice();
            if (fFromTable && onCancelled)
                QTimer::singleShot(0, this, onCancelled);
            // Cleared on every Escape, so a later list opened by the mouse does not close the
            // cell.
            fFromTable = false;
            return true;
        }
        return QComboBox::eventFilter(watched, event);
    }

private:
    bool fFromTable = false;
    QString fBeforeText;
    int fBeforeIndex = -1;
};

// The class selector: a list of classes with a check mark each; the line shows the ticked ones.
class ClassSelector : public ChoiceCombo {
public:
    explicit ClassSelector(QWidget *parent) : ChoiceCombo(parent)
    {
        // Editable only so that the line can show the ticked names, which match no single item;
        // read-only so that nothing can be typed there.
        setEditable(true);
        lineEdit()->setReadOnly(true);
        setModel(&fModel);
        // Mouse releases land on the view's viewport, not on the view itself, hence the filter
        // there.
        view()->viewport()->installEventFilter(this);
    }
    void setClasses(const QStringList &items, const QList<bool> &flags)
    {
        fModel.clear();
        for (qsizetype i = 0; i < items.size(); ++i) {
            auto *it = new QStandardItem(items[i]);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // flags.value(i) is false past the end of flags, so a shorter or empty flags list
            // leaves the remaining classes unticked.
            it->setCheckState(flags.value(i) ? Qt::Checked : Qt::Unchecked);
            fModel.appendRow(it);
        }
        showTicked();
    }
    QStringList items() const
    {
        QStringList r;
        for (int i = 0; i < fModel.rowCount(); ++i)
            r << fModel.item(i)->text();
        return r;
    }
    QList<bool> flags() const
    {
        QList<bool> r;
        for (int i = 0; i < fModel.rowCount(); ++i)
            r << (fModel.item(i)->checkState() == Qt::Checked);
        return r;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A click toggles the item and keeps the list open.
        if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            // Every release on the viewport is consumed, even one between items, so the combo
            // never treats it as picking an entry.
            const QModelIndex i = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (QStandardItem *it = fModel.itemFromIndex(i)) {
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                showTicked();
            }
            return true;
        }
        return ChoiceCombo::eventFilter(watched, event);
    }
    // Escape restores the ticks as they were when the list opened, not just the line of text.
    void rememberChoice() override { fBeforeFlags = flags(); }
    void restoreChoice() override
    {
        for (int i = 0; i < fModel.rowCount(); ++i)
            fModel.item(i)->setCheckState(fBeforeFlags.value(i) ? Qt::Checked : Qt::Unchecked);
        showTicked();
    }

private:
    QList<bool> fBeforeFlags;
    void showTicked()
    {
        QStringList t;
        for (int i = 0; i < fModel.rowCount(); ++i)
            if (fModel.item(i)->checkState() == Qt::Checked)
                t << fModel.item(i)->text();
        // For example, with the second and third of three classes ticked, the line reads their two
        // names joined by "; "; with none ticked it is empty.
        setEditText(t.join(QStringLiteral("; ")));
    }
    QStandardItemModel fModel;
};

} // namespace

bool TEditorDelegate::isDateColumn(GridKind kind, int column)
{
    // Positions has its own date columns; every other grid kind is checked against the name-list
    // columns.
    if (kind == GridKind::Positions)
        return column == PosCol::BegDate || column == PosCol::EndDate || column == PosCol::AttDate ||
               column == PosCol::SpecDate;
    return column == NlCol::PensionDate || column == NlCol::BirthDate || column == NlCol::BegDate ||
           column == NlCol::EndDate;
}

namespace {
// The additional tariff is either the mark or nothing: it is chosen, not typed.
bool isTariffColumn(GridKind kind, int column)
{
    return column == (kind == GridKind::Positions ? int(PosCol::DopTariff) : int(NlCol::DopTariff));
}
} // namespace

bool TEditorDelegate::isChoiceCell(TSubdivisionEditor &ed, GridKind kind, int row, int column)
{
    // A cell that the rules make read-only is never a choice cell, whatever its column.
    if (!ed.cells().isCellEditable(kind, row, column))
        return false;
    if (isTariffColumn(kind, column))
        return true;
    if (kind == GridKind::Positions) {
        switch (column) {
        // Job names are offered by list code, so without a code in List12 the cell is typed
        // instead.
        case PosCol::Okpdtr: return !ed.positions().cell(row, PosCol::List12).isEmpty();
        case PosCol::Basis1:
        case PosCol::Basis2:
        case PosCol::Basis3:
        case PosCol::UtClass:
        case PosCol::TerrCond:
        case PosCol::ChangeType: return true;
        // The list code is chosen from a list unless the row's bases leave it free to type.
        case PosCol::List12: return TCellRules::listCodeChoice(ed.cells().rowBases(kind, row)) != ListCodeChoice::Free;
        default: return false;
        }
    }
    switch (column) {
    case NlCol::Post:
    case NlCol::PostStaff:
    case NlCol::Basis1:
    case NlCol::Basis2:
    case NlCol::Basis3:
    case NlCol::UtClass:
    case NlCol::TerrCond:
    case NlCol::Stag: return true;
    case NlCol::List12: return TCellRules::listCodeChoice(ed.cells().rowBases(kind, row)) != ListCodeChoice::Free;
    default: return false;
    }
}

std::optional<QStringList> TEditorDelegate::comboItems(TSubdivisionEditor &ed, GridKind kind, int row, int column)
{
    const EditorClassifiers &c = ed.classifiers();
    if (isTariffColumn(kind, column)) {
        // A value the program marked ("ДТ*", "*") stays on offer as it is.
        QStringList items{QString(), c.tariffMark()};
        // For example, a stored value that is neither empty nor the mark becomes a third entry, so
        // opening the list does not lose it.
        const QString current = ed.grid(kind).cell(row, column);
        if (!items.contains(current))
            items << current;
        return items;
    }
    if (kind == GridKind::Positions) {
        switch (column) {
        // Matches isChoiceCell: no code means no list, and the cell gets a text editor.
        case PosCol::Okpdtr: {
            const QString code = ed.positions().cell(row, PosCol::List12);
            if (code.isEmpty())
                return std::nullopt;
            return SubdivStore::okpdtrNames(code);
        }
        case PosCol::Basis1:
        case PosCol::Basis2:
        case PosCol::Basis3: return c.bases;
        case PosCol::List12: {
            if (TCellRules::listCodeChoice(ed.cells().rowBases(kind, row)) == ListCodeChoice::Free)
                return std::nullopt;
            return ed.cells().listCodesFor(kind, row);
        }
        case PosCol::TerrCond: return ed.cells().terrCondItems();
        case PosCol::ChangeType: return c.changeTypes;
        // Positions' UtClass falls through to here; createEditor gives that column its class
        // selector before comboItems is asked.
        default: return std::nullopt;
        }
    }
    switch (column) {
    case NlCol::Post:
    case NlCol::PostStaff: return ed.staffSchedule().getPostList();
    case NlCol::Basis1:
    case NlCol::Basis2:
    case NlCol::Basis3: return ed.cells().nameListBasisItems();
    case NlCol::List12:
        if (TCellRules::listCodeChoice(ed.cells().rowBases(kind, row)) == ListCodeChoice::Free)
            return std::nullopt;
        return ed.cells().listCodesFor(kind, row);
    // The name list takes its class items from the editor, row by row.
    case NlCol::UtClass: return ed.nameListClassItems(row);
    case NlCol::TerrCond: return ed.cells().terrCondItems();
    case NlCol::Stag: return ed.cells().stagItems();
    default: return std::nullopt;
    }
}

std::function<void()> TEditorDelegate::closeOnCancel(QWidget *editor) const
{
    // closeEditor is a signal and so not const; the cast lets the const createEditor hand out a
    // lambda that emits it.
    auto *self = const_cast<TEditorDelegate *>(this);
    return [self, editor] {
        // The editor lies in the view's viewport; the view takes the keyboard back.
        QWidget *viewport = editor->parentWidget();
        QWidget *view = viewport ? viewport->parentWidget() : nullptr;
        // No commitData is emitted before this, so the cell keeps the value it had in the model.
        emit self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        if (view)
            view->setFocus();
    };
}

bool TEditorDelegate::openChoiceList(QAbstractItemView *view, const QModelIndex &index)
{
    const TGridTableModel *m = qobject_cast<const TGridTableModel *>(index.model());
    // Only choice cells of a TGridTableModel qualify; other cells and models return false without
    // starting an edit.
    if (!view || !m || !isChoiceCell(m->editor(), m->kind(), TGridTableModel::gridRow(index), index.column()))
        return false;
    // edit() creates the editor first, and indexWidget then hands it back. A text editor fails the
    // cast, so no list is opened.
    view->edit(index);
    auto *combo = dynamic_cast<ChoiceCombo *>(view->indexWidget(index));
    if (!combo)
        return false;
    combo->openFromTable();
    return true;
}

QWidget *TEditorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *model = qobject_cast<const TGridTableModel *>(index.model());
    if (!model)
        return nullptr;
    TSubdivisionEditor &ed = model->editor();
    const GridKind kind = model->kind();
    const int row = TGridTableModel::gridRow(index);
    const int column = index.column();
    // Returning no widget keeps a read-only cell out of edit mode.
    if (!ed.cells().isCellEditable(kind, row, column))
        return nullptr;
    if (kind == GridKind::Positions && column == PosCol::UtClass) {
        auto *sel = new ClassSelector(parent);
        sel->onCancelled = closeOnCancel(sel);
        const QStringList items = ed.utClassChoices(row);
        // A row without data gets an empty flags list, so every class starts unticked.
        sel->setClasses(items, ed.positions().data(row) ? ed.positions().data(row)->SelectedUT : QList<bool>());
        return sel;
    }
    if (const auto items = comboItems(ed, kind, row, column)) {
        auto *cb = new ChoiceCombo(parent);
        // The first letters typed choose an entry: in the line of an editable list by completion,
        // in a list of fixed values by its own search.
        cb->setEditable(!isTariffColumn(kind, column));
        // NoInsert keeps typed text out of the list; the text reaches the cell through
        // setModelData as the current text.
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->onCancelled = closeOnCancel(cb);
        cb->addItems(*items);
        cb->setMaxVisibleItems(20);
        // The control stays within its cell; its list is as wide as its longest entry.
        int wide = 0;
        for (const QString &item : *items)
            wide = qMax(wide, cb->fontMetrics().horizontalAdvance(item));
        // For example, a longest entry 250 pixels wide gives a list 290 wide; a longest entry of
        // 700 is capped at 600.
        cb->view()->setMinimumWidth(qMin(wide + 40, 600));
        const bool basis = (kind == GridKind::Positions && column >= PosCol::Basis1 && column <= PosCol::Basis3) ||
                           (kind == GridKind::NameList && column >= NlCol::Basis1 && column <= NlCol::Basis3);
        if (basis)
            connect(cb, &QComboBox::editTextChanged, cb, [cb](const QString &t) {
                if (t != t.toUpper())
                    cb->setEditText(t.toUpper());
            });
        return cb;
    }
    auto *le = new FilteredLineEdit(ed, kind, row, column, parent);
    // The digits of the masks are optional: an empty date or number is a value the cell may take,
    // and an editor holding the empty mask (or a part of a date, which the checks then name) must
    // let Tab and Enter leave it.
    if (isDateColumn(kind, column))
        le->setInputMask(QStringLiteral("00.00.0000;_"));
    else if (kind == GridKind::NameList && column == NlCol::Snils)
        le->setInputMask(QStringLiteral("000-000-000 00;_"));
    return le;
}

void TEditorDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // The class selector was filled from the row's data in createEditor and has no single text to
    // set.
    if (dynamic_cast<ClassSelector *>(editor))
        return;
    if (auto *cb = qobject_cast<QComboBox *>(editor); cb && !cb->isEditable()) {
        // A value that is not in a fixed list makes findText return -1, which leaves the control
        // with no current entry.
        cb->setCurrentIndex(cb->findText(text));
        return;
    }
    if (auto *cb = qobject_cast<QComboBox *>(editor)) {
        cb->setEditText(text);
        // As in a text cell, typing over a filled cell replaces its value rather than extending it.
        if (QLineEdit *le = cb->lineEdit())
            le->selectAll();
        return;
    }
    if (auto *le = qobject_cast<QLineEdit *>(editor)) {
        le->setText(text);
        // Typing replaces the whole text, from the first position of a mask.
        le->selectAll();
    }
}

void TEditorDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *m = qobject_cast<TGridTableModel *>(model);
    if (!m)
        return;
    if (auto *sel = dynamic_cast<ClassSelector *>(editor)) {
        // The ticks and their class names go to the editor as a pair of lists rather than through
        // setData.
        m->editor().setUtClassSelection(TGridTableModel::gridRow(index), sel->items(), sel->flags());
        return;
    }
    QString text;
    if (auto *cb = qobject_cast<QComboBox *>(editor))
        text = cb->currentText();
    else if (auto *le = qobject_cast<QLineEdit *>(editor))
        text = le->text();
    // When DateText::isEmpty finds no date typed, the cell gets an empty string rather than the
    // editor's text.
    if (isDateColumn(m->kind(), index.column()) && DateText::isEmpty(text))
        text.clear();
    // The test strips the dashes and spaces from text itself. An editor with no digits therefore
    // stores an empty value, while a filled number takes the editor's full text back, separators
    // included, in the else branch.
    if (m->kind() == GridKind::NameList && index.column() == NlCol::Snils &&
        text.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).isEmpty())
        text.clear();
    else if (auto *le = qobject_cast<QLineEdit *>(editor);
             le && index.column() == NlCol::Snils && m->kind() == GridKind::NameList)
        text = le->text();
    m->setData(index, text, Qt::EditRole);
}

void TEditorDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    // A drop-down control lies over its cell one pixel inset, never over the next column.
    QRect r = option.rect;
    if (qobject_cast<QComboBox *>(editor))
        r = r.adjusted(1, 1, -1, -1);
    editor->setGeometry(r);
}

namespace {
// The drop-down look of a choice cell: the cell one pixel inset.
QStyleOptionComboBox choiceOption(const QStyleOptionViewItem &option, const QString &text)
{
    QStyleOptionComboBox cb;
    // The same option drives the painting and the arrow hit test in editorEvent, so the clickable
    // area is exactly the drawn arrow.
    cb.rect = option.rect.adjusted(1, 1, -1, -1);
    cb.state = QStyle::State_Enabled | QStyle::State_Active;
    cb.palette = option.palette;
    cb.fontMetrics = option.fontMetrics;
    cb.direction = option.direction;
    cb.currentText = text;
    cb.editable = false;
    cb.frame = true;
    return cb;
}

const TGridTableModel *gridModel(const QModelIndex &index)
{
    return qobject_cast<const TGridTableModel *>(index.model());
}

bool isCurrentChoice(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const TGridTableModel *m = gridModel(index);
    // Only the view's current cell is drawn and clicked as a drop-down; other choice cells look
    // like plain text.
    if (!view || !m || view->currentIndex() != index)
        return false;
    return TEditorDelegate::isChoiceCell(m->editor(), m->kind(), TGridTableModel::gridRow(index), index.column());
}
} // namespace

void TEditorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isCurrentChoice(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *w = option.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    // The cell's own background (selection) under the control.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    // The label is the cell's display text, which the style draws inside the combo after the frame
    // and the arrow.
    const QStyleOptionComboBox cb = choiceOption(option, index.data(Qt::DisplayRole).toString());
    style->drawComplexControl(QStyle::CC_ComboBox, &cb, painter, w);
    style->drawControl(QStyle::CE_ComboBoxLabel, &cb, painter, w);
}

bool TEditorDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Only a left-button release on the arrow of the current choice cell opens its list. Releases
    // elsewhere go to the default handling, which may start an ordinary edit.
    if (event->type() == QEvent::MouseButtonRelease && isCurrentChoice(option, index)) {
        auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget));
        const QStyleOptionComboBox cb = choiceOption(option, QString());
        QStyle *style = view ? view->style() : QApplication::style();
        const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &cb, QStyle::SC_ComboBoxArrow, view);
        const auto *me = static_cast<QMouseEvent *>(event);
        if (view && me->button() == Qt::LeftButton && arrow.contains(me->position().toPoint())) {
            openChoiceList(view, index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool TEditorDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const auto mods = static_cast<QKeyEvent *>(event)->modifiers();
        auto *combo = qobject_cast<QComboBox *>(editor);
        // With the list open, Enter picks the highlighted entry as usual; Alt+Enter also passes
        // through.
        const bool popupOpen = combo && combo->view() && combo->view()->isVisible();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !popupOpen && !(mods & Qt::AltModifier)) {
            // The view is the viewport's parent; once the editor is closed, Enter there moves on.
            QWidget *viewport = editor->parentWidget();
            QWidget *view = viewport ? viewport->parentWidget() : nullptr;
            // The data is committed before the close, while the editor still holds the typed
            // value.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (view) {
                // A new Enter without modifiers, sent to the view after the editor has closed,
                // lets the view handle it as if it had been typed on the cell.
                QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(view, &enter);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool TEditorDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip || !index.isValid() || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    // A tooltip appears only for clipped text. For example, with a text rect 100 wide and a margin
    // of 3, text wider than 94 pixels shows its full value as a tooltip.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QString text = opt.text;
    if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > textRect.width() - 2 * margin) {
        QToolTip::showText(event->globalPos(), text, view, option.rect);
        return true;
    }
    // Text that fits hides any tooltip still showing, such as one from a neighbouring clipped
    // cell.
    QToolTip::hideText();
    return false;
}
