/*
 * Draws and measures text for device contexts and, while a hook is set, reports how much of each
 * drawn line could be seen. Whatever uses a font face here runs under TextLock, and widths add up
 * as 26.6 fixed-point advances rounded to pixels. TextOut and ExtTextOut meet in TextOutImpl,
 * while DrawText first has Layout split its text into lines; both then draw through DrawRun and
 * DrawGlyph. The order within a draw matters: background fill, then a look at the backdrop, then
 * the letters. Reports are gathered under the lock but reach the hook after it is released.
 */
#include "gdi/DrawnText.h"
#include "gdi/Font.h"
#include "gdi/Paint.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <vector>
#include <cstring>
#include <cwchar>

using namespace vela::ui;

namespace {

// Null while nobody listens. Draws test it first, so the costly backdrop reading and ink measuring
// are skipped when no report is wanted.
std::atomic<DrawnTextHook> drawnTextHook{nullptr};

// One line's report, built up under the text lock and passed to the hook by Tell afterwards. It
// owns its text, so it does not depend on the caller's buffer or the layout's lines.
struct ToldLine {
    std::wstring text;
    // Widths in pixels: the whole text's, and the part of it inside the box it may show in.
    int needed = 0, shown = 0;
    // below and shortened are set by DrawText's reports alone. byEdge is true when the program's
    // own rectangle would have kept the full width (or none cut it), so whatever is missing was
    // lost to the DC's drawable box.
    bool below = false, shortened = false, byEdge = false;
    // Filled in for DrawText only; TextOut's reports leave both at 0.
    int inkRows = 0, shownRows = 0;
    COLORREF color = 0, background = 0;
    // Tells a background that was really read from the 0 that stands there when nothing could be
    // read.
    bool backgroundSeen = false;
    RECT box{0, 0, 0, 0};
    bool onWindow = false;
};

// The part of [left, right) inside the box's columns.
int ShownWidth(int left, int right, const RECT& box)
{
    // A text over [10, 50) in a box over [20, 40) gives 40 - 20 = 20; when the two do not meet the
    // difference is negative and becomes 0.
    return std::max(0, std::min<int>(right, box.right) - std::max<int>(left, box.left));
}

// Where a text may show: the DC's clip, or for a paint the window's whole visible area (a text
// is not cut by a paint that updates only part of it), narrowed by the program's own clip.
RECT DrawableBox(const DcObject& d)
{
    // Without a reach there is nothing wider to go by, so the current clip bounds serve.
    if (!d.reach)
        return d.clipBounds;
    RECT box = *d.reach;
    if (d.state.clip) {
        RECT own = d.state.clip->Bounds();
        // The program's clip is kept relative to the DC's origin, the reach in surface
        // coordinates; they can be intersected only after this shift.
        OffsetRect(&own, d.deviceOrigin.x, d.deviceOrigin.y);
        IntersectRect(&box, &box, &own);
    }
    return box;
}

// Call this with the text lock released: the hook is outside code, and if it measured or drew text
// it would wait for a lock its own thread holds.
void Tell(HDC dc, const std::vector<ToldLine>& lines)
{
    // Loaded again rather than passed in, since the hook may have been taken away after the caller
    // looked; the one value read here serves all the lines.
    const DrawnTextHook hook = drawnTextHook.load();
    if (!hook)
        return;
    for (const ToldLine& line : lines)
        hook(DrawnTextLine{dc, line.text, line.needed, line.shown, line.below, line.shortened, line.byEdge,
                           line.inkRows, line.shownRows, line.color, line.background, line.backgroundSeen, line.box,
                           line.onWindow});
}

// A DC with no font selected draws and measures with the default GUI font, so callers need no null
// check.
std::shared_ptr<FontObject> DcFont(const DcObject& d) { return d.state.font ? d.state.font : DefaultGuiFont(); }

// What a text's letters are read against: the colour most of its cell (surface coordinates) has
// inside the DC's clip, looked at before the letters are drawn. Only while someone listens.
struct Backdrop {
    COLORREF color = 0;
    bool seen = false;
};
Backdrop BackdropOf(const DcObject& d, RECT cell, const RECT* clipTo)
{
    // An unseen backdrop is the answer for a DC without a surface and for a monochrome one.
    if (!d.target || d.IsMono())
        return {};
    // Pixels outside the text's clip rectangle get no letters, so they must not count towards its
    // background.
    if (clipTo)
        IntersectRect(&cell, &cell, clipTo);
    std::vector<Pixel> pixels;
    d.clip.ForEachRectIn(cell, [&](const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            const Pixel* row = d.target->Row(y);
            // Alpha is masked off so that pixels of one colour count together whatever their alpha
            // byte holds.
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(row[x] & 0xFFFFFFu);
        }
    });
    // The cell lies wholly outside the clip, or is empty: there is no colour to name.
    if (pixels.empty())
        return {};
    // Sorting puts equal colours side by side, so one pass over the runs finds the commonest.
    // Sorted values 5 5 9 9 9 give runs of 2 and 3, hence 9. On a tie the lower value stays, as a
    // later run must be strictly longer.
    std::sort(pixels.begin(), pixels.end());
    Pixel most = pixels.front();
    std::size_t mostCount = 0;
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t j = i;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        if (j - i > mostCount) {
            mostCount = j - i;
            most = pixels[i];
        }
        i = j;
    }
    return {ColorRefFromPixel(most), true};
}

