// The X11 backend: each shown top-level window is an X window showing the window's pixels; X
// input becomes the window manager's mouse and keyboard input.
//
// One thread owns the connection and makes every X call. The GUI thread hands it pixels and
// window states through a PresentQueue and never waits for the server; the X thread presents
// from its frame buffers (shared memory when the server offers MIT-SHM, which the windows' own
// surfaces draw into once drawn on), again on every expose, so that no paint is lost to a window
// not yet mapped or uncovered later.

#include "backend/Backend.h"

#ifdef VELA_HAVE_X11

#include "backend/PresentQueue.h"
#include "backend/X11Clipboard.h"
#include "backend/X11Keyboard.h"
#include "user/Input.h"
#include "win/User.h"
#include "win/Utf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vela::ui {

namespace {

// Errors of single requests (a window the server already dropped, a shared memory segment it may
// not read) are the X thread's to handle; Xlib's default handler would end the program.
std::atomic<int> g_lastXError{0};

int OnXError(Display*, XErrorEvent* e)
{
    g_lastXError = e->error_code;
    return 0;
}

// The display went away (the server ended or the connection broke): nothing can be shown any
// more, and Xlib cannot go on after this returns. Said once, then the process ends at once:
// running the exit handlers from the X thread would wait for that same thread.
int OnXConnectionLost(Display*)
{
    static const char text[] = "The X server closed the connection: the program ends.\n";
    (void)!::write(2, text, sizeof text - 1);
    ::_exit(1);
}

// A frame buffer in a System V shared memory segment the server reads directly. Attaching it to
// the server is the X thread's business; this only owns the memory.
//
// The segment is marked for removal as soon as it is mapped: it then lives exactly as long as
// someone (this process or the server) has it attached, and a process that is killed or ends
// with _exit leaves nothing behind. Left-over segments would pile up to the system's limit,
// after which no program gets shared memory any more. The server may still attach a marked
// segment (Linux allows it to any process with access).
struct ShmFrame final : FrameBuffer {
    int id = -1;
    void* address = nullptr;

    ShmFrame(int width, int height)
    {
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        id = ::shmget(IPC_PRIVATE, std::max<std::size_t>(bytes, 4), IPC_CREAT | 0600);
        if (id < 0)
            return;
        address = ::shmat(id, nullptr, 0);
        ::shmctl(id, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) {
            address = nullptr;
            id = -1;
            return;
        }
        // A new segment reads as zeros already.
        pixels = Surface(width, height, static_cast<Pixel*>(address), width);
    }
    ~ShmFrame() override
    {
        if (address)
            ::shmdt(address);
    }
};

std::string Latin1(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 256 ? static_cast<char>(c) : '?');
    return out;
}

