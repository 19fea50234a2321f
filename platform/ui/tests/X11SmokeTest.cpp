// The X11 backend under Xvfb: what a window shows reaches the server whole, also after a pop-up
// closed over it, after minimise and restore, and when frames come faster than the server shows
// them; the windows carry the desktop's properties; an X click presses a button; shared memory
// does not outlive the program. A connection of the test's own reads back what the server holds.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "automation/XDrive.h"
#include "automation/XServer.h"
#include "backend/Backend.h"
#include "user/Paint.h"
#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef VELA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// Servers started side by side get displays of their own; one that skips the displays others hold
// keeps quiet about them (its words would fill the output of every test on a busy machine), and
// one that cannot start says why in its own words.
TEST(XvfbServerStart, SideBySideOnDisplaysOfTheirOwnQuietlyAndAFailureSaysWhy)
{
    if (!vela::automation::XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    vela::automation::XvfbServer first;
    ASSERT_TRUE(first.Start(64, 64)) << first.Error();
    const int output = ::memfd_create("output", MFD_CLOEXEC);
    ASSERT_GE(output, 0);
    std::fflush(stderr);
    const int kept = ::dup(2);
    ::dup2(output, 2);
    vela::automation::XvfbServer second;
    const bool started = second.Start(64, 64);
    ::dup2(kept, 2);
    ::close(kept);
    ASSERT_TRUE(started) << second.Error();
    EXPECT_NE(first.Display(), second.Display());
    char said[256] = {};
    const ssize_t n = ::pread(output, said, sizeof said - 1, 0);
    ::close(output);
    EXPECT_LE(n, 0) << "the server wrote to the test's output: " << said;

    vela::automation::XvfbServer tooLarge;
    EXPECT_FALSE(tooLarge.Start(70000, 70000));
    EXPECT_NE(tooLarge.Error().find("Couldn't add screen"), std::string::npos) << tooLarge.Error();
}

#ifdef VELA_HAVE_X11

// A window manager takes a window in while the test lists the windows: the list never shows a
// window where it is not (at its place inside the frame, taken for the screen), whichever step
// of the taking in the listing meets.
TEST(XDriveWindows, AWindowTakenIntoAFrameMeanwhileIsListedWhereItIsOrNotShown)
{
    if (!vela::automation::XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    vela::automation::XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480)) << server.Error();
    Display* manager = XOpenDisplay(server.Display().c_str());
    ASSERT_TRUE(manager);
    const ::Window root = DefaultRootWindow(manager);
    const ::Window frame = XCreateSimpleWindow(manager, root, 120, 80, 200, 150, 0, 0, 0);
    const ::Window client = XCreateSimpleWindow(manager, root, 120, 80, 200, 150, 0, 0, 0);
    XClassHint hint{const_cast<char*>("standin"), const_cast<char*>("StandIn")};
    XSetClassHint(manager, client, &hint);
    XMapWindow(manager, frame);
    XSync(manager, False);

    // As a window manager does it: the client, unmapped at the root, goes into the frame and is
    // mapped there; then back out, again and again.
    std::atomic<bool> stop{false};
    std::thread takingIn([&] {
        while (!stop) {
            XReparentWindow(manager, client, frame, 0, 0);
            XMapWindow(manager, client);
            XSync(manager, False);
            XUnmapWindow(manager, client);
            XReparentWindow(manager, client, root, 120, 80);
            XSync(manager, False);
        }
    });
    vela::automation::XDrive drive;
    const bool opened = drive.Open(server.Display());
    int shown = 0;
    std::string wrong;
    for (int scan = 0; opened && scan < 1000 && wrong.empty(); ++scan)
        for (const vela::automation::XTopWindow& w : drive.Windows("StandIn"))
            if (w.viewable && ++shown && (w.rect.left != 120 || w.rect.top != 80))
                wrong = "shown at " + std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + " in scan " +
                        std::to_string(scan);
    stop = true;
    takingIn.join();
    XCloseDisplay(manager);
    ASSERT_TRUE(opened);
    EXPECT_EQ(wrong, "");
    EXPECT_GT(shown, 0) << "the window was never listed as shown";
}

