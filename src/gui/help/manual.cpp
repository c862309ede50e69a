/*
 * Opens the user manual either in the program's own help window or in the system's program for web
 * pages. The window path checks only that the manual file exists. The browser path also checks
 * that a viewer is available. For an anchor it writes a redirecting page into the program's Temp
 * folder and opens that page in place of the manual. Every failure is reported through the Ui
 * passed in.
 */
#include "gui/help/manual.h"

#include "app/programfolder.h"
#include "app/systemviewer.h"
#include "app/ui.h"
#include "gui/help/helpwindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QUrl manualUrl(const QString &anchor)
{
    QUrl url = QUrl::fromLocalFile(dataFile(kManualFile));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

namespace {
// The page that leads on to target; empty when it cannot be written.
QString writeJumpPage(const QString &anchor, const QUrl &target)
{
    const QString folder = programFile(QStringLiteral("Temp"));
    // Creates Temp along with any missing parent folders; a failure here means no page is written.
    if (!QDir().mkpath(folder))
        return {};
    // One page per anchor, so opening the same section again overwrites its own file.
    const QString file = QDir(folder).filePath(QStringLiteral("manual-") + anchor + QStringLiteral(".html"));
    // The target is fully percent-encoded and then HTML-escaped, so it can sit inside both the
    // refresh tag and the link's attribute.
    const QString to = target.toString(QUrl::FullyEncoded).toHtmlEscaped();
    const QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                                        "<meta http-equiv=\"refresh\" content=\"0; url=%1\">"
                                        "<title>Сомрат — руководство пользователя</title></head>\n"
                                        "<body><a href=\"%1\">Сомрат — руководство пользователя</a></body></html>\n")
                             .arg(to);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial page.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit())
        return {};
    return file;
}
} // namespace

void openManual(Ui &ui, const QString &anchor)
{
    const QString manual = dataFile(kManualFile);
    if (!QFileInfo::exists(manual)) {
        ui.error(QStringLiteral("Не найден файл руководства пользователя ") + manual);
        return;
    }
    THelpWindow::showManual(manual, anchor);
}

bool openManualInBrowser(Ui &ui, const QString &anchor)
{
    const QString manual = dataFile(kManualFile);
    if (!SystemViewer::available(manual)) {
        ui.information(QStringLiteral("Не найдена программа для просмотра веб-страниц. Руководство пользователя "
                                      "остается открытым в окне программы; его файл:\n") +
                       QDir::toNativeSeparators(manual));
        return false;
    }
    QUrl open = manualUrl(anchor);
    if (!anchor.isEmpty()) {
        // Without the page the manual still opens, at its beginning.
        const QString jump = writeJumpPage(anchor, open);
        open = jump.isEmpty() ? manualUrl() : QUrl::fromLocalFile(jump);
    }
    // true means the desktop accepted the URL; the message below follows only a refusal after the
    // viewer check passed.
    if (QDesktopServices::openUrl(open))
        return true;
    ui.information(QStringLiteral("Не удалось открыть руководство пользователя в программе просмотра веб-страниц. "
                                  "Его файл:\n") +
                   QDir::toNativeSeparators(manual));
    return false;
}
