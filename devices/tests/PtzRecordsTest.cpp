/*
 * Pins the byte layout of the command records and the rules for preset entries, combo texts,
 * channel keys and file names. The record tests build a LogicCommand through a Make function and
 * pass it to ExpectRecord, which compares the listed fields and requires zeros elsewhere. The
 * other tests mostly work in both directions: entries are parsed and written again, and keys are
 * made and looked up. A changed offset, code or limit therefore shows up here as a failure.
 */
#include "devices/PtzRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "corvex/LogicCodes.h"

namespace {

// A field of the record as bytes: offset, width and the little-endian value it must hold.
struct Field {
    std::size_t offset;
    // Either 4 or 8; the value is copied into a 64-bit integer, so a larger width would overrun
    // it.
    std::size_t width;
    std::int64_t value;
};

// Every byte of the record is either in one of the fields with its value, in the device id, in the
// given text at +304, or zero.
void ExpectRecord(const LogicCommand& record, const std::vector<Field>& fields, const std::string& deviceId,
                  const std::string& text = {})
{
    // Going through raw bytes instead of members also exposes padding and members that no case
    // mentions.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::vector<bool> covered(sizeof(LogicCommand), false);
    for (const Field& field : fields) {
        std::int64_t value = 0;
        std::memcpy(&value, bytes + field.offset, field.width);
        // A four-byte copy fills only the low half, so -4 would read as 4294967292 without this
        // sign extension.
        if (field.width == 4)
            value = static_cast<std::int32_t>(value);
        EXPECT_EQ(value, field.value) << "at +" << field.offset;
        for (std::size_t i = 0; i < field.width; ++i)
            covered[field.offset + i] = true;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 48)), deviceId);
    // The bound is inclusive so that the terminating zero counts as covered too. With an empty
    // text, the same loop form below covers just the byte at +304.
    for (std::size_t i = 0; i <= deviceId.size(); ++i)
        covered[48 + i] = true;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 304)), text);
    for (std::size_t i = 0; i <= text.size(); ++i)
        covered[304 + i] = true;
    for (std::size_t i = 0; i < sizeof(LogicCommand); ++i)
        if (!covered[i]) {
            // Fields that should be zero can be left out of a case's list, because this sweep
            // checks them: channel 0 at +12, for example. ASSERT leaves the helper at the first
            // stray byte, which avoids a flood of messages.
            ASSERT_EQ(bytes[i], 0) << "stray byte at +" << i;
        }
}

}  // namespace

