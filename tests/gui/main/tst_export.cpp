/*
 * Tests the main window's export command: the verdict taken from protocol lines, when the protocol
 * window is shown, how the folder prompt is answered, a failed write, and the built-in whole-list
 * check. Each test stores the fixture list, opens a TMainForm on a ScriptedUi whose queued paths
 * and confirmations answer its dialogs, and may swap exportCheck for a lambda that returns fixed
 * lines. runExport then starts the command while a timer waits for the protocol window, records
 * what it shows and closes it. Results are read from the messages ScriptedUi collects by kind and
 * from the fields the timer fills.
 */
#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listxml/exportprotocol.h"
#include "formats/listxml/listsaver.h"
#include "gui/common/protocolform.h"
#include "gui/main/mainform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"
#include "windowcontrols.h"
#include "xml/xmldoc.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// The fixture list with a card that passes its check.
void withPassingCard(TTheList &org)
{
    org.listType = QStringLiteral("ИСХОДНЫЙ");
    org.orgType = QStringLiteral("ЧАСТНОЕ");
    org.actTypes = {QStringLiteral("МЕТАЛЛУРГИЯ")};
    // bossOK is dereferenced, so the fixture list must already hold that record.
    org.bossOK->phone = QStringLiteral("22-33-44");
}

// Headings end with a colon and detail lines start with "- "; the first detail has no mark and
// counts as an error, the second carries the warning mark.
const QStringList kErrorsAndWarnings{QStringLiteral("Подразделение № 2 \"Литейный цех\", Участок \"\":"),
                                     QStringLiteral("- Позиции, строка 1: Не указан подтверждающий документ"),
                                     QStringLiteral("- Позиции, строка 2: [Предупреждение] Ставка не указана")};
// Same heading and warning as above without the error line, so the export may go on.
const QStringList kWarnings{QStringLiteral("Подразделение № 2 \"Литейный цех\", Участок \"\":"),
                            QStringLiteral("- Позиции, строка 2: [Предупреждение] Ставка не указана")};
} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void verdict_data();
    void verdict();
    void protocolBeforeFolder_data();
    void protocolBeforeFolder();
    void folderRefusedThenFileWritten();
    void cancelledFolderWritesNothing();
    void writeFailureIsShown();
    void realCheck_data();
    void realCheck();

private:
    // Runs the command; the protocol window, when shown, is read and closed.
    void runExport(TMainForm &w);

    // Recreated in init for every test, so each test starts from a fresh home and store.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
    ScriptedUi ui;
    // shownTitle and shownColor are filled by the poll in runExport and mean something only when
    // protocolShown is true.
    QString shownTitle;
    QColor shownColor;
    bool protocolShown = false;
};

void TestExport::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    ui = ScriptedUi();
    // No list is current until firstShow picks the stored one, which folderRefusedThenFileWritten
    // checks.
    CurrentListId = -1;
    protocolShown = false;
}

void TestExport::cleanup()
{
    // Released in the reverse of the order init creates them.
    db.reset();
    home.reset();
}

void TestExport::runExport(TMainForm &w)
{
    // The child window is fetched before the command runs, so the poll watches the same object the
    // command later shows.
    TNameLoadProcess *p = childWindow<TNameLoadProcess>(w);
    // The check may spin the event loop for a while before the protocol shows (its progress
    // window repaints): wait for the window rather than look once after a fixed time.
    QTimer poll;
    poll.setInterval(20);
    // The timer is local and miSaveClick runs synchronously, so its ticks only fire inside event
    // loops the command spins; p as context drops the connection if the window goes away.
    QObject::connect(&poll, &QTimer::timeout, p, [this, p, &poll] {
        // Ticks before the window appears do nothing; if it never appears, polling simply ends
        // when runExport returns.
        if (!p->isVisible())
            return;
        // Stopped first so the checks and the close click happen once.
        poll.stop();
        protocolShown = true;
        shownTitle = p->lTitle->text();
        shownColor = p->lTitle->palette().color(QPalette::WindowText);
        // A failing QVERIFY here returns only from the lambda, but the failure is still recorded
        // for the test.
        QVERIFY(p->Button1->isVisible());
        QCOMPARE(p->bSave->text(), QStringLiteral("Сохранить список..."));
        QCOMPARE(p->bSave->toolTip(), QStringLiteral("Сохранить список ошибок в текстовый файл"));
        // Closing the window lets the command continue to the folder prompt or stop.
        p->bClose->click();
    });
    poll.start();
    w.miSaveClick();
}

