// MessageBox: a dialog of its own built for the text, with the buttons of its type, run modally.

#include "user/Observers.h"
#include "user/State.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Gdi.h"

#include <algorithm>

using namespace vela::ui;

namespace vela::ui {
INT_PTR RunDialogModalLoop(HWND dialog, HWND owner);
}

namespace {

constexpr UINT kStmSetIcon = 0x0170;
// Neither id equals one that ButtonsFor hands out (IDOK is 1, IDCONTINUE is 11), so the text and
// the icon can't be taken for a button in GetDlgItem or in the WM_COMMAND check.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;

// The id does double duty: it is the control id of the button and the value MessageBoxW returns
// when that button is pressed.
struct ButtonSpec {
    int id;
    const wchar_t* text;
};

// The order is both the left-to-right order on screen and the index that MB_DEFBUTTONn selects.
// The default case also takes types not listed here, so the result has at least one entry; the
// `size() - 1` clamps below rely on that.
std::vector<ButtonSpec> ButtonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
    case MB_YESNO: return {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, L"Cancel"}, {IDTRYAGAIN, L"&Try Again"}, {IDCONTINUE, L"&Continue"}};
    default: return {{IDOK, L"OK"}};
    }
}

// Lives on the stack of MessageBoxW, and the dialog holds only a pointer to it. That works because
// MessageBoxW doesn't return before its modal loop has ended.
struct BoxInfo {
    UINT type = 0;
    std::vector<ButtonSpec> buttons;
};

INT_PTR MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer, so messages that come earlier must not use
    // it.
    auto* info = reinterpret_cast<BoxInfo*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        info = reinterpret_cast<BoxInfo*>(lParam);
        const UINT icon = info->type & MB_ICONMASK;
        if (icon) {
            LPCWSTR id = icon == MB_ICONHAND ? IDI_HAND : icon == MB_ICONQUESTION ? IDI_QUESTION
                       : icon == MB_ICONEXCLAMATION ? IDI_EXCLAMATION : IDI_ASTERISK;
            SendDlgItemMessageW(hwnd, kIconId, kStmSetIcon, reinterpret_cast<WPARAM>(LoadIconW(nullptr, id)), 0);
        }
        // MB_DEFBUTTON2 is 0x100, which gives index 1. An index beyond the last button is clamped:
        // MB_DEFBUTTON4 (index 3) on a Yes/No box picks index 1, No.
        const std::size_t def = std::min<std::size_t>((info->type & MB_DEFMASK) >> 8, info->buttons.size() - 1);
        SendMessageW(hwnd, DM_SETDEFID, static_cast<WPARAM>(info->buttons[def].id), 0);
        SetFocus(GetDlgItem(hwnd, info->buttons[def].id));
        // FALSE tells the dialog code that the focus has been set here; TRUE would let it move the
        // focus to its own first choice.
        return FALSE;
    }
    case WM_COMMAND: {
        if (!info)
            return FALSE;
        int id = LOWORD(wParam);
        const bool known = std::any_of(info->buttons.begin(), info->buttons.end(), [&](const ButtonSpec& b) { return b.id == id; });
        // Escape closes a box without Cancel only when its one button is OK.
        if (id == IDCANCEL && !known) {
            // TRUE without EndDialog: the command counts as handled and the box stays open, so a
            // Yes/No question can't be left without an answer.
            if ((info->type & MB_TYPEMASK) != MB_OK)
                return TRUE;
            id = IDOK;
        } else if (!known) {
            return FALSE;
        }
        EndDialog(hwnd, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    EnsureStarted();
    const std::wstring body = text ? text : L"";
    const std::wstring title = caption ? caption : L"Error";
    BoxInfo info;
    info.type = type;
    info.buttons = ButtonsFor(type);

    // Measure the text, wrapped at a third of the screen.
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT textRect{0, 0, 480, 0};
    // DT_CALCRECT draws nothing and only adjusts the rectangle to the wrapped text. DT_NOPREFIX
    // matches SS_NOPREFIX on the text control below, so an ampersand is measured as it is shown.
    DrawText(dc, body.c_str(), static_cast<int>(body.size()), &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    const bool hasIcon = (type & MB_ICONMASK) != 0;
    const int margin = 12;
    const int iconSize = hasIcon ? 32 : 0;
    const int buttonWidth = 80;
    const int buttonHeight = 26;
    const int textLeft = margin + (hasIcon ? iconSize + margin : 0);
    const int textWidth = std::max<int>(textRect.right - textRect.left, 40);
    const int textHeight = std::max<int>(textRect.bottom - textRect.top, hasIcon ? iconSize : 16);
    // Each button takes 80 plus a gap of 8, without a gap after the last: three buttons need 3 *
    // 88 - 8 = 256.
    const int buttonsWidth = static_cast<int>(info.buttons.size()) * (buttonWidth + 8) - 8;
    const int width = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
    const int height = margin + textHeight + margin + buttonHeight + margin;

    DialogTemplate t;
    t.caption = title;
    // A control class that fails must not cost the user the message: keys still answer the box.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_NOFAILCREATE;
    t.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    t.cx = width;
    t.cy = height;
    if (hasIcon)
        t.items.push_back(
            DialogItemTemplate{L"Static", kIconId, L"", margin, margin, iconSize, iconSize, WS_VISIBLE | SS_ICON, 0});
    t.items.push_back(DialogItemTemplate{L"Static", kTextId, body, textLeft, margin, textWidth, textHeight,
                                         WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0});
    // Has to give the same index as WM_INITDIALOG does, or the button drawn as default would
    // differ from the one that gets the focus and the Enter key.
    const std::size_t def = std::min<std::size_t>((type & MB_DEFMASK) >> 8, info.buttons.size() - 1);
    int x = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < info.buttons.size(); ++i) {
        t.items.push_back(DialogItemTemplate{
            L"Button", info.buttons[i].id, info.buttons[i].text, x, height - margin - buttonHeight, buttonWidth,
            buttonHeight,
            WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0});
        x += buttonWidth + 8;
    }
    HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : GetActiveWindow();
    HWND box = CreateDialogIndirectParamW(nullptr, &t, ownerTop, &MessageBoxProc, reinterpret_cast<LPARAM>(&info));
    if (!box)
        return 0;
    SetPropW(box, L"#messagebox", reinterpret_cast<HANDLE>(1));
    // Observers are told before the modal loop starts, since that call returns only when the box
    // is finished.
    NotifyMessageBoxShown(MessageBoxShown{box, body, title, type});
    return static_cast<int>(RunDialogModalLoop(box, ownerTop));
}
