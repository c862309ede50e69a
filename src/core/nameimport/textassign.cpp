#include "nameimport/textassign.h"

namespace {

// The file cannot carry a double quote (it becomes an apostrophe), so a section written with quotes
// matches the same name with apostrophes.
QString subdivKey(const QString &num, const QString &section)
{
    return num + QChar(0) + QString(section).replace(QLatin1Char('"'), QLatin1Char('\'')).toLower();
}

} // namespace

TextRowAssigner::TextRowAssigner(QList<TNameListOnSubdiv> &subdivs) : fSubdivs(subdivs)
{
    for (qsizetype i = 0; i < subdivs.size(); ++i)
        fByKey[subdivKey(subdivs[i].SubdivNum, subdivs[i].SectionName)].append(i);
}

int TextRowAssigner::assign(const TextFileRow &r)
{
    if (r.subdivNum.isEmpty())
        return 0;
    const auto it = fByKey.constFind(subdivKey(r.subdivNum, r.sectionName));
    if (it == fByKey.constEnd())
        return 0;
    for (qsizetype i : it.value())
        fSubdivs[i].AddEmployee(r.data());
    return int(it.value().size());
}

int assignTextRows(const QList<TextFileRow> &rows, QList<TNameListOnSubdiv> &subdivs, QList<TEmplData> &found,
                   QList<qsizetype> *unmatched)
{
    // Subdivisions by number and section, so that a big file does not search the list per row.
    TextRowAssigner assigner(subdivs);
    int assigned = 0;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const int to = assigner.assign(rows[n]);
        if (to == 0) {
            found.append(rows[n].found);
            if (unmatched)
                unmatched->append(n);
        }
        assigned += to;
    }
    return assigned;
}
