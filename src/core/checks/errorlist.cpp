/*
 * Keeps the error list as a flat Qt list model with two hash indexes beside the entry vector:
 * fIndex maps each entry's identity (target, row identity, message proper or whole caption) to its
 * position, and fRowEntries counts the entries of each table row. append, removeAt and clear are
 * the only calls that add or remove entries, and they keep both indexes and the model signals in
 * step. addError and addFieldError return an existing entry before storing a new one, setRowError
 * then refreshes its caption, and locate renumbers a caption whose row has moved. In light mode
 * messages skip the entries and go into a separate hash set of lines, emptied by takeLightLines.
 */
#include "checks/errorlist.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <utility>

namespace checks {

QString ErrorList::tableTitle(Target table)
{
    // Any target other than Positions gets the name-list title.
    return table == Target::Positions ? QStringLiteral("Позиции шт. расписания") : QStringLiteral("Поименный список");
}

QString ErrorList::rowPrefix(Target table, int row)
{
    // Row numbers outside 0..1000000 are built each time, so the cache never grows past a million
    // slots per table.
    if (row < 0 || row > 1000000)
        return tableTitle(table) + QStringLiteral(", строка ") + QString::number(row) + QStringLiteral(": ");
    // One cache per thread and table (slot 0 Positions, slot 1 every other target); a null string
    // marks a row number not built yet. Row 3 of the positions table gives "Позиции шт.
    // расписания, строка 3: ".
    thread_local std::vector<QString> cache[2];
    std::vector<QString> &texts = cache[table == Target::Positions ? 0 : 1];
    if (size_t(row) >= texts.size())
        texts.resize(size_t(row) + 1);
    QString &text = texts[size_t(row)];
    if (text.isNull())
        text = tableTitle(table) % QStringLiteral(", строка ") % QString::number(row) % QStringLiteral(": ");
    return text;
}

ErrorList::ErrorList(QObject *parent) : QAbstractListModel(parent) {}

int ErrorList::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : size();
}

QVariant ErrorList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size())
        return {};
    const ErrorEntry &e = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return e.caption;
    case KindRole: return e.kind;
    case WarningRole: return e.isWarning();
    case TargetRole: return int(e.target);
    case FieldRole: return e.field;
    case RowRole: return e.row;
    case ColumnRole: return e.column;
    case RowIdRole: return e.rowId;
    default: return {};
    }
}

int ErrorList::warningCount() const
{
    int n = 0;
    // The bool adds as 0 or 1.
    for (const auto &e : fEntries)
        n += e.isWarning();
    return n;
}

ErrorList::Key ErrorList::keyOf(const ErrorEntry &e)
{
    const bool table = e.target == Target::Positions || e.target == Target::NameList;
    // Card and subdivision entries share one name space: removeFieldError knows only the text.
    return table ? Key{e.target, e.rowId, e.key} : Key{Target::None, -1, e.key};
}

void ErrorList::append(ErrorEntry e)
{
    const int i = size();
    // The insertion is announced before any state changes; the new entry's index is the old size.
    beginInsertRows(QModelIndex(), i, i);
    fIndex.insert(keyOf(e), i);
    if (e.target == Target::Positions || e.target == Target::NameList)
        ++fRowEntries[{int(e.target), e.rowId}];
    fEntries.push_back(std::move(e));
    endInsertRows();
}

void ErrorList::removeAt(int index)
{
    // The removal is announced while the entry still exists.
    beginRemoveRows(QModelIndex(), index, index);
    const ErrorEntry &e = at(index);
    fIndex.remove(keyOf(e));
    if (e.target == Target::Positions || e.target == Target::NameList) {
        auto it = fRowEntries.find({int(e.target), e.rowId});
        if (it != fRowEntries.end() && --it.value() <= 0)
            fRowEntries.erase(it);
    }
    fEntries.erase(fEntries.begin() + index);
    // Every stored index above the removed one shifts down by one, so fIndex stays equal to
    // positions in fEntries.
    for (auto it = fIndex.begin(); it != fIndex.end(); ++it)
        if (it.value() > index)
            --it.value();
    endRemoveRows();
}

