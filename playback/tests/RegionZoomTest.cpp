/*
 * Runs the two region-zoom windows headless against plain pop-up panes and compares screen
 * positions, scales and stored regions with hand-worked numbers. The playback window posts its
 * requests through a callback into RecordingLibrary, and a test empties that list with Take before
 * the step it wants to judge. The local-file window is given no such callback, so its tests read
 * its accessors instead. Both fixtures build on RegionZoom, which counts the live memory blocks
 * before any window exists and again at the end; a derived fixture therefore has to destroy its
 * zoom window before the base tear-down runs. The last test checks the box geometry alone, without
 * windows.
 */
#include "playback/LocalFileForRoomDlg.h"
#include "playback/PlaybackForRoomDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "video/VideoSurface.h"

namespace {

// A request as the library received it, with the rectangle its block held.
struct Sent {
    int code;
    std::int32_t value;
    std::int32_t channel;
    std::int64_t wide40;
    std::string deviceId;
    bool hasRect;
    RECT rect;
};

// Takes the requests as the device-logic library does: it frees every 519 block, and the 518 block
// comes back with its event, whose dispatch frees it.
class RecordingLibrary {
public:
    // The return value decides who owns the block: on false the record is left untouched and its
    // block stays with the sender, on true the block has been read and freed here.
    bool Post(const LogicCommand& record)
    {
        if (!accepting)
            return false;
        Sent sent{record.code, record.value, record.channel, record.wide40, record.deviceId, false, {}};
        // The record is const, so the heap part is taken out of a local copy of the field. Without
        // a block the pointer is null and the entry keeps hasRect false with a zero rectangle.
        std::int32_t field = record.part1;
        if (auto* block = static_cast<std::int32_t*>(TakeHeapPart(field))) {
            sent.hasRect = true;
            // The block holds four 32-bit values in the order left, top, right, bottom. They are
            // copied before the block is freed, so a test can still compare them later.
            sent.rect = RECT{block[0], block[1], block[2], block[3]};
            DeleteMemory(block);
        }
        sent_.push_back(sent);
        return true;
    }
    std::vector<Sent> Take()
    {
        // Swapping with an empty vector hands over the requests and clears the list in one go, so
        // the next call returns just what was posted in between.
        std::vector<Sent> taken;
        taken.swap(sent_);
        return taken;
    }
    // Set to false, it makes Post refuse each request, as if no library were there to take it.
    bool accepting = true;

private:
    std::vector<Sent> sent_;
};

// RECT is a plain Win32 struct without a comparison operator, hence the field-by-field test.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The source pane: 400 x 300 at (300, 250) on the screen. A 100 x 60 rectangle drawn around the
// screen point (500, 400) is (150, 120)-(250, 180) in it.
class RegionZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGridControl();
        // Read before any window is made, so that every block still alive beyond this number at
        // tear-down belongs to the test.
        baseline = CorvexLiveMemoryBlocks();
        // The pane has no border or caption, so a screen point becomes a pane point by subtracting
        // (300, 250): (500, 400) is (200, 150) in it.
        source.CreateEx(0, AfxRegisterWndClass(0), L"Pane", WS_POPUP | WS_VISIBLE, CRect(300, 250, 700, 550), nullptr,
                        0);
        other.CreateEx(0, AfxRegisterWndClass(0), L"Pane", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 150), nullptr, 0);
        ui.Pump();
    }
    // A derived fixture resets its zoom window before calling this. A window still alive here
    // could hold a rectangle block and make the count differ from the baseline.
    void TearDown() override
    {
        source.DestroyWindow();
        other.DestroyWindow();
        EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline) << "every rectangle block was freed";
    }
    // Requests and StartZoom name a window by a 32-bit id instead of its handle, so expectations
    // are written with these ids.
    std::int32_t SourceId() { return IdFromWindow(source.GetSafeHwnd()); }
    std::int32_t OtherId() { return IdFromWindow(other.GetSafeHwnd()); }
    static CRect Placed(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }

    static constexpr RECT kDrawn{150, 120, 250, 180};
    vela::automation::Session ui;
    CWnd source;
    CWnd other;
    int baseline = 0;
};

