#pragma once

#include <QString>

class QSplitter;
class QWidget;

// The size of a window and the parts of a splitter as the user left them, kept in "list.ini"
// between runs under a key of the window's own.
namespace WindowMemory {

// Gives the window its stored size (at most the screen's) or maximises it; nothing when none is
// stored.
void restoreSize(QWidget *window, const QString &key);
// Stores the window's size, or that it is maximised.
void rememberSize(const QWidget *window, const QString &key);
// The same for the sizes of a splitter's parts.
void restoreSplitter(QSplitter *splitter, const QString &key);
void rememberSplitter(const QSplitter *splitter, const QString &key);

} // namespace WindowMemory
