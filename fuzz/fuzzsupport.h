#pragma once

// What the fuzzing targets share: a process-wide application object, a program folder of its own
// holding the data schema, an in-memory database, and a scratch file for readers that take a path.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// Creates the application object and a temporary program folder with the installed data files
// (schema, additional classifier, classifier CSV). Safe to call on every input.
void init();

// The program folder made by init.
QString home();

// Writes the input to a file of the given bare name in the scratch folder and returns its path.
QString writeInput(const uint8_t *data, size_t size, const QString &name);

// The main connection on an empty in-memory database with the program's tables and functions.
void openMemoryDatabase();
// Empties every table of it (the targets that store keep it small).
void clearMemoryDatabase();

} // namespace FuzzSupport
