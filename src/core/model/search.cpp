/*
 * Handles the employee search and the retirement list: it trims criteria and tests whether they
 * are empty, computes an age on a date, and builds the fixed texts of result lines and printouts.
 * pensionHeaders and pensionRow list the same fourteen columns in the same order, so a row's texts
 * match the captions by position.
 */
#include "model/search.h"

#include "app/datetext.h"
#include "app/plural.h"

#include <QStringList>

FindCriteria FindCriteria::trimmed() const
{
    return {num.trimmed(), fam.trimmed(), nam.trimmed(), ot.trimmed(), basis.trimmed(), list12.trimmed()};
}

bool FindCriteria::isEmpty() const
{
    // A criterion made only of blanks counts as empty.
    const FindCriteria t = trimmed();
    return t.num.isEmpty() && t.fam.isEmpty() && t.nam.isEmpty() && t.ot.isEmpty() && t.basis.isEmpty() &&
           t.list12.isEmpty();
}

std::optional<int> ageOn(const QString &birth, const QDate &day)
{
    const auto b = DateText::parse(birth);
    // There is no age for an unparseable birth date, an invalid day, or a birth after the day. A
    // birth on the day itself gives 0.
    if (!b || !day.isValid() || *b > day)
        return std::nullopt;
    // A birthday on 29 February comes on 28 February in other years.
    int years = day.year() - b->year();
    // Born 29.02.2000: on 28.02.2023 the birthday is taken as 28.02.2023, which is not after the
    // day, so the age is 23. On 27.02.2023 the age is 22.
    const int birthday = b->month() == 2 && b->day() == 29 && !QDate::isLeapYear(day.year()) ? 28 : b->day();
    if (QDate(day.year(), b->month(), birthday) > day)
        --years;
    return years;
}

namespace SearchTexts {

QString foundText(qint64 count)
{
    return QStringLiteral("Найдено ") +
           countRu(count, QStringLiteral("запись"), QStringLiteral("записи"), QStringLiteral("записей"));
}

QString notFoundText()
{
    return QStringLiteral("По заданным условиям поиска не найдено ни одного работника");
}

QString findCondition(const FindCriteria &criteria)
{
    const FindCriteria c = criteria.trimmed();
    if (c.isEmpty())
        return QStringLiteral("все записи о работниках всех подразделений");
    // Labels point into the trimmed copy c, so the text follows this fixed order and skips empty
    // criteria. For example, fam "Ив*" with list12 "1" gives "фамилия=Ив*, код по спискам 1,2=1".
    const std::pair<const char *, const QString *> parts[] = {
        {"Стр.номер=", &c.num},      {"фамилия=", &c.fam},
        {"имя=", &c.nam},            {"отчество=", &c.ot},
        {"основание льготы=", &c.basis}, {"код по спискам 1,2=", &c.list12}};
    QStringList given;
    for (const auto &[label, value] : parts)
        if (!value->isEmpty())
            given << QString::fromUtf8(label) + *value;
    return given.join(QStringLiteral(", "));
}

QString pensionCondition(const QDate &from, const QDate &to)
{
    return QStringLiteral("в период с ") + DateText::format(from) + QStringLiteral(" по ") + DateText::format(to);
}

QStringList pensionHeaders()
{
    return {QStringLiteral("Подразделение"),
            QStringLiteral("Участок"),
            QStringLiteral("Стр. номер"),
            QStringLiteral("Фамилия"),
            QStringLiteral("Имя"),
            QStringLiteral("Отчество"),
            QStringLiteral("Дата выхода на пенсию"),
            QStringLiteral("Дата рождения"),
            QStringLiteral("Возраст, полных лет"),
            QStringLiteral("Профессии"),
            QStringLiteral("Основания льготы"),
            QStringLiteral("Право (расчет)"),
            QStringLiteral("Назначение (расчет)"),
            QStringLiteral("Пункт")};
}

QStringList pensionRow(const PensionEmployee &r)
{
    return {r.name, r.sName, r.num, r.fam, r.nam, r.ot, r.pens, r.birth, r.age, r.posts, r.bases, r.right, r.grant,
            r.point};
}

} // namespace SearchTexts
