/*
 * Checks the small tool strip of a video pane: how it works out and draws the bit rate, how its
 * buttons latch and report clicks, and when it hides. The strip runs as a real window against a
 * recording host, which names the selected channel, supplies byte rates and keeps the commands it
 * gets. Device types come from an organisation cache filled by a fixed source of two devices. Skin
 * services have to be installed before the strip is created and are reset after each test.
 */
#include "live/WindowToolBarDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "automation/Automation.h"
#include "model/OrganizationCache.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Library.h"

namespace {

// A camera "7" (type "IPC") and a recorder "9" with channels 0..3.
class TwoDevices : public IOrganizationSource {
public:
    bool IsReady() override { return true; }
    int CopyOrganization(CFLOrganization* root) override
    {
        // Nothing here is deleted after it has been added: the department passes to the root and
        // the devices to the department.
        auto* department = new CFLDepartment();
        for (auto [id, type] : {std::pair{"7", "IPC"}, std::pair{"9", "DVR"}}) {
            auto* device = new CFLDevice();
            std::snprintf(device->deviceId, sizeof device->deviceId, "%s", id);
            std::snprintf(device->deviceType, sizeof device->deviceType, "%s", type);
            // The camera gets the same four channels as the recorder, so a rate taken from its
            // channel 0 is due to its type and not to missing channels.
            for (int number = 0; number < 4; ++number) {
                auto* channel = new CFLChannel();
                channel->number = number;
                // A refused channel has no owner, so it is freed here.
                if (device->AddChannel(number, channel) < 0)
                    delete channel;
            }
            department->AddDevice(0, device);
        }
        root->AddDepartment(0, department);
        return 0;
    }
    int GetDeviceOnlineState(const char*, int* state) override { return *state = 0; }
    int GetServerOnlineState(const char*, int* state) override { return *state = 0; }
    int GetAlarmHostOnlineState(const char*, int* state) override { return *state = 0; }
    int GetIdmsOnlineState(const char*, int, int* state) override { return *state = 0; }
    // The comma expression sets the count to 0 and then returns -1, so a caller that looks at
    // either one finds no streams.
    int GetWindowStreams(int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetChannelStreams(const char*, int, int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetAllStreams(LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetRecordState(const char*, int, int) override { return 0; }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
};

// The main working dialog as the strip sees it: the selected pane's channel, rates by channel and
// the commands it was given.
class RecordingToolBarHost : public IWindowToolBarHost {
public:
    // The cache reads from source, which is declared before it and therefore already built when
    // Rebuild runs.
    RecordingToolBarHost() { organization.Rebuild(); }
    void OnToolBarCommand(UINT id, int faceState) override { commands.emplace_back(id, faceState); }
    bool SelectedPaneChannel(std::string& id, int& number) override
    {
        // Both outputs are written in any case; an empty device id is what says that no channel is
        // selected.
        id = deviceId;
        number = channel;
        return !deviceId.empty();
    }
    COrganizationCache* ToolBarOrganization() override { return &organization; }
    int StreamByteRate(const char* id, int number) override
    {
        // Each question is recorded, so a test can see which channel was asked for and also that
        // none was.
        asked.emplace_back(id, number);
        return number == 0 ? rateOfChannel0 : rate;
    }

    TwoDevices source;
    COrganizationCache organization{&source};
    std::string deviceId;
    int channel = 0;
    // The two rates differ, so the result alone tells whether channel 0 or another channel was
    // read.
    int rate = 131072;
    int rateOfChannel0 = 2048;
    std::vector<std::pair<std::string, int>> asked;
    std::vector<std::pair<UINT, int>> commands;
};

class PaneToolBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before Create, because the strip takes its pictures and texts from these
        // services.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        ASSERT_TRUE(toolBar.Create(&host, CString(VELA_PROGRAM_DIR L"/")));
        ui.Pump();
    }
    void TearDown() override { InstallSkinServices(SkinServices{}); }

    void Show()
    {
        toolBar.SetWindowPos(&CWnd::wndTop, 300, 200, kToolBarWidth, kToolBarHeight, SWP_SHOWWINDOW);
        // The strip hides when another window takes activation, so it is made the active one
        // before a test uses it.
        toolBar.SetActiveWindow();
        ui.Pump();
    }

    static bool Enabled(CWnd& window) { return ::IsWindowEnabled(window.GetSafeHwnd()) != FALSE; }

    vela::automation::Session ui;
    RecordingToolBarHost host;
    CWindowToolBarDlg toolBar;
};

TEST(PaneToolBarRules, TheBitRateIsWholeKilobitsWithTwoZeroDecimals)
{
    // The rate is bytes times 8 divided by 1024 in whole numbers: 131072 gives 1024, while 127
    // gives 1016 / 1024 and so 0. A negative rate means that there is none and gives an empty
    // text, not zero.
    const std::pair<int, const wchar_t*> cases[] = {{131072, L"1024.00"}, {100, L"0.00"}, {127, L"0.00"},
                                                    {128, L"1.00"},       {0, L"0.00"},   {-1, L""}};
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(BitRateText(rate), CString(text)) << rate;
}

TEST_F(PaneToolBar, ACamerasRateIsItsChannelZerosAndMissingDevicesOrChannelsHaveNone)
{
    EXPECT_EQ(ToolBarByteRate(host, "7", 3), 2048) << "IPC: channel 0 whatever the pane's channel";
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back(), (std::pair<std::string, int>{"7", 0}));
    EXPECT_EQ(ToolBarByteRate(host, "9", 3), 131072);
    EXPECT_EQ(host.asked.back(), (std::pair<std::string, int>{"9", 3}));
    // Cleared so that the last check proves that the host is not even asked about an unknown
    // device or channel.
    host.asked.clear();
    EXPECT_EQ(ToolBarByteRate(host, "9", 12), -1) << "no such channel";
    EXPECT_EQ(ToolBarByteRate(host, "404", 0), -1) << "no such device";
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(PaneToolBar, TheStripIsA180By24LayeredWindowWhoseGreenIsItsColourKey)
{
    EXPECT_FALSE(toolBar.IsWindowVisible()) << "created hidden";
    CRect rect;
    toolBar.GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), kToolBarWidth);
    EXPECT_EQ(rect.Height(), kToolBarHeight);
    EXPECT_NE(toolBar.GetExStyle() & WS_EX_LAYERED, 0u);
    // The start values of the key and the flags differ from the expected ones, so the checks below
    // pass only if the call has written them.
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(toolBar.GetSafeHwnd(), &key, &alpha, &flags))
        << "set through the function found in User32.DLL";
    EXPECT_EQ(key, RGB(0, 255, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));

    HMODULE user = LoadLibraryW(L"User32.DLL");
    ASSERT_NE(user, nullptr);
    EXPECT_NE(GetProcAddress(user, "SetLayeredWindowAttributes"), nullptr);
    EXPECT_EQ(GetProcAddress(user, "NoSuchFunction"), nullptr);
    // Pairs with the LoadLibraryW above, which raised the library's reference count.
    FreeLibrary(user);

    // Selects a channel, so that the strip has a rate to show in the picture.
    host.deviceId = "9";
    host.channel = 1;
    Show();
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(toolBar.GetSafeHwnd(), std::string(folder) + "/pane-toolbar.png"));
    }
}

