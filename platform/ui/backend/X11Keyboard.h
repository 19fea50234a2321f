#pragma once
// Keys from the X server as the window system takes them: the virtual key of a key, the text it
// types (through the X input method: dead keys, compose sequences, an input method server's
// composition; else the keysym's own character), posted as key input carrying its text or as
// characters. Used by the X11 backend's thread only.

#include <X11/Xlib.h>

#include <string>

namespace vela::ui {

class X11Keyboard {
public:
    // Opens the input method unless VELA_X11_NO_IM is set or none can be had.
    explicit X11Keyboard(Display* display);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // The input context of a window (null without an input method); eventMask gets the events
    // the input method needs to see.
    XIC CreateContext(::Window window, long& eventMask);
    // The input method sees every event first: true when it took the event (a dead key, a step of
    // a composition), whose text comes back, if at all, as a key event of its own.
    bool Filter(XEvent& event);
    // Posts a key press or release of a window with the context (or none) as window-system input.
    void PostKey(XKeyEvent key, XIC context);

private:
    std::string KeyText(XKeyEvent& key, XIC context);

    XIM im_ = nullptr;
    XIMStyle style_ = 0;
};

}  // namespace vela::ui
