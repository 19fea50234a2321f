#pragma once
// An index of organisation nodes that is filled once per rebuild and then only read: (key, node)
// pairs sorted once when the filling is done. A tree map of wide-text keys cost about 150 bytes a
// channel (its node and a heap copy of the number as text); a pair costs 16 to 24. Text keys are
// views of the nodes' own fixed fields, which live as long as the index.

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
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
    // Adds another index's pairs after these, as if each had been added here in its turn.
    void Append(const CNodeIndex& other) { entries.insert(entries.end(), other.entries.begin(), other.entries.end()); }

    // Sorts the pairs; of equal keys the one added last stays, as an assignment to a map would
    // leave it.
    void Seal()
    {
        if constexpr (std::is_integral_v<Key>)
            SortByBytes();
        else
            SortRuns();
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
    // A stable sort of number keys by their bytes, lowest first, in passes over the pairs that
    // cost the same whatever their order: node addresses, after a rebuild has put new nodes in the
    // places of the old ones, come in no order at all. A byte that every key shares takes no pass.
    void SortByBytes()
    {
        const auto before = [](const value_type& a, const value_type& b) { return a.first < b.first; };
        if (std::is_sorted(entries.begin(), entries.end(), before))
            return;
        using Bits = std::make_unsigned_t<Key>;
        constexpr std::size_t kBytes = sizeof(Key);
        // Negative keys sort below the others: their top bit turned over.
        constexpr Bits kTurned = std::is_signed_v<Key> ? Bits{1} << (8 * kBytes - 1) : Bits{0};
        const auto byteOf = [](const value_type& entry, std::size_t byte) {
            return static_cast<std::size_t>(((static_cast<Bits>(entry.first) ^ kTurned) >> (8 * byte)) & 0xFF);
        };
        std::array<std::array<std::size_t, 256>, kBytes> counts{};
        for (const value_type& entry : entries)
            for (std::size_t byte = 0; byte < kBytes; ++byte)
                ++counts[byte][byteOf(entry, byte)];
        decltype(entries) other(entries.size());
        value_type* from = entries.data();
        value_type* to = other.data();
        for (std::size_t byte = 0; byte < kBytes; ++byte) {
            std::array<std::size_t, 256>& at = counts[byte];
            if (std::find(at.begin(), at.end(), entries.size()) != at.end())
                continue;
            std::size_t start = 0;
            for (std::size_t& count : at)
                start += std::exchange(count, start);
            for (const value_type* entry = from; entry != from + entries.size(); ++entry)
                to[at[byteOf(*entry, byte)]++] = *entry;
            std::swap(from, to);
        }
        if (from != entries.data())
            entries.swap(other);
    }

    // A stable sort that merges the rising runs the pairs arrive in, pairs of neighbouring runs at
    // a time: pairs come in order (one run, no sort) or in a few runs (the ids of each department
    // rise, the departments' ids interleave), where a general sort compared every pair about log n
    // times over instead of log of the runs.
    void SortRuns()
    {
        const auto before = [](const value_type& a, const value_type& b) { return a.first < b.first; };
        std::vector<std::size_t> runs{0};
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (before(entries[i], entries[i - 1]))
                runs.push_back(i);
        runs.push_back(entries.size());
        if (runs.size() <= 2)
            return;
        decltype(entries) other(entries.size());
        value_type* from = entries.data();
        value_type* to = other.data();
        std::vector<std::size_t> merged;
        while (runs.size() > 2) {
            merged.assign(1, 0);
            std::size_t r = 0;
            for (; r + 2 < runs.size(); r += 2) {
                std::merge(from + runs[r], from + runs[r + 1], from + runs[r + 1], from + runs[r + 2], to + runs[r],
                           before);
                merged.push_back(runs[r + 2]);
            }
            if (r + 1 < runs.size()) {
                std::copy(from + runs[r], from + runs[r + 1], to + runs[r]);
                merged.push_back(runs[r + 1]);
            }
            runs.swap(merged);
            std::swap(from, to);
        }
        if (from != entries.data())
            entries.swap(other);
    }

    // A large site's indexes are megabytes, made at once: pages put in whole.
    std::vector<value_type, PageAllocator<value_type>> entries;
};