// Blends one glyph with its baseline pen at (x, y) in surface coordinates. A monochrome target or
// a font that asks for no antialiasing takes whole pixels only, so no pixel mixes the text colour
// with what lay beneath (a colour key stays a colour key around the text).
void DrawGlyph(DcObject& d, const Glyph& g, int x, int y, Pixel color, const RECT* clipTo)
{
    // A glyph such as a space may have no bitmap; the pen still moves on, because DrawRun adds the
    // advance itself.
    if (!g.width || !g.rows || !d.target)
        return;
    // g.left counts rightwards from the pen and g.top upwards from the baseline. With the pen at
    // (10, 20), left 1, top 9 and 9 rows, the bitmap starts at (11, 11) and ends just above row
    // 20.
    RECT box{x + g.left, y - g.top, x + g.left + g.width, y - g.top + g.rows};
    if (clipTo)
        box = RECT{std::max(box.left, clipTo->left), std::max(box.top, clipTo->top), std::min(box.right, clipTo->right),
                   std::min(box.bottom, clipTo->bottom)};
    const bool mono = d.IsMono() || DcFont(d)->logFont.lfQuality == NONANTIALIASED_QUALITY;
    d.clip.ForEachRectIn(box, [&](const RECT& r) {
        for (int py = r.top; py < r.bottom; ++py) {
            // Shifted back by the glyph's left edge so that cov can be indexed with the surface
            // column px itself. Row 0 of the coverage belongs to surface row y - g.top.
            const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(py - (y - g.top)) * g.width - (x + g.left);
            Pixel* row = d.target->Row(py);
            for (int px = r.left; px < r.right; ++px) {
                const std::uint32_t a = cov[px];
                if (!a)
                    continue;
                if (mono) {
                    // At least about half covered takes the full text colour; anything less leaves
                    // the pixel untouched.
                    if (a >= 128)
                        row[px] = color;
                    continue;
                }
                if (a == 255) {
                    row[px] = color;
                    continue;
                }
                const Pixel dst = row[px];
                // The result is opaque whatever alpha the pixel beneath had.
                Pixel out = 0xFF000000u;
                for (int c = 0; c < 24; c += 8) {
                    const std::uint32_t s = (color >> c) & 0xFF, t = (dst >> c) & 0xFF;
                    // Adding 127 before dividing by 255 rounds to the nearest value. White on
                    // black at coverage 128 gives (255 * 128 + 127) / 255 = 128. The loop handles
                    // the low three bytes, one colour channel each.
                    out |= ((s * a + t * (255 - a) + 127) / 255) << c;
                }
                row[px] = out;
            }
        }
    });
}

struct Run {
    std::wstring_view text;
    const INT* dx = nullptr;
};

// Fractions are summed first and rounded once. Three glyphs of 6.5 pixels (416 units each) make
// 1248 units, which is 20 pixels, where rounding each would give 21. extra is whole pixels and is
// added for every character, the last one too. DrawRun rounds its pen the same way; keep the two
// alike, or backgrounds and alignment drift from the letters.
int RunWidth(FontFace& face, std::wstring_view text, int extra)
{
    int width = 0;
    for (wchar_t c : text)
        width += face.Advance(static_cast<char32_t>(c));
    return ((width + 32) >> 6) + extra * static_cast<int>(text.size());
}

