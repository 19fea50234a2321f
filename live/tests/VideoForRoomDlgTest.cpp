/*
 * Drives the zoom window over a real source pane and checks both where the window is placed and
 * what it asks of the video library. Starting, moving, scrolling and hiding the zoom produce
 * commands that the host copies together with the rectangle each one points at. A test draws a
 * region, takes the commands and compares them with the window's position on the screen. Every
 * test also ends with a count of live memory blocks, so a rectangle that is not freed makes it
 * fail.
 */
#include "live/VideoForRoomDlg.h"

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

// A request as the library received it, with the rectangle it pointed at then.
struct Sent {
    int code;
    int kind;
    std::int32_t value;
    std::int32_t channel;
    // Its meaning depends on the code: 1 or 0 switches an update on or off, while a start carries
    // the id of the zoom window here.
    std::int64_t wide40;
    std::string deviceId;
    bool hasRect;
    // Meaningful only when hasRect is set; otherwise it is all zeros.
    RECT rect;
};

class RecordingZoomHost : public IZoomHost {
public:
    bool PostZoomCommand(const LogicCommand& record) override
    {
        // Copied during the call, because the rectangle behind part1 may be freed once the zoom
        // changes or ends.
        Sent sent{record.code, record.kind, record.value, record.channel, record.wide40, record.deviceId, false, {}};
        // Peeking leaves the block with its owner. A null result means that the command names no
        // rectangle, and hasRect stays false.
        if (const auto* block = static_cast<const std::int32_t*>(PeekHeapPart(record.part1))) {
            sent.hasRect = true;
            sent.rect = RECT{block[0], block[1], block[2], block[3]};
        }
        // The 216 block comes back with its event, whose dispatch frees it.
        if (record.code == LOGIC_CMD_START_ZOOM) {
            // Taking works on a field it can change and the record is const, hence the copy. Only
            // a start hands its block over; the block of an update stays with the dialog, which
            // names it again at the switch-off.
            std::int32_t field = record.part1;
            if (void* block = TakeHeapPart(field))
                DeleteMemory(block);
        }
        sent_.push_back(sent);
        return true;
    }
    std::vector<Sent> Take()
    {
        std::vector<Sent> taken;
        taken.swap(sent_);
        return taken;
    }

private:
    std::vector<Sent> sent_;
};

class ZoomWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the dialog is created, since its window holds a control of this registered
        // class.
        RegisterGridControl();
        // Counted before the dialog exists, so that everything it allocates has to be gone again
        // at the end.
        baseline = CorvexLiveMemoryBlocks();
        // The source pane: 400 x 300 at (300, 250) on the screen.
        source.CreateEx(0, AfxRegisterWndClass(0), L"Pane", WS_POPUP | WS_VISIBLE, CRect(300, 250, 700, 550), nullptr,
                        0);
        zoom = std::make_unique<CVideoForRoomDlg>();
        ASSERT_TRUE(zoom->Create(&host));
        ui.Pump();
        zoomId = zoom->ZoomWindowId();
        ASSERT_NE(zoomId, 0);
    }
    void TearDown() override
    {
        // The dialog goes first: it may still release its rectangle, and the count below is only
        // right after that.
        zoom.reset();
        source.DestroyWindow();
        EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline) << "every rectangle is freed";
    }

    std::int32_t SourceId() { return IdFromWindow(source.GetSafeHwnd()); }

    // 100 x 60 drawn around the screen point (500, 400): (150, 120)-(250, 180) in the pane. The
    // mouse rests away from the window, so that no move over it follows.
    void Draw(const char* device, int channel)
    {
        ui.MoveTo(POINT{5, 5});
        zoom->StartZoom(device, 100, 60, channel, SourceId(), POINT{500, 400}, RECT{150, 120, 250, 180});
        ui.Pump();
    }

    // In screen coordinates, unlike the regions in the commands, which are relative to the source
    // pane.
    CRect Placed()
    {
        CRect rect;
        zoom->GetWindowRect(&rect);
        return rect;
    }

    vela::automation::Session ui;
    RecordingZoomHost host;
    CWnd source;
    std::unique_ptr<CVideoForRoomDlg> zoom;
    std::int32_t zoomId = 0;
    int baseline = 0;
};

