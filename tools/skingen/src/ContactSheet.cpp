/*
 * Draws one PNG that shows the generated skin, first as mock windows and then as a labelled tile
 * for each bitmap. WriteContactSheet places the tiles to learn the height, creates a Sheet of that
 * size, has the window functions paint on it, then draws the tiles and saves. Sheet looks bitmaps
 * up by name, and its drawing calls by name skip a bitmap that was not generated. The window
 * functions share the button tables of Contract.cpp but hold their own piece sizes, so a change of
 * layout there has to be followed here. Later drawing covers earlier drawing, so the order of
 * calls counts.
 */
#include "ContactSheet.h"

#include "Contract.h"

#include "gdi/Region.h"
#include "gdi/Surface.h"
#include "win/Gdi.h"
#include "win/Utf.h"

#include <algorithm>
#include <map>

namespace skingen {

namespace {

using vela::ui::Surface;

// The canvas: a surface for pixels plus a device context on the same surface for text. It keeps
// pointers to the images in the caller's files, so that vector must outlive the Sheet and stay
// unchanged.
class Sheet {
public:
    Sheet(const std::vector<GeneratedFile>& files, int width, int height) : surface_(width, height)
    {
        // The desktop colour. KeyToDesktop paints this same colour, so the two must change
        // together.
        surface_.Fill(ToPixel(Color{12, 14, 18}));
        // Files without an image are left out. The key is the path after its first slash, so
        // "bmp/manage_mid.bmp" is found as "manage_mid.bmp"; without a slash find gives npos, npos
        // + 1 wraps to 0 and the whole path is the key. If two folders hold the same name, the
        // later file wins.
        for (const GeneratedFile& f : files)
            if (!f.image.IsEmpty())
                images_[f.relativePath.substr(f.relativePath.find('/') + 1)] = &f.image;
        dc_ = vela::ui::CreateTargetDC(surface_, POINT{0, 0}, vela::ui::Region(0, 0, width, height));
        if (dc_) {
            // A negative height asks for a character height of 12 pixels rather than a cell
            // height. The layout code counts 7 pixels a character instead of measuring, so another
            // font or size shifts the captions and tile widths.
            font_ = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
            if (font_)
                old_ = SelectObject(dc_, font_);
            // Captions are drawn over finished artwork, so the text background must not be filled.
            SetBkMode(dc_, TRANSPARENT);
        }
    }
    ~Sheet()
    {
        // The old font goes back first, because a font should not be deleted while a device
        // context has it selected. The surface is a member and outlives this body, so the context
        // is released while its target still exists.
        if (dc_) {
            if (old_)
                SelectObject(dc_, old_);
            vela::ui::ReleaseTargetDC(dc_);
        }
        if (font_)
            DeleteObject(font_);
    }

    // Returns null for a name that was not generated; the pointer belongs to the caller's files.
    const Surface* Image(const std::string& name) const
    {
        const auto it = images_.find(name);
        return it == images_.end() ? nullptr : it->second;
    }

    void Text(int x, int y, const std::string& text, Color color)
    {
        // Without a device context the sheet is still drawn, only with no text.
        if (!dc_)
            return;
        SetTextColor(dc_, RGB(color.r, color.g, color.b));
        // The text is UTF-8, and TextOutW wants the length in wide characters, so the length is
        // taken after the conversion.
        const std::wstring wide = Utf8ToWide(text);
        TextOutW(dc_, x, y, wide.c_str(), int(wide.size()));
    }

