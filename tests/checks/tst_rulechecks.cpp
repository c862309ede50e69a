/*
 * Tests the basis, list-code, tariff, class and season rules of the checks against a small list
 * held in memory. Each test builds a RuleFixture, which installs the basis rule groups and passes
 * the classifiers and a one-subdivision list through the check context. The test then sets table
 * cells, runs one or all checks and compares the captions of the errors collected. rows and
 * seasons are table-driven: each data row names the cells to change and the exact entries
 * expected, and an empty list means the row stays clean.
 */
#include "checktables.h"
#include "model/basisrules.h"
#include "testmain.h"

#include <QtTest>

#include <functional>

namespace {
// Entry prefixes for row 1 of the positions table and row 3 of the name list; the data rows build
// their expected captions from them.
const QString P1 = QStringLiteral("Позиции шт. расписания, строка 1: ");
const QString N3 = QStringLiteral("Поименный список, строка 3: ");
// Suffix that names the column of list positions 1,2, which the list-code entries end with.
const QString kList = QStringLiteral(" (столбец \"Позиция по спискам 1,2\")");

// The rules of the test: basis "27-ГР" needs the additional tariff from 2013 (not for list position
// 2260000а); "ОСН-СТАР" was replaced by "ОСН-НОВ" in 2014; "ОСН-ОТМ" ended in 2001.
void installRules()
{
    // An empty end in the file reads as 01.01.2070.
    TLgot gr(QStringLiteral("27-ГР"), QStringLiteral("01.01.2013"), QStringLiteral("01.01.2070"));
    // Position 2260000а is exempt from the tariff rule of 27-ГР (see the "list position exempt
    // from the tariff" row).
    gr.addExclusion(QStringLiteral("2260000а"));
    // Each fixture assigns these tables afresh, so every test starts from the same rules whatever
    // an earlier test left in them.
    DopTariffLgots().group = {gr};
    TSameLgot replaced;
    // Within one group, a basis whose dates don't cover the year is to be replaced by the member
    // whose dates do. For example, in 2023 ОСН-СТАР (ended 31.12.2013) gives way to ОСН-НОВ (from
    // 01.01.2014).
    replaced.lgots = {TLgot(QStringLiteral("ОСН-СТАР"), QStringLiteral("01.01.2010"), QStringLiteral("31.12.2013")),
                      TLgot(QStringLiteral("ОСН-НОВ"), QStringLiteral("01.01.2014"))};
    TSameLgot ended;
    // A group with a single, ended member has nothing to replace it with, so using ОСН-ОТМ after
    // 2001 is reported as not in force.
    ended.lgots = {TLgot(QStringLiteral("ОСН-ОТМ"), QStringLiteral("01.01.2000"), QStringLiteral("31.12.2001"))};
    SameLgotGroups().group = {replaced, ended};
}

struct RuleFixture : Fixture {
    TTheList org;
    RuleFixture()
    {
        installRules();
        // The context is copied, changed and set back as a whole.
        CheckContext ctx = t.context();
        // Codes outside these lists draw a "missing from the classifier" entry, as with 1999999 in
        // the data rows.
        ctx.classifiers.bases = CodeList({"27-1", "27-2", "27-9", "27-ПД", "27-ГР", "ОСН-СТАР", "ОСН-НОВ", "ОСН-ОТМ"});
        ctx.classifiers.list12 = CodeList({"1010100а", "2010100а", "2260000а", "23200000-13786", "23003010"});
        TSubdivision sd;
        sd.subdiv_id = 7;
        org.subdiv.push_back(sd);
        // The context points at this fixture's own org, so seasons that a test sets on f.org after
        // construction are the ones the checks see.
        ctx.org = &org;
        ctx.currSubdivId = 7;
        t.setContext(ctx);
    }
};

// Each name-list row of the fixture, named.
const QStringList kClassWarnings = [] {
    QStringList rows;
    // Rows 1 to 3 each get this warning once position 1 carries a class (В3.1), as in the class
    // data rows.
    for (int r = 1; r <= 3; ++r)
        rows << QStringLiteral("Поименный список, строка %1: [Предупреждение] Не выбран класс условий труда "
                               "(Расхождение поименного списка и позиций штатного расписания)")
                    .arg(r);
    return rows;
}();
} // namespace

