// Messages: queues per thread, sending across threads, peeking, paint order, input and hooks.

#include "WindowTestSupport.h"

#include "user/Input.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace testsupport;

namespace {

// Tests how messages travel: queues that belong to threads, sends that cross them, the order in
// which posted, paint and quit messages come out, and how raw mouse and key input turns into
// window messages. Windows of the recording class log what they receive, and a test can supply its
// own answer to a message through Handlers(). Many tests create a window, call Pump to drain the
// messages of its creation, clear the log, post or inject something, pump again and compare the
// log with what they expect. The fixture calls Reset before and after each test, because log and
// handlers are reached through shared functions.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        DestroyAllTopLevel();
    }
    HWND MakeWindow(DWORD style = WS_POPUP | WS_VISIBLE, int x = 0, int y = 0, int w = 100, int h = 100)
    {
        return CreateWindowExW(0, RecordingClass(), L"", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
};

// A window on a thread of its own that answers WM_USER+1 by sending WM_USER+2 back to the
// window named in wParam, then adds 1 to lParam.
LRESULT WorkerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 1) {
        // The main thread is itself waiting in SendMessageW at this moment, so it has to run its
        // WM_USER+2 handler from inside that wait; otherwise both threads would wait for each
        // other.
        const LRESULT back = SendMessageW(reinterpret_cast<HWND>(w), WM_USER + 2, 0, l);
        return back + 1;
    }
    // Ends the GetMessageW loop of the thread that owns the window, so that the thread can be
    // joined.
    if (m == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

} // namespace

TEST_F(MessageTest, SendAcrossThreadsWaitsAndAnswersSendsBackWithoutDeadlock)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WorkerProc;
    wc.lpszClassName = L"TestWorker";
    RegisterClassW(&wc);
    HWND main = MakeWindow();
    // With the 4 sent below, this answers 40 and the worker adds 1, which gives the expected 41.
    Handlers()[WM_USER + 2] = [](HWND, WPARAM, LPARAM l) -> LRESULT { return l * 10; };

    // Written on the worker thread and read here, hence atomic.
    std::atomic<HWND> worker{nullptr};
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        worker = CreateWindowExW(0, L"TestWorker", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetEvent(ready);
        MSG msg;
        // Stops on 0, which means WM_QUIT, and also on -1, which means an error.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
    });
    // No send may start before this: until the worker has created its window, the handle is still
    // null.
    ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    // The worker sends back to us while we wait for its answer.
    EXPECT_EQ(SendMessageW(worker, WM_USER + 1, reinterpret_cast<WPARAM>(main), 4), 41);
    EXPECT_EQ(GetWindowThreadProcessId(worker, nullptr), GetWindowThreadProcessId(worker, nullptr));
    EXPECT_NE(GetWindowThreadProcessId(worker, nullptr), GetCurrentThreadId());
    // A window belongs to its thread: only that thread destroys it.
    EXPECT_FALSE(DestroyWindow(worker));
    // DefWindowProcW answers WM_CLOSE by destroying the window on its own thread; WM_DESTROY then
    // posts the quit message that ends the loop, so the join returns.
    PostMessageW(worker, WM_CLOSE, 0, 0);
    t.join();
    EXPECT_FALSE(IsWindow(worker));
    CloseHandle(ready);
}

TEST_F(MessageTest, PostedFromAnotherThreadWakesGetMessage)
{
    const DWORD me = GetCurrentThreadId();
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // make sure this thread has its queue
    std::thread t([me] {
        PostThreadMessageW(me, WM_APP + 5, 1, 2);
    });
    // The message was posted to the thread and belongs to no window, so a filter on a window
    // handle would not find it.
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_APP + 5);
    EXPECT_EQ(msg.lParam, 2);
    t.join();
}

