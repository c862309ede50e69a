#include "nameimport/namecopy.h"

#include "app/error.h"
#include "app/plural.h"
#include "app/ui.h"

QString copyQuestion(int employees, int nameLists)
{
    return QStringLiteral("Загрузить записи о ") +
           countRu(employees, QStringLiteral("работнике"), QStringLiteral("работниках"), QStringLiteral("работниках")) +
           QStringLiteral(" в ") +
           countRu(nameLists, QStringLiteral("подразделение"), QStringLiteral("подразделения"),
                   QStringLiteral("подразделений")) +
           QLatin1Char('?');
}

NameListCopyCounts copyNameLists(const QList<TNLCopyData> &toCopyList)
{
    QList<NameListCopy> copies;
    copies.reserve(toCopyList.size());
    for (const TNLCopyData &d : toCopyList)
        copies.append({d.subdiv_id, d.empl});
    return copyNameLists(copies);
}

const std::vector<TEmployee> &LoadedNameList::employees() const
{
    static const std::vector<TEmployee> none;
    return org.subdiv.empty() ? none : org.subdiv.front().empl;
}

std::unique_ptr<LoadedNameList> loadNameList(int listId, int subdivId)
{
    auto r = std::make_unique<LoadedNameList>();
    SilentProgress progress;
    if (subdivId != -1)
        loadSubdivision(listId, subdivId, r->org, progress);
    if (r->org.subdiv.empty())
        throw SomratError(QStringLiteral("В перечне %1 нет подразделения с ключом %2").arg(listId).arg(subdivId));
    return r;
}
