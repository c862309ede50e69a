#include "model/namerowcheck.h"

#include "app/textcodec.h"
#include "model/periods.h"
#include "model/snils.h"

namespace {

QString columnName(int column)
{
    switch (column) {
    case FoundExtra::PostStaff: return QStringLiteral("Профессия по штатному расписанию");
    case FoundExtra::ThirdCode: return QStringLiteral("Основание льготы 3");
    case FoundExtra::DopTariff: return QStringLiteral("Доп. тариф");
    default: return foundRowHeaders().value(column, QString::number(column + 1));
    }
}

QString fieldProblem(int column, char32_t c)
{
    return QStringLiteral("поле «%1»: %2").arg(columnName(column), unwritableMessage(c));
}

// Names and the number are written as attributes of the list file: what it cannot hold, and the
// line characters that come back from an attribute as blanks, are refused.
bool isIdentity(int column)
{
    return column == FoundCol::InsNum || column == FoundCol::Surname || column == FoundCol::Name ||
           column == FoundCol::Patronymic;
}

} // namespace

QString nameRowCharacterProblem(const TEmplData &row)
{
    // The mark of a row without periods is no text of the file.
    for (int c = 0; c < FoundExtra::NoPeriod; ++c) {
        const QString &text = row.text(c);
        if (text.isEmpty())
            continue;
        const auto bad = isIdentity(c) ? firstUnwritableInLine(text) : firstControl(text, c != FoundCol::Comment);
        if (bad)
            return fieldProblem(c, *bad);
    }
    return {};
}

QString nameRowProblem(const TEmplData &row)
{
    const QString &number = row.InsNum;
    if (number.isEmpty())
        return QStringLiteral("не указан страховой номер");
    if (QString p = nameRowCharacterProblem(row); !p.isEmpty())
        return p;
    if (!IsSnilsForm(number))
        return QStringLiteral("страховой номер \"%1\" записан неверно: нужен вид 123-456-789 01").arg(number);
    if (!IsValidSnils(number))
        return QStringLiteral("неверное контрольное число страхового номера \"%1\"").arg(number);
    return {};
}

QString lineValueProblem(const QString &field, const QString &value)
{
    if (const auto bad = firstControl(value, true))
        return QStringLiteral("поле «%1»: %2").arg(field, unwritableMessage(*bad));
    return {};
}
