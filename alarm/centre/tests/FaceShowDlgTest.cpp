// The face-detection view headless: face records as the library sends them, pictures written by
// the test, clicks as the operator makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alarm/centre/FaceShowDlg.h"
#include "automation/Automation.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "res/FaceShowResources.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Stands in for the program around the view. Corvex() hands out whatever the test put in the field
// and is null until SetUp points it at the fake, so a test can take the library away again in
// mid-run.
class RecordingFaceHost : public IFaceShowHost {
public:
    ICorvex* Corvex() override { return corvex; }
    // The "~" marks text that went through translation, so an untranslated caption fails its
    // comparison. An empty key gives a bare "~", which is what an empty tile shows.
    CString Translate(const wchar_t* key) override { return CString(L"~") + key; }
    ICorvex* corvex = nullptr;
};

// A bitmap file of one colour, 24 bits, bottom-up.
void WriteBitmap(const std::filesystem::path& path, int width, int height, std::uint8_t shade)
{
    // Bitmap rows are padded to a multiple of four bytes: 40 pixels take exactly 120, while 41
    // would take 123 rounded up to 124.
    const int row = (width * 3 + 3) & ~3;
    // The shade fills the whole buffer, header included, so the first 54 bytes must be zeroed
    // before the header fields are put in.
    std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(row) * height, shade);
    // Stores the low count bytes of value, lowest first, as the format wants: 54 in four bytes
    // becomes 36 00 00 00 in hexadecimal.
    auto put = [&](std::size_t at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    std::fill(bytes.begin(), bytes.begin() + 54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<std::uint32_t>(bytes.size()), 4);
    // The pixels start after the 14-byte file header and the 40-byte information header.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    // A positive height means the rows are stored from the bottom up.
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds the record that ties the view to one device, channel and detection; faces that differ in
// one of the three are then ignored.
LogicCommand Start(const char* device, int channel, std::int32_t detection)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_FACE_DETECT_START);
    record.channel = channel;
    record.wide40 = static_cast<std::uint32_t>(detection);
    CopyFixedText(record.deviceId, 32, device);
    return record;
}

class FaceView : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        RegisterFaceShowResources();
        // The process number and the test name keep tests that run side by side out of each
        // other's pictures.
        folder =
            std::filesystem::temp_directory_path() / ("face-view-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        host.corvex = &corvex;
        owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                                nullptr);
        // A fatal failure here skips the test body but not TearDown, which therefore checks that
        // the view has a window.
        ASSERT_TRUE(view.Create(CWnd::FromHandle(owner)));
        // Twelve columns of 82 need 984 pixels and two rows need 164. The space above the view is
        // where the enlarged picture appears.
        view.SetWindowPos(nullptr, 12, 400, 1000, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
        // The same source as the defaults of Face(), so a plain Face(n) is accepted.
        view.SetChannel(Start("1001", 2, 0x101));
        ui.Pump();
    }

    void TearDown() override
    {
        if (view.GetSafeHwnd() != nullptr)
            view.DestroyWindow();
        DestroyWindow(owner);
        std::filesystem::remove_all(folder);
    }

    // The n-th face picture (a shade of its own) and its record.
    LogicCommand Face(int n, const char* device = "1001", int channel = 2, std::int32_t detection = 0x101)
    {
        const std::filesystem::path path = folder / ("face" + std::to_string(n) + ".bmp");
        // Calls with the same number share one file. The shade stays distinct while n * 9 fits in
        // a byte, that is up to n = 28.
        if (!std::filesystem::exists(path))
            WriteBitmap(path, 40, 50, static_cast<std::uint8_t>(n * 9));
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_FACE_RESULT);
        record.channel = channel;
        record.part1 = 40;
        record.part2 = 50;
        // Faces are three seconds apart, so a time identifies its face: number 25 gives
        // 1700000075.
        record.word24 = 1700000000 + n * 3;
        record.wide40 = static_cast<std::uint32_t>(detection);
        CopyFixedText(record.deviceId, 32, device);
        CopyFixedText(record.secondText, sizeof record.secondText, path.string().c_str());
        return record;
    }

    // Must build the same name as Face(), widened, because the tests compare it with the path the
    // view keeps for each tile.
    CString Path(int n)
    {
        return CString(Utf8ToWide((folder / ("face" + std::to_string(n) + ".bmp")).string()).c_str());
    }

    POINT TileCentre(int index)
    {
        CRect rect;
        view.tiles[index].GetWindowRect(&rect);
        return rect.CenterPoint();
    }

    void ClickTile(int index)
    {
        // The pointer is moved first so that the tile is hovered when the click arrives, as with a
        // real mouse; the hovered tile is checked too.
        ui.MoveTo(TileCentre(index));
        ui.Click(TileCentre(index));
        ui.Pump();
    }

    std::filesystem::path folder;
    FakeCorvex corvex;
    // Declared before the view, which is constructed with a reference to it and must be destroyed
    // first.
    RecordingFaceHost host;
    HWND owner = nullptr;
    CFaceShowDlg view{host};
    vela::automation::Session ui;
};

