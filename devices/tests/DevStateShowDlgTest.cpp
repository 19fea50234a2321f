#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devices/DevStateShowDlg.h"
#include "devices/tests/PanelHost.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "win/Time.h"

namespace {

// Answers requests for a device as the library does and keeps every request ("" for none).
class StatusCorvex : public FakeCorvex {
public:
    bool RequestDeviceStatus(const char* id) override
    {
        requests.push_back(id != nullptr ? id : "");
        return id != nullptr;
    }
    std::vector<std::string> requests;
};

// A 421 record: the text and the five blocks and three device states, all off at first.
struct StatusRecord {
    StatusRecord(const char* text)
    {
        bytes.assign(kDeviceStatusRecordSize, 0);
        std::strncpy(bytes.data(), text, kDeviceStatusTextSize - 1);
        for (std::size_t offset = 160; offset < kDeviceStatusRecordSize; offset += 4)
            Put(offset, 2);
    }
    void Put(std::size_t offset, std::int32_t value) { std::memcpy(bytes.data() + offset, &value, sizeof value); }
    void Channel(int group, int j, std::int32_t value)
    {
        Put(160 + 128 * static_cast<std::size_t>(group) + 4 * j, value);
    }
    void Device(int index, std::int32_t value) { Put(800 + 4 * static_cast<std::size_t>(index), value); }
    std::vector<char> bytes;
};

class DevStateShowTest : public ::testing::Test, public PanelHost {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        frame = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr,
                                nullptr, nullptr);
        parent.Attach(frame);
        ASSERT_TRUE(status.Create(&parent, [this] { return &corvex; }));
        status.MoveWindow(0, 0, 174, 496);
        status.ShowWindow(SW_SHOW);
        ui.Pump();
    }

    void TearDown() override
    {
        status.DestroyWindow();
        PlatformClock::SetReal();
    }

    // One minute of the virtual clock, with the timer's message handled.
    void AMinutePasses()
    {
        PlatformClock::Advance(60000);
        ui.Pump();
    }

    RECT PlaceOf(CWnd& control)
    {
        RECT rect{};
        control.GetWindowRect(&rect);
        status.ScreenToClient(&rect);
        return rect;
    }

    std::wstring CaptionText() { return status.Caption().text.GetString(); }

    COLORREF PanelPixel(int x, int y)
    {
        status.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        HDC dc = GetDC(status.GetSafeHwnd());
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(status.GetSafeHwnd(), dc);
        return pixel;
    }

    StatusCorvex corvex;
    CDevStateShowDlg status;
};

TEST_F(DevStateShowTest, GroupsTakeThePlacesInTheirOrderAndTheBackgroundFillFollowsTheLast)
{
    struct Case {
        int flags[5];
        std::vector<int> shown;  // groups in their places
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
        {{0, 1, 1, 1, 1}, {1, 2, 3, 4}},
        {{1, 0, 0, 0, 1}, {0, 4}},
        {{0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.shown));
        status.ArrangeStateIcons(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4]);
        EXPECT_EQ(status.ShownGroups(), static_cast<int>(c.shown.size()));
        for (int group = 0; group < kStateGroups; ++group) {
            const auto found = std::find(c.shown.begin(), c.shown.end(), group);
            const bool shown = found != c.shown.end();
            const int place = static_cast<int>(found - c.shown.begin());
            EXPECT_EQ(status.GroupLabel(group).IsWindowVisible() != FALSE, shown) << group;
            const int inGroup = group == STATE_GROUP_EXTERNAL ? 16 : 32;
            for (int j = 0; j < kStateGroupIcons; ++j)
                ASSERT_EQ(status.ChannelIcon(group, j).IsWindowVisible() != FALSE, shown && j < inGroup)
                    << group << " icon " << j;
            if (!shown)
                continue;
            EXPECT_EQ(PlaceOf(status.GroupLabel(group)).top, 80 + 89 * place);
            EXPECT_EQ(PlaceOf(status.GroupLabel(group)).left, 63);
            const RECT first = PlaceOf(status.ChannelIcon(group, 0));
            EXPECT_EQ(first.left, 14);
            EXPECT_EQ(first.top, 100 + 89 * place);
            EXPECT_EQ(first.right - first.left, 17);
            // The fifth icon of a line stands after the gap, the ninth starts the next line.
            EXPECT_EQ(PlaceOf(status.ChannelIcon(group, 4)).left, 14 + 4 * 17 + 9);
            EXPECT_EQ(PlaceOf(status.ChannelIcon(group, 9)).left, 14 + 17);
            EXPECT_EQ(PlaceOf(status.ChannelIcon(group, 9)).top, 100 + 89 * place + 17);
        }
        // The plain fill starts below the last shown group; above it the background shows.
        const int fillTop = 100 + 89 * static_cast<int>(c.shown.size());
        if (fillTop >= 490)
            continue;
        EXPECT_EQ(PanelPixel(90, fillTop + 2), PanelPixel(90, 494)) << "fill at " << fillTop;
        EXPECT_NE(PanelPixel(90, fillTop - 2), PanelPixel(90, 494)) << "background above " << fillTop;
    }
}

