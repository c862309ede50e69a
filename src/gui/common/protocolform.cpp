/*
 * A protocol dialog that lists the lines an operation reports, colours each line by its kind, and
 * saves the lines to a text file or a workbook. Each line goes first into fModel, which holds the
 * lines and the hidden-warnings state. The list widget is only a view: showLines rebuilds it from
 * the model, or single items are appended to it. addLine limits its scrolling and repainting
 * through refreshSoon, while addLines repaints once per batch. Closing and saving are enabled or
 * disabled together, and reject ignores Escape while closing is disabled.
 */
#include "gui/common/protocolform.h"
#include "gui/common/fileviewer.h"

#include "app/error.h"
#include "app/helpers.h"
#include "app/outputname.h"
#include "app/ui.h"
#include "formats/tables/tableworkbook.h"

#include "gui/common/windowmemory.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The Settings key under which WindowMemory keeps this dialog's size, or its maximised state,
// between runs.
const QString kSizeKey = QStringLiteral("protocol");
} // namespace

// A dialog frame that may be resized and maximised but has no close button: the window is left
// with "Закрыть", which a running operation keeps disabled until it ends. Its size is kept for the
// next run.
TNameLoadProcess::TNameLoadProcess(Ui &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint),
      fUi(ui)
{
    setObjectName(QStringLiteral("TNameLoadProcess"));
    setWindowTitle(QStringLiteral("Протокол"));
    setSizeGripEnabled(true);
    setMinimumSize(420, 260);
    resize(760, 520);
    // This runs after the default resize so that a remembered size replaces 760x520, and after
    // setMinimumSize because restoreSize raises the stored size to the minimum.
    WindowMemory::restoreSize(this, kSizeKey);
    auto *layout = new QVBoxLayout(this);
    lTitle = new QLabel(QStringLiteral("Загрузка поименного списка"), this);
    lTitle->setWordWrap(true);
    QFont f = lTitle->font();
    f.setBold(true);
    lTitle->setFont(f);
    listTxt = new QListWidget(this);
    // Lines are selected like text (Shift, Ctrl, Ctrl+A) and copied with Ctrl+C or the menu; a long
    // line is shown whole, scrolled to sideways, and in full as the hint of its line.
    listTxt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each row is one line of text, so uniform sizes spare the list from measuring every item,
    // which matters with thousands of lines.
    listTxt->setUniformItemSizes(true);
    listTxt->setTextElideMode(Qt::ElideNone);
    listTxt->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    listTxt->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QStringLiteral("Копировать"), listTxt);
    copy->setShortcut(QKeySequence::Copy);
    // With a widget context, Ctrl+C and Ctrl+A act only while the list has focus, not everywhere
    // in the dialog.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TNameLoadProcess::copySelected);
    auto *all = new QAction(QStringLiteral("Выделить все"), listTxt);
    all->setShortcut(QKeySequence::SelectAll);
    all->setShortcutContext(Qt::WidgetShortcut);
    connect(all, &QAction::triggered, listTxt, &QListWidget::selectAll);
    listTxt->addAction(copy);
    listTxt->addAction(all);
    layout->addWidget(lTitle);
    layout->addWidget(listTxt, 1);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Скрыть предупреждения"), this);
    // Stays hidden until a caller shows it through setWarningsButtonVisible.
    Button1->setVisible(false);
    bSave = new QPushButton(QStringLiteral("Сохранить протокол загрузки..."), this);
    bSave->setToolTip(QStringLiteral("Сохранить протокол загрузки поименного списка в текстовый файл"));
    bSaveXlsx = new QPushButton(QStringLiteral("В Excel..."), this);
    bSaveXlsx->setObjectName(QStringLiteral("bSaveXlsx"));
    bSaveXlsx->setToolTip(QStringLiteral("Сохранить протокол в файл Excel"));
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(bSaveXlsx);
    buttons->addWidget(bSave);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    connect(bClose, &QPushButton::clicked, this, &TNameLoadProcess::bCloseClick);
    connect(bSave, &QPushButton::clicked, this, &TNameLoadProcess::bSaveClick);
    connect(bSaveXlsx, &QPushButton::clicked, this, &TNameLoadProcess::bSaveXlsxClick);
    connect(Button1, &QPushButton::clicked, this, &TNameLoadProcess::Button1Click);
}

