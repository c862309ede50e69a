// The big list the benchmarks share: 200 subdivisions × 10 positions × 500 employees × 3 work
// periods (100,000 employees, 300,000 work periods), with realistic texts.
#pragma once

#include "model/records.h"

#include <QString>

#include <memory>

namespace biglist {

// These four sizes multiply out to 2,000 subdivision positions (200 × 10) and 500 employees in
// each subdivision, with the employees' posts cycling through that subdivision's 10 positions.
constexpr int kSubdivs = 200;
constexpr int kPositions = 10;
constexpr int kEmployees = 500;
constexpr int kPeriods = 3;

// The i-th insurance number, with its check digits right (the readers refuse a wrong one).
inline QString insuranceNumber(int i)
{
    // Zero-pads i to nine digits and wraps it past 999,999,999; for example, i = 1 gives
    // "000000001".
    const QString body = QStringLiteral("%1").arg(i % 1000000000, 9, 10, QLatin1Char('0'));
    int sum = 0;
    // Weights the digits 9 down to 1 from the left. For i = 1, only the last digit counts, with
    // weight 1, so the sum is 1.
    for (int k = 0; k < 9; ++k)
        sum += (9 - k) * body[k].digitValue();
    // Takes the remainder modulo 101, and a remainder of 100 becomes 0 so the check always fits in
    // two digits; i = 1 yields "000-000-001 01".
    const int check = sum % 101 == 100 ? 0 : sum % 101;
    return body.left(3) + QLatin1Char('-') + body.mid(3, 3) + QLatin1Char('-') + body.mid(6, 3) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

// Joins the prefix with the decimal counter: n("Цех №", 3) gives "Цех №3".
inline QString n(const char *prefix, int i)
{
    return QString::fromUtf8(prefix) + QString::number(i);
}

// A position of a hot shop under list 1 with two bases.
inline TListPosition position(const QString &proff)
{
    TListPosition pos;
    pos.proff = proff;
    pos.discr = QStringLiteral("Ведение плавки в мартеновских печах");
    pos.period = TPeriod(QStringLiteral("01.01.2024"), QString());
    pos.list12 = QStringLiteral("1040100а-19183");
    pos.okpdtr = QStringLiteral("19183");
    pos.total = QStringLiteral("50");
    pos.fact = QStringLiteral("48");
    pos.utClass = QStringLiteral("В3.2");
    pos.dopTariff = QStringLiteral("ДТ");
    pos.basis = {QStringLiteral("27-1"), QStringLiteral("27-ГР"), QString()};
    return pos;
}

// An employee whose insurance number is made of the counter, with periods of three months and
// four weeks each in the post.
inline TEmployee employee(int snils, const QString &fam, const QString &nam, const QString &ot, const QString &post,
                          int periods)
{
    TEmployee em;
    em.num = insuranceNumber(snils);
    em.fam = fam;
    em.nam = nam;
    em.ot = ot;
    em.birthDate = QStringLiteral("12.03.1975");
    em.address = QStringLiteral("ул. Ленина, д. 5, кв. 12");
    // Period w runs from the 1st of month 4w+1 to the 28th of month 4w+4. For w = 0, 1 and 2 that
    // is 01.01–28.04, 01.05–28.08 and 01.09–28.12, so the months stay within 2024 only while
    // periods is at most 3.
    for (int w = 0; w < periods; ++w) {
        TWorkPeriod wp;
        wp.period = TPeriod(QStringLiteral("01.%1.2024").arg(w * 4 + 1, 2, 10, QLatin1Char('0')),
                            QStringLiteral("28.%1.2024").arg(w * 4 + 4, 2, 10, QLatin1Char('0')));
        wp.post = post;
        wp.post_staff = post;
        wp.list12 = QStringLiteral("1040100а-19183");
        wp.utClass = QStringLiteral("В3.2");
        wp.dopTariff = QStringLiteral("ДТ");
        wp.stag = QStringLiteral("ЗП12А");
        wp.rate = QStringLiteral("1");
        wp.basis = {QStringLiteral("27-1"), QString(), QString()};
        em.workPeriod.push_back(std::move(wp));
    }
    return em;
}

// Builds the whole list in memory at once, 100,000 employees included, so every benchmark starts
// from the same records.
inline TTheList makeList()
{
    TTheList org;
    org.num = QStringLiteral("087-001-000123");
    org.name = QStringLiteral("ОАО \"Металлургический завод им. Д'Артаньяна\"");
    org.year = QStringLiteral("2024");
    org.period = 12;
    org.date = QStringLiteral("15.01.2025");
    org.listType = QStringLiteral("Исходная");
    org.orgType = QStringLiteral("Коммерческая");
    org.discript = QStringLiteral("Производство стали и проката");
    org.address = QStringLiteral("г. Череповец, ул. Мира, д. 30");
    org.actTypes = {QStringLiteral("Металлургическое производство"), QStringLiteral("Прокат")};
    // The director and the personnel head are held by unique_ptr; only the director also gets a
    // post.
    org.dir = std::make_unique<TOfficial>();
    org.dir->fio = QStringLiteral("Ёжиков Пётр Ильич");
    org.dir->post = QStringLiteral("Генеральный директор");
    org.bossOK = std::make_unique<TOfficial>();
    org.bossOK->fio = QStringLiteral("Иванова Мария Сергеевна");
    org.subdiv.reserve(kSubdivs);
    // The counter runs across all subdivisions and is raised before use, so the employees get
    // insurance numbers 1 to 100,000 and no two are the same.
    int snils = 0;
    for (int s = 0; s < kSubdivs; ++s) {
        TSubdivision sd;
        sd.num = QString::number(s + 1);
        // Names repeat every 50 subdivisions (s = 0 and s = 50 are both "Цех №1"), so only num,
        // s+1, tells them apart; every fourth subdivision (s = 0, 4, 8, …) also gets a section
        // name.
        sd.name = n("Цех №", s % 50 + 1);
        sd.sectName = s % 4 == 0 ? n("Участок ", s) : QString();
        sd.discript = QStringLiteral("Горячий цех с вредными условиями труда");
        sd.manufName = QStringLiteral("Сталеплавильное производство");
        sd.actTypes = {QStringLiteral("Металлургическое производство")};
        for (int p = 0; p < kPositions; ++p) {
            sd.pos.push_back(position(n("Сталевар ", p)));
        }
        sd.empl.reserve(kEmployees);
        for (int e = 0; e < kEmployees; ++e) {
            ++snils;
            // 7919 and 500 share no factor, so (e × 7919) % 500 visits each surname index 0–499
            // exactly once per subdivision, in scrambled order; e = 1 gives index 419. The post
            // "Сталевар e%10" names one of the ten positions built above.
            sd.empl.push_back(employee(snils, n("Сидоров", (e * 7919) % kEmployees), QStringLiteral("Алексей"),
                                       QStringLiteral("Петрович"), n("Сталевар ", e % kPositions), kPeriods));
        }
        org.subdiv.push_back(std::move(sd));
    }
    return org;
}

} // namespace biglist
