// The four print commands of the main window show their report in the preview, again after it is
// closed; the preview exports and prints to PDF; a missing template is reported.

#include "app/session.h"
#include "app/settings.h"
#include "app/ui.h"
#include "clirun.h"
#include "db/database.h"
#include "db/liststore.h"
#include "gui/main/mainform.h"
#include "gui/reports/reportpreview.h"
#include "platformtest.h"
#include "storedlists.h"
#include "systemdialog.h"
#include "testhome.h"
#include "testmain.h"
#include "windowcontrols.h"

#include <QPrinterInfo>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
// Runs pdftotext in layout mode, writing to stdout ("-"), and returns its output decoded by
// consoleText. It waits up to 60 s, and if the program does not start, the output read is empty.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return consoleText(p.readAllStandardOutput());
}
} // namespace

// Each test sets reportPreviewHook, which receives the preview form a print command builds, so the
// checks run on that form while it exists.
class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printCommands();
    void exportAndPrint();
    void printDialog();
    void missingTemplate();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
    ScriptedUi ui;
};

// Each test gets a fresh home and database, and a fresh ui so that texts from earlier tests are
// not counted. CurrentListId = -1 leaves no list current until makeCurrent.
void TestReportPreview::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    ui = ScriptedUi();
    CurrentListId = -1;
}

void TestReportPreview::cleanup()
{
    // The hook is cleared first because its lambda captures locals of the finished test; the
    // database module is released before the home it was opened in.
    reportPreviewHook = nullptr;
    db.reset();
    home.reset();
}

