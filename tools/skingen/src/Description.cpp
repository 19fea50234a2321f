/*
 * Turns a folder of JSON files into a Description and checks the result. LoadDescription parses
 * theme.json first, because ParseCanvas takes the corner radius from the finished theme, and then
 * appends the canvases of the other files in sorted order. Parsing settles the shape of the
 * values, such as strings, integers and four-number rectangles, while Validate checks what they
 * refer to: colours, glyphs, bounds and repeated names. Loading does not call Validate, so a
 * caller that wants both runs them in that order. Mistakes found by either end in Fail and reach
 * the caller as a DescriptionError that says where.
 */
#include "Description.h"

#include "Glyphs.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace skingen {

namespace {

// DescriptionError does not derive from std::exception, so a handler for that type will not catch
// it. Because this cannot return, the checks below need no else branch after calling it.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw DescriptionError{where + ": " + what};
}

// The value must be a JSON object, otherwise JsonCpp itself throws on the lookup and
// LoadDescription turns that into a DescriptionError.
std::string Text(const Json::Value& object, const char* key, const std::string& where, bool required = true)
{
    const Json::Value& v = object[key];
    // The const lookup yields a null value for a missing key, so a key that is absent and one
    // written as null are treated alike.
    if (v.isNull()) {
        if (required)
            Fail(where, std::string("missing \"") + key + "\"");
        // An optional text that is absent becomes the empty string, which the rest of the code
        // reads as "not given".
        return {};
    }
    if (!v.isString())
        Fail(where, std::string("\"") + key + "\" must be a string");
    return v.asString();
}

int Integer(const Json::Value& v, const std::string& where)
{
    // Checked before asInt, which would otherwise convert or throw on its own. JsonCpp accepts 3.0
    // here but not 3.5 or "3".
    if (!v.isInt())
        Fail(where, "expected an integer");
    return v.asInt();
}

Box ParseBox(const Json::Value& v, const std::string& where)
{
    if (!v.isArray() || v.size() != 4)
        Fail(where, "a rectangle is [left, top, right, bottom]");
    Box b{Integer(v[0], where), Integer(v[1], where), Integer(v[2], where), Integer(v[3], where)};
    // Refused at parse time, so every rectangle written in the JSON has an area before Validate
    // compares it with its canvas.
    if (b.Empty())
        Fail(where, "empty rectangle");
    return b;
}

Color ParseRgb(const Json::Value& v, const std::string& where)
{
    if (!v.isArray() || v.size() != 3)
        Fail(where, "a colour is [red, green, blue]");
    int c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = Integer(v[i], where);
        // The range is tested on the int, before the narrowing below, where 256 would silently
        // become 0.
        if (c[i] < 0 || c[i] > 255)
            Fail(where, "colour values lie in 0..255");
    }
    return Color{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])};
}

Json::Value ReadJson(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(path.string(), "cannot be read");
    Json::CharReaderBuilder builder;
    // Comments may stand in the files but are not kept in the parsed tree.
    builder["collectComments"] = false;
    builder["allowComments"] = true;
    Json::Value root;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &root, &errors))
        Fail(path.string(), errors);
    // The callers look up members by name straight away, and on an array or a plain value JsonCpp
    // would throw instead of finding nothing.
    if (!root.isObject())
        Fail(path.string(), "the top level must be an object");
    return root;
}

// Only "colors" is required. The three sizes keep the defaults of Theme (1, 8 and 3) when the file
// leaves them out.
Theme ParseTheme(const Json::Value& root, const std::string& where)
{
    Theme theme;
    const Json::Value& colors = root["colors"];
    if (!colors.isObject())
        Fail(where, "missing \"colors\"");
    for (const std::string& name : colors.getMemberNames()) {
        Color c;
        if (!colors[name].isString() || !ParseHexColor(colors[name].asString(), c))
            Fail(where + " colors." + name, "a colour is \"#RRGGBB\"");
        theme.colors[name] = c;
    }
    if (root.isMember("edgeWidth"))
        theme.edgeWidth = Integer(root["edgeWidth"], where + " edgeWidth");
    if (root.isMember("windowRadius"))
        theme.windowRadius = Integer(root["windowRadius"], where + " windowRadius");
    if (root.isMember("buttonRadius"))
        theme.buttonRadius = Integer(root["buttonRadius"], where + " buttonRadius");
    return theme;
}

