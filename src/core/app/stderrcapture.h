#pragma once

#include <QString>

// Keeps what is printed to the standard error stream while it lives, instead of letting it reach
// the console: a library that prints its own failures ("[ERROR][packager.c:…]") would otherwise
// speak, in English, before the program's message. The text goes into that message instead.
// Nothing is kept beyond a screenful; where the platform cannot redirect the stream, nothing is
// caught and the library prints as before.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Gives the stream back and returns what was printed meanwhile, its lines joined by "; ".
    QString finish();

private:
    int fSaved = -1; // the stream's own descriptor, while it is redirected
    int fRead = -1;  // the end of the pipe the printed text is read from
};
