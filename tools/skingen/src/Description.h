#pragma once
// The skin description: the theme (colours, edge and corner sizes) and the canvases, each a
// window or button strip drawn once per button state and cut into the bitmap files the windows
// look up by name, with the skin INI files that place the controls on them.

#include "Raster.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skingen {

// Plain is the background alone; the others draw every control of the canvas in that state.
enum class State { Plain, Normal, Over, Down, Disabled };
bool ParseState(const std::string& text, State& out);
const char* StateName(State state);

struct Theme {
    std::map<std::string, Color> colors;
    int edgeWidth = 1;
    int windowRadius = 8;
    int buttonRadius = 3;
    // Throws DescriptionError for a name the theme does not define.
    Color Get(const std::string& name) const;
};

enum Corner : unsigned { kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8 };

struct Decor {
    std::string type; // fill, panel, field, glyph
    Box rect;
    std::string fill;
    std::string edge;
    std::string color;
    std::string glyph;
    double radius = 0;
};

struct Control {
    std::string name;
    std::string section; // empty: not written to the INI file
    Box rect;
    std::string style; // button, flat, flatDanger, tick, combo, static
    std::string glyph;
    int inset = 0;
    int visible = 1;
    std::string tip;
    std::optional<Color> textColor;
    std::optional<Color> backColor;
};

struct Output {
    std::string folder; // bmp or LoginWait
    std::string file;
    State state = State::Plain;
    Box rect;
};

struct IniFile {
    std::vector<std::string> files;
    std::map<std::string, std::string> backImages; // Up, Over, Down, Disable -> bitmap name
    // Further keys by section (a slider's thumb images), written after the section's controls.
    std::map<std::string, std::map<std::string, std::string>> keys;
    int width = 0;
    int height = 0;
};

struct Canvas {
    std::string name;
    int width = 0;
    int height = 0;
    std::string background;
    std::string border;    // theme colour of the 1-pixel window edge; empty: none
    unsigned corners = 0;  // Corner bits cut away in the key colour
    int cornerRadius = 0;
    std::vector<Decor> decor;
    std::vector<Control> controls;
    std::vector<Output> outputs;
    std::optional<IniFile> ini;
};

struct Description {
    Theme theme;
    std::vector<Canvas> canvases;
};

struct DescriptionError {
    std::string message;
};

// Reads theme.json and every other *.json of the folder (in name order). Throws
// DescriptionError naming the file and the element at fault.
Description LoadDescription(const std::string& folder);
// Checks names, sizes and rectangles; throws DescriptionError.
void Validate(const Description& description);

// True when the pixel (x, y) of the canvas is cut away.
bool IsCutAway(const Canvas& canvas, int x, int y);

} // namespace skingen