// A window manager comes to the moves asked of a window some time after they were asked (a loaded
// desktop): the window's settled place is where the last of them puts it, not where it stood
// before the window manager got to them, nor a step between. A window that is gone has none.
TEST(XDriveWindows, ASettledWindowStandsWhereTheWindowManagerPutsItLast)
{
    if (!vela::automation::XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    vela::automation::XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480)) << server.Error();
    Display* manager = XOpenDisplay(server.Display().c_str());
    Display* program = XOpenDisplay(server.Display().c_str());
    ASSERT_TRUE(manager && program);
    const ::Window root = DefaultRootWindow(manager);
    XSelectInput(manager, root, SubstructureRedirectMask);
    XSync(manager, False);
    const ::Window client = XCreateSimpleWindow(program, root, 100, 100, 200, 150, 0, 0, 0);
    const ::Window release = XCreateSimpleWindow(program, root, 0, 0, 10, 10, 0, 0, 0);
    XMoveWindow(program, client, 0, 0);
    XMoveWindow(program, client, 300, 200);
    XSync(program, False);

    // The window manager gets to its queue only once someone else's request stands in it too,
    // then takes every request in turn, until the test's own tells it to stop.
    std::thread windowManager([&] {
        XEvent peeked{};
        XPeekIfEvent(
            manager, &peeked,
            [](Display*, XEvent* e, XPointer c) {
                return e->type == ConfigureRequest && e->xconfigurerequest.window != *reinterpret_cast<::Window*>(c)
                           ? True
                           : False;
            },
            reinterpret_cast<XPointer>(const_cast<::Window*>(&client)));
        for (;;) {
            XEvent e{};
            XNextEvent(manager, &e);
            if (e.type != ConfigureRequest)
                continue;
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            if (r.window == release)
                return;
            XWindowChanges changes{};
            changes.x = r.x;
            changes.y = r.y;
            changes.width = r.width;
            changes.height = r.height;
            XConfigureWindow(manager, r.window, static_cast<unsigned>(r.value_mask & (CWX | CWY | CWWidth | CWHeight)),
                             &changes);
            XSync(manager, False);
        }
    });
    vela::automation::XDrive drive;
    const bool opened = drive.Open(server.Display());
    RECT settled{};
    const bool answered = opened && drive.Settled(client, settled, 20000);
    XMoveWindow(program, release, 5, 5);
    XSync(program, False);
    windowManager.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(answered);
    EXPECT_EQ(settled.left, 300);
    EXPECT_EQ(settled.top, 200);
    EXPECT_EQ(settled.right, 500);
    EXPECT_EQ(settled.bottom, 350);

    XDestroyWindow(program, client);
    XSync(program, False);
    EXPECT_FALSE(drive.Settled(client, settled, 20000));
    XCloseDisplay(program);
    XCloseDisplay(manager);
}

