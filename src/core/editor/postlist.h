#pragma once

#include <QString>
#include <QStringList>

// The positions as the name list sees them: one entry per position, class of working conditions
// (or none) and territorial condition (or none). A work period names its position by profession,
// or by the full name when one profession stands for several variants.
class TPostList {
public:
    QStringList Name;     // the profession
    QStringList FullName; // profession + " (" + bases, list code, condition and class + ")"
    QStringList basis1, basis2, basis3;
    QStringList list12;
    QStringList TerrCond;
    QStringList ClassUT;
    QStringList DopTariff; // the additional tariff of the position
    QStringList id_name; // profession + the sorted bases + the condition: the matching key
    QStringList basisText; // getBasisList of each entry, made once: every work period asks for it

    void clear();
    int size() const { return int(Name.size()); }
    // Adds an entry unless one with the same full name is there; returns false then.
    bool add(const QString &name, const QString &b1, const QString &b2, const QString &b3, const QString &code,
             const QString &terrCond, const QString &classUT, const QString &dopTariff = QString());
    // basis1 + " " + basis2 + " " + basis3 of entry i.
    QString getBasisList(int i) const;
    // An entry with the key of these values and the same list code.
    bool hasTheSamePost(const QString &staff, const QString &b1, const QString &b2, const QString &b3,
                        const QString &code, const QString &terrCond) const;

    static QString makeFullName(const QString &name, const QStringList &parts);
    static QString makeIdName(const QString &name, const QString &b1, const QString &b2, const QString &b3,
                              const QString &terrCond);
};
