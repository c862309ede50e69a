/*
 * Tests two more ways of filling a name list. miLoadFromFileClick reads a comma-separated text
 * file into the same TNameListLoadForm, and TNLLoadFromOtherList copies name lists between two
 * stored lists by dragging tree nodes. The text-file test drives the modal form from a zero-delay
 * timer lambda, as the individual-information tests do. The copy test drives the window directly
 * through canDrop, drop, the Delete key and bStartClick, then counts Employee and WorkPeriod rows
 * in the target list.
 */
#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "gui/common/protocolform.h"
#include "gui/imports/namelistloadform.h"
#include "gui/imports/nlloadform.h"
#include "gui/main/mainform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {
// The fixture list made the same list for 2025, with an empty subdivision 7 added.
void as2025WithEmptySubdivision(TTheList &org)
{
    // The new year and subdivision number make the target list a different list with one more
    // subdivision.
    org.year = QStringLiteral("2025");
    // A copy of the first subdivision keeps its name, so the added subdivision 7 differs only in
    // number and in having no employees.
    TSubdivision empty = org.subdiv.front();
    empty.num = QStringLiteral("7");
    empty.empl.clear();
    org.subdiv.push_back(empty);
}

int count(const QString &sql, const QVariantList &values = {})
{
    return dbScalar(sql, values).toInt();
}

// Lists the first-column text of the item's direct children only, not of deeper nodes.
QStringList texts(const QTreeWidgetItem *item)
{
    QStringList r;
    for (int i = 0; i < item->childCount(); ++i)
        r << item->child(i)->text(0);
    return r;
}
} // namespace

class TestNlLoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textFileAssignsNamedSubdivisions();
    void copyWindowDropsAndCopies();

private:
    std::unique_ptr<TestHome> home;
    ScriptedUi ui;
    QTemporaryDir dir;
};

void TestNlLoad::init()
{
    home = std::make_unique<TestHome>();
    ui = ScriptedUi();
    CurrentListId = -1;
}

void TestNlLoad::cleanup()
{
    home.reset();
}

