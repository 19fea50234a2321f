// Windows: creation and destruction order, the tree, geometry and hit testing.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "backend/Backend.h"
#include "backend/PresentQueue.h"
#include "user/Input.h"
#include "user/Paint.h"
#include "gdi/Surface.h"
#include "win/ImageList.h"
#include "win/PaintPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace testsupport;

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        DestroyAllTopLevel();
    }
};

std::vector<UINT> Only(const std::vector<UINT>& all, std::initializer_list<UINT> keep)
{
    std::vector<UINT> out;
    for (UINT m : all)
        if (std::find(keep.begin(), keep.end(), m) != keep.end())
            out.push_back(m);
    return out;
}

} // namespace

TEST_F(WindowTest, CreateSendsNcCreateCreateSizeMoveInOrder)
{
    HWND top = CreateWindowExW(0, RecordingClass(), L"Top", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
        nullptr, nullptr);
    ASSERT_TRUE(top);
    auto seen = Only(MessagesOf(top), {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    wchar_t text[16];
    EXPECT_EQ(GetWindowTextW(top, text, 16), 3);
    EXPECT_STREQ(text, L"Top");
}

TEST_F(WindowTest, FailedCreateReturnsNullAndLeavesNoWindow)
{
    Handlers()[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    HWND h = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(h, nullptr);
    ASSERT_FALSE(Log().empty());
    HWND attempted = Log().front().hwnd;
    EXPECT_FALSE(IsWindow(attempted));
    auto seen = MessagesOf(attempted);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, DestroyGoesParentFirstForDestroyAndChildrenFirstForNcDestroy)
{
    HWND parent = CreateWindowExW(0, RecordingClass(), L"P", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
        nullptr, nullptr);
    HWND child = CreateWindowExW(0, RecordingClass(), L"C", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
        reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND grandChild = CreateWindowExW(0, RecordingClass(), L"G", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child,
        reinterpret_cast<HMENU>(8), nullptr, nullptr);
    HWND owned = CreateWindowExW(0, RecordingClass(), L"O", WS_POPUP, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            order.emplace_back(r.hwnd, r.message);
    const std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY},
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {grandChild, WM_DESTROY},
        {grandChild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND h : {parent, child, grandChild, owned})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowTest, HandlesAreNeverReused)
{
    HWND a = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(a);
    HWND b = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
}

TEST_F(WindowTest, GeometryMapsBetweenClientWindowAndScreen)
{
    HWND top = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 50, 300, 200, nullptr,
        nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 10, 20, 40, 30, top,
        reinterpret_cast<HMENU>(5), nullptr, nullptr);
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 400);
    GetClientRect(top, &r);
    EXPECT_EQ(r.right, 298); // one-pixel border on each side
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 111);
    EXPECT_EQ(r.top, 71);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 111);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    POINT pts[1] = {{5, 5}};
    MapWindowPoints(child, top, pts, 1);
    EXPECT_EQ(pts[0].x, 15);
    EXPECT_EQ(WindowFromPoint(POINT{115, 75}), child);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{12, 22}), child);
    EXPECT_EQ(GetDlgItem(top, 5), child);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_TRUE(IsChild(top, child));

    MoveWindow(child, 0, 0, 80, 60, TRUE);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 80);
    auto sizes = MessagesOf(child);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), WM_WINDOWPOSCHANGED), sizes.end());

    EnableWindow(child, FALSE);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(WindowFromPoint(POINT{105, 55}), top); // a disabled child passes the point to its parent
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(WindowTest, ZOrderAndTopmost)
{
    HWND a = CreateWindowExW(0, RecordingClass(), L"a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, RecordingClass(), L"b", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), b);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a);
    EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), a); // a plain window stays below the topmost ones
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), b);
}

