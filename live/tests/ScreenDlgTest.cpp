/*
 * Drives the screen-layout pop-up in a GUI test session and checks what it asks of its host. One
 * test calls the disabling rule directly and needs no window. The others create the dialog over a
 * recording host, show it, click or press a key, and pump messages before they read the host's
 * records and the dialog's flags. The skin services have to be installed before the dialog is
 * created, because its buttons get their place and look from them.
 */
#include "live/ScreenDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"

namespace {

// The main working dialog as the pop-up sees it: a window of its own and a record of what it was
// asked to do.
class RecordingScreenHost : public IScreenHost {
public:
    // The window is real and visible because tests move it between monitors and activate it to
    // take activation away from the pop-up.
    RecordingScreenHost()
    {
        main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
    }
    ~RecordingScreenHost() override
    {
        if (main.GetSafeHwnd() != nullptr)
            main.DestroyWindow();
    }
    void OnSplitScreen(UINT id) override { layouts.push_back(id); }
    CWnd* ScreenMainWindow() override { return &main; }
    RECT MainScreenRect() override { return screen; }
    // Stores the rectangle as well as recording it, so MainScreenRect answers with the new area
    // from then on.
    void EnterFullScreen(const RECT& rect) override
    {
        screen = rect;
        entered.push_back(rect);
    }
    void LeaveFullScreen() override { ++left; }
    int MaxScreen() override { return maxScreen; }

    CWnd main;
    RECT screen{0, 0, 1024, 768};
    // 100 is the largest layout count, so by default no button is disabled.
    int maxScreen = 100;
    std::vector<UINT> layouts;
    std::vector<RECT> entered;
    // Counts the calls of LeaveFullScreen; it is not a coordinate.
    int left = 0;
};

class ScreenPopup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text lookup returns the key itself, so captions do not depend on a language file.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
    }
    void TearDown() override
    {
        // The monitor list is set on the class, not on one session, so an empty list takes back
        // what a test put there before the next test runs.
        vela::automation::Session::UseHeadlessMonitors({});
        InstallSkinServices(SkinServices{});
    }

    // A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void Create(const CString& folder = CString(VELA_PROGRAM_DIR L"/"))
    {
        ASSERT_TRUE(dialog.Create(&host, &host.main, folder));
        ui.Pump();
    }

    void Show()
    {
        // SWP_NOSIZE makes the call ignore the zero width and height, so the pop-up keeps the size
        // it was created with.
        dialog.SetWindowPos(&CWnd::wndTop, 200, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        dialog.SetActiveWindow();
        ui.Pump();
    }

    // Reads the window's own style bit. IsWindowVisible would also depend on whether its parents
    // are visible.
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }

    int WhitePixels(UINT id) { return PixelsOf(id, RGB(255, 255, 255)); }
    // Counts the pixels of exactly this colour in the button's client area, adding 0 or 1 per
    // comparison. If the dialog has no such button, the rectangle stays empty and the result is 0.
    int PixelsOf(UINT id, COLORREF colour)
    {
        HWND button = ::GetDlgItem(dialog.GetSafeHwnd(), static_cast<int>(id));
        RECT client{};
        ::GetClientRect(button, &client);
        HDC dc = ::GetDC(button);
        int count = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                count += ::GetPixel(dc, x, y) == colour;
        ::ReleaseDC(button, dc);
        return count;
    }

    // Members are destroyed in reverse order: the dialog first, then the host whose window it was
    // created on, and the session last.
    vela::automation::Session ui;
    RecordingScreenHost host;
    CScreenDlg dialog;
};