TEST(PtzRecords, CommandRecordsCarryTheirFieldsAndNothingElse)
{
    // In the lens cases the fourth argument lands at +8, while +32 comes from the lens code: 2 for
    // focus, 3 for iris and 0 for an unknown one. For outputs, the last argument reaches +40 only
    // for AUX; OpenLight passes 2 as well, yet +40 must stay zero. A position record puts its last
    // three arguments at +32, +40 and +8, in that order.
    const struct {
        const char* name;
        LogicCommand record;
        std::vector<Field> fields;
        std::string text;
    } cases[] = {
        {"Up at speed 5", MakePtzMoveRecord("1001", 2, PTZ_UP, 5), {{0, 4, 601}, {8, 4, 1}, {12, 4, 2}, {32, 8, 5}}},
        {"Rightdown at speed 3", MakePtzMoveRecord("1001", 0, PTZ_RIGHT_DOWN, 3), {{0, 4, 601}, {8, 4, 8}, {32, 8, 3}}},
        {"on-picture value is sign-extended", MakePtzMoveRecord("1001", 0, PTZ_LEFT, -7),
         {{0, 4, 601}, {8, 4, 3}, {32, 8, -7}}},
        {"Reducefocus", MakePtzLensRecord("1001", 1, PTZ_FOCUS_REDUCE, 2, 4),
         {{0, 4, 602}, {8, 4, 2}, {12, 4, 1}, {32, 8, 2}, {40, 8, 4}}},
        {"Addaperture", MakePtzLensRecord("1001", 1, PTZ_IRIS_ADD, 1, 5),
         {{0, 4, 602}, {8, 4, 1}, {12, 4, 1}, {32, 8, 3}, {40, 8, 5}}},
        {"unknown lens code", MakePtzLensRecord("1001", 1, 99, 1, 5), {{0, 4, 602}, {8, 4, 1}, {12, 4, 1}, {40, 8, 5}}},
        {"CloseAUX2", MakeSwitchOutputRecord("1001", 3, false, OUTPUT_AUX, 2),
         {{0, 4, 608}, {12, 4, 3}, {32, 8, 4}, {40, 8, 2}}},
        {"OpenLight", MakeSwitchOutputRecord("1001", 3, true, OUTPUT_LIGHT, 2),
         {{0, 4, 608}, {8, 4, 1}, {12, 4, 3}, {32, 8, 1}}},
        {"zero-width rectangle", MakePtzPositionRecord("1001", 0, 0, 0, 0), {{0, 4, 607}}},
        {"centred rectangle", MakePtzPositionRecord("1001", 0, -4096, 8192, -4),
         {{0, 4, 607}, {8, 4, -4}, {32, 8, -4096}, {40, 8, 8192}}},
        {"call 5  Gate", MakePresetRecord("1001", 1, PRESET_CALL, 5, "Gate"), {{0, 4, 603}, {8, 4, 1}, {12, 4, 1}, {32, 8, 5}}, "Gate"},
        {"delete 12  Door", MakePresetRecord("1001", 1, PRESET_DELETE, 12, "Door"), {{0, 4, 603}, {8, 4, 3}, {12, 4, 1}, {32, 8, 12}}, "Door"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRecord(c.record, c.fields, "1001", c.text);
    }
}

TEST(PtzRecords, DeviceIdsAreCutTo31Characters)
{
    const std::string longId(300, 'D');
    const LogicCommand record = MakePtzMoveRecord(longId, 0, PTZ_UP, 5);
    // The stored id ends at its first zero, so 300 characters must come back as exactly 31.
    EXPECT_EQ(std::string(record.deviceId), std::string(31, 'D'));
}

TEST(PtzRecords, TheKeypadsThirtyKeysSendTheirCodes)
{
    // Codes are not unique: 14 appears at indexes 16, 21 and 29, and 15 at 11, 17 and 24. A key
    // therefore cannot be found from its code alone, and the order of the table matters.
    const int expected[30] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 32, 15, 10, 11, 12, 13, 14, 15, 20, 22, 18, 14, 23, 21, 15, 17, 19, 16, 24, 14};
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(kRemoteKeys[i].skinName);
        EXPECT_EQ(kRemoteKeys[i].id, 1065 + i);
        EXPECT_EQ(kRemoteKeys[i].keyCode, expected[i]);
        if (i == 0)
            continue;
        // The record has the layout of a preset call, 603 with 1 at +8, and carries the key code
        // where the preset number would be. The text is always "111".
        ExpectRecord(MakeRemoteKeyRecord("1001", 2, kRemoteKeys[i].keyCode),
                     {{0, 4, 603}, {8, 4, 1}, {12, 4, 2}, {32, 8, expected[i]}}, "1001", "111");
    }
}

TEST(PtzRecords, PresetRecordsKeepWholeEntriesNumberedOneTo128)
{
    std::string bytes;
    // Builds one raw entry. The zeroed struct terminates short names, while a 32-character name
    // fills the array and leaves no terminator. The high argument overwrites the number's second
    // byte, so 5 with 0x7F would read as 32517 if all four bytes counted.
    auto add = [&](int number, const std::string& name, unsigned char high = 0) {
        tagPresetEntry entry{};
        std::memcpy(&entry, &number, 4);
        reinterpret_cast<unsigned char*>(&entry)[1] = high;
        std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof(entry.name)));
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof(entry));
    };
    add(12, "Door");
    add(5, "Gate", 0x7F);                 // only the first byte is the number
    add(0, "zero");                       // no such preset
    add(129, "too high");
    add(128, std::string(32, 'N'));       // unterminated: cut to 31
    add(5, "Gate again");                 // the later entry wins
    bytes += std::string(1, '\x07');      // a torn record at the end
    const auto presets = ReadPresetRecords(bytes.data(), bytes.size());
    // Of the six whole entries, 0 and 129 are out of range and the two numbered 5 become one,
    // leaving 5, 12 and 128.
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(PresetName(presets.at(5)), "Gate again");
    EXPECT_EQ(PresetName(presets.at(12)), "Door");
    EXPECT_EQ(PresetName(presets.at(128)), std::string(31, 'N'));
    EXPECT_EQ(presets.at(5).number, 5) << "the next three bytes are written as zeros";

    const std::string written = PresetRecordsBytes(presets);
    ASSERT_EQ(written.size(), 3 * sizeof(tagPresetEntry));
    EXPECT_EQ(ReadPresetRecords(written.data(), written.size()).size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(written[0]), 5) << "ascending by number";

    // A 73-byte file gives its two whole records; garbage gives what parses as entries, never more.
    std::string file73 = written.substr(0, 72) + "x";
    EXPECT_EQ(ReadPresetRecords(file73.data(), file73.size()).size(), 2u);
    // Each of the 200 entries starts with 255, which is above 128, so none is kept.
    std::string garbage(36 * 200, '\xFF');
    EXPECT_TRUE(ReadPresetRecords(garbage.data(), garbage.size()).empty());
    EXPECT_TRUE(ReadPresetRecords(nullptr, 36).empty());
}

