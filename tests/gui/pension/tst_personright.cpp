#include "app/ui.h"
#include "db/database.h"
#include "db/dbtesthome.h"
#include "db/personstore.h"
#include "gui/pension/personrightform.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The window "Стаж и право на пенсию": the ledger of the lists, the earlier periods and the card as
// the user edits them, the date counted again at every change, and what "Сохранить" keeps.
class TestPersonRight : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editCountAndSave();
    void closingAsksAboutChanges();

private:
    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
};

namespace {

const QString kNum = QStringLiteral("112-233-445 95");

template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

void typeRow(QTableWidget *t, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        t->item(row, c)->setText(cells[c]);
}

} // namespace

void TestPersonRight::init()
{
    fHome = std::make_unique<DbTestHome>();
    // The rules of the pension right, as the installation puts them beside the classifiers.
    QFile::copy(QStringLiteral(SOMRAT_DATA_DIR "/pensionrules.json"), fHome->file(QStringLiteral("pensionrules.json")));
    fDb = std::make_unique<TListDBModule>();
    DbWriteTransaction t;
    const qint64 list = dbInsert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES "
                                                "('Завод', '087-001-000001', 2008, 12)"),
                                 {});
    const qint64 s =
        dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name) VALUES (?, '1', 'Цех')"), {list});
    const qint64 e = dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, birthDate, fired) "
                                             "VALUES (?, ?, 'Петров', 'Иван', 'Петрович', '10.02.1968', 1)"),
                              {s, kNum});
    const qint64 p = dbInsert(QStringLiteral("INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, rate) "
                                             "VALUES (?, '01.01.2002', '31.07.2008', 'Слесарь', 1)"),
                              {e});
    dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, '27-2')"), {p});
    t.commit();
}

void TestPersonRight::cleanup()
{
    fDb.reset();
    fHome.reset();
}

void TestPersonRight::editCountAndSave()
{
    ScriptedUi ui;
    TPersonRightForm form(ui, PersonService::load(kNum));
    auto *right = child<QLabel>(form, "lRight");
    auto *earlier = child<QTableWidget>(form, "tEarlier");
    // Dismissed in the latest list: nothing to continue, the date comes from the periods recorded.
    QVERIFY(!child<QCheckBox>(form, "chForecast")->isChecked());
    QCOMPARE(child<QTableWidget>(form, "tRecorded")->rowCount(), 1);
    // 6 years 7 months of list 2, at least half of 12 years 6 months: 60 minus two full 2 years 6 months.
    QCOMPARE(right->text(), QStringLiteral("10.02.2026"));

    // The years before the lists, typed: 5 years 10 months under the old code of list 2.
    child<QPushButton>(form, "bAddEarlier")->click();
    QCOMPARE(earlier->rowCount(), 1);
    typeRow(earlier, 0, {"01.03.1996", "31.12.2001", "ЗП12Б", "", "", "трудовая книжка"});
    // 12 years 5 months: 60 minus one year for each full 2 years 6 months.
    QCOMPARE(right->text(), QStringLiteral("10.02.2024"));
    QCOMPARE(child<QLabel>(form, "lPoint")->text(),
             QStringLiteral("пункт 2 части 1 статьи 30 Федерального закона № 400-ФЗ"));
    QVERIFY(!child<QPlainTextEdit>(form, "mSteps")->toPlainText().isEmpty());

    // Without the sex there is no date, and the reason is shown.
    auto *sex = child<QComboBox>(form, "cbSex");
    QCOMPARE(sex->currentText(), QStringLiteral("М")); // from the patronymic
    sex->setCurrentIndex(0);
    QVERIFY2(right->text().startsWith(QStringLiteral("нет (")), qPrintable(right->text()));
    sex->setCurrentIndex(1);
    QCOMPARE(right->text(), QStringLiteral("10.02.2024"));

    // A row whose date is no date is refused on saving, and nothing is stored.
    child<QPushButton>(form, "bAddEarlier")->click();
    typeRow(earlier, 1, {"31.02.1995", "28.02.1996", "ЗП12Б"});
    child<QPushButton>(form, "bSave")->click();
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages[0].text.contains(QStringLiteral("строка 2")), qPrintable(ui.messages[0].text));
    QVERIFY(PersonStore::loadPeriods(kNum).isEmpty());
    earlier->setCurrentCell(1, 0);
    child<QPushButton>(form, "bRemoveEarlier")->click();
    child<QPushButton>(form, "bSave")->click();
    QCOMPARE(ui.messages.size(), 1);

    const QList<PersonStore::EarlierPeriod> stored = PersonStore::loadPeriods(kNum);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].code, QStringLiteral("ЗП12Б"));
    QCOMPARE(stored[0].note, QStringLiteral("трудовая книжка"));
    QCOMPARE(stored[0].source, QStringLiteral("введен вручную"));
    const PersonStore::Card card = PersonStore::loadCard(kNum);
    QVERIFY(card.stored);
    QCOMPARE(card.sex, QStringLiteral("М"));

    // Opened again, the window counts what was kept.
    TPersonRightForm again(ui, PersonService::load(kNum));
    QCOMPARE(child<QLabel>(again, "lRight")->text(), QStringLiteral("10.02.2024"));
    QCOMPARE(child<QTableWidget>(again, "tEarlier")->rowCount(), 1);
}

void TestPersonRight::closingAsksAboutChanges()
{
    ScriptedUi ui;
    {
        // Nothing changed: the window closes without a question.
        TPersonRightForm form(ui, PersonService::load(kNum));
        form.show();
        child<QPushButton>(form, "bClose")->click();
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(!form.isVisible());
    }
    TPersonRightForm form(ui, PersonService::load(kNum));
    form.show();
    child<QCheckBox>(form, "chChildren")->setChecked(true);
    // "Отмена" keeps the window open; "Да" saves and closes.
    ui.answers = {Ui::Answer::Cancel, Ui::Answer::Yes};
    child<QPushButton>(form, "bClose")->click();
    QVERIFY(form.isVisible());
    child<QPushButton>(form, "bClose")->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(PersonStore::loadCard(kNum).twoChildren);
}

SOMRAT_TEST_MAIN(TestPersonRight)
#include "tst_personright.moc"
