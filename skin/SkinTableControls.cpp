/*
 * Creates buttons, combo boxes and a slider from skin table entries. The exported functions pair a
 * table with the lookup for its bitmaps; the entry is then read, its images are cut for the DC and
 * the control receives them. Table and lookup must belong to the same skin, because an entry's
 * bitmap numbers have a meaning only in its own table. The cut bitmaps live in locals, which free
 * whatever they still hold on return.
 */
#include "SkinTableControls.h"

#include "SkinButton.h"
#include "SkinCbx.h"
#include "SkinDraw.h"
#include "SkinSlider.h"
#include "SkinTables.h"

namespace {

constexpr DWORD kTableButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
constexpr DWORD kTableComboStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                                   CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_DROPDOWN;
constexpr int kTableComboListHeight = 50;

using BitmapLookup = HBITMAP (*)(int index);

// The four images of an entry in the order normal, pressed, hover, disabled; freed with it.
struct EntryImages {
    CBitmap normal, pressed, hover, disabled;
};

void CutImage(const SkinTable& table, BitmapLookup lookup, const tagSkinButtonDesc::Image& image, CDC* dc,
              CBitmap& out)
{
    // An index outside the source rectangles leaves the image empty; the bitmap index is checked
    // by the lookup.
    if (image.sourceRect < 0 || static_cast<std::size_t>(image.sourceRect) >= table.sourceRects.size())
        return;
    HBITMAP cut = nullptr;
    CutSkinBitmapRect(table.sourceRects[static_cast<std::size_t>(image.sourceRect)], dc, lookup(image.bitmap), cut);
    if (cut)
        out.Attach(cut);
}

void CutEntry(const SkinTable& table, BitmapLookup lookup, const tagSkinButtonDesc& entry, CDC* dc,
              EntryImages& images)
{
    CutImage(table, lookup, entry.normal, dc, images.normal);
    CutImage(table, lookup, entry.pressed, dc, images.pressed);
    CutImage(table, lookup, entry.hover, dc, images.hover);
    CutImage(table, lookup, entry.disabled, dc, images.disabled);
}

void CreateTableButton(const SkinTable& table, BitmapLookup lookup, CxSkinButton* button, int entry, CWnd* parent,
                       CDC* dc, LPCTSTR caption, COLORREF textColor)
{
    // The entry is a position in the table, not a control id: ids can repeat, as 1019 does at 14
    // and 21 in the playback table.
    if (!button || entry < 0 || static_cast<std::size_t>(entry) >= table.entries.size())
        return;
    const tagSkinButtonDesc& desc = table.entries[static_cast<std::size_t>(entry)];
    button->Create(L"", kTableButtonStyle, desc.position, parent, desc.controlId);
    EntryImages images;
    CutEntry(table, lookup, desc, dc, images);
    button->TakeBitmaps(images.normal, images.pressed, images.hover, images.disabled);
    // A null caption leaves the button's text colour alone, so the default of 0 does not force
    // black. An empty string still counts as a caption.
    if (caption) {
        button->SetCaption(caption);
        button->textColor = textColor;
    }
}

} // namespace

void CreatePlaybackSkinButton(CxSkinButton* button, int entry, CWnd* parent, CDC* dc, LPCTSTR caption,
                              COLORREF textColor)
{
    CreateTableButton(PlaybackSkinTable(), &GetPlaybackSkinBitmap, button, entry, parent, dc, caption, textColor);
}

void CreateTvWallSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption,
                            COLORREF textColor)
{
    CreateTableButton(TvWallSkinTable(), &GetTvWallSkinBitmap, button, entry, parent, dc, caption, textColor);
}

void CreateSplitSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption,
                           COLORREF textColor)
{
    CreateTableButton(SplitSkinTable(), &GetSplitSkinBitmap, button, entry, parent, dc, caption, textColor);
}

void CreateMonitorSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption,
                             COLORREF textColor)
{
    CreateTableButton(MonitorSkinTable(), &GetMonitorSkinBitmap, button, entry, parent, dc, caption, textColor);
}

void CreateConfigMenuSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption,
                                COLORREF textColor)
{
    CreateTableButton(ConfigMenuSkinTable(), &GetConfigMenuBitmap, button, entry, parent, dc, caption, textColor);
}

void CreateMenuSkinButton(int entry, CWnd* parent, CDC* dc, CxSkinButton* button, LPCTSTR caption,
                          COLORREF textColor)
{
    CreateTableButton(MenuSkinTable(), &GetMenuSkinBitmap, button, entry, parent, dc, caption, textColor);
}

void CreatePlaybackSkinCombo(int entry, CSkinCbx* combo, CDC* dc, CWnd* parent)
{
    const SkinTable& table = PlaybackSkinTable();
    if (!combo || entry < 0 || static_cast<std::size_t>(entry) >= table.entries.size())
        return;
    const tagSkinButtonDesc& desc = table.entries[static_cast<std::size_t>(entry)];
    EntryImages images;
    CutEntry(table, &GetPlaybackSkinBitmap, desc, dc, images);
    combo->SetBitmaps(&images.normal, &images.pressed, &images.hover, &images.disabled);
    CRect rect(desc.position);
    // A combo box's creation height includes its drop-down list, so an entry 20 pixels high asks
    // for a rectangle of 70.
    rect.bottom += kTableComboListHeight;
    combo->Create(kTableComboStyle, rect, parent, desc.controlId);
}

void CreatePlaybackSkinSlider(CSkinSlider* slider, CDC* dc, CWnd* parent)
{
    if (!slider)
        return;
    const SkinTable& table = PlaybackSkinTable();
    // Fixed positions in the playback table, used without a range check, so a change to that
    // table's order must keep the two constants in step.
    const tagSkinButtonDesc& track = table.entries[kPlaybackSliderTrackEntry];
    const tagSkinButtonDesc& thumb = table.entries[kPlaybackSliderThumbEntry];
    CBitmap trackImage;
    CutImage(table, &GetPlaybackSkinBitmap, track.normal, dc, trackImage);
    EntryImages thumbs;
    CutEntry(table, &GetPlaybackSkinBitmap, thumb, dc, thumbs);
    // Images come first: creating the window runs OnCreate, which derives the thumb's shape from
    // the normal image. The slider makes its own copies, so these locals may go at the end.
    slider->SetBitmaps(&thumbs.normal, &thumbs.pressed, &thumbs.hover, &thumbs.disabled, &trackImage);
    // The window takes the thumb entry's rectangle and id; the track entry supplies just its
    // normal image.
    slider->CreateSlider(thumb.position, parent, thumb.controlId);
}
