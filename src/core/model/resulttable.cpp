/*
 * Sorts result-table rows by one column and writes rows out as tab-separated text. sortedRows
 * first lets kindOf choose one reading for the whole column. It then builds one key per row for
 * that reading and hands the keys to sortByKeys, which returns row indices rather than moving the
 * rows. tabSeparated passes each cell through oneLine so that every row stays a single line.
 */
#include "model/resulttable.h"

#include "app/datetext.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

enum class Kind { Date, Number, Text };

std::optional<qint64> wholeNumber(const QString &s)
{
    bool ok = false;
    // Trimming lets " 12 " count as a number; "12.5" or an empty text fails and gives no key.
    const qint64 v = s.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

Kind kindOf(int rows, const std::function<QString(int)> &cell)
{
    bool dates = true, numbers = true;
    // The loop stops once both readings are ruled out. An empty cell rules out neither, so a
    // column with no rows or only empty cells reads as dates.
    for (int r = 0; r < rows && (dates || numbers); ++r) {
        const QString s = cell(r);
        if (DateText::isEmpty(s))
            continue;
        dates = dates && DateText::parse(s).has_value();
        numbers = numbers && wholeNumber(s).has_value();
    }
    return dates ? Kind::Date : numbers ? Kind::Number : Kind::Text;
}

// Rows sorted by a key computed once per row; a row without a key (an empty cell) comes first.
template <typename Key, typename Less>
QList<int> sortByKeys(std::vector<std::optional<Key>> keys, Less less, bool ascending)
{
    QList<int> order(qsizetype(keys.size()));
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    auto before = [&](int a, int b) {
        const auto &ka = keys[size_t(a)], &kb = keys[size_t(b)];
        // Two empty keys are equal, so stable_sort keeps their order, and an empty key comes
        // before any filled one.
        if (!ka || !kb)
            return !ka && kb;
        return less(*ka, *kb);
    };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), before);
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(b, a); });
    return order;
}

QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

} // namespace

namespace ResultTable {

QList<int> sortedRows(int rows, const std::function<QString(int)> &cell, bool ascending)
{
    switch (kindOf(rows, cell)) {
    case Kind::Date: {
        std::vector<std::optional<QDate>> keys;
        for (int r = 0; r < rows; ++r)
            keys.push_back(DateText::parse(cell(r)));
        return sortByKeys(std::move(keys), std::less<QDate>(), ascending);
    }
    case Kind::Number: {
        std::vector<std::optional<qint64>> keys;
        for (int r = 0; r < rows; ++r)
            keys.push_back(wholeNumber(cell(r)));
        return sortByKeys(std::move(keys), std::less<qint64>(), ascending);
    }
    case Kind::Text: break;
    }
    // The text reading sorts Russian collation keys without letter case and in numeric mode, so
    // "Цех 2" comes before "Цех 10". Keys are built once per row, and only a zero-length cell gets
    // none.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<std::optional<QCollatorSortKey>> keys;
    for (int r = 0; r < rows; ++r) {
        const QString s = cell(r);
        keys.push_back(s.isEmpty() ? std::nullopt : std::optional<QCollatorSortKey>(collator.sortKey(s)));
    }
    return sortByKeys(
        std::move(keys), [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; },
        ascending);
}

QString tabSeparated(const QStringList &header, const QList<QStringList> &rows)
{
    QString out;
    auto line = [&out](const QStringList &cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += QLatin1Char('\t');
            // Tabs and line breaks inside a cell would split the pasted row or column, so oneLine
            // turns them into blanks.
            out += oneLine(cells[c]);
        }
        out += QLatin1Char('\n');
    };
    line(header);
    for (const QStringList &r : rows)
        line(r);
    return out;
}

} // namespace ResultTable