// A minimised window is an icon: the rectangle it keeps for its restore takes no point, and its
// owned windows go with it and come back with it, unless the program hid them meanwhile.
TEST_F(WindowTest, AMinimisedWindowTakesNoPointAndTakesItsOwnedWindowsAlong)
{
    auto popup = [](const wchar_t* name, HWND owner, DWORD visible, int x) {
        return CreateWindowExW(0, RecordingClass(), name, WS_POPUP | visible, x, x, 300 - 2 * x, 300 - 2 * x, owner,
                               nullptr, nullptr, nullptr);
    };
    HWND under = popup(L"under", nullptr, WS_VISIBLE, 0);
    HWND main = popup(L"main", nullptr, WS_VISIBLE, 0);
    HWND shown = popup(L"shown", main, WS_VISIBLE, 50);
    HWND hidden = popup(L"hidden", main, 0, 60);
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(WindowFromPoint(POINT{10, 10}), main);
    ASSERT_EQ(GetWindow(shown, GW_OWNER), main);

    Log().clear();
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(main));
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), under);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), under);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    const bool told = std::any_of(Log().begin(), Log().end(), [&](const Received& r) {
        return r.hwnd == shown && r.message == WM_SHOWWINDOW && r.wParam == FALSE && r.lParam == SW_PARENTCLOSING;
    });
    EXPECT_TRUE(told) << "the owned window hears why it goes";

    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "only what went with the owner comes back";
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), shown) << "above its owner";
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), main);

    // Two owned windows come back in the order they had, whichever was made first.
    ShowWindow(hidden, SW_SHOWNA);
    SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(WindowFromPoint(POINT{150, 150}), shown);
    ShowWindow(main, SW_MINIMIZE);
    ShowWindow(main, SW_RESTORE);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), shown) << "still above the other owned window";
    SetWindowPos(hidden, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(main, SW_MINIMIZE);
    ShowWindow(main, SW_RESTORE);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), hidden);
    ShowWindow(hidden, SW_HIDE);

    // Hidden by the program while its owner was an icon, it stays hidden; shown, it stays shown.
    ShowWindow(main, SW_MINIMIZE);
    ShowWindow(shown, SW_HIDE);
    ShowWindow(main, SW_RESTORE);
    EXPECT_FALSE(IsWindowVisible(shown));
    ShowWindow(shown, SW_SHOWNA);
    ShowWindow(main, SW_MINIMIZE);
    ShowWindow(shown, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(shown)) << "an owned window may show while its owner is an icon";
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
}

// A desktop that stacks the windows as the window system asks: each raise puts one on top.
class StackingBackend : public QuietBackend {
public:
    const char* Name() const override { return "stacking"; }
    void RaiseWindow(HWND h) override
    {
        std::erase(shown, h);
        shown.insert(shown.begin(), h);
    }
    std::vector<HWND> shown;  // top first
};

// A desktop that shows the windows through a present queue, as the X backend does; its server
// takes the pixels as soon as a drawing is done and reads them until told otherwise, so a paint
// over them finds them lent. It looks at the moment the test began: however long a loaded machine
// takes over the paint, the server comes within the queue's hold for an open drawing.
class PresentingBackend : public QuietBackend {
public:
    const char* Name() const override { return "presenting"; }
    vela::ui::Surface WindowSurface(int width, int height) override { return queue.NewSurface(width, height); }
    void WindowChanged(const vela::ui::TopLevelInfo& info) override { queue.Update(info); }
    void WindowPixelsChanged(const vela::ui::TopLevelInfo& info, const RECT& rect) override
    {
        queue.Pixels(info, rect);
    }
    void WindowDrawing(HWND hwnd, vela::ui::Surface& surface, const RECT& rect) override
    {
        queue.Drawing(hwnd, surface, rect);
    }
    void WindowDrawn(HWND hwnd) override
    {
        queue.Drawn(hwnd);
        for (auto& work : queue.Take([](HWND) { return true; }, looksAt))
            if (work.frame)
                presents.push_back(std::move(work));
    }
    void WindowDestroyed(HWND hwnd) override { queue.Destroy(hwnd); }

    const std::chrono::steady_clock::time_point looksAt = std::chrono::steady_clock::now();
    int frames = 0;
    vela::ui::PresentQueue queue{[this](int width, int height) {
        ++frames;
        return vela::ui::AllocateHeapFrame(width, height);
    }};
    std::vector<vela::ui::PresentWork> presents;
};

