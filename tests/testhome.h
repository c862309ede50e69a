#pragma once

#include "app/programfolder.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A fresh program folder holding the installed data files, made the program folder of the test.
class TestHome {
public:
    TestHome()
    {
        const QString bin = QStringLiteral(SOMRAT_BIN_DIR);
        for (const QString &name : installedDataFiles())
            QFile::copy(QDir(bin).filePath(name), dir.filePath(name));
        // The report templates, as an installation has them beside the program.
        QDir(dir.path()).mkpath(QStringLiteral("templates"));
        const QDir templates(QDir(bin).filePath(QStringLiteral("templates")));
        for (const QString &name : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(name), dir.filePath(QStringLiteral("templates/") + name));
        setProgramFolder(dir.path());
        resetTestServerDatabase();
    }
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};
