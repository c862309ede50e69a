/*
 * Checks the reading of the basis rules and the queries on them. A fixture file is read once into
 * fRules. Data-driven cases then check it: the lookup of the basis in force in a year, whether an
 * additional tariff is needed for a period, exemptions by list position, and the UT classes of a
 * set of bases. The shared-rules cases point the program folder at an empty temporary directory,
 * write or omit the classifier file there, call loadBasisRules, and inspect the log and the global
 * rule objects. The last case checks the shipped rules file against the shipped schema.
 */
#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "model/basisrules.h"
#include "testmain.h"
#include "xml/schemaenums.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The path is put together at compile time from the SOMRAT_FIXTURES macro.
const QString kFixture = QStringLiteral(SOMRAT_FIXTURES "/basisrules.xml");
const QString kDataDir = QStringLiteral(SOMRAT_DATA_DIR);

// A whole calendar year, for the rules that need a period but whose cases are not about dates.
const TPeriod year2023(QStringLiteral("01.01.2023"), QStringLiteral("31.12.2023"));

// Matches a substring of any log entry. Callers clear the log just before they act, so entries
// from earlier cases cannot match.
bool logHas(const QString &part)
{
    for (const QString &e : TLogger::instance().entries())
        if (e.contains(part))
            return true;
    return false;
}

// WriteOnly truncates, so a file from an earlier write is replaced, not extended.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestBasisRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void getActual_data();
    void getActual();
    void needsAT_data();
    void needsAT();
    void exclusion_data();
    void exclusion();
    void utClasses_data();
    void utClasses();
    void getValue();
    void badDateRaisesWhenUsed();
    void readsFile();
    void sharedRulesMissingFile();
    void sharedRulesMissingSection();
    void sharedRulesBrokenFile();
    void shippedFileMatchesSchema();

private:
    // Filled once and only read by the cases. The shared-rules cases work on the global rule
    // objects instead.
    BasisRules fRules;
};

// Runs once before every other case, so every case sees the same fixture rules.
void TestBasisRules::initTestCase()
{
    fRules = readBasisRules(kFixture);
}

// Expectations traced from the fixture's groups. "A" in 2015 gives "B", and "B" in 2012 gives back
// "A". "A" in 2009 gives an empty result, because no member of its group is in force yet. A basis
// in no group comes back unchanged in any year. Matching is case-sensitive, so "a" is not "A".
void TestBasisRules::getActual_data()
{
    QTest::addColumn<QString>("basis");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in no group, recent") << "Z" << 2015 << "Z";
    QTest::newRow("in no group, old") << "Z" << 1990 << "Z";
    QTest::newRow("A replaced by B") << "A" << 2015 << "B";
    QTest::newRow("B back to A") << "B" << 2012 << "A";
    QTest::newRow("A before anything") << "A" << 2009 << "";
    QTest::newRow("A in its own time") << "A" << 2013 << "A";
    QTest::newRow("B first year") << "B" << 2014 << "B";
    QTest::newRow("empty basis") << "" << 2015 << "";
    QTest::newRow("next group has one in force") << "C" << 2010 << "C";
    QTest::newRow("member without dates") << "E" << 1990 << "E";
    QTest::newRow("second section ignored") << "D" << 2015 << "D";
    QTest::newRow("case counts") << "a" << 2015 << "a";
}

void TestBasisRules::getActual()
{
    QFETCH(QString, basis);
    QFETCH(int, year);
    QFETCH(QString, expected);
    QCOMPARE(fRules.sameLgotGroups.getActual(basis, year), expected);
}

