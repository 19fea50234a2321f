/*
 * Registers the templates of the four PTZ windows. The keypad and the panel are bare frames, while
 * the preset list and the cruise editor list their controls here. In those two, the item
 * coordinates go through PtzItem to ItemInPixels and the outer sizes through AcrossPixels and
 * DownPixels, so frame and controls are written in one unit and have to be changed together.
 */
#include "PtzResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// ORs WS_VISIBLE into each item, so the lists below leave it out; an item that must start hidden
// can't be made with this helper.
DialogItemTemplate PtzItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx, int cy,
                           DWORD style)
{
    return ItemInPixels(className, id, text, x, y, cx, cy, WS_VISIBLE | style);
}

void RegisterPresetList()
{
    DialogTemplate presets;
    presets.id = IDD_SET_PRESET;
    presets.caption = L"PresetPoint Set";
    presets.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    presets.fontName = L"MS Shell Dlg";
    presets.fontSize = 8;
    // The frame is sized from the items: the list ends at 120 + 120 = 240, which leaves a margin
    // of 4, and the group box at 4 + 104 = 108, which leaves 5.
    presets.cx = AcrossPixels(244);
    presets.cy = DownPixels(113);
    // The three fixed texts share id 0, so they can't be told apart by id. ES_NUMBER stops typed
    // letters but not pasted ones, so the number still has to be checked when it is read.
    presets.items = {
        PtzItem(L"Button", 0, L"PresetPoint Set", 4, 4, 112, 104, BS_GROUPBOX),
        PtzItem(L"Static", 0, L"No.", 12, 22, 28, 8, 0),
        PtzItem(L"Edit", IDC_PRESET_NUMBER, L"", 42, 20, 66, 12, WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP),
        PtzItem(L"Static", 0, L"Name", 12, 44, 28, 8, 0),
        PtzItem(L"Edit", IDC_PRESET_NAME, L"", 42, 42, 66, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        PtzItem(L"Button", IDC_PRESET_SET, L"Set", 16, 80, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_PRESET_DELETE, L"Delete", 66, 80, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(WC_LISTVIEW, IDC_PRESET_LIST, L"", 120, 4, 120, 104,
                WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP),
    };
    RegisterDialogTemplate(presets);
}

void RegisterCruiseEditor()
{
    DialogTemplate cruises;
    cruises.id = IDD_CRUISE;
    cruises.caption = L"CruiseConfig";
    cruises.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    cruises.fontName = L"MS Shell Dlg";
    cruises.fontSize = 8;
    cruises.cx = AcrossPixels(297);
    cruises.cy = DownPixels(203);
    // Shared by both lists. LVS_SHOWSELALWAYS keeps the chosen rows marked while the focus is on a
    // button such as ">>" or "Up".
    constexpr DWORD kList = WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP;
    // The name combo and the name edit share the place at 52, 6, and the edit starts disabled. The
    // combo's height of 120 includes its dropped-down list, not just the closed box.
    cruises.items = {
        PtzItem(L"Static", 0, L"CruiseName", 6, 8, 44, 8, 0),
        PtzItem(L"ComboBox", IDC_CRUISE_NAMES, L"", 52, 6, 100, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        PtzItem(L"Edit", IDC_CRUISE_NAME_EDIT, L"", 52, 6, 100, 12, WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED),
        PtzItem(L"Button", IDC_CRUISE_NEW, L"New", 160, 5, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_MODIFY, L"Mod", 204, 5, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_DELETE, L"Del", 248, 5, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Static", IDC_CRUISE_PRESET_LABEL, L"Select Preset", 6, 26, 80, 8, 0),
        PtzItem(WC_LISTVIEW, IDC_CRUISE_PRESETS, L"", 6, 36, 100, 140, kList),
        PtzItem(L"Button", IDC_CRUISE_ADD, L">>", 110, 60, 30, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_REMOVE, L"<<", 110, 80, 30, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_UP, L"Up", 110, 110, 30, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_DOWN, L"Down", 110, 130, 30, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Static", IDC_CRUISE_POINTS_LABEL, L"Cruise", 144, 26, 80, 8, 0),
        PtzItem(WC_LISTVIEW, IDC_CRUISE_POINTS, L"", 144, 36, 148, 140, kList),
        PtzItem(L"Button", IDC_CRUISE_SAVE, L"Save", 160, 182, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_CANCEL, L"Cancel", 204, 182, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
        PtzItem(L"Button", IDC_CRUISE_EXIT, L"Exit", 248, 182, 40, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(cruises);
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
    // A child without WS_VISIBLE, so it stays unseen until it is shown explicitly.
    panel.style = WS_CHILD | DS_SETFONT;
    panel.fontName = L"MS Shell Dlg";
    panel.fontSize = 8;
    panel.cx = 170;
    panel.cy = 500;
    RegisterDialogTemplate(panel);

    RegisterPresetList();
    RegisterCruiseEditor();
}
