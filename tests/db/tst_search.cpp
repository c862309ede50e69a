/*
 * Tests the employee search and the pension date search over one fixture database that is built
 * once and only read. Wildcard masks are checked twice, through the SQL function MaskMatch and
 * through SqlFunctions::TextMask. findEmployees is checked for its criteria, grouping, order and
 * bases, toPension for its date range and report columns, and ageOn for ages. The condition and
 * count texts come from SearchTexts. The fixture stores NULLs, blank date masks and impossible
 * dates on purpose, and adds a second list whose employee must never be found.
 */
#include "app/error.h"
#include "db/database.h"
#include "db/searchqueries.h"
#include "db/sqlfunctions.h"
#include "dbtesthome.h"
#include "model/search.h"
#include "testmain.h"

using namespace SearchQueries;

// Lets FindCriteria be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FindCriteria)

namespace {

// A small list written row by row, so that missing (NULL) values can be stored as older files and
// other programs leave them.
struct Fixture {
    qint64 list = -1;
    qint64 other = -1;
    QMap<QString, qint64> empl;   // by surname
    // Keys are given by the caller, e.g. "Иванов/2" for Иванов's second period, so a test can
    // compare p_id with a known period.
    QMap<QString, qint64> period; // by "surname/n"

    // Every subdivision gets num '1'; a null section is stored as NULL.
    qint64 subdiv(qint64 listId, const QString &name, const QVariant &section)
    {
        return dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (?, '1', ?, ?)"),
                        {listId, name, section});
    }
    // A missing patronymic, pension date or birth date is stored as NULL. Dates are kept as the
    // text given, even an impossible one such as "31.02.2025" or the blank mask.
    qint64 employee(qint64 s, const QVariant &num, const QString &fam, const QVariant &nam, const QVariant &ot,
                    const QVariant &pension = QVariant(), const QVariant &birth = QVariant())
    {
        const qint64 id = dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate, "
                                                  "birthDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                   {s, num, fam, nam, ot, pension, birth});
        empl[fam] = id;
        return id;
    }
    // post and post_staff get the same value. Each code in bases becomes one PrivilegeBasis row of
    // the new period, so an empty list leaves a period with no basis.
    qint64 work(qint64 e, const QString &key, const QString &post, const QVariant &list12, const QStringList &bases)
    {
        const qint64 id = dbInsert(
            QStringLiteral("INSERT INTO WorkPeriod (empl_id, post, post_staff, list1_2) VALUES (?, ?, ?, ?)"),
            {e, post, post, list12});
        for (const QString &b : bases)
            dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)"), {id, b});
        period[key] = id;
        return id;
    }

    Fixture()
    {
        DbWriteTransaction t;
        list = dbInsert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES ('Завод', '087', 2024, 12)"));
        // The second list holds Иванова, who must never come back for a search on list.
        other = dbInsert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES ('Другой', '088', 2024, 12)"));
        const qint64 foundry = subdiv(list, QStringLiteral("Литейный цех"), QVariant());
        const qint64 forge = subdiv(list, QStringLiteral("Кузнечный цех"), QStringLiteral("Участок 2"));
        const qint64 stranger = subdiv(other, QStringLiteral("Литейный цех"), QVariant());

        // Two periods of one profession and code, then a second profession.
        qint64 e = employee(foundry, QStringLiteral("027-040-111 11"), QStringLiteral("Иванов"), QStringLiteral("Пётр"),
                            QStringLiteral("Ильич"), QStringLiteral("01.01.2025"), QStringLiteral("15.03.1964"));
        work(e, QStringLiteral("Иванов/1"), QStringLiteral("Литейщик"), QStringLiteral("1010100а"),
             {QStringLiteral("27-1"), QStringLiteral("27-ГР")});
        work(e, QStringLiteral("Иванов/2"), QStringLiteral("Литейщик"), QStringLiteral("1010100а"), {QStringLiteral("27-2")});
        work(e, QStringLiteral("Иванов/3"), QStringLiteral("Вальцовщик"), QStringLiteral("1010200б"), {QStringLiteral("27-2")});
        // No patronymic, no list code stored at all.
        e = employee(foundry, QStringLiteral("027-041-222 22"), QStringLiteral("Д'Арк"), QStringLiteral("Жанна"),
                     QVariant(), QStringLiteral("31.12.2025"), QStringLiteral("31.12.1970"));
        work(e, QStringLiteral("Д'Арк/1"), QStringLiteral("Литейщик"), QVariant(), {QStringLiteral("27-1")});
        // Wildcard characters stored as text.
        e = employee(forge, QStringLiteral("127-040-333 33"), QStringLiteral("Сто_100%"), QStringLiteral("Анна"),
                     QStringLiteral(""), QStringLiteral("31.02.2025"));
        work(e, QStringLiteral("Сто_100%/1"), QStringLiteral("Кузнец"), QStringLiteral("1010300в"), {QStringLiteral("27-1")});
        e = employee(forge, QStringLiteral("027-040-444 44"), QStringLiteral("Стоянов"), QStringLiteral("Олег"),
                     QStringLiteral("Олегович"), QStringLiteral("2.1.2025"));
        work(e, QStringLiteral("Стоянов/1"), QStringLiteral("Кузнец"), QStringLiteral("1010300в"), {QStringLiteral("27-1")});
        // Never found: no work period; a work period without a basis.
        employee(forge, QStringLiteral("027-040-555 55"), QStringLiteral("Безпериодов"), QStringLiteral("Ян"),
                 QStringLiteral("Янович"), QStringLiteral("15.06.2025"), QStringLiteral("  .  .    "));
        e = employee(forge, QStringLiteral("027-040-666 66"), QStringLiteral("Безоснований"), QStringLiteral("Ян"),
                     QStringLiteral("Янович"), QStringLiteral("  .  .    "));
        work(e, QStringLiteral("Безоснований/1"), QStringLiteral("Кузнец"), QStringLiteral("1010300в"), {});
        // Another list's employee.
        e = employee(stranger, QStringLiteral("027-040-777 77"), QStringLiteral("Иванова"), QStringLiteral("Анна"),
                     QStringLiteral("Ивановна"), QStringLiteral("01.01.2025"));
        work(e, QStringLiteral("Иванова/1"), QStringLiteral("Литейщик"), QStringLiteral("1010100а"), {QStringLiteral("27-1")});
        t.commit();
    }
};

