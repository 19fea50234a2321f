#pragma once
// Driving a program through an X server as a person does, for end-to-end tests: synthetic input
// through the XTEST extension (not XSendEvent, which clients may treat differently), pictures of
// the screen, and the program's top-level windows as the server knows them.

#include "win/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vela::automation {

// Pixels as 0x00RRGGBB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture& other) const = default;
};
bool ReadPicture(const std::string& pngPath, Picture& out);
bool WritePicture(const Picture& picture, const std::string& pngPath);
Picture Crop(const Picture& picture, const RECT& rect);
// The share of pixels (0..1) that differ by more than tolerance in a colour channel; 1 when the
// sizes differ.
double Difference(const Picture& a, const Picture& b, int tolerance = 8);

struct XTopWindow {
    unsigned long id = 0;     // the program's own window
    unsigned long frame = 0;  // the window manager's frame around it (id itself without one)
    RECT rect{};              // on the screen
    bool viewable = false;
    bool overrideRedirect = false;    // not managed by a window manager
    std::string title;                // _NET_WM_NAME
    std::string type;                 // _NET_WM_WINDOW_TYPE without its prefix: "NORMAL", "DIALOG", "POPUP_MENU", ...
    std::vector<std::string> states;  // _NET_WM_STATE without the prefix: "MODAL", "FULLSCREEN", ...
    unsigned long transientFor = 0;   // WM_TRANSIENT_FOR
    // WM_NORMAL_HINTS: the smallest and largest sizes asked (0 where not asked).
    SIZE minSize{};
    SIZE maxSize{};
    bool takesFocus = true;  // WM_HINTS: the input hint (true when the window sets none)
};

class XDrive {
public:
    XDrive() = default;
    ~XDrive();
    XDrive(const XDrive&) = delete;
    XDrive& operator=(const XDrive&) = delete;

    // False when the display cannot be opened or has no XTEST.
    bool Open(const std::string& display);

    // Top-level windows whose WM_CLASS class is wmClass, top of the stacking order first; under a
    // window manager, the windows inside its frames.
    std::vector<XTopWindow> Windows(const std::string& wmClass);
    // Waits until a window manager holds the screen (ICCCM's WM_S0 selection) and manages windows.
    bool WaitForWindowManager(int timeoutMs);
    Picture Grab(const RECT& screen);
    // Where the window stands once the window manager has done what it was asked before now (a
    // window manager moves a window some time after the request that made it: a map, a resize, a
    // state left): its place is the same on both sides of a round trip through the window
    // manager. False when the window is gone, or a window manager never answers in the time.
    bool Settled(unsigned long window, RECT& where, int timeoutMs);

    // Where the pointer is on the screen.
    POINT Pointer();
    void MoveTo(int x, int y);
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y, int gapMs = 60);
    // Presses the left button at one point, moves to the other in steps and lets go there.
    void Drag(int fromX, int fromY, int toX, int toY);
    // A key by its X name ("Escape", "Return", "Tab", "a", "Greek_alpha", "dead_acute"); a keysym
    // the keyboard map has no key for is put on a spare key first, as a keyboard map for another
    // language has it.
    void Key(const std::string& keysym);
    void Press(unsigned long keysym);
    // A key while a modifier ("Control_L", "Shift_L") is held.
    void KeyChord(const std::string& modifier, const std::string& keysym);
    // UTF-8 text, key by key: each character by its own keysym, Shift held where the map has it
    // on a key's second level.
    void Type(const std::string& text);

    // What a window manager's close button sends (WM_PROTOCOLS / WM_DELETE_WINDOW).
    void RequestClose(unsigned long window);
    // What a pager or the window manager's own key does: asks the window manager to maximise or
    // restore the window (nothing happens without one).
    void Maximise(unsigned long window, bool on);
    // What a desktop's resize command does (xdotool windowsize): asks for the window's new size,
    // which a window manager grants within the window's size hints.
    void Resize(unsigned long window, int width, int height);
    // What a desktop's move command does (xdotool windowmove): asks for the window's new place,
    // which a window manager grants in its own time.
    void Move(unsigned long window, int x, int y);
    // What a task bar does to give back a window.
    void Map(unsigned long window);
    bool IsMapped(unsigned long window);

private:
    void Pause(int ms);
    bool Place(unsigned long window, RECT& where);
    bool ThroughWindowManager(int timeoutMs);
    void* display_ = nullptr;
    // The keycodes the server's map leaves empty, lent in turn to keysyms of no key, and the
    // keysym each holds (0: none yet). A key is lent again only after every other spare was: a
    // program that looks a key up after the map changed again would read the next character.
    std::vector<unsigned> spares_;
    std::vector<unsigned long> lent_;
    std::size_t nextSpare_ = 0;
    bool sparesRead_ = false;
    // A window of the driver's own, never mapped, that it moves to hear back from the window
    // manager (a window manager passes the move of a window it does not manage on in its turn).
    unsigned long probe_ = 0;
    int probeMoves_ = 0;
};

} // namespace vela::automation
