/*
 * Shows a prepared report one page at a time, and prints or exports it. The constructor lays the
 * whole report out once through a TReportRenderer. After that, page changes, zoom changes and
 * resizes all end in render(), which draws the current page into an image at the effective zoom
 * and syncs the page box and navigation buttons. Printing and export hand the same renderer a
 * QPrinter or a file path under a progress window, and report failures through Ui instead of
 * letting them propagate. showReportPreview and runReport are the entry points, and
 * reportPreviewHook can take the place of the modal run.
 */
#include "gui/reports/reportpreview.h"

#include "app/error.h"
#include "app/outputerror.h"
#include "app/platform.h"
#include "app/settings.h"
#include "app/ui.h"
#include "gui/common/processform.h"
#include "gui/common/toolicons.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Unknown template names fall back to "Отчет". The result serves as the window title, the printed
// document name and the suggested file name.
QString reportTitle(const QString &templateName)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("list"), QStringLiteral("Перечень")},
        {QStringLiteral("nameList"), QStringLiteral("Поименный список")},
        {QStringLiteral("include"), QStringLiteral("Отчет по Перечню")},
        {QStringLiteral("nameListReport"), QStringLiteral("Отчет по поименному списку")},
        {QStringLiteral("findEmpl"), QStringLiteral("Результаты поиска работников")},
        {QStringLiteral("toPens"), QStringLiteral("Уходящие на пенсию")},
        {QStringLiteral("pensionRight"), QStringLiteral("Право на досрочную пенсию")},
        {QStringLiteral("personRight"), QStringLiteral("Стаж и право на пенсию")}};
    return titles.value(templateName, QStringLiteral("Отчет"));
}

QIcon themed(const char *name)
{
    return ToolIcons::themed(QString::fromLatin1(name));
}

// The screen shows a sheet at its real size with this many dots per inch at 100%.
constexpr double kScreenDpi = 96.0;

// The zoom list: the two fits, then these factors, which "+" and "−" step through.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

