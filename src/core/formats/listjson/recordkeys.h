#pragma once

#include "model/recordfields.h"

#include <QByteArrayView>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

// The keys of a record's object in the list JSON in the order the file has them (sorted, as
// QJsonDocument writes them): each one is a field of the record's table or one of the other
// members that the reader and the writer handle themselves (keys, basis codes, the period).
template <class Record> class RecordKeys {
public:
    RecordKeys(std::span<const RecordField<Record>> fields, std::initializer_list<const char *> others)
        : fFields(fields)
    {
        std::vector<std::pair<QByteArrayView, int>> all;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].json)
                all.emplace_back(QByteArrayView(fields[i].json), int(i));
        int other = 0;
        for (const char *o : others)
            all.emplace_back(QByteArrayView(o), -1 - other++);
        std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[name, what] : all) {
            fNames.push_back(name);
            fWhat.push_back(what);
        }
    }

    std::span<const QByteArrayView> names() const { return fNames; }
    // The key at i as written (a literal, so it ends with a zero).
    const char *name(size_t i) const { return fNames[i].data(); }
    // The field of the key at i, or nullptr for one of the others.
    const RecordField<Record> *field(size_t i) const { return fWhat[i] >= 0 ? &fFields[size_t(fWhat[i])] : nullptr; }
    // For one of the others, its place in the list given to the constructor.
    int other(size_t i) const { return -1 - fWhat[i]; }

private:
    std::span<const RecordField<Record>> fFields;
    std::vector<QByteArrayView> fNames;
    std::vector<int> fWhat;
};
