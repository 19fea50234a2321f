// The X11 backend under Xvfb: what a window shows reaches the server whole, also after a pop-up
// closed over it, after minimise and restore, and when frames come faster than the server shows
// them; the windows carry the desktop's properties; an X click presses a button; shared memory
// does not outlive the program. A connection of the test's own reads back what the server holds.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "automation/XServer.h"
#include "backend/Backend.h"
#include "user/Paint.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef VELA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

#ifdef VELA_HAVE_X11

// One server for the suite; each test puts the program on it through a fresh X11 backend.
class X11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!vela::automation::XvfbServer::Available())
            return;
        server_ = std::make_unique<vela::automation::XvfbServer>();
        if (!server_->Start(1024, 768))
            server_.reset();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        if (!vela::automation::XvfbServer::Available())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the X11 tests do not run";
        ASSERT_TRUE(server_) << "Xvfb did not start";
        auto backend = vela::ui::CreateX11Backend(server_->Display().c_str());
        ASSERT_TRUE(backend) << "cannot open " << server_->Display();
        vela::ui::SetBackend(std::move(backend));
        probe_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_TRUE(probe_);
    }

    void TearDown() override
    {
        for (HWND h : windows_)
            if (IsWindow(h))
                DestroyWindow(h);
        Pump();
        vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
        if (probe_)
            XCloseDisplay(probe_);
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Runs the message loop until done() holds, in real time: the X server answers on its own
    // schedule, and a loaded machine can take seconds.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Pump();
            vela::ui::X11Flush();
            if (done())
                return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return done();
    }

    HWND Keep(HWND h)
    {
        windows_.push_back(h);
        return h;
    }

    // Whether the server shows exactly the window's own pixels where the window is.
    bool ServerShowsWindow(HWND hwnd)
    {
        vela::ui::Surface own;
        if (!vela::ui::CaptureWindow(hwnd, own))
            return false;
        RECT r{};
        GetWindowRect(hwnd, &r);
        XImage* image = XGetImage(probe_, DefaultRootWindow(probe_), r.left, r.top,
            static_cast<unsigned>(own.Width()), static_cast<unsigned>(own.Height()), AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool same = true;
        for (int y = 0; y < own.Height() && same; ++y)
            for (int x = 0; x < own.Width() && same; ++x)
                same = (XGetPixel(image, x, y) & 0xFFFFFF) == (own.At(x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return same;
    }

    std::vector<unsigned char> Property(unsigned long window, const char* name, Atom* type = nullptr, int* format = nullptr)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned char> out;
        if (XGetWindowProperty(probe_, window, XInternAtom(probe_, name, False), 0, 4096, False, AnyPropertyType,
                &actualType, &actualFormat, &count, &after, &data) == Success &&
            data) {
            const std::size_t unit = actualFormat == 32 ? sizeof(long) : static_cast<std::size_t>(actualFormat / 8);
            out.assign(data, data + count * unit);
            XFree(data);
        }
        if (type)
            *type = actualType;
        if (format)
            *format = actualFormat;
        return out;
    }

    std::string StringProperty(unsigned long window, const char* name)
    {
        auto bytes = Property(window, name);
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<long> LongProperty(unsigned long window, const char* name)
    {
        auto bytes = Property(window, name);
        std::vector<long> out(bytes.size() / sizeof(long));
        // An absent property has no bytes, and memcpy may not be given a null pointer even for none.
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(long));
        return out;
    }

    static std::unique_ptr<vela::automation::XvfbServer> server_;
    Display* probe_ = nullptr;
    std::vector<HWND> windows_;
};

std::unique_ptr<vela::automation::XvfbServer> X11Test::server_;

int g_clicks = 0;

INT_PTR SmokeDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 4242 && HIWORD(wParam) == 0) {
        ++g_clicks;
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

HWND SmokeDialog(int x, int y, const wchar_t* caption = L"X11 Smoke")
{
    DialogTemplate t;
    t.caption = caption;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.exStyle = WS_EX_TOPMOST; // above anything earlier tests left at the same place
    t.x = x;
    t.y = y;
    t.cx = 200;
    t.cy = 80;
    t.items.push_back(DialogItemTemplate{L"Button", 4242, L"Press", 20, 20, 100, 30, WS_VISIBLE | WS_TABSTOP, 0});
    t.items.push_back(DialogItemTemplate{L"Static", 4243, L"ServerIP:", 130, 20, 60, 12, WS_VISIBLE, 0});
    return CreateDialogIndirectParamW(nullptr, &t, nullptr, &SmokeDialogProc, 0);
}

LRESULT CALLBACK GreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, &ps.rcPaint, green);
        DeleteObject(green);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(X11Test, AClickThroughTheXServerPressesTheButton)
{
    g_clicks = 0;
    HWND dialog = Keep(SmokeDialog(100, 100));
    ASSERT_TRUE(dialog);
    Pump();
    RECT window{};
    RECT button{};
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDlgItem(dialog, 4242), &button);
    const POINT at{(button.left + button.right) / 2 - window.left, (button.top + button.bottom) / 2 - window.top};
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "the dialog is on the server";
    ASSERT_TRUE(vela::ui::X11SendClick(dialog, at));
    EXPECT_TRUE(PumpUntil([] { return g_clicks >= 1; })) << "the button saw the click sent through the X server";
    EXPECT_EQ(g_clicks, 1);
}

