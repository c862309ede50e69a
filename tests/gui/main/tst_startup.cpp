/*
 * Runs the program's start-up path and exercises its error dialog, all under the one
 * SomratApplication created in main. The start-up tests call startProgram with a ScriptedUi inside
 * a fresh TestHome, then inspect the returned windows, the texts the ui collected and the logger
 * entries. The other tests fill TErrorWithStackTraceForm directly, or send it an exception thrown
 * during event delivery through the application's setErrorDialog. Modal windows opened by the code
 * under test are closed or accepted by timers started before the blocking call, because the timers
 * fire inside the dialog's own loop.
 */
#include "app/logger.h"
#include "app/ui.h"
#include "db/database.h"
#include "gui/common/errordialog.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/startup.h"
#include "platformtest.h"
#include "testhome.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {
// Its event handler throws std::runtime_error for a QEvent::User event, so an exception is raised
// inside Qt's event delivery; every other event goes to QObject::event.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Сбой обработчика");
        return QObject::event(e);
    }
};

// After 50 ms of event-loop time, closes whichever modal widget is active, or does nothing if
// there is none. It must be called before the call that opens the dialog, because that call blocks
// and the timer can only fire in the dialog's loop.
void closeModalSoon()
{
    QTimer::singleShot(50, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void reachesMainWindowWithLogInOrder();
    void errorDialogKeepsEveryStack();
    void unexpectedErrorReachesDialog();
    void errorOnFirstShowReachesDialog();
};

// The start-up must succeed, open a main form and report no error, and its log must hold the
// expected entries in this order.
void TestStartup::reachesMainWindowWithLogInOrder()
{
    TestHome home;
    // The log is cleared before starting so that its first entry is the logger's own creation
    // message, which the check on log.first() relies on.
    TLogger::instance().clearForTests();
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY2(windows, qPrintable(ui.texts(QStringLiteral("error")).join(QLatin1Char('\n'))));
    QVERIFY(windows->mainForm);
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());
    // No program name for the platform to append to the windows' own captions.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString());

    const QStringList log = TLogger::instance().entries();
    const QStringList expected{
        QStringLiteral("Логгер успешно создан"),
        QStringLiteral("Запуск программы ("),
        QStringLiteral("Инициализация"),
        QStringLiteral("Установка региональных стандартов"),
        QStringLiteral("Отображение окна запуска программы"),
        QStringLiteral("Установка соединения с БД"),
        QStringLiteral("Создание форм"),
        QStringLiteral("Инициализация завершена"),
    };
    // `at` only moves forward and stays on a match. For expected A, B and log [A, x, B], the
    // search stops at 0 for A and then at 2 for B. If B came before A, the search for B would run
    // off the end and fail. Entries are matched by prefix, so "Запуск программы (" accepts any
    // text after the bracket.
    int at = 0;
    for (const QString &e : expected) {
        while (at < log.size() && !log[at].startsWith(e))
            ++at;
        QVERIFY2(at < log.size(), qPrintable(QStringLiteral("missing or out of order: ") + e + QLatin1Char('\n') +
                                             log.join(QLatin1Char('\n'))));
    }
    // The first and last entries are compared whole, not by prefix, so nothing may be logged
    // before the logger's message or after the completion message.
    QCOMPARE(log.first(), expected.first());
    QCOMPARE(log.last(), expected.last());
}

// Two SetError calls: the label keeps only the latest message, while the memo keeps the stack
// lines of both calls. Here that gives three lines, and the copy text is the message, a blank
// line, then those three lines.
void TestStartup::errorDialogKeepsEveryStack()
{
    TErrorWithStackTraceForm dlg;
    dlg.SetError(QStringLiteral("Первая"), {QStringLiteral("#0 a"), QStringLiteral("#1 b")});
    dlg.SetError(QStringLiteral("Вторая"), {QStringLiteral("#0 c")});
    QCOMPARE(dlg.ErrorMessageLabel_UI->text(), QStringLiteral("Вторая"));
    QCOMPARE(dlg.ErrorStackTraceMemo_UI->toPlainText(), QStringLiteral("#0 a\n#1 b\n#0 c"));
    QCOMPARE(dlg.copyText(), QStringLiteral("Вторая\n\n#0 a\n#1 b\n#0 c"));
    // The copy button must place exactly copyText() on the system clipboard.
    dlg.CopyButtonUIClick();
    QCOMPARE(QApplication::clipboard()->text(), dlg.copyText());
}