// The bit rate lies on the colour key: each of its pixels is the text colour or what the strip
// shows without a rate, never a mix of the text and the key (which the screen shows as a green
// fringe), and the widest rate a camera gives shows whole inside its area.
TEST_F(PaneToolBar, TheBitRateShowsWholeInTextColourOverTheKey)
{
    // The right end of the 180 pixel strip. Right and bottom are exclusive, which makes 44 columns
    // and 24 rows.
    const RECT area{135, 0, 179, 24};
    auto pixels = [&] {
        // The strip is repainted and its messages are handled before any pixel is read; otherwise
        // the rate of the pass before would still be there. Pixels are stored row by row, and the
        // index arithmetic below depends on that.
        toolBar.Invalidate();
        ui.Pump();
        std::vector<COLORREF> out;
        HDC dc = ::GetDC(toolBar.GetSafeHwnd());
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                out.push_back(::GetPixel(dc, x, y));
        ::ReleaseDC(toolBar.GetSafeHwnd(), dc);
        return out;
    };
    Show();
    // Taken while no channel is selected, so this is the area without a rate and the base for
    // every comparison.
    const std::vector<COLORREF> bare = pixels();
    host.deviceId = "9";
    host.channel = 1;
    // These show as 4000.00, 1024.00 and 0.00, from the widest text to the narrowest.
    for (int rate : {512000, 131072, 100}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        host.rate = rate;
        const std::vector<COLORREF> shown = pixels();
        // The bounds start reversed, so the first changed pixel sets both of them.
        int ink = 0, mixed = 0, left = area.right, right = area.left;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == bare[i])
                continue;
            // Turns the index back into a column: 50 lies in the second row at 135 + 50 % 44 =
            // 141.
            const int x = area.left + static_cast<int>(i) % (area.right - area.left);
            // A changed pixel that is not exactly the text colour counts as mixed, as smoothed
            // letter edges would be.
            ++(shown[i] == RGB(21, 167, 252) ? ink : mixed);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_GT(ink, 20) << "the rate is drawn";
        EXPECT_EQ(mixed, 0) << "pixels mixing the text with the key";
        // At least one column on either side has to stay unchanged. A text cut off at the border
        // would reach columns 135 or 178.
        EXPECT_GT(left, area.left) << "the text starts inside the area";
        EXPECT_LT(right, area.right - 1) << "the text ends inside the area";
    }
}

