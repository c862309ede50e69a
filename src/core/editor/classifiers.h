#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class SchemaEnums;

// The code classifiers the subdivision editor offers, read from the list schema. Read once per run
// and shared: the list writer, the employee search and the wizard read the same lists.
struct EditorClassifiers {
    QStringList changeTypes; // "КлассификаторТиповИзмененияПеречня": position change types
    QStringList utClasses; // "КлассификаторКлассУТ": all working-conditions classes (AllUtClasses)
    QStringList bases;     // "КлассификаторОснованийЛьготы": privilege bases
    QStringList stagBases; // "КлассификаторОснованийИсчисленияСтажа": service bases
    QStringList terrConds; // "КлассификаторТерриториальныхУсловий" (TerrConds)
    QStringList dopTariff; // "КлассификаторДополнительныйТариф" (slDopTariff); first item: the mark
    QStringList list12;    // "КлассификаторПрофессий" without its first value: all list codes
    QStringList list1only; // the list codes that begin with "1"
    QStringList list2only; // the list codes that begin with "2"

    // The additional-tariff mark ("ДТ" in practice).
    QString tariffMark() const { return dopTariff.value(0, QStringLiteral("ДТ")); }

    // Reads the enumerations from the schema. A classifier missing from it throws SomratError with
    // the message that names it; the lists read before stay filled.
    void load(const SchemaEnums &schema);

    // The classifiers of the program folder's schema, read on first use. Throws SomratError when the
    // schema cannot be read or lacks a classifier (and tries again at the next call).
    static const EditorClassifiers &shared();
    // Installs lists read elsewhere (tests, or a schema given by path) as the shared ones.
    static void setShared(const EditorClassifiers &classifiers);
};

// Lower-cased list code -> the code as the classifier writes it; the list writer restores the case
// of codes typed by hand with it. Filled together with the shared classifiers.
const QHash<QString, QString> &ListCodeCase();