TEST(PtzRecords, ComboTextsGiveTheWholeNumberAndTheName)
{
    // Two spaces separate number and name. A number alone is valid and gives an empty name, but a
    // text without a leading number fails.
    const struct {
        const wchar_t* text;
        bool parses;
        int number;
        const wchar_t* name;
    } cases[] = {
        {L"5  Gate", true, 5, L"Gate"},   {L"12  Door", true, 12, L"Door"},   {L"128  Roof west", true, 128, L"Roof west"},
        {L"7", true, 7, L""},             {L"Gate", false, 0, L""},           {L"", false, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int number = -1;
        CString name;
        EXPECT_EQ(ParsePresetComboText(c.text, number, name), c.parses);
        // After a failed parse nothing is promised about number and name, so callers should go by
        // the return value.
        if (c.parses) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(name, CString(c.name));
        }
    }
    EXPECT_EQ(PresetComboText(12, L"Door"), CString(L"12  Door"));
}

TEST(PtzRecords, ChannelKeysNeverCollide)
{
    // Built as "%s%d" and read with atoi these pairs met: ("1", 10) and ("11", 0) were both 111,
    // every id starting with a letter was 0.
    const std::pair<const char*, int> pairs[] = {{"1", 10}, {"11", 0}, {"CAM-A", 0}, {"CAM-B", 0},
                                                 {"99999999999999999999", 3}, {"1", 0}};
    // Six different pairs must leave six keys in the set; a collision would make it smaller. The
    // 20-digit id does not fit an int, so it also rules out keys based on the id's numeric value.
    std::set<int> keys;
    for (const auto& [id, channel] : pairs) {
        const int key = MakeChannelKey(id, channel);
        EXPECT_GT(key, 0);
        keys.insert(key);
        EXPECT_EQ(MakeChannelKey(id, channel), key) << "the same pair keeps its key";
        std::string foundId;
        int foundChannel = -1;
        ASSERT_TRUE(FindChannelOfKey(key, foundId, foundChannel));
        EXPECT_EQ(foundId, id);
        EXPECT_EQ(foundChannel, channel);
    }
    EXPECT_EQ(keys.size(), std::size(pairs));
    std::string id;
    int channel = 0;
    EXPECT_FALSE(FindChannelOfKey(-1, id, channel));
    // Neither -1 nor 1073741824 was handed out above, so the lookup must report failure instead of
    // inventing a channel.
    EXPECT_FALSE(FindChannelOfKey(1 << 30, id, channel));
}

TEST(PtzRecords, FileNamesStayInsidePtz)
{
    EXPECT_EQ(PtzFilePath(L"/opt/ovs/", L"admin", L"192.0.2.7", "1001", 2, L".Preset"),
              CString(L"/opt/ovs/Ptz\\admin_192.0.2.7_1001_2.Preset"));
    const CString escaped = PtzFilePath(L"/opt/ovs/", L"..\\x", L"a/b", "..", 0, L".Cruise");
    EXPECT_EQ(escaped.Find(L"..\\"), -1);
    // The search starts at 9 because "/opt/ovs/" fills indexes 0 to 8 with its own slashes. From
    // there on, the slash in "a/b" must have been replaced.
    EXPECT_EQ(escaped.Find(L'/', 9), -1) << "no separator after the folder";
    // 13 characters are the 9 of the folder plus the 4 of "Ptz\", so the prefix must survive
    // unchanged.
    EXPECT_TRUE(escaped.Left(13) == CString(L"/opt/ovs/Ptz\\"));
}