// Characters the server's keyboard has no key for are typed on spare keys. A client reads its keys
// some time after they were typed, and looks each up in the keyboard map as it stands then: each
// character must still be on its key, not on a key lent again to the next character meanwhile.
TEST(XDriveKeys, AClientReadingItsKeysLateReadsEachCharacterOnItsKey)
{
    if (!vela::automation::XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    vela::automation::XvfbServer server;
    ASSERT_TRUE(server.Start(640, 480)) << server.Error();
    Display* reader = XOpenDisplay(server.Display().c_str());
    ASSERT_TRUE(reader);
    const ::Window window = XCreateSimpleWindow(reader, DefaultRootWindow(reader), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(reader, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(reader, window);
    for (XEvent e{}; e.type != MapNotify;)
        XNextEvent(reader, &e);
    XSetInputFocus(reader, window, RevertToParent, CurrentTime);
    XSync(reader, False);

    const std::wstring typed = L"\u6444\u50CF\u673A \u03B1\u0416\u00FC";
    vela::automation::XDrive drive;
    ASSERT_TRUE(drive.Open(server.Display()));
    drive.Type(WideToUtf8(typed));

    std::wstring read;
    while (read.size() < typed.size()) {
        XEvent e{};
        XNextEvent(reader, &e);
        if (e.type == MappingNotify)
            XRefreshKeyboardMapping(&e.xmapping);
        if (e.type != KeyPress)
            continue;
        const KeySym sym = XLookupKeysym(&e.xkey, 0);
        read += static_cast<wchar_t>((sym & 0xFF000000) == 0x01000000 ? sym & 0xFFFFFF : sym);
    }
    XCloseDisplay(reader);
    EXPECT_EQ(WideToUtf8(read), WideToUtf8(typed));
}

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

    // The colour the server shows at a point of the screen.
    unsigned long ServerPixel(int x, int y)
    {
        XImage* image = XGetImage(probe_, DefaultRootWindow(probe_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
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

    // A dialog the server shows, its picture, its place on the screen, and a colour-keyed pop-up
    // over it (see ShowKeyedWindow) whose left keyedWidth pixels are the key.
    struct KeyedOverDialog {
        HWND dialog = nullptr;
        vela::ui::Surface under;
        RECT place{};
        HWND keyed = nullptr;
    };
    // Null windows when something could not be made or shown, with the failure added.
    KeyedOverDialog ShowKeyedOverDialog(int keyedWidth, int width, int height);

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

// Paints the window's client area in the back colour and the part of it that the rule gives in the
// fore colour.
void PaintWithPart(HWND hwnd, COLORREF back, COLORREF fore, RECT (*part)(const RECT& client))
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    for (const auto& [area, colour] : {std::pair{client, back}, std::pair{part(client), fore}}) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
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

// The left part of the keyed window, as wide as this, is painted in the key colour.
int g_keyedWidth = 0;

LRESULT CALLBACK KeyedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    PaintWithPart(hwnd, RGB(0, 0, 200), RGB(0, 255, 0), [](const RECT& client) {
        return RECT{0, 0, g_keyedWidth, client.bottom};
    });
    return 0;
}

// A keyed pop-up of the given size over the dialog, 20 pixels in from its corner, shown.
HWND ShowKeyedWindow(HWND dialog, int width, int height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &KeyedProc;
    wc.lpszClassName = L"X11TestKeyed";
    RegisterClassW(&wc);
    RECT r{};
    GetWindowRect(dialog, &r);
    HWND keyed =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_LAYERED, L"X11TestKeyed", L"",
                        WS_POPUP, r.left + 20, r.top + 20, width, height, dialog, nullptr, nullptr, nullptr);
    if (keyed && SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 0, LWA_COLORKEY))
        ShowWindow(keyed, SW_SHOWNOACTIVATE);
    return keyed;
}

X11Test::KeyedOverDialog X11Test::ShowKeyedOverDialog(int keyedWidth, int width, int height)
{
    KeyedOverDialog scene;
    HWND dialog = Keep(SmokeDialog(300, 300, L"Under the keyed window"));
    if (!dialog || !PumpUntil([&] { return ServerShowsWindow(dialog); }) ||
        !vela::ui::CaptureWindow(dialog, scene.under)) {
        ADD_FAILURE() << "the dialog beneath is not shown";
        return {};
    }
    GetWindowRect(dialog, &scene.place);
    g_keyedWidth = keyedWidth;
    scene.keyed = Keep(ShowKeyedWindow(dialog, width, height));
    if (!scene.keyed) {
        ADD_FAILURE() << "no keyed window";
        return {};
    }
    scene.dialog = dialog;
    return scene;
}

constexpr unsigned long kKeyedBlue = 0x0000C8ul;

TEST_F(X11Test, AColourKeyedWindowShowsWhatLiesBeneathWhereItDrawsTheKey)
{
    const KeyedOverDialog scene = ShowKeyedOverDialog(60, 120, 40);
    ASSERT_TRUE(scene.keyed);
    const RECT& r = scene.place;
    const vela::ui::Surface& under = scene.under;
    HWND keyed = scene.keyed;

    const int keyedX = r.left + 20 + 30;
    const int blueX = r.left + 20 + 90;
    const int y = r.top + 20 + 20;
    const unsigned long beneath = under.At(keyedX - r.left, y - r.top) & 0xFFFFFF;
    ASSERT_NE(beneath, 0x00FF00ul);
    EXPECT_TRUE(PumpUntil([&] { return ServerPixel(blueX, y) == kKeyedBlue; })) << "the window's own pixels show";
    EXPECT_TRUE(PumpUntil([&] { return ServerPixel(keyedX, y) == beneath; }))
        << "where it draws the key, the dialog beneath shows; the server shows " << std::hex << ServerPixel(keyedX, y);

    // The shape follows what the window draws.
    g_keyedWidth = 0;
    InvalidateRect(keyed, nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return ServerPixel(keyedX, y) == kKeyedBlue; })) << "drawn over in blue";
}

// The shape is the one of the pixels the server shows: what the window has drawn and not shown yet
// (a device context still open) leaves it as it was, while a paint shown beside it changes it
// where it shows; a new size makes the shape again for all of the window.
TEST_F(X11Test, AColourKeyedWindowsShapeFollowsThePixelsItShowsAndNoOthers)
{
    const KeyedOverDialog scene = ShowKeyedOverDialog(0, 120, 40);
    ASSERT_TRUE(scene.keyed);
    const RECT& r = scene.place;
    const vela::ui::Surface& under = scene.under;
    HWND keyed = scene.keyed;

    // Points of the keyed window's middle row, by their distance from its left edge.
    const int y = 20;
    auto shown = [&](int x) { return ServerPixel(r.left + 20 + x, r.top + 20 + y); };
    auto beneath = [&](int x) { return under.At(20 + x, 20 + y) & 0xFFFFFF; };
    for (int x : {10, 40, 100, 140, 155}) {
        ASSERT_LT(20 + x, under.Width());
        ASSERT_NE(beneath(x), kKeyedBlue) << x;
        ASSERT_NE(beneath(x), 0x00FF00ul) << x;
    }
    ASSERT_TRUE(PumpUntil([&] { return shown(10) == kKeyedBlue && shown(100) == kKeyedBlue; }));

    // The key drawn on the right and not shown yet.
    HDC dc = GetDC(keyed);
    ASSERT_TRUE(dc);
    const RECT right{90, 0, 120, 40};
    HBRUSH key = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &right, key);
    DeleteObject(key);
    // Meanwhile the left is painted, partly with the key, and shown.
    g_keyedWidth = 30;
    const RECT left{0, 0, 60, 40};
    InvalidateRect(keyed, &left, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return shown(10) == beneath(10); })) << "the key shown on the left is cut out";
    EXPECT_EQ(shown(40), kKeyedBlue);
    EXPECT_EQ(shown(100), kKeyedBlue) << "the key not shown yet leaves the shape as it was";
    ReleaseDC(keyed, dc);
    EXPECT_TRUE(PumpUntil([&] { return shown(100) == beneath(100); })) << "once shown, it is cut out";
    EXPECT_EQ(shown(10), beneath(10));
    EXPECT_EQ(shown(40), kKeyedBlue);

    // Wider: all of it drawn again, the key now up to near the new right edge.
    g_keyedWidth = 150;
    SetWindowPos(keyed, nullptr, 0, 0, 160, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return shown(140) == beneath(140) && shown(155) == kKeyedBlue; }))
        << "the shape of the new size: " << std::hex << shown(140) << " " << shown(155);
    for (int x : {10, 40, 100})
        EXPECT_EQ(shown(x), beneath(x)) << x;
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