void TestReportPreview::printCommands()
{
    const int id = storeFixture(QStringLiteral("report-list.json"));
    TMainForm w(ui);
    QVERIFY(w.makeCurrent(id));
    QStringList shown;
    reportPreviewHook = [&](TReportPreviewForm &f) {
        QVERIFY(f.pageCount() >= 1);
        QVERIFY(!f.lPageImage->pixmap().isNull());
        shown << f.windowTitle();
    };
    // miPrintList is triggered both first and last, which checks that a preview opens again after
    // the first one closed. The five triggers give the five titles in order.
    for (QAction *a : {control<QAction>(w, "miPrintList"), control<QAction>(w, "miPrintNameList"), control<QAction>(w, "miPrintReport"), control<QAction>(w, "miPrintNameListReport"), control<QAction>(w, "miPrintList")})
        a->trigger();
    QCOMPARE(shown, (QStringList{"Предварительный просмотр: Перечень", "Предварительный просмотр: Поименный список",
                                 "Предварительный просмотр: Отчет по Перечню",
                                 "Предварительный просмотр: Отчет по поименному списку",
                                 "Предварительный просмотр: Перечень"}));
    QCOMPARE(control<QAction>(w, "miPrintList")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(control<QAction>(w, "miPrintNameList")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    // The tool buttons do what the menu does.
    auto *tb = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    QVERIFY(tb);
    int tools = 0;
    // Only actions whose tooltip starts with "Печатать" are triggered. Each adds a title, so 5
    // from the menu plus 4 from the toolbar gives 9.
    for (QAction *a : tb->actions())
        if (a->toolTip().startsWith(QStringLiteral("Печатать"))) {
            QVERIFY(a->isEnabled());
            a->trigger();
            ++tools;
        }
    QCOMPARE(tools, 4);
    QCOMPARE(shown.size(), 9);
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList());
}

void TestReportPreview::exportAndPrint()
{
    const int id = storeFixture(QStringLiteral("report-list.json"));
    TMainForm w(ui);
    QVERIFY(w.makeCurrent(id));
    QTemporaryDir out;
    // The two answers are used in order by the two exports: the PDF first, then the ODT.
    ui.paths << out.filePath(QStringLiteral("поименный")) << out.filePath(QStringLiteral("поименный.odt"));
    int pages = 0;
    reportPreviewHook = [&](TReportPreviewForm &f) {
        pages = f.pageCount();
        f.aLast->trigger();
        // currentPage is zero-based while the spin box is one-based: with 3 pages, aLast gives
        // page 2 and a spin value of 3.
        QCOMPARE(f.currentPage(), pages - 1);
        QCOMPARE(f.sePage->value(), pages);
        f.aFirst->trigger();
        QCOMPARE(f.currentPage(), 0);
        f.setZoom(1.5);
        QVERIFY(f.lPageImage->pixmap().width() > 1500); // A4 landscape at 150%
        // The zoom list keeps its entries whatever the steps.
        const int entries = f.cbZoom->count();
        // Three steps in and two out leave one net step in from 150%. The entry count must not
        // change, so stepping selects from the existing entries.
        for (QAction *a : {f.aZoomIn, f.aZoomIn, f.aZoomIn, f.aZoomOut, f.aZoomOut})
            a->trigger();
        QCOMPARE(f.cbZoom->count(), entries);
        QCOMPARE(f.cbZoom->currentText(), QStringLiteral("200%"));

        // The page keys move through the pages wherever the focus is.
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *scroll = f.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Both the scroll area and the page spin box must turn PageDown and PageUp into page
        // changes.
        for (QWidget *focus : {static_cast<QWidget *>(scroll), static_cast<QWidget *>(f.sePage)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_PageDown);
            QCOMPARE(f.currentPage(), 1);
            QTest::keyClick(focus, Qt::Key_PageUp);
            QCOMPARE(f.currentPage(), 0);
        }
        QTest::keyClick(scroll, Qt::Key_End);
        QCOMPARE(f.currentPage(), pages - 1);
        QTest::keyClick(scroll, Qt::Key_Home);
        QCOMPARE(f.currentPage(), 0);
        f.hide();
        f.aPdf->trigger(); // the file name given without an extension gets one
        f.aOdt->trigger();

        // Printing into a PDF file through QPrinter exercises printOn without needing a printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
        printer.setFullPage(true);
        QVERIFY(f.printOn(printer));
    };
    control<QAction>(w, "miPrintNameList")->trigger();
    // At least two pages are required, otherwise the paging checks above could not move.
    QVERIFY(pages >= 2);
    QCOMPARE(ui.texts(QStringLiteral("save")).size(), 2);
    // The next export of each kind starts in the folder used for it.
    QCOMPARE(Settings::getExportFolder(QStringLiteral("pdf")), QFileInfo(out.path()).absoluteFilePath());
    QCOMPARE(Settings::getExportFolder(QStringLiteral("odt")), QFileInfo(out.path()).absoluteFilePath());
    QCOMPARE(Settings::getExportFolder(QStringLiteral("html")), QString());
    QVERIFY(QFileInfo::exists(out.filePath(QStringLiteral("поименный.odt"))));
    // The text of a PDF is read with pdftotext, a Linux program that Windows lacks.
    for (const char *f : {"поименный.pdf", "printed.pdf"}) {
        // Where pdftotext is unavailable, the loop ends before any file is read, and the text
        // checks are skipped.
        if (!pdfTextReadable())
            break;
        const QString text = pdfText(out.filePath(QString::fromUtf8(f)));
        QVERIFY2(text.contains(QStringLiteral("Константинопольский")), f);
        QVERIFY2(text.contains(QStringLiteral("(2) Сталеплавильный цех")), f);
    }
    QCOMPARE(ui.texts(QStringLiteral("information")).size(), 2);
}

// "Печать..." opens the print dialog of the system (on Windows its own); cancelled, it prints
// nothing and the preview stays. A Windows without any printer (Wine without a printing system)
// has no dialog to open: the user is told so and pointed to the PDF file instead.
void TestReportPreview::printDialog()
{
    // A missing printer is only treated specially on Windows; elsewhere the dialog is always
    // expected.
    const bool noPrinter = onWindows() && QPrinterInfo::availablePrinters().isEmpty();
    const int id = storeFixture(QStringLiteral("report-list.json"));
    TMainForm w(ui);
    QVERIFY(w.makeCurrent(id));
    bool dialog = false, back = false;
    reportPreviewHook = [&](TReportPreviewForm &f) {
        f.show();
        // Armed before aPrint is triggered, because the print dialog blocks; it sets `dialog` when
        // the dialog appears and cancels it.
        cancelDialogWhenShown(&dialog);
        f.aPrint->trigger();
        back = true;
        f.hide();
    };
    control<QAction>(w, "miPrintList")->trigger();
    // back shows that aPrint returned and the hook ran to its end after the cancelled dialog.
    QVERIFY(back);
    QCOMPARE(dialog, !noPrinter);
    const QStringList noPrinterMessage{QStringLiteral("В системе не установлен ни один принтер. Установите "
                                                      "принтер или сохраните отчет в файл кнопкой «PDF...» и "
                                                      "напечатайте его потом.")};
    // The warning is expected exactly in the no-printer case; otherwise no warning may be shown.
    QCOMPARE(ui.texts(QStringLiteral("warning")), noPrinter ? noPrinterMessage : QStringList());
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList());
}

void TestReportPreview::missingTemplate()
{
    const int id = storeFixture(QStringLiteral("report-list.json"));
    TMainForm w(ui);
    QVERIFY(w.makeCurrent(id));
    // Without include.html, building the report fails before any preview, so the hook must never
    // run and exactly one error must be shown.
    QVERIFY(QFile::remove(home->file(QStringLiteral("templates/include.html"))));
    bool shown = false;
    reportPreviewHook = [&](TReportPreviewForm &) { shown = true; };
    control<QAction>(w, "miPrintReport")->trigger();
    QVERIFY(!shown);
    const QStringList errors = ui.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Возникла ошибка при формировании протокола: не найден шаблон отчета")),
             qPrintable(errors[0]));
}

SOMRAT_TEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