// Combines the named corners into Corner bits: "topLeft" and "topRight" give 1 | 2 = 3. Naming a
// corner twice changes nothing, and an empty list gives 0, which cuts no corner.
unsigned ParseCorners(const Json::Value& v, const std::string& where)
{
    if (!v.isArray())
        Fail(where, "corners are a list of \"topLeft\", \"topRight\", \"bottomLeft\", \"bottomRight\"");
    unsigned bits = 0;
    for (const Json::Value& c : v) {
        // An entry that is not a string becomes an empty name and so ends in the "unknown corner"
        // failure below.
        const std::string name = c.isString() ? c.asString() : std::string();
        if (name == "topLeft")
            bits |= kTopLeft;
        else if (name == "topRight")
            bits |= kTopRight;
        else if (name == "bottomLeft")
            bits |= kBottomLeft;
        else if (name == "bottomRight")
            bits |= kBottomRight;
        else
            Fail(where, "unknown corner \"" + name + "\"");
    }
    return bits;
}

// Builds one canvas without judging it: sizes, colour names, styles and glyph names are stored as
// written and left to Validate. The name is read first because the later messages quote it.
Canvas ParseCanvas(const Json::Value& v, const Theme& theme, const std::string& file)
{
    Canvas canvas;
    canvas.name = Text(v, "name", file);
    const std::string where = file + " canvas " + canvas.name;
    const Json::Value& size = v["size"];
    if (!size.isArray() || size.size() != 2)
        Fail(where, "\"size\" is [width, height]");
    canvas.width = Integer(size[0], where);
    canvas.height = Integer(size[1], where);
    canvas.background = Text(v, "background", where);
    canvas.border = Text(v, "border", where, false);
    // The radius comes from the theme, not from the canvas, and stays 0 when no corners are
    // listed.
    if (v.isMember("corners")) {
        canvas.corners = ParseCorners(v["corners"], where);
        canvas.cornerRadius = theme.windowRadius;
    }
    // A missing "decor", "controls" or "outputs" reads as null and gives no iterations, so a
    // canvas may leave out any of the three.
    for (const Json::Value& d : v["decor"]) {
        Decor decor;
        decor.type = Text(d, "type", where + " decor");
        const std::string at = where + " decor " + decor.type;
        decor.rect = ParseBox(d["rect"], at);
        decor.fill = Text(d, "fill", at, false);
        decor.edge = Text(d, "edge", at, false);
        decor.color = Text(d, "color", at, false);
        decor.glyph = Text(d, "glyph", at, false);
        if (d.isMember("radius"))
            decor.radius = Integer(d["radius"], at);
        canvas.decor.push_back(decor);
    }
    for (const Json::Value& c : v["controls"]) {
        Control control;
        control.name = Text(c, "name", where + " control");
        const std::string at = where + " control " + control.name;
        control.section = Text(c, "section", at, false);
        control.rect = ParseBox(c["rect"], at);
        control.style = Text(c, "style", at);
        control.glyph = Text(c, "glyph", at, false);
        if (c.isMember("inset"))
            control.inset = Integer(c["inset"], at);
        if (c.isMember("visible"))
            control.visible = Integer(c["visible"], at);
        control.tip = Text(c, "tip", at, false);
        // Left unset when absent, so that "no colour given" stays distinct from black.
        if (c.isMember("textColor"))
            control.textColor = ParseRgb(c["textColor"], at);
        if (c.isMember("backColor"))
            control.backColor = ParseRgb(c["backColor"], at);
        canvas.controls.push_back(control);
    }
    for (const Json::Value& o : v["outputs"]) {
        const std::string folder = Text(o, "folder", where + " output");
        // Without its own rectangle an output takes the whole canvas. This relies on the size
        // having been read above.
        const Box rect = o.isMember("rect") ? ParseBox(o["rect"], where + " output")
                                            : Box{0, 0, canvas.width, canvas.height};
        // "file" and "files" are tested separately, so one entry may carry both, or neither and
        // then add nothing. A single file without "state" shows the background alone.
        if (o.isMember("file")) {
            Output out{folder, Text(o, "file", where + " output"), State::Plain, rect};
            if (o.isMember("state") && !ParseState(Text(o, "state", where), out.state))
                Fail(where + " output " + out.file, "unknown state");
            canvas.outputs.push_back(out);
        }
        // One entry can name a bitmap per state: {"normal": "a.bmp", "down": "b.bmp"} adds two
        // outputs that share folder and rectangle and differ in file and state.
        if (o.isMember("files")) {
            const Json::Value& files = o["files"];
            if (!files.isObject())
                Fail(where + " output", "\"files\" maps states to file names");
            for (const std::string& state : files.getMemberNames()) {
                Output out{folder, files[state].asString(), State::Plain, rect};
                if (!ParseState(state, out.state))
                    Fail(where + " output", "unknown state \"" + state + "\"");
                canvas.outputs.push_back(out);
            }
        }
    }
    if (v.isMember("ini")) {
        const Json::Value& i = v["ini"];
        IniFile ini;
        // File lists, background images and extra keys are optional here; Validate later insists
        // on an "Up" background.
        for (const Json::Value& f : i["files"])
            ini.files.push_back(f.asString());
        const Json::Value& back = i["backImages"];
        for (const std::string& key : back.getMemberNames())
            ini.backImages[key] = back[key].asString();
        const Json::Value& keys = i["keys"];
        for (const std::string& section : keys.getMemberNames())
            for (const std::string& key : keys[section].getMemberNames())
                ini.keys[section][key] = keys[section][key].asString();
        // Unlike the lists above, the window size must be present whenever a canvas has an "ini"
        // object.
        const Json::Value& ws = i["windowSize"];
        if (!ws.isArray() || ws.size() != 2)
            Fail(where + " ini", "\"windowSize\" is [width, height]");
        ini.width = Integer(ws[0], where);
        ini.height = Integer(ws[1], where);
        canvas.ini = ini;
    }
    return canvas;
}

} // namespace