// "surname/post" per found row.
QStringList found(const QList<FoundEmployee> &rows)
{
    QStringList r;
    for (const auto &f : rows)
        r << f.fam + QLatin1Char('/') + f.post;
    return r;
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void maskMatch_data();
    void maskMatch();
    void criteria_data();
    void criteria();
    void groupsAndBases();
    void unknownList();
    void toPension_data();
    void toPension();
    void toPensionColumns();
    void ageOnPensionDate_data();
    void ageOnPensionDate();
    void conditionTexts_data();
    void conditionTexts();

private:
    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
    std::unique_ptr<Fixture> fFix;
};

// Every test only reads: one database for all.
void TestSearch::initTestCase()
{
    fHome = std::make_unique<DbTestHome>();
    fDb = std::make_unique<TListDBModule>();
    fFix = std::make_unique<Fixture>();
}

void TestSearch::cleanupTestCase()
{
    // Released in the reverse order of creation.
    fFix.reset();
    fDb.reset();
    fHome.reset();
}

void TestSearch::maskMatch_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("match");
    // A mask must match the whole text, ignoring letter case; only * is a wildcard and fits any
    // run of letters.
    QTest::newRow("exact, other case") << QVariant("Иванов") << "иВАНОВ" << true;
    QTest::newRow("no star is no prefix") << QVariant("Иванов") << "Иван" << false;
    QTest::newRow("prefix") << QVariant("Иванов") << "иван*" << true;
    QTest::newRow("suffix") << QVariant("Петров") << "*ТРОВ" << true;
    QTest::newRow("middle") << QVariant("Петров-Водкин") << "п*-*кин" << true;
    // The fixed parts must fit in order and must not share letters, so "аа*аа" needs at least four
    // letters.
    QTest::newRow("parts do not overlap") << QVariant("ааа") << "аа*аа" << false;
    QTest::newRow("parts in order") << QVariant("абвгд") << "*г*б*" << false;
    // _ and % are plain letters here, not wildcards.
    QTest::newRow("underscore literal") << QVariant("Ёж") << "_ж" << false;
    QTest::newRow("underscore as stored") << QVariant("Сто_100%") << "сто_100%" << true;
    QTest::newRow("percent literal") << QVariant("Сто") << "%" << false;
    // Ё and Е are different letters; only their case is ignored.
    QTest::newRow("Ё is not Е") << QVariant("Ёлкин") << "елкин" << false;
    QTest::newRow("ё and Ё") << QVariant("Ёлкин") << "ёлкин" << true;
    QTest::newRow("Latin") << QVariant("O'Neil") << "o'neil" << true;
    // A NULL value fits only a mask that is a lone star.
    QTest::newRow("star fits NULL") << QVariant() << "*" << true;
    QTest::newRow("text does not fit NULL") << QVariant() << "а*" << false;
}

