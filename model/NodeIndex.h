#pragma once
// An index of organisation nodes that is filled once per rebuild and then only read: (key, node)
// pairs sorted once when the filling is done. A tree map of wide-text keys cost about 150 bytes a
// channel (its node and a heap copy of the number as text); a pair costs 16 to 24. Text keys are
// views of the nodes' own fixed fields, which live as long as the index.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "win/PageAllocator.h"

template <class Key, class Node>
class CNodeIndex {
public:
    using value_type = std::pair<Key, Node*>;

    // Room for the pairs to come, so that the index is made once at its size.
    void Reserve(std::size_t count) { entries.reserve(count); }
    void Add(const Key& key, Node* node) { entries.emplace_back(key, node); }

    // Sorts the pairs; of equal keys the one added last stays, as an assignment to a map would
    // leave it.
    void Seal()
    {
        const auto before = [](const value_type& a, const value_type& b) { return a.first < b.first; };
        // Pairs often come in order (channel ids as the site lists them); the sort would still
        // take a buffer of half the index.
        if (!std::is_sorted(entries.begin(), entries.end(), before))
            std::stable_sort(entries.begin(), entries.end(), before);
        auto kept = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (std::next(it) != entries.end() && std::next(it)->first == it->first)
                continue;
            *kept++ = *it;
        }
        entries.erase(kept, entries.end());
        entries.shrink_to_fit();
    }

    void Clear()
    {
        entries.clear();
        entries.shrink_to_fit();
    }

    // Null when the key is absent; only valid once sealed.
    Node* Find(const Key& key) const
    {
        auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const value_type& entry, const Key& k) { return entry.first < k; });
        return it != entries.end() && it->first == key ? it->second : nullptr;
    }

    // In key order.
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    // A large site's indexes are megabytes, made at once: pages put in whole.
    std::vector<value_type, PageAllocator<value_type>> entries;
};
