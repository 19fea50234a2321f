// Dialogs from templates, the modal loop, the dialog keyboard and message boxes, driven through
// the automation library.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "win/Dialogs.h"
#include "win/Time.h"

#include <gtest/gtest.h>

using namespace testsupport;
using vela::automation::Session;

namespace {

constexpr int kDialogId = 9001;
constexpr int kEditA = 101;
constexpr int kEditB = 102;

// Every test starts with the same template registered and an enabled, visible owner window. No
// test destroys the owner itself; TearDown clears the top-level windows that are left.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        // The clock is process-wide state, so TearDown must switch back to real time or later
        // tests would run on the virtual one.
        PlatformClock::SetVirtual(0, 1000);
        DialogTemplate t;
        t.id = kDialogId;
        t.caption = L"Test Dialog";
        // WS_VISIBLE is left out: DialogBoxParamW shows a modal dialog anyway, but a test that
        // uses CreateDialogParamW has to call ShowWindow itself.
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 200;
        t.cy = 100;
        // Plain recording windows stand for edit fields: they take focus and tab stops.
        t.items.push_back(DialogItemTemplate{RecordingClass(), kEditA, L"a", 10, 10, 80, 20, WS_VISIBLE | WS_TABSTOP, 0});
        // Items are created in this order, which is also the tab order, so kEditA is the first tab
        // stop.
        t.items.push_back(DialogItemTemplate{RecordingClass(), kEditB, L"b", 10, 40, 80, 20, WS_VISIBLE | WS_TABSTOP, 0});
        RegisterDialogTemplate(t);
        owner = CreateWindowExW(0, RecordingClass(), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
            nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        Reset();
        DestroyAllTopLevel();
        PlatformClock::SetReal();
    }
    HWND owner = nullptr;
};

// Filled in while the modal loop runs and checked after DialogBoxParamW returns, when the dialog
// is already gone.
struct DialogSeen {
    bool ownerDisabled = false;
    int focusAtStart = 0;
    int initCount = 0;
};
// Global because TestDialogProc is a plain function and cannot capture a test's locals; a test
// that checks it resets it first.
DialogSeen g_seen;

// Serves both modal and modeless dialogs. Returning FALSE leaves a message to the dialog manager's
// default handling.
INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        ++g_seen.initCount;
        return TRUE; // focus to the first tab stop
    }
    // The template has no buttons, so Enter arrives as IDOK and Escape as IDCANCEL straight from
    // the dialog manager. The id is the low word only; the high word carries a notification code.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

TEST_F(DialogTest, EnterAndEscapeEndTheModalLoopWithOkAndCancel)
{
    struct Case {
        UINT key;
        INT_PTR expected;
    };
    for (Case c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
        Session ui;
        g_seen = DialogSeen{};
        // The watcher must be set before DialogBoxParamW, which blocks until EndDialog: the key
        // pressed in here is what lets the call return.
        ui.WhenWindowOpens(L"Test Dialog", [&](HWND dialog) {
            g_seen.ownerDisabled = !IsWindowEnabled(owner);
            g_seen.focusAtStart = GetDlgCtrlID(GetFocus());
            EXPECT_EQ(GetParent(dialog), owner);
            ui.PressKey(c.key);
        });
        const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogId), owner, &TestDialogProc, 0);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(g_seen.initCount, 1);
        EXPECT_TRUE(g_seen.ownerDisabled);
        EXPECT_EQ(g_seen.focusAtStart, kEditA);
        // The owner has to be usable again by the time the modal call returns.
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(ui.WindowWithCaption(L"Test Dialog"), nullptr);
    }
}

TEST_F(DialogTest, TabMovesFocusBetweenTabStopsAndWraps)
{
    // A modeless dialog has no loop of its own, so this test takes the messages and offers them to
    // IsDialogMessageW itself.
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogId), owner, &TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    Session ui;
    ui.Pump();
    SetFocus(GetDlgItem(dialog, kEditA));
    MSG msg{};
    // Shift is already released when the loop below starts. Key state follows the messages as they
    // are taken from the queue, so Shift still counts as down when the Tab is read.
    auto pressTab = [&](bool shift) {
        if (shift)
            ui.KeyDown(VK_SHIFT);
        ui.PressKey(VK_TAB);
        if (shift)
            ui.KeyUp(VK_SHIFT);
        // Messages that IsDialogMessageW accepts are already processed; dispatching them again
        // would handle the key twice.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    };
    // From A, Tab goes to B, a second Tab wraps to A, and Shift+Tab wraps backwards to B.
    pressTab(false);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditB);
    pressTab(false);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditA);
    pressTab(true);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kEditB);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, DialogItemsReadAndWriteTextAndNumbers)
{
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogId), owner, &TestDialogProc, 0);
    ASSERT_TRUE(dialog);
    struct Case {
        const wchar_t* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    };
    // The limits follow the sign flag: 4294967295 is the largest UINT and 4294967296 is one too
    // many, while 2147483648 is one past the largest signed int. Text that fails to translate
    // gives 0.
    const Case cases[] = {
        {L"42", TRUE, TRUE, 42},
        {L"  -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {L"-7", FALSE, FALSE, 0},
        {L"12x", TRUE, FALSE, 0},
        {L"", TRUE, FALSE, 0},
        {L"4294967295", FALSE, TRUE, 4294967295u},
        {L"4294967296", FALSE, FALSE, 0},
        {L"2147483648", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog, kEditA, c.text);
        // Starts as neither TRUE nor FALSE, so the check fails if the call leaves it unwritten.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, kEditA, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.translated) << c.text;
    }
    // Signed output matters here: the same bits read as unsigned would be 4294967281.
    SetDlgItemInt(dialog, kEditB, static_cast<UINT>(-15), TRUE);
    wchar_t text[8];
    EXPECT_EQ(GetDlgItemTextW(dialog, kEditB, text, 8), 3u);
    EXPECT_STREQ(text, L"-15");
    EXPECT_EQ(GetDlgItemTextW(dialog, kEditB, text, 2), 1u); // cut to the buffer
    EXPECT_STREQ(text, L"-");
    DestroyWindow(dialog);
}