class PlaybackZoom : public RegionZoom {
protected:
    void SetUp() override
    {
        // The base comes first: it takes the block baseline and makes the source pane, both of
        // which must precede the zoom window.
        RegionZoom::SetUp();
        zoom = std::make_unique<CPlaybackForRoomDlg>();
        // The callback passes on Post's answer, and so tells the window whether its block was
        // taken over or is still its own.
        ASSERT_TRUE(zoom->Create([this](const LogicCommand& record) { return library.Post(record); }));
        ui.Pump();
        // The id of the pane inside the zoom window, not of the window itself. The switch requests
        // carry it as their target, and replies are matched against it.
        zoomId = zoom->HostPaneId();
        ASSERT_NE(zoomId, 0);
    }
    void TearDown() override
    {
        // Destroying the window first lets it give back what it still holds, before the base
        // counts the blocks.
        zoom.reset();
        RegionZoom::TearDown();
    }
    // The mouse rests away from the window, so that no move over it follows.
    void Draw(const char* device, int channel, RECT rect = kDrawn)
    {
        ui.MoveTo(POINT{5, 5});
        zoom->StartZoom(100, 60, device, channel, SourceId(), POINT{500, 400}, rect);
        ui.Pump();
    }

    // Declared before the window and therefore destroyed after it, so the callback has a live
    // library for as long as the window exists.
    RecordingLibrary library;
    std::unique_ptr<CPlaybackForRoomDlg> zoom;
    std::int32_t zoomId = 0;
};

TEST_F(PlaybackZoom, TheFirstRectangleOpensTheWindowTwiceItsSizeAndSwitchesTheZoomOnOnly)
{
    EXPECT_FALSE(zoom->IsWindowVisible()) << "created hidden";
    Draw("1001", 2);
    EXPECT_TRUE(zoom->IsWindowVisible());
    // The 100 x 60 region at scale 2.0 makes a 200 x 120 window around (500, 400): left 500 - 100
    // = 400, top 400 - 60 = 340.
    EXPECT_EQ(Placed(*zoom), CRect(400, 340, 600, 460));
    const std::vector<Sent> sent = library.Take();
    ASSERT_EQ(sent.size(), 1u) << "no zoom ran before: no switch-off";
    EXPECT_EQ(sent[0].code, LOGIC_CMD_ROOM_PLAYBACK);
    EXPECT_EQ(sent[0].value, SourceId());
    // In this request the channel field holds the zoom pane's id, not the recording's channel 2.
    // The field wide40 is the switch: 1 turns the zoom on, 0 turns it off.
    EXPECT_EQ(sent[0].channel, zoomId);
    EXPECT_EQ(sent[0].wide40, 1);
    EXPECT_EQ(sent[0].deviceId, "1001");
    ASSERT_TRUE(sent[0].hasRect);
    EXPECT_TRUE(SameRect(sent[0].rect, kDrawn));
    EXPECT_EQ(zoom->Scale(), 2.0f);
}

TEST_F(PlaybackZoom, TheSameRecordingMovesTheRegionWith518AnotherSwitchesOverWith519)
{
    Draw("1001", 2);
    library.Take();
    // Device and channel match the running zoom, so just the rectangle has to change. This request
    // names the zoom pane in value and the recording's channel in channel, unlike the switch
    // request.
    Draw("1001", 2, RECT{10, 20, 110, 80});
    std::vector<Sent> sent = library.Take();
    ASSERT_EQ(sent.size(), 1u) << "518 and no 519";
    EXPECT_EQ(sent[0].code, LOGIC_CMD_RETARGET_PLAYBACK);
    EXPECT_EQ(sent[0].value, zoomId);
    EXPECT_EQ(sent[0].channel, 2);
    EXPECT_EQ(sent[0].deviceId, "1001");
    EXPECT_TRUE(SameRect(sent[0].rect, RECT{10, 20, 110, 80}));

    // Channel 3 is another recording, so the zoom on channel 2 has to be switched off before the
    // new one is switched on.
    Draw("1001", 3, RECT{0, 0, 100, 60});
    sent = library.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_ROOM_PLAYBACK);
    EXPECT_EQ(sent[0].wide40, 0);
    EXPECT_EQ(sent[0].deviceId, "1001");
    ASSERT_TRUE(sent[0].hasRect) << "the switch-off carries a block of its own";
    EXPECT_TRUE(SameRect(sent[0].rect, kDrawn)) << "with the last switch-on's values, not the 518's";
    EXPECT_EQ(sent[1].code, LOGIC_CMD_ROOM_PLAYBACK);
    EXPECT_EQ(sent[1].wide40, 1);
    EXPECT_TRUE(SameRect(sent[1].rect, RECT{0, 0, 100, 60}));
    EXPECT_EQ(zoom->Channel(), 3);

    struct Bad {
        const char* device;
        int channel;
        std::int32_t source;
    };
    // An empty device, a null device, a negative channel and a zero source window each make
    // StartZoom return without a request and without replacing the stored channel 3.
    for (const Bad& bad :
         {Bad{"", 1, SourceId()}, Bad{nullptr, 1, SourceId()}, Bad{"1001", -1, SourceId()}, Bad{"1002", 1, 0}}) {
        zoom->StartZoom(100, 60, bad.device, bad.channel, bad.source, POINT{500, 400}, kDrawn);
        EXPECT_TRUE(library.Take().empty()) << "ignored";
    }
    EXPECT_EQ(zoom->Channel(), 3);
}

