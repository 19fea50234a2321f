/*
 * Paints the canvases of a skin description and cuts them into bitmaps, with INI texts that give
 * the same controls' positions. GenerateFiles takes each canvas in turn, has RenderCanvas paint it
 * whole once per state its outputs ask for, and copies each output's rectangle from that picture.
 * RenderCanvas paints from back to front, so the order matters: background, decor, controls,
 * border, then the key colour over the cut corners. Pictures and INI lines come from one list of
 * controls, so moving a control moves both.
 */
#include "Render.h"

#include "Glyphs.h"

#include <algorithm>
#include <sstream>

namespace skingen {

namespace {

struct Look {
    Color fill;
    Color edge;
    Color glyph;
    bool drawFill = true;
};

const Color kWhite{255, 255, 255};

// Picks the branch for the control's style, then the colours for the state, then paints fill, edge
// and glyph in that order so that later parts cover earlier ones. A style without a branch paints
// nothing.
void DrawControl(Painter& p, const Theme& t, const Control& c, State s)
{
    // Only the picture uses the inset box; IniText writes the full rect.
    const Box box = c.rect.Inset(c.inset);
    const double r = t.buttonRadius;
    const Color accent = t.Get("accent");
    const Color dim = t.Get("glyphDim");
    if (c.style == "static")
        return;
    if (c.style == "tab") {
        // A group tab: pressed, it stays dark with an accent bar, so that a caption drawn in
        // the accent colour still reads.
        Color fill = t.Get("raised");
        if (s == State::Over)
            fill = t.Get("hover");
        else if (s == State::Down)
            fill = t.Get("well");
        else if (s == State::Disabled)
            fill = Mix(t.Get("panel"), t.Get("raised"), 0.4);
        p.FillRoundRect(box, r, fill);
        p.StrokeRoundRect(box, r, 1, s == State::Down ? accent : t.Get("edgeLight"));
        // Two rows high and inside the one-pixel edge: a box from (0,0) to (100,24) gets its bar
        // on x 2 to 97 and rows 21 and 22, leaving row 23 to the edge.
        if (s == State::Down)
            p.Fill(Box{box.left + 2, box.bottom - 3, box.right - 2, box.bottom - 1}, accent);
        return;
    }
    if (c.style == "button") {
        Look look{t.Get("raised"), t.Get("edgeLight"), t.Get("glyph")};
        if (s == State::Over)
            look = {t.Get("hover"), accent, t.Get("glyphHover")};
        else if (s == State::Down)
            look = {t.Get("accentDown"), accent, kWhite};
        else if (s == State::Disabled)
            look = {Mix(t.Get("panel"), t.Get("raised"), 0.4), Mix(t.Get("panel"), t.Get("edgeLight"), 0.4), dim};
        p.FillRoundRect(box, r, look.fill);
        p.StrokeRoundRect(box, r, 1, look.edge);
        // The light line lies just under the top edge and leaves out the rounded ends: with radius
        // 3, a box from x 10 to 50 gets it from 13 to 47.
        if (s == State::Normal)
            p.HLine(box.left + int(r), box.right - int(r), box.top + 1, Mix(look.fill, t.Get("edgeLight"), 0.45));
        if (!c.glyph.empty())
            DrawGlyph(p, c.glyph, box, look.glyph, look.fill);
        return;
    }
    // Normal and disabled paint no fill, so the decor under the control stays visible.
    if (c.style == "flat" || c.style == "flatDanger") {
        Color glyph = t.Get("glyph");
        if (s == State::Over) {
            p.FillRoundRect(box, r, c.style == "flatDanger" ? t.Get("danger") : t.Get("hover"));
            glyph = t.Get("glyphHover");
        } else if (s == State::Down) {
            p.FillRoundRect(box, r, c.style == "flatDanger" ? Mix(t.Get("danger"), Color{0, 0, 0}, 0.25)
                                                             : t.Get("accentDown"));
            glyph = kWhite;
        } else if (s == State::Disabled) {
            glyph = dim;
        }
        if (!c.glyph.empty())
            DrawGlyph(p, c.glyph, box, glyph, t.Get("panel"));
        return;
    }
    if (c.style == "tick") {
        Look look{t.Get("field"), t.Get("fieldEdge"), kWhite};
        if (s == State::Over)
            look.edge = accent;
        else if (s == State::Down)
            look = {t.Get("accent"), t.Get("accent"), kWhite};
        else if (s == State::Disabled)
            look = {Mix(t.Get("panel"), t.Get("field"), 0.5), Mix(t.Get("panel"), t.Get("fieldEdge"), 0.5), dim};
        p.FillRoundRect(box, 2, look.fill);
        p.StrokeRoundRect(box, 2, 1, look.edge);
        // Down is the ticked state, and the tick mark is the only glyph of this style; c.glyph is
        // not read here.
        if (s == State::Down)
            DrawGlyph(p, "check", box, kWhite, kWhite);
        return;
    }
    if (c.style == "combo") {
        Look look{t.Get("field"), t.Get("fieldEdge"), t.Get("glyph")};
        if (s == State::Over)
            look.edge = accent;
        else if (s == State::Down)
            look = {t.Get("field"), accent, kWhite};
        else if (s == State::Disabled)
            look = {Mix(t.Get("panel"), t.Get("field"), 0.5), Mix(t.Get("panel"), t.Get("fieldEdge"), 0.5), dim};
        p.FillRoundRect(box, r, look.fill);
        // The list button: the 14 pixels on the right that the face text leaves free.
        const Box button{box.right - 14, box.top, box.right, box.bottom};
        // The shape test runs against the whole box, not the button, so the fill follows the
        // combo's rounded right corners and stays straight at the divider.
        if (s == State::Down)
            p.FillShape(button, [&](double x, double y) { return InsideRoundRect(x, y, box, r); }, t.Get("accentDown"));
        p.StrokeRoundRect(box, r, 1, look.edge);
        p.VLine(button.left, box.top + 3, box.bottom - 3, look.edge);
        DrawGlyph(p, c.glyph.empty() ? "arrowDown" : c.glyph, Box{button.left + 1, box.top, box.right, box.bottom},
                  look.glyph, look.fill);
    }
}

// Colours are given as names to look up in the theme; a type not listed here draws nothing.
void DrawDecor(Painter& p, const Theme& t, const Decor& d)
{
    if (d.type == "fill") {
        p.Fill(d.rect, t.Get(d.fill.empty() ? d.color : d.fill));
    } else if (d.type == "panel") {
        if (!d.fill.empty())
            p.FillRoundRect(d.rect, d.radius, t.Get(d.fill));
        if (!d.edge.empty())
            p.StrokeRoundRect(d.rect, d.radius, t.edgeWidth, t.Get(d.edge));
    } else if (d.type == "field") {
        p.FillRoundRect(d.rect, t.buttonRadius, t.Get("field"));
        p.StrokeRoundRect(d.rect, t.buttonRadius, 1, t.Get("fieldEdge"));
    } else if (d.type == "glyph") {
        DrawGlyph(p, d.glyph, d.rect, t.Get(d.color.empty() ? "glyph" : d.color),
                  t.Get(d.fill.empty() ? "edgeDark" : d.fill));
    }
}

// Tells whether a point lies in the canvas outline after it is shrunk by inset on every side.
// Corners without their flag stay square.
bool InsideOutline(const Canvas& c, double x, double y, double inset)
{
    const double r = c.cornerRadius;
    if (x < inset || y < inset || x >= c.width - inset || y >= c.height - inset)
        return false;
    const bool left = x < r, right = x >= c.width - r, top = y < r, bottom = y >= c.height - r;
    const bool rounded = (top && left && (c.corners & kTopLeft)) || (top && right && (c.corners & kTopRight)) ||
                         (bottom && left && (c.corners & kBottomLeft)) ||
                         (bottom && right && (c.corners & kBottomRight));
    if (!rounded)
        return true;
    const double ri = r - inset;
    // In a corner square both clamps give the centre of the corner circle. With radius 8, (2.5,
    // 2.5) has centre (8, 8) and squared distance 60.5: inside for inset 0 (64), outside for inset
    // 1 (49), so it belongs to a border one pixel wide. std::clamp needs the radius to be at most
    // half the width and height.
    const double cx = std::clamp(x, r, c.width - r);
    const double cy = std::clamp(y, r, c.height - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= ri * ri;
}

std::string ColorText(Color c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Right and bottom are edges, not width and height: a 100 by 24 box at (10, 20) gives
// 10,20,110,44.
std::string RectText(const Box& b)
{
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

} // namespace

vela::ui::Surface RenderCanvas(const Description& d, const Canvas& canvas, State state)
{
    vela::ui::Surface surface(canvas.width, canvas.height);
    Painter p(surface);
    p.Fill(Box{0, 0, canvas.width, canvas.height}, d.theme.Get(canvas.background));
    for (const Decor& decor : canvas.decor)
        DrawDecor(p, d.theme, decor);
    // Plain gives the canvas with its decor but without controls.
    if (state != State::Plain)
        for (const Control& control : canvas.controls)
            DrawControl(p, d.theme, control, state);
    // The border is the ring between the outline and the outline shrunk by edgeWidth, so it
    // follows the rounded corners and covers whatever reaches the rim.
    if (!canvas.border.empty()) {
        const double w = d.theme.edgeWidth;
        p.FillShape(Box{0, 0, canvas.width, canvas.height},
                    [&](double x, double y) { return InsideOutline(canvas, x, y, 0) && !InsideOutline(canvas, x, y, w); },
                    d.theme.Get(canvas.border));
    }
    // Has to come last: anything painted after it would spoil the exact key colour in the corners.
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (IsCutAway(canvas, x, y))
                surface.At(x, y) = ToPixel(kKeyColor);
    return surface;
}

// Needs canvas.ini to be set; GenerateFiles checks it before calling.
std::string IniText(const Canvas& canvas)
{
    std::ostringstream out;
    out << "; Generated by skingen from its skin description; edit the description, not this file.\n";
    out << "[MainSettings]\n";
    for (const char* key : {"Up", "Over", "Down", "Disable"}) {
        const auto it = canvas.ini->backImages.find(key);
        if (it != canvas.ini->backImages.end())
            out << "BackImage_" << key << "=" << it->second << "\n";
    }
    out << "MainWindow_Size=" << canvas.ini->width << "," << canvas.ini->height << "\n";
    out << "IsUseMask=" << (canvas.corners ? 1 : 0) << "\n";
    out << "IsFullScreen=0\n";
    // A vector keeps the order and the search keeps out duplicates; sections that exist only in
    // the extra keys follow those of the controls.
    std::vector<std::string> sections;
    for (const Control& c : canvas.controls)
        if (!c.section.empty() && std::find(sections.begin(), sections.end(), c.section) == sections.end())
            sections.push_back(c.section);
    for (const auto& [section, keys] : canvas.ini->keys)
        if (std::find(sections.begin(), sections.end(), section) == sections.end())
            sections.push_back(section);
    for (const std::string& section : sections) {
        out << "\n[" << section << "]\n";
        // Scanning all controls for each section gathers those that are apart in the description
        // under one header.
        for (const Control& c : canvas.controls) {
            if (c.section != section)
                continue;
            out << c.name << "_IsVisible=" << c.visible << "\n";
            out << c.name << "_Position=" << RectText(c.rect) << "\n";
            if (!c.tip.empty())
                out << c.name << "_TipText=" << c.tip << "\n";
            if (c.textColor)
                out << c.name << "_TextColor=" << ColorText(*c.textColor) << "\n";
            if (c.backColor)
                out << c.name << "_BackColor=" << ColorText(*c.backColor) << "\n";
        }
        if (const auto keys = canvas.ini->keys.find(section); keys != canvas.ini->keys.end())
            for (const auto& [key, value] : keys->second)
                out << key << "=" << value << "\n";
    }
    return out.str();
}

std::vector<GeneratedFile> GenerateFiles(const Description& d)
{
    std::vector<GeneratedFile> files;
    for (const Canvas& canvas : d.canvases) {
        // Holds one picture per state for this canvas only, so outputs sharing a state do not
        // paint it again.
        std::map<State, vela::ui::Surface> rendered;
        for (const Output& out : canvas.outputs) {
            auto it = rendered.find(out.state);
            if (it == rendered.end())
                it = rendered.emplace(out.state, RenderCanvas(d, canvas, out.state)).first;
            vela::ui::Surface piece(out.rect.Width(), out.rect.Height());
            piece.CopyFrom(it->second, RECT{out.rect.left, out.rect.top, out.rect.right, out.rect.bottom}, 0, 0);
            files.push_back({out.folder + "/" + out.file, canvas.name, std::move(piece), {}});
        }
        // Every listed name gets the same text; the image stays empty.
        if (canvas.ini)
            for (const std::string& name : canvas.ini->files)
                files.push_back({"Interface/" + name, canvas.name, {}, IniText(canvas)});
    }
    return files;
}

} // namespace skingen