// A window shown and painted with its children at once is shown from the memory it was drawn in,
// in one present of the whole window once every child has painted: no frame is made or filled
// beside the window's own.
TEST_F(WindowTest, AWindowShownAndPaintedIsPresentedOnceFromItsOwnSurface)
{
    auto* desktop = new PresentingBackend;
    vela::ui::SetBackend(std::unique_ptr<vela::ui::Backend>(desktop));
    HWND main = CreateWindowExW(0, RecordingClass(), L"main", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        CreateWindowExW(0, RecordingClass(), L"pane", WS_CHILD | WS_VISIBLE, 10 + 120 * i, 10, 100, 100, main, nullptr,
                        nullptr, nullptr);
    EXPECT_EQ(desktop->frames, 1) << "the window's surface is not the backend's";
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);

    EXPECT_EQ(desktop->frames, 1) << "a second frame was made and filled";
    ASSERT_EQ(desktop->presents.size(), 1u);
    const vela::ui::PresentWork shown = desktop->presents[0];
    long long area = 0;
    for (const RECT& r : shown.dirty)
        area += (long long)(r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, 400LL * 300) << "the window is shown whole";
    EXPECT_NE(shown.frame->pixels.At(200, 250), 0u) << "shown before it was painted";

    // The server done, a drawing lands in the memory shown.
    desktop->queue.Returned(main, shown.loan);
    HDC dc = GetWindowDC(main);
    SetPixel(dc, 5, 5, RGB(1, 2, 3));
    ReleaseDC(main, dc);
    EXPECT_EQ(shown.frame->pixels.At(5, 5) & 0xFFFFFFu, 0x010203u);
    EXPECT_EQ(desktop->frames, 1);
    DestroyAllTopLevel();
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
}

// The windows of the list in the window system's stacking order, top first.
std::vector<HWND> Stacked(const std::vector<HWND>& among)
{
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(among.begin(), among.end(), h) != among.end())
            out.push_back(h);
    return out;
}

