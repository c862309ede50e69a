#pragma once

#include "app/error.h"

#include <QHash>
#include <QList>
#include <QString>

// Row versions: every subdivision and every list row carries an integer `version` that each write
// of its data raises by one inside the write's own transaction. An editor remembers the version it
// opened; its save changes the row only while the version is still that one (compare-and-set), so a
// second operator who saved in between is never overwritten: the save is refused and nothing of it
// is written.
//
// What raises what:
//  - a subdivision's version: its card, its activity types, its positions and their basis codes,
//    its employees, their work periods and their basis codes (whoever writes them: the editor, the
//    wizard, the name-list import and copy, the code fix);
//  - the list's version: the list card (the List row, its activity types and officials).
// A subdivision save does not raise the list's version, so two operators saving different
// subdivisions of one list both succeed. Adding or deleting subdivisions changes neither the list
// card nor the other subdivisions.
//
// The statements are plain SQL with bound values and run alike on every engine we support.
namespace RowVersion {

inline const QString kSubdivisionChanged =
    QStringLiteral("Данные подразделения изменены другим пользователем. Откройте подразделение заново.");
inline const QString kCardChanged =
    QStringLiteral("Данные карточки списка изменены другим пользователем. Откройте список заново.");
inline const QString kListChanged =
    QStringLiteral("Данные списка изменены другим пользователем. Откройте список заново.");
inline const QString kSubdivisionGone =
    QStringLiteral("Подразделение удалено из базы данных другим пользователем. Сохранить его изменения нельзя.");
inline const QString kListGone =
    QStringLiteral("Перечень удален из базы данных другим пользователем. Сохранить его изменения нельзя.");

// A write refused because the row changed (or went) since it was read. The message is one of the
// texts above; nothing of the refused write stays in the database once its transaction rolls back.
class StaleError : public SomratError {
public:
    enum class Kind { Subdivision, Card, List };
    StaleError(Kind kind, bool gone, const QString &message) : SomratError(message), fKind(kind), fGone(gone) {}
    Kind kind() const { return fKind; }
    // The row is no longer in the database: reopening cannot bring it back.
    bool gone() const { return fGone; }

private:
    Kind fKind;
    bool fGone;
};

// Compare-and-set inside the caller's write transaction: raises the subdivision's version from
// `expected` to expected + 1 and returns the new version. Throws StaleError (Subdivision) when the
// stored version differs or the subdivision is gone.
int claimSubdivision(int subdivId, int expected);
// The same for the list card (Card).
int claimList(int listId, int expected);

// A writer that merges rows into stored subdivisions (the name-list import, the copy of name lists)
// first holds them: from here to the end of its write transaction no other writer changes them, and
// what it reads after this includes everything another writer stored before. On the server the rows
// are locked in the order of their keys (so two writers that hold several never wait for each other
// in a circle), and a second writer waits here for the first to end; a SQLite file has one writer
// at a time already. Returns the versions by key; a subdivision that is gone is not among them. The
// writer raises each version it writes into with claimSubdivision(key, held version).
QHash<int, int> holdSubdivisions(QList<int> ids);

// Raises the version of a subdivision whatever it is (writes that read and write in one transaction,
// with nothing the user looked at in between). False when there is no such subdivision.
bool touchSubdivision(int subdivId);
// The subdivision that owns the employee, the work period or the position.
void touchSubdivisionOfEmployee(int emplId);
void touchSubdivisionOfPeriod(int periodId);
void touchSubdivisionOfPosition(int positionId);
// False when there is no such list.
bool touchList(int listId);

// The stored versions, -1 when the row is gone.
int subdivisionVersion(int subdivId);
int listVersion(int listId);

// Deleting rows the user chose from what was shown: every subdivision must still have the version
// it was shown with (one deleted meanwhile is left out). Throws StaleError (List) otherwise.
struct Shown {
    int id = -1;
    int version = 0;
};
void requireSubdivisionsUnchanged(const QList<Shown> &shown);

} // namespace RowVersion