// Each row gives the three basis slots and a period. The two validity rows show that the period
// must lie wholly inside the basis's validity: 01.07.2012–30.06.2013 overlaps it and is still
// refused. An empty ДействуетПо leaves the validity open at the end, while an absent ДействуетПо
// covers nothing.
void TestBasisRules::needsAT_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("needs");
    QTest::newRow("empty ДействуетПо covers") << QStringList{"T1", "", ""} << "01.01.2023"
                                              << "31.12.2023" << true;
    QTest::newRow("absent ДействуетПо covers nothing") << QStringList{"T2", "", ""} << "01.01.2023"
                                                       << "31.12.2023" << false;
    QTest::newRow("third slot") << QStringList{"", "X", "T1"} << "01.01.2023"
                                << "31.12.2023" << true;
    QTest::newRow("before validity") << QStringList{"T1", "", ""} << "01.01.2012"
                                     << "31.12.2012" << false;
    QTest::newRow("straddles the begin") << QStringList{"T1", "", ""} << "01.07.2012"
                                         << "30.06.2013" << false;
    QTest::newRow("limited basis after its end") << QStringList{"T3", "", ""} << "01.01.2023"
                                                 << "31.12.2023" << false;
    QTest::newRow("limited basis inside") << QStringList{"T3", "", ""} << "01.01.2021"
                                          << "31.12.2021" << true;
    QTest::newRow("no bases") << QStringList{"", "", ""} << "01.01.2023"
                              << "31.12.2023" << false;
    QTest::newRow("unknown basis") << QStringList{"27-1", "", ""} << "01.01.2023"
                                   << "31.12.2023" << false;
}

void TestBasisRules::needsAT()
{
    QFETCH(QStringList, bases);
    QFETCH(QString, beg);
    QFETCH(QString, end);
    QFETCH(bool, needs);
    // An empty list position is passed, so no exclusion can apply and only the bases and dates
    // decide.
    QCOMPARE(fRules.dopTariffLgots.NeedsAT(bases, TPeriod(beg, end), QString()), needs);
}

// The position must match in full: "23200000-1378", a prefix of the exempt code, is not exempt.
// The fixture writes the exempt code with blanks around it, and the reader trims them.
void TestBasisRules::exclusion_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QString>("listPosition");
    QTest::addColumn<bool>("exempt");
    QTest::newRow("exempt position, trimmed in the file") << QStringList{"T1", "", ""} << "23200000-13786" << true;
    QTest::newRow("exempt through the second slot") << QStringList{"X", "T1", ""} << "23200000-13786" << true;
    QTest::newRow("other position") << QStringList{"T1", "", ""} << "23200000-19756" << false;
    QTest::newRow("exact comparison") << QStringList{"T1", "", ""} << "23200000-1378" << false;
    QTest::newRow("basis without exclusions") << QStringList{"T4", "", ""} << "23200000-13786" << false;
    QTest::newRow("empty position") << QStringList{"T1", "", ""} << "" << false;
}

void TestBasisRules::exclusion()
{
    QFETCH(QStringList, bases);
    QFETCH(QString, listPosition);
    QFETCH(bool, exempt);
    // The exemption is checked on its own first, then on its effect in NeedsAT.
    QCOMPARE(fRules.dopTariffLgots.Exclusion(bases, listPosition), exempt);
    if (exempt) {
        // Validity is not consulted: exempt even when the basis is not in force.
        const TPeriod before(QStringLiteral("01.01.2012"), QStringLiteral("31.12.2012"));
        QVERIFY(!fRules.dopTariffLgots.NeedsAT(bases, before, listPosition));
    }
}

// The classes come from the first slot, in order, whose basis is in force for 2023 and has
// classes. With T3 then T4, T3 is skipped as not in force and T4's "В3.4" is returned. With T4
// then T1, T4 wins.
void TestBasisRules::utClasses_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("from the second basis") << QStringList{"X", "T1", ""} << QStringList{"В3.1", "О4"};
    QTest::newRow("first basis not in force") << QStringList{"T3", "T4", ""} << QStringList{"В3.4"};
    QTest::newRow("first basis with classes wins") << QStringList{"T4", "T1", ""} << QStringList{"В3.4"};
    QTest::newRow("basis covering nothing") << QStringList{"T2", "", ""} << QStringList{};
    QTest::newRow("no tariff basis") << QStringList{"", "", ""} << QStringList{};
}

void TestBasisRules::utClasses()
{
    QFETCH(QStringList, bases);
    QFETCH(QStringList, classes);
    QCOMPARE(fRules.dopTariffLgots.GetUtClasses(bases, year2023, QString()), classes);
}

// An empty group returns an empty string. With values it returns the last one, so {"ДТ", "ДТ2"}
// gives "ДТ2".
void TestBasisRules::getValue()
{
    TDopTariffLgotGroup g;
    QCOMPARE(g.getValue(), QString());
    g.fValues = QStringList{QStringLiteral("ДТ")};
    QCOMPARE(g.getValue(), QStringLiteral("ДТ"));
    g.fValues = QStringList{QStringLiteral("ДТ"), QStringLiteral("ДТ2")};
    QCOMPARE(g.getValue(), QStringLiteral("ДТ2"));
}

