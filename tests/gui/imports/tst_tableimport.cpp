#include "app/programfolder.h"
#include "app/session.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/tables/xlsxbook.h"
#include "gui/common/protocolform.h"
#include "gui/imports/columnmatchform.h"
#include "gui/imports/namelistloadform.h"
#include "gui/main/mainform.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// A staff table as a spreadsheet program saves it: a title line, then the header. "Работа" is a
// caption the program does not know.
const QString kTable = QStringLiteral("Список работников;;;;;;\n"
                                      "Подразделение;Участок;СНИЛС;Фамилия;Период с;Период по;Работа\n"
                                      "2;Участок \"Б\";123-456-781 56;Иванов;01.01.2024;31.03.2024;Формовщик\n"
                                      "7;;123-456-782 57;Петров;01.02.2024;31.03.2024;Литейщик\n");

// A staff table as an HR program exports it: "Профессия" is the position of the staff schedule.
const QString kStaffTable =
    QStringLiteral("Подразделение;Участок;СНИЛС;Фамилия;Имя;Отчество;Период с;Период по;Профессия\n"
                   "2;Участок \"Б\";123-456-781 56;Иванов;Иван;Ильич;01.01.2024;31.03.2024;"
                   "Формовщик\n");

// The column window of the file the main window is given, handed to check; the window is accepted
// when check leaves it open.
void inColumnWindow(TMainForm &w, ScriptedUi &ui, const QString &file,
                    const std::function<void(TColumnMatchForm *)> &check,
                    const std::function<void(TNameListLoadForm *)> &then = {})
{
    ui.paths = {file};
    bool seen = false;
    QTimer::singleShot(0, &w, [&] {
        auto *m = qobject_cast<TColumnMatchForm *>(QApplication::activeModalWidget());
        QVERIFY(m);
        const auto close = qScopeGuard([m] { m->isVisible() ? m->reject() : void(); });
        check(m);
        seen = true;
        if (!then)
            return;
        QTimer::singleShot(0, &w, [&] {
            auto *f = w.findChild<TNameListLoadForm *>();
            QVERIFY(f && f->isVisible());
            const auto closeList = qScopeGuard([f] { f->isVisible() ? f->reject() : void(); });
            then(f);
        });
        m->accept();
    });
    w.miLoadFromTableClick();
    QVERIFY(seen);
}

QString storedPeriod(const QString &insNum)
{
    return dbScalar(
               QStringLiteral("SELECT w.post_staff || '|' || w.list1_2 || '|' || coalesce(w.utClass, '') || '|' || "
                              "(SELECT group_concat(name, ',') FROM PrivilegeBasis b WHERE b.period_id = "
                              "w.period_id) FROM WorkPeriod w JOIN Employee e ON e.empl_id = w.empl_id "
                              "WHERE e.num = ?"),
               {insNum})
        .toString();
}

} // namespace

class TestTableImport : public QObject {
    Q_OBJECT
private slots:
    void matchedInTheWindowAndRemembered();
    void staffProfessionTakesItsPosition();
    void columnsAsWideAsTheirContents();
    void sheetChosenInTheWindow();
    void workbookSavedUnderItsOwnName();
};