void TestSearch::maskMatch()
{
    QFETCH(QVariant, text);
    QFETCH(QString, mask);
    QFETCH(bool, match);
    // The same row goes through the SQL function and the in-program mask, so both must give one
    // answer.
    QCOMPARE(dbScalar(QStringLiteral("SELECT MaskMatch(?, ?)"), {text, mask}).toInt(), match ? 1 : 0);
    QCOMPARE(SqlFunctions::TextMask(mask).matches(text.toString()), match);
}

void TestSearch::criteria_data()
{
    QTest::addColumn<FindCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");
    // By subdivision (Кузнечный before Литейный), surname, then profession.
    const QStringList all{"Сто_100%/Кузнец", "Стоянов/Кузнец", "Д'Арк/Литейщик", "Иванов/Вальцовщик",
                          "Иванов/Литейщик"};
    // Безпериодов (no period), Безоснований (no basis) and Иванова (other list) are left out.
    QTest::newRow("nothing given: every employee with a basis") << FindCriteria{} << all;
    // Fields of blanks count as not given.
    QTest::newRow("blanks only") << FindCriteria{" ", "", "  ", "", "", ""} << all;
    QTest::newRow("number prefix") << FindCriteria{"027-040-*", {}, {}, {}, {}, {}}
                                   << QStringList{"Стоянов/Кузнец", "Иванов/Вальцовщик", "Иванов/Литейщик"};
    // Without a star the number must match whole, so a prefix finds nothing.
    QTest::newRow("number without star is whole") << FindCriteria{"027-040-", {}, {}, {}, {}, {}} << QStringList{};
    QTest::newRow("surname, lower case") << FindCriteria{{}, "иванов", {}, {}, {}, {}}
                                         << QStringList{"Иванов/Вальцовщик", "Иванов/Литейщик"};
    QTest::newRow("surname prefix") << FindCriteria{{}, "СТО*", {}, {}, {}, {}}
                                    << QStringList{"Сто_100%/Кузнец", "Стоянов/Кузнец"};
    QTest::newRow("underscore and percent are letters") << FindCriteria{{}, "сто_1*", {}, {}, {}, {}}
                                                        << QStringList{"Сто_100%/Кузнец"};
    QTest::newRow("percent alone finds nothing") << FindCriteria{{}, "%", {}, {}, {}, {}} << QStringList{};
    // A lone star also fits Д'Арк's NULL patronymic.
    QTest::newRow("star finds a missing patronymic") << FindCriteria{{}, {}, {}, "*", {}, {}} << all;
    QTest::newRow("patronymic") << FindCriteria{{}, {}, {}, "ильич", {}, {}}
                                << QStringList{"Иванов/Вальцовщик", "Иванов/Литейщик"};
    // Basis codes compare without case, so "27-гр" finds "27-ГР".
    QTest::newRow("basis") << FindCriteria{{}, {}, {}, {}, "27-гр", {}} << QStringList{"Иванов/Литейщик"};
    QTest::newRow("basis prefix") << FindCriteria{{}, {}, {}, {}, "27-*", {}} << all;
    QTest::newRow("a missing list code fits a star") << FindCriteria{{}, {}, {}, {}, {}, "*"} << all;
    QTest::newRow("list code") << FindCriteria{{}, {}, {}, {}, {}, "1010300В"}
                               << QStringList{"Сто_100%/Кузнец", "Стоянов/Кузнец"};
    // All given criteria must hold at once: Иванов fails on the name, Сто_100% on the surname
    // "*ов".
    QTest::newRow("several criteria") << FindCriteria{"027*", "*ов", "олег", {}, "27-1", "10103*"}
                                      << QStringList{"Стоянов/Кузнец"};
}

void TestSearch::criteria()
{
    QFETCH(FindCriteria, criteria);
    QFETCH(QStringList, expected);
    QCOMPARE(found(findEmployees(int(fFix->list), criteria)), expected);
}