std::string ProgramName()
{
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "vela";
    std::string s(path, static_cast<std::size_t>(n));
    const auto slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

constexpr std::chrono::milliseconds kLostCompletion{2000};

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* display) : display_(display)
    {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        width_ = DisplayWidth(display_, screen_);
        height_ = DisplayHeight(display_, screen_);
        depth_ = DefaultDepth(display_, screen_);
        visual_ = DefaultVisual(display_, screen_);
        InternAtoms();
        keyboard_ = std::make_unique<X11Keyboard>(display_);
        clipboard_ = std::make_unique<X11Clipboard>(display_, root_);
        // The root's children restacked (by a window manager too): the window system follows.
        XSelectInput(display_, root_, SubstructureNotifyMask);
        useShm_ = !std::getenv("VELA_X11_NO_SHM") && ProbeShm();
        if (useShm_)
            shmCompletion_ = XShmGetEventBase(display_) + ShmCompletion;
        if (::pipe(wake_) != 0)
            wake_[0] = wake_[1] = -1;
        queue_ = std::make_unique<PresentQueue>(
            useShm_ ? FrameAllocator([](int w, int h) -> std::shared_ptr<FrameBuffer> {
                auto f = std::make_shared<ShmFrame>(w, h);
                if (f->address)
                    return f;
                return AllocateHeapFrame(w, h);
            })
                    : FrameAllocator(AllocateHeapFrame),
            [this] { Wake(); });
        thread_ = std::thread([this] { EventLoop(); });
    }

    ~X11Backend() override
    {
        stop_ = true;
        Wake();
        if (thread_.joinable())
            thread_.join();
        for (auto& [h, x] : xwindows_) {
            if (x.ic)
                XDestroyIC(x.ic);
            XDestroyWindow(display_, x.window);
        }
        keyboard_.reset();
        clipboard_.reset();
        DetachAll();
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
        m.rect = RECT{0, 0, width_, height_};
        m.work = m.rect;
        m.primary = true;
        return {m};
    }

    Surface WindowSurface(int width, int height) override { return queue_->NewSurface(width, height); }
    void WindowChanged(const TopLevelInfo& info) override { queue_->Update(info); }
    void WindowDestroyed(HWND hwnd) override { queue_->Destroy(hwnd); }
    void WindowPixelsChanged(const TopLevelInfo& info, const RECT& rect) override { queue_->Pixels(info, rect); }
    void WindowDrawing(HWND hwnd, Surface& surface, const RECT& rect) override { queue_->Drawing(hwnd, surface, rect); }
    void WindowDrawn(HWND hwnd) override { queue_->Drawn(hwnd); }
    void RaiseWindow(HWND hwnd) override { queue_->Raise(hwnd); }

    void ClipboardSet(const std::wstring& text) override
    {
        clipboard_->MarkOwned();
        Post([this, utf8 = WideToUtf8(text)] { clipboard_->Offer(utf8, lastInputTime_); });
    }

    std::optional<std::wstring> ClipboardOfOthers() override
    {
        if (clipboard_->Owned() || std::this_thread::get_id() == thread_.get_id())
            return std::nullopt;
        const std::uint64_t read = clipboard_->BeginRead();
        Post([this] { clipboard_->Read(lastInputTime_); });
        std::wstring text = clipboard_->AwaitRead(read);
        if (clipboard_->Owned())
            return std::nullopt;
        return text;
    }

    void Beep() override
    {
        Post([this] { XBell(display_, 0); });
    }

    void SetCursorPos(POINT p) override
    {
        Post([this, p] {
            XWarpPointer(display_, None, root_, 0, 0, 0, 0, p.x, p.y);
            XFlush(display_);
        });
    }

    bool UsesSharedMemory() const { return useShm_; }

    // Runs fn on the X thread with the connection, and waits for it (tests, the smoke click).
    void RunOnXThread(const std::function<void(Display*, const std::function<::Window(HWND)>&)>& fn)
    {
        if (std::this_thread::get_id() == thread_.get_id()) {
            fn(display_, [this](HWND h) { return XWindowOf(h); });
            return;
        }
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        Post([&] {
            fn(display_, [this](HWND h) { return XWindowOf(h); });
            std::lock_guard g(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock g(m);
        cv.wait(g, [&] { return done || stop_; });
    }

    // Blocks until everything queued so far is on the server and the server has handled it.
    void Flush()
    {
        RunOnXThread([this](Display*, const auto&) {
            // Pixels held back while the window's other frame buffer was lent go once it is back.
            for (int round = 0; round < 4; ++round) {
                const bool presented = ApplyWork();
                WaitForShm();
                if (!presented)
                    break;
            }
            // A completion says that the server has handled every request up to its present;
            // requests sent after the last one need a round trip.
            if (LastKnownRequestProcessed(display_) + 1 < NextRequest(display_))
                XSync(display_, False);
        });
    }

private:
    struct XWin {
        ::Window window = 0;
        XIC ic = nullptr;  // the input method's context for the window's keys
        // A maximise or restore asked of the window manager and not yet seen in the window's
        // state: what the state says meanwhile is the old one, not a change from outside.
        std::optional<bool> maximizeAsked;
        WindowState state;
        bool mapRequested = false;
        bool viewable = false; // MapNotify seen, not unmapped since
        ::Window frame = 0;    // the root's child holding it (a window manager's frame), 0: itself
        std::deque<RECT> requested; // our own recent moves and resizes, whose ConfigureNotify may still come
        // Loans of shared-memory presents the server has not completed, in the order sent: the
        // server completes them in that order.
        struct InFlight {
            std::uint64_t loan = 0;
            std::chrono::steady_clock::time_point since;
        };
        std::deque<InFlight> inFlight;
        // A colour-keyed window's shape as the server shows it, in XBM layout; kept so that a
        // present reads the pixels it lends and no others (the GUI thread draws on the rest).
        std::vector<char> shapeBits;
        int shapeWidth = 0;
        int shapeHeight = 0;
        COLORREF shapeKey = 0;
    };
    struct Attached {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
        std::shared_ptr<FrameBuffer> frame;
    };

    void InternAtoms()
    {
        static const char* names[] = {"WM_DELETE_WINDOW",
                                      "_MOTIF_WM_HINTS",
                                      "WM_PROTOCOLS",
                                      "_NET_WM_NAME",
                                      "UTF8_STRING",
                                      "_NET_WM_PID",
                                      "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                      "_NET_WM_WINDOW_TYPE_DIALOG",
                                      "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                      "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                      "_NET_WM_WINDOW_TYPE_COMBO",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_FULLSCREEN",
                                      "WM_STATE",
                                      "WM_CHANGE_STATE",
                                      "WM_S0",
                                      "_NET_WM_ICON_NAME",
                                      "_NET_WM_ICON",
                                      "_NET_WM_STATE_MODAL",
                                      "_NET_WM_USER_TIME",
                                      "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ",
                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER"};
        Atom atoms[std::size(names)];
        XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
        int i = 0;
        for (Atom* a : {&deleteAtom_,    &motifHints_,   &protocols_,     &netWmName_,        &utf8_,
                        &netWmPid_,      &windowType_,   &typeNormal_,    &typeDialog_,       &typeMenu_,
                        &typeTip_,       &typeCombo_,    &netWmState_,    &stateFullScreen_,  &wmState_,
                        &wmChangeState_, &wmS0_,         &netWmIconName_, &netWmIcon_,        &stateModal_,
                        &netWmUserTime_, &stateMaxVert_, &stateMaxHorz_,  &stateSkipTaskbar_, &stateSkipPager_})
            *a = atoms[i++];
    }

    bool ProbeShm()
    {
        if (!XShmQueryExtension(display_) || visual_->c_class != TrueColor || (depth_ != 24 && depth_ != 32))
            return false;
        ShmFrame probe(4, 4);
        if (!probe.address)
            return false;
        XShmSegmentInfo info{};
        info.shmid = probe.id;
        info.shmaddr = static_cast<char*>(probe.address);
        info.readOnly = True;
        g_lastXError = 0;
        if (!XShmAttach(display_, &info))
            return false;
        XSync(display_, False);
        const bool ok = g_lastXError == 0;
        if (ok) {
            XShmDetach(display_, &info);
            XSync(display_, False);
        }
        return ok;
    }

    void Post(std::function<void()> fn)
    {
        {
            std::lock_guard g(postedLock_);
            posted_.push_back(std::move(fn));
        }
        Wake();
    }

    void Wake()
    {
        if (wake_[1] >= 0) {
            const char c = 0;
            (void)!::write(wake_[1], &c, 1);
        }
    }

    bool WindowManagerRunning() { return XGetSelectionOwner(display_, wmS0_) != None; }

    // EWMH: the window manager changed the window's state; a maximise or restore of its own is
    // told to the window.
    void StateChangedOutside(HWND hwnd, XWin& x)
    {
        if (!x.mapRequested || x.state.popup || !WindowManagerRunning())
            return;
        const bool maximized = MaximizedByWindowManager(x);
        if (x.maximizeAsked) {
            if (*x.maximizeAsked != maximized)
                return;
            x.maximizeAsked.reset();
        }
        if (maximized != x.state.maximized && !x.state.minimized)
            PostMessageW(hwnd, BackendNoticeMessage(), maximized ? kBackendMaximized : kBackendRestored, 0);
    }

    bool MaximizedByWindowManager(const XWin& x)
    {
        bool vertical = false;
        bool horizontal = false;
        for (long atom : Property32(x.window, netWmState_, XA_ATOM, 64)) {
            vertical = vertical || static_cast<Atom>(atom) == stateMaxVert_;
            horizontal = horizontal || static_cast<Atom>(atom) == stateMaxHorz_;
        }
        return vertical && horizontal;
    }

    // The root's child that holds w: w itself, or the frame a window manager put it in.
    ::Window RootChildOf(::Window w)
    {
        for (int depth = 0; w && depth < 8; ++depth) {
            ::Window rootReturn = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, w, &rootReturn, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root_ || parent == 0)
                return w;
            w = parent;
        }
        return w;
    }

    bool OnRootIsOurs(::Window child) const
    {
        if (byX_.count(child))
            return true;
        return std::any_of(xwindows_.begin(), xwindows_.end(), [&](const auto& p) { return p.second.frame == child; });
    }

    // Tells the window system how the server stacks the program's shown windows.
    void TellStacking()
    {
        stackingChanged_ = false;
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count))
            return;
        std::vector<HWND> topFirst;
        for (unsigned i = count; i-- > 0;)
            for (const auto& [hwnd, x] : xwindows_)
                if (x.viewable && x.mapRequested && (x.frame ? x.frame : x.window) == children[i]) {
                    topFirst.push_back(hwnd);
                    break;
                }
        if (children)
            XFree(children);
        TakeBackendStacking(topFirst, [this] { return queue_->RaisePending(); });
    }

    ::Window XWindowOf(HWND hwnd) const
    {
        auto it = xwindows_.find(hwnd);
        return it == xwindows_.end() ? 0 : it->second.window;
    }

    void EventLoop()
    {
        const int fd = ConnectionNumber(display_);
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent e{};
                XNextEvent(display_, &e);
                Handle(e);
            }
            RunPosted();
            ApplyWork();
            if (stackingChanged_)
                TellStacking();
            XFlush(display_);
            // Nothing may sit in Xlib's queue while this thread sleeps: a flush can read events.
            if (stop_ || XPending(display_) > 0 || std::exchange(presentAgain_, false))
                continue;
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // Pixels held back for a drawing still open go when it ends, or when it has been open too long.
            int timeout = AnyInFlight() ? static_cast<int>(kLostCompletion.count()) : -1;
            if (queue_->HeldForDrawing())
                timeout = static_cast<int>(PresentQueue::kDrawingHold.count());
            if (::poll(fds, wake_[0] >= 0 ? 2 : 1, timeout) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                (void)!::read(wake_[0], buffer, sizeof buffer);
            }
        }
        clipboard_->HandOver(lastInputTime_);
    }

    void RunPosted()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard g(postedLock_);
            work.swap(posted_);
        }
        for (auto& fn : work)
            fn();
    }

    bool Ready(HWND hwnd) const
    {
        auto it = xwindows_.find(hwnd);
        return it != xwindows_.end() && it->second.viewable;
    }

    // A completion the server never sent (a failed request) must not keep pixels lent for good.
    void ReturnLostLoans()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto& [hwnd, x] : xwindows_)
            while (!x.inFlight.empty() && now - x.inFlight.front().since > kLostCompletion) {
                queue_->Returned(hwnd, x.inFlight.front().loan);
                x.inFlight.pop_front();
            }
    }

    // Sends the queued work; true when any pixels went.
    bool ApplyWork()
    {
        ReturnLostLoans();
        auto work = queue_->Take([this](HWND h) { return Ready(h); });
        bool presented = false;
        bool coveringModal = false;
        std::vector<std::pair<std::uint64_t, ::Window>> raises;
        for (auto& w : work) {
            for (const auto& frame : w.retired)
                ReleaseFrame(frame);
            if (w.destroyed) {
                DestroyXWindow(w.hwnd);
                continue;
            }
            auto it = xwindows_.find(w.hwnd);
            const bool wasMapped = it != xwindows_.end() && it->second.mapRequested;
            if (w.stateChanged)
                ApplyState(w.hwnd, w.state);
            it = xwindows_.find(w.hwnd);
            if (it == xwindows_.end()) {
                queue_->Returned(w.hwnd, w.loan);
                continue;
            }
            XWin& x = it->second;
            if (w.raise)
                raises.emplace_back(w.raiseOrder, x.window);
            if ((w.raise || (!wasMapped && x.mapRequested)) && !x.state.popup && !ModalOrOwnedByModal(x))
                coveringModal = true;
            if (!w.dirty.empty()) {
                if (x.state.layeredKey)
                    ShapeByColourKey(w.hwnd, x, w);
                Present(w.hwnd, x, w);
                presented = true;
            }
        }
        // After the maps of this work, which raise the windows they show.
        std::sort(raises.begin(), raises.end());
        for (const auto& [order, window] : raises)
            XRaiseWindow(display_, window);
        if (coveringModal)
            KeepModalsOnTop();
        return presented;
    }

    // A window that came up on its own while a modal dialog runs goes under the dialog (and under
    // the menus and lists open over it), whatever the window manager made of its map or raise.
    void KeepModalsOnTop()
    {
        // In the order made: a modal dialog opened from another goes above it.
        bool any = false;
        for (auto& [window, hwnd] : byX_)
            if (const XWin& x = xwindows_.at(hwnd); x.state.modal && x.mapRequested) {
                any = true;
                XRaiseWindow(display_, window);
            }
        if (!any)
            return;
        for (auto& [window, hwnd] : byX_)
            if (const XWin& x = xwindows_.at(hwnd); x.state.popup && x.mapRequested)
                XRaiseWindow(display_, window);
    }

    bool ModalOrOwnedByModal(const XWin& x) const
    {
        const XWin* w = &x;
        for (int depth = 0; w && depth < 16; ++depth) {
            if (w->state.modal)
                return true;
            auto owner = xwindows_.find(w->state.owner);
            w = owner == xwindows_.end() ? nullptr : &owner->second;
        }
        return false;
    }

    void ApplyState(HWND hwnd, const WindowState& given)
    {
        auto it = xwindows_.find(hwnd);
        if (it == xwindows_.end()) {
            if (!given.visible && !given.minimized)
                return;
            it = xwindows_.emplace(hwnd, XWin{}).first;
            it->second.window = CreateXWindow(hwnd, given);
            it->second.state.screenRect = given.screenRect; // made where it belongs
            byX_[it->second.window] = hwnd;
        }
        XWin& x = it->second;
        const WindowState old = x.state;
        const WindowState& s = given;
        x.state = s;
        if (old.title != s.title || x.mapRequested == false)
            SetTitle(x.window, s);
        if (SizeHintsChange(old, s) || !x.mapRequested)
            SetSizeHints(x.window, s);
        // A window manager sizes a window it maximises or makes full screen itself, and gives a
        // window leaving such a state the size it had before entering it: the state goes first,
        // and the window's own size only where it is not the window manager's to give.
        const std::vector<Atom> statesBefore = NetStates(old);
        const std::vector<Atom> statesAfter = NetStates(s);
        // A newer place from outside is on its way to the window (the window manager moved it on
        // while the window took an older one, such as the step between resizing a window and
        // moving its frame): the window takes it next, so this state asks the server for nothing;
        // asking for the older place, or for the state it implies, would undo the newer one (a
        // full-screen window was sent back to its frame's old corner so).
        const bool newerPlacePending = BackendPlacementPending(hwnd);
        const bool askWindowManager =
            x.mapRequested && statesBefore != statesAfter && WindowManagerRunning() && !newerPlacePending;
        bool sizedByWindowManager = false;
        if (askWindowManager) {
            if (old.maximized != s.maximized)
                x.maximizeAsked = s.maximized;
            SetNetStates(x, statesBefore, statesAfter);
            sizedByWindowManager = s.maximized || s.fullScreen;
        }
        if (std::memcmp(&old.screenRect, &s.screenRect, sizeof(RECT)) != 0 && !sizedByWindowManager &&
            !newerPlacePending)
            RequestPlace(x, s.screenRect, old.screenRect);
        if (!askWindowManager && !newerPlacePending)
            SetNetStates(x, statesBefore, statesAfter);
        if (old.owner != s.owner || !x.mapRequested)
            SetTransientFor(x.window, s.owner);
        if (old.layeredKey && !s.layeredKey) {
            XShapeCombineMask(display_, x.window, ShapeBounding, 0, 0, None, ShapeSet);
            x.shapeBits.clear();
        }
        if (old.iconData != s.iconData) {
            if (s.iconData.empty())
                XDeleteProperty(display_, x.window, netWmIcon_);
            else
                XChangeProperty(display_, x.window, netWmIcon_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.iconData.data()), static_cast<int>(s.iconData.size()));
        }
        if (s.visible && !x.mapRequested) {
            // EWMH: a user time of 0 asks the window manager not to focus the window it maps.
            if (s.noActivate) {
                long never = 0;
                XChangeProperty(display_, x.window, netWmUserTime_, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&never), 1);
            } else {
                XDeleteProperty(display_, x.window, netWmUserTime_);
            }
            XMapRaised(display_, x.window);
            x.mapRequested = true;
        } else if (s.minimized && x.mapRequested) {
            // With a window manager the window becomes an icon; without one nobody could give it
            // back, so it is unmapped and comes back when mapped again.
            if (XGetSelectionOwner(display_, wmS0_) != None)
                XIconifyWindow(display_, x.window, screen_);
            else
                XUnmapWindow(display_, x.window);
            x.mapRequested = false;
        } else if (!s.visible && !s.minimized && x.mapRequested) {
            XUnmapWindow(display_, x.window);
            x.mapRequested = false;
            if (!s.popup)
                XWithdrawWindow(display_, x.window, screen_);
        }
    }

    ::Window CreateXWindow(HWND hwnd, const WindowState& s)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = s.popup ? True : False;
        attributes.background_pixel = BlackPixel(display_, screen_);
        attributes.bit_gravity = NorthWestGravity;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                                LeaveWindowMask;
        const int width = std::max<int>(1, s.screenRect.right - s.screenRect.left);
        const int height = std::max<int>(1, s.screenRect.bottom - s.screenRect.top);
        // No background: the window keeps what was shown until the frame buffer is presented,
        // instead of flashing black on every expose.
        ::Window w = XCreateWindow(display_, root_, s.screenRect.left, s.screenRect.top, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel | CWEventMask | CWBitGravity, &attributes);
        XSetWindowBackgroundPixmap(display_, w, None);
        XSetWMProtocols(display_, w, &deleteAtom_, 1);
        if (!s.popup) {
            long mask = attributes.event_mask;
            if ((xwindows_[hwnd].ic = keyboard_->CreateContext(w, mask)) && mask != attributes.event_mask)
                XSelectInput(display_, w, mask);
        }
        if (!s.popup) {
            // The window draws its own frame, caption and buttons included: ask the window manager
            // for none, so that a captioned window does not show two title bars.
            long hints[5] = {2, 0, 0, 0, 0};
            XChangeProperty(display_, w, motifHints_, motifHints_, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(hints), 5);
        }
        XWMHints wmHints{};
        wmHints.flags = InputHint | StateHint;
        // Passive: the window takes the focus the window manager gives it; one that never takes
        // the focus asks for none.
        wmHints.input = s.takesFocus ? True : False;
        wmHints.initial_state = NormalState;
        XSetWMHints(display_, w, &wmHints);

        static const std::string program = ProgramName();
        XClassHint classHint{};
        std::string instance = program;
        std::string klass = program;
        classHint.res_name = instance.data();
        classHint.res_class = klass.data();
        XSetClassHint(display_, w, &classHint);

        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) {
            XChangeProperty(display_, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
            long pid = static_cast<long>(::getpid());
            XChangeProperty(display_, w, netWmPid_, XA_CARDINAL, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(&pid), 1);
        }

        Atom type = typeNormal_;
        switch (s.kind) {
        case WindowKind::Dialog: type = typeDialog_; break;
        case WindowKind::Menu: type = typeMenu_; break;
        case WindowKind::ToolTip: type = typeTip_; break;
        case WindowKind::DropDown: type = typeCombo_; break;
        case WindowKind::Normal: break;
        }
        XChangeProperty(display_, w, windowType_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&type),
                        1);
        (void)hwnd;
        return w;
    }

    // ICCCM: a window with an owner is its owner's transient, which a window manager keeps above
    // it and gives back with it. An owner not shown yet has no X window: asked again at the map.
    void SetTransientFor(::Window w, HWND owner)
    {
        if (::Window o = owner ? XWindowOf(owner) : 0)
            XSetTransientForHint(display_, w, o);
        else
            XDeleteProperty(display_, w, XA_WM_TRANSIENT_FOR);
    }

    std::vector<Atom> NetStates(const WindowState& s) const
    {
        // The maximised pair first: it goes to the window manager in one request.
        std::vector<Atom> atoms;
        if (s.maximized) {
            atoms.push_back(stateMaxVert_);
            atoms.push_back(stateMaxHorz_);
        }
        if (s.fullScreen)
            atoms.push_back(stateFullScreen_);
        if (s.modal)
            atoms.push_back(stateModal_);
        // A part of another window's picture (a dimming, a pop-up) is not listed on its own.
        if (!s.listed && !s.popup) {
            atoms.push_back(stateSkipTaskbar_);
            atoms.push_back(stateSkipPager_);
        }
        return atoms;
    }

    // EWMH: before the window is mapped its _NET_WM_STATE is ours to write; afterwards each
    // change is a request to the window manager (without one the property is all there is).
    void SetNetStates(XWin& x, const std::vector<Atom>& before, const std::vector<Atom>& after)
    {
        if (x.mapRequested && before == after)
            return;
        if (after.empty())
            XDeleteProperty(display_, x.window, netWmState_);
        else
            XChangeProperty(display_, x.window, netWmState_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(after.data()), static_cast<int>(after.size()));
        if (!x.mapRequested)
            return;
        // Two states a request (EWMH allows that many): the vertical and horizontal maximised
        // states go together, so the window manager never shows a window maximised one way only.
        auto ask = [&](const std::vector<Atom>& states, bool on) {
            for (std::size_t i = 0; i < states.size(); i += 2) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = x.window;
                e.xclient.message_type = netWmState_;
                e.xclient.format = 32;
                e.xclient.data.l[0] = on ? 1 : 0;
                e.xclient.data.l[1] = static_cast<long>(states[i]);
                e.xclient.data.l[2] = i + 1 < states.size() ? static_cast<long>(states[i + 1]) : 0;
                e.xclient.data.l[3] = 1;  // from an application
                XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            }
        };
        auto missingFrom = [](const std::vector<Atom>& from, const std::vector<Atom>& these) {
            std::vector<Atom> missing;
            for (Atom a : these)
                if (std::find(from.begin(), from.end(), a) == from.end())
                    missing.push_back(a);
            return missing;
        };
        ask(missingFrom(after, before), false);
        ask(missingFrom(before, after), true);
    }

    static bool SizeHintsChange(const WindowState& a, const WindowState& b)
    {
        return a.fixedSize != b.fixedSize || a.maximizable != b.maximizable || a.maximized != b.maximized ||
               a.fullScreen != b.fullScreen || a.screenRect.left != b.screenRect.left ||
               a.screenRect.top != b.screenRect.top ||
               a.screenRect.right - a.screenRect.left != b.screenRect.right - b.screenRect.left ||
               a.screenRect.bottom - a.screenRect.top != b.screenRect.bottom - b.screenRect.top;
    }

    // ICCCM: static gravity, so that the position asked is the window's own, not that of the frame
    // a window manager puts around it, and a window placed at a point stays there. A window of
    // fixed layout asks for its own size as its smallest and, unless the desktop may maximise it,
    // its largest: the desktop offers no resize that would leave the layout in a black band. So
    // does a window the program stacks itself (the quit dialog over its dimming): what the desktop
    // reads of it is the same. Maximised or full screen, the window manager sizes it.
    void SetSizeHints(::Window w, const WindowState& s)
    {
        XSizeHints size{};
        size.flags = PPosition | USPosition | PWinGravity;
        size.win_gravity = StaticGravity;
        size.x = s.screenRect.left;
        size.y = s.screenRect.top;
        if (s.fixedSize && !s.maximized && !s.fullScreen) {
            size.min_width = size.max_width = std::max<int>(1, s.screenRect.right - s.screenRect.left);
            size.min_height = size.max_height = std::max<int>(1, s.screenRect.bottom - s.screenRect.top);
            size.flags |= PMinSize | (s.maximizable ? 0 : PMaxSize);
        }
        XSetWMNormalHints(display_, w, &size);
    }

    // The desktop names a window by its caption's text, or by the program's name where the
    // window draws a caption of its own without one.
    void SetTitle(::Window w, const WindowState& s)
    {
        static const std::wstring program = Utf8ToWide(ProgramName());
        const std::wstring& title = s.title.empty() && !s.popup ? program : s.title;
        const std::string latin = Latin1(title);
        XChangeProperty(display_, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(latin.data()), static_cast<int>(latin.size()));
        const std::string utf8 = WideToUtf8(title);
        XChangeProperty(display_, w, netWmName_, utf8_, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        XChangeProperty(display_, w, netWmIconName_, utf8_, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }

    void DestroyXWindow(HWND hwnd)
    {
        auto it = xwindows_.find(hwnd);
        if (it == xwindows_.end())
            return;
        if (it->second.ic)
            XDestroyIC(it->second.ic);
        XDestroyWindow(display_, it->second.window);
        byX_.erase(it->second.window);
        xwindows_.erase(it);
    }

    Attached* AttachFrame(const std::shared_ptr<FrameBuffer>& frame)
    {
        auto found = attached_.find(frame.get());
        if (found != attached_.end())
            return &found->second;
        auto* shm = dynamic_cast<ShmFrame*>(frame.get());
        if (!shm)
            return nullptr;
        // The image keeps a pointer to the segment info: it lives in the map, where it stays put.
        Attached& a = attached_[frame.get()];
        a.frame = frame;
        a.info.shmid = shm->id;
        a.info.shmaddr = static_cast<char*>(shm->address);
        a.info.readOnly = True;
        a.image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, a.info.shmaddr, &a.info,
            static_cast<unsigned>(frame->pixels.Width()), static_cast<unsigned>(frame->pixels.Height()));
        if (a.image && XShmAttach(display_, &a.info))
            return &a;
        if (a.image) {
            a.image->data = nullptr;
            XDestroyImage(a.image);
        }
        attached_.erase(frame.get());
        return nullptr;
    }

    // Requests on the connection are handled in order, so a detach after a present still lets the
    // server read the frame for it; the segment goes once both sides have let go.
    void ReleaseFrame(const std::shared_ptr<FrameBuffer>& frame)
    {
        if (!frame)
            return;
        auto it = attached_.find(frame.get());
        if (it == attached_.end())
            return;
        XShmDetach(display_, &it->second.info);
        it->second.image->data = nullptr;
        XDestroyImage(it->second.image);
        attached_.erase(it);
    }

    void DetachAll()
    {
        for (auto& [p, a] : attached_) {
            XShmDetach(display_, &a.info);
            a.image->data = nullptr;
            XDestroyImage(a.image);
        }
        attached_.clear();
        XSync(display_, False);
    }

    // Shows the dirty rectangles of the lent frame. A shared-memory present keeps the loan until
    // the server's completion; XPutImage has the pixels on their way (or in Xlib's buffer) when it
    // returns, and gives the loan back at once.
    void Present(HWND hwnd, XWin& x, const PresentWork& w)
    {
        GC gc = DefaultGC(display_, screen_);
        if (useShm_ && (depth_ == 24 || depth_ == 32)) {
            if (Attached* a = AttachFrame(w.frame)) {
                for (std::size_t i = 0; i < w.dirty.size(); ++i) {
                    const RECT& r = w.dirty[i];
                    // Only the last asks for a completion: the server handles them in order.
                    XShmPutImage(display_, x.window, gc, a->image, r.left, r.top, r.left, r.top,
                        static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top),
                        i + 1 == w.dirty.size() ? True : False);
                }
                x.inFlight.push_back(XWin::InFlight{w.loan, std::chrono::steady_clock::now()});
                return;
            }
        }
        if (depth_ == 24 || depth_ == 32) {
            const Surface& source = w.frame->pixels;
            XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                         reinterpret_cast<char*>(const_cast<Pixel*>(source.Row(0))),
                                         static_cast<unsigned>(source.Width()), static_cast<unsigned>(source.Height()),
                                         32, static_cast<int>(source.Stride() * 4));
            if (image) {
                for (const RECT& r : w.dirty)
                    XPutImage(display_, x.window, gc, image, r.left, r.top, r.left, r.top,
                              static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
                image->data = nullptr;  // the frame owns the pixels
                XDestroyImage(image);
            }
        }
        queue_->Returned(hwnd, w.loan);
    }

    // A colour key as X shows it: the window's shape leaves out every pixel of the key colour, so
    // what lies beneath shows there. The shape follows what the window draws (a text over a keyed
    // area), read only from the lent rectangles: the rest of the frame is the GUI thread's to draw
    // on, and on the screen it is what earlier presents made it. A new size or key starts opaque;
    // unless this present lends the whole window, the whole is asked for again.
    void ShapeByColourKey(HWND hwnd, XWin& x, const PresentWork& w)
    {
        const Surface& pixels = w.frame->pixels;
        const int width = pixels.Width();
        const int height = pixels.Height();
        if (width <= 0 || height <= 0)
            return;
        const COLORREF key = x.state.colorKey;
        const Pixel keyPixel = static_cast<Pixel>(((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF));
        // XBM layout: rows padded to whole bytes, the leftmost pixel in the lowest bit.
        const int rowBytes = (width + 7) / 8;
        if (x.shapeBits.empty() || x.shapeWidth != width || x.shapeHeight != height || x.shapeKey != key) {
            x.shapeBits.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), '\xFF');
            x.shapeWidth = width;
            x.shapeHeight = height;
            x.shapeKey = key;
            const bool whole = std::any_of(w.dirty.begin(), w.dirty.end(), [&](const RECT& r) {
                return r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height;
            });
            if (!whole) {
                queue_->Reshow(hwnd, RECT{0, 0, width, height});
                presentAgain_ = true;
            }
        }
        for (const RECT& r : w.dirty) {
            const int left = std::max<int>(0, r.left);
            const int right = std::min<int>(width, r.right);
            for (int y = std::max<int>(0, r.top); y < std::min<int>(height, r.bottom); ++y) {
                const Pixel* row = pixels.Row(y);
                char* out = x.shapeBits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
                for (int px = left; px < right; ++px) {
                    const char bit = static_cast<char>(1 << (px % 8));
                    out[px / 8] =
                        static_cast<char>((row[px] & 0xFFFFFF) != keyPixel ? out[px / 8] | bit : out[px / 8] & ~bit);
                }
            }
        }
        Pixmap mask = XCreateBitmapFromData(display_, x.window, x.shapeBits.data(), static_cast<unsigned>(width),
                                            static_cast<unsigned>(height));
        if (mask == None)
            return;
        XShapeCombineMask(display_, x.window, ShapeBounding, 0, 0, mask, ShapeSet);
        XFreePixmap(display_, mask);
    }

    bool AnyInFlight() const
    {
        for (auto& [h, x] : xwindows_)
            if (!x.inFlight.empty())
                return true;
        return false;
    }

    // Waits (X thread) until every shared-memory present has completed, or is given up as lost.
    void WaitForShm()
    {
        const int fd = ConnectionNumber(display_);
        const auto deadline = std::chrono::steady_clock::now() + kLostCompletion;
        while (AnyInFlight() && std::chrono::steady_clock::now() < deadline) {
            while (XPending(display_) > 0) {
                XEvent e{};
                XNextEvent(display_, &e);
                Handle(e);
            }
            if (!AnyInFlight())
                break;
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
    }

    void RequestPlace(XWin& x, const RECT& place, const RECT& was)
    {
        x.requested.push_back(place);
        if (x.requested.size() > 8)
            x.requested.pop_front();
        if (InputTraceOn() && !x.state.popup)
            std::fprintf(stderr, "x11: 0x%lx placed by the program at %s (was %s)\n", x.window,
                         PlaceText(place).c_str(), PlaceText(was).c_str());
        XMoveResizeWindow(display_, x.window, place.left, place.top,
                          static_cast<unsigned>(std::max<int>(1, place.right - place.left)),
                          static_cast<unsigned>(std::max<int>(1, place.bottom - place.top)));
    }

    // A move or resize the window system did not ask for (a window manager's, or anyone's
    // without one) is handed to the window, which places itself there and hears WM_MOVE and
    // WM_SIZE. The echoes of our own requests are skipped.
    void Configured(HWND hwnd, XWin& x, const XConfigureEvent& c)
    {
        int left = c.x;
        int top = c.y;
        if (!c.send_event) {
            // Real events of a reparented window are relative to the window manager's frame.
            ::Window child = 0;
            XTranslateCoordinates(display_, x.window, root_, 0, 0, &left, &top, &child);
        }
        const RECT placed{left, top, left + c.width, top + c.height};
        for (auto it = x.requested.begin(); it != x.requested.end(); ++it)
            if (std::memcmp(&*it, &placed, sizeof(RECT)) == 0) {
                x.requested.erase(x.requested.begin(), it + 1);
                // A place from outside came before this echo of an older request of ours, and the
                // window has taken it (or will): the server, which carried our request out last,
                // is asked for that place too, or the window would stand elsewhere than the window
                // system has it, and clicks on it would be thrown away.
                if (x.requested.empty() && !x.state.popup && !x.state.maximized && !x.state.fullScreen &&
                    !x.state.minimized && std::memcmp(&placed, &x.state.screenRect, sizeof(RECT)) != 0)
                    RequestPlace(x, x.state.screenRect, placed);
                return;
            }
        if (std::memcmp(&placed, &x.state.screenRect, sizeof(RECT)) == 0 || x.state.popup)
            return;
        const int width = x.state.screenRect.right - x.state.screenRect.left;
        const int height = x.state.screenRect.bottom - x.state.screenRect.top;
        if (x.state.fixedSize && !x.state.maximized && !x.state.fullScreen && !x.state.minimized &&
            (c.width != width || c.height != height) && !MaximizedByWindowManager(x)) {
            // A window of fixed layout keeps its size whoever resizes it (a desktop without size
            // hints, a resize key): the move is taken, the size given back.
            const RECT kept{left, top, left + width, top + height};
            x.requested.push_back(kept);
            XResizeWindow(display_, x.window, static_cast<unsigned>(std::max(1, width)),
                          static_cast<unsigned>(std::max(1, height)));
            if (kept.left == x.state.screenRect.left && kept.top == x.state.screenRect.top)
                return;
            x.state.screenRect = kept;
            PostBackendPlacement(hwnd, kept);
            return;
        }
        // A maximise or restore of the window manager's own comes with a new size: the state goes
        // to the window first, so that the size is the maximised (or restored) window's.
        StateChangedOutside(hwnd, x);
        if (InputTraceOn())
            std::fprintf(stderr, "x11: 0x%lx placed from outside at %s (was %s)\n", x.window, PlaceText(placed).c_str(),
                         PlaceText(x.state.screenRect).c_str());
        x.state.screenRect = placed;
        PostBackendPlacement(hwnd, placed);
    }

    // ICCCM: the window manager says in WM_STATE that it made the window an icon.
    bool WmSaysIconic(::Window w)
    {
        const std::vector<long> state = Property32(w, wmState_, wmState_, 2);
        return !state.empty() && state[0] == IconicState;
    }

    // A property of 32-bit items (as Xlib hands them: longs), at most count of them; none when
    // it is missing or of another type or format.
    std::vector<long> Property32(::Window w, Atom property, Atom type, long count)
    {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(display_, w, property, 0, count, False, type, &actual, &format, &items, &after, &data) ==
                Success &&
            data) {
            if (format == 32 && actual == type)
                out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
            XFree(data);
        }
        return out;
    }

    HWND WindowOf(::Window w, XWin** x)
    {
        auto it = byX_.find(w);
        if (it == byX_.end())
            return nullptr;
        auto xi = xwindows_.find(it->second);
        if (xi == xwindows_.end())
            return nullptr;
        *x = &xi->second;
        return it->second;
    }

    void Handle(const XEvent& e)
    {
        if (useShm_ && e.type == shmCompletion_) {
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
            XWin* x = nullptr;
            HWND hwnd = WindowOf(done.drawable, &x);
            if (hwnd && !x->inFlight.empty()) {
                queue_->Returned(hwnd, x->inFlight.front().loan);
                x->inFlight.pop_front();
            }
            return;
        }
        if (clipboard_->Handle(e))
            return;
        if (e.xany.window == root_ && e.xany.window != 0) {
            ::Window child = 0;
            switch (e.type) {
            case ConfigureNotify:
                child = e.xconfigure.window;
                break;
            case MapNotify:
                child = e.xmap.window;
                break;
            case UnmapNotify:
                child = e.xunmap.window;
                break;
            case ReparentNotify:
                child = e.xreparent.window;
                break;
            case CirculateNotify:
                child = e.xcirculate.window;
                break;
            case DestroyNotify:
                child = e.xdestroywindow.window;
                break;
            default:
                break;
            }
            if (child && OnRootIsOurs(child))
                stackingChanged_ = true;
            return;
        }
        switch (e.type) {
        case KeyPress:
        case KeyRelease:
            lastInputTime_ = e.xkey.time;
            break;
        case ButtonPress:
        case ButtonRelease:
            lastInputTime_ = e.xbutton.time;
            break;
        default:
            break;
        }
        if (e.type == MappingNotify) {
            // Keys looked up after this use the new keyboard map.
            XMappingEvent mapping = e.xmapping;
            XRefreshKeyboardMapping(&mapping);
            return;
        }
        if (keyboard_->Filter(const_cast<XEvent&>(e)))
            return;
        XWin* x = nullptr;
        HWND hwnd = WindowOf(e.xany.window, &x);
        if (!hwnd) {
            if (InputTraceOn() && (e.type == ButtonPress || e.type == ButtonRelease))
                std::fprintf(stderr, "x11: button %u %s in 0x%lx, a window no longer ours: thrown away\n",
                             e.xbutton.button, e.type == ButtonPress ? "down" : "up", e.xany.window);
            return;
        }
        const RECT& rect = x->state.screenRect;
        switch (e.type) {
        case Expose:
            queue_->Reshow(hwnd, RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                     e.xexpose.y + e.xexpose.height});
            break;
        case MapNotify:
            x->viewable = true;
            queue_->Reshow(hwnd, RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
            if (x->state.minimized && !x->mapRequested) {
                // Given back by the window manager or a task bar.
                x->mapRequested = true;
                PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
            break;
        case UnmapNotify:
            x->viewable = false;
            if (x->mapRequested && x->state.visible && !x->state.popup && WmSaysIconic(x->window)) {
                // Iconified by the window manager.
                x->mapRequested = false;
                PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            }
            break;
        case ConfigureNotify:
            Configured(hwnd, *x, e.xconfigure);
            break;
        case ReparentNotify:
            x->frame = e.xreparent.parent == root_ ? 0 : RootChildOf(e.xreparent.parent);
            stackingChanged_ = true;
            break;
        case PropertyNotify:
            if (e.xproperty.atom == netWmState_)
                StateChangedOutside(hwnd, *x);
            break;
        case FocusIn:
            if (x->ic)
                XSetICFocus(x->ic);
            if (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed)
                PostMessageW(hwnd, BackendNoticeMessage(), kBackendFocused, 0);
            break;
        case FocusOut:
            if (x->ic)
                XUnsetICFocus(x->ic);
            break;
        case MotionNotify:
            PostMouseInput(WM_MOUSEMOVE,
                           PointerOnScreen(e, rect, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root), 0,
                           hwnd);
            break;
        case LeaveNotify:
            // The pointer went off the window, where no more motion reaches it: the window
            // system hears where it went, so that the window under it before gets its mouse-leave
            // (a tip shown by it hides at once). A grab starting moves no pointer.
            if (e.xcrossing.mode != NotifyGrab)
                PostMouseInput(WM_MOUSEMOVE, PointerOnScreen(e, rect, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root,
                                                             e.xcrossing.y_root));
            break;
        case ButtonPress:
        case ButtonRelease: {
            const POINT p = PointerOnScreen(e, rect, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root);
            const bool down = e.type == ButtonPress;
            if (InputTraceOn())
                std::fprintf(stderr, "x11: button %u %s at %d,%d in 0x%lx, placed %s\n", e.xbutton.button,
                             down ? "down" : "up", e.xbutton.x, e.xbutton.y, e.xany.window, PlaceText(rect).c_str());
            switch (e.xbutton.button) {
            // The window the server gave the press to is the one the person sees there.
            case Button1:
                PostMouseInput(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, p, 0, hwnd);
                break;
            case Button2:
                PostMouseInput(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, p, 0, hwnd);
                break;
            case Button3:
                PostMouseInput(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, p, 0, hwnd);
                break;
            case Button4:
                if (down)
                    PostMouseInput(WM_MOUSEWHEEL, p, WHEEL_DELTA, hwnd);
                break;
            case Button5:
                if (down)
                    PostMouseInput(WM_MOUSEWHEEL, p, -WHEEL_DELTA, hwnd);
                break;
            default: break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease:
            keyboard_->PostKey(e.xkey, x->ic);
            break;
        case ClientMessage:
            if (e.xclient.message_type == protocols_ && static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_)
                PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            break;
        }
    }

    // The server gives the pointer on the screen, and relative to the window where the server had
    // the window at that moment: a window the program has moved since (a drag on a slow machine) is
    // not there any more, so the screen point is the one to trust. An event another client sent
    // carries what its sender wrote, which may be only the window point.
    static POINT PointerOnScreen(const XEvent& e, const RECT& placed, int x, int y, int xRoot, int yRoot)
    {
        if (e.xany.send_event)
            return POINT{placed.left + x, placed.top + y};
        return POINT{xRoot, yRoot};
    }

    Display* display_;
    int screen_ = 0;
    ::Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    int depth_ = 24;
    Visual* visual_ = nullptr;
    bool useShm_ = false;
    int shmCompletion_ = -1;
    Atom deleteAtom_ = 0, motifHints_ = 0, protocols_ = 0, netWmName_ = 0, utf8_ = 0, netWmPid_ = 0, windowType_ = 0,
         typeNormal_ = 0, typeDialog_ = 0, typeMenu_ = 0, typeTip_ = 0, typeCombo_ = 0, netWmState_ = 0,
         stateFullScreen_ = 0, wmState_ = 0, wmChangeState_ = 0, wmS0_ = 0, netWmIconName_ = 0, netWmIcon_ = 0,
         stateModal_ = 0, netWmUserTime_ = 0, stateMaxVert_ = 0, stateMaxHorz_ = 0, stateSkipTaskbar_ = 0,
         stateSkipPager_ = 0;
    Time lastInputTime_ = CurrentTime;  // X thread's: the timestamp the clipboard is taken with
    std::unique_ptr<X11Keyboard> keyboard_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::unique_ptr<PresentQueue> queue_;
    // The X thread's own: no lock.
    std::map<HWND, XWin> xwindows_;
    std::map<::Window, HWND> byX_;
    std::map<const FrameBuffer*, Attached> attached_;
    bool presentAgain_ = false;     // X thread's: a shape asked for the rest of its window
    bool stackingChanged_ = false;  // the server restacked a window of ours: tell the window system

    std::mutex postedLock_;
    std::deque<std::function<void()>> posted_; // guarded by postedLock_
    std::atomic<bool> stop_{false};
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

X11Backend* CurrentX11()
{
    return dynamic_cast<X11Backend*>(&GetBackend());
}

} // namespace

std::unique_ptr<Backend> CreateX11Backend(const char* displayName)
{
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(&OnXError);
        XSetIOErrorHandler(&OnXConnectionLost);
    });
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    return std::make_unique<X11Backend>(display);
}