// The window proposes the match by the headers; the user sets the unknown column; the rows go to
// the import dialog (the one naming a subdivision assigned to it); the next file with the same
// headers comes with the user's match.
void TestTableImport::matchedInTheWindowAndRemembered()
{
    TestHome home;
    TListDBModule db;
    storeFixture();
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath(QStringLiteral("штат.csv")), kTable.toUtf8());

    for (int pass = 0; pass < 2; ++pass) {
        ui.paths = {file};
        bool matched = false, listed = false;
        QTimer::singleShot(0, &w, [&] {
            auto *m = qobject_cast<TColumnMatchForm *>(QApplication::activeModalWidget());
            QVERIFY(m);
            const auto close = qScopeGuard([m] { m->isVisible() ? m->reject() : void(); });
            auto *table = m->findChild<QTableWidget *>(QStringLiteral("tColumns"));
            QCOMPARE(table->rowCount(), 3); // the choices and the two data rows
            QCOMPARE(table->item(1, 3)->text(), QStringLiteral("Иванов"));
            auto *snils = m->findChild<QComboBox *>(QStringLiteral("field2"));
            auto *work = m->findChild<QComboBox *>(QStringLiteral("field6"));
            QCOMPARE(snils->currentText(), QStringLiteral("Страховой номер"));
            QCOMPARE(work->currentText(), pass == 0 ? QStringLiteral("Не загружать") : QStringLiteral("Должность"));
            work->setCurrentIndex(work->findText(QStringLiteral("Должность")));
            QTimer::singleShot(0, &w, [&] {
                auto *f = w.findChild<TNameListLoadForm *>();
                QVERIFY(f && f->isVisible());
                const auto closeList = qScopeGuard([f] { f->isVisible() ? f->reject() : void(); });
                QCOMPARE(f->windowTitle(), QStringLiteral("Загрузка поименного списка из таблицы"));
                // Subdivision 7 is not in the list: Петров waits in the upper table.
                QCOMPARE(f->lbFoundCount->text(), QStringLiteral("1"));
                QCOMPARE(f->sgFound->model()->index(0, FoundCol::Profession).data().toString(),
                         QStringLiteral("Литейщик"));
                listed = true;
            });
            m->accept();
            matched = true;
        });
        w.miLoadFromTableClick();
        QVERIFY(matched);
        QVERIFY(listed);
    }
    // Иванов names subdivision 2, section "Б": the dialog says it assigned him by itself.
    for (const auto &m : ui.messages)
        QVERIFY2(m.kind == QLatin1String("open") ||
                     m.text == QStringLiteral(
                                   "На основе информации из файла было автоматически определено подразделение для 1 "
                                   "работника"),
                 qPrintable(m.text));
}

// "Профессия" goes to the staff profession, and the window says so; the rows loaded take the
// bases and list code of that position in their subdivision, and the protocol says that too.
void TestTableImport::staffProfessionTakesItsPosition()
{
    TestHome home;
    TListDBModule db;
    storeFixture();
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath(QStringLiteral("штат.csv")), kStaffTable.toUtf8());
    bool loaded = false;
    inColumnWindow(
        w, ui, file,
        [](TColumnMatchForm *m) {
            QCOMPARE(m->findChild<QComboBox *>(QStringLiteral("field8"))->currentText(),
                     QStringLiteral("Профессия по штатному расписанию"));
            const QString said = m->findChild<QLabel *>(QStringLiteral("lMatches"))->text();
            QVERIFY2(said.contains(QStringLiteral("\"Профессия\" — в поле \"Профессия по штатному расписанию\"")),
                     qPrintable(said));
            QVERIFY(!m->findChild<QComboBox *>(QStringLiteral("cbSheet"))->isVisibleTo(m)); // a CSV has no sheets
        },
        [&](TNameListLoadForm *f) {
            f->askText = [](const QString &, const QString &, const QString &) {
                return std::optional<QString>("2024");
            };
            f->bLoad->click();
            loaded = true;
        });
    QVERIFY(loaded);
    QCOMPARE(storedPeriod(QStringLiteral("123-456-781 56")), QStringLiteral("Формовщик|1010300а||27-1,27-2"));
    const QStringList lines = w.findChild<TNameLoadProcess *>()->model().lines();
    QVERIFY2(lines.contains(QStringLiteral("Работник 123-456-781 56 Иванов, период работы 01.01.2024-31.03.2024 "
                                           "загружен, из позиции \"Формовщик\" взяты основания льготы 27-1, "
                                           "27-2, позиция по списку 1010300а")),
             qPrintable(lines.join('\n')));
}

// Each column is as wide as its header and its cells, and shows the field chosen above it (a long
// caption as far as the column goes: the line above the table names it whole), so that a staff
// table of nine columns is seen whole on a screen 1366 pixels wide.
void TestTableImport::columnsAsWideAsTheirContents()
{
    TestHome home;
    TListDBModule db;
    ScriptedUi ui;
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath(QStringLiteral("штат.csv")), kStaffTable.toUtf8());
    TColumnMatchForm m(ui);
    m.setFile(file);
    auto *table = m.findChild<QTableWidget *>(QStringLiteral("tColumns"));
    QCOMPARE(table->columnCount(), 9);
    int total = 0;
    for (int c = 0; c < table->columnCount(); ++c) {
        auto *box = m.findChild<QComboBox *>(QStringLiteral("field%1").arg(c));
        const QFontMetrics fm(box->font());
        const int shown = std::min(fm.horizontalAdvance(box->currentText()),
                                   fm.horizontalAdvance(QStringLiteral("Номер подразделения")));
        QVERIFY2(table->columnWidth(c) >= shown, qPrintable(box->currentText()));
        total += table->columnWidth(c);
    }
    const QString said = m.findChild<QLabel *>(QStringLiteral("lMatches"))->text();
    QVERIFY2(said.contains(QStringLiteral("\"Период с\" — в поле \"Дата начала периода работы\"")), qPrintable(said));
    // No column is as wide as the longest caption of the list just because the list has it.
    const QFontMetrics fm(table->font());
    QVERIFY(table->columnWidth(1) < fm.horizontalAdvance(QStringLiteral("Профессия по штатному расписанию")));
    QVERIFY2(total + table->verticalHeader()->width() < 1366 - 60, qPrintable(QString::number(total)));
}

