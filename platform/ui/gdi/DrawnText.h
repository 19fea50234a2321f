#pragma once
// Every line of text drawn, as the one looking at it sees it: how wide it is and how much of it
// shows inside its box (the rectangle it was drawn in and the DC's clip). Tests and the program's
// window tour listen to find texts cut by their controls.

#include "win/Types.h"

#include <string_view>

namespace vela::ui {

struct DrawnTextLine {
    HDC dc = nullptr;
    std::wstring_view text;  // as meant, before an ellipsis took its end
    int needed = 0;          // pixels of the whole line
    int shown = 0;           // pixels of it inside its box
    bool below = false;      // a line of a wrapped text that falls below its box
    bool shortened = false;  // its drawing style ended it in an ellipsis
    bool byEdge = false;     // only the window's edge cuts it, not the rectangle it was drawn in
    int inkRows = 0;         // rows its glyphs cover
    int shownRows = 0;       // rows of them inside the rectangle it was drawn in (all when not clipped by it)
    COLORREF color = 0;      // the text's colour
    COLORREF background = 0;      // the colour most of its cell had just before its letters were drawn
    bool backgroundSeen = false;  // false on a monochrome target or a cell wholly clipped
    // Where its letters lie: across the line's advance, down the rows its glyphs cover, within
    // the rectangle it was drawn in; in the target's coordinates (a window's: from the top-level
    // window's top-left corner). Empty for a line without ink.
    RECT box{0, 0, 0, 0};
    bool onWindow = false;  // drawn on a window, not into a bitmap
};

using DrawnTextHook = void (*)(const DrawnTextLine& line);

// One hook for the process, called on the drawing thread after the text lock is released;
// nullptr removes it.
void SetDrawnTextHook(DrawnTextHook hook);
bool DrawnTextHookSet();

}  // namespace vela::ui