// Menus, tips and drop-downs go straight to the screen; every other top-level window is the window
// manager's, its owner named so that the window manager keeps it above and gives it back with it.
TEST_F(X11Test, OnlyMenusTipsAndDropDownsBypassTheWindowManager)
{
    HWND owner = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                      10, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return vela::ui::X11WindowOf(owner) != 0; }));
    struct Case {
        const char* what;
        DWORD exStyle;
        const wchar_t* cls;
        DWORD style;
        bool owned;
        bool managed;
    };
    const Case cases[] = {
        {"the program's own captionless dialog", 0, L"#32770", WS_POPUP, true, true},
        {"a captionless window of no owner", 0, nullptr, WS_POPUP, false, true},
        {"a titled dialog", 0, L"#32770", WS_POPUP | WS_CAPTION, true, true},
        {"a captionless tool window (the program's menus and tool strips)", WS_EX_TOOLWINDOW, nullptr, WS_POPUP, true,
         false},
        {"a menu", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"#32768", WS_POPUP, true, false},
        {"a tip", WS_EX_TOPMOST, L"tooltips_class32", WS_POPUP, true, false},
        {"a drop-down list", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"ComboLBox", WS_POPUP, true, false},
    };
    for (const Case& c : cases) {
        HWND h =
            Keep(CreateWindowExW(c.exStyle, c.cls ? c.cls : testsupport::RecordingClass(), L"", c.style | WS_VISIBLE,
                                 40, 40, 120, 60, c.owned ? owner : nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(h) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return vela::ui::X11WindowOf(h) != 0; })) << c.what;
        const unsigned long x = vela::ui::X11WindowOf(h);
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(probe_, x, &a)) << c.what;
        EXPECT_EQ(a.override_redirect == 0, c.managed) << c.what;
        if (c.managed && c.owned) {
            EXPECT_EQ(LongProperty(x, "WM_TRANSIENT_FOR"),
                      std::vector<long>{static_cast<long>(vela::ui::X11WindowOf(owner))})
                << c.what;
        }
        DestroyWindow(h);
    }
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

// A window manager says it placed the window (as it does, with a configure notice of its own) while
// the program's own move is on its way to the server, which carries the program's move out last:
// the window system and the server end up agreeing where the window stands, so that the server's
// clicks on it reach it.
TEST_F(X11Test, AMoveFromOutsideWhileTheProgramsOwnIsOnItsWayLeavesTheWindowWhereTheProgramHasIt)
{
    HWND moving = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Moving", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(moving); }));
    const ::Window window = vela::ui::X11WindowOf(moving);
    auto onServer = [&] {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(probe_, window, DefaultRootWindow(probe_), 0, 0, &x, &y, &child);
        return POINT{x, y};
    };

    // The server grabbed, the program's move waits there while the window manager's notice goes first.
    XGrabServer(probe_);
    XSync(probe_, False);
    SetWindowPos(moving, nullptr, 160, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The X thread runs what is handed to it before it sends the windows' changes: once the second
    // of these has run, the move has gone out.
    vela::ui::X11WindowOf(moving);
    vela::ui::X11WindowOf(moving);
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.event = window;
    notice.xconfigure.window = window;
    notice.xconfigure.x = 400;
    notice.xconfigure.y = 300;
    notice.xconfigure.width = 300;
    notice.xconfigure.height = 200;
    XSendEvent(probe_, window, False, StructureNotifyMask, &notice);
    XSync(probe_, False);
    XUngrabServer(probe_);
    XSync(probe_, False);

    RECT r{};
    POINT server{};
    auto agree = [&] {
        GetWindowRect(moving, &r);
        server = onServer();
        return r.left == server.x && r.top == server.y;
    };
    // Once the program has heard of both moves, long enough for any answer of its own to be seen.
    for (int i = 0; i < 50; ++i)
        PumpUntil([] { return false; }, 10);
    EXPECT_TRUE(PumpUntil(agree)) << "the program has the window at " << r.left << "," << r.top
                                  << ", the server shows it at " << server.x << "," << server.y;
}

// A modal dialog is marked as such, and a window that comes up on its own while the dialog runs
// (an alarm, a map) goes under it, in the window system and on the server, with or without a
// window manager: the dialog the program waits for stays in reach.
struct ModalRun {
    HWND alarm = nullptr;
    int ticks = 0;
    std::function<bool(HWND dialog)> settled;  // looked at on each tick once the alarm is up
    bool sawSettled = false;
    int agreeing = 0;  // looks in a row that found the dialog above
};
ModalRun* g_modalRun = nullptr;

INT_PTR ModalProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SetTimer(hwnd, 1, 20, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && g_modalRun) {
        ModalRun& run = *g_modalRun;
        if (++run.ticks == 5) {
            run.alarm = CreateWindowExW(0, testsupport::RecordingClass(), L"Alarm", WS_OVERLAPPEDWINDOW, 30, 30, 400,
                                        300, nullptr, nullptr, nullptr, nullptr);
            ShowWindow(run.alarm, SW_SHOW);
            SetForegroundWindow(run.alarm);
        } else if (run.alarm) {
            vela::ui::X11Flush();
            if ((run.sawSettled = run.settled(hwnd)) || run.ticks > 1000)
                EndDialog(hwnd, IDOK);
        }
        return TRUE;
    }
    return FALSE;
}

