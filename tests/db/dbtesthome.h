#pragma once

#include "app/logger.h"
#include "app/programfolder.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A temporary program folder holding the classifier CSV, as a fresh installation has it.
struct DbTestHome {
    QTemporaryDir dir;

    DbTestHome()
    {
        QFile::copy(QStringLiteral(SOMRAT_DATA_DIR "/okpdtr.csv"), dir.filePath(QStringLiteral("okpdtr.csv")));
        setProgramFolder(dir.path());
        resetTestServerDatabase();
        TLogger::instance().clearForTests();
    }
    QString file(const QString &name) const { return dir.filePath(name); }
};
