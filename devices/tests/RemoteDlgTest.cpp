// The remote keypad driven as the operator drives it, over a main view whose panes and streams
// the test sets.
#include "devices/RemoteDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "FakePtzHost.h"
#include "PanelHost.h"
#include "corvex/LogicCodes.h"
#include "devices/PtzRecords.h"
#include "res/PtzResources.h"

namespace {

std::vector<UINT> barMessages;  // GUI thread only

// Notes the hold and release messages in the order they arrive, then passes them to the default
// procedure like everything else, so the window otherwise behaves as a plain one.
LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TASK_HOLD_REMOTE || message == WM_TASK_RELEASE_REMOTE)
        barMessages.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

class FakeMainView : public FakePtzHost {
public:
    FakeMainView() { folder = CString((std::string(VELA_PROGRAM_DIR) + "/").c_str()); }
};

class RemoteKeypad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and outlives the fixture, so messages of an earlier test would
        // otherwise be counted here.
        barMessages.clear();
        WNDCLASSW barClass{};
        barClass.lpfnWndProc = &BarProc;
        barClass.lpszClassName = L"RemoteTestBottomBar";
        // The class stays registered for the process: from the second test on this call fails and
        // the earlier registration serves, so its result is not checked.
        RegisterClassW(&barClass);
        ownerWindow = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                      nullptr, nullptr, nullptr);
        owner.Attach(ownerWindow);
        ASSERT_TRUE(keypad.Create(&view, &owner));
    }
    void TearDown() override
    {
        keypad.DestroyWindow();
        if (view.bar.GetSafeHwnd() != nullptr)
            view.bar.DestroyWindow();
        owner.Detach();
        DestroyWindow(ownerWindow);
    }
    // Call it after SetUp, which registers the class. A test that leaves it out runs with a null
    // bar, the case the last test needs.
    void MakeBottomBar()
    {
        view.bar.Attach(CreateWindowExW(0, L"RemoteTestBottomBar", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr));
    }
    HWND Key(int id) { return ::GetDlgItem(keypad.GetSafeHwnd(), id); }
    void Press(int id)
    {
        ui.Click(Key(id));
        ui.Pump();
    }

    PanelHost skins;  // the program folder's skin bitmaps
    // Bound to a member of skins, so skins has to stay declared above it. Members go in reverse
    // order, so the keypad is gone before the owner, view and skins it was used with.
    vela::automation::Session& ui = skins.ui;
    FakeMainView view;
    HWND ownerWindow = nullptr;
    CWnd owner;
    CRemoteDlg keypad;
};

}  // namespace

TEST_F(RemoteKeypad, EveryKeySendsItsCodeToTheSelectedPanesDevice)
{
    view.selected = 2;
    view.Play(2, "1003", 0, 0);  // a stream that no longer plays comes first
    view.Play(2, "1005", 0);
    keypad.ShowKeypad();
    ui.Pump();
    for (const RemoteKey& key : kRemoteKeys) {
        if (key.keyCode == 0)
            continue;
        SCOPED_TRACE(key.skinName);
        ASSERT_NE(Key(key.id), nullptr);
        ASSERT_TRUE(IsWindowEnabled(Key(key.id)));
        // Emptied for each key, so a size of 1 proves that one click posts exactly one record.
        view.posted.clear();
        Press(key.id);
        ASSERT_EQ(view.posted.size(), 1u);
        const LogicCommand& sent = view.posted[0];
        EXPECT_EQ(sent.code, LOGIC_CMD_PTZ_EXTENDED);
        EXPECT_EQ(sent.value, 1);
        EXPECT_EQ(sent.wide32, key.keyCode);
        // Pane 2 lists 1003 first and 1005 second; 1005 here shows that the stream not playing was
        // passed over.
        EXPECT_STREQ(sent.deviceId, "1005");
        EXPECT_STREQ(sent.secondText, "111");
    }
    Press(IDC_REMOTE_EXIT);
    EXPECT_FALSE(keypad.IsWindowVisible());
}

TEST_F(RemoteKeypad, KeysFollowTheSelectedPanesVideo)
{
    view.selected = 1;  // shows nothing
    keypad.ShowKeypad();
    ui.Pump();
    // The exit key lies outside this id range and stays enabled, so the keypad can be closed when
    // nothing plays.
    for (int id = IDC_REMOTE_FIRST_KEY; id <= IDC_REMOTE_LAST_KEY; ++id)
        ASSERT_FALSE(IsWindowEnabled(Key(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(Key(IDC_REMOTE_EXIT)));

    view.Play(1, "1003", 0);
    keypad.UpdateKeysEnabled();
    EXPECT_TRUE(IsWindowEnabled(Key(1070)));

    view.selected = -1;  // no pane: the keys stay as they are and send nothing
    view.streams.clear();
    keypad.UpdateKeysEnabled();
    EXPECT_TRUE(IsWindowEnabled(Key(1070)));
    Press(1070);
    EXPECT_TRUE(view.posted.empty());
}

TEST_F(RemoteKeypad, AKeyWithoutAPlayingStreamSendsNothing)
{
    view.selected = 0;
    view.Play(0, "1003", 0, 0);  // listed, but not playing
    keypad.ShowKeypad();
    // Enables the keys by hand so that the click reaches the sending code; a disabled key would
    // let the test pass without trying it.
    keypad.skin.EnableKeys();
    ui.Pump();
    Press(1066);
    EXPECT_TRUE(view.posted.empty()) << "a record with an empty device id would go out";
}

TEST_F(RemoteKeypad, OpensByTheMainViewOrTheMonitorAndHoldsTheTaskOnce)
{
    MakeBottomBar();
    keypad.ShowKeypad();
    ui.Pump();
    CRect placed;
    keypad.GetWindowRect(&placed);
    // The owner is 1024 by 768 at the origin, so 1124 is its right edge plus 100 and 818 its
    // bottom edge plus 50. The corner comes to 779, 518 and the size to 270 by 230.
    EXPECT_EQ(placed, CRect(1124 - 345, 818 - 300, 1124 - 345 + 270, 818 - 300 + 230));
    EXPECT_EQ(view.popupsHidden, 1);
    EXPECT_EQ(view.popups, std::vector<HWND>{keypad.GetSafeHwnd()});
    EXPECT_EQ(view.pauses, 1);

    keypad.ShowKeypad();  // already open: only the focus
    ui.Pump();
    EXPECT_EQ(barMessages, std::vector<UINT>{WM_TASK_HOLD_REMOTE});

    keypad.ShowWindow(SW_HIDE);
    ui.Pump();
    EXPECT_EQ(barMessages, (std::vector<UINT>{WM_TASK_HOLD_REMOTE, WM_TASK_RELEASE_REMOTE}));

    view.fullScreen = true;
    keypad.ShowKeypad();
    ui.Pump();
    keypad.GetWindowRect(&placed);
    // The owner's size no longer counts: the corner is 3495, 780, measured back from 3840 and 1080
    // by the same 345 and 300.
    EXPECT_EQ(placed.TopLeft(), CPoint(3840 - 345, 1080 - 300));
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(keypad.GetSafeHwnd(), std::string(folder) + "/remote-keypad.png"));
    }
}

TEST_F(RemoteKeypad, WithoutABottomToolBarNoHoldIsSent)
{
    keypad.ShowKeypad();
    ui.Pump();
    keypad.ShowWindow(SW_HIDE);
    ui.Pump();
    EXPECT_TRUE(barMessages.empty());
    // The pause goes with the hold: with a bar the same opening counts one pause, without it none.
    EXPECT_EQ(view.pauses, 0);
}