// The surface box a drawn run's letters cover: its advance across, the rows of its glyphs down.
// Empty for a run without ink.
RECT InkBox(FontFace& face, std::wstring_view text, int x, int width, int baseline)
{
    // The seeds are crossed on purpose: if no glyph has rows, top stays above bottom and the empty
    // rectangle is returned.
    int top = INT_MAX, bottom = INT_MIN;
    for (wchar_t c : text) {
        const Glyph& g = face.GlyphFor(static_cast<char32_t>(c));
        if (g.rows > 0) {
            top = std::min(top, baseline - g.top);
            bottom = std::max(bottom, baseline - g.top + g.rows);
        }
    }
    return top < bottom && width > 0 ? RECT{x, top, x + width, bottom} : RECT{0, 0, 0, 0};
}

// Draws a run with its pen at (x, baseline) in surface coordinates; returns the advance.
int DrawRun(DcObject& d, FontFace& face, std::wstring_view text, int x, int baseline, const INT* dx,
            const RECT* clipTo, int underlineIndex = -1)
{
    const Pixel color = DcPixel(d, d.state.textColor);
    int pen = 0; // 26.6
    const int start = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = face.GlyphFor(static_cast<char32_t>(text[i]));
        // Only the glyph's place is rounded; the pen keeps its fraction, so rounding errors do not
        // pile up along the run.
        const int gx = x + ((pen + 32) >> 6);
        DrawGlyph(d, g, gx, baseline, color, clipTo);
        // A caller's dx takes the place of both the glyph's advance and the DC's extra spacing. It
        // is in whole pixels, hence the shift to 26.6.
        const int advance = dx ? (dx[i] << 6) : g.advance + (d.state.charExtra << 6);
        // The character marked by an '&' prefix gets a line under its own advance only, unlike the
        // font's underline below, which spans the run.
        if (static_cast<int>(i) == underlineIndex) {
            const FontMetrics& m = face.Metrics();
            RECT line{gx, baseline + m.underlinePosition, gx + (advance >> 6), baseline + m.underlinePosition + m.underlineThickness};
            if (clipTo)
                line = RECT{std::max(line.left, clipTo->left), std::max(line.top, clipTo->top),
                            std::min(line.right, clipTo->right), std::min(line.bottom, clipTo->bottom)};
            FillSolid(d, line, color);
        }
        pen += advance;
    }
    const int width = (pen + 32) >> 6;
    const FontMetrics& m = face.Metrics();
    // Drawn once over the whole run after its glyphs, so the line has no gaps where dx or extra
    // spacing pushes letters apart.
    auto decorate = [&](int top, int thickness) {
        RECT line{start, top, start + width, top + thickness};
        if (clipTo)
            line = RECT{std::max(line.left, clipTo->left), std::max(line.top, clipTo->top),
                        std::min(line.right, clipTo->right), std::min(line.bottom, clipTo->bottom)};
        FillSolid(d, line, color);
    };
    if (face.Underline())
        decorate(baseline + m.underlinePosition, m.underlineThickness);
    // A third of the ascent above the baseline: with an ascent of 12 the line starts 4 rows up.
    if (face.StrikeOut())
        decorate(baseline - m.ascent / 3, m.underlineThickness);
    return width;
}

