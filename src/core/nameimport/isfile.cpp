#include "nameimport/isfile.h"

#include "app/error.h"
#include "nameimport/efs1reader.h"
#include "nameimport/newpddata.h"
#include "nameimport/oldpdreader.h"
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
    if (name == kListRoot || name == QStringLiteral("ЭДТВН") || name == QStringLiteral("ФайлТВН"))
        root = name;
    else
        error = QStringLiteral("Файл не содержит сведений, предоставляемых в ГВН");
}

IsReader chooseReader(const QString &path)
{
    const QString bare = QFileInfo(path).fileName();
    // The fund names its files "ТВН_<registration number>_<six digits>_<document>...", so the
    // document name begins at the 27th character.
    if (bare.mid(26, 5).toUpper() == QStringLiteral("ЕФС-1"))
        return IsReader::Efs1;
    if (bare.left(3).toUpper() == QStringLiteral("ТВН"))
        return IsReader::NewPd;
    if (path.right(3).toUpper() == QLatin1String("XML"))
        return IsReader::OldPd;
    return IsReader::TextPd;
}

QStringList readIsFile(const QString &fileName, QList<FoundRow> &rows)
{
    QStringList messages;
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        switch (chooseReader(fileName)) {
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
    return messages;
}

IsReadResult readIsFiles(const QStringList &fileNames)
{
    IsReadResult r;
    for (const QString &f : fileNames) {
        const QStringList m = readIsFile(f, r.rows);
        if (!m.isEmpty())
            r.ok = false;
        // Among several files a refusal must say which file it is about.
        const QString prefix = QDir::toNativeSeparators(f) + QStringLiteral(": ");
        for (const QString &line : m)
            r.messages << (fileNames.size() > 1 && !line.contains(QDir::toNativeSeparators(f)) ? prefix + line : line);
    }
    if (r.rows.isEmpty())
        r.messages << kNoPrivilegedPersons;
    return r;
}