class TestRuleChecks : public QObject {
    Q_OBJECT
private slots:
    void cleanFixture();
    void rows_data();
    void rows();
    void basesInForceByYear();
    void seasons_data();
    void seasons();
    void seasonPositions();
};

// The baseline for every other case: with no cell changed, all checks together report nothing, so
// each expected list holds only what its own change causes.
void TestRuleChecks::cleanFixture()
{
    RuleFixture f;
    f.runAll();
    QCOMPARE(captions(f.errors), QStringList());
}

void TestRuleChecks::rows_data()
{
    QTest::addColumn<bool>("positions");
    QTest::addColumn<int>("row");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("expected");

    // With neither a basis nor a code there is one entry; no separate "missing code" entry
    // follows.
    QTest::newRow("no basis at all") << false << 3 << Cells{{NlCol::Basis1, ""}, {NlCol::List12, ""}}
                                     << QStringList{N3 + "Не указано ни одно из оснований пенсионной льготы"};
    // The row keeps its list code, which 27-9 must not have. With no navigation periods set, the
    // period also fails the navigation check, shown as "(- -)".
    QTest::newRow("list code without 27-1/27-2")
        << false << 3 << Cells{{NlCol::Basis1, "27-9"}}
        << QStringList{N3 + "Код профессии должен отсутствовать" + kList,
                       N3 + "[Предупреждение] Период работы 01.01.2023-31.01.2023 не соответствует указанному для "
                            "Перечня навигационному периоду (- -) (Период работы не соответствует общей информации по "
                            "Перечню)"};
    QTest::newRow("27-1 and 27-2 without list code")
        << false << 3 << Cells{{NlCol::Basis2, "27-2"}, {NlCol::List12, ""}}
        << QStringList{N3 + "Не указан код профессии" + kList};
    QTest::newRow("list code not in the classifier")
        << false << 3 << Cells{{NlCol::List12, "1999999"}}
        << QStringList{N3 + "Значение \"1999999\" отсутствует в классификаторе" + kList};
    // Only the code or the basis changes, so the other value left in the row is what fails the
    // first-digit rule: 27-1 wants a code starting with "1", 27-2 one starting with "2".
    QTest::newRow("27-1 with a code of list 2")
        << true << 1 << Cells{{PosCol::List12, "2010100а"}}
        << QStringList{P1 + "[Предупреждение] Для 27-1 код профессии должен начинаться с \"1\"" + kList};
    QTest::newRow("27-2 with a code of list 1")
        << true << 1 << Cells{{PosCol::Basis1, "27-2"}}
        << QStringList{"Позиции шт. расписания, строка 1:  [Предупреждение] Для 27-2 код профессии должен начинаться "
                       "с \"2\"" + kList};
    // A tariff on a basis that needs none gives two entries: the tariff itself and the missing
    // class it now calls for.
    QTest::newRow("tariff without class, basis needs none")
        << true << 1 << Cells{{PosCol::DopTariff, "ДТ"}}
        << QStringList{P1 + "[Предупреждение]  Не указан класс условий труда",
                       P1 + "В штатном расписании неправомерно указан \"Дополнительный тариф\""};
    // A class without a tariff is an error on the position and a warning on each name-list row.
    QTest::newRow("class without tariff")
        << true << 1 << Cells{{PosCol::UtClass, "В3.1"}, {PosCol::SpecDate, "01.01.2022"}}
        << (QStringList{P1 + "[Ошибка]  Неправомерно указан класс условий труда, необходимо указать дополнительноый "
                             "тариф"} +
            kClassWarnings);
    // The mark "*" alone counts as no tariff, so this case reports exactly what the case above
    // does.
    QTest::newRow("the automatic mark * is no tariff")
        << true << 1 << Cells{{PosCol::DopTariff, "*"}, {PosCol::UtClass, "В3.1"}, {PosCol::SpecDate, "01.01.2022"}}
        << (QStringList{P1 + "[Ошибка]  Неправомерно указан класс условий труда, необходимо указать дополнительноый "
                             "тариф"} +
            kClassWarnings);
    QTest::newRow("basis needs the tariff")
        << true << 1 << Cells{{PosCol::Basis2, "27-ГР"}}
        << QStringList{P1 + "В штатном расписании должен быть указан \"Дополнительный тариф\""};
    // "ДТ*" counts as a tariff, so only the class warnings of the name-list rows remain.
    QTest::newRow("tariff set by the program for a basis that needs it")
        << true << 1 << Cells{{PosCol::Basis2, "27-ГР"}, {PosCol::DopTariff, "ДТ*"}, {PosCol::UtClass, "В3.1"},
                              {PosCol::SpecDate, "01.01.2022"}}
        << kClassWarnings;
    // 27-2 with a code starting with "2" passes the digit rule, and 2260000а is excluded from
    // 27-ГР's tariff rule, so nothing is reported.
    QTest::newRow("list position exempt from the tariff")
        << true << 1 << Cells{{PosCol::Basis1, "27-2"}, {PosCol::Basis2, "27-ГР"}, {PosCol::List12, "2260000а"}}
        << QStringList();
    QTest::newRow("basis replaced in its group")
        << true << 1 << Cells{{PosCol::Basis2, "ОСН-СТАР"}}
        << QStringList{P1 + "[Предупреждение] Вместо основания льготы ОСН-СТАР в 2023 году должно быть использовано "
                            "ОСН-НОВ (Неверно заполнено поле \"Код основания льготы 2\")"};
    // The context year is 2023, long after ОСН-ОТМ ended, and its group has no successor, so this
    // is an error and not a replacement warning.
    QTest::newRow("basis no longer in force")
        << false << 3 << Cells{{NlCol::Basis3, "ОСН-ОТМ"}}
        << QStringList{N3 + "Основание льготы ОСН-ОТМ не актуально в 2023 году (Неверно заполнено поле \"Код "
                            "основания льготы 3\")"};
    QTest::newRow("removed position with a count of 0") << true << 1
                                                         << Cells{{PosCol::ChangeType, "УДАЛЕНА"}, {PosCol::Fact, "0"}}
                                                         << QStringList();
    // An empty count gives two entries, and the first carries no row prefix.
    QTest::newRow("removed position without count")
        << true << 1 << Cells{{PosCol::ChangeType, "УДАЛЕНА"}, {PosCol::Fact, ""}}
        << QStringList{" Не указана фактическая численность",
                       P1 + "Позиция помечена как удаленная. Фактическая численность по позиции должна быть нулевая "
                            "(Для удаленной позиции не должно быть поименного списка)"};
    // СЕЛО is accepted only from 01.01.2022. A begin of 31.12.2021 also falls outside the
    // reporting period 01.01.2023–31.03.2023, hence two entries.
    QTest::newRow("rural condition before 2022")
        << false << 3 << Cells{{NlCol::TerrCond, "СЕЛО"}, {NlCol::BegDate, "31.12.2021"}}
        << QStringList{N3 + "Период работы 31.12.2021-31.01.2023 выходит за пределы отчетного периода "
                            "(01.01.2023-31.03.2023), указанного для Перечня",
                       N3 + "Период работы с 31.12.2021 по 31.01.2023 :Основание \"СЕЛО\" может быть указано только "
                            "для периодов начиная с 01.01.2022"};
    QTest::newRow("rural condition from 2022")
        << false << 3 << Cells{{NlCol::TerrCond, "СЕЛО"}, {NlCol::BegDate, "01.01.2022"}}
        << QStringList{N3 + "Период работы 01.01.2022-31.01.2023 выходит за пределы отчетного периода "
                            "(01.01.2023-31.03.2023), указанного для Перечня"};
}