// A workbook's sheet is chosen in the window; the rows of that sheet are the ones loaded.
void TestTableImport::sheetChosenInTheWindow()
{
    TestHome home;
    TListDBModule db;
    storeFixture();
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("штат.xlsx"));
    {
        XlsxBook book(file);
        book.addSheet(QStringLiteral("Справка"), {{QStringLiteral("Примечание")}})
            .addRow({QStringLiteral("Список подготовлен отделом кадров")});
        XlsxSheet &staff = book.addSheet(QStringLiteral("Работники"), {{QStringLiteral("СНИЛС")},
                                                                       {QStringLiteral("Фамилия")},
                                                                       {QStringLiteral("Дата начала")},
                                                                       {QStringLiteral("Дата окончания")},
                                                                       {QStringLiteral("Профессия")}});
        staff.addRow({QStringLiteral("123-456-781 56"), QStringLiteral("Иванов"), QStringLiteral("01.01.2024"),
                      QStringLiteral("31.03.2024"), QStringLiteral("Формовщик")});
        staff.addRow({QStringLiteral("123-456-782 57"), QStringLiteral("Петров"), QStringLiteral("01.01.2024"),
                      QStringLiteral("31.03.2024"), QStringLiteral("Формовщик")});
        book.close();
    }
    bool listed = false;
    inColumnWindow(
        w, ui, file,
        [](TColumnMatchForm *m) {
            auto *sheets = m->findChild<QComboBox *>(QStringLiteral("cbSheet"));
            QVERIFY(sheets->isVisibleTo(m));
            QCOMPARE(sheets->count(), 2);
            QCOMPARE(sheets->currentText(), QStringLiteral("Справка"));
            sheets->setCurrentText(QStringLiteral("Работники"));
            auto *table = m->findChild<QTableWidget *>(QStringLiteral("tColumns"));
            QCOMPARE(table->rowCount(), 3); // the choices and the two rows
            QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Петров"));
            QCOMPARE(m->findChild<QComboBox *>(QStringLiteral("field0"))->currentText(),
                     QStringLiteral("Страховой номер"));
            QCOMPARE(m->sheet(), QStringLiteral("Работники"));
        },
        [&](TNameListLoadForm *f) {
            // No subdivision named: both wait in the upper table.
            QCOMPARE(f->lbFoundCount->text(), QStringLiteral("2"));
            listed = true;
        });
    QVERIFY(listed);
}

// The window's "save in Excel" writes a workbook under a workbook's name whatever the dialog gave:
// no extension gets ".xlsx", and a name the database has becomes a name of its own, the database
// staying as it was.
void TestTableImport::workbookSavedUnderItsOwnName()
{
    TestHome home;
    TListDBModule db;
    storeFixture();
    ScriptedUi ui;
    TMainForm w(ui);
    QVERIFY(w.firstShow());
    QTemporaryDir dir;
    ui.paths = {dir.filePath(QStringLiteral("Перечень"))};
    w.miSaveXlsxClick();
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Перечень.xlsx"))).size() > 0);
    const QString database = programFile(QStringLiteral("source.db"));
    QFile before(database);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray header = before.read(16);
    before.close();
    ui.paths = {database};
    w.miSaveXlsxClick();
    QVERIFY(QFileInfo(database + QStringLiteral(".xlsx")).size() > 0);
    QFile after(database);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.read(16), header);
    QCOMPARE(ui.texts(QStringLiteral("error")), QStringList());
}

SOMRAT_TEST_MAIN(TestTableImport)
#include "tst_tableimport.moc"