TEST_F(MessageTest, PeekWithoutRemovalLeavesTheMessageAndFiltersByRange)
{
    HWND h = MakeWindow();
    Pump();
    PostMessageW(h, WM_USER + 10, 1, 0);
    PostMessageW(h, WM_USER + 20, 2, 0);
    MSG msg;
    // Equal bounds let exactly one message number through. Asking twice shows that the first look
    // left the message in the queue.
    ASSERT_TRUE(PeekMessageW(&msg, h, WM_USER + 10, WM_USER + 10, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, h, WM_USER + 10, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    // A range that skips the first message takes the second one out first.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 15, WM_USER + 25, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 20);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 10);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
}

TEST_F(MessageTest, PaintComesOnlyWhenNoPostedMessageIsWaiting)
{
    HWND h = MakeWindow();
    Pump();
    Log().clear();
    // The paint is requested before the two posts, so its coming last cannot be explained by the
    // order of the calls.
    InvalidateRect(h, nullptr, TRUE);
    PostMessageW(h, WM_USER + 1, 0, 0);
    PostMessageW(h, WM_USER + 2, 0, 0);
    Pump();
    auto seen = MessagesOf(h);
    auto paint = std::find(seen.begin(), seen.end(), WM_PAINT);
    ASSERT_NE(paint, seen.end());
    // Also fails if WM_USER+2 never arrived: find then gives end, and the difference is negative.
    EXPECT_GT(paint - std::find(seen.begin(), seen.end(), WM_USER + 2), 0);
    // The TRUE passed to InvalidateRect asked for the background to be erased as well.
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_ERASEBKGND), seen.end());
    // Painting validated the window: no second WM_PAINT.
    Log().clear();
    Pump();
    EXPECT_TRUE(MessagesOf(h).empty());
    RECT r{};
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

TEST_F(MessageTest, InvalidateValidateAndUpdateWindow)
{
    HWND h = MakeWindow();
    Pump();
    RECT part{10, 10, 20, 20};
    InvalidateRect(h, &part, FALSE);
    RECT r{};
    ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 20);
    // Validating the same rectangle that was invalidated leaves no update region behind.
    ValidateRect(h, &part);
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
    InvalidateRect(h, nullptr, FALSE);
    Log().clear();
    UpdateWindow(h); // paints at once, without the queue
    // The window was invalidated without erasing, so WM_PAINT stands alone in the log.
    EXPECT_EQ(MessagesOf(h), std::vector<UINT>{WM_PAINT});
}

TEST_F(MessageTest, QuitEndsGetMessageWithItsCode)
{
    PostQuitMessage(7);
    MSG msg;
    // GetMessageW returns zero for WM_QUIT, which is what ends a message loop; the exit code
    // travels in wParam.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessageTest, RegisteredMessagesAreSharedByName)
{
    const UINT a = RegisterWindowMessageW(L"VelaTestMessage");
    // Registered messages get numbers from 0xC000 to 0xFFFF, apart from the WM_USER and WM_APP
    // ranges.
    EXPECT_GE(a, 0xC000u);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessageW(L"velatestmessage"), a);
    EXPECT_NE(RegisterWindowMessageW(L"Other"), a);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
}

namespace {
// A hook procedure gets no pointer to data of its own, so the keys it saw and its handle are kept
// in globals.
std::vector<WPARAM> g_hookKeys;
HHOOK g_hook = nullptr;
LRESULT KeyboardHook(int code, WPARAM key, LPARAM flags)
{
    // Bit 31 of the flags is set when a key goes up, so each key is recorded once, on its press.
    if (code == HC_ACTION && !(flags & (LPARAM(1) << 31)))
        g_hookKeys.push_back(key);
    // Bit 31 is not looked at here, so the release of X is swallowed along with its press. A
    // nonzero return keeps the key from reaching the window.
    if (code == HC_ACTION && key == 'X')
        return 1; // swallowed
    return CallNextHookEx(g_hook, code, key, flags);
}
} // namespace