void ExpectModalStaysAbove(Display* probe, HWND owner, const std::function<::Window(::Window)>& stackedAs)
{
    DialogTemplate t;
    t.caption = L"Modal";
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.x = 100;
    t.y = 100;
    t.cx = 160;
    t.cy = 60;
    ModalRun run;
    unsigned long modalWindow = 0;
    std::vector<std::string> modalStates;
    // Stacking, top first, of the windows standing for the dialog and the alarm on the server.
    auto serverOrder = [&](HWND dialog) {
        std::vector<int> order;
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        const ::Window d = stackedAs(vela::ui::X11WindowOf(dialog));
        const ::Window a = stackedAs(vela::ui::X11WindowOf(run.alarm));
        if (XQueryTree(probe, DefaultRootWindow(probe), &rootReturn, &parent, &children, &count)) {
            for (unsigned i = count; i-- > 0;)
                if (children[i] == d || children[i] == a)
                    order.push_back(children[i] == d ? 0 : 1);
            XFree(children);
        }
        return order;
    };
    run.settled = [&](HWND dialog) {
        modalWindow = vela::ui::X11WindowOf(dialog);
        modalStates.clear();
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(probe, modalWindow, XInternAtom(probe, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                               &type, &format, &n, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < n; ++i)
                if (char* name = XGetAtomName(probe, static_cast<Atom>(reinterpret_cast<long*>(data)[i]))) {
                    modalStates.push_back(name);
                    XFree(name);
                }
            XFree(data);
        }
        // Several looks in a row: a window manager may restack a little after the map.
        const bool above = serverOrder(dialog) == std::vector<int>{0, 1} && GetWindow(dialog, GW_HWNDPREV) == nullptr;
        run.agreeing = above ? run.agreeing + 1 : 0;
        return run.agreeing >= 10;
    };
    g_modalRun = &run;
    DialogBoxIndirectParamW(nullptr, &t, owner, &ModalProc, 0);
    g_modalRun = nullptr;
    EXPECT_TRUE(run.sawSettled) << "the modal dialog above the window that came up while it ran";
    EXPECT_NE(std::find(modalStates.begin(), modalStates.end(), "_NET_WM_STATE_MODAL"), modalStates.end());
    if (run.alarm)
        DestroyWindow(run.alarm);
}

// Another hand restacks the windows on the server (a window manager, a task bar) and gives the focus
// without a raise (a window manager's choice when a window goes): the window system's stacking
// follows what the server shows, so that its hit test finds the window the person sees.
void ExpectStackingFollowsTheServer(Display* probe, HWND lower, HWND upper,
                                    const std::function<bool(const std::function<bool()>&)>& pumpUntil)
{
    const POINT inBoth{150, 150};
    ASSERT_TRUE(pumpUntil([&] { return WindowFromPoint(inBoth) == upper; }));
    // Under a window manager the raise goes to it, and it stacks the window's frame.
    XRaiseWindow(probe, vela::ui::X11WindowOf(lower));
    XFlush(probe);
    EXPECT_TRUE(pumpUntil([&] { return WindowFromPoint(inBoth) == lower; })) << "raised from outside";

    for (HWND focused : {lower, upper}) {
        XSetInputFocus(probe, vela::ui::X11WindowOf(focused), RevertToParent, CurrentTime);
        XFlush(probe);
        EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() == focused; })) << "focused from outside";
    }
    EXPECT_EQ(WindowFromPoint(inBoth), lower) << "the focus raises nothing";
}

TEST_F(X11Test, TheWindowSystemStacksTheWindowsAsTheServerShowsThem)
{
    HWND lower = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Lower", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                      200, nullptr, nullptr, nullptr, nullptr));
    HWND upper = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Upper", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                      200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(upper); }));
    ExpectStackingFollowsTheServer(probe_, lower, upper,
                                   [](const std::function<bool()>& done) { return PumpUntil(done); });
}

TEST_F(X11Test, AModalDialogStaysAboveAWindowThatComesUpWhileItRuns)
{
    HWND owner = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                      10, 500, 400, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(owner); }));
    ExpectModalStaysAbove(probe_, owner, [](::Window w) { return w; });
}

