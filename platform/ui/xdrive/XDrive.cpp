// XTEST input, screen pictures and window lists for end-to-end tests.

#include "automation/XDrive.h"

#include "gdi/Surface.h"
#include "win/Utf.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vela::automation {

namespace {

// The connection is held as an untyped pointer, so each use casts it back to Xlib's type here.
Display* D(void* p)
{
    return static_cast<Display*>(p);
}

// Returns text for two property shapes: 8-bit data is copied byte for byte by its count, and a
// 32-bit list of atoms gives the name of its first atom. A missing property or another shape gives
// an empty string.
std::string StringProperty(Display* d, ::Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string out;
    // The length 1024 is in units of 32 bits, so up to 4096 bytes are read and a longer title is
    // cut there.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
            &after, &data) == Success &&
        data) {
        if (format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
        else if (format == 32 && count > 0 && type == XA_ATOM) {
            // Xlib hands back format 32 items as an array of long, even where long has 64 bits,
            // hence the cast to long rather than to a 32-bit type.
            if (char* atom = XGetAtomName(d, static_cast<Atom>(reinterpret_cast<long*>(data)[0]))) {
                out = atom;
                XFree(atom);
            }
        }
        XFree(data);
    }
    return out;
}

} // namespace

// On a file that can't be read, out keeps what it had. The top byte of each pixel is cleared, so
// the result compares directly with what Grab returns.
bool ReadPicture(const std::string& pngPath, Picture& out)
{
    vela::ui::Surface surface;
    if (!vela::ui::ReadPng(pngPath, surface))
        return false;
    out.width = surface.Width();
    out.height = surface.Height();
    // The cast comes before the multiplication so that the product is formed in size_t, not in
    // int.
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = surface.At(x, y) & 0xFFFFFF;
    return true;
}

