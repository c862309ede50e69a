#include "app/datetext.h"
#include "db/database.h"
#include "db/dbtesthome.h"
#include "db/personstore.h"
#include "ledgerfixture.h"
#include "pension/personledger.h"
#include "testmain.h"

#include <QtTest>

using namespace Pension;

// A person's ledger gathered from every stored list in which the number appears, the store's card and
// earlier periods, and the forecast of the latest list.
class TestPersonLedger : public QObject {
    Q_OBJECT
private slots:
    void personAcrossLists();
    void forecast_data();
    void forecast();
    void storeEntersLedger();
    void listFormGivesEveryEmployeeOnce();
    void listFormKeepsNameListOrder();
};

namespace {

QString text(const LedgerPeriod &p)
{
    QStringList s{DateText::format(p.from),
                  p.to.isValid() ? DateText::format(p.to) : QStringLiteral("…"),
                  p.code,
                  p.territory,
                  NumberText::format(p.rate),
                  p.source};
    if (p.typed)
        s << QStringLiteral("typed");
    if (p.forecast)
        s << QStringLiteral("forecast");
    return s.join(QLatin1Char('|'));
}

QStringList texts(const QList<LedgerPeriod> &periods)
{
    QStringList r;
    for (const LedgerPeriod &p : periods)
        r << text(p);
    return r;
}

const QString kYear2024 = LedgerFixture::source(2024, "год", "Завод", "Литейный цех");

// Петров's recorded periods: four lists of two organisations and three years, the quarter and the
// year list of 2024 overlapping (the computation counts each day once per code).
QStringList petrovRecorded()
{
    return {"01.01.2022|31.12.2022|27-2||1|" + LedgerFixture::source(2022, "год", "Другой завод", "Кузнечный цех"),
            "01.01.2023|31.12.2023|27-2||1|" + LedgerFixture::source(2023, "год", "Завод", "Литейный цех"),
            "01.01.2024|30.06.2024|27-2||1|" + kYear2024,
            "01.01.2024|31.03.2024|27-2||1|" + LedgerFixture::source(2024, "I квартал", "Завод", "Литейный цех") +
                ", Участок 1",
            "01.07.2024|31.12.2024|27-1|РКС|1|" + kYear2024};
}

} // namespace

void TestPersonLedger::personAcrossLists()
{
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    // Written in another form, the number is the same person.
    const PersonLedger l = personLedger(QStringLiteral("11223344595"), false);
    QCOMPARE(texts(l.periods), petrovRecorded());
    QCOMPARE(l.card.snils, LedgerFixture::kPetrov);
    QCOMPARE(l.card.fam, QStringLiteral("Петров"));
    QCOMPARE(l.card.ot, QStringLiteral("Петрович"));
    // The latest list writes no birth date: the latest one written counts.
    QCOMPARE(l.card.birthDate, QDate(1968, 2, 10));
    QCOMPARE(l.card.sex, Sex::Male);
    QVERIFY(!l.card.sexTyped);
    QVERIFY(!l.card.insurance);
    QVERIFY(l.inLists);
    QVERIFY(!l.dismissed);
    QCOMPARE(l.latestListId, int(f.year2024));
    QVERIFY(l.warnings.isEmpty());

    // A number no list holds and the store does not know: an empty ledger.
    const PersonLedger none = personLedger(QStringLiteral("000-000-000 00"));
    QVERIFY(!none.inLists);
    QVERIFY(none.periods.isEmpty());
    QCOMPARE(none.card.sex, Sex::Unknown);
}

void TestPersonLedger::forecast_data()
{
    QTest::addColumn<QString>("snils");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QStringList>("continued");
    QTest::addColumn<QDate>("asOf");
    // The period of the latest list that reaches its last recorded day goes on from the next day; the
    // one that ended before it does not.
    QTest::newRow("employed") << LedgerFixture::kPetrov << true
                              << QStringList{"01.01.2025|…|27-1|РКС|1|" + kYear2024 + "|forecast"}
                              << QDate(2024, 12, 31);
    QTest::newRow("not asked") << LedgerFixture::kPetrov << false << QStringList() << QDate(2024, 12, 31);
    QTest::newRow("dismissed") << LedgerFixture::kSidorova << true << QStringList() << QDate(2024, 12, 31);
}

void TestPersonLedger::forecast()
{
    QFETCH(QString, snils);
    QFETCH(bool, wanted);
    QFETCH(QStringList, continued);
    QFETCH(QDate, asOf);
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    const PersonLedger l = personLedger(snils, wanted);
    QStringList forecast;
    for (const LedgerPeriod &p : l.periods)
        if (p.forecast)
            forecast << text(p);
    QCOMPARE(forecast, continued);
    QCOMPARE(l.query.asOf, asOf);
    QCOMPARE(l.query.forecast, !continued.isEmpty());
    QCOMPARE(l.query.forecastFrom, continued.isEmpty() ? QDate() : asOf.addDays(1));
    QCOMPARE(l.dismissed, snils == LedgerFixture::kSidorova);
}