QColor TNameLoadProcess::lineColor(const QString &line)
{
    // ProtocolModel decides the kind from the line's text alone. Headings, and any other kind, get
    // the invalid colour below, which appendItem and addLines treat as the default colour.
    switch (ProtocolModel::kindOf(line)) {
    case ProtocolModel::Warning: return QColor(Qt::blue);
    case ProtocolModel::Error: return QColor(Qt::red);
    case ProtocolModel::Heading: break;
    }
    return QColor();
}

void TNameLoadProcess::clearLines()
{
    fModel.clear();
    // Model and view are cleared together, so the list never shows lines the model no longer
    // holds.
    Button1->setText(QStringLiteral("Скрыть предупреждения"));
    listTxt->clear();
}

void TNameLoadProcess::setTitle(const QString &text, const QColor &color)
{
    lTitle->setText(text);
    QPalette p = lTitle->palette();
    // An invalid colour means the dialog's own text colour, so a red title set by one operation is
    // reset by the next one that passes no colour.
    p.setColor(QPalette::WindowText, color.isValid() ? color : palette().color(QPalette::WindowText));
    lTitle->setPalette(p);
}

void TNameLoadProcess::setSaveButton(const QString &text, const QString &hint)
{
    bSave->setText(text);
    bSave->setToolTip(hint);
}

void TNameLoadProcess::appendItem(const QString &line)
{
    // Giving listTxt as the parent appends the item at the end and gives the list ownership of it.
    auto *item = new QListWidgetItem(line, listTxt);
    item->setToolTip(line);
    const QColor c = lineColor(line);
    if (c.isValid())
        item->setForeground(c);
}

QString TNameLoadProcess::selectedText() const
{
    // In the order shown, not in the order of clicking.
    QList<int> rows;
    for (const QListWidgetItem *item : listTxt->selectedItems())
        rows << listTxt->row(item);
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int r : rows)
        lines << listTxt->item(r)->text();
    return lines.join(QLatin1Char('\n'));
}

void TNameLoadProcess::copySelected()
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was instead of clearing it.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TNameLoadProcess::hideEvent(QHideEvent *e)
{
    // Saved on every hide, whether through Close or Escape, so the next show opens at the last
    // size.
    WindowMemory::rememberSize(this, kSizeKey);
    QDialog::hideEvent(e);
}

void TNameLoadProcess::showLines()
{
    // The view is rebuilt from the model, and the button text follows the same hidden-warnings
    // state.
    listTxt->clear();
    for (const QString &l : fModel.lines())
        appendItem(l);
    Button1->setText(fModel.warningsHidden() ? QStringLiteral("Показать предупреждения")
                                             : QStringLiteral("Скрыть предупреждения"));
}

void TNameLoadProcess::addLine(const QString &line)
{
    // The state is read before the line is added. If warnings were hidden, the list is rebuilt
    // from the model, which decides whether the new line shows; otherwise the line is simply
    // appended.
    const bool wasHidden = fModel.warningsHidden();
    fModel.addLine(line);
    if (wasHidden)
        showLines();
    else
        appendItem(line);
    refreshSoon();
}

void TNameLoadProcess::refreshSoon()
{
    // The first call, or a call 100 ms or more after the last refresh, refreshes at once. Example:
    // lines arriving at 0, 30 and 60 ms refresh at 0 ms and then once more from the timer, when
    // the event loop next runs.
    if (!fRefreshed.isValid() || fRefreshed.elapsed() >= 100) {
        refreshNow();
        return;
    }
    // Only one timer is pending at a time; later lines in the same burst are shown by that one
    // refresh.
    if (fRefreshQueued)
        return;
    fRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before refreshing, so a line added after this point can queue a new
        // timer.
        fRefreshQueued = false;
        refreshNow();
    });
}

