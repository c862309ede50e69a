/*
 * Turns a computed right into sentences for HR, one per step. They cover the basis of the data,
 * the person, the service per code and every route considered. For the chosen route they add the
 * age, the service and insurance dates, the date of right, the grant and a coefficient reminder.
 * Each function only reads fields already set on a Candidate, Result, ledger or card, formatting
 * dates through DateText. The wording therefore follows the computation without redoing any of it.
 */
#include "pension/rightexplanation.h"

#include "app/datetext.h"

namespace Pension {

namespace {

QString d(const QDate &date)
{
    return DateText::format(date);
}

QString pointText(const Candidate &c)
{
    return QStringLiteral("пункт %1 (%2)").arg(c.point, c.source);
}

QString outcome(const Candidate &c)
{
    // A valid right date means the route succeeded; otherwise the failure text set by the
    // computation says why.
    if (c.rightDate.isValid())
        return QStringLiteral("право с %1").arg(d(c.rightDate));
    return QStringLiteral("права нет: %1").arg(c.failure);
}

QString ageSentence(const Candidate &c)
{
    // A negative ageMonths marks a route with no age condition.
    if (c.ageMonths < 0)
        return QStringLiteral("Право по этому пункту возникает независимо от возраста.");
    // baseAgeMonths already includes the shift, so the age before it is baseAgeMonths minus
    // shiftMonths. For example, 55 years shifted by 24 months gives 684 months, and 660 before the
    // shift.
    QString text = QStringLiteral("Возраст");
    // The parts form one of four shapes. With a shift and a reduction, the age is raised to the
    // base age and then lowered to the final one. With a reduction alone, it starts from the base
    // age. With a shift alone, it ends at the base age. With neither, only the final age is
    // stated.
    if (c.shiftMonths > 0)
        text += QStringLiteral(" %1 увеличен по приложению 6 на %2 мес. (прежний возраст наступает в %3 году) до %4")
                    .arg(ageWords(c.baseAgeMonths - c.shiftMonths))
                    .arg(c.shiftMonths)
                    .arg(c.shiftYear)
                    .arg(ageWords(c.baseAgeMonths));
    else if (c.reductionSteps > 0)
        text += QStringLiteral(" %1").arg(ageWords(c.baseAgeMonths));
    // The total cut is steps times months per step, so 3 steps of 12 months lower the age by 36
    // months. A step of exactly 360 days is worded as each full year; any other step is given by
    // its length.
    if (c.reductionSteps > 0)
        text += QStringLiteral("%1 снижен на %2 мес. (по %3 мес. за %4 стажа, таких полных периодов — %5) до %6")
                    .arg(c.shiftMonths > 0 ? QStringLiteral(" и") : QString())
                    .arg(c.reductionSteps * c.reductionMonths)
                    .arg(c.reductionMonths)
                    .arg(c.step.toDays() == 360 ? QStringLiteral("каждый полный год")
                                                : QStringLiteral("каждые полные ") + ymdWords(c.step))
                    .arg(c.reductionSteps)
                    .arg(ageWords(c.ageMonths));
    else if (c.shiftMonths == 0)
        text += QStringLiteral(" %1").arg(ageWords(c.ageMonths));
    return text + QStringLiteral("; он наступает %1.").arg(d(c.ageDate));
}

QString serviceDateSentence(const Candidate &c)
{
    // The date shown is the day before serviceDate, read as the last day of the required service;
    // grantSentence and the deferral in finish use that same day.
    return QStringLiteral("Требуемый специальный стаж %1 (коды %2) выработан %3; к концу данных учтено %4.")
        .arg(ymdWords(c.required), c.codes.join(QStringLiteral(", ")), d(c.serviceDate.addDays(-1)),
             ymdWords(c.counted));
}

QString insuranceSentence(const Candidate &c)
{
    // There are three outcomes: no insurance requirement; a requirement left unchecked because no
    // insurance service was given; or a checked one that is either already met or met on a later
    // date.
    if (!c.insuranceRequired)
        return QStringLiteral("Страховой стаж по этому пункту не требуется.");
    if (!c.insurance.checked)
        return QStringLiteral("Требуется страховой стаж %1: страховой стаж не указан — условие не проверено.")
            .arg(ymdWords(*c.insuranceRequired));
    QString text = QStringLiteral("Требуется страховой стаж %1; на %2 указано %3")
                       .arg(ymdWords(*c.insuranceRequired), d(c.insurance.asOf), ymdWords(c.insurance.have));
    if (c.insurance.date.isValid())
        return text + QStringLiteral(", требуемый стаж будет выработан к %1.").arg(d(c.insurance.date));
    return text + QStringLiteral(" — условие выполнено.");
}

QString grantSentence(const Candidate &c)
{
    // Without a deferral, or with a zero-month one, the grant date is the date of right.
    if (!c.deferral || c.deferralMonths == 0)
        return QStringLiteral("Назначение — с даты права, %1.").arg(d(c.grantDate));
    return QStringLiteral("Специальный стаж выработан в %1 году: назначение откладывается на %2 мес. "
                          "(приложение 7) — с %3.")
        .arg(c.serviceDate.addDays(-1).year())
        .arg(c.deferralMonths)
        .arg(d(c.grantDate));
}

} // namespace

QString basisSentence(const ServiceLedger &ledger)
{
    // A forecast is described by the day work is assumed to continue from; otherwise the data end
    // is given.
    if (ledger.forecast())
        return QStringLiteral("Расчет — прогноз при продолжении работы в тех же условиях с %1.")
            .arg(d(ledger.forecastFrom()));
    return QStringLiteral("Расчет по данным на %1.").arg(d(ledger.dataEnd()));
}

QString personSentence(const PersonCard &card)
{
    // Any sex other than female is worded as male.
    const QString sex = card.sex == Sex::Female ? QStringLiteral("Женщина") : QStringLiteral("Мужчина");
    QString text = QStringLiteral("%1, дата рождения %2").arg(sex, d(card.birthDate));
    // A sex that was not typed was derived from the patronymic, and the sentence says so.
    if (!card.sexTyped)
        text += QStringLiteral(" (пол определен по отчеству)");
    if (card.sex == Sex::Female && card.twoChildren)
        text += QStringLiteral(", имеет двух и более детей");
    return text + QLatin1Char('.');
}

QStringList serviceSentences(const ServiceLedger &ledger, const QList<CodeService> &service, const QDate &until)
{
    QStringList out;
    for (const CodeService &s : service)
        out << QStringLiteral("%1 %2: учтено %3 по %4 (периоды: %5).")
                   .arg(s.code == QStringLiteral("РКС") || s.code == QStringLiteral("МКС") ? QStringLiteral("Работа в")
                                                                                           : QStringLiteral("Код"),
                        s.code, ymdWords(s.service), d(until), ledger.periodTexts(s.code).join(QStringLiteral("; ")));
    if (service.isEmpty())
        out << QStringLiteral("Периодов работы с кодами особых условий труда нет.");
    return out;
}

QStringList consideredSentences(const QList<Candidate> &candidates, const Candidate *chosen)
{
    QStringList out;
    for (const Candidate &c : candidates)
        out << QStringLiteral("Рассмотрен %1, %2, код %3: %4 — %5.")
                   .arg(pointText(c), c.route, c.code, QStringLiteral("учтено %1").arg(ymdWords(c.counted)),
                        outcome(c));
    // If the chosen rule is unverified, its note is appended to the sentence.
    if (chosen)
        out << QStringLiteral("Выбран %1 по коду %2 — самая ранняя дата права из рассмотренных%3.")
                   .arg(pointText(*chosen), chosen->code,
                        chosen->verified ? QString()
                                         : QStringLiteral("; правило требует проверки: %1").arg(chosen->note));
    return out;
}

QString noRightSentence(const QList<Candidate> &candidates)
{
    // No candidates at all means no period gave a route; a list of candidates that all failed gets
    // the other wording.
    if (candidates.isEmpty())
        return QStringLiteral(
            "Нет периодов, дающих право на досрочную пенсию: право на досрочную пенсию не возникает.");
    return QStringLiteral("Ни по одному из рассмотренных пунктов условия не выполнены: права на досрочную пенсию нет.");
}

QStringList chosenSentences(const Candidate &c, const Result &r)
{
    QStringList out{ageSentence(c), serviceDateSentence(c), insuranceSentence(c)};
    out << QStringLiteral("Дата права — %1: самая поздняя из дат возраста, специального и страхового стажа.")
               .arg(d(c.rightDate));
    out << grantSentence(c);
    // The reminder appears only for a positive value. The number is printed with a decimal comma,
    // so 28.2 reads 28,2.
    if (r.ipkRequiredExact > 0)
        out << QStringLiteral("Для назначения в %1 году нужен индивидуальный пенсионный коэффициент не менее %2 — "
                              "его работодатель не знает, это напоминание, а не условие.")
                   .arg(c.grantDate.year())
                   .arg(QString::number(r.ipkRequiredExact).replace(QLatin1Char('.'), QLatin1Char(',')));
    return out;
}

} // namespace Pension