TEST_F(X11Test, TheServerShowsEveryPaintAlsoAfterAPopupClosedAndAfterMinimiseAndRestore)
{
    HWND dialog = Keep(SmokeDialog(40, 60));
    ASSERT_TRUE(dialog);
    // The first paint happens before the server has mapped the window; it still arrives whole.
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "first paint";

    WNDCLASSW wc{};
    wc.lpfnWndProc = &GreenProc;
    wc.lpszClassName = L"X11TestGreen";
    RegisterClassW(&wc);
    RECT r{};
    GetWindowRect(dialog, &r);
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"X11TestGreen", L"",
        WS_POPUP | WS_VISIBLE, r.left + 10, r.top + 10, 120, 60, dialog, nullptr, nullptr, nullptr);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(popup); }));
    EXPECT_FALSE(ServerShowsWindow(dialog)) << "the pop-up covers part of the dialog";
    DestroyWindow(popup);
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "the area under the closed pop-up";

    // Painting while covered is not lost either.
    SetDlgItemTextW(dialog, 4242, L"Again");
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "a later paint";

    // Without a window manager minimising unmaps; mapping from outside (as a task bar does) restores.
    ShowWindow(dialog, SW_MINIMIZE);
    const ::Window xw = vela::ui::X11WindowOf(dialog);
    ASSERT_NE(xw, 0u);
    EXPECT_TRUE(PumpUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(probe_, xw, &a) && a.map_state == IsUnmapped;
    })) << "minimised";
    XMapWindow(probe_, xw);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(dialog) && IsWindowVisible(dialog); })) << "restored";
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "restored painted";
    SetDlgItemTextW(dialog, 4242, L"Live");
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(dialog); })) << "restored live";
}

