#pragma once

#include "model/records.h"

#include <QString>
#include <QStringList>

// The positions as the name list sees them: one entry per position, class of working conditions
// (or none) and territorial condition (or none). A work period names its position by profession,
// or by the full name when one profession stands for several variants.
//
// The entries without the position's class or condition let a period that leaves them out match
// the position; the drop-down of the name list offers only the variants a position really has (its
// own condition with each of its classes), so that one position is one line there.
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
    QList<bool> offered;   // a variant the position has (not one without its class or condition)

    void clear();
    int size() const { return int(Name.size()); }
    // Adds an entry (one class and one condition, or none) unless one with the same full name is
    // there; returns false then.
    bool add(const QString &name, const TPostValues &entry, bool isOffered = true);
    // Adds the entries of one position: for each of its classes (utClass holds them as the positions
    // table writes them, "В3.1; В3.2"), and once more without a class, each with its condition and
    // without it.
    void addPosition(const QString &name, const TPostValues &position);
    // basis1 + " " + basis2 + " " + basis3 of entry i.
    QString getBasisList(int i) const;
    // An entry with the key of these values and the same list code.
    bool hasTheSamePost(const QString &staff, const QString &b1, const QString &b2, const QString &b3,
                        const QString &code, const QString &terrCond) const;

    // Some profession has more than one entry: the choice must show full names, so that the one
    // chosen gives its own class.
    bool needFullName() const;
    // The choices of the name list's profession cells: one per offered variant, full names or bare
    // professions (needFullName).
    QStringList offeredNames() const;
    // What a period that chooses entry i takes (the tariff without the automatic mark).
    TPostValues values(int i) const;

    // A period that names its position by profession alone (letter case aside), without bases and
    // list code, takes them as choosing the position would: what all offered variants of the
    // profession share. The bases and list code come together or not at all; the condition, class
    // and tariff only where the period leaves them empty. Returns what was taken (the values not
    // taken stay empty) and sets candidates to the number of variants of the profession (0 for a
    // period that holds a basis or a list code).
    TPostValues fillFromPosition(const QString &profession, TPostValues &period, int *candidates = nullptr) const;

    static QString makeFullName(const QString &name, const QStringList &parts);
    static QString makeIdName(const QString &name, const QString &b1, const QString &b2, const QString &b3,
                              const QString &terrCond);
};
