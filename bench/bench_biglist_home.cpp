// Not a measurement: stores the benchmarks' big list (100,000 employees) in the database of a
// program folder, so that the console commands and the window can be tried on it.
//
//   bench_biglist_home DIR [SUBDIVS]   (DIR is created when missing; prints the key of the stored
//                                       list; SUBDIVS: the list's first SUBDIVS subdivisions only)

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"

#include "biglist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_biglist_home DIR [SUBDIVS]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    const QString bin = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    // The folder gets the data files a program folder holds, unless it has them already.
    for (const QString &f : QDir(bin).entryList(QDir::Files))
        if (!f.startsWith(QLatin1String("somrat")) && !QFile::exists(QDir(dir).filePath(f)))
            QFile::copy(QDir(bin).filePath(f), QDir(dir).filePath(f));
    try {
        setProgramFolder(dir);
        TListDBModule db;
        TTheList org = biglist::makeList();
        if (argc == 3) {
            const int subdivs = std::max(1, std::atoi(argv[2]));
            if (size_t(subdivs) < org.subdiv.size())
                org.subdiv.erase(org.subdiv.begin() + subdivs, org.subdiv.end());
        }
        SilentProgress progress;
        saveListToDB(org, QStringLiteral("Сохранение"), progress);
        std::printf("%lld\n", static_cast<long long>(org.list_id));
    } catch (const SomratError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 0;
}