TEST_F(X11Test, WindowsCarryTheDesktopsPropertiesForWindowManagersAndTaskBars)
{
    HWND owner = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Камера 1 — OVS", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
        10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr));
    HWND dialog = Keep(CreateWindowExW(0, L"#32770", L"Prompt", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 200, 100,
        owner, nullptr, nullptr, nullptr));
    HWND tip = Keep(CreateWindowExW(WS_EX_TOPMOST, L"tooltips_class32", L"", WS_POPUP | WS_VISIBLE, 60, 60, 80, 20,
        owner, nullptr, nullptr, nullptr));
    HWND full = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Full", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768,
        nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(owner && dialog && tip && full);
    // A 16x16 icon: a red square, its mask all drawn.
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, red);
    SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO iconInfo{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&iconInfo);
    ASSERT_TRUE(icon);
    SendMessageW(owner, WM_SETICON, 1 /* ICON_BIG */, reinterpret_cast<LPARAM>(icon));
    ASSERT_TRUE(PumpUntil([&] {
        return vela::ui::X11WindowOf(owner) && vela::ui::X11WindowOf(dialog) && vela::ui::X11WindowOf(tip) &&
               vela::ui::X11WindowOf(full);
    }));
    const unsigned long xo = vela::ui::X11WindowOf(owner);
    const unsigned long xd = vela::ui::X11WindowOf(dialog);
    const unsigned long xt = vela::ui::X11WindowOf(tip);
    const unsigned long xf = vela::ui::X11WindowOf(full);

    EXPECT_EQ(StringProperty(xo, "_NET_WM_NAME"), "Камера 1 — OVS");
    EXPECT_EQ(StringProperty(xo, "WM_NAME"), "?????? 1 ? OVS") << "Latin-1 beside the UTF-8 title";
    const std::string wmClass = StringProperty(xo, "WM_CLASS");
    const std::string program = "platform_ui_tests";
    EXPECT_EQ(wmClass, program + '\0' + program + '\0');
    EXPECT_EQ(LongProperty(xo, "_NET_WM_PID"), std::vector<long>{static_cast<long>(::getpid())});
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(StringProperty(xo, "WM_CLIENT_MACHINE"), host);
    const auto hints = LongProperty(xo, "WM_HINTS");
    ASSERT_GE(hints.size(), 2u);
    EXPECT_TRUE(hints[0] & InputHint);
    EXPECT_EQ(hints[1], 1) << "takes the focus it is given";
    EXPECT_FALSE(LongProperty(xo, "WM_PROTOCOLS").empty());

    auto typeOf = [&](unsigned long w) {
        auto v = LongProperty(w, "_NET_WM_WINDOW_TYPE");
        if (v.empty())
            return std::string();
        char* name = XGetAtomName(probe_, static_cast<Atom>(v[0]));
        std::string s = name ? name : "";
        if (name)
            XFree(name);
        return s;
    };
    std::vector<long> iconData;
    EXPECT_TRUE(PumpUntil([&] { return !(iconData = LongProperty(xo, "_NET_WM_ICON")).empty(); })) << "_NET_WM_ICON";
    if (iconData.size() >= 2) {
        EXPECT_GT(iconData[0], 0);
        EXPECT_EQ(iconData.size(), static_cast<std::size_t>(2 + iconData[0] * iconData[1]));
        EXPECT_EQ(iconData[0], 16);
        EXPECT_TRUE(std::all_of(iconData.begin() + 2, iconData.end(), [](long p) { return (p & 0xFFFFFFFF) == 0xFFDC0000; }))
            << "opaque red";
    }
    EXPECT_EQ(typeOf(xo), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_EQ(typeOf(xd), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(typeOf(xt), "_NET_WM_WINDOW_TYPE_TOOLTIP");
    EXPECT_EQ(LongProperty(xd, "WM_TRANSIENT_FOR"), std::vector<long>{static_cast<long>(xo)});

    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(probe_, xt, &a));
    EXPECT_TRUE(a.override_redirect) << "tips are not managed";
    ASSERT_TRUE(XGetWindowAttributes(probe_, xo, &a));
    EXPECT_FALSE(a.override_redirect);

    const auto state = LongProperty(xf, "_NET_WM_STATE");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(static_cast<Atom>(state[0]), XInternAtom(probe_, "_NET_WM_STATE_FULLSCREEN", False));
    EXPECT_TRUE(LongProperty(xo, "_NET_WM_STATE").empty());
}

TEST_F(X11Test, MovesResizesAndTheFocusFromOutsideReachTheWindows)
{
    testsupport::Log().clear();
    HWND a = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200,
        150, nullptr, nullptr, nullptr, nullptr));
    HWND b = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 20, 200,
        150, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(a) && ServerShowsWindow(b); }));
    // As a window manager moves and resizes a window.
    XMoveResizeWindow(probe_, vela::ui::X11WindowOf(a), 120, 200, 260, 180);
    XFlush(probe_);
    RECT r{};
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(a, &r);
        return r.left == 120 && r.top == 200 && r.right == 380 && r.bottom == 380;
    })) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    bool moved = false, sized = false;
    for (const auto& m : testsupport::Log()) {
        moved = moved || (m.hwnd == a && m.message == WM_MOVE);
        sized = sized || (m.hwnd == a && m.message == WM_SIZE);
    }
    EXPECT_TRUE(moved && sized) << "WM_MOVE and WM_SIZE";
    EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(a); })) << "repainted at its new size";
    // Our own moves are not echoed back as moves from outside.
    MoveWindow(a, 30, 40, 200, 150, TRUE);
    for (int i = 0; i < 20; ++i)
        PumpUntil([] { return false; }, 10);
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);

    SetActiveWindow(a);
    XSetInputFocus(probe_, vela::ui::X11WindowOf(b), RevertToParent, CurrentTime);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == b; })) << "the keyboard focus follows the X input focus";
}