void TestSearch::groupsAndBases()
{
    // Empty criteria give every employee of the list with at least one basis.
    const QList<FoundEmployee> rows = findEmployees(int(fFix->list), {});
    QCOMPARE(rows.size(), 5);
    // One row per profession and code: two periods of Литейщик make one row.
    const FoundEmployee &w = rows[4];
    QCOMPARE(rows[0].name, QStringLiteral("Кузнечный цех"));
    QCOMPARE(rows[0].sName, QStringLiteral("Участок 2"));
    QCOMPARE(w.fam + w.post, QStringLiteral("ИвановЛитейщик"));
    QCOMPARE(w.e_id, int(fFix->empl[QStringLiteral("Иванов")]));
    QCOMPARE(w.p_id, int(fFix->period[QStringLiteral("Иванов/1")]));
    // The bases of the chosen period are joined by one space.
    QCOMPARE(w.bases, QStringLiteral("27-1 27-ГР"));
    QCOMPARE(w.list12, QStringLiteral("1010100а"));
    QCOMPARE(w.num, QStringLiteral("027-040-111 11"));
    QCOMPARE(w.nam + w.ot, QStringLiteral("ПётрИльич"));
    QCOMPARE(rows[3].fam + rows[3].post + rows[3].bases, QStringLiteral("ИвановВальцовщик27-2"));
    // The period of the group is the first one with a fitting basis, and its bases are shown.
    const QList<FoundEmployee> by2 = findEmployees(int(fFix->list), {{}, "Иванов", {}, {}, "27-2", {}});
    QCOMPARE(found(by2), QStringList({"Иванов/Вальцовщик", "Иванов/Литейщик"}));
    // With basis 27-2, the Литейщик group takes Иванов/2, the first of its periods with that
    // basis, and shows only that period's bases.
    QCOMPARE(by2[1].p_id, int(fFix->period[QStringLiteral("Иванов/2")]));
    QCOMPARE(by2[1].bases, QStringLiteral("27-2"));
    // Missing values come back empty.
    QCOMPARE(rows[2].fam, QStringLiteral("Д'Арк"));
    QVERIFY(rows[2].ot.isEmpty() && rows[2].list12.isEmpty() && rows[2].sName.isEmpty());
}

void TestSearch::unknownList()
{
    // Each call must throw SomratError; QFAIL is reached only when a call returns.
    for (auto run : {std::function<void()>([] { findEmployees(999, {}); }),
                     std::function<void()>([] { SearchQueries::toPension(999, QDate(2025, 1, 1), QDate(2025, 12, 31)); })}) {
        try {
            run();
            QFAIL("an unknown list must be an error");
        } catch (const SomratError &e) {
            QCOMPARE(e.message(), QStringLiteral("В базе данных нет перечня с ключом 999"));
        }
    }
}

void TestSearch::toPension_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected"); // surname and the date as stored
    // Both ends count, and rows come by subdivision, then surname. Сто_100% (31.02.2025) and
    // Безоснований (blank mask) are left out. Безпериодов is listed although he has no work
    // period.
    QTest::newRow("the year: both ends, no invalid dates")
        << QDate(2025, 1, 1) << QDate(2025, 12, 31)
        << QStringList{"Безпериодов 15.06.2025", "Стоянов 2.1.2025", "Д'Арк 31.12.2025", "Иванов 01.01.2025"};
    QTest::newRow("one day") << QDate(2025, 12, 31) << QDate(2025, 12, 31) << QStringList{"Д'Арк 31.12.2025"};
    // 2 January and 15 June lie just outside the range, so the bounds are exact days.
    QTest::newRow("just past the dates") << QDate(2025, 1, 3) << QDate(2025, 6, 14) << QStringList{};
    // A reversed range gives no rows rather than an error.
    QTest::newRow("start after end") << QDate(2025, 12, 31) << QDate(2025, 1, 1) << QStringList{};
}

void TestSearch::toPension()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const auto &r : SearchQueries::toPension(int(fFix->list), from, to))
        got << r.fam + QLatin1Char(' ') + r.pens;
    QCOMPARE(got, expected);
}