// Shared body of TextOut and ExtTextOut. It works out the width, then the top left corner from the
// alignment, then fills, draws and reports. Positions are logical until d->X, d->Y or ToSurface
// turn them into surface coordinates.
BOOL TextOutImpl(HDC dc, int x, int y, UINT options, const RECT* rect, std::wstring_view text, const INT* dx)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    // A unique_lock rather than a lock_guard, because it has to be let go before the hook is
    // called.
    std::unique_lock lock(TextLock());
    auto font = DcFont(*d);
    FontFace& face = FaceOf(*font);
    const FontMetrics& m = face.Metrics();
    int width = 0;
    // dx decides the width as it decides the pen steps in DrawRun; it must hold one entry per
    // character.
    if (dx)
        for (std::size_t i = 0; i < text.size(); ++i)
            width += dx[i];
    else
        width = RunWidth(face, text, d->state.charExtra);

    const UINT align = d->state.textAlign;
    // With TA_UPDATECP the x and y passed in are ignored and the DC's current position is used
    // instead.
    if (align & TA_UPDATECP) {
        x = d->state.position.x;
        y = d->state.position.y;
    }
    int left = x;
    // The whole mask is compared because TA_CENTER (6) contains the bit of TA_RIGHT (2); a plain
    // bit test would take right-aligned text for centred. The order of the two tests matters for
    // the same reason, and likewise below for TA_BASELINE (24) and TA_BOTTOM (8).
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - m.ascent;
    else if (align & TA_BOTTOM)
        top = y - m.height;
    // Right-aligned text moves the position to its left edge, so that the next one ends where this
    // one begins; otherwise it moves to the right edge.
    if (align & TA_UPDATECP)
        d->state.position.x = (align & TA_RIGHT) && !((align & TA_CENTER) == TA_CENTER) ? left : left + width;

    RECT clipRect{};
    const RECT* clipTo = nullptr;
    if (rect) {
        RECT r = d->ToSurface(*rect);
        // The edges may arrive swapped, from the caller or the conversion; the fill and the clip
        // below need them in order.
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        // The fill covers the whole rectangle, not just the text's cell, and takes place even when
        // the text is empty.
        if (options & ETO_OPAQUE)
            FillSolid(*d, r, DcPixel(*d, d->state.bkColor));
        if (options & ETO_CLIPPED) {
            clipRect = r;
            clipTo = &clipRect;
        }
    }
    const int sx = d->X(left), sy = d->Y(top);
    // Opaque mode paints the cell behind the letters, unless ETO_OPAQUE has just filled the
    // rectangle in the same colour.
    if (d->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
        RECT cell{sx, sy, sx + width, sy + m.height};
        if (clipTo)
            cell = RECT{std::max(cell.left, clipTo->left), std::max(cell.top, clipTo->top),
                        std::min(cell.right, clipTo->right), std::min(cell.bottom, clipTo->bottom)};
        FillSolid(*d, cell, DcPixel(*d, d->state.bkColor));
    }
    const bool told = drawnTextHook.load() != nullptr;
    // Has to stand after the fills and before DrawRun: earlier it would see what the fills cover,
    // later the letters' own colour would be counted.
    const Backdrop backdrop = told ? BackdropOf(*d, RECT{sx, sy, sx + width, sy + m.height}, clipTo) : Backdrop{};
    DrawRun(*d, face, text, sx, sy + m.ascent, dx, clipTo);
    if (told) {
        const RECT window = DrawableBox(*d);
        RECT box = window;
        if (clipTo)
            IntersectRect(&box, &box, clipTo);
        // A text wholly outside its box is scrolled away, not cut.
        const bool seen = sx < box.right && sx + width > box.left && sy < box.bottom && sy + m.height > box.top;
        // True if there is no clip rectangle or it is wide enough for the text, so that a missing
        // part was cut by the window's edge and not by the caller.
        const bool byEdge = !clipTo || ShownWidth(sx, sx + width, *clipTo) >= width;
        ToldLine line{std::wstring(text), width, ShownWidth(sx, sx + width, box), false, false, byEdge};
        line.color = ColorRefFromPixel(DcPixel(*d, d->state.textColor));
        line.background = backdrop.color;
        line.backgroundSeen = backdrop.seen;
        line.box = InkBox(face, text, sx, width, sy + m.ascent);
        if (clipTo)
            IntersectRect(&line.box, &line.box, clipTo);
        line.onWindow = !d->IsMemory();
        // The report is complete and owns its text, so the lock can go before outside code runs.
        lock.unlock();
        if (seen && !text.empty())
            Tell(dc, {line});
    }
    return TRUE;
}

} // namespace

// Copies the description into a font object; the caller's structure is not needed afterwards. No
// face is looked up here: that happens through FaceOf when text is drawn or measured.
HFONT CreateFontIndirect(const LOGFONTW* logFont)
{
    if (!logFont)
        return nullptr;
    auto font = std::make_shared<FontObject>();
    font->logFont = *logFont;
    // A caller may have filled the name to its last element, so the end is forced for later
    // readers of the string.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return static_cast<HFONT>(AddObject(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Stops one short of the array's size; lf was zeroed, so the name is terminated even when it
    // is cut. A null face leaves the name empty.
    if (face)
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i)
            lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int length)
{
    // A null text succeeds only with length 0, as there is nothing to draw; a negative length
    // fails.
    if (!text || length < 0)
        return length == 0 ? TRUE : FALSE;
    return TextOutImpl(dc, x, y, 0, nullptr, std::wstring_view(text, length), nullptr);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length, const INT* dx)
{
    // A null text still goes on with length 0, since the call may be meant just to fill rect with
    // ETO_OPAQUE.
    if (!text)
        length = 0;
    return TextOutImpl(dc, x, y, options, rect, std::wstring_view(text ? text : L"", length), dx);
}

BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int length, LPSIZE size)
{
    auto d = FindDcState(dc);
    if (!d || !size || length < 0 || (!text && length))
        return FALSE;
    std::lock_guard lock(TextLock());
    FontFace& face = FaceOf(*DcFont(*d));
    size->cx = RunWidth(face, std::wstring_view(text ? text : L"", length), d->state.charExtra);
    // The height is the font's and does not depend on the text: an empty string measures 0 wide
    // and one line high.
    size->cy = face.Metrics().height;
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCWSTR text, int length, LPSIZE size)
{
    return GetTextExtentPoint32(dc, text, length, size);
}

// Measures each prefix of the text. With advances of 6.5 pixels the extents are 7, 13 and 20, and
// a maxExtent of 13 gives a fit of 2.
BOOL GetTextExtentExPoint(HDC dc, LPCWSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size)
{
    auto d = FindDcState(dc);
    if (!d || length < 0 || (!text && length))
        return FALSE;
    std::lock_guard lock(TextLock());
    FontFace& face = FaceOf(*DcFont(*d));
    int pen = 0, count = 0;
    for (int i = 0; i < length; ++i) {
        pen += face.Advance(static_cast<char32_t>(text[i])) + (d->state.charExtra << 6);
        const int extent = (pen + 32) >> 6;
        if (dx)
            dx[i] = extent;
        // The loop does not stop at the first character too many, because dx and size describe the
        // whole text.
        if (extent <= maxExtent)
            count = i + 1;
    }
    // A negative maxExtent sets no limit, so the whole length is reported as fitting.
    if (fit)
        *fit = maxExtent < 0 ? length : count;
    if (size) {
        size->cx = (pen + 32) >> 6;
        size->cy = face.Metrics().height;
    }
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm)
{
    auto d = FindDcState(dc);
    if (!d || !tm)
        return FALSE;
    std::lock_guard lock(TextLock());
    auto font = DcFont(*d);
    FontFace& face = FaceOf(*font);
    const FontMetrics& m = face.Metrics();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    // A weight of 0 in the font means no preference; callers get the normal weight rather than 0.
    tm->tmWeight = font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The style flags repeat what the font was asked for, while the sizes above come from the face
    // in use.
    tm->tmItalic = font->logFont.lfItalic;
    tm->tmUnderlined = font->logFont.lfUnderline;
    tm->tmStruckOut = font->logFont.lfStrikeOut;
    // As on Windows, the "fixed pitch" bit is set for variable-pitch fonts.
    tm->tmPitchAndFamily = static_cast<BYTE>(((font->logFont.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
                                             TMPF_VECTOR | TMPF_TRUETYPE | (font->logFont.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = font->logFont.lfCharSet;
    return TRUE;
}

int GetTextFace(HDC dc, int count, LPWSTR name)
{
    auto d = FindDcState(dc);
    if (!d)
        return 0;
    std::lock_guard lock(TextLock());
    const std::wstring& family = FaceOf(*DcFont(*d)).FamilyName();
    // Without a buffer the answer is the size to allocate, terminator included.
    if (!name)
        return static_cast<int>(family.size()) + 1;
    if (count <= 0)
        return 0;
    // One place is kept for the terminator. A family name of 12 characters with count 8 copies 7
    // and returns 8.
    const int n = std::min<int>(count - 1, static_cast<int>(family.size()));
    std::wmemcpy(name, family.data(), n);
    name[n] = L'\0';
    return n + 1;
}

BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths)
{
    auto d = FindDcState(dc);
    if (!d || !widths || last < first || last - first > 0x10FFFF)
        return FALSE;
    std::lock_guard lock(TextLock());
    FontFace& face = FaceOf(*DcFont(*d));
    // Both ends are included, so widths needs last - first + 1 entries: 65 to 67 fills three. The
    // DC's extra spacing is not added.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = (face.Advance(c) + 32) >> 6;
    return TRUE;
}

namespace {

// One line as Layout made it, ready to draw. If an ellipsis cut it, text and width describe the
// shortened form.
struct Line {
    std::wstring text;
    // Counts within this line's text, not the whole string; -1 for none.
    int underline = -1; // index of the prefixed character
    int width = 0;
    std::wstring whole;  // the text before an ellipsis took its end, and its width
    // Stays -1 unless AddEllipsis shortened the line; TellLines uses that to recognise a cut one.
    int wholeWidth = -1;
};

// Removes '&' prefixes: "&&" is an ampersand, "&x" underlines x.
std::wstring StripPrefix(std::wstring_view in, int& underline, bool hide)
{
    std::wstring out;
    underline = -1;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'&' && i + 1 < in.size()) {
            // Steps over the '&' so that the character after it is the one copied. "&Save && exit"
            // becomes "Save & exit" with underline 0. If several characters are marked, the last
            // one wins. hide still removes the prefixes but marks nothing.
            ++i;
            if (in[i] != L'&' && !hide)
                underline = static_cast<int>(out.size());
        } else if (in[i] == L'&') {
            // A lone '&' at the very end has nothing to mark and is dropped.
            continue;
        }
        out += in[i];
    }
    return out;
}

// Replaces tabs with spaces, so the measuring and drawing that follow need to know nothing of tab
// stops. tabWidth must be above 0, as it is divided by.
std::wstring ExpandTabs(std::wstring_view in, FontFace& face, int tabWidth)
{
    std::wstring out;
    int width = 0;
    for (wchar_t c : in) {
        if (c == L'\t') {
            // At least 1, or the loop below would never reach the stop with a font whose space has
            // no width.
            const int spaceWidth = std::max(1, (face.Advance(U' ') + 32) >> 6);
            // The next stop strictly to the right: with stops every 48 pixels, width 10 goes to 48
            // and width 48 to 96. Whole spaces are added, so the text can pass the stop by part of
            // a space.
            const int next = (width / tabWidth + 1) * tabWidth;
            while (width < next) {
                out += L' ';
                width += spaceWidth;
            }
            continue;
        }
        out += c;
        width += (face.Advance(c) + 32) >> 6;
    }
    return out;
}

// Cuts text so that it and "..." fit maxWidth.
void AddEllipsis(Line& line, FontFace& face, int maxWidth, int extra)
{
    if (line.width <= maxWidth)
        return;
    // Kept so that a report can give the full text and the width it would have needed.
    line.whole = line.text;
    line.wholeWidth = line.width;
    const std::wstring dots = L"...";
    const int dotsWidth = RunWidth(face, dots, extra);
    std::wstring text = line.text;
    // Drops characters from the end until the rest and the dots fit. If the dots alone are too
    // wide, the text ends up empty and the dots are kept regardless.
    while (!text.empty() && RunWidth(face, text, extra) + dotsWidth > maxWidth)
        text.pop_back();
    // The marked character was cut away, and its index must not fall on one of the dots.
    if (line.underline >= static_cast<int>(text.size()))
        line.underline = -1;
    line.text = text + dots;
    line.width = RunWidth(face, line.text, extra);
}

// Turns the text into lines in steps: split at line ends, strip prefixes, expand tabs, wrap at
// maxWidth, shorten with an ellipsis. There is at least one line even for empty text, so
// DrawText's height is never that of zero lines.
std::vector<Line> Layout(std::wstring_view text, UINT format, FontFace& face, int maxWidth, int extra)
{
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        // Line ends are dropped, not replaced by a space: "a\r\nb" becomes "ab".
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n')
                one += c;
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' || text[i] == L'\n') {
                paragraphs.push_back(current);
                current.clear();
                // CR followed by LF is one line end; either alone also ends a line.
                if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                    ++i;
                continue;
            }
            current += text[i];
        }
        // Pushed even when empty, so a text ending in a line end has a last blank line that counts
        // towards the height.
        paragraphs.push_back(current);
    }
    // A tab stop every eight average characters, kept above 0 because ExpandTabs divides by it.
    const int tabWidth = std::max(1, 8 * face.Metrics().aveCharWidth);
    std::vector<Line> lines;
    for (const std::wstring& p : paragraphs) {
        int underline = -1;
        std::wstring plain = (format & DT_NOPREFIX) ? p : StripPrefix(p, underline, format & DT_HIDEPREFIX);
        if (format & DT_EXPANDTABS)
            plain = ExpandTabs(plain, face, tabWidth);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back({plain, underline, RunWidth(face, plain, extra)});
            continue;
        }
        // Break at spaces so each line fits; a word wider than the line stays whole (Windows
        // only splits words for edit controls, which do so at characters).
        std::size_t start = 0;
        // The test allows start to equal the size so that an empty paragraph still passes through
        // once and yields its blank line.
        while (start <= plain.size()) {
            std::size_t end = start, lastBreak = std::wstring::npos;
            while (end < plain.size()) {
                // Noted before the width test, so that the space right after a word that just fits
                // can be the break even though the space itself does not fit.
                if (plain[end] == L' ')
                    lastBreak = end;
                // end > start lets each line take at least one character however narrow the
                // rectangle is; without it the wrapping would not move forward.
                if (RunWidth(face, std::wstring_view(plain).substr(start, end + 1 - start), extra) > maxWidth && end > start)
                    break;
                ++end;
            }
            // Something is left over. With 10-pixel characters and a width of 50, "aaa bbb" stops
            // at index 5, goes back to the space at 3 and gives "aaa", then "bbb".
            if (end < plain.size()) {
                if (lastBreak != std::wstring::npos && lastBreak > start) {
                    end = lastBreak;
                } else if (format & DT_EDITCONTROL) {
                    // Split the word at the character that does not fit.
                } else {
                    while (end < plain.size() && plain[end] != L' ')
                        ++end;
                }
            }
            std::wstring piece = plain.substr(start, end - start);
            // Spaces at the end of a piece are taken off before measuring, or centred and
            // right-aligned lines would look shifted.
            while (!piece.empty() && piece.back() == L' ')
                piece.pop_back();
            int u = -1;
            // The marked index counts within the paragraph; the line that holds the character gets
            // it relative to its own start.
            if (underline >= static_cast<int>(start) && underline < static_cast<int>(end))
                u = underline - static_cast<int>(start);
            lines.push_back({piece, u, RunWidth(face, piece, extra)});
            start = end;
            // The spaces at a break belong to neither line, so the next one starts with a word.
            while (start < plain.size() && plain[start] == L' ')
                ++start;
            if (start >= plain.size())
                break;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& line : lines)
            AddEllipsis(line, face, maxWidth, extra);
    return lines;
}

