#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/NodeIndex.h"

namespace {

struct Node {
    int serial = 0;
};

// Orders of keys as fillings bring them: in order, backwards, as interleaved rising runs (each
// department's ids rise, the departments' interleave), at random with repeats.
enum class Order { Rising, Falling, Runs, RandomWithRepeats };

struct Case {
    const char* name;
    Order order;
    std::size_t count;
};

constexpr Case kCases[] = {
    {"empty", Order::Rising, 0},
    {"one", Order::Rising, 1},
    {"rising", Order::Rising, 1000},
    {"falling", Order::Falling, 1000},
    {"interleaved runs", Order::Runs, 3001},
    {"random with repeats", Order::RandomWithRepeats, 5000},
};

// The n-th key's place among the keys of the case: what the key is made of.
std::vector<std::int64_t> Places(const Case& c)
{
    std::vector<std::int64_t> places(c.count);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < c.count; ++i) {
        const auto n = static_cast<std::int64_t>(i);
        switch (c.order) {
        case Order::Rising:
            places[i] = n;
            break;
        case Order::Falling:
            places[i] = static_cast<std::int64_t>(c.count) - n;
            break;
        case Order::Runs: {
            // Seven runs listed one after the other, each rising, their keys interleaved: run r
            // holds r, r + 7, r + 14, ...
            const auto runLength = static_cast<std::int64_t>((c.count + 6) / 7);
            places[i] = (n % runLength) * 7 + n / runLength;
            break;
        }
        case Order::RandomWithRepeats:
            places[i] = static_cast<std::int64_t>(random() % (c.count / 2));
            break;
        }
    }
    return places;
}

// Adds the keys to the index and to a map by assignment, each with its own node, and checks that
// the sealed index lists what the map holds, in the map's order, and finds each key and no other.
template <class Key, class MakeKey>
void CheckAgainstMap(const Case& c, MakeKey makeKey, std::vector<Key> absent)
{
    SCOPED_TRACE(c.name);
    const std::vector<std::int64_t> places = Places(c);
    std::vector<Node> nodes(places.size());
    std::vector<Key> keys;
    for (std::int64_t place : places)
        keys.push_back(makeKey(place));
    CNodeIndex<Key, Node> index;
    index.Reserve(keys.size());
    std::map<Key, Node*> expected;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        nodes[i].serial = static_cast<int>(i);
        index.Add(keys[i], &nodes[i]);
        expected[keys[i]] = &nodes[i];
    }
    index.Seal();
    const std::vector<std::pair<Key, Node*>> listed(index.begin(), index.end());
    const std::vector<std::pair<Key, Node*>> wanted(expected.begin(), expected.end());
    EXPECT_EQ(listed, wanted);
    for (const auto& [key, node] : expected)
        ASSERT_EQ(index.Find(key), node) << "serial " << node->serial;
    for (const Key& key : absent)
        EXPECT_EQ(index.Find(key), nullptr);
}

TEST(NodeIndex, ASealedIndexHoldsWhatAMapAssignedInTheSameOrderHolds)
{
    for (const Case& c : kCases) {
        // Channel ids, negative ones among them, and ids that differ only in their high bytes.
        CheckAgainstMap<int>(c, [](std::int64_t p) { return static_cast<int>(p % 2 == 0 ? p : -p); },
                             {-7000001, 7000001});
        CheckAgainstMap<int>(c, [](std::int64_t p) { return static_cast<int>((p << 20) | 5); }, {4, 6});
        // Node addresses: high bytes shared, a few above them too.
        CheckAgainstMap<std::uintptr_t>(c,
                                        [](std::int64_t p) {
                                            return (std::uintptr_t{0x7f12} << 32) +
                                                   static_cast<std::uintptr_t>(p) * 176 +
                                                   (p % 5 == 0 ? std::uintptr_t{1} << 56 : 0);
                                        },
                                        {1, ~std::uintptr_t{0}});
        // Device ids as text, of unequal lengths, so that text order is not number order.
        std::vector<std::string> texts;
        for (std::int64_t p : Places(c))
            texts.push_back(std::to_string(p % 3 == 0 ? p : p * 10 + 1));
        std::size_t next = 0;
        CheckAgainstMap<std::string_view>(c, [&](std::int64_t) { return std::string_view(texts[next++]); },
                                          {"", "x", "-1"});
    }
}

TEST(NodeIndex, OfRepeatedKeysTheOneAddedLastStays)
{
    Node first, second, third, other;
    CNodeIndex<int, Node> numbers;
    CNodeIndex<std::string_view, Node> texts;
    // Out of order, so that the repeats have to be sorted past other keys.
    for (auto [key, node] : {std::pair{9, &first}, {3, &other}, {9, &second}, {1, &other}, {9, &third}}) {
        numbers.Add(key, node);
        texts.Add(key == 9 ? "nine" : key == 3 ? "three" : "one", node);
    }
    numbers.Seal();
    texts.Seal();
    EXPECT_EQ(numbers.Find(9), &third);
    EXPECT_EQ(texts.Find("nine"), &third);
    EXPECT_EQ(std::distance(numbers.begin(), numbers.end()), 3);
    EXPECT_EQ(std::distance(texts.begin(), texts.end()), 3);
}

}  // namespace
