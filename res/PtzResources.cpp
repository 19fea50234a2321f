#include "PtzResources.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// Laid out in dialog units of "MS Shell Dlg" 8: four units across are seven pixels, eight down
// are thirteen.
int AcrossPixels(int units)
{
    return units * 7 / 4;
}
int DownPixels(int units)
{
    return units * 13 / 8;
}

DialogItemTemplate Item(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx, int cy,
                        DWORD style)
{
    DialogItemTemplate item;
    item.className = className;
    item.id = id;
    item.text = text;
    item.x = AcrossPixels(x);
    item.y = DownPixels(y);
    item.cx = AcrossPixels(cx);
    item.cy = DownPixels(cy);
    item.style = WS_VISIBLE | style;
    return item;
}

void RegisterPresetList()
{
    DialogTemplate presets;
    presets.id = IDD_SET_PRESET;
    presets.caption = L"PresetPoint Set";
    presets.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    presets.fontName = L"MS Shell Dlg";
    presets.fontSize = 8;
    presets.cx = AcrossPixels(244);
    presets.cy = DownPixels(113);
    presets.items = {
        Item(L"Button", 0, L"PresetPoint Set", 4, 4, 112, 104, BS_GROUPBOX),
        Item(L"Static", 0, L"No.", 12, 22, 28, 8, 0),
        Item(L"Edit", IDC_PRESET_NUMBER, L"", 42, 20, 66, 12, WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP),
        Item(L"Static", 0, L"Name", 12, 44, 28, 8, 0),
        Item(L"Edit", IDC_PRESET_NAME, L"", 42, 42, 66, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        Item(L"Button", IDC_PRESET_SET, L"Set", 16, 80, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        Item(L"Button", IDC_PRESET_DELETE, L"Delete", 66, 80, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        Item(WC_LISTVIEW, IDC_PRESET_LIST, L"", 120, 4, 120, 104,
             WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP),
    };
    RegisterDialogTemplate(presets);
}

}  // namespace

void RegisterPtzResources()
{
    // An empty pop-up: the keypad's skin creates its keys and gives it its size.
    DialogTemplate keypad;
    keypad.id = IDD_REMOTE_KEYPAD;
    keypad.style = WS_POPUP | DS_SETFONT;
    keypad.fontName = L"MS Shell Dlg";
    keypad.fontSize = 8;
    keypad.cx = 270;
    keypad.cy = 230;
    RegisterDialogTemplate(keypad);

    // The PTZ panel: its skins and its compiled-in table create every control.
    DialogTemplate panel;
    panel.id = IDD_PTZ_CONTROL;
    panel.style = WS_CHILD | DS_SETFONT;
    panel.fontName = L"MS Shell Dlg";
    panel.fontSize = 8;
    panel.cx = 170;
    panel.cy = 500;
    RegisterDialogTemplate(panel);

    RegisterPresetList();
}
