#pragma once
// Raw input into the window manager, from the backends and the automation library. Events go to
// one system-wide input queue in order; each is assigned to a window (capture, focus or the
// window under the point) when the owning thread takes it, so a click that opens a modal loop is
// followed by the events after it inside that loop.

#include "win/User.h"

#include <string>

namespace vela::ui {

// message: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP, WM_MOUSEWHEEL
// (wheelDelta in multiples of WHEEL_DELTA). Double clicks come from two presses in time.
// shown: the top-level window the desktop showed at the point and gave the event to, when the
// desktop says; it takes the event where it holds the point.
void PostMouseInput(UINT message, POINT screen, int wheelDelta = 0, HWND shown = nullptr);
// text: what the key gives under the display's keyboard map, as UTF-16 code units; the WM_CHARs
// TranslateMessage makes of the key press. Empty: the characters of a US keyboard.
void PostKeyInput(UINT virtualKey, bool down, std::u16string text = {});
// A character with no key of its own (WM_CHAR straight to the focus window); beyond the Basic
// Multilingual Plane as two, a surrogate pair, as on Windows.
void PostCharInput(wchar_t ch);
// Input events not yet taken by any thread.
std::size_t PendingInputCount();
// VELA_TRACE_INPUT is set: clicks and the places of top-level windows are written to standard
// error as the window system and the backend see them.
bool InputTraceOn();
// A rectangle as the trace writes it: width x height + left + top.
std::string PlaceText(const RECT& r);

} // namespace vela::ui