void TNameLoadProcess::refreshNow()
{
    listTxt->scrollToBottom();
    if (isVisible())
        listTxt->repaint();
    // Restarted after every refresh, whether immediate or queued, so the 100 ms window counts from
    // the last paint.
    fRefreshed.restart();
}

void TNameLoadProcess::addLines(const QStringList &lines)
{
    // An empty batch changes nothing and does not repaint.
    if (lines.isEmpty())
        return;
    const bool wasHidden = fModel.warningsHidden();
    for (const QString &l : lines)
        fModel.addLine(l);
    if (wasHidden) {
        showLines();
    } else {
        // One insertion for the whole batch; item by item the list slows down as it grows.
        const int first = listTxt->count();
        listTxt->addItems(lines);
        for (int i = 0; i < lines.size(); ++i) {
            QListWidgetItem *item = listTxt->item(first + i);
            item->setToolTip(lines[i]);
            // The same tooltip and colour that appendItem gives a single line.
            if (const QColor c = lineColor(lines[i]); c.isValid())
                item->setForeground(c);
        }
    }
    // There is no throttling here: the whole batch already costs only one repaint.
    listTxt->scrollToBottom();
    if (isVisible())
        listTxt->repaint();
}

void TNameLoadProcess::setButtonsEnabled(bool enabled)
{
    // ProtocolRun calls this with false when it is created and with true when it is destroyed.
    bClose->setEnabled(enabled);
    bSave->setEnabled(enabled);
    bSaveXlsx->setEnabled(enabled);
}

void TNameLoadProcess::setWarningsButtonVisible(bool visible)
{
    Button1->setVisible(visible);
}

void TNameLoadProcess::bCloseClick()
{
    // accept() hides the dialog, so hideEvent remembers its size.
    accept();
}

void TNameLoadProcess::reject()
{
    // While a run has disabled Close, Escape does nothing.
    if (bClose->isEnabled())
        QDialog::reject();
}

void TNameLoadProcess::Button1Click()
{
    // The model flips its hidden-warnings state, and the list is rebuilt to match.
    fModel.toggleWarnings();
    showLines();
}

void TNameLoadProcess::bSaveClick()
{
    QString file = fUi.chooseSaveFile(QStringLiteral("Сохранение протокола загрузки поименного списка"),
                                      QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"),
                                      QDir(GetMyDocumentsPath()).filePath(QStringLiteral("протокол.txt")));
    if (file.isEmpty())
        return;
    // A name typed without an extension gets .txt: "отчёт" becomes "отчёт.txt", while "отчёт.log"
    // stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    // On failure, the path is reported with the platform's separators and the command ends there.
    if (!fModel.save(file)) {
        fUi.error(QStringLiteral("Не удалось сохранить протокол в файл ") + QDir::toNativeSeparators(file));
        return;
    }
    // Cancel only closes the message; OK opens the saved file in the system's viewer.
    if (fUi.informOkCancel(QStringLiteral("Сохранено успешно в файл \n\r") + QDir::toNativeSeparators(file) +
                           QStringLiteral("\n") + QStringLiteral("\r") +
                           QStringLiteral("Хотите просмотреть этот файл?")))
        showWithSystemViewer(fUi, file);
}

void TNameLoadProcess::bSaveXlsxClick()
{
    // The chosen name goes through OutputName::withExtension with the workbook kind. An empty
    // result, checked below, ends the command without writing anything.
    const QString file = OutputName::withExtension(
        fUi.chooseSaveFile(QStringLiteral("Сохранение протокола в файл Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           QStringLiteral("Протокол.xlsx")),
        OutputName::kWorkbook);
    if (file.isEmpty())
        return;
    try {
        // A SomratError raised while writing is shown as an error message instead of leaving the
        // slot.
        writeProtocolWorkbook(file, fModel.lines());
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}