// Sets the top byte that ReadPicture and Grab clear, so that the written image is fully opaque.
bool WritePicture(const Picture& picture, const std::string& pngPath)
{
    vela::ui::Surface surface(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            surface.At(x, y) = picture.At(x, y) | 0xFF000000u;
    return vela::ui::WritePng(surface, pngPath);
}

// The right and bottom edges are exclusive, and the rectangle is first cut to the picture. From a
// 100 by 50 picture, left -10, top 40, right 20, bottom 60 becomes 0, 40, 20, 50 and gives 20 by
// 10 pixels. No overlap gives an empty picture.
Picture Crop(const Picture& picture, const RECT& rect)
{
    Picture out;
    const int left = std::max<int>(0, rect.left);
    const int top = std::max<int>(0, rect.top);
    const int right = std::min<int>(picture.width, rect.right);
    const int bottom = std::min<int>(picture.height, rect.bottom);
    if (right <= left || bottom <= top)
        return out;
    out.width = right - left;
    out.height = bottom - top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.pixels.push_back(picture.At(x, y));
    return out;
}

// The share of differing pixels, from 0.0 to 1.0. Pictures of unlike size, and empty ones, count
// as wholly different, which also keeps the division below from having a zero divisor. One
// differing pixel in a 2 by 2 picture gives 0.25.
double Difference(const Picture& a, const Picture& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            const int cb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            // A channel must differ by more than the tolerance: with a tolerance of 8, 0x30
            // against 0x38 passes and 0x30 against 0x39 counts.
            if (std::abs(ca - cb) > tolerance) {
                ++differing;
                // One channel is enough; going on would count the same pixel up to three times and
                // could push the result above 1.0.
                break;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

// The keyboard map belongs to the server and outlives this connection, so keycodes that Press lent
// to keysyms are emptied again before closing. An entry of 0 in lent_ means that the spare at the
// same index was not used.
XDrive::~XDrive()
{
    if (!display_)
        return;
    for (std::size_t i = 0; i < lent_.size(); ++i) {
        if (lent_[i] == 0)
            continue;
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(D(display_), static_cast<KeyCode>(spares_[i]), 1, &none, 1);
    }
    XSync(D(display_), False);
    XCloseDisplay(D(display_));
}

namespace {

// A window of the program can go between listing it and asking about it; Xlib's default
// handler would end the test for that.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib ignores this value. The failed call still reports through its own return value, which
    // is what the methods here test.
    return 0;
}

} // namespace

// Also false when the server lacks the XTEST extension; the connection is then already open and
// stays so until the destructor closes it.
bool XDrive::Open(const std::string& display)
{
    // The handler is set for the whole process, not just for this connection.
    XSetErrorHandler(&IgnoreXError);
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(D(display_), &event, &error, &major, &minor);
}

namespace {

// Compares the class part of WM_CLASS, not the instance name. The flag any is set when the window
// has a class at all, so the caller can tell another program's window from a bare one such as a
// frame; it is not cleared here, so it must come in false.
bool HasClass(Display* d, ::Window w, const std::string& wmClass, bool& any)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    any = true;
    const bool match = hint.res_class && wmClass == hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// The program's window a root child stands for: the child itself, or (under a window manager)
// the client window inside the frame the window manager made around it.
::Window ClientOf(Display* d, ::Window w, const std::string& wmClass, int depth)
{
    bool any = false;
    if (HasClass(d, w, wmClass, any))
        return w;
    // A window with some other class is a different program's client, so its children are not
    // searched. Only windows without a class are looked into, down to the given depth.
    if (any || depth == 0)
        return 0;
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(d, w, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = ClientOf(d, children[i], wmClass, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

// Reads up to 64 atoms and strips the prefix where present: with the prefix "_NET_WM_STATE_", the
// atom _NET_WM_STATE_FULLSCREEN becomes "FULLSCREEN". Atoms without the prefix keep their full
// name, and a missing property gives an empty list.
std::vector<std::string> AtomList(Display* d, ::Window w, const char* name, const char* prefix)
{
    std::vector<std::string> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                if (char* atom = XGetAtomName(d, static_cast<Atom>(reinterpret_cast<long*>(data)[i]))) {
                    std::string text = atom;
                    // Searching backwards from position 0 can match only at the start, so this is
                    // a "starts with" test.
                    if (text.rfind(prefix, 0) == 0)
                        text = text.substr(std::strlen(prefix));
                    out.push_back(text);
                    XFree(atom);
                }
        XFree(data);
    }
    return out;
}

}  // namespace

// Lists the class's windows from top to bottom of the stack, including those not shown, which have
// viewable false. For each one, id is the program's own window and frame is the root child holding
// it; the two are equal without a frame.
std::vector<XTopWindow> XDrive::Windows(const std::string& wmClass)
{
    std::vector<XTopWindow> out;
    Display* d = D(display_);
    ::Window root = DefaultRootWindow(d);
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // One picture of the screen: a window manager taking a window into its frame between the
    // root's list and the window's attributes would have it shown at its place in the frame.
    XGrabServer(d);
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
        // Each way out has to release the grab, or other clients stay blocked. The flush matters
        // because Xlib would otherwise keep the release in its buffer.
        XUngrabServer(d);
        XFlush(d);
        return out;
    }
    // The server lists children from bottom to top, so walking backwards puts the topmost first.
    // The test before the decrement suits the unsigned index: a count of 3 visits 2, 1, 0 and a
    // count of 0 visits none.
    for (unsigned i = count; i-- > 0;) {
        const ::Window client = ClientOf(d, children[i], wmClass, 3);
        if (!client)
            continue;
        XWindowAttributes a{};
        // A window that went away is left out of the list rather than failing the whole call.
        if (!XGetWindowAttributes(d, client, &a))
            continue;
        XTopWindow w;
        w.id = client;
        w.frame = children[i];
        // These are relative to the parent, which is right for a root child; a client inside a
        // frame has them replaced by root coordinates below.
        int x = a.x;
        int y = a.y;
        ::Window child = 0;
        if (client != children[i])
            XTranslateCoordinates(d, client, root, 0, 0, &x, &y, &child);
        w.rect = RECT{x, y, x + a.width, y + a.height};
        XWindowAttributes frame{};
        w.viewable =
            a.map_state == IsViewable &&
            (client == children[i] || (XGetWindowAttributes(d, children[i], &frame) && frame.map_state == IsViewable));
        w.overrideRedirect = a.override_redirect != 0;
        w.title = StringProperty(d, client, "_NET_WM_NAME");
        const auto types = AtomList(d, client, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_");
        // The window type property lists its atoms in order of preference, so the first is the one
        // the program wants most.
        if (!types.empty())
            w.type = types.front();
        w.states = AtomList(d, client, "_NET_WM_STATE", "_NET_WM_STATE_");
        ::Window owner = 0;
        if (XGetTransientForHint(d, client, &owner))
            w.transientFor = owner;
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(d, client, &hints, &supplied)) {
            // The size fields mean something only when their flag is set; otherwise the entry
            // keeps its default.
            if (hints.flags & PMinSize)
                w.minSize = SIZE{hints.min_width, hints.min_height};
            if (hints.flags & PMaxSize)
                w.maxSize = SIZE{hints.max_width, hints.max_height};
        }
        if (XWMHints* wmHints = XGetWMHints(d, client)) {
            // A program that gives hints but says nothing on input counts as taking the focus;
            // only an explicit false turns it off.
            w.takesFocus = !(wmHints->flags & InputHint) || wmHints->input;
            XFree(wmHints);
        }
        out.push_back(w);
    }
    XUngrabServer(d);
    XFlush(d);
    if (children)
        XFree(children);
    return out;
}

// Works in two stages under one deadline: first some client must own the WM_S0 selection, then a
// probe window must get a parent other than the root and be viewable. False if either stage runs
// out of time.
bool XDrive::WaitForWindowManager(int timeoutMs)
{
    Display* d = D(display_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const ::Window root = DefaultRootWindow(d);
    while (XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) == None) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Pause(50);
    }
    // A window manager holds the screen before it is ready to manage windows, and may drop the
    // map requests that come meanwhile: a window of the test's own, asked again until it is
    // framed and shown, says it is ready.
    const ::Window probe = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    for (int look = 0; !managed && std::chrono::steady_clock::now() < deadline; ++look) {
        // Every tenth look, about half a second apart with the 50 ms pauses, repeats the map
        // request in case an earlier one was dropped.
        if (look % 10 == 0) {
            XMapWindow(d, probe);
            XSync(d, False);
        }
        ::Window rootReturn = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XWindowAttributes a{};
        if (XQueryTree(d, probe, &rootReturn, &parent, &children, &count)) {
            if (children)
                XFree(children);
            managed = parent != root && XGetWindowAttributes(d, probe, &a) && a.map_state == IsViewable;
        }
        if (!managed)
            Pause(50);
    }
    // Reached on success and on timeout alike, so the probe does not stay on the screen for later
    // pictures.
    XDestroyWindow(d, probe);
    XSync(d, False);
    return managed;
}

// The rectangle is in root coordinates and must lie within the screen: the server refuses one
// reaching outside, no image comes back, and the result is an empty picture.
Picture XDrive::Grab(const RECT& screen)
{
    Picture out;
    Display* d = D(display_);
    XImage* image = XGetImage(d, DefaultRootWindow(d), screen.left, screen.top,
        static_cast<unsigned>(screen.right - screen.left), static_cast<unsigned>(screen.bottom - screen.top), AllPlanes,
        ZPixmap);
    if (!image)
        return out;
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

// Gives the window's inner area in root coordinates, wherever its parent is. The grab keeps the
// window from moving between the two questions, and where is written only if both are answered.
bool XDrive::Place(unsigned long window, RECT& where)
{
    Display* d = D(display_);
    XWindowAttributes a{};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XGrabServer(d);
    const bool known = XGetWindowAttributes(d, window, &a) &&
                       XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XUngrabServer(d);
    XFlush(d);
    if (known)
        where = RECT{x, y, x + a.width, y + a.height};
    return known;
}

// A round trip through the window manager, which XSync alone is not: that only shows that the
// server has taken the requests. Here a probe window is moved, and its ConfigureNotify shows that
// the move was carried out, after requests sent earlier.
bool XDrive::ThroughWindowManager(int timeoutMs)
{
    Display* d = D(display_);
    // Made on the first call and reused afterwards. It is not mapped and lies off the screen, and
    // its event mask is what brings the ConfigureNotify awaited below.
    if (!probe_) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask;
        probe_ = XCreateWindow(d, DefaultRootWindow(d), -100, -100, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                               CWEventMask, &attributes);
    }
    // The window manager redirects the move and hears of it after every request the server took
    // before it; without one the server moves the window at once.
    const int x = -100 - (++probeMoves_ % 1000);
    // The target differs from the previous one, so a late event from a call that timed out isn't
    // taken for this one's answer. A counter of 1 gives -101, 999 gives -1099, and 1000 comes back
    // to -100.
    XMoveWindow(d, probe_, x, -100);
    XFlush(d);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        XEvent e{};
        // Takes just the probe's own ConfigureNotify events off the queue without blocking. Those
        // with an older position are dropped, and other events stay queued.
        while (XCheckTypedWindowEvent(d, probe_, ConfigureNotify, &e))
            if (e.xconfigure.x == x)
                return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Sleeps until the connection has data, but for at most 50 ms, and then looks at the queue
        // and the deadline again.
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

// Waits until the window has the same rectangle before and after a round trip through the window
// manager. If it reads A, B, B, two round trips are needed. On a timeout or a vanished window,
// where is left alone.
bool XDrive::Settled(unsigned long window, RECT& where, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    RECT before{};
    if (!Place(window, before))
        return false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Passes on only the time that is left, so that repeated round trips share one timeout.
        if (left.count() <= 0 || !ThroughWindowManager(static_cast<int>(left.count())))
            return false;
        RECT after{};
        if (!Place(window, after))
            return false;
        if (std::memcmp(&after, &before, sizeof(RECT)) == 0) {
            where = after;
            return true;
        }
        before = after;
    }
}

void XDrive::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits only until the server has the request. A window manager may apply it later or differently,
// so call Settled before relying on the new size; the same goes for Move.
void XDrive::Resize(unsigned long window, int width, int height)
{
    Display* d = D(display_);
    XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(d, False);
}

void XDrive::Move(unsigned long window, int x, int y)
{
    Display* d = D(display_);
    XMoveWindow(d, window, x, y);
    XSync(d, False);
}

POINT XDrive::Pointer()
{
    Display* d = D(display_);
    ::Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return POINT{x, y};
}

// Takes root coordinates; screen -1 means the one the pointer is on. The pause gives the program
// time to handle the motion before the next input.
void XDrive::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(D(display_), -1, x, y, 0);
    XSync(D(display_), False);
    Pause(30);
}

// Press and release are synced and paused apart, so the program sees a held button. With the
// motion, one click takes at least 110 ms: 30 + 40 + 40.
void XDrive::Click(int x, int y, int button)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(D(display_), static_cast<unsigned>(button), True, 0);
    XSync(D(display_), False);
    Pause(40);
    XTestFakeButtonEvent(D(display_), static_cast<unsigned>(button), False, 0);
    XSync(D(display_), False);
    Pause(40);
}