// An owned window never goes under its owner: however the owner comes to the top (brought there,
// activated, or handed the activation by a dialog of its own that goes), the windows it owns come
// with it in their order, in the window system and on the desktop, above a window that covered
// them all.
TEST_F(WindowTest, AnOwnerComingToTheTopBringsTheWindowsItOwnsAlong)
{
    struct Case {
        const char* how;
        std::function<void(HWND owner, HWND dialog)> bringUp;
    };
    const Case cases[] = {
        {"brought to the top",
         [](HWND owner, HWND) { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"activated", [](HWND owner, HWND) { SetActiveWindow(owner); }},
        {"its dialog closed", [](HWND, HWND dialog) { DestroyWindow(dialog); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* desktop = new StackingBackend;
        vela::ui::SetBackend(std::unique_ptr<vela::ui::Backend>(desktop));
        auto popup = [](const wchar_t* name, HWND owner, int x) {
            return CreateWindowExW(0, RecordingClass(), name, WS_POPUP | WS_VISIBLE, x, x, 300 - 2 * x, 300 - 2 * x,
                                   owner, nullptr, nullptr, nullptr);
        };
        HWND main = popup(L"main", nullptr, 0);
        HWND older = popup(L"older", main, 50);
        HWND newer = popup(L"newer", main, 100);
        HWND dialog = popup(L"dialog", main, 140);
        HWND cover = popup(L"cover", nullptr, 0);
        SetActiveWindow(dialog);
        SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(main, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_EQ(GetActiveWindow(), dialog);
        ASSERT_EQ(WindowFromPoint(POINT{60, 60}), cover);

        c.bringUp(main, dialog);
        const std::vector<HWND> ours{main, older, newer, cover};
        EXPECT_EQ(Stacked(ours), (std::vector<HWND>{newer, older, main, cover}));
        EXPECT_EQ(WindowFromPoint(POINT{110, 110}), newer);
        EXPECT_EQ(WindowFromPoint(POINT{60, 60}), older);
        EXPECT_EQ(WindowFromPoint(POINT{10, 10}), main);
        std::vector<HWND> onDesktop;
        for (HWND h : desktop->shown)
            if (std::find(ours.begin(), ours.end(), h) != ours.end())
                onDesktop.push_back(h);
        EXPECT_EQ(onDesktop, Stacked(ours)) << "the desktop stacks them as the window system does";
        DestroyAllTopLevel();
    }
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
}

// The desktop tells how it stacks the windows (a window manager restacked them): the window system
// takes that order among the places those windows hold, and leaves the others where they are;
// an order older than a raise of its own that has not reached the desktop is not taken.
TEST_F(WindowTest, TheDesktopsStackingIsTakenUnlessARaiseIsOnItsWay)
{
    auto popup = [](const wchar_t* name, DWORD visible) {
        return CreateWindowExW(0, RecordingClass(), name, WS_POPUP | visible, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    };
    HWND low = popup(L"low", WS_VISIBLE);
    HWND middle = popup(L"middle", WS_VISIBLE);
    HWND hidden = popup(L"hidden", 0);
    HWND top = popup(L"top", WS_VISIBLE);
    const std::vector<HWND> all{low, middle, hidden, top};
    ASSERT_EQ(Stacked(all), (std::vector<HWND>{top, hidden, middle, low}));

    vela::ui::TakeBackendStacking({middle, top}, [] { return true; });
    EXPECT_EQ(Stacked(all), (std::vector<HWND>{top, hidden, middle, low})) << "a raise is on its way";
    vela::ui::TakeBackendStacking({low, middle, top}, nullptr);
    EXPECT_EQ(Stacked(all), (std::vector<HWND>{low, hidden, middle, top}));
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), low);
    vela::ui::TakeBackendStacking({top, reinterpret_cast<HWND>(0x7fff0000), low}, nullptr);
    EXPECT_EQ(Stacked(all), (std::vector<HWND>{top, hidden, middle, low})) << "an unknown window is passed over";
}

// A press the desktop gave to the window it shows at the point goes to that window, wherever the
// window system stacks it; where that window does not hold the point (it is hidden, an icon, or
// elsewhere) the window system's own stacking decides.
TEST_F(WindowTest, APressGoesToTheWindowTheDesktopShowsThere)
{
    auto popup = [](const wchar_t* name, int x) {
        return CreateWindowExW(0, RecordingClass(), name, WS_POPUP | WS_VISIBLE, x, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    };
    HWND under = popup(L"under", 0);
    HWND over = popup(L"over", 0);
    HWND aside = popup(L"aside", 200);
    struct Case {
        const char* what;
        HWND shown;
        std::function<void()> before;
        HWND expected;
    };
    const Case cases[] = {
        {"shown there", under, [] {}, under},
        {"not said", nullptr, [] {}, over},
        {"elsewhere", aside, [] {}, over},
        {"hidden", under, [&] { ShowWindow(under, SW_HIDE); }, over},
        {"an icon", under, [&] { ShowWindow(under, SW_SHOWMINNOACTIVE); }, over},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWindow(under, SW_SHOWNOACTIVATE);
        ShowWindow(under, SW_RESTORE);
        SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        c.before();
        Log().clear();
        vela::ui::PostMouseInput(WM_LBUTTONDOWN, POINT{50, 50}, 0, c.shown);
        vela::ui::PostMouseInput(WM_LBUTTONUP, POINT{50, 50}, 0, c.shown);
        Pump();
        for (HWND h : {under, over, aside})
            EXPECT_EQ(!Only(MessagesOf(h), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}).empty(), h == c.expected) << h;
    }
}

// A press brings the window it lands on to the top, active or not: a window shown without
// activation (a pop-up an alarm brings up) may lie over the active one. A topmost window stays
// above it, and a press on a window nothing covers leaves the stacking, and the desktop, alone.
TEST_F(WindowTest, AClickBringsTheActiveWindowItLandsOnToTheTop)
{
    auto* desktop = new StackingBackend;
    vela::ui::SetBackend(std::unique_ptr<vela::ui::Backend>(desktop));
    auto popup = [](const wchar_t* name, DWORD exStyle, int x, int y, int size) {
        return CreateWindowExW(exStyle, RecordingClass(), name, WS_POPUP, x, y, size, size, nullptr, nullptr, nullptr,
                               nullptr);
    };
    HWND main = popup(L"main", 0, 0, 0, 200);
    HWND cover = popup(L"cover", 0, 100, 0, 200);
    HWND pinned = popup(L"pinned", WS_EX_TOPMOST, 0, 150, 50);
    const std::vector<HWND> ours{main, cover, pinned};
    const auto top = [](HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); };
    struct Case {
        const char* what;
        std::function<void()> arrange;  // main is active
        UINT press;
        POINT at;
        std::vector<HWND> stacked;  // top first, afterwards
        HWND active;
    };
    const Case cases[] = {
        {"the active window under one shown without activation",
         [&] { top(cover); },
         WM_LBUTTONDOWN,
         {50, 50},
         {pinned, main, cover},
         main},
        {"with the right button", [&] { top(cover); }, WM_RBUTTONDOWN, {50, 50}, {pinned, main, cover}, main},
        {"the window shown without activation",
         [&] { top(cover); },
         WM_LBUTTONDOWN,
         {250, 50},
         {pinned, cover, main},
         cover},
        {"the active window under a topmost one, nothing else over it",
         [&] { top(main); },
         WM_LBUTTONDOWN,
         {50, 50},
         {pinned, main, cover},
         main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (HWND h : ours)
            ShowWindow(h, SW_SHOWNOACTIVATE);
        SetActiveWindow(main);
        c.arrange();
        Pump();
        ASSERT_EQ(GetActiveWindow(), main);
        const std::vector<HWND> before = Stacked(ours);
        const std::vector<HWND> desktopBefore = desktop->shown;
        Log().clear();
        vela::ui::PostMouseInput(c.press, c.at, 0, nullptr);
        vela::ui::PostMouseInput(c.press + 1, c.at, 0, nullptr);
        Pump();
        EXPECT_EQ(Stacked(ours), c.stacked);
        EXPECT_EQ(GetActiveWindow(), c.active);
        EXPECT_FALSE(Only(MessagesOf(c.active), {c.press}).empty()) << "the press itself still arrives";
        // The test's desktop knows nothing of topmost windows: the two others as the window system stacks them.
        const std::vector<HWND> two{main, cover};
        std::vector<HWND> onDesktop;
        for (HWND h : desktop->shown)
            if (std::find(two.begin(), two.end(), h) != two.end())
                onDesktop.push_back(h);
        EXPECT_EQ(onDesktop, Stacked(two)) << "the desktop stacks them as the window system does";
        if (before == c.stacked) {
            EXPECT_TRUE(Only(MessagesOf(main), {WM_WINDOWPOSCHANGING}).empty()) << "nothing to restack";
            EXPECT_EQ(desktop->shown, desktopBefore);
        }
    }
    DestroyAllTopLevel();
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
}

TEST_F(WindowTest, WindowRegionAndColourKeyDecideHits)
{
    HWND back = CreateWindowExW(0, RecordingClass(), L"back", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND front = CreateWindowExW(WS_EX_LAYERED, RecordingClass(), L"front", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
        nullptr, nullptr, nullptr, nullptr);
    SetWindowRgn(front, CreateRectRgn(0, 0, 50, 100), TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{70, 10}), back);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), front);
    // Paint the front magenta and key it out: the point falls through.
    Handlers()[WM_ERASEBKGND] = [](HWND h, WPARAM w, LPARAM) -> LRESULT {
        RECT r{0, 0, 100, 100};
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(reinterpret_cast<HDC>(w), &r, b);
        DeleteObject(b);
        (void)h;
        return 1;
    };
    UpdateWindow(front);
    SetLayeredWindowAttributes(front, RGB(255, 0, 255), 255, LWA_COLORKEY);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), back);
}

