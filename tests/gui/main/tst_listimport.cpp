/*
 * Qt Test cases for importing a list from an XML file into the main window: through the menu
 * command, through miOpenFileClick and through importListFile. Each test builds its own TMainForm
 * on a fresh TestHome and TListDBModule. The ScriptedUi feeds the form the file paths,
 * confirmations and answers queued for it, and records each message by kind for ui.texts. Results
 * are read back from the List table with dbScalar, from the global CurrentListId and from named
 * controls.
 */
#include "app/session.h"
#include "app/textcodec.h"
#include "app/ui.h"
#include "db/database.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "testhome.h"
#include "windowcontrols.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QtTest>

namespace {
// The tests expect this fixture to hold organisation 034-012-000123 with one subdivision and a
// report for 6 months of 2023.
const QString kFull = QStringLiteral(SOMRAT_FIXTURES "/list-full-1251.xml");

// Looks up the command by its visible caption among every QAction under the menu bar. It returns
// nullptr when nothing matches, so the caller's QVERIFY fails instead of dereferencing null.
QAction *importAction(TMainForm &w)
{
    for (QAction *a : w.menuBar()->findChildren<QAction *>())
        if (a->text() == QStringLiteral("Загрузить Перечень из файла xml"))
            return a;
    return nullptr;
}
} // namespace

class TestListImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void importFromMenu();
    void otherFiles();
    void unsavedCardIsAskedFirst();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
    ScriptedUi ui;
};

void TestListImport::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
    // A fresh ScriptedUi drops queued answers and recorded messages, so the texts checked below
    // come only from this test.
    ui = ScriptedUi();
    // CurrentListId is global state shared with the form. -1 means no list is current, and the
    // tests compare against it.
    CurrentListId = -1;
}

void TestListImport::cleanup()
{
    // Released in the reverse of the order init created them.
    db.reset();
    home.reset();
}

void TestListImport::importFromMenu()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QAction *a = importAction(w);
    QVERIFY(a && a->isEnabled());
    QCOMPARE(a->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

    // Cancelled file choice, then a declined question: nothing stored.
    a->trigger();
    // The first trigger ran with no path queued and is counted as a cancelled file choice. This
    // one loads kFull but declines the question that names the organisation.
    ui.paths = {kFull};
    ui.confirmations = {false};
    a->trigger();
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 0);
    // Both triggers opened the file choice, the cancelled one included.
    QCOMPARE(ui.texts(QStringLiteral("open")),
             (QStringList{"Выбор файла для загрузки перечня", "Выбор файла для загрузки перечня"}));
    QCOMPARE(ui.texts(QStringLiteral("okcancel")).last(),
             QStringLiteral("В файле находится \r\nАО \"Северный <металлургический> завод\" (Перечень за 6 месяцев "
                            "2023 года)\n\rЗагрузить информацию?"));

    ui.paths = {kFull};
    // No confirmation is queued this time, and the checks below show the import goes ahead and
    // fills the card and the subdivision table.
    a->trigger();
    QVERIFY(CurrentListId != -1);
    QCOMPARE(control<QLineEdit>(w, "fRegNum")->text(), QStringLiteral("034-012-000123"));
    QCOMPARE(control<QTableWidget>(w, "DgSubdiv")->rowCount(), 1);

    // The same file again: refused, the status line says so, nothing changes.
    ui.paths = {kFull};
    a->trigger();
    const QString refusal = ui.texts(QStringLiteral("error")).last();
    QVERIFY2(refusal.startsWith(QStringLiteral("Ошибка в файле: В файле, который Вы пытаетесь открыть, присутствует "
                                               "Перечень, данные о котором у Вас уже есть.\n\r\r\nЭто Перечень за 2023 "
                                               "год (6 месяцев) для организации \n\r034-012-000123\r\n")),
             qPrintable(refusal));
    QCOMPARE(control<QLabel>(w, "StStatusBar")->text(), QStringLiteral("При чтении файла xml обнаружены ошибки"));
    // The refused second import left exactly the one list stored.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);
}

// The imported list replaces the card on screen: its unsaved edits are asked about before anything
// is loaded.
void TestListImport::unsavedCardIsAskedFirst()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    ui.paths = {kFull};
    // The slot is called directly rather than through the menu action.
    w.miOpenFileClick();
    const int first = CurrentListId;
    QVERIFY(first != -1);
    // Changing the name makes the card on screen count as unsaved.
    const QString edited = control<QLineEdit>(w, "eName")->text() + QStringLiteral(" (изменено)");
    control<QLineEdit>(w, "eName")->setText(edited);

    const QString other = QStringLiteral(SOMRAT_FIXTURES "/list-minimal.xml");
    ui.paths = {other};
    ui.answers = {Ui::Answer::Cancel};
    w.miOpenFileClick();
    // Cancel stops the import before the file is read: the name still holds the edit and the List
    // table still has one row.
    QCOMPARE(ui.texts(QStringLiteral("yesnocancel")), QStringList{QStringLiteral("Сохранить изменения?")});
    QCOMPARE(CurrentListId, first);
    QCOMPARE(control<QLineEdit>(w, "eName")->text(), edited);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);

    // Yes, but the card fails its check (the file's heating season has no end): its message, and
    // still nothing loaded.
    ui.paths = {other};
    ui.answers = {Ui::Answer::Yes};
    w.miOpenFileClick();
    QVERIFY(ui.texts(QStringLiteral("error")).last().startsWith(
        QStringLiteral("Вы должны указать дату окончания отопительного сезона")));
    QCOMPARE(CurrentListId, first);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);

    // No: the edits are dropped and the file is loaded.
    const QString stored = dbScalar(QStringLiteral("SELECT name FROM List WHERE list_id=?"), {first}).toString();
    ui.paths = {other};
    ui.answers = {Ui::Answer::No};
    w.miOpenFileClick();
    // The new list became current, so two rows now exist.
    QVERIFY(CurrentListId != first && CurrentListId != -1);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 2);
    // The stored name of the first list is unchanged, which shows that No discarded the edit
    // instead of saving it.
    QCOMPARE(dbScalar(QStringLiteral("SELECT name FROM List WHERE list_id=?"), {first}).toString(), stored);
    QVERIFY(stored != edited);
}

void TestListImport::otherFiles()
{
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // The .xml name carries comma-separated text in Windows-1251, so the name alone does not make
    // the file acceptable.
    const QString notXml = home->file(QStringLiteral("список.xml"));
    QFile f(notXml);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(encodeWindows1251(QStringLiteral("Фамилия,Имя\r\n")));
    f.close();
    w.importListFile(notXml);
    QVERIFY(ui.texts(QStringLiteral("error")).last().startsWith(QStringLiteral("Обработка файла невозможна.\n\r")));

    const QString ind = home->file(QStringLiteral("сведения.xml"));
    QFile g(ind);
    QVERIFY(g.open(QIODevice::WriteOnly));
    // An empty UTF-8 document whose root element is ФайлТВН.
    g.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ФайлТВН/>");
    g.close();
    // Handed to the name-list import, which wants a list with a subdivision first.
    ui.confirmations = {false};
    w.importListFile(ind);
    // The message is read from ui.messages directly, without filtering by kind.
    QVERIFY(ui.messages.last().text.startsWith(QStringLiteral("Чтобы загрузить поименный список нужно")));
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 0);
}

int main(int argc, char **argv)
{
    // The application object is created before any widget the tests construct.
    SomratApplication app(argc, argv);
    TestListImport t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_listimport.moc"