TEST_F(PaneToolBar, ButtonStatesLatchAndDisableAndAreAllReleasedAgain)
{
    // The arguments stand for talk, record and face: 1 latches a button, 0 releases it and -1
    // disables it.
    toolBar.SetButtonStates(1, 1, -1);
    EXPECT_EQ(toolBar.skin.talk.checked, 1);
    EXPECT_EQ(toolBar.skin.record.checked, 1);
    EXPECT_EQ(toolBar.skin.face.checked, 0);
    EXPECT_FALSE(Enabled(toolBar.skin.face));
    EXPECT_TRUE(Enabled(toolBar.skin.talk));

    // Talk goes from latched to disabled and has to lose its latch as well, while face becomes
    // usable again in the same call that latches it.
    toolBar.SetButtonStates(-1, 0, 1);
    EXPECT_FALSE(Enabled(toolBar.skin.talk));
    EXPECT_EQ(toolBar.skin.talk.checked, 0);
    EXPECT_EQ(toolBar.skin.record.checked, 0);
    EXPECT_EQ(toolBar.skin.face.checked, 1);
    EXPECT_TRUE(Enabled(toolBar.skin.face));

    // Zeros have to undo both states, whatever the calls before have left.
    toolBar.SetButtonStates(0, 0, 0);
    for (CxSkinButton* button : {&toolBar.skin.talk, &toolBar.skin.record, &toolBar.skin.face}) {
        EXPECT_EQ(button->checked, 0);
        EXPECT_TRUE(Enabled(*button));
    }
}

TEST_F(PaneToolBar, EachButtonGoesToTheMainDialogWithTheFaceState)
{
    Show();
    // Only face is latched. Its state has to arrive with the command of each button, not just with
    // its own.
    toolBar.SetButtonStates(0, 0, 1);
    const UINT ids[] = {IDC_TOOLBAR_RECORD, IDC_TOOLBAR_SNAPSHOT, IDC_TOOLBAR_COLOR,
                        IDC_TOOLBAR_TALK,   IDC_TOOLBAR_PLAYBACK, IDC_TOOLBAR_FACE};
    for (UINT id : ids) {
        // Activated again before each click, so that the strip is in front and visible whatever
        // the click before has caused.
        toolBar.SetActiveWindow();
        ui.Pump();
        ui.Click(::GetDlgItem(toolBar.GetSafeHwnd(), static_cast<int>(id)));
        ui.Pump();
    }
    // One command per click, in the order of the clicks; a button that reported twice would show
    // here.
    ASSERT_EQ(host.commands.size(), std::size(ids));
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(host.commands[i].first, ids[i]);
        EXPECT_EQ(host.commands[i].second, 1);
    }
}

TEST_F(PaneToolBar, AnotherWindowTakingActivationHidesTheStrip)
{
    CWnd other;
    // Created before the strip is shown, so that creating it cannot take the activation away from
    // the strip and hide it too early.
    other.CreateEx(0, AfxRegisterWndClass(0), L"Other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0);
    Show();
    // Without this check the test would also pass for a strip that was never shown.
    ASSERT_TRUE(toolBar.IsWindowVisible());
    other.SetActiveWindow();
    ui.Pump();
    EXPECT_FALSE(toolBar.IsWindowVisible());
    other.DestroyWindow();
}

}  // namespace