TEST_F(FaceView, TwentyFourTilesInTwoRowsAndAHiddenPictureWindow)
{
    CString caption;
    view.GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"~FaceDetect Show")) << "translated";
    // The first and last tile of each row. Tiles are 80 square at a pitch of 82, so tile 23 spans
    // 904 to 984 across and 84 to 164 down.
    for (int i : {0, 11, 12, 23}) {
        CRect rect;
        view.tiles[i].GetWindowRect(&rect);
        view.ScreenToClient(&rect);
        EXPECT_EQ(rect, CRect((i % 12) * 82 + 2, (i / 12) * 82 + 2, (i % 12) * 82 + 82, (i / 12) * 82 + 82)) << i;
        EXPECT_EQ(view.tiles[i].text, CString(L"~"));
        EXPECT_EQ(view.tiles[i].backColor, COLORREF(0x1B1B1B));
        EXPECT_EQ(view.tiles[i].opaque, 1);
    }
    ASSERT_NE(view.pictureWindow.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(view.pictureWindow.IsWindowVisible());
    EXPECT_EQ(view.pictureWindow.GetParent(), &view);
}

TEST_F(FaceView, TheTwentyFifthFacePushesOutTheFirst)
{
    for (int n = 1; n <= 24; ++n)
        view.OnFaceDetected(Face(n));
    ASSERT_EQ(view.faces.size(), 24u);
    EXPECT_EQ(view.shownPaths[0], Path(1));
    EXPECT_EQ(view.shownPaths[23], Path(24));
    view.OnFaceDetected(Face(25));
    ASSERT_EQ(view.faces.size(), 24u);
    // Every path moves down one tile: face 2 comes to tile 0 and face 25 takes the freed last
    // tile.
    EXPECT_EQ(view.shownPaths[0], Path(2));
    EXPECT_EQ(view.shownPaths[22], Path(24));
    EXPECT_EQ(view.shownPaths[23], Path(25));
    EXPECT_EQ(view.faces.back().time, 1700000075);
    EXPECT_EQ(view.faces.back().width, 40);
    EXPECT_EQ(view.tiles[0].pictureShown, 1);

    // A new start empties the strip.
    view.SetChannel(Start("1003", 0, 0x102));
    EXPECT_TRUE(view.faces.empty());
    EXPECT_EQ(view.tiles[0].pictureShown, 0);
    EXPECT_TRUE(view.shownPaths[23].IsEmpty());
    EXPECT_STREQ(view.deviceId, "1003");
    EXPECT_EQ(view.detectionValue, 0x102);
}

TEST_F(FaceView, FacesOfAnotherSourceOrWithABadPictureChangeNothing)
{
    view.OnFaceDetected(Face(1));
    ASSERT_EQ(view.shownPaths[0], Path(1));

    LogicCommand missing = Face(2);
    CopyFixedText(missing.secondText, sizeof missing.secondText, (folder / "gone.bmp").string().c_str());
    LogicCommand notPicture = Face(3);
    std::ofstream(folder / "text.bmp") << "not a picture";
    CopyFixedText(notPicture.secondText, sizeof notPicture.secondText, (folder / "text.bmp").string().c_str());
    LogicCommand huge = Face(4);
    {
        std::ofstream big(folder / "big.bmp", std::ios::binary);
        // Seeking past the end and writing one byte makes a file of just over 9 MB without filling
        // it.
        big.seekp(9 * 1024 * 1024);
        big.put('\0');
    }
    CopyFixedText(huge.secondText, sizeof huge.secondText, (folder / "big.bmp").string().c_str());
    // Pictures that do not load still count as faces; tile 1 keeps its empty look.
    for (const LogicCommand& bad : {missing, notPicture, huge})
        view.OnFaceDetected(bad);
    // The first face plus the three whose pictures failed to load.
    EXPECT_EQ(view.faces.size(), 4u);
    EXPECT_EQ(view.shownPaths[0], Path(1));
    EXPECT_TRUE(view.shownPaths[1].IsEmpty());
    EXPECT_EQ(view.tiles[1].pictureShown, 0);

    // Each record differs from the accepted source in a single field, so each comparison is tested
    // alone.
    const struct {
        const char* name;
        LogicCommand record;
    } ignored[] = {
        {"another device", Face(5, "1002")},
        {"another channel", Face(5, "1001", 3)},
        {"another detection", Face(5, "1001", 2, 0x999)},
    };
    for (const auto& c : ignored) {
        view.OnFaceDetected(c.record);
        EXPECT_EQ(view.faces.size(), 4u) << c.name;
    }
    LogicCommand unterminated = Face(6);
    // Fills the field to its last byte, leaving no terminator to end the path.
    std::memset(unterminated.secondText, 'a', sizeof unterminated.secondText);
    view.OnFaceDetected(unterminated);
    LogicCommand noSize = Face(7);
    noSize.part1 = -40;
    view.OnFaceDetected(noSize);
    LogicCommand tooLarge = Face(8);
    tooLarge.part2 = 100000;
    view.OnFaceDetected(tooLarge);
    EXPECT_EQ(view.faces.size(), 4u) << "a path longer than its field or a face without a sensible size";
}