TEST_F(PlaybackZoom, TheWheelSizesTheWindowByHalvesFromTwoToFourAroundTheCursor)
{
    Draw("1001", 2);
    ui.MoveTo(POINT{500, 400});
    ui.Pump();
    // Moving the mouse over the visible window may itself move the region and send requests. They
    // are dropped here so that the later check sees the wheel's effect alone.
    library.Take();
    const CRect start = Placed(*zoom);
    zoom->OnWheel(-120);
    EXPECT_EQ(zoom->Scale(), 2.0f);
    EXPECT_EQ(Placed(*zoom), start) << "backward at 2.0 changes nothing";
    for (float scale : {2.5f, 3.0f, 3.5f, 4.0f, 4.0f}) {
        const CRect before = Placed(*zoom);
        // The high word of wParam carries the wheel step of +120 and lParam the cursor in screen
        // coordinates. This takes the message route, while the other calls use the handler
        // directly.
        zoom->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(500, 400));
        EXPECT_EQ(zoom->Scale(), scale);
        // A width of 400 is 100 * 4.0, the upper limit, reached before the second 4.0 in the list.
        // In the earlier rounds the window is sized around the cursor: at 2.5 it starts at (500 -
        // 125, 400 - 75) = (375, 325) and measures 250 x 150.
        if (before.Width() == 400)
            EXPECT_EQ(Placed(*zoom), before) << "held at 4.0, the window stays";
        else
            EXPECT_EQ(Placed(*zoom),
                      CRect(CPoint(500 - static_cast<int>(50 * scale), 400 - static_cast<int>(30 * scale)),
                            CSize(static_cast<int>(100 * scale), static_cast<int>(60 * scale))));
    }
    zoom->OnWheel(-120);
    EXPECT_EQ(zoom->Scale(), 3.5f);
    EXPECT_TRUE(library.Take().empty()) << "the wheel sends nothing";
    zoom->ShowWindow(SW_HIDE);
    // Hiding sends a switch-off of its own, which is removed here.
    library.Take();
    zoom->OnWheel(120);
    EXPECT_EQ(zoom->Scale(), 3.5f) << "hidden, the wheel does nothing";
}

