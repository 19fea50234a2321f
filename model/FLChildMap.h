#pragma once
// The children of one kind under their keys, in key order, as a sorted array of (key, child) pairs.
// Keys arrive in rising order (counters, channel numbers as the site lists them), so an add is an
// append. A tree map spent 64 bytes a child on its own node: at 100,000 channels, twice over while
// a fresh organisation is compared with the one held, that was 13 MB for nothing but order.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class CFLChildMap {
public:
    using value_type = std::pair<int, T*>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    void clear() { entries.clear(); }
    void reserve(std::size_t count) { entries.reserve(count); }
    void swap(CFLChildMap& other) noexcept { entries.swap(other.entries); }

    iterator find(int key)
    {
        auto it = LowerBound(key);
        return it != entries.end() && it->first == key ? it : entries.end();
    }
    const_iterator find(int key) const { return const_cast<CFLChildMap*>(this)->find(key); }
    std::size_t count(int key) const { return find(key) != end() ? 1 : 0; }
    iterator erase(iterator at) { return entries.erase(at); }

    // The child under the key, made null when absent.
    T*& operator[](int key)
    {
        if (entries.empty() || entries.back().first < key) {
            entries.emplace_back(key, nullptr);
            return entries.back().second;
        }
        auto it = LowerBound(key);
        if (it == entries.end() || it->first != key)
            it = entries.emplace(it, key, nullptr);
        return it->second;
    }

private:
    iterator LowerBound(int key)
    {
        return std::lower_bound(entries.begin(), entries.end(), key,
                                [](const value_type& entry, int k) { return entry.first < k; });
    }

    std::vector<value_type> entries;
};