void TestSearch::toPensionColumns()
{
    // One row per person, however many periods: the birth date, the age on the pension date, the
    // professions and the bases of all periods, each once, in the order of the periods.
    QStringList got;
    for (const auto &r : SearchQueries::toPension(int(fFix->list), QDate(2025, 1, 1), QDate(2025, 12, 31)))
        got << SearchTexts::pensionRow(r).mid(3, 8).join(QLatin1Char('|'));
    // Д'Арк turns 55 on her pension day, 31.12.2025. Иванов, born 15.03.1964, is 60 on 01.01.2025.
    // Without a birth date the age is empty. Литейщик and 27-2 each appear in two periods but are
    // listed once.
    QCOMPARE(got, (QStringList{
                      "Безпериодов|Ян|Янович|15.06.2025||||",
                      "Стоянов|Олег|Олегович|2.1.2025|||Кузнец|27-1",
                      "Д'Арк|Жанна||31.12.2025|31.12.1970|55|Литейщик|27-1",
                      "Иванов|Пётр|Ильич|01.01.2025|15.03.1964|60|Литейщик; Вальцовщик|27-1 27-ГР 27-2",
                  }));
    // Then the three computed columns, empty until the list's rights are computed.
    QCOMPARE(SearchTexts::pensionHeaders().size(), 14);
    // Of the 14 headers, columns 11 to 13 are the computed ones.
    QCOMPARE(SearchTexts::pensionHeaders().mid(11),
             (QStringList{"Право (расчет)", "Назначение (расчет)", "Пункт"}));
}

void TestSearch::ageOnPensionDate_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("age"); // -1: none
    // The age goes up on the birthday itself.
    QTest::newRow("day before the birthday") << "15.03.1964" << QDate(2025, 3, 14) << 60;
    QTest::newRow("on the birthday") << "15.03.1964" << QDate(2025, 3, 15) << 61;
    // For a 29 February birthday in a year without that day, the age goes up on 28 February.
    QTest::newRow("29 February, other year") << "29.02.1964" << QDate(2025, 2, 28) << 61;
    QTest::newRow("29 February, the day before") << "29.02.1964" << QDate(2025, 2, 27) << 60;
    // ageOn gives no value for a blank mask or for a birth after the day; value_or turns that into
    // -1.
    QTest::newRow("empty mask") << "  .  .    " << QDate(2025, 1, 1) << -1;
    QTest::newRow("born after the day") << "01.01.2030" << QDate(2025, 1, 1) << -1;
}

void TestSearch::ageOnPensionDate()
{
    QFETCH(QString, birth);
    QFETCH(QDate, day);
    QFETCH(int, age);
    QCOMPARE(ageOn(birth, day).value_or(-1), age);
}

void TestSearch::conditionTexts_data()
{
    QTest::addColumn<FindCriteria>("criteria");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << FindCriteria{} << "все записи о работниках всех подразделений";
    QTest::newRow("surname") << FindCriteria{{}, "Петров*", {}, {}, {}, {}} << "фамилия=Петров*";
    // Each given field is written as label=value, in field order, joined by ", ".
    QTest::newRow("all six") << FindCriteria{"027-*", "П*", "И", "О", "27-1", "1010100а"}
                             << "Стр.номер=027-*, фамилия=П*, имя=И, отчество=О, основание льготы=27-1, "
                                "код по спискам 1,2=1010100а";
    // Values are trimmed, and empty fields are left out.
    QTest::newRow("some") << FindCriteria{{}, {}, " Анна ", {}, "27-2", {}} << "имя=Анна, основание льготы=27-2";
}

void TestSearch::conditionTexts()
{
    QFETCH(FindCriteria, criteria);
    QFETCH(QString, text);
    QCOMPARE(SearchTexts::findCondition(criteria), text);
    // Dates are written as dd.MM.yyyy.
    QCOMPARE(SearchTexts::pensionCondition(QDate(2025, 1, 9), QDate(2025, 12, 31)),
             QStringLiteral("в период с 09.01.2025 по 31.12.2025"));
    // The noun agrees with the number: 21 takes "запись", 3 takes "записи", and 11 takes
    // "записей".
    QCOMPARE(SearchTexts::foundText(21), QStringLiteral("Найдено 21 запись"));
    QCOMPARE(SearchTexts::foundText(3), QStringLiteral("Найдено 3 записи"));
    QCOMPARE(SearchTexts::foundText(11), QStringLiteral("Найдено 11 записей"));
}

SOMRAT_TEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