TEST_F(PlaybackZoom, TheMouseMovesTheRegionInsideThePaneWithASwitchOffAndOn)
{
    Draw("1001", 2);
    library.Take();
    // Near the pane's top-left corner the box is pushed to (300, 250)-(400, 310); beyond the right
    // edge, to (600, 250)-(700, 310).
    struct Case {
        POINT cursor;
        CRect placed;
        RECT region;
    };
    // The window is centred on the pushed box, not on the cursor. In the first case the box centre
    // is (350, 280), so the 200 x 120 window spans (250, 220)-(450, 340) and may stick out of the
    // pane, while the region does not.
    for (const Case& c : {Case{{310, 255}, CRect(250, 220, 450, 340), RECT{0, 0, 100, 60}},
                          Case{{760, 200}, CRect(550, 220, 750, 340), RECT{300, 0, 400, 60}}}) {
        ui.MoveTo(c.cursor);
        ui.Pump();
        // Both cursors lie outside the window as it stands at that moment, so no mouse message of
        // its own brings the move about and the handler is called directly.
        zoom->OnZoomMouseMove();
        EXPECT_EQ(Placed(*zoom), c.placed);
        const std::vector<Sent> sent = library.Take();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].wide40, 0);
        EXPECT_EQ(sent[0].value, SourceId());
        EXPECT_EQ(sent[1].code, LOGIC_CMD_ROOM_PLAYBACK);
        EXPECT_EQ(sent[1].wide40, 1);
        EXPECT_TRUE(SameRect(sent[1].rect, c.region)) << sent[1].rect.left << "," << sent[1].rect.top;
        EXPECT_TRUE(SameRect(zoom->LastSwitchRect(), c.region));
    }
}

TEST_F(PlaybackZoom, HidingAndEvent1SwitchOffButKeepTheZoomForTheNextMove)
{
    Draw("1001", 2);
    library.Take();
    zoom->ShowWindow(SW_HIDE);
    std::vector<Sent> sent = library.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_ROOM_PLAYBACK);
    EXPECT_EQ(sent[0].wide40, 0);
    EXPECT_EQ(zoom->SourceWindow(), SourceId());
    EXPECT_STREQ(zoom->DeviceId(), "1001");
    // The zoom is already switched off, but its source is still stored. The zero passed in is what
    // keeps this call from sending a request.
    zoom->StopZoom(0);
    EXPECT_TRUE(library.Take().empty()) << "no source window, nothing sent";

    // Without the library the blocks stay the window's, and are freed (checked at tear-down).
    library.accepting = false;
    Draw("1001", 2);
    Draw("1001", 5);
    zoom->StopZoom(SourceId());
    library.accepting = true;
    // Channel 5 was stored by the second refused draw, and StopZoom did not clear it. This draw
    // therefore counts as the same recording and sends a single retarget instead of an off and on
    // pair.
    Draw("1001", 5);
    sent = library.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_RETARGET_PLAYBACK) << "the zoom was stored without the library";
}

// The answer says whether the reply belongs to this window. It follows the pane id alone: neither
// the result code 7 nor the flag turns a reply of the own pane away.
TEST_F(PlaybackZoom, RepliesOfItsPaneMarkItBusyOrIdleOthersAreNotTaken)
{
    EXPECT_TRUE(zoom->OnPlaybackReply(zoomId, 0, false));
    EXPECT_TRUE(zoom->OnPlaybackReply(zoomId, 0, true));
    EXPECT_TRUE(zoom->OnPlaybackReply(zoomId, 7, true)) << "a failed reply of its pane is still its own";
    EXPECT_FALSE(zoom->OnPlaybackReply(SourceId(), 0, false));
    EXPECT_FALSE(zoom->OnPlaybackReply(0, 0, true));
}

// The counterpart for the local-file window, whose Create takes no request callback. The order of
// set-up and tear-down is the same as in PlaybackZoom.
class PlayerZoom : public RegionZoom {
protected:
    void SetUp() override
    {
        RegionZoom::SetUp();
        zoom = std::make_unique<CLocalFileForRoomDlg>();
        ASSERT_TRUE(zoom->Create());
        ui.Pump();
        ASSERT_NE(zoom->HostPaneId(), 0);
    }
    void TearDown() override
    {
        zoom.reset();
        RegionZoom::TearDown();
    }
    std::unique_ptr<CLocalFileForRoomDlg> zoom;
};

