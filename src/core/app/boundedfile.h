#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reading a file the user names, within bounds. Only a regular file is read (a device such as
// /dev/zero never ends, a named pipe waits for ever, a socket is no file at all; a link is
// followed to what it names), and only up to a size limit, both checked before a byte is read.
// Every refusal is a Russian sentence that names the file.
namespace BoundedFile {

constexpr qint64 kMiB = qint64(1) << 20;

// The limits of the files the program reads. Each is far above the biggest real file of its
// kind and keeps a hostile or mistaken file from taking all the memory.
// A list file (XML or JSON): a list of a hundred thousand employees takes a few hundred MB.
constexpr qint64 kListFileLimit = 1024 * kMiB;
// An individual-information file (read as a tree, which takes several times the file's size).
constexpr qint64 kIsFileLimit = 256 * kMiB;
// A text file of the name list or of the legacy individual information.
constexpr qint64 kTextFileLimit = 256 * kMiB;
// The classifier of professions (CSV).
constexpr qint64 kClassifierLimit = 64 * kMiB;
// The data schema, the additional classifier file and other files of the program folder.
constexpr qint64 kProgramFileLimit = 64 * kMiB;
// "list.ini".
constexpr qint64 kSettingsLimit = 4 * kMiB;

// The longest single value (a field of a text file, a string of JSON, an element's text or an
// attribute of XML) a file read from outside may hold, in characters. Far above the longest the
// formats have any use for (a surname, a code, a comment); a longer one is refused with its place
// named, never stored, and the reading stops there, so a huge value costs no more than the limit.
constexpr int kValueLimit = 10000;
// List files carry the program's free texts (descriptions, documents, comments), which the user
// types without a limit: their bound is ten times higher.
constexpr int kListValueLimit = 100000;

// "256 МБ", "12 КБ", "100 байт".
QString sizeText(qint64 bytes);

// The refusal of a value over the limit, naming the file, the line and the field but not the value:
// "Строка 3 файла F: значение поля «Фамилия» длиннее 10000 символов: такой файл не читается".
QString valueTooLong(const QString &path, qint64 line, const QString &field, int limit);
// The refusal of a line over the limit of a line reader when no single field is to blame.
QString lineTooLong(const QString &path, qint64 line, qint64 limitBytes);

// Empty when path names a regular file (or a link to one) of at most maxBytes; else why it is not
// read: missing, a folder, a device, pipe or socket, too big.
QString check(const QString &path, qint64 maxBytes);

// Opens the file for reading after the same checks; the file is opened so that even a pipe put in
// its place after the check cannot block. False with the reason in error.
bool open(QFile &file, const QString &path, qint64 maxBytes, QString &error);

// Reads the whole file; never more than maxBytes, even when the file grows meanwhile. False with
// the reason in error (bytes are then empty).
bool read(const QString &path, qint64 maxBytes, QByteArray &bytes, QString &error);

} // namespace BoundedFile