TEST_F(DialogTest, MessageBoxIsAnsweredAndRecorded)
{
    Session ui;
    // Both boxes share this caption, so the one watcher answers both. Enter takes the default
    // button: No in the first box because of MB_DEFBUTTON2, OK in the second.
    ui.WhenWindowOpens(L"System Prompt", [&](HWND box) {
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetParent(box), owner);
        ui.PressKey(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(owner, L"Delete the plan?", L"System Prompt", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(owner, L"Saved", L"System Prompt", MB_OK), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Delete the plan?");
    // The recorded type also holds the icon and default-button bits, so the mask keeps just the
    // button set.
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(ui.MessageBoxes()[1].caption, L"System Prompt");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The box draws the icon its type asks for, each kind in its own colours with its sign.
TEST_F(DialogTest, MessageBoxDrawsTheIconOfItsKind)
{
    const struct Case {
        UINT type;
        COLORREF shape, sign;
    } cases[] = {{MB_ICONQUESTION, RGB(0, 103, 192), RGB(255, 255, 255)},
                 {MB_ICONEXCLAMATION, RGB(255, 185, 0), RGB(0, 0, 0)},
                 {MB_ICONINFORMATION, RGB(0, 103, 192), RGB(255, 255, 255)},
                 {MB_ICONHAND, RGB(232, 17, 35), RGB(255, 255, 255)}};
    Session ui;
    // One watcher serves all four boxes, so the loop points this at the current case before
    // opening each box.
    const Case* showing = nullptr;
    int shape = 0, sign = 0;
    ui.WhenWindowOpens(L"System Prompt", [&](HWND box) {
        const Case& k = *showing;
        // Pending paints must run first, or the icon's pixels would be read before it is drawn.
        ui.Pump();
        HWND icon = GetDlgItem(box, 0x14);
        ASSERT_NE(icon, nullptr);
        RECT client{};
        GetClientRect(icon, &client);
        HDC dc = GetDC(icon);
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                const COLORREF pixel = GetPixel(dc, x, y);
                // Only exact matches count, so blended edge pixels are left out and the checks
                // below are lower bounds.
                shape += pixel == k.shape;
                sign += pixel == k.sign;
            }
        ReleaseDC(icon, dc);
        ui.PressKey(VK_RETURN);
    });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        showing = &k;
        shape = sign = 0;
        MessageBoxW(owner, L"Delete the plan?", L"System Prompt", MB_OK | k.type);
        EXPECT_GT(shape, 300) << "the circle or triangle";
        EXPECT_GT(sign, 20) << "the sign on it";
    }
}

TEST_F(DialogTest, MessageBoxWatcherSeesEveryBoxWithItsText)
{
    Session ui;
    std::vector<std::wstring> seen;
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& box) {
        seen.push_back(box.caption + L": " + box.text);
        // Answers through the button rather than the keyboard, with and without an owner window.
        ui.Click(GetDlgItem(box.box, IDOK));
    });
    EXPECT_EQ(MessageBoxW(owner, L"First", L"One", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"Second", L"Two", MB_OKCANCEL), IDOK);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"One: First", L"Two: Second"}));
}

// A window that opens whatever its caption, once each; the windows already there when the
// watcher is set are not news, even when they show later.
TEST_F(DialogTest, AnyWindowWatcherSeesEachWindowThatOpensAfterItOnce)
{
    Session ui;
    // Has an empty caption, so reporting it by mistake would add an empty string to the list.
    HWND before = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::wstring> seen;
    ui.WhenAnyWindowOpens([&](HWND window) {
        wchar_t caption[64] = {};
        GetWindowTextW(window, caption, 64);
        seen.push_back(caption);
        // Posted rather than sent, so the watcher returns before the modal loop picks up the
        // command and ends the dialog.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    ShowWindow(before, SW_SHOWNA);
    ui.Pump();
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogId), owner, &TestDialogProc, 0), IDCANCEL);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogId), owner, &TestDialogProc, 0), IDCANCEL);
    // Two entries with equal captions: each call creates a new window, and each is reported once.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Test Dialog", L"Test Dialog"}));
    DestroyWindow(before);
}

TEST_F(DialogTest, EscapeOnAYesNoBoxDoesNothingArrowsMoveAndOnAnOkBoxEscapeGivesOk)
{
    Session ui;
    int presses = 0;
    // Yes is the default button here, so IDNO shows that Escape left the box open and the arrow
    // moved the focus.
    ui.WhenWindowOpens(L"Q", [&](HWND) {
        ui.PressKey(VK_ESCAPE); // a Yes/No box has no Cancel: ignored
        ui.PressKey(VK_RIGHT);  // from Yes to No
        ui.PressKey(VK_RETURN);
        ++presses;
    });
    EXPECT_EQ(MessageBoxW(owner, L"?", L"Q", MB_YESNO), IDNO);
    ui.WhenWindowOpens(L"OK box", [&](HWND) { ui.PressKey(VK_ESCAPE); });
    EXPECT_EQ(MessageBoxW(owner, L"!", L"OK box", MB_OK), IDOK);
    EXPECT_EQ(presses, 1);
}
