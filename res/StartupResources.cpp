#include "StartupResources.h"

#include "AlarmCentreResources.h"
#include "DialogItems.h"
#include "IconFiles.h"
#include "MsgBarResources.h"

#include "win/Controls.h"
#include "win/Files.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

#include <string>

namespace {

// The icons the icon generator writes, by resource id.
constexpr UINT kStartupIconIds[] = {128,  1005, 1006, 1007, 1008, 1009, 1011, 1012, 1013, 1014, 1015,
                                    1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026,
                                    1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 140,  141,  142,
                                    143,  144,  151,  152,  153,  154,  155,  156,  158,  159};

constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

DialogItemTemplate StartupItem(const wchar_t* className, int id, const wchar_t* text, RECT rect, DWORD style)
{
    return VisibleItem(className, id, text, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, style);
}

DialogTemplate Dialog(int id, const wchar_t* caption, DWORD style, int width, int height)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    dialog.style = style;
    dialog.cx = width;
    dialog.cy = height;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    return dialog;
}

void RegisterDialogs()
{
    // The framework's About box of the application.
    DialogTemplate about = Dialog(100, L"About VelaVideoMonitor", kModalStyle, 330, 110);
    about.items.push_back(StartupItem(L"Static", -1, L"#128", RECT{16, 16, 48, 48}, SS_ICON));
    about.items.push_back(StartupItem(L"Static", -1, L"VelaVideoMonitor V1.0930", RECT{64, 18, 300, 34}, SS_NOPREFIX));
    about.items.push_back(
        StartupItem(L"Static", -1, L"Copyright (C) Vela. All rights reserved.", RECT{64, 40, 300, 56}, 0));
    about.items.push_back(
        StartupItem(L"Button", IDOK, L"OK", RECT{236, 72, 316, 98}, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP));
    RegisterDialogTemplate(about);

    // The login window draws itself from its skin; its controls come from the skin too. Its
    // labels are transparent, so the background is painted under the children as well.
    RegisterDialogTemplate(Dialog(108, L"VideoMonitor", WS_POPUP | DS_SETFONT, 356, 233));

    // The main working dialog: a child that fills the view.
    RegisterDialogTemplate(Dialog(130, L"", WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT, 1024, 768));

    // The About box of the bottom toolbar's system menu.
    DialogTemplate velaAbout = Dialog(177, L"About", kModalStyle, 300, 120);
    velaAbout.items.push_back(
        StartupItem(L"Static", -1, L"VelaVideoMonitor V1.0930", RECT{20, 18, 280, 34}, SS_NOPREFIX));
    velaAbout.items.push_back(
        StartupItem(L"Static", -1, L"Copyright (C) Vela. All rights reserved.", RECT{20, 42, 280, 58}, 0));
    velaAbout.items.push_back(
        StartupItem(L"Button", 145, L"OK", RECT{204, 80, 284, 106}, BS_DEFPUSHBUTTON | WS_TABSTOP));
    RegisterDialogTemplate(velaAbout);
}

} // namespace

void RegisterStartupResources()
{
    // The icon files lie in the program folder, wherever the program was started from.
    const std::wstring folder = ProgramFolderOfModule();
    RegisterIconFiles(folder, kStartupIconIds);
    RegisterCursorFile(folder, IDC_ZOOM_CURSOR_FILE);
    RegisterDialogs();
    RegisterAlarmCentreResources(folder);
    RegisterMsgBarResources();
    RegisterStringResource(100, L"OLE 初始化失败。请确保 OLE 库是正确的版本。");
    RegisterStringResource(128, L"VelaVideoMonitor");
}