void TestExport::verdict_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("canSave");
    // No lines give an empty title and allow saving.
    QTest::newRow("nothing") << QStringList{} << QString() << true;
    // Any error line forbids saving, whatever warnings come with it.
    QTest::newRow("errors and warnings")
        << kErrorsAndWarnings << "Имеются следующие ошибки и предупреждения. Перечень не может быть сохранен." << false;
    QTest::newRow("warnings only") << kWarnings << "Имеются следующие предупреждения. Перечень может быть сохранен."
                                   << true;
    QTest::newRow("errors only") << QStringList{"Цех:", "- Не указан подтверждающий документ"}
                                 << "Имеются следующие ошибки. Перечень не может быть сохранен." << false;
    // Only detail lines are messages, even when a heading carries the warning mark.
    QTest::newRow("heading with the mark") << QStringList{"Цех [Предупреждение]:", "- [Предупреждение] Ставка"}
                                           << "Имеются следующие предупреждения. Перечень может быть сохранен."
                                           << true;
}

void TestExport::verdict()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, title);
    QFETCH(bool, canSave);
    // The verdict is computed from the lines alone, with no window involved.
    const ExportVerdict v = ExportVerdict::of(lines);
    QCOMPARE(v.title(), title);
    QCOMPARE(v.canSave(), canSave);
}

void TestExport::protocolBeforeFolder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("blue");
    QTest::addColumn<bool>("folderAsked");
    // Errors show the protocol in red and end the command before any folder is asked for.
    QTest::newRow("errors stop the export") << kErrorsAndWarnings << true << false << false;
    QTest::newRow("warnings are shown in blue") << kWarnings << true << true << true;
    // An empty protocol shows no window and goes straight to the folder prompt.
    QTest::newRow("a clean list goes on at once") << QStringList{} << false << false << true;
}

void TestExport::protocolBeforeFolder()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, shown);
    QFETCH(bool, blue);
    QFETCH(bool, folderAsked);
    storeFixture(withPassingCard);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // lines is captured by reference; it lives until the test returns, which is after the command
    // has finished.
    w.exportCheck = [&lines](QStringList &protocol) {
        protocol = lines;
        return true;
    };
    runExport(w); // the folder choice is cancelled
    QCOMPARE(protocolShown, shown);
    if (shown) {
        QCOMPARE(shownTitle, ExportVerdict::of(lines).title());
        // Red unless every message is a warning.
        QCOMPARE(shownColor, blue ? QColor(Qt::blue) : QColor(Qt::red));
        // Every line, headings included, becomes one list item.
        QCOMPARE(childWindow<TNameLoadProcess>(w)->listTxt->count(), lines.size());
    }
    QCOMPARE(ui.texts(QStringLiteral("folder")).size(), folderAsked ? 1 : 0);
}

void TestExport::folderRefusedThenFileWritten()
{
    const int id = storeFixture(withPassingCard);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QCOMPARE(CurrentListId, id);
    w.exportCheck = [](QStringList &) { return true; };
    QTemporaryDir out;
    // The first path is inside the temporary folder but does not exist, so it is refused with an
    // error and the folder is asked for again; the second is the folder itself.
    ui.paths = {out.filePath(QStringLiteral("missing")), out.path()};
    ui.confirmations = {false}; // do not open the folder
    runExport(w);

    // Two prompts: the refused choice and the accepted one.
    QCOMPARE(ui.texts(QStringLiteral("folder")),
             QStringList(2, QStringLiteral("Выберите папку для сохранения перечня")));
    QCOMPARE(ui.texts(QStringLiteral("error")),
             QStringList{QStringLiteral("Нет права записи и/или чтения для выбранной папки! Выберите другую!")});
    // The file name comes from the stored fixture list, so it stays fixed for this fixture.
    const QString name = QStringLiteral("PERECH-Y-2024-P-6-ORG-087-001-000123.XML");
    QCOMPARE(ui.texts(QStringLiteral("okcancel")),
             QStringList{QStringLiteral("Перечень был успешно сохранен в файл \n\r") + name +
                         QStringLiteral("\n\rХотите открыть папку с файлом для просмотра?")});
    QCOMPARE(control<QLabel>(w, "StStatusBar")->text(), QStringLiteral("Данные сохранены в файл ") + name);

    Xml::Schema schema;
    QVERIFY(schema.load(home->file(QStringLiteral("perech-vbzt.xsd"))));
    // The written file must pass the schema shipped in the test home; on failure the schema
    // messages are printed.
    const QList<Xml::Message> m = schema.validateFile(out.filePath(name));
    QVERIFY2(m.isEmpty(), qPrintable(Xml::messagesText(m)));
    // Full checks are on by default, so the file says it was checked.
    QFile f(out.filePath(name));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The attribute is searched for in the file's own encoding, so it is encoded the same way
    // before the search.
    QVERIFY(f.readAll().contains(encodeListText(QStringLiteral("ПровереноПриВыгрузке=\"true\""))));
}

