#include "clirun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestCliCheck : public QObject {
    Q_OBJECT
private slots:
    void plantedErrors();
    void cleanList();
    void badUsage();
};

namespace {
const QString kFixture = QStringLiteral(SOMRAT_FIXTURES "/check-list.json");

QString load(const QTemporaryDir &home, const QString &json)
{
    QString out;
    if (runCliStatus(home.path(), {QStringLiteral("load-json"), json}, &out) != 0)
        return {};
    return out.trimmed();
}
} // namespace

void TestCliCheck::plantedErrors()
{
    QTemporaryDir home;
    const QString id = load(home, kFixture);
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("Подразделение № 2 \"Механический цех\", Участок \"\":\n"
                                   "- Позиции шт. расписания, строка 1: [Предупреждение] Поле \"Подтверждающий "
                                   "документ\" рекомендовано к заполнению\n"
                                   "- Поименный список, строка 2: Значение \"112-233-445 96\" не является верным "
                                   "страховым номером\n"
                                   "- Поименный список, строка 2: Не указано имя работника\n"
                                   "- Поименный список, строка 2: Период работы 01.12.2022-31.03.2023 выходит за "
                                   "пределы отчетного периода (01.01.2023-31.03.2023), указанного для Перечня\n"
                                   "- Для организации указан отопительный сезон, но соответствующей позиции "
                                   "штатного расписания не найдено.\n"));
}

void TestCliCheck::cleanList()
{
    // The clean subdivision alone, without the organisation's heating season.
    QFile f(kFixture);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject org = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    subdivs.removeLast();
    org.insert(QStringLiteral("subdiv"), subdivs);
    org.insert(QStringLiteral("ot1beg"), QString());
    org.insert(QStringLiteral("ot1end"), QString());
    QTemporaryDir home;
    const QString json = home.filePath(QStringLiteral("clean.json"));
    QFile out(json);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(org).toJson());
    out.close();
    const QString id = load(home, json);
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    QCOMPARE(r.out, QString());
    QCOMPARE(r.code, 0);

    // A card that fails its check: its message instead of the protocol.
    org.insert(QStringLiteral("listType"), QStringLiteral("Исходная"));
    org.insert(QStringLiteral("num"), QStringLiteral("087-001-000999"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(org).toJson());
    out.close();
    const QString bad = load(home, json);
    const CliRun c = runCli(home.path(), {QStringLiteral("check"), bad});
    QCOMPARE(c.out, QStringLiteral("Выберите тип перечня!\n"));
    QCOMPARE(c.code, 1);
}

void TestCliCheck::badUsage()
{
    QTemporaryDir home;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check")}), 2);
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check"), QStringLiteral("x")}), 2);
    QString err;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check"), QStringLiteral("42")}, nullptr, &err), 2);
    QVERIFY(err.contains(QStringLiteral("нет перечня с ключом 42")));
}

QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