// Matches the exact lower-case spelling and leaves out untouched when it returns false. The table
// has to agree with StateName, which maps the other way.
bool ParseState(const std::string& text, State& out)
{
    static const std::pair<const char*, State> names[] = {{"plain", State::Plain},
                                                          {"normal", State::Normal},
                                                          {"over", State::Over},
                                                          {"down", State::Down},
                                                          {"disabled", State::Disabled}};
    for (const auto& [name, state] : names)
        if (text == name) {
            out = state;
            return true;
        }
    return false;
}

const char* StateName(State state)
{
    switch (state) {
    case State::Plain: return "plain";
    case State::Normal: return "normal";
    case State::Over: return "over";
    case State::Down: return "down";
    case State::Disabled: return "disabled";
    }
    // Reached only by a value that is none of the enumerators. With no default label above, a
    // compiler can warn when a new State is not handled.
    return "?";
}

// Validate also calls this for its exception alone, to prove that a colour name exists, so it must
// keep throwing and not fall back to some default colour.
Color Theme::Get(const std::string& name) const
{
    const auto it = colors.find(name);
    if (it == colors.end())
        Fail("theme", "no colour named \"" + name + "\"");
    return it->second;
}

Description LoadDescription(const std::string& folder)
{
    namespace fs = std::filesystem;
    Description description;
    const fs::path themePath = fs::path(folder) / "theme.json";
    try {
        description.theme = ParseTheme(ReadJson(themePath), themePath.string());
    } catch (const Json::Exception& e) {
        // Fail inside the try block throws DescriptionError, which this handler does not match, so
        // messages made by the parsers pass through unchanged.
        Fail(themePath.string(), e.what());
    }

    std::vector<fs::path> files;
    std::error_code ec;
    // Looks at the folder itself, not at subfolders. If the folder cannot be opened, ec is set and
    // the loop has nothing to visit, which the check after it reports.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json" && entry.path().filename() != "theme.json")
            files.push_back(entry.path());
    if (ec)
        Fail(folder, ec.message());
    // The order of a directory listing is unspecified. Sorting makes the order of the canvases,
    // and the first mistake reported, the same on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const Json::Value root = ReadJson(file);
        const Json::Value& canvases = root["canvases"];
        if (!canvases.isArray())
            Fail(file.string(), "missing \"canvases\"");
        // JsonCpp throws on a value of the wrong kind (an entry that is not an object, a name that
        // is not a string); that is a mistake in this file like any other.
        try {
            for (const Json::Value& c : canvases)
                description.canvases.push_back(ParseCanvas(c, description.theme, file.filename().string()));
        } catch (const Json::Exception& e) {
            Fail(file.string(), e.what());
        }
    }
    return description;
}

