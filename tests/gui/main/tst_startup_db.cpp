#include "app/logger.h"
#include "app/ui.h"
#include "db/database.h"
#include "gui/common/busywaitview.h"
#include "gui/common/processform.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/startup.h"
#include "testhome.h"

#include <QSqlRecord>
#include <QtTest>

// The database step of the start-up: a home whose database or classifier cannot be opened ends the
// start-up through the failure path with the engine's message; an older file is upgraded and used.
class TestStartupDatabase : public QObject {
    Q_OBJECT
private slots:
    void failureEndsStartUp_data();
    void failureEndsStartUp();
    void olderFileStarts();
    void missingDatabaseWithBackupsIsSaid();
    void waitForAnotherProgramIsShown();
};

void TestStartupDatabase::failureEndsStartUp_data()
{
    QTest::addColumn<QString>("breakWhat");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << "source.db"
                                    << "поврежден или не является базой данных программы";
    QTest::newRow("no classifier") << "okpdtr.csv"
                                   << "классификатора профессий";
}

void TestStartupDatabase::failureEndsStartUp()
{
    QFETCH(QString, breakWhat);
    QFETCH(QString, message);
    TestHome home;
    if (breakWhat == QLatin1String("source.db")) {
        QFile f(home.file(breakWhat));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '#'));
    } else {
        QVERIFY(QFile::remove(home.file(breakWhat)));
    }
    TLogger::instance().clearForTests();
    ScriptedUi ui;
    ui.paths << home.file(QStringLiteral("lgot.log"));
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    QVERIFY(!startProgram(*app, ui));

    const QStringList errors = ui.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Возникла ошибка при инициализации программы.\n\r")),
             qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QVERIFY(errors[0].endsWith(QStringLiteral("\n\rУкажите, пожалуйста, путь для сохранения лога.")));
    const QStringList log = TLogger::instance().entries();
    QVERIFY(log.contains(QStringLiteral("Ошибка при инициализации!!!")));
    QVERIFY(!log.contains(QStringLiteral("Создание форм")));
    QVERIFY(QFileInfo::exists(home.file(QStringLiteral("lgot.log"))));
    QVERIFY(!TListDBModule::instance());
}

void TestStartupDatabase::olderFileStarts()
{
    TestHome home;
    {
        DbFileConnection c(home.file(QStringLiteral("source.db")));
        dbExec(c.db(), QStringLiteral("CREATE TABLE List (list_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                                      "regNum TEXT, lstYear INTEGER)"));
        dbExec(c.db(), QStringLiteral("INSERT INTO List (name, regNum, lstYear) VALUES (?, ?, ?)"),
               {QStringLiteral("Завод"), QStringLiteral("087-001"), 2020});
    }
    TLogger::instance().clearForTests();
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY2(windows, qPrintable(ui.texts(QStringLiteral("error")).join(QLatin1Char('\n'))));
    QVERIFY(mainDb().record(QStringLiteral("List")).contains(QStringLiteral("lstPeriod")));
    QVERIFY(mainDb().record(QStringLiteral("WorkPeriod")).contains(QStringLiteral("add_stag")));
    QVERIFY(TLogger::instance().entries().contains(QStringLiteral("Изменения БД для версии 3.0")));
    windows.reset();
    QVERIFY(!TListDBModule::instance());
}

// source.db gone but its backups there: the start goes on with a new empty database, and the user is
// told where the old data is before the main window shows.
void TestStartupDatabase::missingDatabaseWithBackupsIsSaid()
{
    TestHome home;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    {
        ScriptedUi ui;
        auto windows = startProgram(*app, ui);
        QVERIFY(windows);
        QVERIFY(ui.texts(QStringLiteral("warning")).isEmpty());
    }
    QVERIFY(QFile::remove(home.file(QStringLiteral("source.db"))));
    ScriptedUi ui;
    auto windows = startProgram(*app, ui);
    QVERIFY(windows);
    const QStringList warnings = ui.texts(QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(QStringLiteral("создана новая пустая база данных")), qPrintable(warnings[0]));
    QVERIFY2(warnings[0].contains(QStringLiteral("backup_current")), qPrintable(warnings[0]));
}

// The run's wait view is in place from the start-up on; a wait shows the progress window with what
// is waited for, and the window goes once the statement went on (the program back in its loop).
void TestStartupDatabase::waitForAnotherProgramIsShown()
{
    TestHome home;
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY(windows && windows->busyWait);
    TProcessForm *form = windows->busyWait->form();
    QVERIFY(!form->isVisible());
    windows->busyWait->waiting(2500, 10000);
    QVERIFY(form->isVisible());
    QCOMPARE(form->text(), QStringLiteral("В базу данных записывает другая программа. Ожидание окончания записи "
                                          "(не более 10 с)..."));
    QCOMPARE(form->position(), 25);
    QTRY_VERIFY(!form->isVisible());
}

int main(int argc, char **argv)
{
    SomratApplication app(argc, argv);
    TestStartupDatabase t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup_db.moc"
