/*
 * Writes a fixed set of lists, subdivisions, employees, work periods and privilege bases into the
 * open database inside one write transaction. Each static helper inserts one row and returns its
 * new id, so the next helper can link its row to it: list, then subdiv, then employee, then work.
 * The constructor keeps the ids of the four lists in public fields so tests can reach each list.
 * source builds the text a test expects when a finding names the list, organisation and
 * subdivision it came from.
 */
#pragma once

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Lists of several years and organisations in which one person works, written row by row on the
// open database:
//  - "Другой завод", 2022 (year): Петров in "Кузнечный цех", 27-2 for the year;
//  - "Завод", 2023 (year): Петров, 27-2 for the year;
//  - "Завод", 2024 (I квартал): Петров in "Литейный цех, Участок 1", 27-2 for the quarter;
//  - "Завод", 2024 (year), the list of the tests: Петров (birth date not written) 27-2 for the first
//    half and 27-1 in the Far North at a full rate for the second; Сидорова, dismissed, 27-ПД at half a
//    rate; Безномеров without an insurance number, one period without an end.
struct LedgerFixture {
    // Every Петров row in all four lists uses this number, which ties one person together across
    // organisations and years.
    static inline const QString kPetrov = QStringLiteral("112-233-445 95");
    static inline const QString kSidorova = QStringLiteral("123-456-781 56");

    // Each stays -1 until the constructor stores the id returned by the insert of that list.
    qint64 list2022 = -1, list2023 = -1, quarter2024 = -1, year2024 = -1;

    // The registration number depends only on the name. "Завод" always gets 087-001-000001, and
    // any other name gets 087-001-000002. So the three "Завод" lists share one number, and "Другой
    // завод" has a number of its own.
    static qint64 list(const QString &name, int year, int period)
    {
        return dbInsert(
            QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES (?, ?, ?, ?)"),
            {name,
             name == QStringLiteral("Завод") ? QStringLiteral("087-001-000001") : QStringLiteral("087-001-000002"),
             year, period});
    }
    // Every subdivision is written with num '1'. The section defaults to a null QVariant, so
    // sectionName stays empty unless given; only the quarter list passes "Участок 1".
    static qint64 subdiv(qint64 listId, const QString &name, const QVariant &section = QVariant())
    {
        return dbInsert(
            QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (?, '1', ?, ?)"),
            {listId, name, section});
    }
    // The birth date is bound as text just as given, so the blank date mask can be stored. fired
    // defaults to 0; only Сидорова passes 1.
    static qint64 employee(qint64 s, const QString &num, const QString &fam, const QString &nam, const QString &ot,
                           const QString &birth, int fired = 0)
    {
        return dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, birthDate, fired) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {s, num, fam, nam, ot, birth, fired});
    }
    // Inserts the period with the fixed post 'Вальцовщик'. It then adds one PrivilegeBasis row for
    // each entry of bases, linked by the new period id, and returns that id. terr defaults to an
    // empty string and rate to 1.
    static qint64 work(qint64 e, const QString &from, const QString &to, const QStringList &bases,
                       const QString &terr = QString(), double rate = 1)
    {
        const qint64 id = dbInsert(QStringLiteral("INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, terr_cond, "
                                                  "rate) VALUES (?, ?, ?, 'Вальцовщик', ?, ?)"),
                                   {e, from, to, terr, rate});
        for (const QString &b : bases)
            dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)"), {id, b});
        return id;
    }

    LedgerFixture()
    {
        // Nothing is committed until t.commit() at the end. An insert that throws on the way never
        // reaches the commit.
        DbWriteTransaction t;
        list2022 = list(QStringLiteral("Другой завод"), 2022, 12);
        qint64 e = employee(subdiv(list2022, QStringLiteral("Кузнечный цех")), kPetrov, QStringLiteral("Петров"),
                            QStringLiteral("Иван"), QStringLiteral("Петрович"), QStringLiteral("10.02.1968"));
        work(e, QStringLiteral("01.01.2022"), QStringLiteral("31.12.2022"), {QStringLiteral("27-2")});

        list2023 = list(QStringLiteral("Завод"), 2023, 12);
        e = employee(subdiv(list2023, QStringLiteral("Литейный цех")), kPetrov, QStringLiteral("Петров"),
                     QStringLiteral("Иван"), QStringLiteral("Петрович"), QStringLiteral("10.02.1968"));
        work(e, QStringLiteral("01.01.2023"), QStringLiteral("31.12.2023"), {QStringLiteral("27-2")});

        quarter2024 = list(QStringLiteral("Завод"), 2024, 3);
        e = employee(subdiv(quarter2024, QStringLiteral("Литейный цех"), QStringLiteral("Участок 1")), kPetrov,
                     QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Петрович"),
                     QStringLiteral("10.02.1968"));
        work(e, QStringLiteral("01.01.2024"), QStringLiteral("31.03.2024"), {QStringLiteral("27-2")});

        year2024 = list(QStringLiteral("Завод"), 2024, 12);
        const qint64 s = subdiv(year2024, QStringLiteral("Литейный цех"));
        // The blank mask of the date field is stored as the birth date. This is the "birth date
        // not written" case.
        e = employee(s, kPetrov, QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Петрович"),
                     QStringLiteral("  .  .    "));
        work(e, QStringLiteral("01.01.2024"), QStringLiteral("30.06.2024"), {QStringLiteral("27-2")});
        work(e, QStringLiteral("01.07.2024"), QStringLiteral("31.12.2024"), {QStringLiteral("27-1")},
             QStringLiteral("РКС"));
        e = employee(s, kSidorova, QStringLiteral("Сидорова"), QStringLiteral("Анна"), QStringLiteral("Ивановна"),
                     QStringLiteral("12.04.1970"), 1);
        work(e, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"), {QStringLiteral("27-ПД")}, QString(), 0.5);
        e = employee(s, QString(), QStringLiteral("Безномеров"), QStringLiteral("Ян"), QStringLiteral("Янович"),
                     QStringLiteral("01.01.1980"));
        work(e, QStringLiteral("01.01.2024"), QStringLiteral("31.03.2024"), {QStringLiteral("27-2")});
        // The end date is the blank mask, so this period has no end.
        work(e, QStringLiteral("01.04.2024"), QStringLiteral("  .  .    "), {QStringLiteral("27-2")});
        t.commit();
    }

    // Example: source(2024, "I квартал", "Завод", "Литейный цех") gives "перечень за 2024 год (I
    // квартал), организация Завод, подразделение Литейный цех". The three char arguments are read
    // as UTF-8.
    static QString source(int year, const char *period, const char *org, const char *subdivision)
    {
        return QStringLiteral("перечень за %1 год (%2), организация %3, подразделение %4")
            .arg(QString::number(year), QString::fromUtf8(period), QString::fromUtf8(org),
                 QString::fromUtf8(subdivision));
    }
};