void TestStartup::unexpectedErrorReachesDialog()
{
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    TErrorWithStackTraceForm dlg;
    // Installs the local dialog as the application's receiver of unexpected errors.
    app->setErrorDialog(&dlg);
    Thrower thrower;
    // The dialog is shown modally when the error arrives, so the close timer is armed first; the
    // dialog is then closed and sendEvent can return.
    closeModalSoon();
    QEvent event(QEvent::User);
    // sendEvent delivers synchronously, so the dialog already holds the message when the call
    // returns.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(dlg.ErrorMessageLabel_UI->text(), QStringLiteral("Сбой обработчика"));
    // The stack was taken where the exception was thrown: it names the handler that threw, and
    // every frame names its module.
    const QStringList lines = dlg.ErrorStackTraceMemo_UI->toPlainText().split(QLatin1Char('\n'));
    const QString all = lines.join(QLatin1Char('\n'));
    // Frames are formatted per platform: on Windows each gives its module and an address;
    // elsewhere each gives its module and the symbol.
    if (onWindows()) {
        // A Windows build names the module and the address of each frame (no symbol table is read).
        QVERIFY2(all.contains(QStringLiteral("{tst_startup.exe} 0x")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("{Qt6Core.dll} 0x")), qPrintable(all));
    } else {
        QVERIFY2(all.contains(QStringLiteral("{tst_startup} (anonymous namespace)::Thrower::event")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("{libQt6Core.so")), qPrintable(all));
    }
    // Each stack line must start with "#", digits or spaces, the module in braces and a space, as
    // in "#0 {tst_startup} (anonymous namespace)::Thrower::event".
    for (const QString &line : lines)
        QVERIFY2(QRegularExpression(QStringLiteral("^#[ 0-9]+ \\{[^}]+\\} ")).match(line).hasMatch(), qPrintable(line));
    // Clears the application's pointer before dlg is destroyed at the end of the scope.
    app->setErrorDialog(nullptr);
}

// A failure during the first showing of the main window must reach the error dialog, and the main
// window must still end up visible.
void TestStartup::errorOnFirstShowReachesDialog()
{
    // Two lists make the first showing ask which one to open; the chosen one then fails to load.
    TestHome home;
    {
        // The block ends the module's lifetime once the rows are inserted, before startProgram
        // opens the database itself.
        TListDBModule db;
        // Both rows share regNum, year and period and differ only in name.
        for (const char *name : {"Завод", "Фабрика"})
            dbExec(QStringLiteral("INSERT INTO List (regNum, lstYear, lstPeriod, name) VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("087-001-000001"), 2024, 12, QString::fromUtf8(name)});
    }
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY(windows);
    // The table is dropped only after the start-up has succeeded, so the failure surfaces when the
    // chosen list is loaded inside showMainWindow.
    dbExec(QStringLiteral("DROP TABLE Subdivision"));

    QStringList modals;
    QTimer answer;
    // Every 20 ms, records the active modal widget's object name and accepts it if it is a
    // QDialog. The selection is taken as it stands and the error dialog is dismissed, so
    // showMainWindow can return.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        modals << w->objectName();
        if (auto *d = qobject_cast<QDialog *>(w))
            d->accept();
    });
    answer.start(20);
    QVERIFY(showMainWindow(*app, *windows));
    answer.stop();
    // Each dialog is accepted on the first tick that sees it, so it is recorded once. Any extra or
    // repeated dialog, or a different order, changes this list.
    QCOMPARE(modals, (QStringList{QStringLiteral("TOrgSelect"), QStringLiteral("TErrorWithStackTraceForm")}));
    QVERIFY2(windows->errorForm->ErrorMessageLabel_UI->text().contains(QStringLiteral("Subdivision")),
             qPrintable(windows->errorForm->ErrorMessageLabel_UI->text()));
    QVERIFY(windows->mainForm->isVisible());
    // errorForm received the message, so it was the application's error dialog; the pointer is
    // cleared before windows is destroyed.
    app->setErrorDialog(nullptr);
}

// A single SomratApplication serves every test function; the tests reach it through
// QCoreApplication::instance() with a cast.
int main(int argc, char **argv)
{
    SomratApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
