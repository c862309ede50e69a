/*
 * Tests the check command, which prints the whole-list check protocol for a stored list. Each test
 * builds a list from the check fixture, possibly editing it first, and stores it in a fresh
 * temporary home through checklist::load. That call returns the key given to check; the test then
 * compares stdout and the exit status. The protocol puts lines under a heading for each
 * subdivision and ends with a section for the list as a whole. A clean list prints nothing and
 * exits 0, a list with errors exits 1, and a missing, non-numeric or unknown key exits 2.
 */
#include "checklist.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCliCheck : public QObject {
    Q_OBJECT
private slots:
    void plantedErrors();
    void cleanList();
    void positionAndTimeFaults();
    void refusedCardDate();
    void badUsage();
};

using checklist::load;

void TestCliCheck::plantedErrors()
{
    QTemporaryDir home;
    // An empty key means the load failed, so the test stops before check runs without a valid key.
    const QString id = load(home.path(), QStringLiteral(SOMRAT_FIXTURES "/check-list.json"));
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    // Status 1 comes with errors in the protocol; the one warning is printed among them, marked
    // [Предупреждение].
    QCOMPARE(r.code, 1);
    // Compared as a whole, so the line order, the heading with its empty section name and the
    // trailing newline are all fixed. No heading for subdivision № 1 appears, so a subdivision
    // with nothing to report is left out.
    QCOMPARE(r.out, QStringLiteral("Подразделение № 2 \"Механический цех\", Участок \"\":\n"
                                   "- Позиции шт. расписания, строка 1: [Предупреждение] Поле \"Подтверждающий "
                                   "документ\" рекомендовано к заполнению\n"
                                   "- Поименный список, строка 2: Значение \"112-233-445 96\" не является верным "
                                   "страховым номером\n"
                                   "- Поименный список, строка 2: Не указано имя работника\n"
                                   "- Поименный список, строка 2: Период работы 01.12.2022-31.03.2023 выходит за "
                                   "пределы отчетного периода (01.01.2023-31.03.2023), указанного для Перечня\n"
                                   "Перечень в целом:\n"
                                   "- Для организации указан отопительный сезон, но соответствующей позиции "
                                   "штатного расписания не найдено.\n"));
}

// Two runs over the same JSON file. The clean list must give empty output and 0; the rewritten
// card must give only its own message and 1.
void TestCliCheck::cleanList()
{
    // The clean subdivision alone, without the organisation's heating season.
    QJsonObject org = checklist::clean();
    QTemporaryDir home;
    // write returns the path it wrote; the second write below uses the same name, so json still
    // names the rewritten file.
    const QString json = checklist::write(home.path(), QStringLiteral("clean.json"), org);
    const QString id = load(home.path(), json);
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    // Comparing out before code means a failing run reports its unexpected protocol, not only the
    // status.
    QCOMPARE(r.out, QString());
    QCOMPARE(r.code, 0);

    // A card that fails its check: its message instead of the protocol.
    org.insert(QStringLiteral("listType"), QStringLiteral("Исходная"));
    org.insert(QStringLiteral("num"), QStringLiteral("087-001-000999"));
    QVERIFY(!checklist::write(home.path(), QStringLiteral("clean.json"), org).isEmpty());
    const QString bad = load(home.path(), json);
    const CliRun c = runCli(home.path(), {QStringLiteral("check"), bad});
    // The card message replaces the protocol entirely, with no subdivision heading and no
    // whole-list section.
    QCOMPARE(c.out, QStringLiteral("Выберите тип перечня!\n"));
    QCOMPARE(c.code, 1);
}