void TestNlLoad::textFileAssignsNamedSubdivisions()
{
    TListDBModule db;
    storeFixture();
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    // Joins 22 comma-separated fields: number, surname, two fixed name parts, the period dates,
    // subdivision number, section, code 27-1, then empty fields.
    auto line = [](const QString &num, const QString &surname, const QString &subdiv, const QString &section) {
        return QStringList{num, surname, "Иван", "Ильич", "01.01.2024", "31.03.2024", subdiv, section, "27-1", "", "",
                           "",  "",      "",     "",      "",           "",           "",     "",      "",     "", ""}
            .join(QLatin1Char(','));
    };
    const QString file = dir.filePath(QStringLiteral("список.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Three lines in the layout, then a fourth out of it. Первый names subdivision 2, Второй names
    // subdivision 2 with the section in upper case, and Третий names none.
    f.write((line("100-000-001 10", "Первый", "2", "") + "\n" + line("100-000-002 11", "Второй", "2", "УЧАСТОК \"Б\"") +
             "\n" + line("100-000-003 12", "Третий", "", "") + "\nне та строка\n")
                .toUtf8());
    f.close();
    ui.paths = {file};

    bool driven = false;
    QTimer::singleShot(0, &w, [&] {
        auto *form = w.findChild<TNameListLoadForm *>();
        QVERIFY(form && form->isVisible());
        const auto close = qScopeGuard([form] { form->isVisible() ? form->reject() : void(); });
        QCOMPARE(form->windowTitle(), QStringLiteral("Загрузка поименного списка из текстового файла"));
        // Третий alone waits above, Первый is in subdivision 0's lower table, and assignedCount is
        // 2 because Второй also matched, its upper-case section included.
        QCOMPARE(form->lbFoundCount->text(), QStringLiteral("1"));
        QCOMPARE(form->lbLoadCount->text(), QStringLiteral("1"));
        QCOMPARE(form->session().assignedCount(), 2);
        // The count is told once the dialog is up.
        QTRY_COMPARE(ui.texts(QStringLiteral("information")),
                     QStringList{"На основе информации из файла было автоматически определено подразделение для 2 "
                                 "работников"});
        // The row is chosen first, then the subdivision: the row stays chosen and "Добавить" takes it.
        form->sgFound->selectRow(0);
        form->cbSubs->setCurrentIndex(1);
        QCOMPARE(form->sgFound->selectionModel()->selectedRows().size(), 1);
        form->bbAdd->click();
        QCOMPARE(form->lbFoundCount->text(), QStringLiteral("0"));
        // The file stopped at a line out of the layout: what was read before it is not loaded.
        QVERIFY(!form->bLoad->isEnabled());
        form->sgToLoad->selectRow(0);
        form->bbDel->click();
        // Removing a row does not enable loading either; the file's bad line still blocks it.
        QVERIFY(!form->bLoad->isEnabled());
        // bLoad is disabled, so this click does nothing and the answer is never asked for.
        form->askText = [](const QString &, const QString &, const QString &) { return QStringLiteral("2023"); };
        form->bLoad->click();
        driven = true;
    });
    // Returns once the dialog has closed.
    w.miLoadFromFileClick();
    QVERIFY(driven);
    QCOMPARE(ui.texts(QStringLiteral("open")), QStringList{"Выбор файла для загрузки поименного списка"});
    // The line out of the layout was told before the dialog came up; nothing of the file was stored.
    QCOMPARE(ui.texts(QStringLiteral("error")),
             QStringList{"Выбранный Вами файл не соответствует требуемому формату (подробности в руководстве "
                         "пользователя, п. 6.2).\n\rСтрока 4: не та строка"});
    // None of the three numbers from the file reached the Employee table.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee WHERE num IN ('100-000-001 10', '100-000-002 11', "
                                  "'100-000-003 12')")),
             0);
}

