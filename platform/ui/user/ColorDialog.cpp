// The colour chooser: a modal dialog of owner-drawn colour buttons and three number edits.

#include "win/CommonDialogs.h"

#include "win/Controls.h"
#include "user/DialogItems.h"
#include "win/Dialogs.h"
#include "win/Gdi.h"
#include "win/Resources.h"

#include <string>

namespace {

// The basic colours, six rows of eight, as the chooser has always offered them.
constexpr COLORREF kBasicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
    RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
    RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
    RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
    RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
    RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
    RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
    RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// State of one chooser run. It lives on ChooseColorW's stack and the dialog procedure reaches it
// through DWLP_USER. current is the colour that the edits and the sample show; custom is a working
// copy, so additions reach the caller's array only after OK; nextCustom is the slot the next
// addition overwrites and stays within 0..15.
struct ColorDialogState {
    CHOOSECOLORW* choice = nullptr;
    COLORREF current = 0;
    COLORREF custom[16] = {};
    int nextCustom = 0;
    bool updatingEdits = false;
};

void ShowCurrent(ColorDialogState& s, HWND dialog)
{
    // SetDlgItemInt raises EN_CHANGE, whose handler rebuilds current from all three edits. Without
    // this flag, showing RGB(255, 128, 0) over edits of 0, 0, 0 would turn current into RGB(255,
    // 0, 0) after the first call, and green would then be written as 0.
    s.updatingEdits = true;
    SetDlgItemInt(dialog, kColorRed, GetRValue(s.current), FALSE);
    SetDlgItemInt(dialog, kColorGreen, GetGValue(s.current), FALSE);
    SetDlgItemInt(dialog, kColorBlue, GetBValue(s.current), FALSE);
    s.updatingEdits = false;
    InvalidateRect(GetDlgItem(dialog, kColorSample), nullptr, TRUE);
}

// A component edit: its number held to 0..255 (an empty or unreadable edit counts as 0).
BYTE Component(HWND dialog, int id)
{
    BOOL read = FALSE;
    const UINT value = GetDlgItemInt(dialog, id, &read, FALSE);
    // The clamp must come before the cast: three digits allow 999, which becomes 255 here but
    // would wrap to 231 as a bare BYTE.
    return static_cast<BYTE>(!read ? 0 : value > 255 ? 255 : value);
}

// Maps a control id to its colour by its offset in the basic or custom id range. Any other id, in
// practice the sample, gives the current colour.
COLORREF SwatchColor(const ColorDialogState& s, int id)
{
    if (id >= kColorBasicFirst && id < kColorBasicFirst + 48)
        return kBasicColors[id - kColorBasicFirst];
    if (id >= kColorCustomFirst && id < kColorCustomFirst + 16)
        return s.custom[id - kColorCustomFirst];
    return s.current;
}

void PaintSwatch(const ColorDialogState& s, const DRAWITEMSTRUCT& item)
{
    const COLORREF color = SwatchColor(s, static_cast<int>(item.CtlID));
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    // A swatch that equals the current colour gets a black frame, the rest grey. The sample is
    // left out of the test because it shows the current colour itself and would always match. The
    // table holds RGB(64, 0, 64) twice, so choosing it marks two swatches.
    HBRUSH frame =
        CreateSolidBrush(item.CtlID != kColorSample && color == s.current ? RGB(0, 0, 0) : RGB(128, 128, 128));
    FrameRect(item.hDC, &item.rcItem, frame);
    DeleteObject(frame);
}

void InitColorDialog(ColorDialogState& s, HWND dialog)
{
    // The pointer has to be stored before ShowCurrent fills the edits, so that the notifications
    // this raises find the state and its updatingEdits flag.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    for (int id : {kColorRed, kColorGreen, kColorBlue})
        SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
    ShowCurrent(s, dialog);
}

INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<ColorDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        InitColorDialog(*reinterpret_cast<ColorDialogState*>(lParam), dialog);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG has stored the state find a null pointer and get
    // default handling.
    if (!s)
        return FALSE;
    if (message == WM_DRAWITEM) {
        PaintSwatch(*s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if ((id == kColorRed || id == kColorGreen || id == kColorBlue) && code == EN_CHANGE) {
        // Only the user's typing changes the colour here. The edits are not written back, so a
        // half-typed number stays as it is while the sample follows it.
        if (!s->updatingEdits) {
            s->current =
                RGB(Component(dialog, kColorRed), Component(dialog, kColorGreen), Component(dialog, kColorBlue));
            InvalidateRect(GetDlgItem(dialog, kColorSample), nullptr, TRUE);
        }
        return TRUE;
    }
    if ((id >= kColorBasicFirst && id < kColorBasicFirst + 48) ||
        (id >= kColorCustomFirst && id < kColorCustomFirst + 16)) {
        s->current = SwatchColor(*s, id);
        ShowCurrent(*s, dialog);
        // The whole dialog is repainted because the black frame has to leave the old swatch as
        // well as appear on the new one.
        InvalidateRect(dialog, nullptr, TRUE);
        return TRUE;
    }
    if (id == kColorAddCustom) {
        // Slots fill in order from 0 and wrap: the sixteenth addition goes to slot 15 and the next
        // one overwrites slot 0. The count starts afresh on each ChooseColorW call, so the first
        // addition replaces the caller's first custom colour.
        s->custom[s->nextCustom] = s->current;
        InvalidateRect(GetDlgItem(dialog, kColorCustomFirst + s->nextCustom), nullptr, TRUE);
        s->nextCustom = (s->nextCustom + 1) % 16;
        return TRUE;
    }
    if (id == IDOK || id == IDCANCEL) {
        // The button id becomes the result of DialogBoxIndirectParamW, which ChooseColorW compares
        // with IDOK.
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Runs the chooser on a copy of the caller's colours. The caller's structure and custom colour
// array are written only after OK; on cancel or failure the function returns FALSE and leaves both
// as they were.
BOOL ChooseColorW(LPCHOOSECOLORW choice)
{
    if (!choice || choice->lStructSize != sizeof(CHOOSECOLORW))
        return FALSE;
    ColorDialogState s;
    s.choice = choice;
    // rgbResult counts as input only with CC_RGBINIT; otherwise the chooser starts from black.
    s.current = (choice->Flags & CC_RGBINIT) ? choice->rgbResult : RGB(0, 0, 0);
    if (choice->lpCustColors)
        for (int i = 0; i < 16; ++i)
            s.custom[i] = choice->lpCustColors[i];
    DialogTemplate t;
    t.caption = L"Color";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 420;
    t.cy = 300;
    constexpr int kSwatch = 20;
    constexpr int kStep = 25;
    t.items.push_back(VisibleItem(L"Static", -1, L"Basic colors:", 10, 8, 200, 16, SS_LEFT));
    // Eight swatches to a row, 25 apart and 20 wide, which leaves a gap of 5. Swatch 13 is column
    // 5 of row 1, so it sits at x = 10 + 125 = 135 and y = 28 + 25 = 53. The ids must run in step
    // with i, since SwatchColor turns them back into table indexes.
    for (int i = 0; i < 48; ++i)
        t.items.push_back(VisibleItem(L"Button", kColorBasicFirst + i, L"", 10 + (i % 8) * kStep, 28 + (i / 8) * kStep,
                                      kSwatch, kSwatch, BS_OWNERDRAW | WS_TABSTOP));
    t.items.push_back(VisibleItem(L"Static", -1, L"Custom colors:", 10, 184, 200, 16, SS_LEFT));
    for (int i = 0; i < 16; ++i)
        t.items.push_back(VisibleItem(L"Button", kColorCustomFirst + i, L"", 10 + (i % 8) * kStep,
                                      204 + (i / 8) * kStep, kSwatch, kSwatch, BS_OWNERDRAW | WS_TABSTOP));
    // Being disabled, the sample takes no clicks or focus, but as an owner-drawn button it is
    // still painted through WM_DRAWITEM.
    t.items.push_back(VisibleItem(L"Button", kColorSample, L"", 230, 28, 170, 80, BS_OWNERDRAW | WS_DISABLED));
    t.items.push_back(VisibleItem(L"Static", -1, L"Red:", 230, 124, 60, 18, SS_LEFT));
    t.items.push_back(VisibleItem(L"Edit", kColorRed, L"", 290, 120, 60, 22, WS_BORDER | WS_TABSTOP | ES_NUMBER));
    t.items.push_back(VisibleItem(L"Static", -1, L"Green:", 230, 152, 60, 18, SS_LEFT));
    t.items.push_back(VisibleItem(L"Edit", kColorGreen, L"", 290, 148, 60, 22, WS_BORDER | WS_TABSTOP | ES_NUMBER));
    t.items.push_back(VisibleItem(L"Static", -1, L"Blue:", 230, 180, 60, 18, SS_LEFT));
    t.items.push_back(VisibleItem(L"Edit", kColorBlue, L"", 290, 176, 60, 22, WS_BORDER | WS_TABSTOP | ES_NUMBER));
    t.items.push_back(VisibleItem(L"Button", kColorAddCustom, L"Add to Custom Colors", 230, 212, 170, 26,
                                  BS_PUSHBUTTON | WS_TABSTOP));
    t.items.push_back(VisibleItem(L"Button", IDOK, L"OK", 230, 260, 80, 26, BS_DEFPUSHBUTTON | WS_TABSTOP));
    t.items.push_back(VisibleItem(L"Button", IDCANCEL, L"Cancel", 320, 260, 80, 26, BS_PUSHBUTTON | WS_TABSTOP));
    // The call is modal, so s on this stack frame outlives the dialog that points to it.
    if (DialogBoxIndirectParamW(nullptr, &t, choice->hwndOwner, &ColorDialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK)
        return FALSE;
    choice->rgbResult = s.current;
    if (choice->lpCustColors)
        for (int i = 0; i < 16; ++i)
            choice->lpCustColors[i] = s.custom[i];
    return TRUE;
}
