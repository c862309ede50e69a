#pragma once

#include <QStringList>

// The call stack of the last exception thrown on this thread, one text line per frame, taken at
// the moment of the throw (by then the handler that catches it has lost the stack).
QStringList lastThrowStack();

// The call stack here and now.
QStringList currentStack(int skip = 0);