// The pointer going off a window onto the bare desktop (or onto another of the program's windows)
// is told to the window system, so the window that asked to hear of it gets its mouse-leave at once.
TEST_F(X11Test, ThePointerLeavingAWindowGivesItsMouseLeave)
{
    testsupport::Reset();
    testsupport::Handlers()[WM_MOUSEMOVE] = [](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        return 0;
    };
    HWND a = Keep(CreateWindowExW(WS_EX_TOPMOST, testsupport::RecordingClass(), L"A", WS_POPUP | WS_VISIBLE, 40, 40,
                                  200, 150, nullptr, nullptr, nullptr, nullptr));
    HWND b = Keep(CreateWindowExW(WS_EX_TOPMOST, testsupport::RecordingClass(), L"B", WS_POPUP | WS_VISIBLE, 240, 40,
                                  200, 150, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(a) && ServerShowsWindow(b); }));
    auto count = [](HWND hwnd, UINT message) {
        const auto all = testsupport::MessagesOf(hwnd);
        return std::count(all.begin(), all.end(), message);
    };
    const ::Window root = DefaultRootWindow(probe_);
    struct Step {
        int fromX;  // screen points: into A, then out to where the pointer goes
        int toX;
        int toY;
        HWND enters;  // the window under the new place, or none
    };
    const Step steps[] = {
        {100, 700, 600, nullptr},  // off A onto the desktop
        {100, 300, 100, b},        // off A straight onto B, next to it
    };
    for (const Step& step : steps) {
        XWarpPointer(probe_, None, root, 0, 0, 0, 0, 10, 10);
        XWarpPointer(probe_, None, root, 0, 0, 0, 0, step.fromX, 100);
        XFlush(probe_);
        ASSERT_TRUE(PumpUntil([&] { return count(a, WM_MOUSEMOVE) > 0; })) << "the pointer reached A";
        const auto leavesBefore = count(a, WM_MOUSELEAVE);
        const auto movesOnB = count(b, WM_MOUSEMOVE);
        XWarpPointer(probe_, None, root, 0, 0, 0, 0, step.toX, step.toY);
        XFlush(probe_);
        EXPECT_TRUE(PumpUntil([&] { return count(a, WM_MOUSELEAVE) > leavesBefore; }))
            << "A's mouse-leave for the pointer going to " << step.toX << "," << step.toY;
        if (step.enters) {
            EXPECT_GT(count(step.enters, WM_MOUSEMOVE), movesOnB);
        }
        POINT cursor{};
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, step.toX);
        EXPECT_EQ(cursor.y, step.toY);
        testsupport::Log().clear();
    }
    testsupport::Reset();
}

// Frames painted faster than the server shows them, some over pixels it may still be reading, with
// a resize in the middle: the last frame reaches the server whole, with MIT-SHM and without.
int g_frame = 0;

