#pragma once
// What the windows read of the generated skin: the bitmap names and source rectangles of the
// compiled-in button tables, the sizes the painting code copies, the skin INI keys and the
// placements of the normal 1024x768 layout. Written from the windows' side, independently of
// the description, so that tests can hold the description to it and the contact sheet can put
// the windows together as the program will.

#include "Raster.h"

#include <string>
#include <utility>
#include <vector>

namespace skingen::contract {

struct SizedBitmap {
    const char* folder;
    const char* name;
    int width;  // exact size the painting copies; 0 when only "at least" applies
    int height;
};

// The nine pieces of the main dialog's frame, in table order, with the size drawn of each.
const std::vector<SizedBitmap>& FramePieces();

// A skinned button of a compiled-in table: four images cut from the same rectangle of four
// bitmaps (normal, down, over, disabled), placed at a rectangle of its window.
struct TableButton {
    int id;
    std::string images[4]; // normal, down, over, disabled
    Box source;
    Box place;             // in the window's client area; empty when placed later
};

// The main working dialog's buttons, placed as its normal 1024x768 layout with page 0 shows
// them (the lit lamp and the last-linkage button have no place there).
std::vector<TableButton> ManageButtons();

// The device tree panel's bundle: the nine controls with their rectangles in the panel.
std::vector<TableButton> DeviceTreeButtons();
// Its background pieces with the sizes drawn (docked and floating).
const std::vector<SizedBitmap>& DeviceTreePieces();
// Bitmaps whose 10x10 corners make the panel's window region, with the corners taken.
struct CornerUse {
    const char* name;
    bool top; // corners 0 and 1 when true, 2 and 3 otherwise
};
const std::vector<CornerUse>& DeviceTreeCorners();

// The running-tasks panel: its five buttons and the close button, the background pieces it
// paints, and the bitmaps whose corners make its window region.
std::vector<TableButton> MonitorButtons();
const std::vector<SizedBitmap>& MonitorPieces();
const std::vector<CornerUse>& MonitorCorners();

// The PTZ panel's compiled-in lower area: 13 buttons cut from "PTZan_*.bmp" and the preset and
// cruise combos cut from "PTZcom_*.bmp" (placed later by the panel's layout).
std::vector<TableButton> PtzButtons();
// The PTZ panel's two skin files (docked 170 x 500, floating 182 x 509) and the (section, name)
// of every control each must place.
struct PtzSkin {
    const char* file;
    int width;
    int height;
};
const std::vector<PtzSkin>& PtzSkins();
const std::vector<std::pair<const char*, const char*>>& PtzControls();

// The configuration menu: its fourteen buttons (thirteen from the slots of one strip), the
// background pieces it paints and the bitmaps whose corners make its window region.
std::vector<TableButton> ConfigMenuButtons();
const std::vector<SizedBitmap>& ConfigMenuPieces();
const std::vector<CornerUse>& ConfigMenuCorners();

// The device status panel: its three device icons and the first channel icon of each of its five
// groups (each group's icons share the images), and the background it paints.
std::vector<TableButton> DeviceStatusButtons();
const std::vector<SizedBitmap>& DeviceStatusPieces();

// The splash pictures the start-up requires, all five or no splash.
const std::vector<SizedBitmap>& SplashBitmaps();

// The login skin: the INI files and every (section, name) its controls read.
struct IniControl {
    const char* section;
    const char* name;
};
const std::vector<const char*>& LoginIniFiles();
const std::vector<IniControl>& LoginControls();
// The edits created at fixed rectangles, which the background must hold.
const std::vector<Box>& LoginFixedEdits();
inline constexpr int kLoginWidth = 356;
inline constexpr int kLoginHeight = 233;
inline constexpr int kLoginExpandedHeight = 310;

// The quit dialog: LoginIn and LoginOut of its compiled-in table, sharing one place, and every
// (section, name) its skin file must place.
std::vector<TableButton> QuitButtons();
const std::vector<IniControl>& QuitControls();
// The local-recording page's controls in "lfSearch_config.ini".
const std::vector<IniControl>& LocalSearchControls();

// The slice-analysis window: its skin file and size, and every (section, name) it reads. The
// window itself places the slice windows in eight slots and the time picker and volume bar at
// fixed places, which the skin's controls must leave free.
inline constexpr const char* kSliceAnalyseIni = "SliceAnalyse.ini";
inline constexpr int kSliceAnalyseWidth = 1010;
inline constexpr int kSliceAnalyseHeight = 712;
const std::vector<IniControl>& SliceAnalyseControls();
const std::vector<Box>& SliceAnalyseFixedPlaces();

} // namespace skingen::contract
