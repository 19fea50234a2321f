/*
 * Builds the templates of the pane menu and the screen-division menu and registers them. Small
 * helpers make entries, separators and pop-ups as values, which are nested into one pop-up for
 * each menu.
 */
#include "ManageDlg.h"
#include "win/Resources.h"

namespace {

// The flags keep the template's default; only separators and pop-ups set their own.
MenuItemTemplate Item(const wchar_t* text, UINT id)
{
    MenuItemTemplate item;
    item.text = text;
    item.id = id;
    return item;
}

MenuItemTemplate Separator()
{
    MenuItemTemplate item;
    item.flags = MF_SEPARATOR;
    return item;
}

MenuItemTemplate Popup(const wchar_t* text, std::vector<MenuItemTemplate> children)
{
    MenuItemTemplate item;
    item.text = text;
    item.flags = MF_POPUP;
    item.children = std::move(children);
    return item;
}

}  // namespace

// The pane menu (137) and the screen-division menu (138) of the main working dialog.
void RegisterManageDlgMenus()
{
    // A static local is initialised once, so the templates are registered on the first call and
    // later calls do nothing.
    static const bool registered = [] {
        MenuTemplate pane;
        pane.id = IDR_PANE_MENU;
        pane.name = L"VW_RightMenu";
        pane.items.push_back(Popup(L"VW_RightMenu",
                                   {Item(L"Window:", 32771), Separator(), Item(L"CloseCurrentWnd", ID_PANE_CLOSE),
                                    Item(L"CloseAllWindow", ID_PANE_CLOSE_ALL), Separator(),
                                    Item(L"Audio", ID_PANE_AUDIO), Item(L"Start Record", ID_PANE_RECORD),
                                    Item(L"CatchPIC", ID_PANE_SNAPSHOT), Item(L"Color", ID_PANE_COLOR),
                                    Item(L"StartVoiceTalk", ID_PANE_TALK), Separator(),
                                    Item(L"SaveToTask", ID_PANE_SAVE_TO_TASK), Item(L"MapToVMS", ID_PANE_MAP_TO_VMS)}));
        RegisterMenuTemplate(pane);

        MenuTemplate screen;
        screen.id = IDR_SCREEN_MENU;
        screen.name = L"ScreenDivision";
        std::vector<MenuItemTemplate> items;
        // The order fixes the command ids: entry i gets 32783 + i, so OneScreen is 32783 and
        // FullScreen 32793. TranslateScreenMenu relabels by position from a list in this same
        // order, so a change here must be made there too.
        const wchar_t* const keys[] = {L"OneScreen",      L"FourScreen",      L"SixScreen",       L"EightScreen",
                                       L"NineScreen",     L"ThirteenScreen",  L"SixteenScreen",   L"TwentyScreen",
                                       L"TwentyFiveScreen", L"ThirtySixScreen", L"FullScreen"};
        // The bound must equal the number of keys.
        for (UINT i = 0; i < 11; ++i)
            items.push_back(Item(keys[i], 32783 + i));
        screen.items.push_back(Popup(L"ScreenDivision", std::move(items)));
        RegisterMenuTemplate(screen);
        return true;
    }();
    (void)registered;
}
