/*
 * Pins down how LocalSettings is turned into the fixed-layout tagLocalConfig record and back, in
 * memory and through the SQLite calls. Fixture() supplies one filled set of settings, and the byte
 * helpers build the expected image or expose a record's raw bytes. Most comparisons run over those
 * raw bytes, so an offset that moves or a byte left unwritten shows up. The later tests feed a
 * built record to LoadLocalConfig and check what comes back.
 */
#include "users/LocalConfig.h"

#include "LocalSetTestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using RecordBytes = std::array<unsigned char, sizeof(tagLocalConfig)>;

// Writes the low byte first whatever the machine's byte order: 800 is 0x320, so offset 2200 gets
// 20 03 00 00. The cast to unsigned keeps the shift well defined for negative values.
void Put32(RecordBytes& bytes, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// Copies no terminator, so the target bytes must already be zero.
void PutText(RecordBytes& bytes, std::size_t offset, const char* text)
{
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

LocalSettings Fixture()
{
    LocalSettings s;
    s.startSplitCount = L"16";
    s.treeLevel = L"3";
    s.monitors[0] = 1;
    s.monitors[1] = 2;
    s.monitors[2] = 0;
    s.monitors[3] = 1;
    s.autoTaskIndex = 7;
    s.autoTaskName = L"Lobby";
    s.startFullScreen = L"1";
    s.readOnly = L"1";
    s.recordPath = L"/data/rec";
    s.picturePath = L"/data/pic";
    s.talkPath = L"/data/talk";
    s.downloadPath = L"/data/down";
    s.recordMinutes = L"30";
    s.talkRecord = L"1";
    s.windowToolbar = L"0";
    s.mapDeviceNames = L"1";
    s.mapFullShow = L"1";
    s.logCount = 800;
    s.transportMode = L"1";
    s.playbackBeforeMinutes = 5;
    s.timeInterval = 12;
    s.timeBound = 3;
    const int switches[5] = {1, 0, 1, 0, 1};
    std::memcpy(s.stateSwitches, switches, sizeof switches);
    s.osdPosition = 4;
    s.osdTextSize = 2;
    s.osdDisabled = 1;
    s.osdBkColor = RGB(50, 50, 50);
    s.osdTextColor = RGB(255, 255, 255);
    const int serial[5] = {3, 19200, 2, 7, 1};
    std::memcpy(s.serial, serial, sizeof serial);
    return s;
}

// Takes the whole object, padding included, so unused bytes take part in the comparisons too.
RecordBytes BytesOf(const tagLocalConfig& record)
{
    RecordBytes bytes;
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

}  // namespace

// The offsets are literal so that a change to the struct's layout fails here. The distances
// between them show the room each text has: 64 bytes for the task name (60 to 124), 512 for each
// folder and 256 for each colour.
TEST(LocalConfigRecord, BuiltByteForByteWithUnusedBytesZero)
{
    RecordBytes expected{};
    PutText(expected, 0, "16");
    Put32(expected, 36, 3);
    Put32(expected, 40, 1);
    Put32(expected, 44, 2);
    Put32(expected, 48, 0);
    Put32(expected, 52, 1);
    Put32(expected, 56, 7);
    PutText(expected, 60, "Lobby");
    Put32(expected, 124, 1);
    Put32(expected, 128, 1);
    PutText(expected, 132, "/data/rec");
    PutText(expected, 644, "/data/pic");
    PutText(expected, 1156, "/data/talk");
    PutText(expected, 1668, "/data/down");
    Put32(expected, 2180, 30);
    Put32(expected, 2184, 1);
    Put32(expected, 2188, 0);
    Put32(expected, 2192, 1);
    Put32(expected, 2196, 1);
    Put32(expected, 2200, 800);
    Put32(expected, 2204, 1);
    Put32(expected, 2208, 5);
    Put32(expected, 2212, 12);
    Put32(expected, 2216, 3);
    Put32(expected, 2220, 1);
    // The switches occupy 2220 to 2236 in steps of 4. The two that are 0, at 2224 and 2232, are
    // covered by the zero fill of the array.
    Put32(expected, 2228, 1);
    Put32(expected, 2236, 1);
    Put32(expected, 2244, 4);
    Put32(expected, 2248, 2);
    Put32(expected, 2252, 1);
    // RGB(50, 50, 50) is stored as hexadecimal text, and 50 is 0x32.
    PutText(expected, 2256, "323232");
    PutText(expected, 2512, "ffffff");
    Put32(expected, 2768, 3);
    Put32(expected, 2772, 19200);
    Put32(expected, 2776, 2);
    Put32(expected, 2780, 7);
    Put32(expected, 2784, 1);

    tagLocalConfig record;
    // The fill makes a byte that the builder skips differ from the expected zero.
    std::memset(&record, 0xCC, sizeof record);
    BuildLocalConfigRecord(Fixture(), record);
    const RecordBytes built = BytesOf(record);
    for (std::size_t offset = 0; offset < built.size(); ++offset)
        ASSERT_EQ(built[offset], expected[offset]) << "offset " << offset;
}

// The task name keeps 63 of its 300 characters plus the terminator. The next value after
// startScreen begins at byte 36, so at most 35 bytes of text fit: the 34 ones do, but the two
// bytes of the last character would make 36, and it is dropped whole. RGB(1, 1, 1) becomes "10101"
// because the text has no leading zero.
TEST(LocalConfigRecord, TextsAreCutAtTheirFieldOnACharacterBoundary)
{
    LocalSettings s = Fixture();
    s.autoTaskName = CString(std::wstring(300, L'x').c_str());
    // 62 bytes of ASCII, then a two-byte character that no longer fits in 63.
    s.startSplitCount = CString((std::wstring(34, L'1') + L"\x00E9").c_str());
    s.osdBkColor = RGB(1, 1, 1);
    tagLocalConfig record;
    BuildLocalConfigRecord(s, record);
    EXPECT_EQ(std::strlen(record.autoTaskName), 63u);
    EXPECT_EQ(std::string(record.startScreen), std::string(34, '1'));
    EXPECT_STREQ(record.osdBkColor, "10101");
    // The switches of the record are 0 or 1 whatever check state the values hold.
    s.stateSwitches[1] = 2;
    BuildLocalConfigRecord(s, record);
    EXPECT_EQ(record.stateSwitches[1], 1);
}

// Rebuilding the record from the loaded values compares every stored field at once. A value that
// the builder left out would be missing from both records and still match, which the direct checks
// guard against for three fields.
TEST(LocalConfigRecord, LoadingTheBuiltRecordGivesTheValuesBack)
{
    LocalSetTestHost host;
    tagLocalConfig record;
    BuildLocalConfigRecord(Fixture(), record);
    LocalSettings loaded;
    LoadLocalConfig(host.Folder(), &record, loaded);
    tagLocalConfig again;
    BuildLocalConfigRecord(loaded, again);
    EXPECT_EQ(BytesOf(record), BytesOf(again));
    EXPECT_EQ(loaded.autoTaskName, L"Lobby");
    EXPECT_EQ(loaded.osdBkColor, RGB(50, 50, 50));
    EXPECT_EQ(loaded.mapFullShow, L"1");
}

TEST(LocalConfigRecord, StoredRecordComesBackAfterReopeningTheDatabase)
{
    LocalSetTestHost host;
    ASSERT_TRUE(host.OpenDatabase());
    tagLocalConfig record;
    BuildLocalConfigRecord(Fixture(), record);
    ASSERT_EQ(vela_SQLite_AddLocalConfigData(host.database, &record), 0);
    vela_SQLite_DisConnect(host.database);
    // The host disconnects a handle that is not null, so it must be cleared after closing it here.
    host.database = nullptr;
    // This runs the table creation again on the same file, which must leave the stored row in
    // place.
    ASSERT_TRUE(host.OpenDatabase());
    tagLocalConfig read;
    ASSERT_EQ(vela_SQLite_SelectLocalConfigData(host.database, &read), 1);
    EXPECT_EQ(BytesOf(read), BytesOf(record));
    LocalSettings loaded;
    LoadLocalConfig(host.Folder(), &read, loaded);
    EXPECT_EQ(loaded.recordPath, L"/data/rec");
    EXPECT_EQ(loaded.serial[1], 19200);
}
