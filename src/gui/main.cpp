#include "app/driverwarnings.h"
#include "app/partfiles.h"
#include "app/platform.h"
#include "app/programfolder.h"
#include "db/dbtarget.h"
#include "gui/common/qtui.h"
#include "gui/help/helpkey.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/startup.h"

#include <QIcon>

namespace {
int runProgram(int argc, char *argv[])
{
    SomratApplication app(argc, argv);
    // The name picks the per-user data folder (shared with somrat-cli) and, with the desktop file
    // name, lets the desktop match the windows to the menu entry.
    QCoreApplication::setApplicationName(QStringLiteral("somrat"));
    routeDriverWarningsToLog();
    QGuiApplication::setDesktopFileName(QStringLiteral("somrat"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/somrat/somrat-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QStringList args = app.arguments();
    args.removeFirst();
    QtUi ui;
    QString folderError = initProgramFolder(args);
    if (const QString dbError = initDbTarget(args); folderError.isEmpty())
        folderError = dbError;
    if (!folderError.isEmpty()) {
        ui.error(folderError);
        return 2;
    }
    // What an interrupted export or report left behind goes now.
    PartFiles::sweepAtStart();
    // F1 opens the manual at the section of the window in use, from the first window on.
    THelpKey helpKey(ui);
    app.installEventFilter(&helpKey);
    auto windows = startProgram(app, ui);
    if (!windows)
        return 1;
    ui.setParent(windows->mainForm.get());
    if (!showMainWindow(app, *windows))
        return 0;
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    return endProcess(runProgram(argc, argv));
}
