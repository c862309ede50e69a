/*
 * Reads the editor's code lists from the enumerations of the schema and keeps one copy for the
 * whole process, built by the first shared() call or replaced by setShared(). Each publication
 * also rebuilds the lower-case lookup of list codes and hands the tariff values to the tariff
 * rules, so the three never disagree. A failed load leaves the copy unset, so the next shared()
 * call reads the schema again.
 */
#include "editor/classifiers.h"

#include "app/error.h"
#include "model/basisrules.h"
#include "xml/schemaenums.h"

#include <optional>

namespace {

std::optional<EditorClassifiers> &sharedSlot()
{
    // A function-local static is created on its first call.
    static std::optional<EditorClassifiers> slot;
    return slot;
}

QHash<QString, QString> &caseMap()
{
    static QHash<QString, QString> map;
    return map;
}

QStringList need(const SchemaEnums &schema, const char *type, const char *what)
{
    const auto values = schema.values(QString::fromUtf8(type));
    // A missing enumeration throws at once, with `what` naming the classifier in the message.
    if (!values)
        throw SomratError(QStringLiteral("Схема данных не соответствует формату: не найден классификатор ") +
                          QString::fromUtf8(what));
    return *values;
}

void publish(const EditorClassifiers &c)
{
    sharedSlot() = c;
    auto &map = caseMap();
    // Cleared first so codes of an earlier publication do not linger; of two codes equal apart
    // from case, the later one wins.
    map.clear();
    for (const QString &code : c.list12)
        map.insert(code.toLower(), code);
    // The tariff rules offer the classifier's values.
    DopTariffLgots().fValues = c.dopTariff;
}

} // namespace

void EditorClassifiers::load(const SchemaEnums &schema)
{
    // The order (and the repeated look-up of the classes) keeps the message a broken schema gets.
    changeTypes = need(schema, "КлассификаторТиповИзмененияПеречня", "типов изменения перечня");
    utClasses = need(schema, "КлассификаторКлассУТ", "классов УТ");
    bases = need(schema, "КлассификаторОснованийЛьготы", "оснований льготы");
    need(schema, "КлассификаторКлассУТ", "классов условий труда");
    stagBases = need(schema, "КлассификаторОснованийИсчисленияСтажа", "оснований исчисления стажа");
    terrConds = need(schema, "КлассификаторТерриториальныхУсловий", "территориальных условий");
    dopTariff = need(schema, "КлассификаторДополнительныйТариф", "дополнительного тарифа");
    const QStringList professions = need(schema, "КлассификаторПрофессий", "профессий");
    // Cleared because load may run on a filled object; the other lists are replaced whole.
    list12.clear();
    list1only.clear();
    list2only.clear();
    // The first value of the classifier is not a code.
    for (qsizetype i = 1; i < professions.size(); ++i) {
        const QString &code = professions[i];
        list12.append(code);
        // Codes beginning with neither "1" nor "2" stay in list12 only.
        if (code.startsWith(QLatin1Char('1')))
            list1only.append(code);
        else if (code.startsWith(QLatin1Char('2')))
            list2only.append(code);
    }
}

const EditorClassifiers &EditorClassifiers::shared()
{
    auto &slot = sharedSlot();
    // When load throws, publish is never reached and the slot stays empty.
    if (!slot) {
        EditorClassifiers c;
        c.load(SchemaEnums());
        publish(c);
    }
    return *slot;
}

void EditorClassifiers::setShared(const EditorClassifiers &classifiers)
{
    publish(classifiers);
}

const QHash<QString, QString> &ListCodeCase()
{
    return caseMap();
}