TEST_F(PlayerZoom, ARectangleOpensTheWindowOverItAndKeepsPortAndRegion)
{
    // Port -1 and an empty optional mean that no rectangle has been drawn yet. An empty rectangle
    // drawn later is a different state, as the end of this test shows.
    EXPECT_EQ(zoom->Port(), -1);
    EXPECT_FALSE(zoom->LastRegion().has_value());
    ui.MoveTo(POINT{5, 5});
    zoom->StartZoom(3, 100, 60, SourceId(), POINT{500, 400}, kDrawn);
    ui.Pump();
    EXPECT_TRUE(zoom->IsWindowVisible());
    EXPECT_EQ(Placed(*zoom), CRect(400, 340, 600, 460));
    EXPECT_EQ(zoom->Port(), 3);
    ASSERT_TRUE(zoom->LastRegion().has_value());
    EXPECT_TRUE(SameRect(*zoom->LastRegion(), kDrawn));

    zoom->StartZoom(4, 100, 60, 0, POINT{500, 400}, RECT{0, 0, 10, 10});
    EXPECT_EQ(zoom->Port(), 3) << "no source window: ignored";

    // Wheel: 2.5, 3.0, 3.5, 4.0, then held.
    ui.MoveTo(POINT{500, 400});
    ui.Pump();
    for (float scale : {2.5f, 3.0f, 3.5f, 4.0f, 4.0f}) {
        zoom->OnWheel(120);
        EXPECT_EQ(zoom->Scale(), scale);
    }
    // At 4.0 the window is 400 x 240 around (500, 400), hence left 500 - 200 = 300 and top 400 -
    // 120 = 280.
    EXPECT_EQ(Placed(*zoom), CRect(300, 280, 700, 520));

    // The mouse beyond the pane's right edge: the region ends on it.
    ui.MoveTo(POINT{760, 400});
    ui.Pump();
    // The box would run to 760 + 50 = 810 and is pushed back to the pane's edge at 700. In pane
    // coordinates that is 300 to 400.
    zoom->OnZoomMouseMove();
    ASSERT_TRUE(zoom->LastRegion().has_value());
    EXPECT_EQ(zoom->LastRegion()->right, 400);
    EXPECT_EQ(zoom->LastRegion()->left, 300);

    // Event 1 hides the window and resets its size, keeping port and region.
    ui.MoveTo(POINT{5, 5});
    zoom->OnSwitchOff();
    EXPECT_FALSE(zoom->IsWindowVisible());
    // This window forgets its source when switched off, whereas the playback window keeps it. The
    // next StartZoom has to supply one again.
    EXPECT_EQ(zoom->SourceWindow(), 0);
    EXPECT_EQ(zoom->RegionWidth(), 0);
    EXPECT_EQ(zoom->Scale(), 2.0f);
    EXPECT_EQ(zoom->Port(), 3);
    EXPECT_TRUE(zoom->LastRegion().has_value());

    // A reset (size 0, empty rectangle) moves the window to the centre with no size.
    zoom->StartZoom(3, 0, 0, OtherId(), POINT{100, 70}, RECT{0, 0, 0, 0});
    EXPECT_EQ(Placed(*zoom).TopLeft(), CPoint(100, 70));
    EXPECT_EQ(Placed(*zoom).Width(), 0);
    EXPECT_TRUE(SameRect(*zoom->LastRegion(), RECT{0, 0, 0, 0}));
}

TEST(RegionZoomGeometry, TheBoxIsPushedInsideTheSourceEdgeByEdge)
{
    const RECT source{300, 250, 700, 550};
    struct Case {
        POINT cursor;
        int width, height;
        POINT centre;
    };
    // Worked through for (310, 255): the box would start at (260, 225), is moved to (300, 250),
    // and its centre becomes (350, 280). In the too-wide case the left edge goes from 250 to 300
    // first and the right edge from 800 to 700 after it; the later step wins, so the centre is 700
    // - 250 = 450.
    const Case cases[] = {
        {{500, 400}, 100, 60, {500, 400}},  // inside
        {{310, 255}, 100, 60, {350, 280}},  // top-left corner
        {{760, 600}, 100, 60, {650, 520}},  // beyond bottom-right
        {{500, 400}, 101, 61, {500, 400}},  // odd size: halves truncated
        {{500, 400}, 500, 60, {450, 400}},  // wider than the source: ends on its right edge
    };
    for (const Case& c : cases) {
        const POINT centre = RegionBoxCentre(c.cursor, source, c.width, c.height);
        EXPECT_EQ(centre.x, c.centre.x) << c.cursor.x << "," << c.cursor.y << " " << c.width;
        EXPECT_EQ(centre.y, c.centre.y) << c.cursor.x << "," << c.cursor.y << " " << c.height;
    }
}

}  // namespace