// A shape made when shown is made only once the window can be seen, by every way it comes to be
// seen, and then decides hits as SetWindowRgn's would.
TEST_F(WindowTest, AShapeMadeWhenShownWaitsUntilTheWindowCanBeSeen)
{
    HWND top =
        CreateWindowExW(0, RecordingClass(), L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND holder =
        CreateWindowExW(0, RecordingClass(), L"holder", WS_POPUP, 200, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    int made = 0;
    auto shape = [&made] {
        ++made;
        return CreateRectRgn(0, 0, 50, 100);
    };
    auto child = [](HWND parent, DWORD style) {
        return CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | style, 0, 0, 100, 100, parent, nullptr, nullptr,
                               nullptr);
    };
    struct Case {
        const char* what;
        bool topShown;
        std::function<HWND()> make;  // the child, its shape waiting
        std::function<void(HWND)> show;
    };
    const Case cases[] = {
        {"the window shown", true, [&] { return child(top, 0); }, [](HWND h) { ShowWindow(h, SW_SHOW); }},
        {"its parent shown", false, [&] { return child(top, WS_VISIBLE); },
         [&](HWND) { ShowWindow(top, SW_SHOWNOACTIVATE); }},
        {"its parent's style", false, [&] { return child(top, WS_VISIBLE); },
         [&](HWND) { SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) | WS_VISIBLE); }},
        {"put under a shown parent", true, [&] { return child(holder, WS_VISIBLE); },
         [&](HWND h) { SetParent(h, top); }},
        {"made shown, shaped as it is made", true,
         [&]() -> HWND {
             Handlers()[WM_CREATE] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
                 SetWindowRgnWhenShown(h, shape);
                 return 0;
             };
             return nullptr;
         },
         [&](HWND) {
             child(top, WS_VISIBLE);
             Handlers().erase(WM_CREATE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWindow(top, c.topShown ? SW_SHOWNOACTIVATE : SW_HIDE);
        made = 0;
        HWND h = c.make();
        if (h != nullptr) {
            EXPECT_EQ(SetWindowRgnWhenShown(h, shape), 1);
        }
        EXPECT_EQ(made, 0);
        c.show(h);
        EXPECT_EQ(made, 1);
        HWND shaped = ChildWindowFromPoint(top, POINT{10, 10});
        EXPECT_NE(shaped, top);
        EXPECT_EQ(WindowFromPoint(POINT{10, 10}), shaped);
        EXPECT_EQ(WindowFromPoint(POINT{70, 10}), top);  // cut away
        if (shaped != nullptr && shaped != top)
            DestroyWindow(shaped);
    }
    // Seen already: made at once. Asked for while hidden: made then, and given.
    ShowWindow(top, SW_SHOWNOACTIVATE);
    made = 0;
    HWND seen = child(top, WS_VISIBLE);
    SetWindowRgnWhenShown(seen, shape);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(WindowFromPoint(POINT{70, 10}), top);
    HWND hidden = child(top, 0);
    SetWindowRgnWhenShown(hidden, shape);
    EXPECT_EQ(made, 1);
    HRGN asked = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(hidden, asked), SIMPLEREGION);
    RECT box{};
    GetRgnBox(asked, &box);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(made, 2);
    DeleteObject(asked);
    // Replaced before it was seen: never made.
    HWND replaced = child(top, 0);
    SetWindowRgnWhenShown(replaced, shape);
    SetWindowRgn(replaced, nullptr, FALSE);
    ShowWindow(replaced, SW_SHOW);
    EXPECT_EQ(made, 2);
}

