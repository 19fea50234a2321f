/*
 * Builds raw alarm data blocks byte by byte and checks how FillIDmsAlarmRecord turns them into a
 * record with bounded texts and at most five items. Its return value is the number of entries that
 * found no room. A second pair of tests takes records through SerializeIDmsRecords and
 * ParseIDmsRecordFile, where damaged counts and short files must still give usable records.
 */
#include "alarm/centre/IDmsRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A data block built as the library lays it out.
class Block {
public:
    // The zero fill matters: groups and entries a test leaves alone read as empty, and a short
    // text is ended by the zeros behind it.
    Block() : bytes(kIDmsAlarmDataSize, '\0') {}
    void Int(std::size_t at, std::int32_t value) { std::memcpy(bytes.data() + at, &value, sizeof value); }
    void Head(int group, std::int32_t h0, std::int32_t h1, std::int32_t h2, std::int32_t h3)
    {
        const std::size_t at = kIDmsGroupOffset + group * kIDmsGroupSize;
        Int(at, h0), Int(at + 4, h1), Int(at + 8, h2), Int(at + 12, h3);
    }
    // Gives an offset into the block, not a pointer. Callers add the field's place within the
    // entry: code at 0, value at 4, texts at 8, 81, 114 and 370, flag at 44.
    std::size_t Entry(int group, int entry) const
    {
        return kIDmsGroupOffset + group * kIDmsGroupSize + kIDmsEntryOffset + entry * kIDmsEntrySize;
    }
    // Copies no terminator and checks no bounds, so the caller must keep the text inside the
    // block.
    void Text(std::size_t at, const std::string& text) { std::memcpy(bytes.data() + at, text.data(), text.size()); }
    std::vector<char> bytes;
};

TEST(IDmsRecords, ABlockGivesItsHeadsInTheRecordsOrderAndItsEntriesAsItems)
{
    Block block;
    block.Int(4, 77);               // value A
    block.Int(12, 55);              // value B
    block.Head(1, 10, 11, 12, 13);  // group 0 is empty and skipped
    const int codes[] = {101, 101, 105};
    for (int e = 0; e < 3; ++e) {
        // Places 0, 1 and 3 are written. The gap must be passed over rather than end the group,
        // and the repeated code 101 must stay as two items.
        const std::size_t at = block.Entry(1, e + (e == 2 ? 1 : 0));  // entry 2 is empty
        block.Int(at, codes[e]);
        block.Int(at + 4, 123456);
        block.bytes[at + 44] = 1;
        block.Text(at + 8, "card");
        block.Text(at + 81, "Alice Chen");
        block.Text(at + 114, "Back door reader");
        block.Text(at + 370, "picture.jpg");
    }
    tagIDmsAlarmRecord record;
    EXPECT_EQ(FillIDmsAlarmRecord(record, "IDMS-01", 1, 100, 1700000000, block.bytes.data(), block.bytes.size()), 0);
    EXPECT_EQ(record.headCount, 1);
    // The heads went in as 10, 11, 12, 13 and come out reordered as 12, 10, 13, 11.
    EXPECT_EQ(std::vector<int>(record.heads[0], record.heads[0] + 4), (std::vector<int>{12, 10, 13, 11}))
        << "h2, h0, h3, h1";
    EXPECT_EQ(record.itemCount, 3);
    EXPECT_EQ(IDmsItemCodes(record), "101,101,105");
    EXPECT_EQ(record.valueA, 77);
    EXPECT_EQ(record.valueB, 55);
    EXPECT_FLOAT_EQ(record.items[0].value, 123456.0f);
    EXPECT_EQ(record.items[0].flag, 1);
    EXPECT_STREQ(record.items[0].text1, "card");
    EXPECT_STREQ(record.items[0].text2, "Alice Chen");
    EXPECT_STREQ(record.items[0].text2Copy, "Alice Chen");
    // The last two texts change places: text3 comes from offset 370 and text4 from offset 114.
    EXPECT_STREQ(record.items[0].text3, "picture.jpg");
    EXPECT_STREQ(record.items[0].text4, "Back door reader");
    EXPECT_STREQ(record.idmsId, "IDMS-01");
    EXPECT_EQ(record.channel, 1);
    EXPECT_EQ(record.code, 100);
    EXPECT_EQ(record.handled, 0);
    EXPECT_EQ(std::strlen(record.timeText), 19u);
}