TEST_F(FaceView, AClickOnAFaceShowsItAboveItsColumnWithItsTime)
{
    // Fourteen faces fill tiles 0 to 13, so tile 13 holds face 14 and tile 20 is still empty.
    for (int n = 1; n <= 14; ++n)
        view.OnFaceDetected(Face(n));
    ClickTile(20);
    EXPECT_FALSE(view.pictureWindow.IsWindowVisible()) << "tile 20 has no face yet";
    EXPECT_EQ(view.hoveredTile, 20);

    ClickTile(13);
    ASSERT_TRUE(view.pictureWindow.IsWindowVisible());
    CRect strip, picture;
    view.GetWindowRect(&strip);
    view.pictureWindow.GetWindowRect(&picture);
    EXPECT_EQ(picture.left, strip.left + 82 + 2) << "over the second column";
    EXPECT_EQ(picture.bottom, strip.top) << "its bottom on the view's top";
    // The picture's own 40 by 50, with 20 more below for the time.
    EXPECT_EQ(picture.Size(), CSize(40, 70));
    EXPECT_EQ(view.pictureWindow.timeText.text, FaceTimeText(1700000000 + 14 * 3));
    // 1700000000 is 22:13:20 in UTC and face 14 comes 42 seconds later. The zone set in SetUp
    // makes this hold on any machine.
    EXPECT_EQ(view.pictureWindow.timeText.text, CString(L"22:14:02"));
    CRect time;
    view.pictureWindow.timeText.GetWindowRect(&time);
    view.pictureWindow.ScreenToClient(&time);
    // The text is 50 wide under a picture of 40, so it starts at (40 - 50) / 2 = -5.
    EXPECT_EQ(time, CRect(-5, 50, 45, 70)) << "centred under a picture narrower than itself";
    EXPECT_EQ(view.pictureWindow.picture.pictureShown, 1);

    // A right click hides it.
    ui.RightClick(CRect(picture).CenterPoint());
    ui.Pump();
    EXPECT_FALSE(view.pictureWindow.IsWindowVisible());
}

TEST_F(FaceView, TimesThatCannotBeConvertedShowMinusOne)
{
    // Zero is an ordinary time, midnight, and not a sign of a missing one.
    EXPECT_EQ(FaceTimeText(0), CString(L"00:00:00"));
    EXPECT_EQ(FaceTimeText(std::numeric_limits<std::int64_t>::max()), CString(L"-1:-1:-1"));
}

TEST_F(FaceView, ClosingAsksTheLibraryToStopAndLeavesTheViewToTheAnswer)
{
    view.SendMessage(WM_CLOSE);
    ASSERT_EQ(corvex.posted.size(), 1u);
    const LogicCommand& stop = corvex.posted[0];
    EXPECT_EQ(stop.code, 1102);
    EXPECT_EQ(stop.value, 0x101);
    EXPECT_EQ(stop.channel, 2);
    EXPECT_EQ(stop.wide32, 0);
    EXPECT_STREQ(stop.deviceId, "1001");
    // Closing only posts the stop command; the window stays up.
    EXPECT_TRUE(view.IsWindowVisible());

    // The view asks its host for the library at each close, so clearing the field takes effect at
    // once and the count stays at one.
    host.corvex = nullptr;
    view.SendMessage(WM_CLOSE);
    EXPECT_EQ(corvex.posted.size(), 1u) << "without the library nothing is asked";
}

}  // namespace