namespace {
// Lines of one message differ near their start (the row number) or near their end (the value):
// hashing both ends tells them apart as well as hashing the whole, which for thousands of long
// lines is the larger part of collecting them. Equal lines still have equal hashes.
size_t lineHash(const QString &line)
{
    constexpr qsizetype kEnd = 40;
    const QStringView v(line);
    if (v.size() <= 2 * kEnd)
        return qHash(v);
    return qHashMulti(0, v.size(), v.first(kEnd), v.last(kEnd));
}
} // namespace

void ErrorList::addLightLine(const QString &line)
{
    // Kept at most half full, so that a search ends soon at a free slot.
    if (fLineSlots.size() < 2 * (size_t(fLines.size()) + 1)) {
        fLineSlots.assign(std::max<size_t>(1024, fLineSlots.size() * 2), 0);
        const size_t mask = fLineSlots.size() - 1;
        for (size_t i = 0; i < fLineHashes.size(); ++i) {
            size_t at = fLineHashes[i] & mask;
            while (fLineSlots[at] != 0)
                at = (at + 1) & mask;
            fLineSlots[at] = quint32(i + 1);
        }
    }
    const size_t hash = lineHash(line);
    const size_t mask = fLineSlots.size() - 1;
    size_t at = hash & mask;
    // Linear probing: the cheap hash comparison runs before the text comparison, and the loop
    // stops at the first free slot, where a new line goes.
    for (; fLineSlots[at] != 0; at = (at + 1) & mask) {
        const size_t i = fLineSlots[at] - 1;
        if (fLineHashes[i] == hash && fLines.at(qsizetype(i)) == line)
            return;
    }
    // Slots store the line's position plus one, since 0 means free.
    fLineSlots[at] = quint32(fLines.size() + 1);
    fLines.append(line);
    fLineHashes.push_back(hash);
}

int ErrorList::addError(const QString &infoMess, const QString &baseMess, int errType, Target table, int row,
                        int column, int rowId, const QString &key)
{
    if (fLight) {
        addLightLine(QStringLiteral("- ") % infoMess % baseMess);
        return -1;
    }
    // A non-empty key replaces the message proper as the identity.
    const QString &id = key.isEmpty() ? baseMess : key;
    const auto found = fIndex.constFind(Key{table, rowId, id});
    // An existing entry is returned as is; its caption is not refreshed here.
    if (found != fIndex.constEnd())
        return found.value();
    if (fAddingHeld)
        return -1;
    ErrorEntry e;
    e.caption = infoMess + baseMess;
    e.key = id;
    // KindTableRow becomes KindPosition for the positions table and KindNameList for every other
    // table.
    e.kind = errType == KindTableRow ? (table == Target::Positions ? KindPosition : KindNameList) : errType;
    e.target = table;
    e.row = row;
    e.column = column;
    e.rowId = rowId;
    append(std::move(e));
    return size() - 1;
}

int ErrorList::addFieldError(const QString &infoMess, const QString &baseMess, int field, int errType)
{
    const QString caption = infoMess + baseMess;
    if (fLight) {
        addLightLine(QStringLiteral("- ") + caption);
        return -1;
    }
    // Card and subdivision entries share Target::None and -1 in their key, matching keyOf, so the
    // same caption is one entry whichever field it names.
    const auto found = fIndex.constFind(Key{Target::None, -1, caption});
    if (found != fIndex.constEnd())
        return found.value();
    if (fAddingHeld)
        return -1;
    ErrorEntry e;
    e.caption = caption;
    e.key = caption;
    e.kind = errType;
    e.target = field == kNoField ? Target::None : Target::Card;
    e.field = field;
    e.row = -5;
    e.column = -5;
    append(std::move(e));
    return size() - 1;
}