void TestRuleChecks::rows()
{
    QFETCH(bool, positions);
    QFETCH(int, row);
    QFETCH(Cells, cells);
    QFETCH(QStringList, expected);
    RuleFixture f;
    // The row number is read in the table chosen here: position rows or name-list rows.
    TestTable &g = positions ? f.pos : f.names;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        g.setCell(row, it.key(), it.value());
    f.runAll();
    // Sorting lets each data row list its entries in any order; the compare relies on captions
    // giving them in the same sorted order.
    expected.sort();
    QCOMPARE(captions(f.errors), expected);
}

void TestRuleChecks::basesInForceByYear()
{
    RuleFixture f;
    f.pos.setCell(1, PosCol::Basis2, QStringLiteral("ОСН-СТАР"));
    f.pos.setCell(1, PosCol::Basis3, QStringLiteral("ОСН-НОВ"));
    CheckContext ctx = f.t.context();
    // In 2012 ОСН-СТАР (2010–2013) is in force and ОСН-НОВ not yet, so the warning falls on basis
    // 3.
    ctx.year = 2012;
    f.t.setContext(ctx);
    f.t.testPositionRow(1);
    QCOMPARE(captions(f.errors),
             QStringList{P1 + "[Предупреждение] Вместо основания льготы ОСН-НОВ в 2012 году должно быть использовано "
                              "ОСН-СТАР (Неверно заполнено поле \"Код основания льготы 3\")"});
    // In 2014 ОСН-СТАР has ended, so the warning moves to basis 2. The compare holds only the 2014
    // entry.
    ctx.year = 2014;
    f.t.setContext(ctx);
    f.t.testPositionRow(1);
    QCOMPARE(captions(f.errors),
             QStringList{P1 + "[Предупреждение] Вместо основания льготы ОСН-СТАР в 2014 году должно быть использовано "
                              "ОСН-НОВ (Неверно заполнено поле \"Код основания льготы 2\")"});
}