TEST_F(DevStateShowTest, ADeviceIsAskedForOnceAMinuteSixtyTimesThenThePanelAsksForNone)
{
    // The first list of devices asks for none: without an answer the panel shows no device.
    status.SetDevice(nullptr);
    EXPECT_EQ(corvex.requests, std::vector<std::string>{""});
    EXPECT_EQ(CaptionText(), L"NotDevice");
    EXPECT_FALSE(status.DeviceIcon(0).IsWindowEnabled());
    EXPECT_FALSE(status.ChannelIcon(STATE_GROUP_LOSS, 3).IsWindowEnabled());

    corvex.requests.clear();
    status.SetDevice("1001");
    EXPECT_EQ(corvex.requests, std::vector<std::string>{"1001"});
    EXPECT_EQ(status.RequestCounter(), 1);
    status.SetDevice("");
    EXPECT_EQ(corvex.requests.size(), 1u) << "an empty id asks nothing";
    EXPECT_EQ(status.RequestCounter(), 1);
    EXPECT_STREQ(status.DeviceId(), "1001");

    for (int minute = 1; minute < 30; ++minute)
        AMinutePasses();
    EXPECT_EQ(corvex.requests.size(), 30u);
    EXPECT_EQ(status.RequestCounter(), 30);
    // Selecting the same device again restarts its count.
    status.SetDevice("1001");
    EXPECT_EQ(status.RequestCounter(), 1);
    for (int minute = 1; minute < 60; ++minute)
        AMinutePasses();
    EXPECT_EQ(corvex.requests.size(), 31u + 59u);
    EXPECT_EQ(status.RequestCounter(), 0) << "60 requests in all";
    for (std::size_t i = 30; i < corvex.requests.size(); ++i)
        ASSERT_EQ(corvex.requests[i], "1001") << i;

    // Then the panel falls back to asking for none.
    AMinutePasses();
    EXPECT_EQ(corvex.requests.back(), "");
    EXPECT_EQ(CaptionText(), L"NotDevice");
    AMinutePasses();
    EXPECT_EQ(corvex.requests.back(), "");

    // An id is kept to 31 characters.
    status.SetDevice("0123456789012345678901234567890123456789");
    EXPECT_STREQ(status.DeviceId(), "0123456789012345678901234567890");
}

TEST_F(DevStateShowTest, ARecordSetsEveryIconAndTheCaptionAndNoDeviceDisablesThemAll)
{
    StatusRecord record("Lobby DVR (192.168.1.20)");
    record.Channel(STATE_GROUP_RECORD, 0, 1);
    record.Channel(STATE_GROUP_RECORD, 3, 2);
    record.Channel(STATE_GROUP_MOTION, 1, 1);
    record.Channel(STATE_GROUP_LOSS, 31, 0);
    record.Channel(STATE_GROUP_EXTERNAL, 20, 1);  // a hidden icon is set as well
    record.Device(0, 2);
    record.Device(1, 0);
    record.Device(2, 1);
    status.ShowDeviceState(record.bytes.data(), record.bytes.size(), 1);

    EXPECT_EQ(CaptionText(), L"Lobby DVR (192.168.1.20)");
    struct Expect {
        CxSkinButton* icon;
        bool enabled;
        int pressed;
    };
    const Expect expected[] = {
        {&status.ChannelIcon(STATE_GROUP_RECORD, 0), true, 1},
        {&status.ChannelIcon(STATE_GROUP_RECORD, 3), true, 0},
        {&status.ChannelIcon(STATE_GROUP_MOTION, 1), true, 1},
        {&status.ChannelIcon(STATE_GROUP_MOTION, 2), true, 0},
        {&status.ChannelIcon(STATE_GROUP_LOSS, 31), false, 0},
        {&status.ChannelIcon(STATE_GROUP_EXTERNAL, 20), true, 1},
        {&status.DeviceIcon(0), true, 0},
        {&status.DeviceIcon(1), false, 0},
        {&status.DeviceIcon(2), true, 1},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.icon->GetDlgCtrlID());
        EXPECT_EQ(e.icon->IsWindowEnabled() != FALSE, e.enabled);
        EXPECT_EQ(e.icon->checked, e.pressed);
    }
    // A pressed icon shows its lit image, a released one its normal image.
    EXPECT_NE(PanelPixel(14 + 8, 100 + 2), PanelPixel(14 + 3 * 17 + 8, 100 + 2));

    // An icon that was on and is no longer reported goes dark and released, a device icon too.
    StatusRecord next("Lobby DVR (192.168.1.20)");
    next.Channel(STATE_GROUP_RECORD, 0, 0);
    next.Device(2, 0);
    status.ShowDeviceState(next.bytes.data(), next.bytes.size(), 1);
    EXPECT_FALSE(status.ChannelIcon(STATE_GROUP_RECORD, 0).IsWindowEnabled());
    EXPECT_EQ(status.ChannelIcon(STATE_GROUP_RECORD, 0).checked, 0);
    EXPECT_FALSE(status.DeviceIcon(2).IsWindowEnabled());
    EXPECT_EQ(status.DeviceIcon(2).checked, 0);

    // A record shorter than its layout changes nothing.
    StatusRecord other("Car park east");
    status.ShowDeviceState(other.bytes.data(), other.bytes.size() - 1, 1);
    EXPECT_EQ(CaptionText(), L"Lobby DVR (192.168.1.20)");
    EXPECT_FALSE(status.ChannelIcon(STATE_GROUP_RECORD, 0).IsWindowEnabled());

    // A text that fills its field without an end is read within the field.
    StatusRecord unterminated("");
    std::memset(unterminated.bytes.data(), 'A', kDeviceStatusTextSize);
    status.ShowDeviceState(unterminated.bytes.data(), unterminated.bytes.size(), 1);
    EXPECT_EQ(CaptionText(), std::wstring(kDeviceStatusTextSize, L'A'));

    if (const char* path = std::getenv("VELA_DEVICE_STATUS_SCREENSHOT")) {
        status.ShowDeviceState(record.bytes.data(), record.bytes.size(), 1);
        status.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(status.GetSafeHwnd(), path));
    }

    // No device: the caption says so and every icon is disabled, none left showing the last
    // device's lit state.
    status.ShowDeviceState(record.bytes.data(), record.bytes.size(), 1);
    status.ShowDeviceState(nullptr, 0, 0);
    EXPECT_EQ(CaptionText(), L"NotDevice");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(status.DeviceIcon(i).IsWindowEnabled());
        EXPECT_EQ(status.DeviceIcon(i).checked, 0);
    }
    for (int group = 0; group < kStateGroups; ++group)
        for (int j = 0; j < kStateGroupIcons; ++j) {
            ASSERT_FALSE(status.ChannelIcon(group, j).IsWindowEnabled()) << group << "/" << j;
            ASSERT_EQ(status.ChannelIcon(group, j).checked, 0) << group << "/" << j;
        }
}