TEST_F(WindowTest, WindowLongsPropertiesAndPlacement)
{
    struct Extra {
        static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Extra::Proc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = L"TestExtraBytes";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"TestExtraBytes", L"", WS_POPUP, 5, 5, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    SetWindowLongPtrW(h, 8, 0x1234567890);
    EXPECT_EQ(GetWindowLongPtrW(h, 8), 0x1234567890);
    EXPECT_EQ(GetWindowLongPtrW(h, 16), 0); // past the extra bytes
    SetWindowLongPtrW(h, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 99);
    SetPropW(h, L"key", reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(GetPropW(h, L"key"), reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(RemovePropW(h, L"key"), reinterpret_cast<HANDLE>(3));
    EXPECT_EQ(GetPropW(h, L"key"), nullptr);

    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = RECT{30, 40, 130, 140};
    SetWindowPlacement(h, &wp);
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 140);
    EXPECT_TRUE(IsWindowVisible(h));
    WINDOWPLACEMENT back{};
    GetWindowPlacement(h, &back);
    EXPECT_EQ(back.rcNormalPosition.right, 130);
}

TEST_F(WindowTest, DeferWindowPosMovesEveryWindow)
{
    HWND top = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HDWP d = BeginDeferWindowPos(2);
    d = DeferWindowPos(d, a, nullptr, 100, 0, 20, 20, SWP_NOZORDER);
    d = DeferWindowPos(d, b, nullptr, 0, 100, 30, 30, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(d));
    RECT r{};
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 100);
    GetWindowRect(b, &r);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 30);
}

TEST_F(WindowTest, MonitorsAnswerFromTheBackend)
{
    HMONITOR m = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(m);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(m, &info));
    EXPECT_EQ(info.rcMonitor.right, 1920);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, 5}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{-5000, 5}, MONITOR_DEFAULTTONEAREST), m);
    int count = 0;
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM p) {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
}

