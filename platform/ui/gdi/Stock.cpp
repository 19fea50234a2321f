/*
 * Holds the process-wide system colours and the stock brushes, pens, fonts and bitmap. Objects are
 * made on first request, registered so that they have a handle, and then kept, so later requests
 * return the same object. One mutex guards the colours and the cached objects, and the public
 * functions take it themselves. SetSysColors changes a cached brush in place, which keeps handles
 * that were given out before in step with the colours.
 */
#include "gdi/GdiObject.h"

#include <array>
#include <mutex>

namespace vela::ui {
namespace {

// The classic light-grey scheme: every machine shows the same colours.
constexpr std::array<COLORREF, 31> kDefaultSysColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// The pointers start out null and are filled on demand, and nothing here empties them again.
// sysBrushes runs parallel to colors: the same index means the same system colour.
struct Stock {
    std::mutex mutex;
    // guarded by mutex
    std::array<COLORREF, 31> colors = kDefaultSysColors;
    std::array<std::shared_ptr<BrushObject>, 31> sysBrushes;
    std::array<std::shared_ptr<GdiObject>, 20> objects;
    std::shared_ptr<BitmapObject> bitmap;
};

Stock& TheStock()
{
    // Allocated once and not deleted, so the objects remain usable while other statics are being
    // destroyed. The language makes the first initialisation thread-safe.
    static Stock* stock = new Stock;
    return *stock;
}

// Marks the object as stock before AddObject publishes it, so a lookup cannot meet it without the
// mark. Callers hold the stock mutex, so AddObject must not call back into functions that lock it.
template <class T>
std::shared_ptr<T> Register(std::shared_ptr<T> object)
{
    object->stock = true;
    AddObject(object);
    return object;
}

std::shared_ptr<BrushObject> MakeBrush(UINT style, COLORREF color)
{
    auto b = std::make_shared<BrushObject>();
    b->style = style;
    b->color = color;
    return b;
}

std::shared_ptr<PenObject> MakePen(int style, COLORREF color)
{
    auto p = std::make_shared<PenObject>();
    p->style = style;
    p->color = color;
    return p;
}

// Builds an unregistered object, which StockObject then registers and caches. Numbers without a
// stock object give null.
std::shared_ptr<GdiObject> MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return MakeBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return MakeBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH:
        return MakeBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH:
        return MakeBrush(BS_NULL, 0);
    case DC_BRUSH: {
        auto b = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        // The flag is what tells this brush from WHITE_BRUSH, which has the same style and colour.
        // DC_PEN and BLACK_PEN differ in the same way.
        b->dcBrush = true;
        return b;
    }
    case WHITE_PEN:
        return MakePen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN:
        return MakePen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN:
        return MakePen(PS_NULL, 0);
    case DC_PEN: {
        auto p = MakePen(PS_SOLID, RGB(0, 0, 0));
        p->dcPen = true;
        return p;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: {
        auto f = std::make_shared<FontObject>();
        // A negative height asks for the character height rather than the cell height, as usual
        // for LOGFONT.
        f->logFont.lfHeight = -11;
        f->logFont.lfWeight = (index == SYSTEM_FONT) ? FW_BOLD : FW_NORMAL;
        f->logFont.lfCharSet = DEFAULT_CHARSET;
        // The seven font numbers come down to two faces, one fixed and one proportional, and only
        // SYSTEM_FONT is bold.
        const bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        f->logFont.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
        const wchar_t* face = fixed ? L"Courier New" : L"MS Shell Dlg";
        // Stops one short of the array's size, which leaves the last element for the terminating
        // null.
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
            f->logFont.lfFaceName[i] = face[i];
        return f;
    }
    default:
        return nullptr;
    }
}

std::shared_ptr<GdiObject> StockObject(int index)
{
    if (index < 0 || index >= 20)
        return nullptr;
    Stock& s = TheStock();
    std::lock_guard lock(s.mutex);
    // A reference, so that the new object lands in the cache. For a number that MakeStock does not
    // know the slot stays null, and the next call tries again.
    auto& slot = s.objects[index];
    if (!slot) {
        slot = MakeStock(index);
        if (slot)
            Register(slot);
    }
    return slot;
}

} // namespace

// The cast is unchecked, so index must name a brush: a pen's number would give a pointer of the
// wrong type. Null passes through as null. StockPen has the same condition.
std::shared_ptr<BrushObject> StockBrush(int index)
{
    return std::static_pointer_cast<BrushObject>(StockObject(index));
}

std::shared_ptr<PenObject> StockPen(int index) { return std::static_pointer_cast<PenObject>(StockObject(index)); }

std::shared_ptr<FontObject> DefaultGuiFont()
{
    return std::static_pointer_cast<FontObject>(StockObject(DEFAULT_GUI_FONT));
}

std::shared_ptr<BitmapObject> StockBitmap()
{
    Stock& s = TheStock();
    std::lock_guard lock(s.mutex);
    // One bitmap of a single pixel is made on first use and shared by all callers.
    if (!s.bitmap) {
        auto b = std::make_shared<BitmapObject>();
        b->surface = Surface(1, 1);
        b->surface.Fill(0xFF000000u);
        b->bitsPerPixel = 1;
        s.bitmap = Register(b);
    }
    return s.bitmap;
}

} // namespace vela::ui

using namespace vela::ui;

HGDIOBJ GetStockObject(int index)
{
    auto object = StockObject(index);
    return object ? object->handle : nullptr;
}

DWORD GetSysColor(int index)
{
    // An index outside the table returns 0, which cannot be told apart from black.
    if (index < 0 || index >= static_cast<int>(kDefaultSysColors.size()))
        return 0;
    Stock& s = TheStock();
    std::lock_guard lock(s.mutex);
    return s.colors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= static_cast<int>(kDefaultSysColors.size()))
        return nullptr;
    Stock& s = TheStock();
    std::lock_guard lock(s.mutex);
    auto& slot = s.sysBrushes[index];
    // Reads the colour directly because the mutex is already held: GetSysColor would lock it
    // again, and std::mutex is not recursive. The brush starts with the current colour, including
    // earlier changes by SetSysColors.
    if (!slot)
        slot = Register(MakeBrush(BS_SOLID, s.colors[index]));
    return static_cast<HBRUSH>(slot->handle);
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors)
{
    // Null arrays are accepted only with a count of 0, which succeeds without changing anything.
    if (count < 0 || (count > 0 && (!indexes || !colors)))
        return FALSE;
    Stock& s = TheStock();
    std::lock_guard lock(s.mutex);
    for (int i = 0; i < count; ++i) {
        const int index = indexes[i];
        // An unknown index is skipped and the remaining pairs still apply, so the call returns
        // TRUE even then.
        if (index < 0 || index >= static_cast<int>(s.colors.size()))
            continue;
        s.colors[index] = colors[i];
        // Recolours the existing brush instead of replacing it, so its handle stays valid. A brush
        // not made yet picks up the new colour in GetSysColorBrush.
        if (s.sysBrushes[index])
            s.sysBrushes[index]->color = colors[i];
    }
    return TRUE;
}
