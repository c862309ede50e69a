#pragma once

#include <QString>

// "list.ini": sections and keys read and written exactly as they stand. Values may hold commas,
// backslashes and Cyrillic; nothing is split, quoted or escaped. The file is read again on every
// get, so a value changed by another program between two reads is seen. A write rewrites only the
// line of that key (or appends it) and keeps every other line, comment and the file's encoding.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return fPath; }

    // The value of key in section, or def when the file, the section or the key is missing, and when
    // the value is longer than BoundedFile::kValueLimit characters (logged, naming the line).
    // Section and key names are compared ignoring letter case, as the Windows ini API does. A line
    // ends at CR LF, LF or a lone CR.
    QString value(const QString &section, const QString &key, const QString &def = QString()) const;
    bool contains(const QString &section, const QString &key) const;

    // Returns false (and changes nothing) when the file cannot be written.
    bool setValue(const QString &section, const QString &key, const QString &value);

private:
    QString fPath;
};

// "list.ini" in the program folder.
IniFile programIni();