TEST_F(MessageTest, KeyboardHookSeesEscapeAndCanSwallowKeys)
{
    HWND h = MakeWindow();
    SetFocus(h);
    Pump();
    // The vector outlives the test, so keys from an earlier run in the same process must be
    // dropped.
    g_hookKeys.clear();
    g_hook = SetWindowsHookExW(WH_KEYBOARD, &KeyboardHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_hook);
    Log().clear();
    for (UINT vk : {UINT(VK_ESCAPE), UINT('X'), UINT('A')}) {
        vela::ui::PostKeyInput(vk, true);
        vela::ui::PostKeyInput(vk, false);
    }
    Pump();
    // Comes after Pump, because the hook is called as keys are taken off the queue; removed
    // earlier, it would miss them and X would reach the window.
    UnhookWindowsHookEx(g_hook);
    // X appears here but not in the window's messages below, which shows that the hook runs before
    // the key is delivered.
    EXPECT_EQ(g_hookKeys, (std::vector<WPARAM>{VK_ESCAPE, 'X', 'A'}));
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (auto& r : Log())
        if (r.hwnd == h && (r.message == WM_KEYDOWN || r.message == WM_CHAR))
            keys.emplace_back(r.message, r.wParam);
    // The key code of the letter is the capital 'A', but with Shift up the character made from it
    // is 'a'. Escape also gives a character, 27.
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}};
    EXPECT_EQ(keys, expected);
}

TEST_F(MessageTest, ClicksArriveInClientCoordinatesAndTwoMakeADoubleClick)
{
    HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    Pump();
    Log().clear();
    for (int i = 0; i < 2; ++i) {
        // Input is given in screen coordinates. The window starts at 100,100, so 110,120 arrives
        // as 10,20 in the client area.
        vela::ui::PostMouseInput(WM_LBUTTONDOWN, POINT{110, 120});
        vela::ui::PostMouseInput(WM_LBUTTONUP, POINT{110, 120});
    }
    Pump();
    std::vector<UINT> buttons;
    for (auto& r : Log())
        if (r.hwnd == h && r.message >= WM_LBUTTONDOWN && r.message <= WM_LBUTTONDBLCLK) {
            buttons.push_back(r.message);
            EXPECT_EQ(GET_X_LPARAM(r.lParam), 10);
            EXPECT_EQ(GET_Y_LPARAM(r.lParam), 20);
        }
    // The second press arrives as a double-click in place of a button-down; its release stays an
    // ordinary one.
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(GetActiveWindow(), h);
}