TReportPreviewForm::TReportPreviewForm(const TReportManager &report, Ui &ui, QWidget *parent)
    : QDialog(parent), fReport(report), fUi(ui)
{
    setObjectName(QStringLiteral("TReportPreviewForm"));
    setWindowTitle(QStringLiteral("Предварительный просмотр: ") + reportTitle(report.templateName));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Pagination happens once, here. The progress window belongs to the caller's parent because
    // this dialog is not shown yet. A SomratError from paginate leaves the constructor, and the
    // scoped progress window is destroyed on the way out.
    fRenderer = std::make_unique<TReportRenderer>(report);
    {
        TProcessForm progress(parent);
        progress.setText(QStringLiteral("Подготовка страниц отчета..."));
        progress.show();
        fRenderer->paginate(&progress);
        progress.hide();
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tb = new QToolBar(this);
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(tb);

    aPrint = tb->addAction(themed("document-print"), QStringLiteral("Печать..."), this,
                           &TReportPreviewForm::printReport);
    aPrint->setShortcut(QKeySequence::Print);
    aPrint->setToolTip(QStringLiteral("Напечатать отчет на принтере (Ctrl+P)"));
    tb->addSeparator();
    aPdf = tb->addAction(themed("document-save-as"), QStringLiteral("PDF..."), this,
                         [this] { exportFile(QStringLiteral("pdf")); });
    aPdf->setToolTip(QStringLiteral("Сохранить отчет в файл PDF"));
    aOdt = tb->addAction(QStringLiteral("ODT..."), this, [this] { exportFile(QStringLiteral("odt")); });
    aOdt->setToolTip(QStringLiteral("Сохранить отчет в файл ODT (открывается текстовыми редакторами)"));
    aHtml = tb->addAction(QStringLiteral("HTML..."), this, [this] { exportFile(QStringLiteral("html")); });
    aHtml->setToolTip(QStringLiteral("Сохранить отчет в файл HTML"));
    tb->addSeparator();

    aFirst = tb->addAction(themed("go-first"), QString(), this, [this] { showPage(0); });
    aFirst->setToolTip(QStringLiteral("Первая страница (Home)"));
    aFirst->setShortcut(Qt::Key_Home);
    aPrev = tb->addAction(themed("go-previous"), QString(), this,
                          [this] { showPage(fPage - 1); });
    aPrev->setToolTip(QStringLiteral("Предыдущая страница (Page Up)"));
    aPrev->setShortcut(Qt::Key_PageUp);
    tb->addWidget(new QLabel(QStringLiteral(" Страница "), tb));
    sePage = new QSpinBox(tb);
    // The spin box keeps a minimum range of 1 even when there are no pages; the label then reads
    // "из 0".
    sePage->setRange(1, std::max(1, fRenderer->pageCount()));
    // Without keyboard tracking, typing "12" does not jump to page 1 first: the value only takes
    // effect on Enter or loss of focus.
    sePage->setKeyboardTracking(false);
    tb->addWidget(sePage);
    lPages = new QLabel(QStringLiteral(" из %1 ").arg(fRenderer->pageCount()), tb);
    tb->addWidget(lPages);
    // The spin box counts from 1, showPage from 0.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    // showPage clamps its argument, so stepping past either end stays on the last or first page.
    aNext = tb->addAction(themed("go-next"), QString(), this, [this] { showPage(fPage + 1); });
    aNext->setToolTip(QStringLiteral("Следующая страница (Page Down)"));
    aNext->setShortcut(Qt::Key_PageDown);
    aLast = tb->addAction(themed("go-last"), QString(), this,
                          [this] { showPage(pageCount() - 1); });
    aLast->setToolTip(QStringLiteral("Последняя страница (End)"));
    aLast->setShortcut(Qt::Key_End);
    // The keys move through the pages wherever the focus is (the page box and the page itself
    // would take them otherwise); the buttons stay pressable when a key has nothing to do.
    for (QAction *a : {aFirst, aPrev, aNext, aLast})
        a->setShortcutContext(Qt::WindowShortcut);
    tb->addSeparator();

    aZoomOut = tb->addAction(QStringLiteral("−"), this, [this] { zoomStep(false); });
    aZoomOut->setToolTip(QStringLiteral("Уменьшить"));
    cbZoom = new QComboBox(tb);
    // Item data encodes the mode: 0 fits the width, -1 fits the whole page, and positive values
    // are factors. Index 1 matches the initial fZoom of -1.
    cbZoom->addItem(QStringLiteral("По ширине"), 0.0);
    cbZoom->addItem(QStringLiteral("Страница целиком"), -1.0);
    for (double z : kZoomSteps)
        cbZoom->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    cbZoom->setCurrentIndex(1);
    tb->addWidget(cbZoom);
    // activated fires only on the user's choice, so the setCurrentIndex call in setZoom does not
    // loop back here.
    connect(cbZoom, &QComboBox::activated, this, [this](int i) { setZoom(cbZoom->itemData(i).toDouble()); });
    aZoomIn = tb->addAction(QStringLiteral("+"), this, [this] { zoomStep(true); });
    aZoomIn->setToolTip(QStringLiteral("Увеличить"));
    tb->addSeparator();
    tb->addAction(QStringLiteral("Закрыть"), this, &QDialog::reject);

    fScroll = new QScrollArea(this);
    fScroll->setAlignment(Qt::AlignCenter);
    fScroll->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget makes the scroll area its owner.
    lPageImage = new QLabel;
    lPageImage->setObjectName(QStringLiteral("lPageImage"));
    fScroll->setWidget(lPageImage);
    layout->addWidget(fScroll, 1);

    // A form is read best large: the preview opens maximised, the whole page in view.
    setWindowState(windowState() | Qt::WindowMaximized);
    render();
}

TReportPreviewForm::~TReportPreviewForm() = default;

int TReportPreviewForm::pageCount() const
{
    return fRenderer->pageCount();
}

void TReportPreviewForm::showPage(int page)
{
    // With no pages the clamp range is 0..0. The early return is skipped while no pixmap exists
    // yet, so the first call always draws.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == fPage && !lPageImage->pixmap().isNull())
        return;
    fPage = page;
    render();
}

// Snapping example: 1.1 is 0.1 from 1.0 and 0.15 from 1.25, so it becomes 1.0. On an exact tie the
// strict < keeps the smaller factor. Zero and negative values pass through unchanged as fit modes.
void TReportPreviewForm::setZoom(double zoom)
{
    // Only the entries of the list: another factor becomes the nearest of them.
    if (zoom > 0) {
        double nearest = kZoomSteps[0];
        for (double z : kZoomSteps)
            if (std::abs(z - zoom) < std::abs(nearest - zoom))
                nearest = z;
        zoom = nearest;
    }
    fZoom = zoom;
    // A value missing from the list makes findData return -1, and the combo then shows its first
    // entry.
    cbZoom->setCurrentIndex(std::max(0, cbZoom->findData(zoom)));
    render();
}

void TReportPreviewForm::zoomStep(bool in)
{
    const double now = effectiveZoom();
    double next = now;
    for (double z : kZoomSteps)
        if (in ? z > now + 1e-6 : z < now - 1e-6) {
            next = z;
            if (in)
                break;
        }
    if (next != now)
        setZoom(next);
}

// The sheet is measured in screen pixels at 100%, and 24 px are kept free around it. Example: A4
// is 8.27 in × 96 ≈ 794 px wide; a 1024 px viewport leaves 1000 px of room, so the width fit is
// about 1.26. Fits never drop below 0.1.
double TReportPreviewForm::effectiveZoom() const
{
    const QSizeF sheet = fRenderer->pageLayout().fullRect(QPageLayout::Inch).size() * kScreenDpi;
    const QSize room = fScroll->viewport()->size() - QSize(24, 24);
    if (fZoom == 0)
        return std::max(0.1, room.width() / sheet.width());
    if (fZoom < 0)
        return std::max(0.1, std::min(room.width() / sheet.width(), room.height() / sheet.height()));
    return fZoom;
}

void TReportPreviewForm::render()
{
    // The image covers the full sheet including its margins, at 96 × zoom dots per inch; A4 at 1.0
    // is about 794×1123 px. With no pages a blank white sheet is shown.
    const double dpi = kScreenDpi * effectiveZoom();
    const QSizeF sheet = fRenderer->pageLayout().fullRect(QPageLayout::Inch).size() * dpi;
    QImage img(sheet.toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (pageCount() > 0)
            fRenderer->drawPage(p, fPage, dpi);
    }
    lPageImage->setPixmap(QPixmap::fromImage(img));
    lPageImage->resize(img.size());
    // Blocked so that setValue does not fire valueChanged and re-enter showPage and render.
    const QSignalBlocker block(sePage);
    sePage->setValue(fPage + 1);
    aFirst->setEnabled(fPage > 0);
    aPrev->setEnabled(fPage > 0);
    aNext->setEnabled(fPage + 1 < pageCount());
    aLast->setEnabled(fPage + 1 < pageCount());
}

// Only the fit modes depend on the window size. The zero-delay timer runs render after the layout
// has given the viewport its new size.
void TReportPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The scroll area takes its new size once the layout has run: fit the page after that.
    if (fZoom <= 0 && lPageImage)
        QTimer::singleShot(0, this, [this] { render(); });
}