TEST_F(ZoomWindow, ARectangleOpensTheWindowTwiceItsSizeOverItAndSwitchesTheZoomOn)
{
    EXPECT_FALSE(zoom->IsWindowVisible()) << "created hidden";
    Draw("1001", 2);
    EXPECT_TRUE(zoom->IsWindowVisible());
    // The box of 100 x 60 doubled is 200 x 120, centred on (500, 400): 400 to 600 across and 340
    // to 460 down.
    EXPECT_EQ(Placed(), CRect(400, 340, 600, 460));
    const std::vector<Sent> sent = host.Take();
    ASSERT_EQ(sent.size(), 1u) << "nothing ran before: no switch-off, no close";
    EXPECT_EQ(sent[0].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[0].value, SourceId());
    // For an update the channel field holds the id of the zoom window, not a camera channel.
    EXPECT_EQ(sent[0].channel, zoomId);
    EXPECT_EQ(sent[0].wide40, 1);
    EXPECT_EQ(sent[0].deviceId, "1001");
    ASSERT_TRUE(sent[0].hasRect);
    EXPECT_EQ(sent[0].rect.left, 150);
    EXPECT_EQ(sent[0].rect.bottom, 180);
    EXPECT_EQ(zoom->Scale(), 2.0f);
}

TEST_F(ZoomWindow, TheSameChannelMovesTheRegionAnotherSwitchesOver)
{
    Draw("1001", 2);
    host.Take();
    Draw("1001", 2);
    std::vector<Sent> sent = host.Take();
    ASSERT_EQ(sent.size(), 1u);
    // Drawing again on the same device and channel sends a single start with the new region; the
    // running zoom is neither switched off nor closed.
    EXPECT_EQ(sent[0].code, LOGIC_CMD_START_ZOOM);
    EXPECT_EQ(sent[0].kind, kZoomWindowKind);
    EXPECT_EQ(sent[0].value, SourceId());
    EXPECT_EQ(sent[0].channel, 2);
    EXPECT_EQ(sent[0].wide40, zoomId);
    EXPECT_TRUE(sent[0].hasRect);

    Draw("1001", 3);
    sent = host.Take();
    // Another channel takes three commands in this order: switch off the old zoom, close the video
    // of channel 2 in the zoom window, switch the new zoom on.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[0].wide40, 0);
    EXPECT_TRUE(sent[0].hasRect) << "the switch-off names the rectangle of the switch-on";
    EXPECT_EQ(sent[1].code, LOGIC_CMD_CLOSE_VIDEO);
    EXPECT_EQ(sent[1].kind, kZoomWindowKind);
    EXPECT_EQ(sent[1].value, zoomId);
    EXPECT_EQ(sent[1].channel, 2);
    EXPECT_EQ(sent[2].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[2].wide40, 1);
    EXPECT_EQ(zoom->Channel(), 3);

    // An empty device id or a negative channel is rejected before anything is sent, so the running
    // zoom gets no switch-off either.
    for (auto [device, channel] : {std::pair{"", 1}, std::pair{"1001", -1}}) {
        zoom->StartZoom(device, 100, 60, channel, SourceId(), POINT{500, 400}, RECT{150, 120, 250, 180});
        EXPECT_TRUE(host.Take().empty()) << "ignored";
    }
    zoom->StartZoom("1001", 100, 60, 1, 0, POINT{500, 400}, RECT{150, 120, 250, 180});
    EXPECT_TRUE(host.Take().empty()) << "no source pane";
}

