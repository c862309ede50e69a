#pragma once

#include <QIcon>
#include <QString>

// Icons of the tool bar and the menus. They come from the icon theme installed with the program
// (scripts/setup), not from the desktop's theme, so the program looks the same everywhere.
namespace ToolIcons {

// The name of the program's icon theme.
QString themeName();

// Makes the program's theme the one QIcon::fromTheme reads. Safe to call more than once.
void useProgramTheme();

// A theme icon; a standard icon of the style when the theme lacks it.
QIcon themed(const QString &name);

// The print icon with a small emblem (another theme icon) in its lower right corner, so that
// several print commands each show a printer and still differ. An empty emblem gives the plain
// print icon.
QIcon printer(const QString &emblem = QString());

} // namespace ToolIcons