    void Blit(const Surface& image, const Box& source, int x, int y)
    {
        // The source box is copied at its own size; x and y are where its top left corner lands.
        surface_.CopyFrom(image, RECT{source.left, source.top, source.right, source.bottom}, x, y);
    }
    void Blit(const std::string& name, const Box& source, int x, int y)
    {
        if (const Surface* image = Image(name))
            Blit(*image, source, x, y);
    }
    void BlitWhole(const std::string& name, int x, int y)
    {
        if (const Surface* image = Image(name))
            Blit(*image, Box{0, 0, image->Width(), image->Height()}, x, y);
    }
    // Stretches the source rectangle over the destination, nearest pixel, as StretchBlt does.
    void Stretch(const std::string& name, const Box& source, const Box& dest)
    {
        const Surface* image = Image(name);
        // An empty destination has nothing to draw, and an empty source has no pixel to take.
        if (!image || source.Empty() || dest.Empty())
            return;
        for (int y = dest.top; y < dest.bottom; ++y)
            for (int x = dest.left; x < dest.right; ++x) {
                // Multiplying before dividing keeps the integer ratio exact enough. A source one
                // pixel high stretched over 427 rows gives sy = source.top for offsets 0 to 426,
                // so one row fills the whole height.
                const int sx = source.left + (x - dest.left) * source.Width() / dest.Width();
                const int sy = source.top + (y - dest.top) * source.Height() / dest.Height();
                surface_.Set(x, y, image->Get(sx, sy));
            }
    }
    void Zoomed(const Surface& image, int x, int y, int factor)
    {
        // Each source pixel becomes a square of factor by factor: at factor 3, pixel (2, 1) covers
        // x + 6 to x + 9 and y + 3 to y + 6.
        for (int sy = 0; sy < image.Height(); ++sy)
            for (int sx = 0; sx < image.Width(); ++sx)
                surface_.FillRect(RECT{x + sx * factor, y + sy * factor, x + (sx + 1) * factor, y + (sy + 1) * factor},
                                  image.At(sx, sy));
    }
    // Where a window region cuts the key colour away the desktop shows through.
    void KeyToDesktop(const Box& area)
    {
        // Contains is tested before At, so an area that reaches past the sheet touches no pixel
        // outside it. The match is exact: a pixel blended with the key colour stays as it is.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (surface_.Contains(x, y) && FromPixel(surface_.At(x, y)) == kKeyColor)
                    surface_.At(x, y) = ToPixel(Color{12, 14, 18});
    }

