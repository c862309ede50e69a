/*
 * Builds the file address of the user manual and opens it, first checking that the file exists, so
 * a missing manual and a failed opening give different messages.
 */
#include "manual.h"

#include "app/programfolder.h"
#include "app/ui.h"

#include <QDesktopServices>
#include <QFileInfo>

QUrl manualUrl(const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(programFile(kManualFile));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void openManual(Ui &ui, const QString &anchor)
{
    const QString manual = programFile(kManualFile);
    if (!QFileInfo::exists(manual)) {
        ui.error(QStringLiteral("Не найден файл руководства пользователя ") + manual);
        return;
    }
    if (!QDesktopServices::openUrl(manualUrl(anchor)))
        ui.error(QStringLiteral("Не удалось открыть руководство пользователя ") + manual);
}