void TestBasisRules::badDateRaisesWhenUsed()
{
    // Stored as text on reading; the period error comes when a rule needs the date.
    const QStringList bad{QStringLiteral("BAD"), QString(), QString()};
    try {
        // The overload without a list position is used here. The fixture's rule for this basis has
        // a date that cannot be converted.
        fRules.dopTariffLgots.NeedsAT(bad, year2023);
        QFAIL("no error for a date that is no date");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при конвертировании строки даты начала периода!"));
    }
    // Rows with other bases do not touch it.
    QVERIFY(fRules.dopTariffLgots.NeedsAT(QStringList{QStringLiteral("T1")}, year2023));
}

// Counts traced from the fixture: four same-basis groups, with the second one empty. There are
// five tariff bases, because one without Наименование is dropped. End dates stay as text:
// "01.01.2070" for the first, empty for the second. The exclusion is an optional, present for the
// first basis and absent for the fourth.
void TestBasisRules::readsFile()
{
    QCOMPARE(fRules.sameLgotGroups.group.size(), 4);
    QCOMPARE(fRules.sameLgotGroups.group[1].lgots.size(), 0);
    QVERIFY(fRules.sameLgotGroups.group[0].hasBasis(QStringLiteral("B")));
    QVERIFY(!fRules.sameLgotGroups.group[0].hasBasis(QStringLiteral("b")));

    const TDopTariffLgotGroup &t = fRules.dopTariffLgots;
    QCOMPARE(t.getVersionFormat(), QStringLiteral("1.20"));
    QCOMPARE(t.group.size(), 5); // the basis without Наименование is left out
    QCOMPARE(t.group[0].period.fEnd, QStringLiteral("01.01.2070"));
    QCOMPARE(t.group[1].period.fEnd, QString());
    QCOMPARE(t.group[0].fExclusion, std::optional<QStringList>(QStringList{QStringLiteral("23200000-13786")}));
    QVERIFY(!t.group[3].fExclusion.has_value());

    // Each warning is kept as one semicolon-joined line of three fields, and the middle field may
    // be empty.
    QCOMPARE(fRules.rateWarnings,
             (QStringList{QStringLiteral("27-1;1010100а;27-11ВП"), QStringLiteral("27-9;;27-12")}));

    // Problems found while reading, such as the date 31.02.2013, go into notes instead of stopping
    // the read.
    QVERIFY(fRules.hasSameLgotSection && fRules.hasDopTariffSection && fRules.hasRateWarningSection);
    const QString notes = fRules.notes.join(QLatin1Char('\n'));
    QVERIFY2(notes.contains(QStringLiteral("31.02.2013")), qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("ПозицияСписка")), qPrintable(notes));
    QVERIFY2(notes.contains(QStringLiteral("Наименование")), qPrintable(notes));
}

