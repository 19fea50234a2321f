// The application's idle pass: the command-UI walk over the main frame's windows happens only
// while some window asks for it, and then reaches every window once; sibling walks stay correct
// while the sibling list changes under them.

#include "WindowTestSupport.h"

#include "mfc/DocView.h"
#include "mfc/WinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace testsupport;

namespace {

constexpr UINT kIdleUpdateCmdUI = 0x0363;

int IdleMessagesSeen()
{
    return static_cast<int>(std::count_if(Log().begin(), Log().end(),
        [](const Received& r) { return r.message == kIdleUpdateCmdUI; }));
}

} // namespace

TEST(IdlePass, TheCommandUiWalkRunsOnlyWhileAWindowAsksAndReachesEveryWindowOnce)
{
    Reset();
    CWinApp app(L"IdleTest");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}));
    app.m_pMainWnd = frame;
    std::vector<HWND> children;
    for (int i = 0; i < 30; ++i) {
        HWND parent = i < 10 ? frame->m_hWnd : children[static_cast<std::size_t>(i % 10)];
        children.push_back(CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
            nullptr, nullptr, nullptr));
    }
    Log().clear();
    app.OnIdle(0);
    EXPECT_EQ(IdleMessagesSeen(), 0) << "nobody asked";

    AfxRequestIdleUpdateCmdUI(true);
    app.OnIdle(0);
    AfxRequestIdleUpdateCmdUI(false);
    EXPECT_EQ(IdleMessagesSeen(), 30);
    for (HWND h : children)
        EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                      [&](const Received& r) { return r.hwnd == h && r.message == kIdleUpdateCmdUI; }),
            1);

    Log().clear();
    app.OnIdle(0);
    EXPECT_EQ(IdleMessagesSeen(), 0) << "the request was given back";
    frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

TEST(IdlePass, SiblingWalksFollowTheListAsItChanges)
{
    Reset();
    HWND parent = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    std::vector<HWND> kids;
    for (int i = 0; i < 5; ++i)
        kids.push_back(CreateWindowExW(0, RecordingClass(), L"", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr));
    auto walk = [&] {
        std::vector<HWND> seen;
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            seen.push_back(h);
        return seen;
    };
    const std::vector<HWND> first = walk();
    ASSERT_EQ(first.size(), 5u);
    // A sibling destroyed and one brought to the top between walks: the stale hints are not trusted.
    DestroyWindow(first[1]);
    SetWindowPos(first[4], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const std::vector<HWND> second = walk();
    EXPECT_EQ(second, (std::vector<HWND>{first[4], first[0], first[2], first[3]}));
    std::vector<HWND> backwards;
    for (HWND h = GetWindow(second.back(), GW_HWNDFIRST) ? second.back() : nullptr; h; h = GetWindow(h, GW_HWNDPREV))
        backwards.push_back(h);
    EXPECT_EQ(backwards, (std::vector<HWND>{first[3], first[2], first[0], first[4]}));
    DestroyWindow(parent);
}

// An idle thread does not walk its windows again until something may have made one need painting;
// every way a paint can become due must still be found at the next look.
TEST(IdlePass, EveryPaintThatBecomesDueIsFoundAfterALookFoundNone)
{
    struct Case {
        const char* name;
        UINT expected;
        // Leaves a paint due on `child` (or its frame); `top` and `other` are visible top-level windows.
        std::function<void(HWND top, HWND other, HWND child)> act;
    };
    auto setStyle = [](HWND h, DWORD add, DWORD remove) {
        SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((GetWindowLongW(h, GWL_STYLE) & ~remove) | add));
    };
    const Case cases[] = {
        {"invalidated", WM_PAINT, [](HWND, HWND, HWND child) { InvalidateRect(child, nullptr, FALSE); }},
        {"internal paint", WM_PAINT,
         [](HWND, HWND, HWND child) { RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT); }},
        {"shown again without messages", WM_PAINT,
         [&](HWND, HWND, HWND child) {
             InvalidateRect(child, nullptr, FALSE);
             setStyle(child, 0, WS_VISIBLE);
             Pump();
             setStyle(child, WS_VISIBLE, 0);
         }},
        {"moved from a hidden parent to a shown one", WM_PAINT,
         [&](HWND top, HWND other, HWND child) {
             InvalidateRect(child, nullptr, FALSE);
             setStyle(top, 0, WS_VISIBLE);
             Pump();
             SetParent(child, other);
         }},
        {"caption text", WM_NCPAINT,
         [&](HWND, HWND, HWND child) {
             setStyle(child, WS_CAPTION, 0);
             Pump();
             SetWindowTextW(child, L"renamed");
         }},
    };
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        // An earlier test's quit would stop the pumps below half way.
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        HWND top = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND other = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200, nullptr,
                                     nullptr, nullptr, nullptr);
        HWND child = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, nullptr,
                                     nullptr, nullptr);
        Pump();
        Log().clear();
        Pump();
        ASSERT_TRUE(MessagesOf(child).empty()) << "nothing due before the step";
        c.act(top, other, child);
        Log().clear();
        Pump();
        const std::vector<UINT> seen = MessagesOf(child);
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.expected), seen.end());
        DestroyWindow(child);
        DestroyWindow(other);
        DestroyWindow(top);
        Pump();
    }
}
