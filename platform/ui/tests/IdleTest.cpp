// The application's idle pass: the command-UI walk over the main frame's windows happens only
// while some window asks for it, and then reaches every window once; sibling walks stay correct
// while the sibling list changes under them.

#include "WindowTestSupport.h"

#include "mfc/DocView.h"
#include "mfc/WinApp.h"

#include <gtest/gtest.h>

#include <algorithm>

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