// Each press and release go out together, so gapMs is nearly the whole time between the clicks. It
// has to be shorter than the program's double-click time for the two to count as one.
void XDrive::DoubleClick(int x, int y, int gapMs)
{
    MoveTo(x, y);
    Display* d = D(display_);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XSync(d, False);
        if (i == 0)
            Pause(gapMs);
    }
    Pause(40);
}

void XDrive::Drag(int fromX, int fromY, int toX, int toY)
{
    Display* d = D(display_);
    MoveTo(fromX, fromY);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    Pause(60);
    constexpr int kSteps = 8;
    // Moves in steps so that the program sees motion with the button down, not one jump.
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 100
    // the steps are 12, 25, 37 and so on up to 100.
    for (int i = 1; i <= kSteps; ++i)
        MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    Pause(60);
}

namespace {

// The keycodes the server's keyboard map leaves empty, to lend to keysyms the map has no key for.
std::vector<unsigned> SpareKeycodes(Display* d)
{
    int low = 0, high = 0;
    XDisplayKeycodes(d, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perCode);
    std::vector<unsigned> spares;
    // The map is a flat array with perCode entries for each keycode, starting at low. A keycode is
    // spare only if all its entries are empty. Counting down puts the highest keycodes first in
    // the list, and a null map skips the loop.
    for (int code = high; code >= low && map; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty)
            spares.push_back(static_cast<unsigned>(code));
    }
    if (map)
        XFree(map);
    return spares;
}

}  // namespace