// A window dragged by its caption stops where a person can still take it again: its top edge
// (the caption) never above the work area, and a strip of it inside the area on every side.
TEST_F(WindowTest, AWindowDraggedByItsCaptionStaysWithinReach)
{
    vela::automation::Session ui;
    HWND top = CreateWindowExW(0, RecordingClass(), L"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &info));
    const RECT work = info.rcWork;
    struct Case {
        const char* what;
        POINT by;  // how far the pointer goes
        std::function<bool(const RECT&)> reachable;
    };
    const Case cases[] = {
        {"up past the top", {0, -2000}, [&](const RECT& r) { return r.top == work.top; }},
        {"down past the bottom", {0, 4000}, [&](const RECT& r) { return r.top < work.bottom && r.top > work.top; }},
        {"right past the edge", {4000, 0}, [&](const RECT& r) { return r.left < work.right; }},
        {"left past the edge", {-4000, 0}, [&](const RECT& r) { return r.right > work.left; }},
    };
    LONG along = 40;
    for (const Case& c : cases) {
        SetWindowPos(top, nullptr, 400, 300, 300, 200, SWP_NOZORDER);
        along += 40;  // a press at the last press's place would be a double-click
        RECT before{};
        GetWindowRect(top, &before);
        POINT client{0, 0};
        ClientToScreen(top, &client);
        const POINT caption{before.left + along, (before.top + client.y) / 2 + 1};
        ASSERT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
        ui.Drag(caption, POINT{caption.x + c.by.x, caption.y + c.by.y}, 8);
        ui.Pump();
        RECT after{};
        GetWindowRect(top, &after);
        EXPECT_FALSE(EqualRect(&after, &before)) << c.what << ": the window moved";
        EXPECT_TRUE(c.reachable(after)) << c.what << ": " << after.left << "," << after.top << "," << after.right << ","
                                        << after.bottom;
    }
}

// Overlapping children that do not clip their siblings: when both repaint, the one higher in the
// z-order is drawn last and is what the user sees.
TEST_F(WindowTest, OverlappingSiblingsPaintFromTheBottomUp)
{
    HWND top = CreateWindowExW(0, RecordingClass(), L"top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    HWND low = CreateWindowExW(0, RecordingClass(), L"low", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, top, nullptr,
                               nullptr, nullptr);
    HWND high = CreateWindowExW(0, RecordingClass(), L"high", WS_CHILD | WS_VISIBLE, 50, 50, 150, 150, top, nullptr,
                                nullptr, nullptr);
    SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Handlers()[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(h == high ? RGB(0, 0, 200) : RGB(200, 0, 0));
        RECT all{0, 0, 150, 150};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    };
    // Whichever of the two was invalidated first.
    for (bool lowFirst : {true, false}) {
        InvalidateRect(lowFirst ? low : high, nullptr, TRUE);
        InvalidateRect(lowFirst ? high : low, nullptr, TRUE);
        Pump();
        HDC dc = GetDC(top);
        EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 0, 200)) << "the higher child wins the overlap";
        EXPECT_EQ(GetPixel(dc, 20, 20), RGB(200, 0, 0));
        ReleaseDC(top, dc);
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        dc = GetDC(top);
        EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 0, 200)) << "also when the parent redraws them at once";
        ReleaseDC(top, dc);
    }
}

// A drag image shows over the windows at its place, lets the mouse through to them, follows the
// moves and goes with the drag's end.
TEST_F(WindowTest, DragImagesShowOverWindowsAndLetTheMouseThrough)
{
    const COLORREF blue = RGB(0, 0, 200);
    const COLORREF red = RGB(220, 0, 0);
    HWND below = CreateWindowExW(0, RecordingClass(), L"below", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    Handlers()[WM_PAINT] = [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(blue);
        RECT all{0, 0, 200, 200};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    };
    UpdateWindow(below);
    Pump();
    // An 8x8 red image whose left half is transparent.
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(memory, picture);
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    HBRUSH fill = CreateSolidBrush(red);
    RECT left{0, 0, 4, 8};
    RECT right{4, 0, 8, 8};
    FillRect(memory, &left, key);
    FillRect(memory, &right, fill);
    SelectObject(memory, old);
    DeleteObject(key);
    DeleteObject(fill);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(ImageList_AddMasked(list, picture, RGB(255, 0, 255)), 0);

    const auto at = [](int x, int y) {
        const vela::ui::Surface shot = vela::ui::ComposeScreen();
        return vela::ui::ColorRefFromPixel(shot.At(x, y));
    };
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 2, 2));
    EXPECT_EQ(at(100 + 20 - 2 + 6, 100 + 30 - 2 + 4), blue) << "nothing shows before the drag enters";
    // Positions are taken from the locked window's top left corner, less the hot spot.
    ASSERT_TRUE(ImageList_DragEnter(below, 20, 30));
    EXPECT_EQ(at(118 + 6, 128 + 4), red);
    EXPECT_EQ(at(118 + 1, 128 + 4), blue) << "transparent pixels show the window below";
    EXPECT_EQ(at(118 + 6, 128 + 9), blue) << "the image is 8 pixels high";
    EXPECT_EQ(WindowFromPoint(POINT{118 + 6, 128 + 4}), below) << "the mouse goes through the image";

    ASSERT_TRUE(ImageList_DragMove(60, 70));
    EXPECT_EQ(at(118 + 6, 128 + 4), blue) << "moved away";
    EXPECT_EQ(at(158 + 6, 168 + 4), red);
    ImageList_DragShowNolock(FALSE);
    EXPECT_EQ(at(158 + 6, 168 + 4), blue) << "hidden while the window under it paints";
    ImageList_DragShowNolock(TRUE);
    EXPECT_EQ(at(158 + 6, 168 + 4), red);

    // Without a locked window the position is on the screen.
    ImageList_DragLeave(below);
    EXPECT_EQ(at(158 + 6, 168 + 4), blue);
    ImageList_DragEnter(nullptr, 250, 250);
    EXPECT_EQ(at(248 + 6, 248 + 4), red);
    ImageList_EndDrag();
    EXPECT_EQ(at(248 + 6, 248 + 4), blue);
    EXPECT_EQ(FindWindowW(L"VelaDragImage", nullptr), nullptr) << "the drag's window goes with it";

    ImageList_Destroy(list);
    DeleteObject(picture);
    DestroyWindow(below);
}

