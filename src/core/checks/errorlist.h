#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The error list of the subdivision editor, without any widget: the checks add and remove
// entries, the editor window shows this model in a list view (one column, no headers) and takes
// the user to the cell or card field of the clicked entry.
//
// Entries of a table row belong to the row's identity (TDBData::rowId), not to its number, and
// are found again by their message proper by exact comparison, so an entry follows its row when
// rows are inserted, deleted or sorted and a caption that carries a row number never hides or
// duplicates another entry. Card and subdivision entries are identified by their whole caption.
//
// In light mode (the whole-list check) nothing is stored: each added message becomes the line
// "- " + caption, collected once per text, and removals are ignored.

namespace checks {

// What an entry is about.
enum class Target {
    None,      // the subdivision as a whole
    Positions, // a row of the positions table
    NameList,  // a row of the name list
    Card,      // a field of the subdivision card
};

// Card entries carry the editor's CardField as an int; kNoField marks an entry about the
// subdivision as a whole (and every table entry).
inline constexpr int kNoField = -1;

// Message kinds; the kind is also the index of the entry's icon.
enum Kind {
    KindCardField = 1,
    KindPosition = 2,
    KindNameList = 3,
    KindSubdivision = 4,
    // Passed by the table checks; stored as KindPosition or KindNameList after the table.
    KindTableRow = 5,
};

// A caption that contains this text is a warning; any other is an error.
inline const QString kWarningMark = QStringLiteral("Предупреждение");

struct ErrorEntry {
    QString caption;     // the whole text: location prefix + message proper
    QString key;         // the message proper for table rows, the whole first caption otherwise
    int kind = KindSubdivision;
    Target target = Target::None;
    int field = kNoField; // the card field (the editor's CardField)
    int row = -1;    // table row when the message was stored (-5 for card entries)
    int column = -1; // table column to select (-5 for card entries)
    int rowId = -1;  // identity of the table row

    bool isWarning() const { return caption.contains(kWarningMark); }
};

class ErrorList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        KindRole = Qt::UserRole + 1, // int, 1..4
        WarningRole,                 // bool
        TargetRole,                  // int(Target)
        FieldRole,                   // the card field, kNoField for none
        RowRole,
        ColumnRole,
        RowIdRole,
    };

    // The title that starts the location prefix of a table row.
    static QString tableTitle(Target table);
    // tableTitle + ", строка " + row + ": ". Built once per table and row number: every check of
    // every row asks for it.
    static QString rowPrefix(Target table, int row);

    explicit ErrorList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int size() const { return int(fEntries.size()); }
    const ErrorEntry &at(int i) const { return fEntries[size_t(i)]; }
    int warningCount() const;
    int errorCount() const { return size() - warningCount(); }

    // Stores a table-row message unless that row already has an entry with this message proper;
    // returns the index of the new or existing entry (-1 in light mode). Kind 5 is stored as the
    // table's own kind. A non-empty key identifies the entry instead of the message proper (for
    // messages that must stand apart although they share it, or whose message proper carries a
    // row number); removeError then takes that key.
    int addError(const QString &infoMess, const QString &baseMess, int errType, Target table, int row, int column,
                 int rowId, const QString &key = QString());
    // Stores a card-field message (kind 1 by default) or, with kNoField, a message about the
    // subdivision as a whole; an entry with the same caption is returned instead.
    int addFieldError(const QString &infoMess, const QString &baseMess, int field, int errType = KindCardField);
    // Gives an entry its current text (the location and values may have changed). Ignores -1.
    void setCaption(int index, const QString &caption);

    // The entry of that table row with this message proper (or key).
    void removeError(const QString &baseMess, Target table, int rowId);
    // Every entry of that table row.
    void removeErrorsForAllString(Target table, int rowId);
    // The card or subdivision entry with this whole caption.
    void removeFieldError(const QString &caption);
    // ok removes the message; otherwise it is stored (kind 5) and its caption set to
    // infoMess + baseMess, so an existing entry shows the current location and values.
    void setRowError(bool ok, const QString &baseMess, int column, int row, Target table, int rowId,
                     const QString &infoMess);
    // The same, with the location and values built only when the message is stored: most rows
    // pass, and building their texts would cost more than checking them.
    template <class MakeInfo>
    void setRowErrorWith(bool ok, const QString &baseMess, int column, int row, Target table, int rowId,
                         MakeInfo &&makeInfo)
    {
        if (ok)
            removeError(baseMess, table, rowId);
        else
            setRowError(false, baseMess, column, row, table, rowId, makeInfo());
    }
    void clear();

    // Whether the table row has any entry.
    bool hasRowEntries(Target table, int rowId) const { return fRowEntries.contains({int(table), rowId}); }
    // While held, messages that are not listed yet are not added; listed ones are still found
    // (their captions refreshed) and removed. A check run so only clears what no longer applies.
    void setAddingHeld(bool held) { fAddingHeld = held; }
    bool addingHeld() const { return fAddingHeld; }

    // The row the entry's row identity holds now. findRow gives the current row of a row
    // identity (-1 when it is gone). When the row moved, the entry takes the new row and
    // "строка <old>" in its caption becomes "строка <new>". Returns the row, or -1.
    int locate(int index, const std::function<int(int rowId)> &findRow);

    // Light mode: no entries, only the lines "- " + caption, each text once.
    void setLightMode(bool on);
    bool lightMode() const { return fLight; }
    const QStringList &lightLines() const { return fLines; }
    QStringList takeLightLines();
    // Whether any collected line is an error (not a warning).
    bool lightHasErrors() const;

private:
    struct Key {
        Target target;
        int rowId;
        QString text;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, int(k.target), k.rowId, k.text); }
    };
    static Key keyOf(const ErrorEntry &e);
    void append(ErrorEntry e);
    void removeAt(int index);
    void addLightLine(const QString &line);

    std::vector<ErrorEntry> fEntries;
    QHash<Key, int> fIndex;                         // entry key → index
    QHash<QPair<int, int>, int> fRowEntries;        // (target, rowId) → number of entries
    bool fLight = false;
    bool fAddingHeld = false;
    QStringList fLines;
    // The texts of fLines found by their hash: an open table of positions in fLines (plus one; 0 is
    // a free slot) and the hash of each line, so that a line costs no allocation of its own.
    std::vector<quint32> fLineSlots;
    std::vector<size_t> fLineHashes;
};

} // namespace checks