// Finds a keycode in this order: a key that gives the keysym plain, one that gives it with Shift,
// a spare already lent to it, and last a spare lent now. Then it sends press and release, with
// Shift around them if needed.
void XDrive::Press(unsigned long keysym)
{
    Display* d = D(display_);
    const KeySym sym = static_cast<KeySym>(keysym);
    KeyCode code = XKeysymToKeycode(d, sym);
    bool shift = false;
    // The lookup can find a key that has the keysym at a level this method does not type, such as
    // one behind AltGr. Only the plain and the shifted level of the first group are used; for
    // others the code is reset to 0, and a spare is borrowed.
    if (code != 0 && XkbKeycodeToKeysym(d, code, 0, 0) != sym) {
        shift = XkbKeycodeToKeysym(d, code, 0, 1) == sym;
        if (!shift)
            code = 0;
    }
    if (code == 0) {
        // As a person's keyboard map for another language has it: the keysym on a key of its own.
        if (!sparesRead_) {
            // Read once, before the first loan, because a lent keycode no longer looks empty.
            spares_ = SpareKeycodes(d);
            lent_.assign(spares_.size(), 0);
            sparesRead_ = true;
        }
        if (spares_.empty())
            return;
        // lent_ runs parallel to spares_, so the position found here is also the index of the
        // keycode. Reusing it avoids changing the server's map for each repeat.
        const auto held = std::find(lent_.begin(), lent_.end(), static_cast<unsigned long>(sym));
        if (held != lent_.end()) {
            code = static_cast<KeyCode>(spares_[static_cast<std::size_t>(held - lent_.begin())]);
        } else {
            // Spares are handed out in turn. With three of them, the fourth new keysym takes the
            // first one's keycode, and overwriting its lent_ entry makes the earlier keysym borrow
            // afresh next time.
            const std::size_t i = nextSpare_;
            nextSpare_ = (nextSpare_ + 1) % spares_.size();
            code = static_cast<KeyCode>(spares_[i]);
            KeySym one = sym;
            XChangeKeyboardMapping(d, code, 1, &one, 1);
            XSync(d, False);
            lent_[i] = static_cast<unsigned long>(sym);
        }
    }
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, True, 0);
    XTestFakeKeyEvent(d, code, True, 0);
    XSync(d, False);
    Pause(30);
    XTestFakeKeyEvent(d, code, False, 0);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, False, 0);
    XSync(d, False);
    Pause(30);
}

