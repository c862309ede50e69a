#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251 is the encoding of the files the users exchange (logs, protocols, text lists).
QByteArray encodeWindows1251(const QString &text);
QString decodeWindows1251(const QByteArray &bytes);

// Reads a text file whose encoding is not declared: UTF-8 (with or without a byte-order mark)
// when the bytes are valid UTF-8, Windows-1251 otherwise.
QString decodeUtf8Or1251(const QByteArray &bytes, bool *wasUtf8 = nullptr);