LRESULT CALLBACK FramesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        HBRUSH back = CreateSolidBrush(RGB(20, 20, 40 + g_frame % 200));
        FillRect(dc, &client, back);
        DeleteObject(back);
        const int x = (g_frame * 7) % std::max<LONG>(1, client.right - 30);
        RECT square{x, 10, x + 30, 40};
        HBRUSH fore = CreateSolidBrush(RGB(255, 200, g_frame % 256));
        FillRect(dc, &square, fore);
        DeleteObject(fore);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(X11Test, FramesFasterThanTheServerEndWithTheLastOneShownWhole)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FramesProc;
    wc.lpszClassName = L"X11TestFrames";
    RegisterClassW(&wc);
    for (const bool shm : {true, false}) {
        SCOPED_TRACE(shm ? "MIT-SHM" : "XPutImage");
        if (shm)
            ::unsetenv("VELA_X11_NO_SHM");
        else
            ::setenv("VELA_X11_NO_SHM", "1", 1);
        vela::ui::SetBackend(vela::ui::CreateX11Backend(server_->Display().c_str()));
        ::unsetenv("VELA_X11_NO_SHM");
        if (vela::ui::X11UsesSharedMemory() != shm)
            continue;  // a server without MIT-SHM
        HWND w = Keep(CreateWindowExW(WS_EX_TOPMOST, L"X11TestFrames", L"", WS_POPUP | WS_VISIBLE, 50, 300, 320, 200,
                                      nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(w); })) << "first frame";
        for (g_frame = 0; g_frame < 80; ++g_frame) {
            if (g_frame == 40)
                SetWindowPos(w, nullptr, 0, 0, 400, 220, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Half the frames repaint everything, half only where the square moves.
            if (g_frame % 2 == 0) {
                InvalidateRect(w, nullptr, FALSE);
            } else {
                RECT band{0, 0, 400, 50};
                InvalidateRect(w, &band, FALSE);
            }
            UpdateWindow(w);
        }
        --g_frame;
        EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(w); })) << "last frame";
        DestroyWindow(w);
        Pump();
    }
}

// A program killed, or ended by _exit when the X server went away, runs no destructors: its
// shared memory must not stay behind, or segments pile up to the system's limit and every
// program is left without MIT-SHM. A child process shows a window through shared memory and
// ends with _exit; no segment it made may remain, other than ones already marked for removal
// that go when the server lets go of them.
constexpr const char* kShmChildVariable = "VELA_TEST_SHM_CHILD_DISPLAY";

TEST(X11SharedMemoryChild, ShowsAWindowAndEndsWithoutCleaningUp)
{
    const char* display = std::getenv(kShmChildVariable);
    if (!display)
        GTEST_SKIP() << "run as its own process by X11Test.AProgramEndingAbruptlyLeavesNoSharedMemoryBehind";
    auto backend = vela::ui::CreateX11Backend(display);
    if (!backend)
        ::_exit(2);
    vela::ui::SetBackend(std::move(backend));
    if (!vela::ui::X11UsesSharedMemory())
        ::_exit(3);
    vela::ui::Surface surface(300, 200);
    surface.Fill(0xFF204080u);
    vela::ui::TopLevelInfo info;
    info.hwnd = reinterpret_cast<HWND>(std::uintptr_t{0x7fff0042});
    info.screenRect = RECT{0, 0, 300, 200};
    info.visible = true;
    info.surface = &surface;
    vela::ui::GetBackend().WindowChanged(info);
    for (int i = 0; i < 200 && vela::ui::X11WindowOf(info.hwnd) == 0; ++i)
        vela::ui::X11Flush();
    for (int i = 0; i < 3; ++i)
        vela::ui::X11Flush();
    ::_exit(vela::ui::X11WindowOf(info.hwnd) != 0 ? 0 : 4);
}

TEST_F(X11Test, AProgramEndingAbruptlyLeavesNoSharedMemoryBehind)
{
    if (!vela::ui::X11UsesSharedMemory())
        GTEST_SKIP() << "the server offers no MIT-SHM";
    // Everything the child needs is made before fork: only exec and _exit run in it.
    std::vector<std::string> environment{std::string(kShmChildVariable) + "=" + server_->Display()};
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "platform_ui_tests";
    std::string filter = "--gtest_filter=X11SharedMemoryChild.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child did not show its window through shared memory";

    // Columns: key shmid perms size cpid ...; a segment marked for removal has 01000 in its perms.
    std::ifstream table("/proc/sysvipc/shm");
    ASSERT_TRUE(table) << "no /proc/sysvipc/shm";
    std::string line;
    std::getline(table, line);
    int left = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long long key = 0, id = 0, size = 0;
        std::string perms;
        pid_t creator = 0;
        if (!(fields >> key >> id >> perms >> size >> creator))
            continue;
        if (creator == child && (std::stoul(perms, nullptr, 8) & 01000) == 0)
            ++left;
    }
    EXPECT_EQ(left, 0) << "segments of the ended child left behind";
}

#endif

} // namespace