TEST_F(ZoomWindow, TheWheelGrowsTheWindowByHalvesFromTwoToFourAroundTheCursor)
{
    Draw("1001", 2);
    // The mouse over the window's centre: its move switches the zoom over to the same region.
    ui.MoveTo(POINT{500, 400});
    ui.Pump();
    host.Take();
    const CRect start = Placed();
    zoom->OnWheel(-120);
    EXPECT_EQ(zoom->Scale(), 2.0f);
    EXPECT_EQ(Placed(), start) << "backward at 2.0 changes nothing";
    // Steps of 0.5 up to the limit; the last two turns stay at 4.0.
    const float expected[] = {2.5f, 3.0f, 3.5f, 4.0f, 4.0f, 4.0f};
    for (float scale : expected) {
        const CRect before = Placed();
        zoom->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(500, 400));
        EXPECT_EQ(zoom->Scale(), scale);
        // A width of 400 is 100 x 4.0, so the limit was already reached before this turn. Below it
        // the window is centred on the cursor: at 2.5 it measures 250 x 150 with its corner at
        // (375, 325).
        if (before.Width() == 400)
            EXPECT_EQ(Placed(), before) << "clamped at 4.0, the window stays";
        else
            EXPECT_EQ(Placed(), CRect(CPoint(500 - static_cast<int>(50 * scale), 400 - static_cast<int>(30 * scale)),
                                      CSize(static_cast<int>(100 * scale), static_cast<int>(60 * scale))));
    }
    EXPECT_TRUE(host.Take().empty()) << "the wheel sends nothing";
}

TEST_F(ZoomWindow, MovingTheMouseKeepsTheBoxInsideThePaneWhileTheRegionFollowsTheCursor)
{
    Draw("1001", 2);
    host.Take();
    // Near the pane's top-left corner: the box is pushed to (300, 250)-(400, 310).
    ui.MoveTo(POINT{310, 255});
    ui.Pump();
    zoom->OnZoomMouseMove();
    // The pushed box has its centre at (350, 280), and 200 x 120 around that gives this rectangle.
    // Only the box is kept inside the pane; the window itself may reach beyond it.
    EXPECT_EQ(Placed(), CRect(250, 220, 450, 340)) << "centred on the pushed box";
    const std::vector<Sent> sent = host.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[0].wide40, 0);
    EXPECT_EQ(sent[1].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[1].wide40, 1);
    ASSERT_TRUE(sent[1].hasRect);
    // The cursor is at (10, 5) in the pane and the region is not pushed back, so it starts at -40,
    // -25.
    EXPECT_EQ(sent[1].rect.left, 10 - 50) << "centred on the raw cursor";
    EXPECT_EQ(sent[1].rect.top, 5 - 30);
    EXPECT_EQ(sent[1].rect.right, 10 + 50);
}

TEST_F(ZoomWindow, HidingEndsTheZoomAndLaterStopsNameNoDevice)
{
    Draw("1001", 2);
    host.Take();
    // Hiding alone ends the zoom: it sends the switch-off and the close, then clears the stored
    // source and device.
    zoom->ShowWindow(SW_HIDE);
    std::vector<Sent> sent = host.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, LOGIC_CMD_UPDATE_ZOOM);
    EXPECT_EQ(sent[0].wide40, 0);
    EXPECT_EQ(sent[1].code, LOGIC_CMD_CLOSE_VIDEO);
    EXPECT_EQ(zoom->SourceWindow(), 0);
    EXPECT_STREQ(zoom->DeviceId(), "");

    // The grid's event 1 stops the stored source, which is none now.
    zoom->StopZoom(zoom->SourceWindow());
    EXPECT_TRUE(host.Take().empty());
    // A real source id is sent on even when no zoom runs, as one command with an empty device and
    // no rectangle. The stop for source 0 above sent nothing.
    zoom->StopZoom(SourceId());
    sent = host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].deviceId, "");
    EXPECT_FALSE(sent[0].hasRect) << "the ended zoom's rectangle was freed";
}

}  // namespace
