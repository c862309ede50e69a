#include "formats/fundfiles/isfile.h"

#include "app/error.h"
#include "formats/fundfiles/efs1reader.h"
#include "formats/fundfiles/newpddata.h"
#include "formats/fundfiles/nsxml.h"
#include "formats/fundfiles/oldpdreader.h"
#include "model/namerowcheck.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QFileInfo>

void AnalyseXmlFile(const QString &fileName, QString &error, QString &root)
{
    root = QStringLiteral("-1");
    // Read as a stream: a list file of a big organisation would take a lot of memory as a tree.
    const QString name = Xml::rootElementName(fileName, error);
    if (!error.isEmpty())
        return;
    if (name == kListRoot || isExchangeRoot(name) || name == kLegacyRoot)
        root = name;
    else
        error = QStringLiteral("Файл не содержит сведений, предоставляемых в ГВН");
}

std::optional<IsReader> readerByContent(const QString &path)
{
    return readerByContent(Xml::readRootStart(path));
}

std::optional<IsReader> readerByContent(const std::optional<Xml::RootStart> &root)
{
    if (!root)
        return std::nullopt;
    // The legacy files have a root of their own, whatever their name says.
    if (root->name == kLegacyRoot)
        return IsReader::OldPd;
    if (!isExchangeRoot(root->name))
        return std::nullopt;
    const QString document = NsXml::documentOf(root->defaultNamespace);
    if (document == QStringLiteral("ЕФС-1"))
        return IsReader::Efs1;
    if (!document.isEmpty())
        return IsReader::NewPd;
    return std::nullopt;
}

IsReader readerByName(const QString &path)
{
    const QString bare = QFileInfo(path).fileName();
    const QString upper = bare.toUpper();
    // The document name begins at the 27th character of the fund's older names.
    if (upper.mid(26, 5) == QStringLiteral("ЕФС-1"))
        return IsReader::Efs1;
    if (upper.left(3) == QStringLiteral("ТВН"))
        return IsReader::NewPd;
    // Today's names carry the document between underscores, wherever the registration number ends.
    if (upper.startsWith(QStringLiteral("ПФР_")) || upper.startsWith(QStringLiteral("СФР_")))
        return upper.contains(QStringLiteral("_ЕФС-1_")) ? IsReader::Efs1 : IsReader::NewPd;
    if (path.right(3).toUpper() == QLatin1String("XML"))
        return IsReader::OldPd;
    return IsReader::TextPd;
}

QString documentWithoutPeriods(const QString &path)
{
    return documentWithoutPeriods(Xml::readRootStart(path));
}

QString documentWithoutPeriods(const std::optional<Xml::RootStart> &root)
{
    static const QStringList documents{QStringLiteral("СЗВ-М"),   QStringLiteral("ОДВ-1"),  QStringLiteral("ОДВ-2"),
                                       QStringLiteral("СЗВ-К"),   QStringLiteral("СЗВ-ТД"), QStringLiteral("СТД-Р"),
                                       QStringLiteral("СЗВ-ДСО"), QStringLiteral("ДСВ-3")};
    if (!root || !isExchangeRoot(root->name))
        return QString();
    for (const QString &segment : NsXml::uriPath(root->defaultNamespace))
        if (documents.contains(segment))
            return segment;
    return QString();
}

QString skippedFileLine(const QString &path, const QString &document)
{
    return QStringLiteral("Файл ") + QDir::toNativeSeparators(path) + QStringLiteral(" пропущен: документ ") +
           document + QStringLiteral(" не содержит периодов работы отчетного периода");
}

IsReader chooseReader(const QString &path)
{
    return chooseReader(path, Xml::readRootStart(path));
}

IsReader chooseReader(const QString &path, const std::optional<Xml::RootStart> &root)
{
    if (const auto byContent = readerByContent(root))
        return *byContent;
    return readerByName(path);
}

namespace {

// The rows from `from` on whose characters the list file would not keep leave rows, each named.
QStringList refuseBadRows(const QString &shown, QList<TEmplData> &rows, qsizetype from)
{
    constexpr int kMaxNamed = 50;
    QStringList messages;
    qsizetype kept = from;
    for (qsizetype i = from; i < rows.size(); ++i) {
        // The blanks and line ends around a name are the file's layout, not the name: the other
        // readers drop them as well.
        for (QString *name : {&rows[i].InsNum, &rows[i].Surname, &rows[i].Name, &rows[i].Patronymic})
            if (!name->isEmpty())
                *name = name->trimmed();
        const QString problem = nameRowCharacterProblem(rows[i]);
        if (problem.isEmpty()) {
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            ++kept;
        } else if (messages.size() < kMaxNamed) {
            const TEmplData &r = rows[i];
            messages << QStringLiteral("Файл %1, работник %2: %3")
                            .arg(shown,
                                 QStringList{r.InsNum, r.Surname, r.Name}
                                     .join(QLatin1Char(' '))
                                     .simplified(),
                                 problem);
        }
    }
    rows.resize(kept);
    return messages;
}

} // namespace

QStringList readIsFile(const QString &fileName, QList<TEmplData> &rows, QStringList *skipped)
{
    QStringList messages;
    const QString shown = QDir::toNativeSeparators(fileName);
    // The start of the file decides both whether it is read and by which reader: read once.
    const std::optional<Xml::RootStart> root = Xml::readRootStart(fileName);
    if (const QString document = documentWithoutPeriods(root); !document.isEmpty()) {
        if (skipped)
            *skipped << skippedFileLine(fileName, document);
        return messages;
    }
    const qsizetype before = rows.size();
    try {
        switch (chooseReader(fileName, root)) {
        case IsReader::Efs1: LoadFromEfs1(fileName, rows); break;
        case IsReader::NewPd: {
            QString error;
            const auto list = TNewPdData::LoadFromNewPD(fileName, error);
            ShowNewPdData(list, rows);
            if (!error.isEmpty())
                messages << error;
            break;
        }
        case IsReader::OldPd: messages << LoadFromOldPD(fileName, rows); break;
        case IsReader::TextPd: messages << LoadFromTextPD(fileName, rows); break;
        }
    } catch (const SomratError &e) {
        messages << QStringLiteral("Ошибка при чтении файла ") + shown + QStringLiteral(": ") + e.message();
    }
    messages << refuseBadRows(shown, rows, before);
    return messages;
}

IsReadResult readIsFiles(const QStringList &fileNames)
{
    IsReadResult r;
    for (const QString &f : fileNames) {
        const QStringList m = readIsFile(f, r.rows, &r.skipped);
        if (!m.isEmpty())
            r.ok = false;
        // The files of a batch are held together: past the bound of one file the batch stops.
        if (r.rows.size() > kMaxNameListRows) {
            r.ok = false;
            r.messages << QStringLiteral("В выбранных файлах вместе больше %1 строк поименного списка: они не "
                                         "загружаются. Загрузите их по частям")
                              .arg(kMaxNameListRows);
            r.rows.clear();
            return r;
        }
        // Among several files a refusal must say which file it is about.
        const QString prefix = QDir::toNativeSeparators(f) + QStringLiteral(": ");
        for (const QString &line : m)
            r.messages << (fileNames.size() > 1 && !line.contains(QDir::toNativeSeparators(f)) ? prefix + line : line);
    }
    if (r.rows.isEmpty())
        r.messages << kNoPrivilegedPersons;
    return r;
}
