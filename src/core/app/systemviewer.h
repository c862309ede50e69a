#pragma once

#include <QString>

// Whether the system has a program that shows a file of the given kind (its default program for
// the file's type, or a file manager for a folder). The desktop's opener reports success as soon
// as it starts, even when it then finds nothing to hand the file to, so the answer is read from
// what is installed instead.
namespace SystemViewer {

bool available(const QString &path);

} // namespace SystemViewer
