#include "app/programfolder.h"
#include "app/session.h"
#include "app/ui.h"
#include "imports/columnmatchform.h"
#include "db/database.h"
#include "formats/listjson/listjson.h"
#include "db/liststore.h"
#include "main/mainform.h"
#include "imports/namelistloadform.h"
#include "testhome.h"

#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

void storeFixture()
{
    QFile f(QStringLiteral(SOMRAT_FIXTURES "/list-store.json"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no fixture list-store.json");
    TTheList org = ListJson::fromText(f.readAll());
    SilentProgress progress;
    saveListToDB(org, QString(), progress);
}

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

} // namespace

class TestTableImport : public QObject {
    Q_OBJECT
private slots:
    void matchedInTheWindowAndRemembered();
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

QTEST_MAIN(TestTableImport)
#include "tst_tableimport.moc"
