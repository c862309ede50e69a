/*
 * Each test runs startProgram inside a fresh TestHome with a cleared logger. It then reads the
 * logger entries and the rule collections SameLgotGroups, DopTariffLgots and RateWarnings that the
 * start-up filled. Log entries are located by prefix, because the count entries end in a number,
 * and their order is checked by comparing the positions found.
 */
#include "app/logger.h"
#include "app/ui.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/startup.h"
#include "model/basisrules.h"
#include "testhome.h"

#include <QtTest>

// The privilege-basis rules are read during the start-up, before the main window; a home without
// the rule file still starts, with empty rules.
class TestStartupRules : public QObject {
    Q_OBJECT
private slots:
    void startsWithRulesLoaded();
    void startsWithoutRuleFile();
};

namespace {
// Returns the index of the first entry that starts with start, or -1 if there is none. A check
// such as "> forms" therefore also fails when the entry is missing.
int indexOf(const QStringList &log, const QString &start)
{
    for (int i = 0; i < log.size(); ++i)
        if (log[i].startsWith(start))
            return i;
    return -1;
}
} // namespace

void TestStartupRules::startsWithRulesLoaded()
{
    TestHome home;
    TLogger::instance().clearForTests();
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY2(windows, qPrintable(ui.texts(QStringLiteral("error")).join(QLatin1Char('\n'))));

    const QStringList log = TLogger::instance().entries();
    const int forms = indexOf(log, QStringLiteral("Создание форм"));
    const int counts = indexOf(log, QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: "));
    // forms >= 0 has to be checked, because if "Создание форм" were missing (-1), every found
    // entry would compare greater and the order checks would pass regardless.
    QVERIFY2(forms >= 0 && counts > forms, qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(indexOf(log, QStringLiteral("Загружено групп одноименных оснований льгот: ")) > forms);
    QVERIFY(indexOf(log, QStringLiteral("Загружено предупреждений о неполной ставке: ")) > forms);
    // "< 0" asserts that no entry starts with this prefix.
    QVERIFY(indexOf(log, QStringLiteral("Дополнительный классификатор: ")) < 0); // the shipped file reads cleanly

    QVERIFY(!SameLgotGroups().group.isEmpty());
    QVERIFY(!DopTariffLgots().group.isEmpty());
    QVERIFY(!RateWarnings().isEmpty());
    // The logged count must equal the size of the loaded group; for example, 12 rules must give an
    // entry ending in ": 12".
    QCOMPARE(log[counts], QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: %1")
                              .arg(DopTariffLgots().group.size()));
}

void TestStartupRules::startsWithoutRuleFile()
{
    TestHome home;
    // Without the file named by kAdditionalClassifierFile, the start-up must still succeed and
    // show no error text.
    QVERIFY(QFile::remove(home.file(kAdditionalClassifierFile)));
    TLogger::instance().clearForTests();
    ScriptedUi ui;
    auto *app = static_cast<SomratApplication *>(QCoreApplication::instance());
    auto windows = startProgram(*app, ui);
    QVERIFY2(windows, qPrintable(ui.texts(QStringLiteral("error")).join(QLatin1Char('\n'))));
    QVERIFY(ui.texts(QStringLiteral("error")).isEmpty());

    const QStringList log = TLogger::instance().entries();
    QVERIFY(indexOf(log, QStringLiteral("Файл дополнительного классификатора не найден: ")) >= 0);
    // Compared whole, so the count must be logged as exactly 0.
    QVERIFY(log.contains(QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: 0")));
    QVERIFY(SameLgotGroups().group.isEmpty());
    QVERIFY(DopTariffLgots().group.isEmpty());
    QVERIFY(RateWarnings().isEmpty());
}

int main(int argc, char **argv)
{
    SomratApplication app(argc, argv);
    TestStartupRules t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup_rules.moc"
