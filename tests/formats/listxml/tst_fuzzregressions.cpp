#include "app/error.h"
#include "app/ui.h"
#include "db/database.h"
#include "formats/listxml/listloader.h"

#include "testhome.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Inputs the fuzzing harness found to break a reader (tests/fixtures/fuzz, named after the target),
// read again as they are; with scripts/test --sanitize a use of freed memory fails at once.
class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void listReaderInputs();
    void officialOutsideTheOrganisation();
    void loadFailingHalfwayLeavesNothing();
};

void TestFuzzRegressions::listReaderInputs()
{
    const QDir dir(QStringLiteral(SOMRAT_FIXTURES "/fuzz"));
    const QStringList files = dir.entryList({QStringLiteral("listread-*")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        int lists = 0;
        TListLoader::readLists(f.readAll(), name, [&](TTheList &) { ++lists; });
        QVERIFY(lists >= 0);
    }
}

// A Директор outside Предприятие, in a list after one whose director was read: its ФИО went to the
// freed director of the list before.
void TestFuzzRegressions::officialOutsideTheOrganisation()
{
    const QByteArray bytes =
        "<ПеречниЛьготныхПрофессий>"
        "<Перечень><Предприятие РегНомер=\"1\"><Директор><ФИО>Первый</ФИО></Директор></Предприятие></Перечень>"
        "<Перечень><Директор><ФИО>Чужой</ФИО></Директор><Предприятие РегНомер=\"2\"/></Перечень>"
        "</ПеречниЛьготныхПрофессий>";
    QStringList directors;
    const auto errors = TListLoader::readLists(bytes, QStringLiteral("проба.xml"), [&](TTheList &l) {
        directors << (l.dir ? l.dir->fio : QStringLiteral("-"));
    });
    QVERIFY(errors.isEmpty());
    QCOMPARE(directors, (QStringList{QStringLiteral("Первый"), QStringLiteral("-")}));
}

// Files that pass the check and fail while their subdivisions are being stored: the list's writer,
// still open, put the list's keys back into the reader's list after the reader was gone. The load
// must end with a message and store nothing.
void TestFuzzRegressions::loadFailingHalfwayLeavesNothing()
{
    TestHome home;
    TListDBModule db;
    const QDir dir(QStringLiteral(SOMRAT_FIXTURES "/fuzz"));
    const QStringList files = dir.entryList({QStringLiteral("listcheck-*")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        TListLoader loader;
        QCOMPARE(loader.check(dir.filePath(name)), QStringList());
        SilentProgress progress;
        bool refused = false;
        try {
            refused = !loader.loadList(progress).isEmpty();
        } catch (const SomratError &) {
            refused = true;
        }
        QVERIFY2(refused, qPrintable(name));
        QCOMPARE(dbScalar(QStringLiteral("SELECT COUNT(*) FROM List")).toInt(), 0);
        QCOMPARE(dbScalar(QStringLiteral("SELECT COUNT(*) FROM Subdivision")).toInt(), 0);
    }
}

SOMRAT_TEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
