/*
 * Checks the map's lookups and its picture requests with fixed inputs and exact answers. The alarm
 * table needs no site; the other tests use the fixture's dialog without showing it and call its
 * methods directly. They compare tips, device kinds and the requests recorded in the host, and two
 * of them change cache records or the clock to reach edge cases.
 */
#include "MapSite.h"

namespace {

TEST(AlarmTypeToKind, MapsTheEnginesAlarmTypesToAlarmKinds)
{
    // The larger types form runs with a constant offset, tested at their ends: 7 + 93 = 100 and 15
    // + 93 = 108, then 16 + 184 = 200 and 27 + 184 = 211. Types without a kind, including zero,
    // negatives and 32, give -1.
    const std::pair<int, int> cases[] = {{1, 1},    {2, 4},    {3, 3},    {4, 2},    {5, -1},   {6, -1},
                                         {0, -1},   {-3, -1},  {7, 100},  {15, 108}, {16, 200}, {27, 211},
                                         {28, 300}, {29, 301}, {30, 400}, {31, 401}, {32, -1}};
    for (const auto& [type, kind] : cases)
        EXPECT_EQ(AlarmTypeToKind(type), kind) << type;
}

TEST_F(MapSite, ToolTipsAndDeviceKindsAnswerFromTheOrganisation)
{
    char buffer[1024];
    const struct {
        const char* key;
        long type;
        long index;
        const char* text;
    } cases[] = {
        {"100101", 5, 100101,
         "Device Channel:Reception\r\nDevice Name:Lobby DVR\r\nIP:192.0.2.11\r\nDevice Type:DVR\r\n"},
        {"100300", 5, 100300, "Device Name:Gate camera\r\nIP:192.0.2.21\r\nDevice Type:IPC\r\n"},
        {"IN-1001-0", 6, 1,
         "Device Channel:Front door contact\r\nDevice Name:Lobby DVR\r\nIP:192.0.2.11\r\nDevice Type:DVR\r\n"},
        {"1001", 1, 100102, "Lift hall"},
        {"1001", 3, 0, "192.0.2.11"},
        {"no-such", 5, 1, ""},
        {"9999", 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Filling with 'x' shows that an unknown key still writes an empty string: without a zero
        // at the start, the comparison with "" would fail.
        std::memset(buffer, 'x', sizeof buffer);
        dialog->GetObjectTip(c.key, c.type, c.index, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
    }
    // A small buffer gets what fits, terminated inside it.
    char small[12];
    std::memset(small, 'x', sizeof small);
    // The size passed is 8 although the array has 12, which leaves room to see an overrun: seven
    // letters and the zero fit, and byte 8 must stay 'x'.
    dialog->GetObjectTip("100101", 5, 100101, small, 8);
    EXPECT_STREQ(small, "Device ");
    EXPECT_EQ(small[8], 'x');

    // The start value is none of the expected kinds, so a call that sets nothing is noticed.
    long kind = -5;
    dialog->OnQueryDeviceKind("1003", &kind);
    EXPECT_EQ(kind, 2);
    dialog->OnQueryDeviceKind("1001", &kind);
    EXPECT_EQ(kind, 1);
    dialog->OnQueryDeviceKind("no-such", &kind);
    EXPECT_EQ(kind, 1);
}

// A library's record may fill a name's 32 bytes with no zero: the tip stops at the field's end.
TEST_F(MapSite, ToolTipsOfNamesThatFillTheirFieldStopAtTheFieldsEnd)
{
    CFLDevice* gate = cache.FindDevice("1003");
    CFLDevice* lobby = cache.FindDevice("1001");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(lobby, nullptr);
    CFLChannel* lift = cache.FindChannelById(100102);
    ASSERT_NE(lift, nullptr);
    for (char* name : {gate->name, lift->name})
        std::memset(name, 'N', 32);
    // If a read ran past the name into this field, "beyond" would turn up in the tip.
    CopyFixedText(gate->description, "beyond");
    const std::string full(32, 'N');
    char buffer[1024];
    dialog->GetObjectTip("100300", 5, 100300, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Device Name:" + full + "\r\nIP:192.0.2.21\r\nDevice Type:IPC\r\n");
    dialog->GetObjectTip("1001", 1, 100102, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), full.substr(0, 31)) << "a channel's tip takes 31 bytes";
}

TEST_F(MapSite, PictureNamesThatLeaveThePictureFolderAreNeverRequested)
{
    // The total of posted records is compared, so a request under another code would be noticed
    // too. The names try a parent folder, a subfolder and a backslash, through both ways of
    // asking.
    const std::size_t before = host.posted.size();
    dialog->RequestMapPicture(40, "http://a/", "../../evil.png");
    dialog->RequestMapPicture(41, "http://a/", "sub/evil.png");
    dialog->OnMapPictureNeeded(42, "..\\evil.png", 4);
    EXPECT_EQ(host.posted.size(), before);
    // An answer nobody asked for changes nothing; a document without data writes nothing.
    LogicCommand stray = SiteFixture::Command(LOGIC_CMD_MAP_PICTURE);
    stray.kind = 77;
    dialog->OnLogicMessage(stray);
    EXPECT_EQ(dialog->SaveDownloadedMapXml(nullptr, 10), -1);
    EXPECT_EQ(dialog->SaveDownloadedMapXml("x", 0), -1);
    // A request without an answer is forgotten after a minute, so the map can ask again.
    dialog->RequestMapPicture(43, "http://a/", "absent.png");
    dialog->RequestMapPicture(43, "http://a/", "absent.png");
    EXPECT_EQ(PostedOf(LOGIC_CMD_MAP_PICTURE, 43), 1);
    // Moves the clock 61 seconds on without a Dispatch, so no answer is handled in between and the
    // request has merely grown too old.
    PlatformClock::Advance(61000);
    dialog->RequestMapPicture(43, "http://a/", "absent.png");
    EXPECT_EQ(PostedOf(LOGIC_CMD_MAP_PICTURE, 43), 2);
}

}  // namespace
