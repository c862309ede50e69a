#include "app/helpers.h"
#include "gui/common/qtui.h"
#include "platformtest.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>

// The message boxes of the program: Russian button texts, the kind of box, the answer of the button
// pressed, and lines separated the way the program's texts separate them.
class TestQtUi : public QObject {
    Q_OBJECT
private slots:
    // First: no file dialog may have run before it in this process.
    void fileDialogStartsInDocumentsThenWhereTheLastFileWasChosen();
    void answers_data();
    void answers();
    void fileDialogInRussian();
};

void TestQtUi::answers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("result"); // 1 OK/Yes, 0 Cancel/No, 2 Cancel of three buttons
    const int question = QMessageBox::Question;
    QTest::newRow("yes") << "yesno"
                         << "Да" << QStringList{"Да", "Нет"} << question << 1;
    QTest::newRow("no") << "yesno"
                        << "Нет" << QStringList{"Да", "Нет"} << question << 0;
    QTest::newRow("ok") << "okcancel"
                        << "OK" << QStringList{"OK", "Отмена"} << question << 1;
    QTest::newRow("cancel") << "okcancel"
                            << "Отмена" << QStringList{"OK", "Отмена"} << question << 0;
    QTest::newRow("information with a question")
        << "infookcancel"
        << "OK" << QStringList{"OK", "Отмена"} << int(QMessageBox::Information) << 1;
    QTest::newRow("save: yes") << "yesnocancel"
                               << "Да" << QStringList{"Да", "Нет", "Отмена"} << question << 1;
    QTest::newRow("save: no") << "yesnocancel"
                              << "Нет" << QStringList{"Да", "Нет", "Отмена"} << question << 0;
    QTest::newRow("save: cancel") << "yesnocancel"
                                  << "Отмена" << QStringList{"Да", "Нет", "Отмена"} << question << 2;
    QTest::newRow("error") << "error"
                           << "OK" << QStringList{"OK"} << int(QMessageBox::Critical) << 0;
}

void TestQtUi::answers()
{
    QFETCH(QString, kind);
    QFETCH(QString, press);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);
    QFETCH(int, result);

    QStringList seen;
    QString text;
    int shownIcon = -1;
    QTimer::singleShot(50, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        shownIcon = box->icon();
        QAbstractButton *toPress = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            seen << b->text();
            if (b->text() == press)
                toPress = b;
        }
        if (toPress)
            toPress->click();
        else
            box->reject();
    });
    QtUi ui;
    const QString message = QStringLiteral("Код 28-ПДРК - устарел\n\rНомер 000-000-065754");
    int got = 0;
    if (kind == QLatin1String("yesno"))
        got = ui.confirmYesNo(message);
    else if (kind == QLatin1String("okcancel"))
        got = ui.confirmOkCancel(message);
    else if (kind == QLatin1String("infookcancel"))
        got = ui.informOkCancel(message);
    else if (kind == QLatin1String("yesnocancel"))
        got = std::array{1, 0, 2}[int(ui.askYesNoCancel(message))];
    else
        ui.error(message);
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(got, result);
    // Lines apart; codes and numbers do not wrap at their hyphens, a dash between words stays.
    QCOMPARE(text, QStringLiteral("Код 28\u2011ПДРК - устарел\nНомер 000\u2011000\u2011065754"));
}

