#include "listxml/listloader.h"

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

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
