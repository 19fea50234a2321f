#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devices/OrgTreeTarget.h"

namespace {

HTREEITEM IdMapItem(std::uintptr_t n)
{
    return reinterpret_cast<HTREEITEM>(0x10000 + 8 * n);
}

}  // namespace

// Ids that are prefixes of one another, differ only in a last byte or hold UTF-8 of several bytes
// each find their own item, through the table's growth past the room reserved; a later item of an
// id replaces the earlier one and keeps its first place; an id never set finds nothing.
TEST(OrgTreeIdItemMap, EveryIdFindsItsLastItemThroughGrowthAndClear)
{
    for (std::size_t reserved : {std::size_t{0}, std::size_t{3}, std::size_t{6000}}) {
        SCOPED_TRACE(reserved);
        OrgTreeIdItemMap map;
        map.reserve(reserved);
        std::map<std::string, HTREEITEM> expected;
        std::vector<std::string> order;
        auto set = [&](const std::string& id, HTREEITEM item) {
            if (expected.find(id) == expected.end())
                order.push_back(id);
            expected[id] = item;
            map.Set(id, item);
        };
        for (std::uintptr_t n = 0; n < 5000; ++n)
            set(std::to_string(n), IdMapItem(n));
        set("", IdMapItem(9000));
        set("Kamera \xC3\xA4\xE2\x82\xAC", IdMapItem(9001));
        set("Kamera \xC3\xA4\xE2\x82\xAD", IdMapItem(9002));
        // Set again: a refill without a clear.
        for (std::uintptr_t n = 0; n < 5000; n += 7)
            set(std::to_string(n), IdMapItem(20000 + n));

        EXPECT_EQ(map.size(), expected.size());
        for (const auto& [id, item] : expected)
            ASSERT_EQ(map.Find(id), item) << id;
        for (const char* missing : {"5000", "01", "1 ", "Kamera \xC3\xA4", "-1"})
            EXPECT_EQ(map.Find(missing), nullptr) << missing;
        std::vector<std::pair<std::string, HTREEITEM>> walked;
        map.ForEach([&](std::string_view id, HTREEITEM item) { walked.emplace_back(std::string(id), item); });
        ASSERT_EQ(walked.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(walked[i].first, order[i]);
            ASSERT_EQ(walked[i].second, expected[order[i]]);
        }

        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.Find("10"), nullptr);
        map.Set("10", IdMapItem(1));
        EXPECT_EQ(map.Find("10"), IdMapItem(1));
        EXPECT_EQ(map.Find("1"), nullptr);
    }
}