void TestQtUi::fileDialogInRussian()
{
    // The desktop's language may be any: the columns of the file dialog read in Russian.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Отчеты")));
    QFile f(dir.filePath(QStringLiteral("список.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<a/>");
    f.close();
    QStringList folderRow, fileRow;
    QTimer::singleShot(50, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        QAbstractItemModel *model = dlg->proxyModel();
        auto *files = model ? qobject_cast<QFileSystemModel *>(dlg->proxyModel()->sourceModel()) : nullptr;
        auto row = [&](const QString &name) {
            const QModelIndex i = dlg->proxyModel()->mapFromSource(files->index(dir.filePath(name)));
            return QStringList{i.siblingAtColumn(1).data().toString(), i.siblingAtColumn(2).data().toString(),
                               i.siblingAtColumn(3).data().toString()};
        };
        if (files && QTest::qWaitFor([&] { return !row(QStringLiteral("Отчеты")).at(1).isEmpty(); })) {
            folderRow = row(QStringLiteral("Отчеты"));
            fileRow = row(QStringLiteral("список.xml"));
        }
        dlg->reject();
    });
    QtUi ui;
    QCOMPARE(ui.chooseOpenFile(QStringLiteral("Выбор файла"), QStringLiteral("файлы xml (*.xml)"), dir.path()),
             QString());
    QCOMPARE(folderRow.value(1), QStringLiteral("Папка"));
    QCOMPARE(fileRow.value(1), QStringLiteral("Файл XML"));
    QCOMPARE(fileRow.value(0), QStringLiteral("1 КБ"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY2(fileRow.value(2).startsWith(today + QLatin1Char(' ')), qPrintable(fileRow.value(2)));
}

// A dialog given no folder opens in the user's documents, later where the last file of this run was
// chosen; never in the folder the program happened to be started from.
void TestQtUi::fileDialogStartsInDocumentsThenWhereTheLastFileWasChosen()
{
    QTemporaryDir home, other;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    // On Windows the documents folder is the account's own, whatever HOME says.
    const QString documents = onWindows() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                          : QDir(home.path()).absoluteFilePath(QStringLiteral("Documents"));
    // A fresh account has no documents folder: it is made when first asked for.
    if (!onWindows())
        QVERIFY(!QFileInfo::exists(documents));
    const auto removeFile = qScopeGuard(
        [&] { QFile::remove(QDir(documents).filePath(QStringLiteral("ТВН_список.xml"))); });
    QCOMPARE(GetMyDocumentsPath(), documents);
    QVERIFY(QFileInfo(documents).isDir());
    for (const QString &folder : {documents, other.path()}) {
        QFile f(QDir(folder).filePath(QStringLiteral("ТВН_список.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<a/>");
    }
    // Notes the folder the dialog opens in, then chooses the file of that folder (or cancels).
    QString openedIn, proposedName;
    auto whenShown = [&openedIn, &proposedName](bool choose) {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, choose, &openedIn, &proposedName] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            openedIn = dlg->directory().absolutePath();
            if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposedName = name->text();
            if (!choose) {
                dlg->reject();
                return;
            }
            // Typed, as a user may: the dialog's list of files fills in a thread of its own.
            if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("ТВН_список.xml"));
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        });
        poll->start(20);
    };
    QtUi ui;
    whenShown(false);
    QCOMPARE(ui.chooseOpenFile(QStringLiteral("Выбор файла"), QString(), QString()), QString());
    QCOMPARE(openedIn, documents);

    whenShown(true);
    QCOMPARE(ui.chooseOpenFile(QStringLiteral("Выбор файла"), QString(), other.path()),
             QDir(other.path()).absoluteFilePath(QStringLiteral("ТВН_список.xml")));

    whenShown(false);
    QCOMPARE(ui.chooseOpenFile(QStringLiteral("Выбор файла"), QString(), QString()), QString());
    QCOMPARE(openedIn, QDir(other.path()).absolutePath());

    // The documents folder given as the start: opened as a folder, no file name proposed.
    whenShown(false);
    QCOMPARE(ui.chooseOpenFile(QStringLiteral("Выбор файла"), QString(), GetMyDocumentsPath()), QString());
    QCOMPARE(openedIn, documents);
    QCOMPARE(proposedName, QString());
    whenShown(false);
    QCOMPARE(ui.chooseFolder(QStringLiteral("Выбор папки"), GetMyDocumentsPath()), QString());
    QCOMPARE(openedIn, documents);

    // A year's fund files are chosen together.
    for (const char *name : {"СЗВ-СТАЖ.xml", "СЗВ-М.xml"}) {
        QFile f(QDir(other.path()).filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("\"СЗВ-СТАЖ.xml\" \"СЗВ-М.xml\""));
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
    });
    poll->start(20);
    QStringList both = ui.chooseOpenFiles(QStringLiteral("Выбор файлов"), QString(), other.path());
    both.sort();
    QCOMPARE(both, (QStringList{QDir(other.path()).absoluteFilePath(QStringLiteral("СЗВ-М.xml")),
                                QDir(other.path()).absoluteFilePath(QStringLiteral("СЗВ-СТАЖ.xml"))}));
}

SOMRAT_TEST_MAIN(TestQtUi)
#include "tst_qtui.moc"