bool X11SendClick(HWND hwnd, POINT client)
{
    auto* x = CurrentX11();
    if (!x)
        return false;
    bool sent = false;
    x->RunOnXThread([&](Display* display, const std::function<::Window(HWND)>& windowOf) {
        const ::Window w = windowOf(hwnd);
        if (!w)
            return;
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.display = display;
            e.xbutton.window = w;
            e.xbutton.root = DefaultRootWindow(display);
            e.xbutton.x = client.x;
            e.xbutton.y = client.y;
            e.xbutton.button = Button1;
            e.xbutton.same_screen = True;
            XSendEvent(display, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        }
        XFlush(display);
        sent = true;
    });
    return sent;
}

unsigned long X11WindowOf(HWND hwnd)
{
    auto* x = CurrentX11();
    if (!x)
        return 0;
    unsigned long id = 0;
    x->RunOnXThread([&](Display*, const std::function<::Window(HWND)>& windowOf) { id = windowOf(hwnd); });
    return id;
}

bool X11Flush()
{
    auto* x = CurrentX11();
    if (!x)
        return false;
    x->Flush();
    return true;
}

bool X11UsesSharedMemory()
{
    auto* x = CurrentX11();
    return x && x->UsesSharedMemory();
}

} // namespace vela::ui

#else

namespace vela::ui {

std::unique_ptr<Backend> CreateX11Backend(const char*)
{
    return nullptr; // built without X11
}

bool X11SendClick(HWND, POINT) { return false; }
unsigned long X11WindowOf(HWND) { return 0; }
bool X11Flush() { return false; }
bool X11UsesSharedMemory() { return false; }

} // namespace vela::ui

#endif