// Each edit below is planted to bring out specific lines in the expected protocol, on top of the
// errors the fixture already carries.
void TestCliCheck::positionAndTimeFaults()
{
    // The faulty subdivision gets faults of the positions and of the work-time columns as well.
    QJsonObject org = checklist::read();
    // QJsonArray and QJsonObject are value types, so every nested change is written back level by
    // level (pos into sub, sub into subdivs, subdivs into org); skipping one level would leave the
    // edit out of the written file.
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    QJsonObject sub = subdivs[1].toObject();
    QJsonArray pos = sub.value(QStringLiteral("pos")).toArray();
    QJsonObject p = pos[0].toObject();
    // A fact of 5 on a position marked УДАЛЕНА yields the deleted-position line. At the end of the
    // section it also yields the mismatch with the 2 people counted from the list.
    p.insert(QStringLiteral("fact"), QStringLiteral("5"));
    p.insert(QStringLiteral("posType"), QStringLiteral("УДАЛЕНА"));
    pos[0] = p;
    sub.insert(QStringLiteral("pos"), pos);
    QJsonArray empl = sub.value(QStringLiteral("empl")).toArray();
    QJsonObject petrov = empl[1].toObject();
    QJsonArray periods = petrov.value(QStringLiteral("workPeriod")).toArray();
    QJsonObject w = periods[0].toObject();
    // ВИРУС on a period from 01.01.2023 to 31.03.2023 gives the date-range error. 18 hours gives
    // the pedagogical-staff error, and 2.5 gives two rate lines: one for the range 0 to 2, one
    // saying no rate may be given.
    w.insert(QStringLiteral("stag"), QStringLiteral("ВИРУС"));
    w.insert(QStringLiteral("hours"), QStringLiteral("18"));
    w.insert(QStringLiteral("rate"), QStringLiteral("2.5"));
    periods[0] = w;
    petrov.insert(QStringLiteral("workPeriod"), periods);
    empl[1] = petrov;
    sub.insert(QStringLiteral("empl"), empl);
    subdivs[1] = sub;
    org.insert(QStringLiteral("subdiv"), subdivs);
    QTemporaryDir home;
    const QString json = checklist::write(home.path(), QStringLiteral("rules.json"), org);
    const QString id = load(home.path(), json);
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    QCOMPARE(r.code, 1);
    const QString n1 = QStringLiteral("- Поименный список, строка 1: ");
    // Both rate lines share this prefix, which names the field and the rejected value.
    const QString rate = n1 + QStringLiteral("Значение поля \"Ставка\" (2.5) неверное. ");
    // Split on newlines so a failure shows the differing line; the final empty string requires a
    // trailing newline. The count comparisons for the position come after all employee lines, not
    // beside the other position lines.
    QCOMPARE(r.out.split(QLatin1Char('\n')),
             QStringList({"Подразделение № 2 \"Механический цех\", Участок \"\":",
                          "- Позиции шт. расписания, строка 1: [Предупреждение] Поле \"Подтверждающий документ\" "
                          "рекомендовано к заполнению",
                          "- Позиции шт. расписания, строка 1: Позиция помечена как удаленная. Фактическая "
                          "численность по позиции должна быть нулевая (Для удаленной позиции не должно быть "
                          "поименного списка)",
                          n1 + "Период работы с 01.01.2023 по 31.03.2023 :Код \"ВИРУС\" проставляется для периодов "
                               "работы с 01.01.2020 до 30.09.2020",
                          rate + "Ставка должна быть числом от 0 до 2",
                          rate + "Ставка не должна указываться",
                          n1 + "Графа \"Часы\" предназначена для указания выработки педагогического персонала "
                               "(27-ПДРК,28-ПДРК,27-ПД,28-ПД,27-ПДДО)",
                          "- Поименный список, строка 2: Значение \"112-233-445 96\" не является верным страховым "
                          "номером",
                          "- Поименный список, строка 2: Не указано имя работника",
                          "- Поименный список, строка 2: Период работы 01.12.2022-31.03.2023 выходит за пределы "
                          "отчетного периода (01.01.2023-31.03.2023), указанного для Перечня",
                          "- Позиции шт. расписания, строка 1: Ожидалось 2. Фактическая численность (5 чел.) не "
                          "совпадает с численностью, рассчитанной по поименному списку (2 чел.) (фактическая "
                          "численность должна соответствовать поименному списку)",
                          "- Позиции шт. расписания, строка 1: [Предупреждение] Ожидалось 3.5. Количество ставок по "
                          "штатному расписанию (2 ставки) не совпадает с количеством ставок, рассчитанным по "
                          "поименному списку (3.5 ставки) (количество ставок по штатному расписанию должно "
                          "соответствовать поименному списку)",
                          "Перечень в целом:",
                          "- Для организации указан отопительный сезон, но соответствующей позиции штатного "
                          "расписания не найдено.",
                          ""}));
}

void TestCliCheck::refusedCardDate()
{
    // The editor refuses a certification date of the card with a message box and stops its check;
    // the whole-list check lists that message, so the list is not taken for clean.
    QJsonObject org = checklist::clean();
    QJsonArray subdivs = org.value(QStringLiteral("subdiv")).toArray();
    QJsonObject sub = subdivs[0].toObject();
    // A year of 1949 is refused; the message appears under subdivision № 1's heading and the
    // status is 1.
    sub.insert(QStringLiteral("attDate"), QStringLiteral("31.12.1949"));
    subdivs[0] = sub;
    org.insert(QStringLiteral("subdiv"), subdivs);
    QTemporaryDir home;
    const QString json = checklist::write(home.path(), QStringLiteral("date.json"), org);
    const QString id = load(home.path(), json);
    QVERIFY(!id.isEmpty());
    const CliRun r = runCli(home.path(), {QStringLiteral("check"), id});
    QCOMPARE(r.out, QStringLiteral("Подразделение № 1 \"Кузнечный цех\", Участок \"\":\n"
                                   "- Вы неверно заполнили дату аттестации рабочих мест!\n"));
    QCOMPARE(r.code, 1);
}

// All three cases exit 2: no key, a key that is not a number, and a number with no list behind it.
// Only the last is checked for its message on stderr.
void TestCliCheck::badUsage()
{
    QTemporaryDir home;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check")}), 2);
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check"), QStringLiteral("x")}), 2);
    QString err;
    QCOMPARE(runCliStatus(home.path(), {QStringLiteral("check"), QStringLiteral("42")}, nullptr, &err), 2);
    QVERIFY(err.contains(QStringLiteral("нет перечня с ключом 42")));
}

SOMRAT_TEST_GUILESS_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
