#pragma once

#include <QString>

// The list being edited: its key, or -1 when there is none. Owned by the main window; every other
// window reads it to know which list to work on.
inline int CurrentListId = -1;