namespace {

long PageFaults(int who)
{
    rusage use{};
    ::getrusage(who, &use);
    return use.ru_minflt;
}

}  // namespace

// A first write to a page is dear on some machines. A window about to be drawn whole (the main
// window while the login is answered) has its memory written aside, and its first paint then meets
// none; the same window without it is the reference, whose first paint meets one a page.
TEST_F(WindowTest, MemoryWrittenAsideSparesTheFirstPaintItsFirstWrites)
{
    constexpr int kWidth = 1024, kHeight = 768;
    const long pages = kWidth * kHeight * static_cast<long>(sizeof(vela::ui::Pixel)) / ::sysconf(_SC_PAGESIZE);
    auto firstPaintFaults = [&](bool aside) {
        HWND top = CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                                   nullptr);
        HWND child = CreateWindowExW(0, RecordingClass(), L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr,
                                     nullptr, nullptr);
        if (aside) {
            std::function<void()> write = PaintPagesWriter(child);  // the memory of its top-level window
            EXPECT_TRUE(write);
            if (write)
                std::thread(write).join();
        }
        const long before = PageFaults(RUSAGE_THREAD);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);  // the class brush fills it whole
        const long faults = PageFaults(RUSAGE_THREAD) - before;
        DestroyWindow(top);
        return faults;
    };
    EXPECT_GE(firstPaintFaults(false), pages * 3 / 4) << "the reference";
    EXPECT_LT(firstPaintFaults(true), pages / 8);
    EXPECT_FALSE(PaintPagesWriter(nullptr));
}

// A window's picture (what marks that it has painted) is taken under the lock every window waits
// on: its memory is put in at once, in large pages where the system has them, not met page by page
// as the pixels are copied; and the picture is the window's pixels.
TEST_F(WindowTest, APictureOfAWindowMeetsNoFirstWriteAPage)
{
    constexpr int kWidth = 1024, kHeight = 768;
    const long pages = kWidth * kHeight * static_cast<long>(sizeof(vela::ui::Pixel)) / ::sysconf(_SC_PAGESIZE);
    HWND top =
        CreateWindowExW(0, RecordingClass(), L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    HDC dc = GetDC(top);
    SetPixel(dc, 1000, 700, RGB(10, 200, 30));
    SetPixel(dc, 3, 2, RGB(250, 20, 40));
    ReleaseDC(top, dc);
    // Pages put in at once count as faults too; only large ones are fewer. A sanitizer's shadow
    // memory faults pages of its own on every first write: there only the picture is checked.
    std::ifstream largePages("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    std::getline(largePages, setting);
#ifdef VELA_SANITIZED
    const bool countFaults = false;
#else
    const bool countFaults = !setting.empty() && setting.find("[never]") == std::string::npos;
#endif
    for (int round = 0; round < 2; ++round) {
        vela::ui::Surface shot;
        const long before = PageFaults(RUSAGE_THREAD);
        ASSERT_TRUE(vela::ui::CaptureWindow(top, shot));
        if (countFaults) {
            EXPECT_LT(PageFaults(RUSAGE_THREAD) - before, pages / 8) << round;
        }
        ASSERT_EQ(shot.Width(), kWidth);
        ASSERT_EQ(shot.Height(), kHeight);
        EXPECT_EQ(vela::ui::ColorRefFromPixel(shot.At(1000, 700)), RGB(10, 200, 30)) << round;
        EXPECT_EQ(vela::ui::ColorRefFromPixel(shot.At(3, 2)), RGB(250, 20, 40)) << round;
    }
    DestroyWindow(top);
}
