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
    if (!showMainWindow(app, *windows))
        return 0;
    return app.exec();
}