// The lines of a DrawText as they show in its rectangle (or only the DC's clip with DT_NOCLIP):
// a wrapped text whose first line shows is cut when a later line falls below the box.
void TellLines(HDC dc, const DcObject& d, const RECT& rect, UINT format, const std::vector<Line>& lines,
               const std::vector<Backdrop>& backdrops, int top, int lineHeight, FontFace& face,
               std::unique_lock<std::mutex>& lock)
{
    // lock must be held on entry. It is released here just before the hook runs, or by the caller
    // when this returns early.
    const FontMetrics& m = face.Metrics();
    RECT box = DrawableBox(d);
    const RECT own = d.ToSurface(rect);
    if (!(format & DT_NOCLIP))
        IntersectRect(&box, &box, &own);
    const int maxWidth = std::max<int>(rect.right - rect.left, 0);
    std::vector<ToldLine> told;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const bool shortened = line.wholeWidth >= 0;
        // A shortened line is judged by its full text, so needed says how much room it would have
        // taken.
        const int width = shortened ? line.wholeWidth : line.width;
        int left = rect.left;
        if (format & DT_CENTER)
            left = rect.left + (maxWidth - width) / 2;
        else if (format & DT_RIGHT)
            left = rect.right - width;
        const int sx = d.X(left), sy = d.Y(top + lineHeight * static_cast<int>(i));
        // If the first line is out of sight, the whole text counts as scrolled away and nothing is
        // told.
        if (i == 0 && !(sx < box.right && sx + width > box.left && sy < box.bottom && sy + m.height > box.top))
            return;
        if (line.text.empty())
            continue;
        ToldLine one{shortened ? line.whole : line.text, width, ShownWidth(sx, sx + width, box), false, shortened};
        one.byEdge = (format & DT_NOCLIP) || ShownWidth(sx, sx + width, own) >= width;
        // The full text may reach into the box from a place where only the shortened one was
        // drawn; no more than the rectangle's width can have shown.
        if (shortened)
            one.shown = std::min(one.shown, maxWidth);
        one.color = ColorRefFromPixel(DcPixel(d, d.state.textColor));
        if (i < backdrops.size()) {
            one.background = backdrops[i].color;
            one.backgroundSeen = backdrops[i].seen;
        }
        // The first line's place is the list's or the caller's to scroll; a later one was wrapped there.
        one.below = i > 0 && sy + m.ascent > box.bottom + 1;
        // The rows its glyphs cover, and those the rectangle keeps: a face taller than its box
        // loses the tops or the feet of its letters.
        const int drawnLeft = (format & DT_CENTER)  ? rect.left + (maxWidth - line.width) / 2
                              : (format & DT_RIGHT) ? rect.right - line.width
                                                    : rect.left;
        // The ink is measured on the text as drawn, dots included, at its own left edge, unlike
        // the widths above.
        const RECT ink = InkBox(face, line.text, d.X(drawnLeft), line.width, sy + m.ascent);
        if (!IsRectEmpty(&ink)) {
            one.inkRows = ink.bottom - ink.top;
            // Only the rectangle is considered, not the window's edge: ink over rows 98 to 112 in
            // a rectangle over 100 to 110 has 14 rows, of which 10 are kept.
            one.shownRows = (format & DT_NOCLIP)
                                ? one.inkRows
                                : std::max(0, std::min<int>(ink.bottom, own.bottom) - std::max<int>(ink.top, own.top));
            one.box = ink;
            if (!(format & DT_NOCLIP))
                IntersectRect(&one.box, &one.box, &own);
        }
        one.onWindow = !d.IsMemory();
        told.push_back(std::move(one));
    }
    lock.unlock();
    Tell(dc, told);
}

} // namespace