    // Lets a Painter or a pixel loop draw on the same surface that the text and blits use.
    Surface& Target() { return surface_; }

private:
    Surface surface_;
    // Borrowed pointers, not copies; the Sheet frees none of them.
    std::map<std::string, const Surface*> images_;
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    // What the context had selected before font_; null while no font has been selected.
    HGDIOBJ old_ = nullptr;
};

const Color kLabel{150, 160, 175};
const Color kCaption{255, 255, 255};
const Color kLoginText{179, 179, 179};

// The main working dialog as its paint handler and layout put it together, with page 0 of the
// right column, the docked device tree and a 2 x 2 grid.
void MainDialog(Sheet& s, int ox, int oy)
{
    // The right and lower pieces start one pixel after the left and upper ones end. Pixel column
    // 759 and row 650 are the seams, which gives 759 + 1 + 264 = 1024 and 650 + 1 + 117 = 768.
    const int X = 760, Y = 651;
    s.Stretch("manage_left_up.bmp", {0, 0, 759, 650}, {ox, oy, ox + 759, oy + 650});
    s.Stretch("manage_left_down.bmp", {0, 0, 759, 117}, {ox, oy + Y, ox + 759, oy + Y + 117});
    s.Stretch("manage_right_up.bmp", {0, 0, 264, 650}, {ox + X, oy, ox + X + 264, oy + 650});
    s.Stretch("manage_right_down.bmp", {0, 0, 264, 117}, {ox + X, oy + Y, ox + X + 264, oy + Y + 117});
    // The five mid pieces fill the seams. At this window size a seam is one pixel wide, so they
    // are drawn at their own size.
    s.Stretch("manage_mid_left.bmp", {0, 0, 759, 1}, {ox, oy + 650, ox + 759, oy + Y});
    s.Stretch("manage_mid_right.bmp", {0, 0, 264, 1}, {ox + X, oy + 650, ox + X + 264, oy + Y});
    s.Stretch("manage_mid_up.bmp", {0, 0, 1, 650}, {ox + 759, oy, ox + X, oy + 650});
    s.Stretch("manage_mid_down.bmp", {0, 0, 1, 117}, {ox + 759, oy + Y, ox + X, oy + Y + 117});
    s.Stretch("manage_mid.bmp", {0, 0, 1, 1}, {ox + 759, oy + 650, ox + X, oy + Y});

    // The grid: four panes with the border colour of the colour file around the selected one.
    Painter p(s.Target());
    // The grid is 813 x 649, the same left edge and width that ManageButtons uses to centre the
    // bottom buttons.
    const Box grid{ox + 14, oy + 39, ox + 14 + 813, oy + 39 + 649};
    p.Fill(grid, Color{27, 27, 27});
    for (int i = 0; i < 4; ++i) {
        // Halving drops the remainder: panes are 406 x 324, and one column at the right and one
        // row at the bottom keep the fill colour.
        const int w = grid.Width() / 2, h = grid.Height() / 2;
        const Box pane{grid.left + (i % 2) * w, grid.top + (i / 2) * h, grid.left + (i % 2 + 1) * w,
                       grid.top + (i / 2 + 1) * h};
        // Pane 0, at the top left, stands for the selected one.
        p.Frame(pane, i == 0 ? Color{21, 167, 252} : Color{60, 60, 60});
    }

    const char* captions[] = {"ChannelList", "PTZControl", "MonitorProject", "Setting", "UserDefined", "DevRunning"};
    // An empty place marks a button that has images but no position in this layout, such as 4993,
    // so it is passed over.
    for (const contract::TableButton& b : contract::ManageButtons()) {
        if (b.place.Empty())
            continue;
        // The 4-pane split button is pressed, as HighlightSplitButton leaves it.
        const int image = b.id == 4997 ? 1 : 0;
        // Slot 0 is the normal image and slot 1 the pressed one, in the order Kind builds them.
        s.Blit(b.images[image], b.source, ox + b.place.left, oy + b.place.top);
        std::string caption;
        // The id gives the index: 5273 takes captions[0] and 5278 takes captions[5]. The array
        // must keep the order of the ids.
        if (b.id >= 5273 && b.id <= 5278)
            caption = captions[b.id - 5273];
        const char* bottom[] = {"AlarmConfig", "Playback", "ElectricMap", "DevState", "TvWall"};
        if (b.id >= 4988 && b.id <= 4992)
            caption = bottom[b.id - 4988];
        // Centred with an estimate of 7 x 14 pixels a character. "Playback" counts as 56 pixels,
        // so on its 108-pixel button it starts 26 pixels in.
        if (!caption.empty())
            s.Text(ox + b.place.left + (b.place.Width() - int(caption.size()) * 7) / 2,
                   oy + b.place.top + (b.place.Height() - 14) / 2, caption, kCaption);
    }
    s.Text(ox + 870, oy + 738, "2024-05-01 12:00:00", Color{5, 212, 230});
    s.Text(ox + 584, oy + 700, "CPU:", kCaption);
    s.Text(ox + 690, oy + 700, "NET:", kCaption);
    // Nine bars 5 pixels wide, one every 8 pixels; the first five are drawn lit.
    for (int i = 0; i < 9; ++i)
        p.Fill(Box{ox + 719 + 8 * i, oy + 700, ox + 724 + 8 * i, oy + 711},
               i < 5 ? Color{5, 212, 230} : Color{126, 126, 126});

    // The docked device tree at (w - 182, 70), 500 high on a 768-pixel screen.
    const int tx = ox + 1024 - 182, ty = oy + 70, h = 500;
    // Head, middle and foot meet without a gap: 34 rows, then 427 stretched ones up to row 461,
    // then 39, for 500 in all.
    s.Stretch("DeviceTree_head.bmp", {0, 0, 167, 34}, {tx, ty, tx + 167, ty + 34});
    s.Stretch("DeviceTree_mid.bmp", {0, 0, 167, 1}, {tx, ty + 34, tx + 167, ty + h - 39});
    s.Stretch("DeviceTree_bg.bmp", {0, 0, 167, 39}, {tx, ty + h - 39, tx + 167, ty + h});
    // The list area lies over the middle strip and leaves one pixel of it visible at either side
    // as a border.
    p.Fill(Box{tx + 1, ty + 34, tx + 166, ty + h - 39}, Color{37, 37, 40});
    const char* tree[] = {"Demo site", "  Lobby", "    Camera 1", "    Camera 2", "  Car park", "    Gate"};
    for (int i = 0; i < 6; ++i)
        s.Text(tx + 8, ty + 40 + 18 * i, tree[i], Color{220, 220, 220});
    // The table also holds the floating panel's buttons; the ids pick those of the docked one.
    // Button 1228 is shown pressed.
    for (const contract::TableButton& b : contract::DeviceTreeButtons()) {
        if (b.id == 1228 || b.id == 145 || b.id == 1245) {
            s.Blit(b.images[b.id == 1228 ? 1 : 0], b.source, tx + b.place.left, ty + b.place.top);
        } else if (b.id == 1096 || b.id == 1097) {
            // The table's top for the search buttons does not fit this height, so only its left
            // edge is used. Row 476 is 15 below the top of the foot piece, the same 15 at which
            // their source boxes start.
            const int row = ty + h - 24; // docked search row: h + 476 of a 500 + h panel
            s.Blit(b.images[0], b.source, tx + b.place.left, row);
        }
    }
    // This must come before the loop below, which finds the cut corners by the desktop colour in
    // the top ten rows.
    s.KeyToDesktop(Box{tx, ty, tx + 167, ty + h});
    // The corners the tree's region cuts show the column behind it.
    for (int y = ty; y < ty + 10; ++y)
        for (int x = tx; x < tx + 167; ++x)
            if (FromPixel(s.Target().Get(x, y)) == Color{12, 14, 18})
                s.Target().Set(x, y, s.Image("manage_right_up.bmp")->Get(x - ox - X, y - oy));
}

// Draws the login window cut off at the given height, so the short and the expanded form come from
// one bitmap and one list of labels.
void Login(Sheet& s, int ox, int oy, int height)
{
    const Surface* up = s.Image("Login_up.bmp");
    if (!up)
        return;
    s.Blit(*up, Box{0, 0, 356, height}, ox, oy);
    // The key colour is replaced before any text is drawn, so the text lies on the finished
    // background.
    s.KeyToDesktop(Box{ox, oy, ox + 356, oy + height});
    const std::pair<const char*, Box> labels[] = {
        {"ServerIP:", {14, 88, 96, 103}},       {"UserName:", {14, 116, 96, 131}},
        {"Password:", {14, 144, 96, 159}},      {"SavePassword", {118, 171, 216, 185}},
        {"AutoLogin", {241, 171, 342, 185}},    {"MonitorState:", {14, 245, 220, 260}},
        {"User state", {33, 272, 120, 286}},    {"Server state", {143, 272, 230, 286}},
        {"None", {253, 272, 342, 286}},
    };
    // A label is drawn only if it fits whole: "MonitorState:" ends at row 260 and appears from a
    // height of 260 on. The sample values and button captions below are drawn at either height.
    for (const auto& [text, box] : labels)
        if (box.bottom <= height)
            s.Text(ox + box.left, oy + box.top, text, kLoginText);
    s.Text(ox + 104, oy + 89, "192.168.1.10", Color{220, 220, 220});
    s.Text(ox + 104, oy + 117, "admin", Color{220, 220, 220});
    s.Text(ox + 104, oy + 145, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", Color{220, 220, 220});
    s.Text(ox + 214, oy + 201, "Ok", kLoginText);
    s.Text(ox + 286, oy + 201, "Cancel", kLoginText);
}

void FloatingTree(Sheet& s, int ox, int oy)
{
    // The floating window is 182 x 509: the borders add 9 + 6 to the 167-pixel body, and the rows
    // split into 32 of head, 464 of sides and 13 of bottom.
    const int h = 509;
    s.BlitWhole("DeviceTree_head1.bmp", ox, oy);
    s.Stretch("DeviceTree_mid.bmp", {0, 0, 167, 1}, {ox + 9, oy + 32, ox + 176, oy + 496});
    // The foot covers rows 457 to 496 of the middle strip, so it has to be drawn after it.
    s.Stretch("DeviceTree_bg.bmp", {0, 0, 167, 39}, {ox + 9, oy + h - 52, ox + 176, oy + h - 13});
    s.BlitWhole("DeviceTree_bottom.bmp", ox, oy + h - 13);
    s.BlitWhole("DeviceTree_left.bmp", ox, oy + 32);
    s.BlitWhole("DeviceTree_right.bmp", ox + 176, oy + 32);
    // 32 + 425 = 457, so the list area stops where the foot begins.
    Painter(s.Target()).Fill(Box{ox + 10, oy + 32, ox + 175, oy + 32 + 425}, Color{37, 37, 40});
    for (const contract::TableButton& b : contract::DeviceTreeButtons()) {
        // Button 5013 is shown pressed; of the search buttons, 1097 is shown in its mouse-over
        // image. Their source and place lack the left border, hence the extra 9 pixels.
        if (b.id == 5013 || b.id == 5014 || b.id == 5015 || b.id == 1095)
            s.Blit(b.images[b.id == 5013 ? 1 : 0], b.source, ox + b.place.left, oy + b.place.top);
        else if (b.id == 1096 || b.id == 1097)
            s.Blit(b.images[b.id == 1097 ? 2 : 0], b.source, ox + 9 + b.place.left, oy + 475);
    }
    s.Text(ox + 7, oy + 6, "DeviceList", kCaption);
    s.KeyToDesktop(Box{ox, oy, ox + 182, oy + h});
}

void Splash(Sheet& s, int ox, int oy)
{
    s.BlitWhole("LoginWait_E.bmp", ox, oy);
    const Surface* left = s.Image("Progress_Left.bmp");
    const Surface* right = s.Image("Progress_Right.bmp");
    // Both caps are needed, because their widths decide where the middle part starts and ends.
    if (left && right) {
        // The bar is 240 pixels long. The caps keep their own size at its two ends and the middle
        // is stretched over the rest.
        const int x0 = ox + 40, y0 = oy + 232, end = ox + 40 + 240;
        s.BlitWhole("Progress_Left.bmp", x0, y0);
        s.Stretch("Progress_Mid.bmp", {0, 0, 1, 12}, {x0 + left->Width(), y0, end - right->Width(), y0 + 12});
        s.BlitWhole("Progress_Right.bmp", end - right->Width(), y0);
    }
    s.Text(ox + 40, oy + 208, "Loading the skin...", kLoginText);
}

} // namespace

// Returns false and sets error when the PNG cannot be written; error is left alone otherwise.
bool WriteContactSheet(const std::vector<GeneratedFile>& files, const std::string& pngPath, std::string& error)
{
    // Wide enough that the sheet stays within the largest picture a PNG reader here takes.
    const int width = 2400;
    // Lay the tiles out first to know the height.
    struct Tile {
        // Points into the caller's files; x and y are the top left of the label, with the bitmap
        // 18 rows lower.
        const GeneratedFile* file;
        int x, y, zoom;
    };
    std::vector<Tile> tiles;
    // The tiles start below the mock windows, whose largest, the main dialog, ends at row 28 + 768
    // = 796, and below the heading at 938.
    int x = 16, y = 960, rowHeight = 0;
    for (const GeneratedFile& f : files) {
        if (f.image.IsEmpty())
            continue;
        // The longer side decides: 70 x 44 is also shown at 3x, 71 x 10 is not.
        const int zoom = std::max(f.image.Width(), f.image.Height()) <= 70 ? 3 : 1;
        // Ten more characters leave room for two spaces and the size, as in "  759x650", which is
        // nine.
        const int labelWidth = int(f.relativePath.size() + 10) * 7;
        // A zoomed tile holds the bitmap, an 8-pixel gap and the enlarged copy: 40 pixels wide
        // gives 40 + 8 + 120 = 168. A longer label widens the tile, so neighbouring labels do not
        // collide.
        const int w = std::max(f.image.Width() * (zoom == 1 ? 1 : 1 + zoom) + (zoom == 1 ? 0 : 8), labelWidth);
        const int h = f.image.Height() * zoom + 20;
        // Starts a new row when the tile would cross the 16-pixel right margin. The step down uses
        // the tallest tile of the row just closed.
        if (x + w > width - 16) {
            x = 16;
            y += rowHeight + 14;
            rowHeight = 0;
        }
        tiles.push_back({&f, x, y, zoom});
        x += w + 16;
        rowHeight = std::max(rowHeight, h);
    }
    // rowHeight still belongs to the last row, which no wrap has added to y.
    const int height = y + rowHeight + 16;

    // The surface gets its size here, which is why the tiles had to be placed first.
    Sheet s(files, width, height);
    s.Text(16, 10, "Main working dialog, 1024 x 768", kLabel);
    MainDialog(s, 16, 28);
    s.Text(1070, 10, "Login", kLabel);
    Login(s, 1070, 28, contract::kLoginHeight);
    s.Text(1070, 276, "Login, expanded", kLabel);
    Login(s, 1070, 294, contract::kLoginExpandedHeight);
    s.Text(1450, 10, "Device tree, floating", kLabel);
    FloatingTree(s, 1450, 28);
    s.Text(1070, 620, "Splash", kLabel);
    Splash(s, 1070, 638);
    s.Text(16, 938, "Every generated bitmap (small ones also at 3x); magenta is cut away by the window region", kLabel);
    for (const Tile& t : tiles) {
        const std::string name = t.file->relativePath + "  " + std::to_string(t.file->image.Width()) + "x" +
                                 std::to_string(t.file->image.Height());
        s.Text(t.x, t.y, name, kLabel);
        s.Blit(t.file->image, Box{0, 0, t.file->image.Width(), t.file->image.Height()}, t.x, t.y + 18);
        // The offset of 8 is the gap counted in the tile width above; the two must stay equal.
        if (t.zoom > 1)
            s.Zoomed(t.file->image, t.x + t.file->image.Width() + 8, t.y + 18, t.zoom);
    }
    if (!vela::ui::WritePng(s.Target(), pngPath)) {
        error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

} // namespace skingen