// The check runs only where printingNeedsPrinter() asks for it. Full-page mode gives the renderer
// the whole sheet, as laid out. The preset range and the current-page option let printOn tell the
// three choices apart.
void TReportPreviewForm::printReport()
{
    // Without a printer the system's dialog would not open, and the button would seem dead.
    if (printingNeedsPrinter() && QPrinterInfo::availablePrinters().isEmpty()) {
        fUi.warning(QStringLiteral("В системе не установлен ни один принтер. Установите принтер или сохраните "
                                   "отчет в файл кнопкой «PDF...» и напечатайте его потом."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(fRenderer->pageLayout());
    printer.setFullPage(true);
    printer.setDocName(reportTitle(fReport.templateName));
    printer.setFromTo(1, pageCount());
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Печать"));
    dlg.setMinMax(1, std::max(1, pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dlg.exec() == QDialog::Accepted)
        printOn(printer);
}

// Page numbers go to the renderer counted from 1, so the current page is fPage + 1. On failure the
// message is shown and false is returned.
bool TReportPreviewForm::printOn(QPrinter &printer)
{
    TProcessForm progress(this);
    progress.setText(QStringLiteral("Печать отчета..."));
    progress.show();
    try {
        if (printer.printRange() == QPrinter::PageRange)
            fRenderer->print(printer, &progress, printer.fromPage(), printer.toPage());
        else if (printer.printRange() == QPrinter::CurrentPage)
            fRenderer->print(printer, &progress, fPage + 1, fPage + 1);
        else
            fRenderer->print(printer, &progress);
        progress.hide();
        return true;
    } catch (const SomratError &e) {
        progress.hide();
        fUi.error(reportFailureMessage(e.message()));
        return false;
    }
}

QString TReportPreviewForm::suggestedFileName(const QString &extension) const
{
    return reportTitle(fReport.templateName) + QLatin1Char('.') + extension;
}

// OutputError is caught ahead of SomratError so that it gets its own message, even if it is a kind
// of SomratError.
bool TReportPreviewForm::exportTo(const QString &file)
{
    TProcessForm progress(this);
    progress.setText(QStringLiteral("Сохранение отчета в файл ") + QFileInfo(file).fileName() +
                     QStringLiteral("..."));
    progress.show();
    try {
        fRenderer->write(file, &progress);
        progress.hide();
        return true;
    } catch (const OutputError &e) {
        progress.hide();
        fUi.error(reportOutputFailureMessage(e));
        return false;
    } catch (const SomratError &e) {
        progress.hide();
        fUi.error(reportFailureMessage(e.message()));
        return false;
    }
}

void TReportPreviewForm::exportFile(const QString &extension)
{
    static const QHash<QString, QString> filters{{QStringLiteral("pdf"), QStringLiteral("Документ PDF (*.pdf)")},
                                                 {QStringLiteral("odt"), QStringLiteral("Документ ODT (*.odt)")},
                                                 {QStringLiteral("html"), QStringLiteral("Страница HTML (*.html)")}};
    // The dialog starts in the folder a file of this kind was last saved to.
    const QString folder = Settings::getExportFolder(extension);
    // A remembered folder is used only while it still exists; otherwise the bare name is offered
    // and the dialog picks its own starting folder.
    const QString suggested = folder.isEmpty() || !QFileInfo(folder).isDir()
                                  ? suggestedFileName(extension)
                                  : QDir(folder).filePath(suggestedFileName(extension));
    QString file = fUi.chooseSaveFile(QStringLiteral("Сохранение отчета в файл ") + extension.toUpper(),
                                      filters.value(extension), suggested);
    if (file.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, before the export runs, so it is kept
    // even if writing fails.
    Settings::setExportFolder(extension, QFileInfo(file).absolutePath());
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A missing or different suffix gets the extension appended, e.g. "отчет.txt" saved as PDF
    // becomes "отчет.txt.pdf". For HTML, ".htm" is accepted as it is.
    if (suffix != extension && !(extension == QLatin1String("html") && suffix == QLatin1String("htm")))
        file += QLatin1Char('.') + extension;
    if (exportTo(file))
        fUi.information(QStringLiteral("Отчет сохранен в файл ") + file);
}

// Only construction, meaning the layout, can fail here. The form lives in a unique_ptr and is
// destroyed on return, whether it ran modally or was handed to the hook.
bool showReportPreview(QWidget *parent, Ui &ui, const TReportManager &report)
{
    std::unique_ptr<TReportPreviewForm> form;
    try {
        form = std::make_unique<TReportPreviewForm>(report, ui, parent);
    } catch (const SomratError &e) {
        ui.error(reportFailureMessage(e.message()));
        return false;
    }
    if (reportPreviewHook)
        reportPreviewHook(*form);
    else
        form->exec();
    return true;
}

// Each call builds a fresh manager. The progress window belongs to the try block, so it is gone
// before the preview opens; a SomratError thrown by prepare is shown and yields false.
bool runReport(QWidget *parent, Ui &ui, const std::function<void(TReportManager &, Progress &)> &prepare)
{
    TReportManager report;
    try {
        TProcessForm progress(parent);
        prepare(report, progress);
    } catch (const SomratError &e) {
        ui.error(reportFailureMessage(e.message()));
        return false;
    }
    return showReportPreview(parent, ui, report);
}
