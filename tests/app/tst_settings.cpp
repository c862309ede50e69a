/*
 * Tests Settings against an ini file in a temporary program folder. It covers defaults when no
 * file exists, fallbacks for bad stored values, and a save and load round trip. Each test gets a
 * new folder from init, so no test reads a file another test wrote.
 */
#include "app/inifile.h"
#include "app/programfolder.h"
#include "app/settings.h"
#include "testmain.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test slot. Replacing home lets the previous QTemporaryDir
    // remove its folder, and setProgramFolder points the program at the new one.
    void init();
    void defaultsWithoutFile();
    void malformedValues();
    void roundTrip();

private:
    std::unique_ptr<QTemporaryDir> home;
};

void TestSettings::init()
{
    home = std::make_unique<QTemporaryDir>();
    setProgramFolder(home->path());
}

void TestSettings::defaultsWithoutFile()
{
    // With no ini file in the fresh folder, load returns the defaults checked below.
    const Settings::UserSettings s = Settings::load();
    QVERIFY(s.checkBeforeSave);
    QVERIFY(!s.autoFact && !s.useLastPosition && !s.autoDT);
    QCOMPARE(s.sortListBy, QStringLiteral("name"));
    QCOMPARE(s.sortNameListBy, QStringLiteral("staff"));
    QCOMPARE(s.format, QStringLiteral("pdf"));
    QCOMPARE(s.sortSubNameListBy, QStringLiteral("fam,nam,ot"));
}

void TestSettings::malformedValues()
{
    // Values are written straight into the program's ini and read back through the single getters
    // rather than through load.
    IniFile ini = programIni();
    ini.setValue(QStringLiteral("subdivision"), QStringLiteral("checkBeforeSave"), QStringLiteral("нет"));
    ini.setValue(QStringLiteral("subdivision"), QStringLiteral("autoDT"), QStringLiteral("7"));
    ini.setValue(QStringLiteral("print"), QStringLiteral("format"), QStringLiteral("doc"));
    ini.setValue(QStringLiteral("print"), QStringLiteral("sortSubNameListBy"), QStringLiteral("fam; drop table List"));
    ini.setValue(QStringLiteral("print"), QStringLiteral("sortListBy"), QStringLiteral("number"));
    // "нет" does not count as a stored boolean, so the default true is kept. "7" reads as true,
    // although autoDT defaults to false.
    QVERIFY(Settings::getCheckBeforeSaveSub());
    QVERIFY(Settings::getAutoDT());
    // The format "doc" is not accepted and falls back to "pdf".
    QCOMPARE(Settings::getReportFormat(), QStringLiteral("pdf"));
    // What earlier versions stored reads as the format reports are written in now.
    ini.setValue(QStringLiteral("print"), QStringLiteral("format"), QStringLiteral("rtf"));
    QCOMPARE(Settings::getReportFormat(), QStringLiteral("pdf"));
    // The sort order with a semicolon and extra words gives way to the default field order, while
    // the plain "number" for sortListBy is kept as stored.
    QCOMPARE(Settings::getParamOrderListName(), QStringLiteral("fam,nam,ot"));
    QCOMPARE(Settings::getSubPrintListOrder(), QStringLiteral("number"));
}

void TestSettings::roundTrip()
{
    Settings::UserSettings s;
    s.checkBeforeSave = false;
    s.autoFact = true;
    s.sortNameListBy = QStringLiteral("SNILS");
    s.format = QStringLiteral("pdf");
    s.sortSubNameListBy = QStringLiteral("num");
    // save must succeed on the fresh folder, and load then has to return every field changed
    // above.
    QVERIFY(Settings::save(s));
    const Settings::UserSettings r = Settings::load();
    QVERIFY(!r.checkBeforeSave && r.autoFact);
    QCOMPARE(r.sortNameListBy, QStringLiteral("SNILS"));
    QCOMPARE(r.format, QStringLiteral("pdf"));
    QCOMPARE(r.sortSubNameListBy, QStringLiteral("num"));
    // A false boolean is stored in the ini as the text "0".
    QCOMPARE(programIni().value(QStringLiteral("subdivision"), QStringLiteral("checkBeforeSave")), QStringLiteral("0"));
    // Saving the default sort order writes it into the file too, in place of the earlier "num".
    s.sortSubNameListBy = QStringLiteral("fam,nam,ot");
    QVERIFY(Settings::save(s));
    QCOMPARE(programIni().value(QStringLiteral("print"), QStringLiteral("sortSubNameListBy")),
             QStringLiteral("fam,nam,ot"));
}

SOMRAT_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