void TestRuleChecks::seasons_data()
{
    QTest::addColumn<QStringList>("subdivSeasons"); // begin 1, end 1, begin 2, end 2
    QTest::addColumn<QStringList>("orgSeasons");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QStringList>("expected");
    // Four empty strings: no first or second season, for a subdivision or for the list.
    const QStringList none{"", "", "", ""};
    const Cells stoker{{NlCol::Basis1, "27-2"}, {NlCol::List12, "23200000-13786"}, {NlCol::BegDate, "01.10.2023"},
                       {NlCol::EndDate, "31.12.2023"}};
    // Common start of the warnings below; only the kind and owner of the season differ.
    const QString pre = N3 + "[Предупреждение] Период работы 01.10.2023-31.12.2023 не соответствует указанному для ";
    const QString msg = QStringLiteral(" (Период работы не соответствует общей информации по Перечню)");
    QTest::newRow("stoker inside the subdivision's second season")
        << QStringList{"01.01.2023", "30.04.2023", "01.10.2023", "31.12.2023"} << none << stoker << QStringList();
    // Here the subdivision has its own season. 01.10–31.12 lies outside 01.01–30.04, so the
    // warning names the subdivision's season even though the list's season would cover the period.
    QTest::newRow("stoker outside the subdivision's seasons")
        << QStringList{"01.01.2023", "30.04.2023", "", ""} << QStringList{"01.10.2023", "31.12.2023", "", ""} << stoker
        << QStringList{pre + "Подразделения отопительному периоду (01.01.2023-30.04.2023 -)" + msg};
    // A subdivision with no seasons falls back to the list's, which cover the period here.
    QTest::newRow("subdivision without seasons: the list's count")
        << none << QStringList{"01.10.2023", "31.12.2023", "", ""} << stoker << QStringList();
    // With no season on either level the stoker's period can't fit, and the warning shows empty
    // bounds.
    QTest::newRow("no seasons anywhere")
        << none << none << stoker << QStringList{pre + "Перечня отопительному периоду (- -)" + msg};
    QTest::newRow("navigation by basis 27-9 against the list's periods")
        << none << QStringList{"01.05.2023", "30.09.2023", "", ""}
        << Cells{{NlCol::Basis1, "27-9"}, {NlCol::List12, ""}, {NlCol::BegDate, "01.10.2023"},
                 {NlCol::EndDate, "31.12.2023"}}
        << QStringList{pre + "Перечня навигационному периоду (01.05.2023-30.09.2023 -)" + msg};
    // A period without the stoker's basis and code, or 27-9, isn't matched against seasons at all.
    QTest::newRow("ordinary work is not judged")
        << none << none << Cells{{NlCol::BegDate, "01.10.2023"}, {NlCol::EndDate, "31.12.2023"}} << QStringList();
}