void TestPersonLedger::storeEntersLedger()
{
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    PersonStore::Card c = PersonStore::loadCard(LedgerFixture::kPetrov);
    c.sex = QStringLiteral("Ж");
    c.sexTyped = true;
    c.hasInsurance = true;
    c.insYears = 27;
    c.insMonths = 3;
    c.insDays = 1;
    c.insAsOf = QDate(2025, 1, 1);
    c.twoChildren = true;
    PersonStore::saveCard(c);
    PersonStore::EarlierPeriod p;
    p.from = QDate(1996, 3, 1);
    p.to = QDate(2001, 12, 31);
    p.code = QStringLiteral("ЗП12Б");
    p.source = kTypedSource;
    PersonStore::addPeriods(LedgerFixture::kPetrov, {p});

    const PersonLedger l = personLedger(LedgerFixture::kPetrov, false);
    QCOMPARE(texts(l.periods), QStringList{"01.03.1996|31.12.2001|ЗП12Б||0|введен вручную|typed"} + petrovRecorded());
    // The sex typed outranks the patronymic.
    QCOMPARE(l.card.sex, Sex::Female);
    QVERIFY(l.card.sexTyped);
    QVERIFY(l.card.insurance);
    QCOMPARE(l.card.insurance->text(), QStringLiteral("27-3-1"));
    QCOMPARE(l.card.insuranceAsOf, QDate(2025, 1, 1));
    QVERIFY(l.card.twoChildren);
}

// The whole list at once: its employees in name-list order, each number once with its periods of every
// list and its store; an employee without a number alone, with what was left out named.
void TestPersonLedger::listFormGivesEveryEmployeeOnce()
{
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    // A second row of Петров in the list (moved to another subdivision) makes no second ledger.
    const qint64 s = LedgerFixture::subdiv(f.year2024, QStringLiteral("Прокатный цех"));
    LedgerFixture::employee(s, LedgerFixture::kPetrov, QStringLiteral("Петров"), QStringLiteral("Иван"),
                            QStringLiteral("Петрович"), QString());
    PersonStore::EarlierPeriod early;
    early.from = QDate(1990, 1, 1);
    early.to = QDate(1995, 12, 31);
    early.territory = QStringLiteral("МКС");
    early.source = kTypedSource;
    PersonStore::addPeriods(LedgerFixture::kSidorova, {early});

    QList<PersonLedger> ledgers;
    forEachListLedger(int(f.year2024), false, [&](const PersonLedger &l) { ledgers << l; });
    QStringList names;
    for (const PersonLedger &l : ledgers)
        names << l.card.fam + QLatin1Char(' ') + l.card.snils;
    QCOMPARE(names,
             (QStringList{"Безномеров ", "Петров " + LedgerFixture::kPetrov, "Сидорова " + LedgerFixture::kSidorova}));

    QCOMPARE(texts(ledgers[1].periods), texts(personLedger(LedgerFixture::kPetrov, false).periods));
    QCOMPARE(texts(ledgers[2].periods), (QStringList{"01.01.1990|31.12.1995||МКС|0|введен вручную|typed",
                                                     "01.01.2024|31.12.2024|27-ПД||0.5|" + kYear2024}));
    QCOMPARE(ledgers[2].card.sex, Sex::Female);

    // Безномеров: only his own rows; the period without an end is left out, not taken for work that
    // goes on.
    QCOMPARE(texts(ledgers[0].periods), QStringList{"01.01.2024|31.03.2024|27-2||1|" + kYear2024});
    QCOMPARE(ledgers[0].warnings, (QStringList{"Не указан страховой номер: учтены только периоды этого перечня",
                                               "Период работы с 01.04.2024 по (не указано) (" + kYear2024 +
                                                   ") не учтен: дата не указана или указана неверно"}));
}

SOMRAT_TEST_GUILESS_MAIN(TestPersonLedger)
#include "tst_personledger.moc"

// The whole list comes in the name list's order: subdivisions by name and section (no section first),
// then surnames, in the Russian order without case and with Ё after Е; subdivisions of one name and
// section mix their employees.
void TestPersonLedger::listFormKeepsNameListOrder()
{
    DbTestHome home;
    TListDBModule db;
    const qint64 list = LedgerFixture::list(QStringLiteral("Завод"), 2025, 12);
    const qint64 lower = LedgerFixture::subdiv(list, QStringLiteral("литейный цех"));
    const qint64 section = LedgerFixture::subdiv(list, QStringLiteral("Литейный цех"), QStringLiteral("Участок 1"));
    const qint64 first = LedgerFixture::subdiv(list, QStringLiteral("Абразивный цех"));
    const qint64 upper = LedgerFixture::subdiv(list, QStringLiteral("ЛИТЕЙНЫЙ ЦЕХ"));
    for (const auto &[s, fam] : {std::pair{lower, "ёлкин"}, {lower, "Яков"}, {upper, "Елкин"}, {upper, "Ежов"},
                                 {section, "Аров"}, {first, "Юдин"}})
        LedgerFixture::employee(s, QString(), QString::fromUtf8(fam), QStringLiteral("Ян"), QStringLiteral("Янович"),
                                QString());
    QStringList names;
    forEachListLedger(int(list), false, [&](const PersonLedger &l) { names << l.card.fam; });
    QCOMPARE(names, (QStringList{"Юдин", "Ежов", "Елкин", "ёлкин", "Яков", "Аров"}));
}