void ErrorList::setCaption(int index, const QString &caption)
{
    // An unchanged caption emits no dataChanged.
    if (index < 0 || index >= size() || fEntries[size_t(index)].caption == caption)
        return;
    fEntries[size_t(index)].caption = caption;
    const QModelIndex mi = this->index(index);
    emit dataChanged(mi, mi);
}

void ErrorList::removeError(const QString &baseMess, Target table, int rowId)
{
    if (fLight)
        return;
    const auto found = fIndex.constFind(Key{table, rowId, baseMess});
    if (found != fIndex.constEnd())
        removeAt(found.value());
}

void ErrorList::removeErrorsForAllString(Target table, int rowId)
{
    // The row counter lets rows without entries skip the scan of the whole list.
    if (fLight || !fRowEntries.contains({int(table), rowId}))
        return;
    // Walking backwards keeps the indexes of entries not yet visited valid while removeAt shifts
    // the later ones.
    for (int i = size() - 1; i >= 0; --i)
        if (at(i).target == table && at(i).rowId == rowId)
            removeAt(i);
}

void ErrorList::removeFieldError(const QString &caption)
{
    if (fLight)
        return;
    const auto found = fIndex.constFind(Key{Target::None, -1, caption});
    if (found != fIndex.constEnd())
        removeAt(found.value());
}

void ErrorList::setRowError(bool ok, const QString &baseMess, int column, int row, Target table, int rowId,
                            const QString &infoMess)
{
    if (ok) {
        removeError(baseMess, table, rowId);
        return;
    }
    // addError returns an existing entry without touching its caption, so the caption is set here;
    // -1 (light mode, or adding held for an unlisted message) is ignored by setCaption.
    const int i = addError(infoMess, baseMess, KindTableRow, table, row, column, rowId);
    if (i >= 0)
        setCaption(i, infoMess + baseMess);
}

void ErrorList::clear()
{
    // The light lines and the mode flags are left as they are.
    beginResetModel();
    fEntries.clear();
    fIndex.clear();
    fRowEntries.clear();
    endResetModel();
}

int ErrorList::locate(int index, const std::function<int(int rowId)> &findRow)
{
    if (index < 0 || index >= size())
        return -1;
    ErrorEntry &e = fEntries[size_t(index)];
    if (e.target != Target::Positions && e.target != Target::NameList)
        return -1;
    const int row = findRow(e.rowId);
    // A vanished row (-1) or an unmoved row leaves the entry and its caption untouched.
    if (row < 0 || row == e.row)
        return row;
    // Only the whole number: "строка 1" must not turn "строка 12" into "строка 22".
    static const QRegularExpression number(QStringLiteral("строка (\\d+)"));
    QString caption;
    qsizetype last = 0;
    for (auto it = number.globalMatch(e.caption); it.hasNext();) {
        const auto m = it.next();
        // Only numbers equal to the stored row are replaced: with row 4 moved to 7, "строка 4"
        // becomes "строка 7" while "строка 14" stays.
        if (m.captured(1).toInt() != e.row)
            continue;
        caption += e.caption.mid(last, m.capturedStart(1) - last) + QString::number(row);
        last = m.capturedEnd(1);
    }
    caption += e.caption.mid(last);
    e.row = row;
    setCaption(index, caption);
    return row;
}

void ErrorList::setLightMode(bool on)
{
    // Entries already stored stay; only later adds and removals follow the new mode.
    fLight = on;
}

QStringList ErrorList::takeLightLines()
{
    // The slot table keeps its size, cleared to free slots, for the next collection.
    std::fill(fLineSlots.begin(), fLineSlots.end(), 0);
    fLineHashes.clear();
    return std::exchange(fLines, {});
}

bool ErrorList::lightHasErrors() const
{
    for (const QString &l : fLines)
        if (!l.contains(kWarningMark))
            return true;
    return false;
}

} // namespace checks