// The same under a window manager (openbox), which frames and stacks the managed windows itself.
class X11UnderWindowManagerTest : public X11Test {
protected:
    static void SetUpTestSuite()
    {
        X11Test::SetUpTestSuite();
        if (server_ && vela::automation::WindowManagerProcess::Available()) {
            windowManager_ = std::make_unique<vela::automation::WindowManagerProcess>();
            windowManager_->Start(server_->Display());
        }
    }
    static void TearDownTestSuite()
    {
        windowManager_.reset();
        X11Test::TearDownTestSuite();
    }

    void SetUp() override
    {
        if (!vela::automation::WindowManagerProcess::Available())
            GTEST_SKIP() << "openbox is not installed (tools/deps.sh installs it)";
        vela::automation::XDrive drive;
        ASSERT_TRUE(server_ && drive.Open(server_->Display()));
        ASSERT_TRUE(drive.WaitForWindowManager(30000)) << "openbox manages the screen's windows";
        X11Test::SetUp();
    }

    // The root's child that holds a window: the window manager's frame around it.
    ::Window FrameOf(::Window w)
    {
        const ::Window root = DefaultRootWindow(probe_);
        for (int depth = 0; w && depth < 8; ++depth) {
            ::Window rootReturn = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(probe_, w, &rootReturn, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root)
                return w;
            w = parent;
        }
        return 0;
    }

    static std::unique_ptr<vela::automation::WindowManagerProcess> windowManager_;
};

std::unique_ptr<vela::automation::WindowManagerProcess> X11UnderWindowManagerTest::windowManager_;

TEST_F(X11UnderWindowManagerTest, AModalDialogStaysAboveAWindowThatComesUpWhileItRuns)
{
    HWND owner = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                      10, 500, 400, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(owner); }));
    ExpectModalStaysAbove(probe_, owner, [this](::Window w) { return FrameOf(w); });
}

TEST_F(X11UnderWindowManagerTest, TheWindowSystemStacksTheWindowsAsTheServerShowsThem)
{
    HWND lower = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Lower", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                      100, 300, 200, nullptr, nullptr, nullptr, nullptr));
    HWND upper = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Upper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                      100, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(upper); }));
    ExpectStackingFollowsTheServer(probe_, lower, upper,
                                   [](const std::function<bool()>& done) { return PumpUntil(done); });
}

// The window draws its own caption and buttons, so the window manager adds no title bar of its
// own; a maximise and a restore of the window manager's reach the window as a maximise and a
// restore of its own: the last WM_SIZE says so and gives the client size it then has, so a
// layout that follows WM_SIZE follows the screen. A captionless window maximised so is not taken
// for a full-screen one on the way.
TEST_F(X11UnderWindowManagerTest, TheWindowManagersMaximiseAndRestoreReachTheWindowWhichHasOneTitleBar)
{
    vela::automation::XDrive drive;
    ASSERT_TRUE(drive.Open(server_->Display()));
    struct Kind {
        const char* what;
        DWORD style;
    };
    // Each may be maximised (a maximise box): a window of fixed size without one asks the desktop
    // to keep its size, which a window manager does by offering no maximise.
    for (const Kind& kind : {Kind{"captioned", WS_OVERLAPPEDWINDOW}, Kind{"captionless", WS_POPUP | WS_MAXIMIZEBOX}}) {
        HWND w = Keep(CreateWindowExW(0, testsupport::RecordingClass(), L"Window", kind.style | WS_VISIBLE, 100, 80,
                                      400, 300, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(w); })) << kind.what;
        const ::Window x = vela::ui::X11WindowOf(w);
        XWindowAttributes own{};
        XWindowAttributes frame{};
        ASSERT_TRUE(XGetWindowAttributes(probe_, x, &own) && XGetWindowAttributes(probe_, FrameOf(x), &frame));
        EXPECT_LE(frame.height - own.height, 2 * frame.border_width + 4)
            << kind.what << ": no title bar above the window's own";

        auto lastSize = [&](WPARAM& type, int& cx, int& cy) {
            bool any = false;
            for (const auto& m : testsupport::Log())
                if (m.hwnd == w && m.message == WM_SIZE) {
                    type = m.wParam;
                    cx = LOWORD(m.lParam);
                    cy = HIWORD(m.lParam);
                    any = true;
                }
            return any;
        };
        const ::Atom fullScreen = XInternAtom(probe_, "_NET_WM_STATE_FULLSCREEN", False);
        bool everFullScreen = false;
        struct Step {
            bool maximise;
            WPARAM type;
            RECT rect;
        };
        const Step steps[] = {{true, SIZE_MAXIMIZED, RECT{0, 0, 1024, 768}},
                              {false, SIZE_RESTORED, RECT{100, 80, 500, 380}}};
        for (const Step& step : steps) {
            testsupport::Log().clear();
            drive.Maximise(x, step.maximise);
            RECT r{};
            WPARAM type = 0;
            int cx = 0;
            int cy = 0;
            const bool reached = PumpUntil([&] {
                for (long state : LongProperty(x, "_NET_WM_STATE"))
                    everFullScreen = everFullScreen || static_cast<::Atom>(state) == fullScreen;
                GetWindowRect(w, &r);
                RECT client{};
                GetClientRect(w, &client);
                return (IsZoomed(w) != FALSE) == step.maximise && EqualRect(&r, &step.rect) && lastSize(type, cx, cy) &&
                       type == step.type && cx == client.right && cy == client.bottom;
            });
            EXPECT_TRUE(reached) << kind.what << (step.maximise ? " maximised" : " restored") << ": zoomed "
                                 << IsZoomed(w) << ", " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                 << ", last WM_SIZE " << type << " " << cx << "x" << cy;
            EXPECT_TRUE(PumpUntil([&] { return ServerShowsWindow(w); })) << kind.what << ": repainted at its new size";
        }
        EXPECT_FALSE(everFullScreen) << kind.what << ": taken for full screen on the way";
        DestroyWindow(w);
    }
}