void TestExport::cancelledFolderWritesNothing()
{
    storeFixture(withPassingCard);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    w.exportCheck = [](QStringList &) { return true; };
    // A single empty path answers the folder prompt as cancelled.
    ui.paths = {QString()};
    runExport(w);
    QVERIFY(ui.texts(QStringLiteral("okcancel")).isEmpty());
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
}

void TestExport::writeFailureIsShown()
{
    storeFixture(withPassingCard);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    w.exportCheck = [](QStringList &) { return true; };
    QTemporaryDir out;
    // A folder standing where the file should go: the file cannot take its name.
    const QString name = QStringLiteral("PERECH-Y-2024-P-6-ORG-087-001-000123.XML");
    QVERIFY(QDir(out.path()).mkdir(name));
    ui.paths = {out.path()};
    runExport(w);
    // Exactly one error is shown, and it names the file that could not be written.
    QCOMPARE(ui.texts(QStringLiteral("error")).size(), 1);
    QVERIFY2(ui.texts(QStringLiteral("error")).first().contains(name), qPrintable(ui.texts("error").first()));
    QVERIFY(ui.texts(QStringLiteral("okcancel")).isEmpty());
    QVERIFY(!control<QLabel>(w, "StStatusBar")->text().startsWith(QStringLiteral("Данные сохранены в файл")));
    // The failed write leaves the blocking folder in place.
    QVERIFY(QFileInfo(out.filePath(name)).isDir());
}

// Without a check put in by the test, the command runs the whole-list check itself: first the card
// as the window shows it (a failing field stops it with the card's message), then the stored
// subdivisions and the organisation's seasons into the protocol; errors stop it before the folder.
void TestExport::realCheck_data()
{
    QTest::addColumn<bool>("cardBroken");
    // With the card intact, the stored fixture's own errors fill the protocol.
    QTest::newRow("the fixture's errors") << false;
    QTest::newRow("a card field left empty") << true;
}

void TestExport::realCheck()
{
    QFETCH(bool, cardBroken);
    storeFixture(withPassingCard);
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    if (cardBroken)
        control<QComboBox>(w, "cbListType")->setCurrentIndex(-1);
    // Cancels the folder prompt if it came, though neither row should reach it.
    ui.paths = {QString()};
    runExport(w);
    QVERIFY(ui.texts(QStringLiteral("folder")).isEmpty());
    if (cardBroken) {
        QVERIFY(!protocolShown);
        // A card failure is reported as one error message instead of the protocol window.
        QCOMPARE(ui.texts(QStringLiteral("error")), QStringList{QStringLiteral("Выберите тип перечня!")});
        return;
    }
    QVERIFY(protocolShown);
    QCOMPARE(shownTitle, QStringLiteral("Имеются следующие ошибки и предупреждения. Перечень не может быть сохранен."));
    QCOMPARE(shownColor, QColor(Qt::red));
    QStringList shown;
    // Item texts are collected in display order so the first and last lines can be checked.
    for (int i = 0; i < childWindow<TNameLoadProcess>(w)->listTxt->count(); ++i)
        shown << childWindow<TNameLoadProcess>(w)->listTxt->item(i)->text();
    QCOMPARE(shown.first(), QStringLiteral("Подразделение № 2 \"Литейный цех\", Участок \"\":"));
    QVERIFY(shown.contains(QStringLiteral("- Поименный список, строка 1: Не указан страховой номер работника")));
    // Seasons are checked after the subdivisions, so their message comes last.
    QCOMPARE(shown.last(), QStringLiteral("- Для организации указан навигационный период, но соответствующей позиции "
                                          "штатного расписания не найдено."));
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
}

SOMRAT_TEST_MAIN(TestExport)
#include "tst_export.moc"
