// The cells of a source: kept by key in ascending order, in the entry while few, on the heap
// beyond, with nothing lost or reordered on the way.

#include "alarm/centre/AlarmCentreRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<int> Keys(const tagSourceCells& cells)
{
    std::vector<int> keys;
    for (const auto& [key, cell] : cells)
        keys.push_back(key);
    return keys;
}

TEST(SourceCells, KeepEveryCellByKeyInOrderAsTheyGrow)
{
    std::vector<int> idms;
    for (int code : kIDmsAlarmCodes)
        idms.push_back(code + 6);
    const std::vector<int> idmsInOrder = idms;
    std::reverse(idms.begin(), idms.end());
    const struct {
        const char* name;
        std::vector<int> order;  // the keys in the order they are made
    } cases[] = {
        {"a channel", {kCellKeyMotion, kCellKeyCover, kCellKeyLoss}},
        {"a channel in key order", {kCellKeyMotion, kCellKeyLoss, kCellKeyCover}},
        {"a camera in key order", {kCellKeyOwner, kCellKeyMotion, kCellKeyLoss, kCellKeyCover, kCellKeyExternal}},
        {"a camera with an input", {kCellKeyOwner, kCellKeyMotion, kCellKeyCover, kCellKeyLoss, kCellKeyExternal}},
        {"made backwards", {kCellKeyZone, kCellKeyExternal, kCellKeyCover, kCellKeyLoss, kCellKeyMotion}},
        {"an iDms channel, backwards", idms},
        {"an iDms channel in key order", idmsInOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tagSourceCells cells;
        std::vector<int> made;
        for (int key : c.order) {
            cells[key].alarmCode = 1000 + key;
            made.push_back(key);
            std::vector<int> sorted = made;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(Keys(cells), sorted) << "after key " << key;
            for (int earlier : made) {
                const auto found = cells.find(earlier);
                ASSERT_NE(found, cells.end()) << earlier;
                EXPECT_EQ(found->second.alarmCode, 1000 + earlier) << "key " << earlier << " after key " << key;
            }
        }
        EXPECT_EQ(cells.size(), c.order.size());
        EXPECT_EQ(cells.find(-1), cells.end());
        EXPECT_EQ(cells.find(999), cells.end());
        // Asking again for a cell it has, the first or the last, neither adds one nor clears it.
        for (int key : {c.order.front(), c.order.back()}) {
            cells[key].armState = 1;
            EXPECT_EQ(cells.size(), c.order.size());
            EXPECT_EQ(cells.find(key)->second.alarmCode, 1000 + key);
        }

        // A copy is a source of its own.
        tagSourceCells copy = cells;
        copy[c.order.back()].alarmCode = 7;
        copy[-5].alarmCode = 7;
        EXPECT_EQ(cells.find(c.order.back())->second.alarmCode, 1000 + c.order.back());
        EXPECT_EQ(cells.find(-5), cells.end());
        EXPECT_EQ(copy.size(), cells.size() + 1);
        EXPECT_EQ(copy.begin()->first, -5);

        // A move takes the cells along; what is moved from is left without any, and takes new ones.
        tagSourceCells moved = std::move(copy);
        EXPECT_EQ(moved.size(), cells.size() + 1);
        EXPECT_EQ(moved.find(c.order.back())->second.alarmCode, 7);
        EXPECT_EQ(copy.size(), 0u);  // NOLINT(bugprone-use-after-move)
        copy[kCellKeyMotion].alarmCode = 3;
        EXPECT_EQ(Keys(copy), std::vector<int>{kCellKeyMotion});
        EXPECT_EQ(Keys(moved).size(), cells.size() + 1);
    }
}

// An assignment replaces whatever cells it meets, in place or on the heap, and leaves its source
// as it was; the heap blocks it replaces are freed (the leak checker of the sanitizer build).
TEST(SourceCells, AnAssignmentReplacesTheCellsItMeets)
{
    auto made = [](int count, int code) {
        tagSourceCells cells;
        for (int key = 0; key < count; ++key)
            cells[key].alarmCode = static_cast<std::int16_t>(code + key);
        return cells;
    };
    auto codes = [](const tagSourceCells& cells) {
        std::vector<int> out;
        for (const auto& [key, cell] : cells)
            out.push_back(cell.alarmCode);
        return out;
    };
    const int sizes[] = {0, 1, 3, 4, 25};
    for (int from : sizes)
        for (int to : sizes) {
            SCOPED_TRACE(testing::Message() << from << " cells over " << to);
            const tagSourceCells source = made(from, 100);
            tagSourceCells copied = made(to, 500);
            copied = source;
            EXPECT_EQ(codes(copied), codes(source));
            EXPECT_EQ(codes(source), codes(made(from, 100)));
            tagSourceCells moved = made(to, 500);
            tagSourceCells taken = made(from, 100);
            moved = std::move(taken);
            EXPECT_EQ(codes(moved), codes(source));
            EXPECT_TRUE(taken.empty());  // NOLINT(bugprone-use-after-move)
            // Each keeps its own cells afterwards.
            copied[-1].alarmCode = 1;
            moved[-1].alarmCode = 2;
            EXPECT_EQ(source.find(-1), source.end());
            EXPECT_EQ(copied.find(-1)->second.alarmCode, 1);
            EXPECT_EQ(moved.find(-1)->second.alarmCode, 2);
        }
    tagSourceCells self = made(25, 100);
    const tagSourceCells& alias = self;
    self = alias;
    EXPECT_EQ(codes(self), codes(made(25, 100)));
}

}  // namespace
