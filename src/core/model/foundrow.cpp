/*
 * Supplies the fixed texts of the name-list import: the column headers of both tables, and the
 * refusal for a file with more than kMaxNameListRows rows.
 */
#include "model/foundrow.h"

#include <QDir>

const QStringList &foundRowHeaders()
{
    // One header per FoundCol value, in that order, FoundCol::Count of them; the FoundExtra cells
    // get none because the tables do not show them.
    static const QStringList h{QStringLiteral("Страховой №"),
                               QStringLiteral("Фамилия"),
                               QStringLiteral("Имя"),
                               QStringLiteral("Отчество"),
                               QStringLiteral("Основание льготы"),
                               QStringLiteral("Начало периода"),
                               QStringLiteral("Окончание периода"),
                               QStringLiteral("Код по спискам 1,2"),
                               QStringLiteral("Доп. основание льготы"),
                               QStringLiteral("Ставка"),
                               QStringLiteral("Профессия"),
                               QStringLiteral("Месяцев/Часов"),
                               QStringLiteral("Дней/Минут"),
                               QStringLiteral("Дата пенсии"),
                               QStringLiteral("Примечание"),
                               QStringLiteral("Территориальные условия"),
                               QStringLiteral("Выработка в часах"),
                               QStringLiteral("Класс УТ"),
                               QStringLiteral("Адрес работника"),
                               QStringLiteral("Дата рождения"),
                               QStringLiteral("Уволен в следующем периоде"),
                               QStringLiteral("Основание ИС")};
    return h;
}

QString tooManyRowsMessage(const QString &fileName)
{
    // Without a name the text starts in lower case, so it can continue a sentence. With a name,
    // the path is shown with the platform's separators, as in "Файл F содержит больше 300000 строк
    // …".
    const QString file =
        fileName.isEmpty() ? QStringLiteral("в файле")
                           : QStringLiteral("Файл ") + QDir::toNativeSeparators(fileName) + QStringLiteral(" содержит");
    return file +
           QStringLiteral(" больше %1 строк поименного списка: такой файл не загружается. Разделите его на части "
                          "(например, по подразделениям) и загрузите их по очереди")
               .arg(kMaxNameListRows);
}