// Checks which nodes accept which drops, how many lists a subdivision takes, what Delete removes,
// and what bStartClick stores after a refused and an accepted confirmation.
void TestNlLoad::copyWindowDropsAndCopies()
{
    TListDBModule db;
    // Two stored lists: the fixture as the source, and its modified copy as the target.
    const int from = storeFixture();
    const int to = storeFixture(as2025WithEmptySubdivision);
    TNLLoadFromOtherList form(ui);
    form.from_listId = from;
    form.to_listId = to;
    form.reload();
    form.show();
    QTreeWidget *left = form.twFrom(), *right = form.twTo();
    QTreeWidgetItem *lroot = left->topLevelItem(0), *rroot = right->topLevelItem(0);
    QCOMPARE(lroot->text(0), QStringLiteral("087-001-000123 ООО \"Д'Артаньян и Ко\""));
    QCOMPARE(texts(lroot), (QStringList{"2 Литейный цех", "2 Литейный цех, Участок \"Б\""}));
    // A subdivision's child is its name list, labelled by the number of people in it.
    QCOMPARE(texts(lroot->child(0)), QStringList{"2 человека"});
    // Subdivisions by name and section.
    QCOMPARE(texts(rroot), (QStringList{"2 Литейный цех", "7 Литейный цех", "2 Литейный цех, Участок \"Б\""}));
    // Right root's children: subdivision 2 with its own employees, the empty subdivision 7, and
    // the section.
    QTreeWidgetItem *own = rroot->child(0), *empty = rroot->child(1), *section = rroot->child(2);
    QCOMPARE(empty->childCount(), 0); // a subdivision without employees offers nothing

    QTreeWidgetItem *names = lroot->child(0)->child(0);
    QTreeWidgetItem *sectionNames = lroot->child(1)->child(0);
    // Name lists of the left tree can be dragged; the target's own name lists cannot.
    QVERIFY(names->flags() & Qt::ItemIsDragEnabled);
    QVERIFY(!(own->child(0)->flags() & Qt::ItemIsDragEnabled));
    // Only the current node of its tree is dragged.
    left->setCurrentItem(lroot);
    QVERIFY(!form.canDrop(names, empty));
    left->setCurrentItem(names);
    // Only subdivision nodes of the right tree accept a dragged name list; roots, name lists and
    // any node of the left tree refuse it.
    const struct {
        QTreeWidgetItem *target;
        bool ok;
    } cases[] = {{rroot, false}, {own->child(0), false}, {lroot->child(0), false},
                 {lroot, false}, {names, false},         {empty, true},
                 {own, true},    {section, true}};
    for (const auto &c : cases)
        QCOMPARE(form.canDrop(names, c.target), c.ok);
    QVERIFY(!form.canDrop(lroot->child(0), empty)); // a subdivision is no name list

    // An empty subdivision takes two name lists, one with its own employees takes one.
    QVERIFY(form.drop(names, empty));
    left->setCurrentItem(sectionNames);
    QVERIFY(form.drop(sectionNames, empty));
    QVERIFY(!form.canDrop(sectionNames, empty));
    QVERIFY(form.drop(sectionNames, own));
    QVERIFY(!form.canDrop(sectionNames, own));
    QCOMPARE(texts(empty), (QStringList{"2 человека", "1 человек"}));
    // A dropped node in the right tree may be dragged on: it carries the name list.
    right->setCurrentItem(empty->child(0));
    QVERIFY(form.canDrop(empty->child(0), section));
    QVERIFY(form.drop(empty->child(0), section));

    // Delete takes a dropped list away, never the target's own nodes.
    right->setCurrentItem(own->child(0));
    QTest::keyClick(right, Qt::Key_Delete);
    // Delete on the target's own name list leaves both children in place.
    QCOMPARE(own->childCount(), 2);
    right->setCurrentItem(own->child(1));
    QTest::keyClick(right, Qt::Key_Delete);
    QCOMPARE(texts(own), QStringList{"2 человека"});

    // Left: 2 + 1 in subdivision 7, 2 in the section: 5 employees in 3 name lists.
    const int employees = count(QStringLiteral("SELECT count(*) FROM Employee"));
    const int periods = count(QStringLiteral("SELECT count(*) FROM WorkPeriod"));
    // The first confirmation is refused and the second accepted, covering both answers to the same
    // question.
    ui.confirmations = {false, true};
    form.bStartClick();
    QCOMPARE(ui.texts(QStringLiteral("okcancel")), QStringList{"Загрузить записи о 5 работниках в 3 подразделения?"});
    // After the refusal nothing is stored and the window stays open.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Employee")), employees);
    QVERIFY(form.isVisible());
    form.bStartClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    auto emplIn = [&](const QString &num, const QString &section) {
        return count(QStringLiteral("SELECT count(*) FROM Employee e JOIN Subdivision s ON s.subdiv_id = e.subdiv_id "
                                    "WHERE s.list_id = ? AND s.num = ? AND coalesce(s.sectionName, '') = ?"),
                     {to, num, section});
    };
    // Subdivision 7 holds the 2 + 1 dropped employees; the section holds its own 1 plus the 2
    // dragged on from subdivision 7; subdivision 2 keeps its 2, because its dropped list was
    // deleted.
    QCOMPARE(emplIn(QStringLiteral("7"), QStringLiteral("")), 3);
    QCOMPARE(emplIn(QStringLiteral("2"), QStringLiteral("Участок \"Б\"")), 3);
    QCOMPARE(emplIn(QStringLiteral("2"), QStringLiteral("")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM WorkPeriod")), periods + 3 + 2 + 3);

    // Nothing dropped: nothing to load, the window stays.
    form.reload();
    ui.messages.clear();
    form.bStartClick();
    QCOMPARE(ui.texts(QStringLiteral("information")), QStringList{"Нечего загружать!"});
}

SOMRAT_TEST_MAIN(TestNlLoad)
#include "tst_nlload.moc"
