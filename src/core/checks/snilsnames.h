#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace checks {

// One insurance number under different names in different subdivisions of a list, for the
// whole-list check: within a subdivision a number is checked for uniqueness by the editor, across
// subdivisions one person may well work in two, but under one name. Letter case, Ё for Е and the
// blanks around a name do not make another name. Each number is kept once, with the subdivision
// and name it was first seen with; numbers that are not eleven digits are left to the number check.
class SnilsNameIndex {
public:
    // The subdivision whose employees follow; its caption as the warnings name it.
    void beginSubdivision(const QString &num, const QString &name, const QString &section);
    // An employee of the current subdivision.
    void add(const QString &number, const QString &fam, const QString &nam, const QString &ot);
    // The warnings, "- [Предупреждение] ..." lines, each once, in the order found.
    const QStringList &lines() const { return fLines; }

private:
    struct FirstSeen {
        int subdiv = -1;
        QString name; // the three parts, trimmed, joined by U+001F
    };
    QStringList fCaptions;
    QHash<qint64, FirstSeen> fFirst;
    QStringList fLines;
    QSet<QString> fSeen;
};

} // namespace checks
