#include "app/helpers.h"
#include "app/outputfile.h"
#include "app/platform.h"
#include "platformtest.h"
#include "testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// Files where Windows and Unix differ: names with Cyrillic letters and spaces, and a file that
// another program holds open (a spreadsheet program showing the report), which Windows does not
// let anybody replace.
namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void databaseNames_data();
    void databaseNames();
    void renameOverFile();
    void outputBesideOpenFile();
    void outputOverOpenFile();
    void openFileCountsAsLocked();
};

void TestPlatform::databaseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Latin") << "source.db";
    QTest::newRow("Cyrillic and spaces") << "Папка с пробелом/база данных.db";
    QTest::newRow("letters outside Windows-1251") << "Łódź Ŝ/источник.db";
}

// The database engine opens the very file the program names, whatever its letters.
void TestPlatform::databaseNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(libraryFileName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    QCOMPARE(rc, SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(QFileInfo(path).size() > 0);
}

// A rename puts the new file over the old one in one step, as on Unix.
void TestPlatform::renameOverFile()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("копия.part")), to = dir.filePath(QStringLiteral("копия 1.db"));
    QVERIFY(writeFile(from, "new"));
    QVERIFY(writeFile(to, "old"));
    QString error;
    QVERIFY2(renameReplacing(from, to, error), qPrintable(error));
    QCOMPARE(bytesOf(to), QByteArray("new"));
    QVERIFY(!QFileInfo::exists(from));
}

// A report written into a folder where another file is open: the open file does not stand in the way.
void TestPlatform::outputBesideOpenFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Отчеты за 2024 год"));
    QVERIFY(QDir().mkpath(folder));
    QFile open(folder + QStringLiteral("/Перечень.xlsx"));
    QVERIFY(open.open(QIODevice::WriteOnly));
    OutputFile out(folder + QStringLiteral("/Протокол проверки.txt"));
    QVERIFY2(out.open(), qPrintable(out.errorString()));
    out.device().write("строка\r\n");
    QVERIFY2(out.commit(), qPrintable(out.errorString()));
    QCOMPARE(bytesOf(folder + QStringLiteral("/Протокол проверки.txt")), QByteArray("строка\r\n"));
}

// The target is open in another program. Windows refuses to replace it: the message says why in
// Russian, the open file keeps its content and nothing of the new one is left. Unix replaces it.
void TestPlatform::outputOverOpenFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Список работников.txt"));
    QVERIFY(writeFile(target, "old"));
    QFile holder(target);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    OutputFile out(target);
    QVERIFY2(out.open(), qPrintable(out.errorString()));
    out.device().write("new");
    const bool done = out.commit();
    if (onWindows()) {
        QVERIFY(!done);
        QVERIFY2(out.errorString().contains(QStringLiteral("открыт в другой программе")), qPrintable(out.errorString()));
        holder.close();
        QCOMPARE(bytesOf(target), QByteArray("old"));
    } else {
        QVERIFY2(done, qPrintable(out.errorString()));
        QCOMPARE(holder.readAll(), QByteArray("old")); // the holder keeps what it opened
        holder.close();
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Список работников.txt")});

    // Closed in the other program, the file is replaced.
    OutputFile again(target);
    QVERIFY(again.open());
    again.device().write("newer");
    QVERIFY2(again.commit(), qPrintable(again.errorString()));
    QCOMPARE(bytesOf(target), QByteArray("newer"));
}

// On Windows a file another handle holds open cannot be taken alone, so it counts as in use.
void TestPlatform::openFileCountsAsLocked()
{
    if (!onWindows())
        QSKIP("on Unix an open file without a lock is not in use");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Книга 1.xlsx"));
    QVERIFY(writeFile(path, "x"));
    QVERIFY(!IsFileLocked(path));
    QFile holder(path);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    QVERIFY(IsFileLocked(path));
    holder.close();
    QVERIFY(!IsFileLocked(path));
}

SOMRAT_TEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
