// The CLIPBOARD selection: serving the program's text, reading another program's, handing over.

#ifdef VELA_HAVE_X11

#include "backend/X11Clipboard.h"

#include "win/Utf.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <poll.h>

namespace vela::ui {

namespace {

// Implements both sides of the X selection exchange for one window that can own CLIPBOARD and also
// receives converted data. Offer claims the selection, after which each request passes through
// Handle to Serve, which writes the requestor's property and sends a reply. A read starts with
// BeginRead, goes on with Read and Arrived, and ends in Finish, which wakes the thread blocked in
// AwaitRead. Only the answer and its serial are under readLock_, while owned_ is atomic. HandOver
// runs its own event loop, so it belongs at shutdown, before the window is destroyed.
std::string Latin1(const std::wstring& text)
{
    // Latin-1 codes equal the first 256 Unicode code points, so U+00E9 becomes byte 0xE9, while
    // U+20AC has no byte and becomes '?'.
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 256 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display, ::Window root) : display_(display)
{
    static const char* names[] = {"CLIPBOARD",    "TARGETS",        "UTF8_STRING", "CLIPBOARD_MANAGER",
                                  "SAVE_TARGETS", "VELA_SELECTION", "INCR"};
    Atom atoms[std::size(names)];
    XInternAtoms(display_, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    int i = 0;
    // The members are filled by position, so this list must keep the order of names.
    for (Atom* a : {&clipboard_, &targets_, &utf8_, &manager_, &saveTargets_, &property_, &incr_})
        *a = atoms[i++];
    window_ = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
}

// The server drops a selection whose owner window is destroyed, so HandOver has to come first.
X11Clipboard::~X11Clipboard() { XDestroyWindow(display_, window_); }

std::uint64_t X11Clipboard::BeginRead()
{
    std::lock_guard g(readLock_);
    // Clearing the old answer and raising the serial under one lock keeps AwaitRead from taking an
    // earlier read's text for this one.
    readText_.reset();
    return ++readSerial_;
}

std::wstring X11Clipboard::AwaitRead(std::uint64_t read)
{
    // An owner that never answers costs a paste, not the program.
    std::unique_lock g(readLock_);
    readDone_.wait_for(g, std::chrono::seconds(2), [&] { return readText_.has_value() || readSerial_ != read; });
    // A superseded read yields empty text: a waiter holding 4 gets nothing once BeginRead has
    // returned 5.
    return readText_ && readSerial_ == read ? *readText_ : std::wstring();
}

void X11Clipboard::Offer(const std::string& utf8, Time time)
{
    offered_ = utf8;
    XSetSelectionOwner(display_, clipboard_, window_, time);
    // The server ignores a claim whose time is older than the last ownership change and reports no
    // error, so the real owner is asked for.
    owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
}

void X11Clipboard::Read(Time time)
{
    if (owned_ || XGetSelectionOwner(display_, clipboard_) == None) {
        // Answering at once spares the waiter its two-second timeout.
        Finish(std::wstring());
        return;
    }
    reading_ = utf8_;
    XConvertSelection(display_, clipboard_, utf8_, property_, window_, time);
}

bool X11Clipboard::Handle(const XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        Serve(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.selection == clipboard_)
            owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
        return true;
    case SelectionNotify:
        Arrived(event.xselection);
        return true;
    default:
        return false;
    }
}

void X11Clipboard::HandOver(Time time)
{
    // Without a manager there is nobody to answer, and the loop would run to its deadline.
    if (!owned_ || XGetSelectionOwner(display_, manager_) == None)
        return;
    XConvertSelection(display_, manager_, saveTargets_, None, window_, time);
    XFlush(display_);
    const int fd = ConnectionNumber(display_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // Events already queued in Xlib don't show on the socket, so the queue is drained before
        // poll sleeps.
        while (XPending(display_) > 0) {
            XEvent e{};
            XNextEvent(display_, &e);
            if (e.type == SelectionNotify && e.xselection.selection == manager_)
                return;
            // The manager fetches the text through ordinary requests before it replies, so they
            // must be served here; other events are discarded.
            if (e.type == SelectionRequest)
                Serve(e.xselectionrequest);
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
    }
}

void X11Clipboard::Serve(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None means refusal, and it stands unless a branch below has written the property.
    reply.xselection.property = None;
    // Obsolete clients name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    // Texts too long for one request would need the INCR protocol: refused instead.
    const long limit = std::max<long>(XExtendedMaxRequestSize(display_), XMaxRequestSize(display_)) * 4 - 1024;
    if (request.selection == clipboard_ && owned_) {
        if (request.target == targets_) {
            const Atom offered[] = {targets_, utf8_, XA_STRING};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), static_cast<int>(std::size(offered)));
            reply.xselection.property = property;
        } else if (request.target == utf8_ || request.target == XA_STRING) {
            const std::string bytes = request.target == utf8_ ? offered_ : Latin1(Utf8ToWide(offered_));
            if (static_cast<long>(bytes.size()) <= limit) {
                XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
                reply.xselection.property = property;
            }
        }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

// The answer to a read: the property holds the text, or the owner refused the target (then
// STRING is asked for before giving up).
void X11Clipboard::Arrived(const XSelectionEvent& event)
{
    // Late or foreign notifications are dropped, since reading_ is 0 when no read is in progress.
    if (event.selection != clipboard_ || event.requestor != window_ || reading_ == 0)
        return;
    if (event.property == None) {
        // The second refusal finds reading_ at STRING, so the fallback happens once.
        if (reading_ == utf8_) {
            reading_ = XA_STRING;
            XConvertSelection(display_, clipboard_, XA_STRING, property_, window_, event.time);
            return;
        }
        Finish(std::wstring());
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::wstring text;
    // The length is in four-byte units, so up to 64 MiB is fetched; True deletes the property once
    // it has been read to its end.
    if (XGetWindowProperty(display_, window_, property_, 0, 16 * 1024 * 1024, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // An owner sending in pieces (INCR) is not followed: such a text is not taken.
        if (format == 8 && type != incr_) {
            const std::string bytes(reinterpret_cast<const char*>(data), count);
            // STRING is Latin-1, so each byte is its own code point; unsigned char keeps 0xE9 from
            // turning negative when widened.
            if (type == XA_STRING)
                for (unsigned char c : bytes)
                    text.push_back(static_cast<wchar_t>(c));
            else
                text = Utf8ToWide(bytes);
        }
        XFree(data);
    }
    Finish(std::move(text));
}

void X11Clipboard::Finish(std::wstring text)
{
    reading_ = 0;
    std::lock_guard g(readLock_);
    readText_ = std::move(text);
    readDone_.notify_all();
}

}  // namespace vela::ui

#endif
