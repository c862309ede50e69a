/*
 * Sets up the program's icon theme and builds icons from it. useProgramTheme adds the system's
 * shared icon folders to Qt's theme search paths and selects the theme by name. themed calls it
 * every time, then takes the icon from the theme, or falls back to a standard style icon chosen
 * through a small name table. printer draws an emblem over the print icon at several sizes and
 * collects them into one QIcon.
 */
#include "gui/common/toolicons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>

namespace ToolIcons {

QString themeName()
{
    return QStringLiteral("Tango");
}

void useProgramTheme()
{
    // Some platforms (the one without a display among them) name no folders of icon themes: the
    // system's shared data folders are where the theme's package puts it.
    QStringList paths = QIcon::themeSearchPaths();
    // Only directories named "icons" in the generic data locations are taken. Each one is added
    // only if it is new, so repeated calls do not grow the list.
    const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString &dir : system)
        if (!paths.contains(dir)) {
            paths << dir;
            added = true;
        }
    // The paths are set only when something was added, and the theme name only when it differs, so
    // calling this for every icon costs little.
    if (added)
        QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName() != themeName())
        QIcon::setThemeName(themeName());
    // hicolor is the base freedesktop theme; icons the program's theme lacks are looked up there.
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

namespace {
QStyle::StandardPixmap standardFor(const QString &name)
{
    static const struct {
        const char *name;
        QStyle::StandardPixmap pixmap;
    } map[] = {
        {"document-open", QStyle::SP_DialogOpenButton}, {"document-save", QStyle::SP_DialogSaveButton},
        {"document-print", QStyle::SP_FileIcon},        {"help-browser", QStyle::SP_DialogHelpButton},
        {"edit-delete", QStyle::SP_TrashIcon},          {"list-add", QStyle::SP_FileDialogNewFolder},
    };
    for (const auto &m : map)
        if (name == QLatin1String(m.name))
            return m.pixmap;
    // Names missing from the table get the generic file icon.
    return QStyle::SP_FileIcon;
}
} // namespace

QIcon themed(const QString &name)
{
    useProgramTheme();
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(standardFor(name));
}

QIcon printer(const QString &emblem)
{
    const QIcon base = themed(QStringLiteral("document-print"));
    if (emblem.isEmpty())
        return base;
    const QIcon badge = themed(emblem);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.drawPixmap(0, 0, base.pixmap(size, size));
        // The emblem takes the lower right part, over a light disc that keeps it readable on the
        // printer's grey.
        const int b = size * 5 / 8;
        const QRect r(size - b, size - b, b, b);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        // The disc is one pixel larger than the emblem on each side, leaving a thin light rim
        // around it.
        p.drawEllipse(r.adjusted(-1, -1, 1, 1));
        p.drawPixmap(r, badge.pixmap(b, b));
        p.end();
        // One pixmap per size lets Qt pick the nearest size for each tool bar or menu.
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace ToolIcons