// States and an arrangement that arrive while the panel has never been seen are drawn as soon as it
// shows, however it is shown, with the same images as on a panel that was showing when they came.
TEST_F(DevStateShowTest, StatesThatCameBeforeThePanelWasEverShownAreDrawnWhenItShows)
{
    StatusRecord record("Gate NVR");
    record.Channel(STATE_GROUP_RECORD, 0, 1);
    record.Channel(STATE_GROUP_MOTION, 5, 1);
    record.Channel(STATE_GROUP_COVER, 9, 0);
    record.Channel(STATE_GROUP_EXTERNAL, 2, 1);
    record.Device(0, 1);
    record.Device(1, 0);

    auto pixels = [&](CDevStateShowDlg& panel) {
        panel.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        std::vector<COLORREF> out;
        HDC dc = GetDC(panel.GetSafeHwnd());
        for (int y = 0; y < 496; ++y)
            for (int x = 0; x < 174; ++x)
                out.push_back(GetPixel(dc, x, y));
        ReleaseDC(panel.GetSafeHwnd(), dc);
        return out;
    };
    struct Case {
        const char* how;
        bool arranged;  // the groups laid out before the first show, or as made
        bool byWindowPos;
    };
    const Case cases[] = {
        {"shown", false, false},
        {"arranged, then shown", true, false},
        {"arranged, then placed and shown at once", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CDevStateShowDlg late;
        ASSERT_TRUE(late.Create(&parent, nullptr));
        late.MoveWindow(200, 0, 174, 496);
        for (CDevStateShowDlg* panel : {&late, &status}) {
            if (c.arranged)
                panel->ArrangeStateIcons(0, 1, 1, 0, 1);
            panel->ShowDeviceState(record.bytes.data(), record.bytes.size(), 1);
        }
        ui.Pump();
        if (c.byWindowPos)
            late.SetWindowPos(nullptr, 200, 0, 174, 496, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        else
            late.ShowWindow(SW_SHOW);

        const std::vector<COLORREF> seen = pixels(status);
        const std::vector<COLORREF> shownLate = pixels(late);
        late.DestroyWindow();
        ASSERT_EQ(seen.size(), shownLate.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < seen.size(); ++i)
            differing += seen[i] != shownLate[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
        // The lit, released and disabled icons look different, so the comparison sees their
        // images.
        const int shift = c.arranged ? -1 : 0;
        const auto icon = [&](int place, int j) {
            const RECT r = StateIconRect(place, j);
            std::vector<COLORREF> out;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    out.push_back(seen[static_cast<std::size_t>(y) * 174 + static_cast<std::size_t>(x)]);
            return out;
        };
        EXPECT_NE(icon(STATE_GROUP_MOTION + shift, 5), icon(STATE_GROUP_MOTION + shift, 4));
        EXPECT_NE(icon(STATE_GROUP_COVER + shift, 8), icon(STATE_GROUP_COVER + shift, 9));
        status.ArrangeStateIcons(1, 1, 1, 1, 1);
    }
}

}  // namespace
