#pragma once
// The TV walls of the VMS servers, as the device-logic library hands them over with event 903:
// a small XML text, root "TvWalls", one "Wall" per wall (attributes "id", "name", "picture": a
// file name in the program's "vms" folder) holding one "Screen" per screen (attributes "server",
// the id of the organisation's server that drives it, "output", its number 0..63, and "x", "y",
// "width", "height" in picture pixels). One store serves every TV-wall picture window.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/Types.h"

struct tagTvWallScreen {
    char serverId[32];
    std::int32_t number;
    std::int32_t width;
    std::int32_t height;
    std::int32_t x;
    std::int32_t y;
    HWND icon;  // the screen's icon in the picture window showing the wall; null elsewhere
};

struct tagTvWallRecord {
    int id = 0;
    std::string picture;  // 8-bit file name inside the "vms" folder
    std::string name;     // 8-bit, shown in the send dialog's wall list
    std::vector<tagTvWallScreen> screens;
};

constexpr int kTvWallScreenNumbers = 64;
constexpr std::size_t kTvWallTextLimit = 1024 * 1024;

// True for a plain file name: not empty, no separator, no "..", at most 255 bytes.
bool IsSafePictureName(const std::string& name);

// Reads the text of event 903 into walls (by id): 0, or -1 (walls unchanged) for a text that is
// too long, not XML or of another root. Walls with an unsafe picture name and screens with a
// number outside 0..63 or a negative size are left out.
int ParseTvWallText(const char* text, std::map<int, tagTvWallRecord>& walls);

// The walls the last event 903 brought, shared by the picture windows (GUI thread only).
std::map<int, tagTvWallRecord>& SharedTvWalls();
