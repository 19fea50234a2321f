#pragma once
// The desktop's clipboard on X (ICCCM's CLIPBOARD selection): the program's text offered to other
// programs (UTF8_STRING, STRING, TARGETS) while it owns the selection, another program's text read
// when it does not, and the text handed to a clipboard manager when the program ends.
//
// The X11 backend's thread makes every X call (Offer, Read, Handle, HandOver); the GUI thread only
// marks the selection as the program's and waits for a read's answer.

#include <X11/Xlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vela::ui {

class X11Clipboard {
public:
    X11Clipboard(Display* display, ::Window root);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // GUI thread: the program has put text on its clipboard (Offer follows on the X thread).
    void MarkOwned() { owned_ = true; }
    bool Owned() const { return owned_; }
    // GUI thread: a read to be started on the X thread; its number for AwaitRead.
    std::uint64_t BeginRead();
    // GUI thread: the text of the read, empty when nobody holds any or the owner did not answer
    // within a bound.
    std::wstring AwaitRead(std::uint64_t read);

    // X thread.
    void Offer(const std::string& utf8, Time time);
    void Read(Time time);
    // True when the event was the clipboard's.
    bool Handle(const XEvent& event);
    // ICCCM: a clipboard manager, when one runs, keeps the text the program offered after it
    // ends; without one the text goes with the program.
    void HandOver(Time time);

private:
    void Serve(const XSelectionRequestEvent& request);
    void Arrived(const XSelectionEvent& event);
    void Finish(std::wstring text);

    Display* display_;
    ::Window window_ = 0;  // owns the selection and receives what others send
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, manager_ = 0, saveTargets_ = 0, property_ = 0, incr_ = 0;
    std::string offered_;  // X thread's: the text served while the program owns the selection
    Atom reading_ = 0;     // X thread's: the target a read in progress asked for
    std::atomic<bool> owned_{false};
    std::mutex readLock_;
    std::condition_variable readDone_;
    std::optional<std::wstring> readText_;  // guarded by readLock_: the answer to the last read
    std::uint64_t readSerial_ = 0;          // guarded by readLock_
};

}  // namespace vela::ui