TEST(IDmsRecords, TextsAreCutToTheirFieldsAndEntriesPastFiveAreCounted)
{
    Block block;
    for (int g = 0; g < 2; ++g) {
        block.Head(g, 1, 0, 0, 0);
        for (int e = 0; e < 4; ++e) {
            const std::size_t at = block.Entry(g, e);
            // Group 0 gets codes 200 to 203 and group 1 gets 210 to 213, so the fifth and last
            // item kept is 210 and three entries are counted as left over.
            block.Int(at, 200 + g * 10 + e);
            // Every text fills its span without a terminator.
            block.Text(at + 8, std::string(36, 'a'));
            block.Text(at + 81, std::string(33, 'b'));
            block.Text(at + 114, std::string(256, 'd'));
            block.Text(at + 370, std::string(1706, 'c'));
        }
    }
    tagIDmsAlarmRecord record;
    EXPECT_EQ(
        FillIDmsAlarmRecord(record, std::string(40, 'X').c_str(), 0, 100, 0, block.bytes.data(), block.bytes.size()), 3)
        << "eight entries, five kept";
    EXPECT_EQ(record.itemCount, 5);
    EXPECT_EQ(IDmsItemCodes(record), "200,201,202,203,210");
    EXPECT_EQ(record.headCount, 2);
    // 40 characters went in; 31 and the terminator remain.
    EXPECT_EQ(std::strlen(record.idmsId), 31u);
    const tagIDmsAlarmItem& item = record.items[4];
    EXPECT_EQ(std::strlen(item.text1), 30u);
    EXPECT_EQ(std::strlen(item.text2), 31u);
    EXPECT_EQ(std::strlen(item.text2Copy), 31u);
    EXPECT_EQ(std::strlen(item.text3), 63u);
    EXPECT_EQ(std::strlen(item.text4), 254u);
}

TEST(IDmsRecords, AMissingOrMisSizedBlockGivesARecordWithoutItems)
{
    Block block;
    // The block holds a usable head and entry, so the zero counts below can only come from the
    // refused size.
    block.Head(0, 1, 1, 1, 1);
    block.Int(block.Entry(0, 0), 101);
    for (std::size_t size : {std::size_t{0}, kIDmsAlarmDataSize - 1, kIDmsAlarmDataSize + 1}) {
        tagIDmsAlarmRecord record;
        FillIDmsAlarmRecord(record, "IDMS-01", 2, 300, 5, size == 0 ? nullptr : block.bytes.data(), size);
        EXPECT_EQ(record.itemCount, 0) << size;
        EXPECT_EQ(record.headCount, 0) << size;
        EXPECT_EQ(record.channel, 2);
        EXPECT_EQ(record.code, 300);
    }
}

TEST(IDmsRecords, AFileKeepsOnlyTheWholeRecordsItHolds)
{
    tagIDmsAlarmRecord one{}, two{};
    std::strcpy(one.idmsId, "A");
    std::strcpy(two.idmsId, "B");
    const std::string good = SerializeIDmsRecords({&one, &two});
    ASSERT_EQ(good.size(), 4 + 2 * sizeof(tagIDmsAlarmRecord));
    // Cuts the good image to the given size and writes another count over its first four bytes,
    // leaving the records themselves untouched.
    auto withCount = [&](std::int32_t count, std::size_t size) {
        std::string bytes = good.substr(0, size);
        if (bytes.size() >= 4)
            std::memcpy(bytes.data(), &count, sizeof count);
        return bytes;
    };
    // The records returned are the smaller of the count and what the bytes can hold, with a
    // negative count taken as none. The file is whole only if every counted record is there, so a
    // count of 1 before two records gives one record and still counts as whole.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t records;
        bool whole;
    } cases[] = {
        {"whole", good, 2, true},
        {"empty", "", 0, false},
        {"no whole count", good.substr(0, 3), 0, false},
        {"last record partial", good.substr(0, good.size() - 1), 1, false},
        {"count above the records", withCount(3, good.size()), 2, false},
        {"huge count", withCount(0x7FFFFFFF, good.size()), 2, false},
        {"negative count", withCount(-4, good.size()), 0, false},
        {"count below the records", withCount(1, good.size()), 1, true},
    };
    for (const auto& c : cases) {
        // Starts as true so that the parser has to write false itself for a broken file.
        bool whole = true;
        const auto records =
            ParseIDmsRecordFile(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), whole);
        EXPECT_EQ(records.size(), c.records) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
        if (!records.empty()) {
            EXPECT_STREQ(records[0].idmsId, "A") << c.what;
        }
    }
}

TEST(IDmsRecords, RecordsReadBackStayTerminatedAndWithinTheirCounts)
{
    tagIDmsAlarmRecord bad;
    // Fills every text to its last byte, so that no terminator is left in the record. Reading it
    // back must put them in and bring the counts into range: 99 items become 5 and -3 heads become
    // 0.
    std::memset(&bad, 'z', sizeof bad);
    bad.itemCount = 99;
    bad.headCount = -3;
    const std::string bytes = SerializeIDmsRecords({&bad});
    bool whole = false;
    const auto records = ParseIDmsRecordFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), whole);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].itemCount, 5);
    EXPECT_EQ(records[0].headCount, 0);
    EXPECT_EQ(std::strlen(records[0].idmsId), 31u);
    EXPECT_EQ(std::strlen(records[0].timeText), 31u);
    EXPECT_EQ(std::strlen(records[0].items[4].text4), 255u);
}

}  // namespace