TEST_F(MessageTest, DoubleClicksFollowTimeRectangleAndClassAndALookAheadNeverCountsAPressTwice)
{
    struct Press {
        POINT at;
        ULONGLONG after = 0; // ms of virtual time before it
    };
    struct Case {
        const char* name;
        // True uses the recording class, false a class registered below without CS_DBLCLKS, whose
        // second press must stay a plain button-down.
        bool dblClass;
        bool peekFirst; // a look at the queue before each press is taken
        std::vector<Press> presses;
        std::vector<UINT> expected; // the presses' messages, in order
    };
    const UINT down = WM_LBUTTONDOWN;
    const UINT dbl = WM_LBUTTONDBLCLK;
    // A press 2 pixels away in each direction still pairs with the first, one 3 pixels away does
    // not. A wait of GetDoubleClickTime() + 1 is one millisecond too long. After a pair the count
    // starts over, so three quick presses give down, double-click, down.
    const Case cases[] = {
        {"two presses in place", true, false, {{{110, 120}}, {{110, 120}, 100}}, {down, dbl}},
        {"looks ahead before each press", true, true, {{{110, 120}}, {{110, 120}, 100}}, {down, dbl}},
        {"within the rectangle", true, false, {{{110, 120}}, {{112, 118}, 100}}, {down, dbl}},
        {"outside the rectangle", true, false, {{{110, 120}}, {{113, 120}, 100}}, {down, down}},
        {"after the double-click time", true, false, {{{110, 120}}, {{110, 120}, GetDoubleClickTime() + 1}}, {down, down}},
        {"a third press starts a new pair", true, false, {{{110, 120}}, {{110, 120}, 50}, {{110, 120}, 50}}, {down, dbl, down}},
        {"a class without CS_DBLCLKS", false, false, {{{110, 120}}, {{110, 120}, 100}}, {down, down}},
    };
    // A static, so the class is registered once per process; registering the same name again would
    // fail when the test is repeated.
    static const bool plainRegistered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &RecordingProc;
        wc.lpszClassName = L"TestRecordingNoDbl";
        return RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(plainRegistered);
    // On the virtual clock the gap between two presses is exactly what the case asks for, however
    // slowly the test runs.
    PlatformClock::SetVirtual(0, 1000);
    for (const Case& c : cases) {
        HWND h = CreateWindowExW(0, c.dblClass ? RecordingClass() : L"TestRecordingNoDbl", L"", WS_POPUP | WS_VISIBLE,
            100, 100, 50, 50, nullptr, nullptr, nullptr, nullptr);
        Pump();
        PlatformClock::Advance(5000); // no pair with the case before
        Log().clear();
        for (const Press& p : c.presses) {
            PlatformClock::Advance(p.after);
            vela::ui::PostMouseInput(WM_LBUTTONDOWN, p.at);
            vela::ui::PostMouseInput(WM_LBUTTONUP, p.at);
            if (c.peekFirst) {
                MSG msg;
                // None of these three looks takes the press off the queue: the first does not
                // remove, and the others ask for keys or for another window. If a look counted the
                // press, taking it afterwards would seem a second press at the same place and
                // time, and the first one would already come out as a double-click.
                PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
                PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE); // a loop waiting for keys
                PeekMessageW(&msg, GetDesktopWindow(), 0, 0, PM_REMOVE);         // or for another window
            }
            Pump();
        }
        std::vector<UINT> got;
        for (auto& r : Log())
            if (r.hwnd == h && (r.message == down || r.message == dbl))
                got.push_back(r.message);
        EXPECT_EQ(got, c.expected) << c.name;
        // Each case opens its window at the same place, so the old one must be gone before the
        // next presses.
        DestroyWindow(h);
    }
    // The clock is shared by the whole process, so later tests need the real one back.
    PlatformClock::SetReal();
}

TEST_F(MessageTest, CaptionlessWindowIsDraggedThroughHtCaption)
{
    HWND h = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    // The program's way: a click in the client area starts a caption drag.
    Handlers()[WM_LBUTTONDOWN] = [](HWND w, WPARAM, LPARAM) -> LRESULT {
        // DefWindowProcW answers a press on the caption with a move loop, which follows the mouse
        // until the button is released.
        SendMessageW(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    };
    Pump();
    // All input is queued before Pump, because the move loop runs inside it and needs the moves
    // and the release to be waiting already.
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{110, 110});
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, POINT{110, 110});
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{150, 130});
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{210, 160});
    vela::ui::PostMouseInput(WM_LBUTTONUP, POINT{210, 160});
    Pump();
    RECT r{};
    GetWindowRect(h, &r);
    // The pointer goes from 110,110 to 210,160, that is 100 right and 50 down, so the window's
    // corner moves from 100,100 to 200,150.
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(GetCapture(), nullptr);
    auto seen = MessagesOf(h);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_EXITSIZEMOVE), seen.end());
}

TEST_F(MessageTest, MouseLeaveFollowsTrackMouseEvent)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 60, 0, 50, 50);
    // The pointer has to be over the first window before tracking starts; asked for while it is
    // elsewhere, the leave message would come at once.
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{10, 10});
    Pump();
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    Log().clear();
    // The first window ends at x 49 and the second covers 60 to 109, so x 70 leaves one and enters
    // the other.
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{70, 10});
    Pump();
    auto seen = MessagesOf(a);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_MOUSELEAVE), 1);
    EXPECT_NE(MessagesOf(b).size(), 0u);
}

TEST_F(MessageTest, FocusMovesWithKillAndSetFocus)
{
    HWND top = MakeWindow();
    HWND a = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, nullptr, nullptr, nullptr);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(MessagesOf(a), std::vector<UINT>{WM_KILLFOCUS});
    ASSERT_EQ(MessagesOf(b), std::vector<UINT>{WM_SETFOCUS});
    // Destroying the focused child leaves the thread with no focus window; the focus does not go
    // back to its sibling.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
}
