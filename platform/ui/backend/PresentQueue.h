#pragma once
// What the GUI thread hands the thread that talks to the display server: each shown top-level
// window's latest pixels, copied into frame buffers of the backend's own, the rectangles of them
// not yet on the screen, and the window's wanted state. The GUI thread only copies pixels in and
// never waits for the server; the server thread takes the work, coalesced per window, in the
// order the windows first changed, and can present any part again from the frame buffer (an
// expose, a window mapped late) without asking the GUI thread to paint.
//
// Pixels handed to the server are lent: until the server thread returns the loan (the server has
// read them), the GUI thread writes no pixel of the lent rectangles. A paint over lent pixels goes
// to a second frame buffer of the window, brought up to date from the first, which then becomes
// the one shown; so the GUI thread neither waits nor changes pixels under the server's feet.
//
// A window's surface is moved into its frame buffer when the GUI thread first draws on it
// (Drawing): from then on it draws straight into the memory the server reads, and a present
// copies nothing. While it draws, the rectangles it draws on are not lent; a drawing over lent
// pixels moves the surface to the other frame buffer first.

#include "backend/Backend.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vela::ui {

// Memory of one window's pixels that the server thread can show; a backend may place it where
// the server reads it directly (shared memory).
struct FrameBuffer {
    virtual ~FrameBuffer() = default;
    Surface pixels; // a view over the memory, as wide and high as the window's surface
};
using FrameAllocator = std::function<std::shared_ptr<FrameBuffer>(int width, int height)>;

// A frame buffer in ordinary memory.
std::shared_ptr<FrameBuffer> AllocateHeapFrame(int width, int height);

// The state of a top-level window the server side shows; as TopLevelInfo without the surface.
struct WindowState {
    RECT screenRect{};
    bool visible = false;
    bool minimized = false;
    bool fullScreen = false;
    bool maximized = false;
    bool popup = false;
    bool modal = false;
    bool noActivate = false;
    bool takesFocus = true;
    bool listed = true;
    bool fixedSize = false;
    bool maximizable = false;
    bool captionless = false;
    WindowKind kind = WindowKind::Normal;
    HWND owner = nullptr;
    std::wstring title;
    HICON icon = nullptr;
    // The icon as EWMH wants it: width, height, then 0xAARRGGBB pixels row by row.
    std::vector<unsigned long> iconData;
    // A layered window's colour key: its pixels of that colour show what lies beneath.
    bool layeredKey = false;
    COLORREF colorKey = 0;
};

std::vector<unsigned long> IconPixels(HICON icon);

struct PresentWork {
    HWND hwnd = nullptr;
    bool destroyed = false;
    bool stateChanged = false;
    WindowState state;
    bool raise = false;
    // When the last raise was asked: windows of one Take are raised in this order, the order the
    // window manager asked them in, which the order of the work need not be.
    std::uint64_t raiseOrder = 0;
    // Rectangles of the frame buffer to show, disjoint enough to be worth sending one by one.
    std::vector<RECT> dirty;
    // The frame buffer the dirty rectangles are shown from, lent under the loan's number until
    // returned with PresentQueue::Returned.
    std::shared_ptr<FrameBuffer> frame;
    std::uint64_t loan = 0;
    // Frame buffers the window no longer uses (it was resized or destroyed): the server thread
    // lets go of whatever it keeps for them. Lent pixels of them may still be on their way.
    std::vector<std::shared_ptr<FrameBuffer>> retired;
};

class PresentQueue {
public:
    // wake is called (outside the lock) when work arrives and no wake is outstanding since the last Take.
    explicit PresentQueue(FrameAllocator allocate = AllocateHeapFrame, std::function<void()> wake = {});

    // GUI thread, with the window manager's state lock held.
    // A window's surface in a frame buffer of its own: when the window is shown, or told about with
    // that surface, the frame is the window's newest and nothing is copied.
    Surface NewSurface(int width, int height);
    void Update(const TopLevelInfo& info);
    void Pixels(const TopLevelInfo& info, const RECT& rect);
    void Destroy(HWND hwnd);
    void Raise(HWND hwnd);
    // The GUI thread draws on rect of the shown window's surface, and is done (one Drawn for each
    // Drawing). Drawing may point surface at the window's frame buffer.
    void Drawing(HWND hwnd, Surface& surface, const RECT& rect);
    void Drawn(HWND hwnd);

