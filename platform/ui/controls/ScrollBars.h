#pragma once
// Scroll bar geometry, drawing and tracking, shared by the scroll bar control and by the scroll
// bars of windows with WS_HSCROLL/WS_VSCROLL (kept here per window and drawn in the non-client
// area). The default window procedure calls the three window-bar entry points at the end.

#include "win/Controls.h"

namespace vela::ui {

struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    UINT disabledArrows = 0; // ESB_DISABLE_xxx
    bool tracking = false;

    // The largest position the thumb can reach: max - page + 1 when a page is set.
    int MaxPos() const;
    bool Scrollable() const { return MaxPos() > min; }
    int Clamp(int value) const;
};

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollLayout {
    RECT upArrow{};
    RECT downArrow{};
    RECT track{};
    RECT thumb{};     // empty when there is nothing to scroll
    bool hasThumb = false;
};

ScrollLayout LayoutScrollBar(const RECT& bar, bool vertical, const ScrollState& state);
ScrollPart HitTestScrollBar(const ScrollLayout& layout, bool vertical, POINT point);
// The position that puts the thumb's leading edge at `offset` pixels into the track.
int ScrollPosFromThumb(const ScrollLayout& layout, bool vertical, const ScrollState& state, int offset);
void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollState& state, ScrollPart pressed,
    bool enabled);
// The SB_xxx code a press on the part sends.
WORD ScrollCodeOf(ScrollPart part);

// Applies SCROLLINFO to a state as SetScrollInfo does; returns the new position.
int ApplyScrollInfo(ScrollState& state, const SCROLLINFO& info);
void ReadScrollInfo(const ScrollState& state, SCROLLINFO& info);

// Window bars: the rectangles of the horizontal or vertical bar in window coordinates.
bool WindowScrollBarRect(HWND hwnd, int bar, RECT& rect);
// Paints the window's bars into its window DC; called on WM_NCPAINT.
void PaintWindowScrollBars(HWND hwnd);
// Follows a press on a window bar (WM_NCLBUTTONDOWN with HTHSCROLL/HTVSCROLL) until the button is
// released, sending WM_HSCROLL/WM_VSCROLL to the window.
void TrackWindowScrollBar(HWND hwnd, LRESULT hitTest, POINT screen);
// Forgets the bars of a destroyed window.
void ForgetWindowScrollBars(HWND hwnd);

} // namespace vela::ui
