#pragma once

#include <QString>

class Ui;

// Shows a file (or a folder) with the system's program for it. Where the system has none, the
// user is told where the file is instead of nothing happening. Returns whether a program was
// started.
bool showWithSystemViewer(Ui &ui, const QString &path);
