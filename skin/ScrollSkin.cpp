/*
 * Finds the bitmap for a scroll-bar part by turning its id into a file name and looking that up
 * among the skin bitmaps, with one default image as fallback. GetBitmap and GetBrush share
 * ChoosePartBitmap, which also names the cache slot, so a brush is created on the first request
 * and reused after that.
 */
#include "ScrollSkin.h"

#include "SkinServices.h"

#include <array>
#include <iterator>

namespace {

// The order is the part id order: id 111 is entry 0 and id 129 is entry 18, H_BG_LEFT.bmp.
// Swapping names would give parts the wrong picture without any build error.
constexpr const wchar_t* kPartNames[] = {
    L"V_BG_TOP.bmp",           L"V_BG_MID.bmp",          L"V_BG_BOTTOM.bmp",
    L"V_BT_TOP_NORMAL.bmp",    L"V_BT_TOP_OVER.bmp",     L"V_BT_TOP_DOWN.bmp",
    L"V_BT_BOTTOM_NORMAL.bmp", L"V_BT_BOTTOM_OVER.bmp",  L"V_BT_BOTTOM_DOWN.bmp",
    L"V_TM_TOP_NORMAL.bmp",    L"V_TM_TOP_OVER.bmp",     L"V_TM_TOP_DOWN.bmp",
    L"V_TM_MID_NORMAL.bmp",    L"V_TM_MID_OVER.bmp",     L"V_TM_MID_DOWN.bmp",
    L"V_TM_BOTTOM_NORMAL.bmp", L"V_TM_BOTTOM_OVER.bmp",  L"V_TM_BOTTOM_DOWN.bmp",
    L"H_BG_LEFT.bmp",          L"H_BG_MID.bmp",          L"H_BG_RIGHT.bmp",
    L"H_BT_LEFT_NORMAL.bmp",   L"H_BT_LEFT_OVER.bmp",    L"H_BT_LEFT_DOWN.bmp",
    L"H_BT_RIGHT_NORMAL.bmp",  L"H_BT_RIGHT_OVER.bmp",   L"H_BT_RIGHT_DOWN.bmp",
    L"H_TM_LEFT_NORMAL.bmp",   L"H_TM_LEFT_OVER.bmp",    L"H_TM_LEFT_DOWN.bmp",
    L"H_TM_MID_NORMAL.bmp",    L"H_TM_MID_OVER.bmp",     L"H_TM_MID_DOWN.bmp",
    L"H_TM_RIGHT_NORMAL.bmp",  L"H_TM_RIGHT_OVER.bmp",   L"H_TM_RIGHT_DOWN.bmp",
};
static_assert(std::size(kPartNames) == kScrollSkinLastPart - kScrollSkinFirstPart + 1);

constexpr const wchar_t* kDefaultName = L"DEFAULT.bmp";
constexpr int kColorIndexOne = 50;

// The brush caches: one slot per part, then the default image asked by an unknown part id, then
// the default image standing in for a missing part bitmap. Made on first use, never freed.
constexpr std::size_t kUnknownPartSlot = std::size(kPartNames);
constexpr std::size_t kMissingPartSlot = kUnknownPartSlot + 1;
std::array<HBRUSH, kMissingPartSlot + 1> brushCache{};

struct PartBitmap {
    HBITMAP bitmap;
    std::size_t cacheSlot;
};

PartBitmap ChoosePartBitmap(int partId)
{
    std::size_t slot = kUnknownPartSlot;
    if (const wchar_t* name = ScrollSkinPartName(partId)) {
        if (HBITMAP own = FindSkinBitmap(CString(name)))
            return {own, static_cast<std::size_t>(partId - kScrollSkinFirstPart)};
        // The default image gets a slot apart from the part's own, so a part whose bitmap turns up
        // later still gets its own brush instead of a cached default.
        slot = kMissingPartSlot;
    }
    return {FindSkinBitmap(CString(kDefaultName)), slot};
}

} // namespace

const wchar_t* ScrollSkinPartName(int partId)
{
    if (partId < kScrollSkinFirstPart || partId > kScrollSkinLastPart)
        return nullptr;
    return kPartNames[partId - kScrollSkinFirstPart];
}

COLORREF CScrollSkin::GetColor(int colorIndex)
{
    return colorIndex == kColorIndexOne ? RGB(1, 0, 0) : ::GetSysColor(colorIndex);
}

HBRUSH CScrollSkin::GetColorBrush(int colorIndex) { return ::GetSysColorBrush(colorIndex); }

HBITMAP CScrollSkin::GetBitmap(int partId) { return ChoosePartBitmap(partId).bitmap; }

HBRUSH CScrollSkin::GetBrush(int partId)
{
    const PartBitmap part = ChoosePartBitmap(partId);
    if (!part.bitmap)
        return nullptr;
    HBRUSH& cached = brushCache[part.cacheSlot];
    // A failed creation leaves the slot null, so the next call tries again. Callers share the
    // cached handle and must not delete it.
    if (!cached)
        cached = ::CreatePatternBrush(part.bitmap);
    return cached;
}

int CScrollSkin::Reserved(int) { return 0; }