    // Server thread: a part of the window to show again from its frame buffer.
    void Reshow(HWND hwnd, const RECT& rect);
    // Takes the pending work; pixels of windows for which ready() is false stay queued (a window
    // not yet on the screen), and so do those of a window with pixels still lent (they go together
    // once the server is done), being drawn on where they lie, or just shown or resized and not yet
    // drawn on (each for at most kDrawingHold).
    std::vector<PresentWork> Take(const std::function<bool(HWND)>& ready,
                                  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Whether the last Take held pixels back for a drawing: look again within kDrawingHold.
    bool HeldForDrawing() const;
    // Server thread: the server has read the pixels of the loan; the GUI side may write them again.
    // Loans of windows resized or destroyed since are ignored.
    void Returned(HWND hwnd, std::uint64_t loan);
    bool Empty() const;
    // Whether a raise waits to be taken.
    bool RaisePending() const;

    // More pending rectangles than this in one window are merged, the closest first.
    static constexpr std::size_t kMaxRects = 24;
    // A drawing open longer than this (a device context kept) no longer holds presents back.
    static constexpr std::chrono::milliseconds kDrawingHold{100};

private:
    struct Loan {
        std::uint64_t id = 0;
        std::vector<RECT> rects;
    };
    struct Buffer {
        std::shared_ptr<FrameBuffer> frame;
        std::vector<RECT> behind;  // older here than in the window's newest pixels
        std::vector<Loan> loans;
    };
    struct Entry {
        WindowState state;
        bool stateChanged = false;
        bool raise = false;
        std::uint64_t raiseOrder = 0;
        bool destroyed = false;
        std::vector<RECT> dirty;
        Buffer buffers[2];
        int newest = 0;  // the buffer holding all of the newest pixels
        std::vector<std::shared_ptr<FrameBuffer>> retired;
        std::uint64_t order = 0; // when it first had work since the last Take
        int drawings = 0;        // open Drawing calls
        RECT drawArea{};         // where they draw
        std::chrono::steady_clock::time_point drawingSince;
        // A frame made for the window's show or new size holds the pixels it was given until the
        // window's first drawing into it, for at most kDrawingHold: a window shown is about to be
        // painted, and its picture from before the paint would only be on the screen for a moment
        // and keep the frame lent while the paint wants it.
        bool awaitingDrawing = false;
        std::chrono::steady_clock::time_point awaitingSince;
    };
    bool ClaimLocked(Entry& e, const Surface* surface);
    bool CopyInLocked(Entry& e, const TopLevelInfo& info, const RECT& rect);
    bool DrawsInFrameLocked(const Entry& e, const Surface* surface) const;
    void AdoptLocked(Entry& e, Surface& surface);
    void SwitchLocked(Entry& e, Surface& surface);
    void RetireLocked(Entry& e);
    void MarkLocked(Entry& e);
    void AwaitDrawingLocked(Entry& e);
    void WakeIfNeeded(bool wake);
    bool EmptyLocked() const;
    bool NeedsWakeLocked();

    FrameAllocator allocate_;
    std::function<void()> wake_;
    mutable std::mutex lock_;
    std::map<HWND, Entry> entries_; // guarded by lock_
    // Frames given out by NewSurface that no window's entry holds yet, by their first pixel.
    std::map<const Pixel*, std::weak_ptr<FrameBuffer>> unclaimed_;  // guarded by lock_
    std::uint64_t nextOrder_ = 1;   // guarded by lock_
    std::uint64_t nextLoan_ = 1;    // guarded by lock_
    bool wakeSent_ = false;         // guarded by lock_; a wake is on its way and no Take since
    bool heldForDrawing_ = false;   // guarded by lock_
};

// Adds rect to a set of pending rectangles: drops what it covers or what covers it, merges
// neighbours whose union wastes little, and past a limit merges the pairs that waste least.
void AddDirtyRect(std::vector<RECT>& rects, const RECT& rect, std::size_t maxRects = PresentQueue::kMaxRects);

} // namespace vela::ui
