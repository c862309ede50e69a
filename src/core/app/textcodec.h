#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Windows-1251 is the encoding of the files the users exchange (logs, protocols, text lists).
QByteArray encodeWindows1251(const QString &text);
QString decodeWindows1251(const QByteArray &bytes);

// Reads a text file whose encoding is not declared: UTF-8 (with or without a byte-order mark)
// when the bytes are valid UTF-8, Windows-1251 otherwise.
QString decodeUtf8Or1251(const QByteArray &bytes, bool *wasUtf8 = nullptr);

// The list file is written in Windows-1251 and must hold exactly the text that was checked. The byte
// of every UTF-16 unit the file can hold; 0 for the others: a character the code page lacks, half of
// a surrogate pair, and a control character (tab, line feed and carriage return aside; DEL counts).
const std::array<char, 65536> &listFileBytes();

// The first character of text that the list file cannot hold (a surrogate pair is one character);
// nothing when it holds them all.
std::optional<char32_t> firstUnwritable(QStringView text);

// The same for a value the list file keeps on one line (an attribute: a name, a number, a date):
// tab, line feed and carriage return are refused as well, as a reader gives them back as blanks.
std::optional<char32_t> firstUnwritableInLine(QStringView text);

// The first control character of text (NUL, the other C0 codes, DEL, the C1 codes); tab, line feed
// and carriage return count only when oneLine. Nothing when there is none.
std::optional<char32_t> firstControl(QStringView text, bool oneLine);

// "Символ «Ŝ» нельзя записать в файл Перечня"; a control or invisible character is named by its code
// ("Управляющий символ с кодом U+0001 …"), a tab or line end as one that a one-line field cannot hold.
QString unwritableMessage(char32_t c);