// Stops at the first mistake. It changes nothing in the description and relies on the rectangles
// having been parsed already.
void Validate(const Description& d)
{
    static const std::set<std::string> styles = {"button", "flat", "flatDanger", "tick", "combo", "static", "tab"};
    static const std::set<std::string> decorTypes = {"fill", "panel", "field", "glyph"};
    static const std::set<std::string> folders = {"bmp", "LoginWait"};
    // Both sets span all canvases, so a bitmap name may appear once in the whole description, even
    // if the second use names the other folder.
    std::set<std::string> outputNames;
    std::set<std::string> canvasNames;
    for (const Canvas& c : d.canvases) {
        const std::string where = "canvas " + c.name;
        if (!canvasNames.insert(c.name).second)
            Fail(where, "defined twice");
        if (c.width <= 0 || c.height <= 0 || c.width > 4096 || c.height > 4096)
            Fail(where, "size out of range");
        const Box whole{0, 0, c.width, c.height};
        // The colour itself is dropped; the call is there to throw if the theme lacks the name.
        d.theme.Get(c.background);
        if (!c.border.empty())
            d.theme.Get(c.border);
        // Two corner squares must fit side by side, so a radius of 8 needs a canvas of at least 16
        // x 16. IsCutAway depends on this to find a pixel in one corner square at most.
        if (c.corners && (c.cornerRadius <= 0 || 2 * c.cornerRadius > std::min(c.width, c.height)))
            Fail(where, "corner radius does not fit the canvas");
        for (const Decor& decor : c.decor) {
            if (!decorTypes.count(decor.type))
                Fail(where, "unknown decor type \"" + decor.type + "\"");
            if (!whole.Contains(decor.rect))
                Fail(where, "decor " + decor.type + " lies outside the canvas");
            for (const std::string* name : {&decor.fill, &decor.edge, &decor.color})
                if (!name->empty())
                    d.theme.Get(*name);
            if (decor.type == "glyph" && !IsKnownGlyph(decor.glyph))
                Fail(where, "unknown glyph \"" + decor.glyph + "\"");
        }
        // Holds "section/name" for this canvas alone. Controls without a section are not written
        // to the INI file and may repeat a name.
        std::set<std::string> keys;
        for (const Control& control : c.controls) {
            const std::string at = where + " control " + control.name;
            if (!styles.count(control.style))
                Fail(at, "unknown style \"" + control.style + "\"");
            if (!control.glyph.empty() && !IsKnownGlyph(control.glyph))
                Fail(at, "unknown glyph \"" + control.glyph + "\"");
            if (!whole.Contains(control.rect))
                Fail(at, "lies outside the canvas");
            if (!control.section.empty() && !keys.insert(control.section + "/" + control.name).second)
                Fail(at, "named twice in section " + control.section);
            if (!control.section.empty() && !c.ini)
                Fail(at, "has an INI section but the canvas writes no INI file");
        }
        for (const Output& out : c.outputs) {
            const std::string at = where + " output " + out.file;
            if (!folders.count(out.folder))
                Fail(at, "unknown folder \"" + out.folder + "\"");
            // At least five characters means one or more before ".bmp". The length test also has
            // to come before substr, since size() - 4 would wrap around for a shorter name.
            if (out.file.find_first_of("/\\") != std::string::npos || out.file.size() < 5 ||
                out.file.substr(out.file.size() - 4) != ".bmp")
                Fail(at, "a bitmap file name is a plain name ending in .bmp");
            if (!outputNames.insert(out.file).second)
                Fail(at, "written twice");
            if (!whole.Contains(out.rect))
                Fail(at, "its rectangle lies outside the canvas");
        }
        if (c.ini) {
            for (const std::string& file : c.ini->files)
                if (file.find_first_of("/\\") != std::string::npos || file.empty())
                    Fail(where, "an INI file name is a plain name");
            // The window may be smaller than the canvas but not larger, as the background would
            // then not cover it.
            if (c.ini->width > c.width || c.ini->height > c.height || c.ini->width <= 0 || c.ini->height <= 0)
                Fail(where, "the INI window size exceeds the background");
            for (const auto& [key, file] : c.ini->backImages) {
                if (key != "Up" && key != "Over" && key != "Down" && key != "Disable")
                    Fail(where, "unknown background \"" + key + "\"");
                // An explicit capture: clang before 16 cannot capture a structured binding.
                const bool found = std::any_of(c.outputs.begin(), c.outputs.end(), [&, &file = file](const Output& o) {
                    // The bitmap has to be cut from this same canvas and at full size; one that
                    // shows a part, or belongs to another canvas, does not count.
                    return o.file == file && o.rect == whole;
                });
                if (!found)
                    Fail(where, "background " + file + " is not a whole-canvas output");
            }
            if (!c.ini->backImages.count("Up"))
                Fail(where, "an INI file needs BackImage_Up");
        }
    }
}

// Expects a canvas that passed Validate. Pixels outside the listed corners' squares are kept
// without looking at the curve.
bool IsCutAway(const Canvas& canvas, int x, int y)
{
    if (!canvas.corners)
        return false;
    const Box whole{0, 0, canvas.width, canvas.height};
    const int r = canvas.cornerRadius;
    // With a width of 100 and a radius of 8, left covers columns 0 to 7 and right covers 92 to 99.
    const bool left = x < r, right = x >= canvas.width - r, top = y < r, bottom = y >= canvas.height - r;
    const bool inCorner = (top && left && (canvas.corners & kTopLeft)) ||
                          (top && right && (canvas.corners & kTopRight)) ||
                          (bottom && left && (canvas.corners & kBottomLeft)) ||
                          (bottom && right && (canvas.corners & kBottomRight));
    // The half added to each coordinate tests the centre of the pixel, not its top left edge, so
    // that opposite corners come out as mirror images.
    return inCorner && !InsideRoundRect(x + 0.5, y + 0.5, whole, r);
}

} // namespace skingen
