/*
 * Turns colour keys of the ini file into live colours on controls, device contexts, brushes and
 * paint fields. The public functions go through ReadRgbFromIni, which fetches the text, logs what
 * looks wrong and parses it into the caller's record; ReadColor adds the COLORREF that the setters
 * hand to their target. The read comes before any test of the target, so the record is refreshed
 * even when the target is null. The Set functions return 1 in every case, so the result tells
 * nothing about whether a target took the colour. Nothing is cached: each call reads the file
 * again.
 */
#include "ColorSettings.h"

#include "DisplayFileLog.h"
#include "ModulePath.h"
#include "Paneluxctrl1.h"

#include "skin/ProcessListCtrl.h"
#include "skin/StaticEx.h"
#include "win/Controls.h"
#include "win/Files.h"
#include "win/Profile.h"

#include <cwctype>
#include <string_view>

namespace {

// Counted in characters with the terminating null, as GetPrivateProfileStringW expects; a longer
// value arrives cut off.
constexpr DWORD kValueLength = 512;

// One to three decimal fields of 0..255 separated by commas, as the colour file is written; the
// reader takes anything, but what it has to guess at is worth a line in the log.
bool IsRgbText(std::wstring_view text)
{
    int fields = 0;
    while (true) {
        while (!text.empty() && std::iswspace(text.front()))
            text.remove_prefix(1);
        int value = 0;
        int digits = 0;
        // Four digits are the limit, so value stays at or below 9999 and cannot overflow. "1000"
        // is then refused by the range test, and a fifth digit is left over and fails the comma
        // test.
        while (!text.empty() && text.front() >= L'0' && text.front() <= L'9' && digits < 4) {
            value = value * 10 + (text.front() - L'0');
            ++digits;
            text.remove_prefix(1);
        }
        while (!text.empty() && std::iswspace(text.front()))
            text.remove_prefix(1);
        // "255,52,52" passes three times and ends with empty text. "1,2," comes round once more
        // with no digits and fails, as empty text does at once; a fourth field makes the count 4
        // and fails too.
        if (digits == 0 || value > 255 || ++fields > 3)
            return false;
        if (text.empty())
            return true;
        if (text.front() != L',')
            return false;
        text.remove_prefix(1);
    }
}

COLORREF ReadColor(const wchar_t* section, const wchar_t* key, RgbColor& color)
{
    ReadRgbFromIni(section, key, color);
    return RgbToColorRef(color);
}

// Both the control's message and the caller's record change even when the control is missing.
void Send(CWnd* target, UINT message, WPARAM wParam, COLORREF color)
{
    // These messages carry the colour in LPARAM. A target whose window is not created yet is
    // skipped, and the colour is not kept for later.
    if (target != nullptr && target->GetSafeHwnd() != nullptr)
        target->SendMessage(message, wParam, static_cast<LPARAM>(color));
}

void Repaint(CStaticEx* text)
{
    // A label without a window needs no repaint, since the colour already sits in its field.
    if (text->GetSafeHwnd() != nullptr)
        text->Invalidate(FALSE);
}

} // namespace

CString ColorFilePath()
{
    return GetModulePathInfo().folder + L"BackColorConfig.ini";
}

void ReadRgbFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color)
{
    wchar_t value[kValueLength] = {};
    const CString path = ColorFilePath();
    GetPrivateProfileStringW(section, key, kDefaultRgbText, value, kValueLength, path.GetString());
    // With no file the call above returns the default text, which would pass as a good value, so
    // the file is tested first. A key missing from an existing file takes the default without a
    // log line. Neither check stops the parse below.
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        LogUnreadableDisplayFile(path);
    else if (!IsRgbText(value))
        LogUnparsableDisplayKey(path, CString(section) + L"\\" + key);
    ParseRgbText(color, value);
}

COLORREF SearchSectionColour(const wchar_t* key)
{
    // Callers of this function want just the COLORREF, so the record lives for this one call.
    RgbColor colour{};
    return ReadColor(L"Search", key, colour);
}

int SetTreeBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CTreeCtrl* tree)
{
    // The argument is evaluated before Send runs, so the record is filled even when Send finds no
    // window.
    Send(tree, TVM_SETBKCOLOR, 0, ReadColor(section, key, color));
    return 1;
}

int SetTreeTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CTreeCtrl* tree)
{
    Send(tree, TVM_SETTEXTCOLOR, 0, ReadColor(section, key, color));
    return 1;
}

int SetListBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list)
{
    Send(list, LVM_SETBKCOLOR, 0, ReadColor(section, key, color));
    return 1;
}

// A list view keeps the colour behind item text apart from that of its empty area, so an evenly
// coloured list needs this call and SetListBkColorFromIni.
int SetListTextBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list)
{
    Send(list, LVM_SETTEXTBKCOLOR, 0, ReadColor(section, key, color));
    return 1;
}

int SetListTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CListCtrl* list)
{
    Send(list, LVM_SETTEXTCOLOR, 0, ReadColor(section, key, color));
    return 1;
}

int SetDCBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CDC* dc)
{
    const COLORREF value = ReadColor(section, key, color);
    // The colour belongs to this device context and lasts until it is set again or a saved state
    // is restored.
    if (dc != nullptr && dc->GetSafeHdc() != nullptr)
        dc->SetBkColor(value);
    return 1;
}

int SetDCTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CDC* dc)
{
    const COLORREF value = ReadColor(section, key, color);
    if (dc != nullptr && dc->GetSafeHdc() != nullptr)
        dc->SetTextColor(value);
    return 1;
}

HBRUSH CreateBrushFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color)
{
    // Every call creates another GDI brush, so reading a colour again does not release the brush
    // made before.
    return CreateSolidBrush(ReadColor(section, key, color));
}

int SetStaticExBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CStaticEx* text)
{
    const COLORREF value = ReadColor(section, key, color);
    if (text != nullptr) {
        // The field is set whether or not the window exists, so a label can be coloured before it
        // is created.
        text->backColor = value;
        Repaint(text);
    }
    return 1;
}

int SetStaticExTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CStaticEx* text)
{
    const COLORREF value = ReadColor(section, key, color);
    if (text != nullptr) {
        text->textColor = value;
        Repaint(text);
    }
    return 1;
}

// The header takes its two colours together, so this function and the next pass the other one back
// unchanged. They can therefore be called in either order.
int SetListHeadBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list)
{
    const COLORREF value = ReadColor(section, key, color);
    if (list != nullptr)
        list->SetHeaderColors(value, list->headerTextColor);
    return 1;
}

int SetListHeadTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list)
{
    const COLORREF value = ReadColor(section, key, color);
    if (list != nullptr)
        list->SetHeaderColors(list->headerBackColor, value);
    return 1;
}

int SetListCellBorderColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color,
                                  CProcessListCtrl* list)
{
    const COLORREF value = ReadColor(section, key, color);
    // The cell setters store a field and ask for no repaint, so several can be called in a row
    // before one refresh.
    if (list != nullptr)
        list->gridColor = value;
    return 1;
}

int SetListCellBkColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list)
{
    const COLORREF value = ReadColor(section, key, color);
    if (list != nullptr)
        list->backColor = value;
    return 1;
}

int SetListCellTextColorFromIni(const wchar_t* section, const wchar_t* key, RgbColor& color, CProcessListCtrl* list)
{
    const COLORREF value = ReadColor(section, key, color);
    if (list != nullptr)
        list->textColor = value;
    return 1;
}

int SetVideoGridColorsFromIni(const wchar_t* section, const wchar_t* backKey, const wchar_t* borderKey,
                              RgbColor& color, CPaneluxctrl1* grid)
{
    // The background is copied out here because the second read reuses the same record for the
    // border.
    const COLORREF back = ReadColor(section, backKey, color);
    if (grid != nullptr && grid->GetSafeHwnd() != nullptr)
        grid->SetBackColor(back);
    ReadRgbFromIni(section, borderKey, color);
    return 1;
}
