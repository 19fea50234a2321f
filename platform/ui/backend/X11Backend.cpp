// The X11 backend: each visible top-level window is an X window showing the window's surface;
// X input becomes the window manager's mouse and keyboard input.

#include "backend/Backend.h"

#ifdef VELA_HAVE_X11

#include "user/Input.h"
#include "win/User.h"
#include "win/Utf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace vela::ui {

namespace {

struct XWindowEntry {
    ::Window window = 0;
    RECT rect{};
    bool mapped = false;
    bool popup = false;
};

UINT VirtualKeyFor(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    static const struct { KeySym sym; int vk; } table[] = {
        {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE}, {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_BackSpace, VK_BACK}, {XK_Delete, VK_DELETE}, {XK_Insert, VK_INSERT},
        {XK_Home, VK_HOME}, {XK_End, VK_END}, {XK_Page_Up, VK_PRIOR}, {XK_Page_Down, VK_NEXT}, {XK_Left, VK_LEFT},
        {XK_Right, VK_RIGHT}, {XK_Up, VK_UP}, {XK_Down, VK_DOWN}, {XK_space, VK_SPACE}, {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU}, {XK_Caps_Lock, VK_CAPITAL}, {XK_minus, VK_OEM_MINUS}, {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA}, {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2}, {XK_semicolon, VK_OEM_1},
        {XK_apostrophe, VK_OEM_7}, {XK_bracketleft, VK_OEM_4}, {XK_bracketright, VK_OEM_6},
        {XK_backslash, VK_OEM_5}, {XK_grave, VK_OEM_3},
    };
    for (const auto& e : table)
        if (e.sym == sym)
            return static_cast<UINT>(e.vk);
    return 0;
}

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* display) : display_(display)
    {
        screen_ = DefaultScreen(display_);
        deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        hintsAtom_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
        if (::pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { EventLoop(); });
    }

    ~X11Backend() override
    {
        stop_ = true;
        if (wake_[1] >= 0) {
            const char c = 0;
            (void)::write(wake_[1], &c, 1);
        }
        if (thread_.joinable())
            thread_.join();
        XLockDisplay(display_);
        for (auto& [h, e] : windows_)
            XDestroyWindow(display_, e.window);
        XUnlockDisplay(display_);
        XCloseDisplay(display_);
        if (wake_[0] >= 0) {
            ::close(wake_[0]);
            ::close(wake_[1]);
        }
    }

    const char* Name() const override { return "x11"; }

    std::vector<MonitorDesc> Monitors() const override
    {
        MonitorDesc m;
        m.rect = RECT{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
        m.work = m.rect;
        m.primary = true;
        return {m};
    }

    void WindowChanged(const TopLevelInfo& info) override
    {
        std::lock_guard guard(lock_);
        XLockDisplay(display_);
        auto it = windows_.find(info.hwnd);
        if (it == windows_.end()) {
            if (!info.visible) {
                XUnlockDisplay(display_);
                return;
            }
            XSetWindowAttributes attributes{};
            attributes.override_redirect = info.popup ? True : False;
            attributes.background_pixel = BlackPixel(display_, screen_);
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                    KeyPressMask | KeyReleaseMask | StructureNotifyMask;
            const int width = std::max<int>(1, info.screenRect.right - info.screenRect.left);
            const int height = std::max<int>(1, info.screenRect.bottom - info.screenRect.top);
            ::Window w = XCreateWindow(display_, RootWindow(display_, screen_), info.screenRect.left, info.screenRect.top,
                static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
            XSetWMProtocols(display_, w, &deleteAtom_, 1);
            if (info.captionless && !info.popup) {
                // The window draws its own frame: ask the window manager for none.
                long hints[5] = {2, 0, 0, 0, 0};
                XChangeProperty(display_, w, hintsAtom_, hintsAtom_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
            }
            XSizeHints size{};
            size.flags = PPosition | USPosition;
            size.x = info.screenRect.left;
            size.y = info.screenRect.top;
            XSetWMNormalHints(display_, w, &size);
            it = windows_.emplace(info.hwnd, XWindowEntry{w, info.screenRect, false, info.popup}).first;
            byX_[w] = info.hwnd;
        }
        XWindowEntry& e = it->second;
        const std::string title = WideToUtf8(info.title);
        XStoreName(display_, e.window, title.c_str());
        if (e.rect.left != info.screenRect.left || e.rect.top != info.screenRect.top ||
            e.rect.right != info.screenRect.right || e.rect.bottom != info.screenRect.bottom) {
            XMoveResizeWindow(display_, e.window, info.screenRect.left, info.screenRect.top,
                static_cast<unsigned>(std::max<int>(1, info.screenRect.right - info.screenRect.left)),
                static_cast<unsigned>(std::max<int>(1, info.screenRect.bottom - info.screenRect.top)));
            e.rect = info.screenRect;
        }
        if (info.visible && !e.mapped) {
            XMapRaised(display_, e.window);
            e.mapped = true;
        } else if (!info.visible && e.mapped) {
            XUnmapWindow(display_, e.window);
            e.mapped = false;
        }
        XFlush(display_);
        XUnlockDisplay(display_);
        if (info.visible && info.surface)
            Push(info, RECT{0, 0, info.surface->Width(), info.surface->Height()});
    }

    void WindowDestroyed(HWND hwnd) override
    {
        std::lock_guard guard(lock_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        XLockDisplay(display_);
        XDestroyWindow(display_, it->second.window);
        XFlush(display_);
        XUnlockDisplay(display_);
        byX_.erase(it->second.window);
        windows_.erase(it);
    }

    void WindowPixelsChanged(const TopLevelInfo& info, const RECT& rect) override
    {
        std::lock_guard guard(lock_);
        Push(info, rect);
    }

    void RaiseWindow(HWND hwnd) override
    {
        std::lock_guard guard(lock_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end())
            return;
        XLockDisplay(display_);
        XRaiseWindow(display_, it->second.window);
        XFlush(display_);
        XUnlockDisplay(display_);
    }

    void Beep() override
    {
        XLockDisplay(display_);
        XBell(display_, 0);
        XFlush(display_);
        XUnlockDisplay(display_);
    }

    // Sends a synthetic click to the window, as the X server would deliver one (smoke tests).
    bool SendClick(HWND hwnd, POINT client)
    {
        ::Window w = 0;
        {
            std::lock_guard guard(lock_);
            auto it = windows_.find(hwnd);
            if (it == windows_.end())
                return false;
            w = it->second.window;
        }
        XLockDisplay(display_);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.display = display_;
            e.xbutton.window = w;
            e.xbutton.root = RootWindow(display_, screen_);
            e.xbutton.x = client.x;
            e.xbutton.y = client.y;
            e.xbutton.button = Button1;
            e.xbutton.same_screen = True;
            XSendEvent(display_, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        }
        XFlush(display_);
        XUnlockDisplay(display_);
        return true;
    }

private:
    // Copies surface pixels to the X window; the caller holds lock_.
    void Push(const TopLevelInfo& info, const RECT& rect)
    {
        auto it = windows_.find(info.hwnd);
        if (it == windows_.end() || !it->second.mapped || !info.surface || info.surface->IsEmpty())
            return;
        RECT r{std::max<LONG>(0, rect.left), std::max<LONG>(0, rect.top), std::min<LONG>(info.surface->Width(), rect.right),
            std::min<LONG>(info.surface->Height(), rect.bottom)};
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        Visual* visual = DefaultVisual(display_, screen_);
        const int depth = DefaultDepth(display_, screen_);
        if (depth != 24 && depth != 32)
            return;
        XLockDisplay(display_);
        auto* data = reinterpret_cast<char*>(const_cast<Pixel*>(info.surface->Row(0)));
        XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
            static_cast<unsigned>(info.surface->Width()), static_cast<unsigned>(info.surface->Height()), 32,
            static_cast<int>(info.surface->Stride() * 4));
        if (image) {
            GC gc = DefaultGC(display_, screen_);
            XPutImage(display_, it->second.window, gc, image, r.left, r.top, r.left, r.top,
                static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
            image->data = nullptr; // the surface owns the pixels
            XDestroyImage(image);
        }
        XFlush(display_);
        XUnlockDisplay(display_);
    }

    HWND WindowOf(::Window w, RECT& rect)
    {
        std::lock_guard guard(lock_);
        auto it = byX_.find(w);
        if (it == byX_.end())
            return nullptr;
        rect = windows_[it->second].rect;
        return it->second;
    }

    void EventLoop()
    {
        const int fd = ConnectionNumber(display_);
        while (!stop_) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, wake_[0] >= 0 ? 2 : 1, -1) < 0)
                continue;
            for (;;) {
                XEvent e{};
                XLockDisplay(display_);
                const bool any = XPending(display_) > 0;
                if (any)
                    XNextEvent(display_, &e);
                XUnlockDisplay(display_);
                if (!any || stop_)
                    break;
                Handle(e);
            }
        }
    }

    // Called without any lock but lock_ taken inside; input goes to the window manager.
    void Handle(const XEvent& e)
    {
        RECT rect{};
        HWND hwnd = WindowOf(e.xany.window, rect);
        if (!hwnd)
            return;
        switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0)
                InvalidateRect(hwnd, nullptr, FALSE), RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
            break;
        case MotionNotify:
            PostMouseInput(WM_MOUSEMOVE, POINT{rect.left + e.xmotion.x, rect.top + e.xmotion.y});
            break;
        case ButtonPress:
        case ButtonRelease: {
            const POINT p{rect.left + e.xbutton.x, rect.top + e.xbutton.y};
            const bool down = e.type == ButtonPress;
            switch (e.xbutton.button) {
            case Button1: PostMouseInput(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, p); break;
            case Button2: PostMouseInput(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, p); break;
            case Button3: PostMouseInput(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, p); break;
            case Button4: if (down) PostMouseInput(WM_MOUSEWHEEL, p, WHEEL_DELTA); break;
            case Button5: if (down) PostMouseInput(WM_MOUSEWHEEL, p, -WHEEL_DELTA); break;
            default: break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease: {
            XKeyEvent key = e.xkey;
            char text[8] = {};
            KeySym sym = 0;
            const int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
            const UINT vk = VirtualKeyFor(XLookupKeysym(&key, 0));
            if (vk)
                PostKeyInput(vk, e.type == KeyPress);
            else if (e.type == KeyPress && length > 0)
                for (wchar_t ch : Utf8ToWide(std::string_view(text, static_cast<std::size_t>(length))))
                    PostCharInput(ch);
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_)
                PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            break;
        }
    }

    Display* display_;
    int screen_ = 0;
    Atom deleteAtom_ = 0;
    Atom hintsAtom_ = 0;
    std::mutex lock_;
    std::map<HWND, XWindowEntry> windows_; // guarded by lock_
    std::map<::Window, HWND> byX_;          // guarded by lock_
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

std::unique_ptr<Backend> CreateX11Backend(const char* displayName)
{
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    return std::make_unique<X11Backend>(display);
}

bool X11SendClick(HWND hwnd, POINT client)
{
    auto* x = dynamic_cast<X11Backend*>(&GetBackend());
    return x && x->SendClick(hwnd, client);
}

} // namespace vela::ui

#else

namespace vela::ui {

std::unique_ptr<Backend> CreateX11Backend(const char*)
{
    return nullptr; // built without X11
}

bool X11SendClick(HWND, POINT)
{
    return false;
}

} // namespace vela::ui

#endif
