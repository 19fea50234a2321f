#pragma once
// The skins compiled into the program for the windows that have no skin INI file: the playback
// family, the TV-wall window and the six split buttons of the global alarm settings. Each table
// names its bitmaps (keys of the skin bitmap map), the source rectangles of the control images,
// and one entry per control.

#include "win/Types.h"

#include <span>

struct tagSkinButtonDesc {
    UINT controlId;
    struct Image {
        int bitmap;     // index into the table's bitmap names
        int sourceRect; // index into the table's source rectangles
    };
    Image normal, pressed, hover, disabled;
    RECT position; // in the client area of the control's window
};

struct SkinTable {
    std::span<const wchar_t* const> bitmapNames;
    std::span<const RECT> sourceRects;
    std::span<const tagSkinButtonDesc> entries;
};

const SkinTable& PlaybackSkinTable();
const SkinTable& TvWallSkinTable();
const SkinTable& SplitSkinTable();
// The five alternate faces of the video pane's menu and its audio submenu.
const SkinTable& MenuSkinTable();
// The running-tasks panel's six buttons; its bitmap names also list the background pieces, from
// kMonitorBackgroundFirst on, in the order the panel paints them.
const SkinTable& MonitorSkinTable();
constexpr int kMonitorBackgroundFirst = 8;
// The configuration menu's fourteen buttons: thirteen cut from the slots of one button strip,
// and the close button from the floating head. Its bitmap names list the background pieces
// first (0 to 5, in the order the menu paints them), then the strip's and the head's states.
const SkinTable& ConfigMenuSkinTable();

// The entries of the playback slider: its track and its thumb.
constexpr int kPlaybackSliderTrackEntry = 37;
constexpr int kPlaybackSliderThumbEntry = 38;

// The bitmap the skin bitmap map holds under the name of that index, or null (also for an index
// outside the table). The playback table keeps each handle it found for later calls.
HBITMAP GetPlaybackSkinBitmap(int index);
HBITMAP GetTvWallSkinBitmap(int index);
HBITMAP GetSplitSkinBitmap(int index);
HBITMAP GetMenuSkinBitmap(int index);
HBITMAP GetMonitorSkinBitmap(int index);
HBITMAP GetConfigMenuBitmap(int index);

// Empties the playback table's cache. The handles are borrowed from the skin bitmap map, so they
// are forgotten, never deleted; call this whenever the map's bitmaps are released or replaced.
void ForgetPlaybackSkinBitmaps();