// Text typed through the X server in any language reaches the edit box with the focus as the same
// text: through the input method (legacy keysyms, a dead key, a character beyond the Basic
// Multilingual Plane as a surrogate pair) and, where no input method runs, by the keysyms' own
// characters.
TEST_F(X11Test, TextTypedInAnyLanguageReachesTheEditBoxWhole)
{
    struct Step {
        const char* keysym;  // a key by name, or
        const char* text;    // text typed key by key
        const wchar_t* gives;
        bool needsInputMethod;
    };
    const Step steps[] = {
        {nullptr,
         "Kamera S\xC3\xBC"
         "d ",
         L"Kamera S\u00FCd ", false},
        {nullptr, "\xCE\xB1\xCE\xB2\xCE\xB3 ", L"\u03B1\u03B2\u03B3 ", false},            // Greek
        {nullptr, "\xD0\x96\xD1\x83\xD0\xBA ", L"\u0416\u0443\u043A ", false},            // Cyrillic
        {nullptr, "\xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA", L"\u6444\u50CF\u673A", false},  // CJK
        {nullptr, "\xF0\x9F\x93\xB7", L"\U0001F4F7", false},                              // beyond the BMP
        {"Greek_omega", nullptr, L"\u03C9", true},
        {"Cyrillic_ya", nullptr, L"\u044F", true},
        {"dead_acute", nullptr, L"", true},
        {"e", nullptr, L"\u00E9", true},
    };
    vela::automation::XDrive drive;
    ASSERT_TRUE(drive.Open(server_->Display()));
    for (const bool inputMethod : {true, false}) {
        if (inputMethod)
            ::unsetenv("VELA_X11_NO_IM");
        else
            ::setenv("VELA_X11_NO_IM", "1", 1);
        vela::ui::SetBackend(vela::ui::CreateX11Backend(server_->Display().c_str()));
        ::unsetenv("VELA_X11_NO_IM");
        HWND frame = Keep(CreateWindowExW(WS_EX_TOPMOST, testsupport::RecordingClass(), L"Typing",
                                          WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 120, nullptr, nullptr,
                                          nullptr, nullptr));
        HWND box = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 24,
                                   frame, nullptr, nullptr, nullptr);
        ASSERT_TRUE(box);
        ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(frame); }));
        RECT r{};
        GetWindowRect(box, &r);
        drive.Click(r.left + 20, r.top + 10);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box; })) << "the click gave the box the focus";
        std::wstring expected;
        for (const Step& step : steps) {
            if (step.needsInputMethod && !inputMethod)
                continue;
            if (step.keysym)
                drive.Key(step.keysym);
            else
                drive.Type(step.text);
            expected += step.gives;
            std::wstring shown;
            const bool same = PumpUntil(
                [&] {
                    wchar_t buffer[256] = {};
                    GetWindowTextW(box, buffer, 256);
                    shown = buffer;
                    return shown == expected;
                },
                10000);
            // The steps after a lost one would only wait out their bounds.
            if (!same) {
                ADD_FAILURE() << (inputMethod ? "through the input method: " : "without one: ") << WideToUtf8(expected)
                              << " typed, the box shows " << WideToUtf8(shown);
                break;
            }
        }
        DestroyWindow(frame);
    }
}

