#include "app/programfolder.h"
#include "application.h"
#include "mainform.h"
#include "qtui.h"
#include "startup.h"

int main(int argc, char *argv[])
{
    SomratApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QtUi ui;
    const QString folderError = initProgramFolder(args);
    if (!folderError.isEmpty()) {
        ui.error(folderError);
        return 2;
    }
    auto windows = startProgram(app, ui);
    if (!windows)
        return 1;
    ui.setParent(windows->mainForm.get());
    // A schema without a classifier, or a cancelled choice among several lists, ends the program.
    if (!windows->mainForm->firstShow())
        return 0;
    windows->mainForm->show();
    return app.exec();
}
