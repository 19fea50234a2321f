// The system's message icons (error, question, warning, information), drawn once in code on first
// use: no icon file stands behind them.

#include "gdi/Icons.h"

#include "win/Gdi.h"
#include "win/User.h"

#include <array>
#include <mutex>

namespace vela::ui {

namespace {

constexpr int kSize = 32;
// Not in any icon: what is left of it after drawing is the transparent part.
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Look {
    COLORREF shape;
    COLORREF sign;
    const wchar_t* text;
    bool triangle;
};

Look LookOf(ULONG_PTR id)
{
    switch (id) {
    case 32513:
        return {RGB(232, 17, 35), RGB(255, 255, 255), L"\u00D7", false};  // error
    case 32514:
        return {RGB(0, 103, 192), RGB(255, 255, 255), L"?", false};  // question
    case 32515:
        return {RGB(255, 185, 0), RGB(0, 0, 0), L"!", true};  // warning
    default:
        return {RGB(0, 103, 192), RGB(255, 255, 255), L"i", false};  // information, application
    }
}

HICON Draw(const Look& look)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP color = CreateBitmap(kSize, kSize, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, color);
    const RECT all{0, 0, kSize, kSize};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dc, &all, key);
    DeleteObject(key);
    HBRUSH fill = CreateSolidBrush(look.shape);
    HPEN edge = CreatePen(PS_SOLID, 1, look.shape);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, edge);
    if (look.triangle) {
        const POINT corners[] = {{kSize / 2, 1}, {kSize - 1, kSize - 3}, {0, kSize - 3}};
        Polygon(dc, corners, 3);
    } else {
        Ellipse(dc, 1, 1, kSize - 1, kSize - 1);
    }
    HFONT font = CreateFont(look.triangle ? -20 : -24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0,
                            NONANTIALIASED_QUALITY, 0, L"MS Shell Dlg");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, look.sign);
    RECT signBox{0, look.triangle ? 6 : 0, kSize, kSize - (look.triangle ? 2 : 0)};
    DrawTextW(dc, look.text, -1, &signBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(font);
    DeleteObject(edge);
    DeleteObject(fill);

    // The mask: set where the key colour was left.
    HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool transparent = GetPixel(dc, x, y) == kKey;
            SetPixel(maskDc, x, y, transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
            if (transparent)
                SetPixel(dc, x, y, RGB(0, 0, 0));
        }
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    if (auto made = Find<IconObject>(icon))
        made->shared = true;  // lives as long as the process, as the system's own icons do
    return icon;
}

}  // namespace

HICON SystemIcon(ULONG_PTR id)
{
    static std::mutex lock;
    static std::array<HICON, 7> icons{};
    if (id < 32512 || id > 32518)
        return nullptr;
    std::lock_guard guard(lock);
    HICON& icon = icons[id - 32512];
    if (icon == nullptr)
        icon = Draw(LookOf(id));
    return icon;
}

}  // namespace vela::ui