void TestRuleChecks::seasons()
{
    QFETCH(QStringList, subdivSeasons);
    QFETCH(QStringList, orgSeasons);
    QFETCH(Cells, cells);
    QFETCH(QStringList, expected);
    RuleFixture f;
    // The same seasons serve as heating seasons and navigation periods.
    f.org.subdiv[0].setOt1(subdivSeasons[0], subdivSeasons[1]);
    f.org.subdiv[0].setOt2(subdivSeasons[2], subdivSeasons[3]);
    f.org.subdiv[0].setNav1(subdivSeasons[0], subdivSeasons[1]);
    f.org.subdiv[0].setNav2(subdivSeasons[2], subdivSeasons[3]);
    f.org.setOt1(orgSeasons[0], orgSeasons[1]);
    f.org.setOt2(orgSeasons[2], orgSeasons[3]);
    f.org.setNav1(orgSeasons[0], orgSeasons[1]);
    f.org.setNav2(orgSeasons[2], orgSeasons[3]);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        f.names.setCell(3, it.key(), it.value());
    f.t.testOtAndNavigationPeriods(3);
    QCOMPARE(captions(f.errors), expected);
}

void TestRuleChecks::seasonPositions()
{
    RuleFixture f;
    const QString needsOt =
        QStringLiteral("В штатном расписании указана позиция, которой должен соответствовать отопительный сезон");
    const QString needsNav =
        QStringLiteral("В штатном расписании указана позиция, которой должен соответствовать навигационный период");
    const QString otWithout = QStringLiteral(
        "В подразделении указан отопительный сезон, но в штатном расписании нет ни одной соответствующей позиции");
    const QString navWithout = QStringLiteral(
        "В подразделении указан навигационный период, но в штатном расписании нет ни одной соответствующей позиции");
    f.t.testPositionPeriods(false, false);
    // The subdivision reports seasons while no position needs them, hence one "season without a
    // position" entry each for navigation and heating.
    f.t.testSezonPeriods(true, false, true, false);
    QCOMPARE(captions(f.errors), QStringList({navWithout, otWithout}));
    // A stoker's position and a position on basis 27-9.
    f.pos.add({{PosCol::Proff, "Кочегар"}, {PosCol::Basis1, "27-2"}, {PosCol::List12, "23200000-13786"}});
    f.pos.add({{PosCol::Proff, "Матрос"}, {PosCol::Basis1, "27-9"}});
    f.t.testPositionPeriods(false, false);
    f.t.testSezonPeriods(true, false, true, false);
    QCOMPARE(captions(f.errors), QStringList({needsNav, needsOt}));
    // With both flags set the positions are matched, and nothing is left.
    f.t.testPositionPeriods(true, true);
    QCOMPARE(captions(f.errors), QStringList());
    QCOMPARE(f.errors.size(), 0);
}

SOMRAT_TEST_GUILESS_MAIN(TestRuleChecks)
#include "tst_rulechecks.moc"