// Text the program copied outlives it where the desktop runs a clipboard manager: at exit the
// program asks the manager to save the clipboard (SAVE_TARGETS) and serves it the text meanwhile.
// The manager here is a client of the test's own, doing what a desktop's clipboard manager does.
TEST_F(X11Test, TheClipboardGoesToTheClipboardManagerAtExit)
{
    Display* manager = XOpenDisplay(server_->Display().c_str());
    ASSERT_TRUE(manager);
    const Atom managerAtom = XInternAtom(manager, "CLIPBOARD_MANAGER", False);
    const Atom clipboard = XInternAtom(manager, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(manager, "UTF8_STRING", False);
    const Atom saved = XInternAtom(manager, "SAVED_BY_MANAGER", False);
    const ::Window own = XCreateSimpleWindow(manager, DefaultRootWindow(manager), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(manager, managerAtom, own, CurrentTime);
    XSync(manager, False);
    ASSERT_EQ(XGetSelectionOwner(manager, managerAtom), own);

    vela::automation::XDrive drive;
    ASSERT_TRUE(drive.Open(server_->Display()));
    HWND frame = Keep(CreateWindowExW(WS_EX_TOPMOST, testsupport::RecordingClass(), L"Copying",
                                      WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 120, nullptr, nullptr, nullptr,
                                      nullptr));
    HWND box = CreateWindowExW(0, L"Edit", L"Kamera S\u00FCd \u6444\u50CF\u673A",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 360, 24, frame, nullptr,
                               nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(frame); }));
    RECT r{};
    GetWindowRect(box, &r);
    drive.Click(r.left + 20, r.top + 10);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box; }));
    drive.KeyChord("Control_L", "a");
    drive.KeyChord("Control_L", "c");
    ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(probe_, XInternAtom(probe_, "CLIPBOARD", False)) != None; }))
        << "the program took the clipboard";

    // The manager: asked to save, it reads the clipboard as text and then answers the request.
    std::string kept;
    std::thread managing([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        XSelectionRequestEvent asked{};
        bool reading = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XPending(manager) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XEvent e{};
            XNextEvent(manager, &e);
            if (e.type == SelectionRequest && e.xselectionrequest.selection == managerAtom && !reading) {
                asked = e.xselectionrequest;
                reading = true;
                XConvertSelection(manager, clipboard, utf8, saved, own, asked.time);
                XFlush(manager);
            } else if (e.type == SelectionNotify && reading) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                if (e.xselection.property != None &&
                    XGetWindowProperty(manager, own, saved, 0, 4096, True, AnyPropertyType, &type, &format, &count,
                                       &after, &data) == Success &&
                    data) {
                    kept.assign(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = asked.requestor;
                reply.xselection.selection = asked.selection;
                reply.xselection.target = asked.target;
                reply.xselection.property = asked.property;
                reply.xselection.time = asked.time;
                XSendEvent(manager, asked.requestor, False, NoEventMask, &reply);
                XFlush(manager);
                return;
            }
        }
    });
    // The program ends: its X connection goes.
    DestroyWindow(frame);
    vela::ui::SetBackend(vela::ui::CreateHeadlessBackend());
    managing.join();
    XCloseDisplay(manager);
    EXPECT_EQ(kept, "Kamera S\xC3\xBC"
                    "d \xE6\x91\x84\xE5\x83\x8F\xE6\x9C\xBA");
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

// The server reports the pointer relative to a window where the server has the window at that
// moment. A window the program has just moved may still stand at its old place there (a drag, on a
// slow machine): the pointer is where the server saw it on the screen, not that distance from the
// window's new place, else a window dragged runs ahead of the pointer.
TEST_F(X11Test, ThePointerIsWhereTheServerSawItThoughTheWindowMovedSince)
{
    testsupport::Reset();
    static std::vector<POINT> moves;
    moves.clear();
    testsupport::Handlers()[WM_MOUSEMOVE] = [](HWND hwnd, WPARAM, LPARAM lParam) -> LRESULT {
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(hwnd, &at);
        moves.push_back(at);
        return 0;
    };
    HWND moving = Keep(CreateWindowExW(WS_EX_TOPMOST, testsupport::RecordingClass(), L"Moving", WS_POPUP | WS_VISIBLE,
                                       100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return ServerShowsWindow(moving); }));
    const ::Window root = DefaultRootWindow(probe_);
    XWarpPointer(probe_, None, root, 0, 0, 0, 0, 10, 10);
    XSync(probe_, False);
    Pump();
    moves.clear();

    // The server grabbed, it keeps the window at its old place while the program has it moved.
    XGrabServer(probe_);
    XSync(probe_, False);
    SetWindowPos(moving, nullptr, 160, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The X thread runs what is handed to it before it sends the windows' changes: once the second
    // of these has run, the move has gone out.
    vela::ui::X11WindowOf(moving);
    vela::ui::X11WindowOf(moving);
    XWarpPointer(probe_, None, root, 0, 0, 0, 0, 200, 150);
    XSync(probe_, False);
    XUngrabServer(probe_);
    XSync(probe_, False);

    ASSERT_TRUE(PumpUntil([] { return !moves.empty(); })) << "the pointer's move reached the window";
    EXPECT_EQ(moves.front().x, 200);
    EXPECT_EQ(moves.front().y, 150);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 200);
    EXPECT_EQ(cursor.y, 150);
    testsupport::Reset();
}

// Frames painted faster than the server shows them, some over pixels it may still be reading, with
// a resize in the middle: the last frame reaches the server whole, with MIT-SHM and without.
int g_frame = 0;

// Each frame moves a square and changes both colours.
LRESULT CALLBACK FramesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    PaintWithPart(hwnd, RGB(20, 20, 40 + g_frame % 200), RGB(255, 200, g_frame % 256), [](const RECT& client) {
        const LONG x = (g_frame * 7) % std::max<LONG>(1, client.right - 30);
        return RECT{x, 10, x + 30, 40};
    });
    return 0;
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