// Null turns reporting off. Tell may have loaded the old hook already, so on another thread a call
// to it can still run after this returns.
void vela::ui::SetDrawnTextHook(DrawnTextHook hook) { drawnTextHook.store(hook); }

bool vela::ui::DrawnTextHookSet() { return drawnTextHook.load() != nullptr; }

// Lays the text out, then either measures it (DT_CALCRECT) or draws it line by line. The value
// returned is a height in logical units, and 0 on failure.
int DrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format)
{
    auto d = (format & DT_CALCRECT) ? FindDcState(dc) : FindDc(dc);
    if (!d || !rect || (!text && length != 0))
        return 0;
    // A negative length means the text runs up to its terminator; a null text is let through only
    // with length 0 and counts as empty.
    const std::wstring_view view = !text ? std::wstring_view() : length < 0 ? std::wstring_view(text) : std::wstring_view(text, length);
    std::unique_lock lock(TextLock());
    FontFace& face = FaceOf(*DcFont(*d));
    const FontMetrics& m = face.Metrics();
    const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    // A rectangle with its sides swapped counts as having no width instead of a negative one.
    const int maxWidth = std::max<int>(rect->right - rect->left, 0);
    std::vector<Line> lines = Layout(view, format, face, maxWidth, d->state.charExtra);
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        // The width is the widest line's, narrower or wider than the rectangle given: wrapped
        // text sized from it (a tool tip's box) fits its text.
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        // Only right and bottom are changed; left and top stay as the anchor. Nothing is drawn on
        // this path.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int top = rect->top;
    // Vertical placement applies to single lines only. A 16-pixel line in a rectangle 30 high
    // starts (30 - 16) / 2 = 7 below its top; a line taller than the rectangle starts above it.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - textHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - textHeight;
    }
    const RECT clip = d->ToSurface(*rect);
    const RECT* clipTo = (format & DT_NOCLIP) ? nullptr : &clip;
    const Pixel back = DcPixel(*d, d->state.bkColor);
    // Read once, so that the backdrops gathered in the loop and the report after it go together
    // even if the hook changes meanwhile.
    const bool told = drawnTextHook.load() != nullptr;
    std::vector<Backdrop> backdrops;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (maxWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - line.width;
        const int y = top + lineHeight * static_cast<int>(i);
        const int sx = d->X(left), sy = d->Y(y);
        if (d->state.bkMode == OPAQUE) {
            RECT cell{sx, sy, sx + line.width, sy + lineHeight};
            if (clipTo)
                cell = RECT{std::max(cell.left, clip.left), std::max(cell.top, clip.top), std::min(cell.right, clip.right),
                            std::min(cell.bottom, clip.bottom)};
            FillSolid(*d, cell, back);
        }
        // One entry per line, blank ones too, because TellLines finds a line's backdrop by the
        // same index.
        if (told)
            backdrops.push_back(BackdropOf(*d, RECT{sx, sy, sx + line.width, sy + lineHeight}, clipTo));
        DrawRun(*d, face, line.text, sx, sy + m.ascent, nullptr, clipTo, (format & DT_HIDEPREFIX) ? -1 : line.underline);
    }
    if (told)
        TellLines(dc, *d, *rect, format, lines, backdrops, top, lineHeight, face, lock);
    // Measured from the rectangle's top to the text's bottom: 7 + 16 = 23 in the example above.
    if (format & DT_VCENTER && format & DT_SINGLELINE)
        return top - rect->top + textHeight;
    if (format & DT_BOTTOM && format & DT_SINGLELINE)
        return rect->bottom - rect->top;
    return textHeight;
}