TEST(ScreenPopupRules, MaxScreenDisablesBothButtonsOfEveryCountAboveIt)
{
    struct Case {
        int maxScreen;
        // Counts whose two buttons go: 1 4 6 8 9 10 13 16 20 25 36 64 100.
        const char* disabled;
    };
    // Each string has one digit per count, 1 meaning both buttons are disabled. For 9 the five
    // counts 1, 4, 6, 8 and 9 stay and the other eight go. 64 and 99 give the same row because no
    // count lies between 64 and 100. Zero, negative values and values above 100 disable nothing.
    const Case cases[] = {
        {1, "0111111111111"},  {9, "0000011111111"},  {10, "0000001111111"},
        {99, "0000000000001"}, {64, "0000000000001"}, {100, "0000000000000"},
        {0, "0000000000000"},  {-5, "0000000000000"}, {250, "0000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MaxScreen " << c.maxScreen);
        const std::vector<UINT> disabled = ScreenButtonsDisabledBy(c.maxScreen);
        for (int position = 0; position < kScreenLayoutCount; ++position) {
            const bool off = c.disabled[position] == '1';
            // The same position is tested in both columns, since a count loses its two buttons
            // together.
            for (UINT id : {IDC_SCREEN_FIRST + position, IDC_SCREEN_FROM_FIRST + position}) {
                const bool listed = std::find(disabled.begin(), disabled.end(), id) != disabled.end();
                EXPECT_EQ(listed, off) << id;
            }
        }
        EXPECT_EQ(std::find(disabled.begin(), disabled.end(), IDC_SCREEN_FULL), disabled.end());
    }
}

TEST_F(ScreenPopup, TheSkinMakesTheTwentySevenButtonsAndMaxScreenDisablesThoseAboveIt)
{
    // Set before Create, so the limit is in place whenever the dialog asks for it.
    host.maxScreen = 9;
    Create();
    CRect window;
    dialog.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), 134);
    EXPECT_EQ(window.Height(), 308);
    EXPECT_FALSE(Shown(dialog)) << "created hidden";
    for (const CScreenDlgBmp::Entry& entry : CScreenDlgBmp::kEntries) {
        SCOPED_TRACE(std::wstring(entry.skinName));
        HWND button = ::GetDlgItem(dialog.GetSafeHwnd(), static_cast<int>(entry.id));
        ASSERT_NE(button, nullptr);
        CRect rect;
        ::GetWindowRect(button, &rect);
        EXPECT_GT(rect.Width(), 0);
        // The remainder folds both columns onto one position: with thirteen counts, offset 13
        // becomes 0 again. This relies on the from-first ids following directly after the first
        // column's ids.
        const UINT position = entry.id == IDC_SCREEN_FULL ? 0 : (entry.id - IDC_SCREEN_FIRST) % kScreenLayoutCount;
        // 10 and above go; 1, 4, 6, 8 and 9 stay, as does "Full".
        EXPECT_EQ(::IsWindowEnabled(button) != FALSE, position < 5) << entry.id;
    }
    // The pane counts carry their captions in white, greyed when disabled; the from-first column and
    // "Full" none.
    Show();
    // The pop-up stands at (200, 100), so this keeps the cursor off its buttons while their pixels
    // are counted.
    ui.MoveTo(POINT{0, 0});
    ui.Pump();
    EXPECT_GT(WhitePixels(4717), 10);
    EXPECT_GT(PixelsOf(4729, ::GetSysColor(COLOR_GRAYTEXT)), 10) << "a disabled button keeps its caption, greyed";
    EXPECT_EQ(WhitePixels(4729), 0);
    EXPECT_EQ(WhitePixels(4730), 0);
    EXPECT_EQ(WhitePixels(IDC_SCREEN_FULL), 0);

    // The picture is taken only when the environment variable names a folder.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(dialog.GetSafeHwnd(), std::string(folder) + "/screen-popup.png"));
    }
}

TEST_F(ScreenPopup, ALayoutButtonHandsItsIdToTheMainDialogAndHides)
{
    Create();
    // The first and last id of each column: 4717 to 4729 and 4730 to 4742, thirteen each.
    const UINT ids[] = {4717, 4729, 4730, 4742};
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        // Each click hides the pop-up, so it has to be shown again for the next id.
        Show();
        ASSERT_TRUE(Shown(dialog));
        ui.Click(::GetDlgItem(dialog.GetSafeHwnd(), static_cast<int>(id)));
        ui.Pump();
        EXPECT_FALSE(Shown(dialog));
        ASSERT_FALSE(host.layouts.empty());
        EXPECT_EQ(host.layouts.back(), id);
    }
    EXPECT_EQ(host.layouts.size(), std::size(ids));
    // Still 1 after four choices, so this is a flag and not a counter.
    EXPECT_EQ(dialog.layoutChosen, 1);
    EXPECT_TRUE(host.entered.empty());
}

