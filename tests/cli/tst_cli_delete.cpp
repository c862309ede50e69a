/*
 * Walks one stored list through its life. load-json prints the new key; delete-list exits 1 for an
 * unknown number, 2 for a non-numeric key and 0 for the real key. After the deletion, lists prints
 * nothing and dump of that key exits 1.
 */
#include "clirun.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
int cli(const QString &home, const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    return runCliStatus(home, args, out, err);
}
} // namespace

class TestCliDelete : public QObject {
    Q_OBJECT
private slots:
    void deleteList();
};

void TestCliDelete::deleteList()
{
    QTemporaryDir home;
    QString out;
    const QString json = QStringLiteral(SOMRAT_FIXTURES "/list-store.json");
    QCOMPARE(cli(home.path(), {QStringLiteral("load-json"), json}, &out), 0);
    const QString key = out.trimmed();
    QCOMPARE(cli(home.path(), {QStringLiteral("delete-list"), QStringLiteral("999999")}), 1);
    QCOMPARE(cli(home.path(), {QStringLiteral("delete-list"), QStringLiteral("x")}), 2);
    QCOMPARE(cli(home.path(), {QStringLiteral("delete-list"), key}), 0);
    QCOMPARE(cli(home.path(), {QStringLiteral("lists")}, &out), 0);
    QCOMPARE(out, QString());
    QCOMPARE(cli(home.path(), {QStringLiteral("dump"), key}), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestCliDelete)
#include "tst_cli_delete.moc"
