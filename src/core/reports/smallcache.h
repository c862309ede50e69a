#pragma once

// A few values kept by key for drawing single pages again: the one used last first, the one used
// longest ago dropped when the cache is full.

#include <cstddef>
#include <list>
#include <utility>

template <typename Key, typename Value> class SmallCache {
public:
    explicit SmallCache(std::size_t capacity) : capacity(capacity) {}

    // The value kept for key, else the one make() gives, kept from now on.
    template <typename Make> Value &get(const Key &key, Make &&make)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == key) {
                entries.splice(entries.begin(), entries, it);
                return entries.front().second;
            }
        entries.emplace_front(key, make());
        while (entries.size() > capacity)
            entries.pop_back();
        return entries.front().second;
    }

    void clear() { entries.clear(); }

private:
    std::size_t capacity;
    std::list<std::pair<Key, Value>> entries;
};