// Takes X keysym names without the XK_ prefix, such as "Return" or "Escape". An unknown name sends
// nothing.
void XDrive::Key(const std::string& keysym)
{
    const KeySym sym = XStringToKeysym(keysym.c_str());
    if (sym != NoSymbol)
        Press(sym);
}

void XDrive::Type(const std::string& text)
{
    for (wchar_t c : Utf8ToWide(text)) {
        // For example, é (U+00E9) is sent as 0xE9, while the euro sign (U+20AC) is sent as
        // 0x010020AC.
        const auto code = static_cast<unsigned long>(c);
        // Latin-1 keysyms are their characters' code points; every other character has the
        // keysym of the Unicode range.
        Press((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF) ? code : 0x01000000 | code);
    }
}

// Holds the modifier's key down around a full Key call, as with "Control_L" and "a". A modifier
// with no key on the map sends nothing at all. After the press there is no early return, so the
// modifier is released even when the second name is unknown.
void XDrive::KeyChord(const std::string& modifier, const std::string& keysym)
{
    Display* d = D(display_);
    const KeyCode held = XKeysymToKeycode(d, XStringToKeysym(modifier.c_str()));
    if (held == 0)
        return;
    XTestFakeKeyEvent(d, held, True, 0);
    XSync(d, False);
    Pause(30);
    Key(keysym);
    XTestFakeKeyEvent(d, held, False, 0);
    XSync(d, False);
    Pause(30);
}

// Asks the program to close its window, as a title bar's close button does. Nothing is destroyed
// here: the program gets the message and decides, so the window may still exist on return.
void XDrive::RequestClose(unsigned long window)
{
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

// A request to the window manager, not to the program: the event names the window but goes to the
// root, with the masks a window manager listens on. Without one, nothing changes, and with one the
// new size may come after the return.
void XDrive::Maximise(unsigned long window, bool on)
{
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;  // from a pager, as a person's desktop asks
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
}

// Raises the window to the top of the stack as well as mapping it.
void XDrive::Map(unsigned long window)
{
    XMapRaised(D(display_), window);
    XSync(D(display_), False);
}

// Stricter than mapped: a window inside an unmapped parent is not viewable and gives false, as
// does a window that no longer exists.
bool XDrive::IsMapped(unsigned long window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(D(display_), window, &a) && a.map_state == IsViewable;
}

} // namespace vela::automation