TEST_F(ScreenPopup, FullGoesToTheMonitorHoldingTheMainDialogsCentreAndBack)
{
    // Two monitors side by side, the second starting at x = 1024. Right edges are exclusive, so
    // column 1023 belongs to the first and 1024 to the second.
    vela::automation::Session::UseHeadlessMonitors({RECT{0, 0, 1024, 768}, RECT{1024, 0, 2304, 1024}});
    Create();
    struct Case {
        RECT main;
        RECT expected;
    };
    const Case cases[] = {
        // Spanning both, its centre (1150, 384) on the second.
        {RECT{600, 0, 1700, 768}, RECT{1024, 0, 2304, 1024}},
        // Its centre (1023, 384) on the last column of the first.
        {RECT{500, 0, 1546, 768}, RECT{0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        host.main.MoveWindow(&c.main);
        Show();
        ui.Click(::GetDlgItem(dialog.GetSafeHwnd(), static_cast<int>(IDC_SCREEN_FULL)));
        ui.Pump();
        EXPECT_FALSE(Shown(dialog));
        EXPECT_EQ(dialog.fullScreen, 1);
        ASSERT_FALSE(host.entered.empty());
        const RECT got = host.entered.back();
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);

        const int leftBefore = host.left;
        // Full screen is on, so this call leaves it. Without it the next case's click would leave
        // full screen instead of entering it.
        dialog.ToggleFullScreen();
        EXPECT_EQ(dialog.fullScreen, 0);
        EXPECT_EQ(host.left, leftBefore + 1);
    }
    EXPECT_EQ(host.entered.size(), 2u);
    EXPECT_TRUE(host.layouts.empty()) << "full screen is no layout command";

    // No monitor under the centre: the primary screen's size at (0, 0).
    host.main.MoveWindow(5000, 5000, 200, 200);
    // The loop ended with full screen off, so this call enters it. The centre is (5100, 5100),
    // well past the second monitor's right edge at 2304.
    dialog.ToggleFullScreen();
    ASSERT_EQ(host.entered.size(), 3u);
    EXPECT_EQ(host.entered.back().left, 0);
    EXPECT_EQ(host.entered.back().top, 0);
    EXPECT_EQ(host.entered.back().right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(host.entered.back().bottom, ::GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(ScreenPopup, LosingActivationOrEscapeHidesIt)
{
    Create();
    Show();
    ASSERT_TRUE(Shown(dialog));
    // Activating another window is what deactivates the pop-up; nothing is clicked in it.
    host.main.SetActiveWindow();
    ui.Pump();
    EXPECT_FALSE(Shown(dialog));

    Show();
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_FALSE(Shown(dialog));
    EXPECT_TRUE(host.layouts.empty());
    // Hiding the pop-up is separate from leaving full screen, so the host must not be told to
    // leave.
    EXPECT_EQ(host.left, 0);
}

TEST_F(ScreenPopup, WithoutItsSkinFileTheButtonsTakeNoRoomAndTheSwitchStillWorks)
{
    // Create still has to succeed here, as the helper asserts it, although no skin can be loaded.
    Create(CString(L"/nonexistent-program-folder/"));
    HWND button = ::GetDlgItem(dialog.GetSafeHwnd(), 4717);
    RECT rect{};
    ::GetWindowRect(button, &rect);
    EXPECT_EQ(rect.right - rect.left, 0) << "a button the skin does not place takes no room";
    // A button without width cannot be clicked, so the two commands are called directly.
    dialog.ToggleFullScreen();
    EXPECT_EQ(host.entered.size(), 1u);
    dialog.OnSplitScreen(4718);
    EXPECT_EQ(host.layouts, std::vector<UINT>{4718});
}

}  // namespace