void TestBasisRules::sharedRulesMissingFile()
{
    // A fresh empty directory, so the classifier file is missing. fValues is set before loading to
    // show that loading empties the rule groups but leaves the attached values as they were.
    QTemporaryDir home;
    setProgramFolder(home.path());
    DopTariffLgots().fValues = QStringList{QStringLiteral("ДТ")};
    TLogger::instance().clearForTests();

    loadBasisRules(); // must not throw

    QVERIFY(logHas(QStringLiteral("Файл дополнительного классификатора не найден")));
    QVERIFY(logHas(QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: 0")));
    QVERIFY(SameLgotGroups().group.isEmpty());
    QVERIFY(DopTariffLgots().group.isEmpty());
    QVERIFY(RateWarnings().isEmpty());
    // With no groups loaded, the lookup returns the basis it was given.
    QCOMPARE(SameLgotGroups().getActual(QStringLiteral("27-ПД"), 2024), QStringLiteral("27-ПД"));
    QCOMPARE(DopTariffLgots().getValue(), QStringLiteral("ДТ")); // attached classifier kept
}

void TestBasisRules::sharedRulesMissingSection()
{
    QTemporaryDir home;
    setProgramFolder(home.path());
    // The file holds only the tariff section. Each missing section is logged on its own, and the
    // one basis is still loaded.
    writeFile(home.filePath(kAdditionalClassifierFile),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Классификатор>\n"
              "<НеобходимостьПроставленияДополнительногоТарифа>\n"
              "<Льгота Наименование=\"27-1\" ДействуетС=\"01.01.2013\" ДействуетПо=\"\"/>\n"
              "</НеобходимостьПроставленияДополнительногоТарифа>\n</Классификатор>\n");
    TLogger::instance().clearForTests();

    loadBasisRules();

    QVERIFY(logHas(QStringLiteral("Нет раздела СоответствиеОснованийЛьгот")));
    QVERIFY(logHas(QStringLiteral("Нет раздела ПредупрежденияНеполнойСтавки")));
    QVERIFY(logHas(QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: 1")));
    QVERIFY(SameLgotGroups().group.isEmpty());
    QVERIFY(RateWarnings().isEmpty());
    // The basis is valid from 2013 with an empty ДействуетПо, so it covers 2023.
    QVERIFY(DopTariffLgots().NeedsAT(QStringList{QStringLiteral("27-1")}, year2023));
}

void TestBasisRules::sharedRulesBrokenFile()
{
    QTemporaryDir home;
    setProgramFolder(home.path());
    // The section is left unclosed, so the XML is malformed. The log names the line where parsing
    // failed and says the rules were not loaded.
    writeFile(home.filePath(kAdditionalClassifierFile),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Классификатор>\n<СоответствиеОснованийЛьгот>\n"
              "</Классификатор>\n");
    TLogger::instance().clearForTests();

    loadBasisRules();

    QVERIFY(logHas(QStringLiteral("(строка 4")));
    QVERIFY(logHas(QStringLiteral("Правила оснований льгот не загружены")));
    QVERIFY(SameLgotGroups().group.isEmpty());
    QVERIFY(DopTariffLgots().group.isEmpty());
}

// The shipped rules name only codes that the shipped schema knows.
void TestBasisRules::shippedFileMatchesSchema()
{
    // The shipped file must read without a single note.
    const BasisRules rules = readBasisRules(kDataDir + QStringLiteral("/") + kAdditionalClassifierFile);
    QVERIFY2(rules.notes.isEmpty(), qPrintable(rules.notes.join(QLatin1Char('\n'))));
    QVERIFY(!rules.sameLgotGroups.group.isEmpty());
    QVERIFY(!rules.dopTariffLgots.group.isEmpty());
    QVERIFY(!rules.rateWarnings.isEmpty());

    const SchemaEnums schema(kDataDir + QStringLiteral("/perech-vbzt.xsd"));
    const QStringList bases = schema.values(QStringLiteral("КлассификаторОснованийЛьготы")).value();
    const QStringList classes = schema.values(QStringLiteral("КлассификаторКлассУТ")).value();
    const QStringList positions = schema.values(QStringLiteral("КлассификаторПрофессий")).value();

    // Each group must have at least two members to mean anything. isActual is called only for its
    // side effect: parsing the dates, which throws on a bad one.
    for (const TSameLgot &same : rules.sameLgotGroups.group) {
        QVERIFY(same.lgots.size() >= 2);
        for (const TLgot &l : same.lgots) {
            QVERIFY2(bases.contains(l.name), qPrintable(l.name));
            l.isActual(2024); // dates parse
        }
    }
    for (const TLgot &l : rules.dopTariffLgots.group) {
        QVERIFY2(bases.contains(l.name), qPrintable(l.name));
        // Every shipped tariff basis must be in force for 2023 and list exactly the schema's UT
        // classes, in the same order.
        QVERIFY(l.checkPeriod(year2023));
        QCOMPARE(l.FUTClasses, classes);
        for (const QString &p : l.fExclusion.value_or(QStringList()))
            QVERIFY2(positions.contains(p), qPrintable(p));
    }
    // A warning line is "basis;positions;basis". The middle field is a comma-separated list of
    // position codes and may be empty.
    for (const QString &w : rules.rateWarnings) {
        const QStringList parts = w.split(QLatin1Char(';'));
        QCOMPARE(parts.size(), 3);
        QVERIFY2(bases.contains(parts[0]) && bases.contains(parts[2]), qPrintable(w));
        for (const QString &code : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts))
            QVERIFY2(positions.contains(code), qPrintable(code));
    }
}

SOMRAT_TEST_GUILESS_MAIN(TestBasisRules)
#include "tst_basisrules.moc"
