// Importing the list file of the big list (100,000 employees) with TListLoader (check, then load)
// into an empty database, against what the import cannot do without: libxml2 parsing the same file
// into a tree and validating it against the schema, plus saveListToDB of the same list into an
// empty database. Both run in the same process, the best of the rounds counts. The peak memory of
// the import is measured in a process of its own that does nothing else.
//
//   bench_import [ROUNDS]   (default 3)

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listxml/listloader.h"
#include "formats/listxml/listsaver.h"
#include "xml/xmldoc.h"

#include "benchutil.h"
#include "biglist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using bench::peakMiB;
using bench::seconds;

// A fresh program folder with the data files, in a temporary folder of its own.
std::unique_ptr<QTemporaryDir> freshHome()
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QDir bin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
    for (const QString &f : installedDataFiles())
        QFile::copy(bin.filePath(f), dir->filePath(f));
    return dir;
}

// Check and load of the file into the empty database of home.
double timeImport(const QString &home, const QString &file)
{
    setProgramFolder(home);
    TListDBModule db;
    QElapsedTimer t;
    t.start();
    TListLoader loader;
    const QStringList errors = loader.check(file);
    if (!errors.isEmpty())
        throw SomratError(TListLoader::errorText(errors));
    SilentProgress progress;
    loader.loadList(progress);
    const double s = seconds(t);
    if (getEmplsCount(loader.list_id) != biglist::kSubdivs * biglist::kEmployees)
        throw SomratError(QStringLiteral("the import lost employees"));
    return s;
}

// libxml2 alone: the file parsed into a tree and validated against the schema.
double timeParseAndValidate(const QString &file, const Xml::Schema &schema)
{
    QElapsedTimer t;
    t.start();
    const QByteArray path = QFile::encodeName(file);
    xmlDocPtr doc = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET);
    if (!doc)
        throw SomratError(QStringLiteral("libxml2 cannot parse the file"));
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema.get());
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (rc != 0)
        throw SomratError(QStringLiteral("the file does not satisfy the schema"));
    return seconds(t);
}

double timeStore(const QString &home)
{
    setProgramFolder(home);
    TListDBModule db;
    TTheList org = biglist::makeList();
    QElapsedTimer t;
    t.start();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Сохранение"), progress);
    return seconds(t);
}

int child(const QString &file)
{
    const auto home = freshHome();
    const double s = timeImport(home->path(), file);
    std::printf("%.3f %.1f\n", s, peakMiB());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
            return child(QString::fromLocal8Bit(argv[2]));

        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
        QTemporaryDir out;
        QString file;
        {
            // The file to import, as the export command writes it.
            const auto home = freshHome();
            QProcess store;
            store.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_biglist_home")),
                        {home->path()});
            if (!store.waitForFinished(-1) || store.exitCode() != 0)
                throw SomratError(QStringLiteral("bench_biglist_home failed: ") +
                                  QString::fromLocal8Bit(store.readAllStandardError()));
            const int listId = store.readAllStandardOutput().trimmed().toInt();
            setProgramFolder(home->path());
            TListDBModule db;
            SilentProgress p;
            TListSaver saver(p);
            file = QDir(out.path()).filePath(saver.save(out.path(), listId, false));
        }

        QProcess measure;
        measure.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), file});
        if (!measure.waitForFinished(-1) || measure.exitCode() != 0)
            throw SomratError(QStringLiteral("the measuring process failed: ") +
                              QString::fromLocal8Bit(measure.readAllStandardError()));
        const QList<QByteArray> childFigures = measure.readAllStandardOutput().trimmed().split(' ');
        const double importPeak = childFigures.value(1).toDouble();

        Xml::Schema schema;
        const auto schemaHome = freshHome();
        if (!schema.load(QDir(schemaHome->path()).filePath(QStringLiteral("perech-vbzt.xsd"))))
            throw SomratError(Xml::messagesText(schema.errors()));

        double bestImport = childFigures.value(0).toDouble(), bestParse = 1e9, bestStore = 1e9;
        for (int r = 0; r < rounds; ++r) {
            bestParse = std::min(bestParse, timeParseAndValidate(file, schema));
            bestStore = std::min(bestStore, timeStore(freshHome()->path()));
            bestImport = std::min(bestImport, timeImport(freshHome()->path(), file));
        }
        const double baseline = bestParse + bestStore;
        std::printf("import %.2f s  baseline (parse and validate %.2f s + saveListToDB %.2f s) %.2f s  ratio %.2f\n",
                    bestImport, bestParse, bestStore, baseline, bestImport / baseline);
        std::printf("import peak memory %.0f MiB; file %.1f MiB\n", importPeak,
                    double(QFileInfo(file).size()) / (1024.0 * 1024.0));
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
