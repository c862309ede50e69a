#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The lines of the protocol window that long operations (the whole-list check, the name-list
// import, the basis-code update) report into. A line that begins with "- " is a detail of the
// line above it: a warning when it contains "[Предупреждение]", an error otherwise. Any other line
// is a heading (a subdivision, an employee).
class ProtocolModel {
public:
    enum Kind { Heading, Error, Warning };

    static Kind kindOf(const QString &line);

    void clear();
    void addLine(const QString &line);
    const QStringList &lines() const { return fLines; }

    int errorCount() const;   // detail lines that are not warnings (visible ones)
    int warningCount() const; // warning lines, hidden ones included

    bool warningsHidden() const { return hideWarnings; }
    // Hides every warning and the headings left without details; showing puts them back in place.
    void toggleWarnings();

    // Writes every visible line in Windows-1251 with CR LF. False when the file cannot be written.
    bool save(const QString &fileName) const;

private:
    QStringList fLines;
    bool hideWarnings = false;
    QMap<int, QString> hiddenWarnings;
};
