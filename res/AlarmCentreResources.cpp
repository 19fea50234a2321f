/*
 * Builds the alarm centre's dialog and menu templates in code and registers them, together with
 * its icons, under fixed numeric ids, so that windows can be made from them by id later.
 * RegisterAlarmCentreResources is the one entry point: it settles the program folder, registers
 * the icons from it, then runs the helpers, each of which fills local templates and hands them
 * over. Nothing is kept here between calls. The ids are the link to the code that uses the
 * dialogs, so changing one here means changing it there.
 */
#include "AlarmCentreResources.h"

#include "DialogItems.h"
#include "IconFiles.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

#include <string>

namespace {

// The icons of the device information list (the cell marks) and of the alarm list's mark.
constexpr UINT kIconIds[] = {149, 150, 157, 160, 161, 162, 163, 164, 167, 168, 169, 170, 171, 172, 173, 174, 190, 191,
                             193, 194, 201,
                             // The alarm board's iDms kind marks.
                             252, 253, 254, 255, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271,
                             272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289,
                             290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 305, 306};

void RegisterTemplate()
{
    DialogTemplate dialog;
    dialog.id = 154;
    // DS_SETFONT is what makes a dialog template carry a font; the font name and size below depend
    // on it.
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.cx = 1024;
    dialog.cy = 768;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The styles shared by the report lists; each list adds how its rows are drawn or supplied.
    const DWORD report = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    // Several controls share the same area, all of them created visible: lists 1093 and 1096 and
    // tree 1094 lie over each other on the left, and control 1132 encloses list 1095 on the right.
    // The owner-drawn lists need a parent that paints their rows. List 1095 is LVS_OWNERDATA: it
    // stores no row texts but asks its parent for them. The class name in braces is the class id
    // of an ActiveX control, not a registered window class.
    dialog.items = {
        VisibleItem(WC_LISTVIEWW, 1092, L"", 290, 659, 720, 93, report | LVS_OWNERDRAWFIXED | LVS_SINGLESEL),
        VisibleItem(WC_LISTVIEWW, 1093, L"", 12, 139, 250, 375, report | LVS_OWNERDRAWFIXED | LVS_SINGLESEL),
        VisibleItem(WC_TREEVIEWW, 1094, L"", 12, 137, 250, 352,
                    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_BORDER |
                        WS_TABSTOP),
        VisibleItem(WC_LISTVIEWW, 1095, L"", 290, 91, 720, 513, report | LVS_SINGLESEL | LVS_OWNERDATA),
        VisibleItem(WC_LISTVIEWW, 1096, L"", 12, 164, 250, 375, report | LVS_OWNERDRAWFIXED | LVS_SINGLESEL),
        VisibleItem(L"Static", 1086, L"ListInfo", 24, 70, 171, 16, SS_LEFT),
        VisibleItem(L"Static", 1088, L"DeviceInfo", 291, 70, 371, 16, SS_LEFT),
        VisibleItem(L"Static", 1089, L"AlarmDetailInfo", 24, 559, 196, 16, SS_LEFT),
        VisibleItem(L"Edit", 1131, L"", 12, 579, 250, 173, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
        VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", 1132, L"", 288, 68, 724, 543, 0),
    };
    RegisterDialogTemplate(dialog);
}

// The iDms alarm list: a small captioned pop-up, sized by the alarm centre when it shows it.
void RegisterIDmsAlarmInfoTemplate()
{
    DialogTemplate dialog;
    dialog.id = 249;
    dialog.caption = L"iDmsAlarmInfo";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.cx = 282;
    dialog.cy = 198;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The list leaves a small margin on the right and below: 275 by 175 within 282 by 198.
    dialog.items = {
        VisibleItem(WC_LISTVIEWW, 1298, L"", 0, 0, 275, 175,
                    LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}

// The forwarding dialog: its server boxes are made at run time, the buttons placed by the fill.
void RegisterSendCdsTemplate()
{
    DialogTemplate dialog;
    dialog.id = 204;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.caption = L"SendCDS";
    dialog.cx = 430;
    dialog.cy = 212;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // The order of the items is also the tab order, so Send comes before Close although its id is
    // the higher one.
    dialog.items = {
        VisibleItem(L"Button", 1151, L"Send", 161, 145, 54, 23, BS_PUSHBUTTON | WS_TABSTOP),
        VisibleItem(L"Button", 1150, L"Close", 225, 145, 54, 23, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}

// The save-alarm-configuration dialog.
void RegisterSaveToConfigTemplate()
{
    DialogTemplate dialog;
    dialog.id = 150;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.caption = L"SaveToConfig";
    dialog.cx = 300;
    dialog.cy = 96;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    // Ids need to be unique only within one dialog: 1086 and 1088 are labels in template 154, but
    // the name box and the Cancel button here. The label has -1 because no code needs to find it.
    // Cancel does not use IDCANCEL, so the Esc key, which the dialog manager reports as IDCANCEL,
    // does not arrive as a click on this button.
    dialog.items = {
        VisibleItem(L"Static", -1, L"Name", 14, 20, 50, 16, 0),
        VisibleItem(L"Edit", 1086, L"", 70, 16, 214, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", 1087, L"Save", 124, 58, 76, 24, BS_PUSHBUTTON | WS_TABSTOP),
        VisibleItem(L"Button", 1088, L"Cancel", 208, 58, 76, 24, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}

// The tool bar under the video panes: a child whose skin makes its buttons.
void RegisterRelateToolTemplate()
{
    DialogTemplate dialog;
    dialog.id = 197;
    // WS_CHILD means that it can only be created inside a parent window, unlike the pop-ups above.
    dialog.style = WS_CHILD | WS_SYSMENU | DS_SETFONT;
    dialog.cx = 186;
    dialog.cy = 95;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    // Registered with an empty item list, so the dialog starts without any control.
    RegisterDialogTemplate(dialog);
}

// Each template is an unnamed bar around one or more popups. A popup has no command id and is
// found by its position, so new ones belong at the end of the list. The command ids are distinct
// across all four menus, which lets one window handle several of them.
void RegisterMenus()
{
    RegisterMenuTemplate(MenuTemplate{
        141,
        L"",
        {MenuPopup(L"AlarmVideo", {MenuCommand(L"Start Talk", 32821), MenuCommand(L"send_to_remote", 32811),
                                   MenuCommand(L"MapToVMS", 32797), MenuCommand(L"send_to_playback", 32847)})}});
    // Equal texts have different ids on purpose of telling the lists apart: RelatePre is 32801
    // under DeviceInfo, 32840 under HostInfo, 32841 under DeviceDis and 32830 under HostChl. The
    // id alone therefore tells the handler which popup was used.
    RegisterMenuTemplate(MenuTemplate{
        145,
        L"",
        {MenuPopup(L"AlarmInfo", {MenuCommand(L"SaveToConfig", 32796),
                                  MenuPopup(L"Order", {MenuCommand(L"ByTree", 32798), MenuCommand(L"ByName", 32799),
                                                       MenuCommand(L"ByState", 32800)})}),
         MenuPopup(L"DeviceInfo", {MenuCommand(L"RelatePre", 32801), MenuCommand(L"Defend", 32828),
                                   MenuCommand(L"ConfigRelate", 32824)}),
         MenuPopup(L"HostInfo", {MenuCommand(L"RelatePre", 32840), MenuCommand(L"ClearHost", 32818),
                                 MenuCommand(L"ConfigRelate", 32826)}),
         MenuPopup(L"DeviceDis", {MenuCommand(L"RelatePre", 32841), MenuCommand(L"ConfigRelate", 32825)}),
         MenuPopup(L"Defend", {MenuCommand(L"Defend", 32829)}),
         MenuPopup(L"HostChl", {MenuCommand(L"RelatePre", 32830), MenuCommand(L"ConfigRelate", 32839)})}});
    // The ids do not follow the order of the items: Defend, 32854, stands before ClearHost, 32853.
    // Code must not derive an id from an item's position.
    RegisterMenuTemplate(MenuTemplate{
        248,
        L"",
        {MenuPopup(L"HostBtnMenu", {MenuCommand(L"RelatePre", 32852), MenuCommand(L"Defend", 32854),
                                    MenuCommand(L"ClearHost", 32853), MenuCommand(L"ConfigRelate", 32855)})}});
    RegisterMenuTemplate(
        MenuTemplate{247,
                     L"",
                     {MenuPopup(L"idmsChannelMenu",
                                {MenuCommand(L"DisRelatePre", 32848), MenuCommand(L"iDmsRelatePre", 32859),
                                 MenuCommand(L"Defend", 32849), MenuCommand(L"DisRelateConfig", 32850),
                                 MenuCommand(L"AlarmRelateConfig", 32851), MenuCommand(L"ShowAlarmInfo", 32858)})}});
}

}  // namespace

// Has to run before a dialog or menu is made from these ids. The folder is taken by value, so the
// default can replace it without touching the caller's string.
void RegisterAlarmCentreResources(std::wstring programFolder)
{
    if (programFolder.empty())
        programFolder = ProgramFolderOfModule();
    // The icons alone depend on the folder; the templates below are complete in the code.
    RegisterIconFiles(programFolder, kIconIds);
    RegisterTemplate();
    RegisterIDmsAlarmInfoTemplate();
    RegisterSendCdsTemplate();
    RegisterSaveToConfigTemplate();
    RegisterRelateToolTemplate();
    RegisterMenus();
}
