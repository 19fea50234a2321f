#include "WindowTour.h"

#include "BottomToolDlg.h"
#include "ConfigDlg.h"
#include "users/LogDlg.h"
#include "CoreContext.h"
#include "devices/DeviceTreeDlg.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "QuitDlg.h"
#include "VelaVideoMonitorView.h"
#include "VelaVideoMonitorApp.h"
#include "tvwall/DlgTvWall.h"
#include "playback/VideoImplementation.h"
#include "alarm/centre/SearchAlarmDlg.h"
#include "alarm/centre/AlarmDlg.h"
#include "users/SoftUpdataDlg.h"

#include "automation/ControlAutomation.h"
#include "automation/TextRecorder.h"
#include "res/AlarmConfigResources.h"
#include "res/AllResources.h"
#include "res/AlarmSearchResources.h"
#include "res/AlarmVideoResources.h"
#include "res/BottomToolResources.h"
#include "res/ConfigMenuResources.h"
#include "res/DownloadResources.h"
#include "res/FaceShowResources.h"
#include "res/FavoritePageResources.h"
#include "res/LivePopupResources.h"
#include "res/LocalFileResources.h"
#include "res/LocalSetResources.h"
#include "res/LogResources.h"
#include "res/MapResources.h"
#include "res/MsgBarResources.h"
#include "res/PaneMenuResources.h"
#include "res/PlaybackResources.h"
#include "res/PtzResources.h"
#include "res/QuitResources.h"
#include "res/SkinControlResources.h"
#include "res/SliceAnalyseResources.h"
#include "res/SoftUpdataResources.h"
#include "res/StartupResources.h"
#include "res/SystemTextResources.h"
#include "res/TaskEditorResources.h"
#include "res/TvWallResources.h"
#include "mfc/Wnd.h"
#include "model/FLDevice.h"
#include "video/VideoSurface.h"
#include "win/Contrast.h"
#include "win/Controls.h"
#include "win/ToolTipTools.h"
#include "win/Dialogs.h"
#include "win/Profile.h"
#include "win/ResourceLists.h"
#include "win/Resources.h"
#include "win/Utf.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

using vela::automation::SeenText;

// The right column's page buttons: the device tree's page, the PTZ page and the configuration panel's.
constexpr UINT kChannelListPage = 5273;
constexpr UINT kPtzPage = kChannelListPage + 1;
constexpr UINT kSettingPage = 5276;
constexpr UINT kLastPage = 5278;
// The panels the device and Settings pages show.
constexpr UINT kDevicePanel = 104;
constexpr UINT kSettingsPanel = 244;
// The alarm centre's buttons: the device information list in place of the alarm's videos, and
// the device alarm board on and off.
constexpr UINT kAlarmListButton = 1204;
constexpr UINT kBoardOnButton = 5071;
constexpr UINT kBoardOffButton = 5072;
constexpr UINT kAlarmCentreHideButton = 1099;
// The tool bar over the alarm's videos: its button of the send-to-VMS dialog.
constexpr UINT kSendToVmsButton = 1194;
// Its buttons of the alarm task, plan, relation and global settings dialogs.
constexpr UINT kAlarmConfigButtons[] = {1101, 1102, 1103, 1104};
// The alarm list's "All" tab.
constexpr UINT kAllAlarmsTab = 1173;
// Room a list may leave to no column (a border's rounding) while a cell ends in an ellipsis.
constexpr int kUnusedListSlack = 8;
using vela::automation::TextRecorder;

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> all;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        all.push_back(child);
    return all;
}

// Every top-level window, topmost first.
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> all;
    EnumWindows(
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

INT_PTR CALLBACK BareDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class Tour {
public:
    Tour(vela::automation::Session& ui, const std::wstring& folder) : ui(ui), folder(WideToUtf8(folder)) {}

    void VisitTopLevel(HWND window)
    {
        const bool shown = IsWindowVisible(window) != FALSE;
        if (!shown)
            ShowWindow(window, SW_SHOWNOACTIVATE);
        const std::wstring name = Name(window);
        Look(window, name);
        Picture(window, name);
        HoverTips(window, name);
        VisitContextMenus(window, name);
        VisitPages(window, name);
        if (!shown && IsWindow(window))
            ShowWindow(window, SW_HIDE);
    }

    void VisitTemplate(int id, HWND host)
    {
        const DialogTemplate* dialogTemplate = FindDialogTemplate(MAKEINTRESOURCEW(id));
        if (dialogTemplate == nullptr)
            return;
        const bool child = (dialogTemplate->style & WS_CHILD) != 0;
        HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), child ? host : nullptr, &BareDialog, 0);
        if (dialog == nullptr) {
            result.faults.push_back(L"template " + std::to_wstring(id) + L": cannot be opened");
            return;
        }
        CInitLanguage::GetInstance()->TranslateDialog(dialog);
        if (child)
            ShowWindow(host, SW_SHOWNOACTIVATE);
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        const std::wstring name = L"template " + std::to_wstring(id);
        Look(dialog, name, false);
        Picture(child ? host : dialog, name);
        DestroyWindow(dialog);
        if (child)
            ShowWindow(host, SW_HIDE);
    }

    // A dialog made and run modal when a person asks for it, with the data it shows then: opened
    // by clicking its way there from the main window, looked at while it runs, then answered as a
    // person does: answers[n] for the n-th dialog that opens meanwhile, a cancel for the others.
    using Answer = std::function<void(HWND)>;
    void VisitModal(HWND main, std::initializer_list<UINT> clicks, const std::wstring& what,
                    std::vector<Answer> answers = {})
    {
        std::size_t opened = 0;
        const int watcher = ui.WhenAnyWindowOpens([&](HWND window) {
            if (ClassOf(window) != L"#32770")
                return;
            const std::wstring name = what + L" - " + Name(window);
            Look(window, name);
            Picture(window, name);
            VisitPages(window, name);
            if (opened < answers.size() && answers[opened])
                answers[opened](window);
            else
                PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            ++opened;
        });
        for (UINT id : clicks) {
            HWND control = ui.Control(main, static_cast<int>(id));
            if (control == nullptr || !IsWindowVisible(control))
                break;
            if (!IsWindowEnabled(control)) {
                result.faults.push_back(what + L" | " + Where(control) + L" | disabled");
                break;
            }
            ui.Click(control);
            ui.Pump();
        }
        ui.RemoveWatcher(watcher);
        if (opened < std::max<std::size_t>(answers.size(), 1))
            result.faults.push_back(what + L" | did not open");
    }

    // A dialog run modal by a double click at a point of a window.
    void VisitModalAt(POINT screen, const std::wstring& what)
    {
        int opened = 0;
        const int watcher = ui.WhenAnyWindowOpens([&](HWND window) {
            if (ClassOf(window) != L"#32770")
                return;
            ++opened;
            const std::wstring name = what + L" - " + Name(window);
            Look(window, name);
            Picture(window, name);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        ui.DoubleClick(screen);
        ui.Pump();
        ui.RemoveWatcher(watcher);
        if (opened == 0)
            result.faults.push_back(what + L" | did not open");
    }

    // Answers a dialog by clicking its control id.
    Answer ClickOn(UINT id)
    {
        return [this, id](HWND dialog) {
            if (HWND control = ui.Control(dialog, static_cast<int>(id)))
                ui.Click(control);
        };
    }

    // Answers a password box: the text typed into its edit and Enter, times over.
    Answer TypeInto(UINT edit, const std::wstring& text, int times = 1)
    {
        return [this, edit, text, times](HWND dialog) {
            if (HWND control = ui.Control(dialog, static_cast<int>(edit)))
                ui.Click(control);
            for (int i = 0; i < times; ++i) {
                ui.Type(text);
                ui.PressKey(VK_RETURN);
            }
        };
    }

    // The context menus of the trees and lists of a window shown now, each opened as a person
    // opens it: a right click on each shown item of a tree, on the first row of a list.
    void VisitContextMenus(HWND window, const std::wstring& name)
    {
        std::vector<HWND> controls;
        std::function<void(HWND)> collect = [&](HWND parent) {
            for (HWND child : Children(parent)) {
                if (!IsWindowVisible(child))
                    continue;
                const std::wstring cls = ClassOf(child);
                if (cls == WC_TREEVIEWW || cls == WC_LISTVIEWW)
                    controls.push_back(child);
                else
                    collect(child);
            }
        };
        collect(window);
        for (HWND control : controls)
            VisitControlMenus(control, name);
    }

    // The menus of one tree or list: a right click on each shown item of a tree, on the first
    // row of a list and on its blank area below the rows.
    void VisitControlMenus(HWND control, const std::wstring& name)
    {
        {
            std::vector<POINT> points;
            if (ClassOf(control) == WC_TREEVIEWW) {
                auto next = [&](HTREEITEM from, UINT how) {
                    return reinterpret_cast<HTREEITEM>(
                        SendMessageW(control, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
                };
                HTREEITEM item = next(nullptr, TVGN_FIRSTVISIBLE);
                for (int n = 0; item != nullptr && n < 12; ++n, item = next(item, TVGN_NEXTVISIBLE)) {
                    const RECT box = vela::automation::TreeItemRect(control, item, true);
                    if (!IsRectEmpty(&box))
                        points.push_back(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
                }
            } else {
                // Its first row, and the blank below its rows (a list's own menu there).
                RECT box{LVIR_LABEL, 0, 0, 0};
                if (SendMessageW(control, LVM_GETITEMCOUNT, 0, 0) > 0 &&
                    SendMessageW(control, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&box)))
                    points.push_back(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
                RECT client{};
                GetClientRect(control, &client);
                const int count = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
                RECT last{LVIR_BOUNDS, 0, 0, 0};
                const int below =
                    count > 0 && SendMessageW(control, LVM_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last))
                        ? last.bottom
                        : client.top + 24;
                if (client.bottom - 6 > below)
                    points.push_back(POINT{(client.left + client.right) / 2, client.bottom - 6});
            }
            for (POINT at : points) {
                ClientToScreen(control, &at);
                HWND under = WindowFromPoint(at);
                if (under == control || IsChild(control, under))
                    VisitContextMenu(at, name + L" | menu of " + Where(control));
            }
        }
    }

    // The menu a right click at a point opens, and each of its sub-menus, opened by a click on
    // its item as a person opens it (the menu is opened again for each).
    void VisitContextMenu(POINT at, const std::wstring& name, bool leftClick = false)
    {
        std::vector<std::vector<int>> paths{{}};
        for (std::size_t next = 0; next < paths.size() && next < 32; ++next) {
            const std::vector<int> path = paths[next];
            std::size_t depth = 0;
            bool shown = false;
            const int watcher = ui.WhenAnyWindowOpens([&](HWND window) {
                const std::wstring cls = ClassOf(window);
                if (cls == L"#32770") {
                    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);  // not a menu: nothing to look at
                    return;
                }
                if (cls != L"#32768")
                    return;
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
                const std::size_t open = depth + 1;  // levels of the menu open now
                if (depth < path.size()) {
                    wchar_t text[256] = {};
                    GetMenuStringW(menu, static_cast<UINT>(path[depth]), text, 256, MF_BYPOSITION);
                    ++depth;
                    if (ui.ChooseMenuItem(text))
                        return;
                } else {
                    shown = true;
                    // A menu already seen as it is (the same items, say of another tile or
                    // tree item of its kind) is not looked at again.
                    std::wstring items;
                    for (int index = 0; index < GetMenuItemCount(menu); ++index) {
                        wchar_t text[256] = {};
                        GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
                        items += text + std::wstring(L"\n");
                    }
                    if (!menusSeen.insert(items).second) {
                        for (std::size_t level = 0; level < open; ++level)
                            ui.PressKey(VK_ESCAPE);
                        return;
                    }
                    std::wstring where = name;
                    for (int index : path)
                        where += L" > " + std::to_wstring(index + 1);
                    Look(window, where);
                    if (next == 0 || path.size() == 1)
                        Picture(window, where);
                    const int count = GetMenuItemCount(menu);
                    for (int index = 0; index < count && path.size() < 3; ++index)
                        if (GetSubMenu(menu, index) != nullptr &&
                            !(GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION) &
                              (MF_GRAYED | MF_DISABLED))) {
                            std::vector<int> deeper = path;
                            deeper.push_back(index);
                            paths.push_back(deeper);
                        }
                }
                // Every open level closes, one Esc each.
                for (std::size_t level = 0; level < open; ++level)
                    ui.PressKey(VK_ESCAPE);
            });
            // Each opening a few pixels aside from the last: two clicks in one place are a double click.
            const POINT click{at.x + (next % 2 == 0 ? 0 : 6), at.y};
            if (leftClick)
                ui.Click(click);
            else
                ui.RightClick(click);
            ui.Pump();
            ui.RemoveWatcher(watcher);
            if (!shown)
                break;
        }
    }

    void Fault(const std::wstring& line) { result.faults.push_back(line); }

    // What a click on a shown control opens, as a person sees it: a dialog run modal (answered
    // with a cancel once looked at), a window shown (looked at with its pages, tips and menus,
    // then put away) or a menu (each of its sub-menus). False when the control is not there to click.
    bool VisitWhatOpens(HWND parent, UINT id, const std::wstring& what)
    {
        HWND control = ShownControl(parent, id);
        if (control == nullptr || !IsWindowEnabled(control))
            return false;
        bool opened = false;
        std::set<HWND> before;
        for (HWND window : TopLevelWindows())
            if (IsWindowVisible(window))
                before.insert(window);
        bool menu = false;
        const int watcher = ui.WhenAnyWindowOpens([&](HWND window) {
            const std::wstring cls = ClassOf(window);
            if (cls == L"#32768") {
                menu = true;
                ui.PressKey(VK_ESCAPE);
                return;
            }
            if (cls != L"#32770" || !IsModal(window))
                return;
            const std::wstring name = what + L" - " + Name(window);
            opened = true;
            Look(window, name);
            Picture(window, name);
            VisitPages(window, name);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            before.insert(window);
        });
        ui.Click(control);
        ui.Pump();
        ui.RemoveWatcher(watcher);
        if (menu) {
            VisitContextMenu(ui.CentreOf(control), what + L" | menu", true);
            return true;
        }
        for (HWND window : TopLevelWindows()) {
            const std::wstring cls = ClassOf(window);
            if (before.count(window) != 0 || !IsWindowVisible(window) || cls == TOOLTIPS_CLASS || cls == L"#32768")
                continue;
            const std::wstring name = what + L" - " + Name(window);
            opened = true;
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ui.Pump();
            Look(window, name);
            Picture(window, name);
            HoverTips(window, name);
            VisitContextMenus(window, name);
            VisitPages(window, name);
            if (IsWindow(window))
                ShowWindow(window, SW_HIDE);
        }
        if (!opened)
            Fault(what + L" | nothing opened" + (IsWindow(control) ? Covering(control) : L""));
        return true;
    }

    // What lies over a control's middle where a person would click it, when not the control.
    static std::wstring Covering(HWND control)
    {
        HWND under = WindowFromPoint(vela::automation::Session::CentreOf(control));
        if (under == nullptr || under == control || IsChild(control, under))
            return L"";
        HWND top = GetAncestor(under, GA_ROOT);
        return L", under " + Name(top) + L" (" + Where(under) + L")";
    }

    // A dialog that runs its own loop: its owner is disabled meanwhile.
    static bool IsModal(HWND dialog)
    {
        HWND owner = GetWindow(dialog, GW_OWNER);
        return owner == nullptr || !IsWindowEnabled(owner);
    }

    // Each page of the main window's right column as its button shows it, with what the
    // configuration page's buttons open; the device tree's page again at the end.
    void VisitMainPages(CManageDlg& panes)
    {
        HWND main = GetAncestor(panes.GetSafeHwnd(), GA_ROOT);
        for (UINT page = kChannelListPage; page <= kLastPage; ++page) {
            const int index = static_cast<int>(page - kChannelListPage);
            // The page buttons are the dialog's own: the device panel's buttons take ids of theirs.
            HWND button = GetDlgItem(panes.GetSafeHwnd(), static_cast<int>(page));
            if (panes.rightPage != index && button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button)) {
                SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                ui.Click(button);
                WaitFor([&] { return panes.rightPage == index; }, 2);
            }
            const std::wstring name = L"VideoMonitor page " + std::to_wstring(index + 1);
            if (panes.rightPage != index) {
                Fault(name + L" | its button did not show the page" + (button ? Covering(button) : L""));
                continue;
            }
            Look(main, name);
            Picture(main, name);
            HoverTips(main, name);
            VisitContextMenus(main, name);
            if (page == kChannelListPage)
                VisitDevicePanelPages(panes, main, name);
            if (CDialog* settings = panes.Panel(kSettingsPanel); page == kSettingPage && settings != nullptr)
                for (UINT config : {IDC_CONFIG_LOCAL_SETTING, IDC_CONFIG_PASSWORD}) {
                    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                    if (!VisitWhatOpens(settings->GetSafeHwnd(), config, name + L" button " + std::to_wstring(config)))
                        Fault(name + L" | button " + std::to_wstring(config) + L" did not show");
                }
        }
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (HWND channels = GetDlgItem(panes.GetSafeHwnd(), static_cast<int>(kChannelListPage)))
            ui.Click(channels);
        ui.Pump();
    }

    // The device panel's favourites and history pages, as its buttons show them, with the menus
    // of their lists; the devices page again after.
    void VisitDevicePanelPages(CManageDlg& panes, HWND main, const std::wstring& name)
    {
        auto* devices = dynamic_cast<CDeviceTreeDlg*>(panes.Panel(kDevicePanel));
        if (devices == nullptr || devices->GetSafeHwnd() == nullptr) {
            Fault(name + L" | the device panel is not there");
            return;
        }
        for (int page : {1, 2, 0}) {
            CWnd* button = devices->PageButtonOf(page);
            if (button == nullptr || !button->IsWindowVisible()) {
                Fault(name + L" | the device panel's page button " + std::to_wstring(page + 1) + L" did not show");
                continue;
            }
            ui.Click(button->GetSafeHwnd());
            WaitFor([&] { return devices->CurrentPage() == page; }, 2);
            const std::wstring shown = name + (page == 1 ? L" favourites" : page == 2 ? L" history" : L" devices");
            if (devices->CurrentPage() != page) {
                Fault(shown + L" | its button did not show the page" + Covering(button->GetSafeHwnd()));
                continue;
            }
            if (page == 0)
                break;
            Look(main, shown);
            Picture(main, shown);
            HoverTips(main, shown);
            VisitContextMenus(devices->GetSafeHwnd(), shown);
        }
    }

    // The main window full screen, as its button makes it, with the tool bar the mouse shows at
    // the bottom; Esc brings the window back.
    void VisitFullScreen(HWND main)
    {
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!ClickControl(main, IDC_SPLIT_FULL)) {
            Fault(L"Full screen | its button did not show");
            return;
        }
        Look(main, L"Full screen");
        Picture(main, L"Full screen");
        CVelaVideoMonitorApp* app = GetVelaApp();
        CBottomToolDlg* toolbar =
            app != nullptr && app->coreContext != nullptr ? app->coreContext->GetWindow<CBottomToolDlg>() : nullptr;
        HWND bar = toolbar != nullptr ? toolbar->GetSafeHwnd() : nullptr;
        // The bar shows while the mouse rests on the screen's bottom edge.
        RECT screen{};
        GetWindowRect(main, &screen);
        ui.MoveTo(POINT{(screen.left + screen.right) / 2, screen.bottom - 2});
        WaitFor([&] { return bar != nullptr && IsWindowVisible(bar); }, 3);
        if (bar == nullptr || !IsWindowVisible(bar)) {
            Fault(L"Full screen | the tool bar did not show");
        } else {
            Look(bar, L"Full screen tool bar");
            Picture(bar, L"Full screen tool bar");
            HoverTips(bar, L"Full screen tool bar");
        }
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
    }

    // The About box as the system menu's item makes it (no control on screen opens that menu).
    void VisitAboutBox()
    {
        CVelaAboutDlg about;
        if (!about.Create(177, nullptr)) {
            Fault(L"About | cannot be made");
            return;
        }
        about.ShowWindow(SW_SHOWNOACTIVATE);
        Look(about.GetSafeHwnd(), L"About");
        Picture(about.GetSafeHwnd(), L"About");
        about.DestroyWindow();
    }

    // The program update as the system menu's "Updata" makes it once its question is answered
    // yes (no control on screen opens that menu), with what the site answers; closed once the
    // answer is in, which asks nothing and restarts nothing.
    void VisitUpdate(ISoftUpdateHost& host, CWnd* parent)
    {
        CSoftUpdataDlg update(host, parent);
        if (!update.Create(IDD_SOFT_UPDATA_DIALOG, parent)) {
            Fault(L"Program Update | cannot be made");
            return;
        }
        update.ShowWindow(SW_SHOWNOACTIVATE);
        const bool answered = WaitFor([&] { return update.State() != CSoftUpdataDlg::Running; }, 60);
        if (!answered)
            Fault(L"Program Update | the site's answer did not come");
        Look(update.GetSafeHwnd(), L"Program Update");
        Picture(update.GetSafeHwnd(), L"Program Update");
        // While it runs, closing asks whether to stop, and an unattended run ends at any question.
        if (answered)
            update.SendMessage(WM_CLOSE);
        if (update.GetSafeHwnd() != nullptr)
            update.DestroyWindow();
    }

    // The playback module's alarm search as a person runs it once the alarm has come: the page's
    // button, a department of its tree, "Search"; the rows found and their menus are looked at.
    void VisitAlarmSearch(HWND module)
    {
        SetWindowPos(module, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!ClickControl(module, IDC_VI_ALARM_SEARCH_PAGE))
            return;
        HWND results = ui.Control(module, static_cast<int>(IDC_SEARCH_ALARM_RESULTS));
        HWND page = results != nullptr ? GetParent(results) : nullptr;
        HWND search = page != nullptr ? ui.Control(page, static_cast<int>(IDC_SEARCH_ALARM_SEARCH)) : nullptr;
        HWND tree = page != nullptr ? ui.ControlOfClass(page, WC_TREEVIEWW) : nullptr;
        if (tree == nullptr || search == nullptr || !IsWindowVisible(results)) {
            Fault(L"Alarm search | the page did not show");
            return;
        }
        POINT item{};
        if (!ItemPoint(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), item)) {
            Fault(L"Alarm search | its tree is empty");
            return;
        }
        ui.Click(item);
        ui.Pump();
        ui.Click(search);
        if (!WaitFor([&] { return Rows(results) > 0; }, 20))
            Fault(L"Alarm search | found nothing of the site's alarm");
        Look(module, L"Alarm search");
        Picture(module, L"Alarm search");
        VisitControlMenus(results, L"Alarm search");
    }

    // Pumps until the condition holds, for at most the given seconds: the site answers in its own time.
    bool WaitFor(const std::function<bool()>& condition, int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition() && std::chrono::steady_clock::now() < until) {
            ui.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    // The shown control of that id below a window: pages hidden meanwhile may use the same ids.
    static HWND ShownControl(HWND parent, UINT id)
    {
        for (HWND child : Children(parent)) {
            if (!IsWindowVisible(child))
                continue;
            if (GetDlgCtrlID(child) == static_cast<int>(id))
                return child;
            if (HWND found = ShownControl(child, id))
                return found;
        }
        return nullptr;
    }

    // Clicks a shown control found by its id below a window, when a person could.
    bool ClickControl(HWND parent, UINT id)
    {
        HWND control = ShownControl(parent, id);
        if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control))
            return false;
        ui.Click(control);
        ui.Pump();
        return true;
    }

    static int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

    static std::wstring Cell(HWND list, int row, int column)
    {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }

    // The screen point at the middle of a list's first row, or of a tree's item; false when not shown.
    static bool RowPoint(HWND list, POINT& at)
    {
        RECT box{LVIR_LABEL, 0, 0, 0};
        if (Rows(list) == 0 || !SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&box)))
            return false;
        at = POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ClientToScreen(list, &at);
        return true;
    }
    static bool ItemPoint(HWND tree, HTREEITEM item, POINT& at)
    {
        const RECT box = item != nullptr ? vela::automation::TreeItemRect(tree, item, true) : RECT{};
        if (IsRectEmpty(&box))
            return false;
        at = POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ClientToScreen(tree, &at);
        return true;
    }

    // The download page as a person uses it: a double click on a camera of its tree lists the
    // day's recordings; the first minute of the first is downloaded, its row measured meanwhile
    // and once finished. Then Local Files, searching the downloads, finds that file (its row and
    // menu measured); the file is deleted after, which leaves the program's folder as it was.
    void VisitDownloadAndLocalFiles(HWND module)
    {
        DownloadAndSearch(module);
        // The file goes as it came: the page's "Delete File" asks first, and an unattended run
        // ends at any message box.
        if (auto* playback = dynamic_cast<CVideoImplementation*>(CWnd::FromHandlePermanent(module)))
            for (const tagDownloadItem& item : playback->DownloadPage().Queue().items)
                if (item.state == kDownloadFinished)
                    DeleteFileW(playback->DownloadPage().BuildLocalFileName(item).c_str());
    }

    void DownloadAndSearch(HWND module)
    {
        SetWindowPos(module, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!ClickControl(module, IDC_VI_DOWNLOAD_PAGE)) {
            Fault(L"Download | the page's button did not show");
            return;
        }
        HWND list = ShownControl(module, IDC_DOWNLOAD_LIST);
        HWND tree = ShownControl(module, IDC_DOWNLOAD_TREE);
        if (list == nullptr || tree == nullptr || !IsWindowVisible(list)) {
            Fault(L"Download | the page did not show");
            return;
        }
        auto next = [&](HTREEITEM from, UINT how) {
            return reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
        };
        auto camera = [&](HTREEITEM at) {
            TVITEMW data{};
            data.mask = TVIF_PARAM;
            data.hItem = at;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
            auto* node = reinterpret_cast<CFLXmlNode*>(data.lParam);
            return node != nullptr && node->GetNodeType() == FL_NODE_DEVICE &&
                   static_cast<CFLDevice*>(node)->IsCamera();
        };
        HTREEITEM item = next(nullptr, TVGN_FIRSTVISIBLE);
        for (int n = 0; item != nullptr && n < 16 && Rows(list) == 0; ++n, item = next(item, TVGN_NEXTVISIBLE)) {
            POINT at{};
            if (!camera(item) || !ItemPoint(tree, item, at))
                continue;
            ui.DoubleClick(at);
            WaitFor([&] { return Rows(list) > 0; }, 10);
        }
        POINT row{};
        if (!RowPoint(list, row)) {
            Fault(L"Download | no camera of the tree listed a recording");
            return;
        }
        ui.Click(row);
        ui.Pump();
        // Its first minute only: the "To" picker stepped field by field to a minute after "From".
        // A field's arrows wrap within the field, so a fixed "hours one down" taken in the first
        // hour of the day went to 23 and asked for hours not yet recorded.
        HWND from = ShownControl(module, IDC_DOWNLOAD_START_TIME);
        HWND to = ShownControl(module, IDC_DOWNLOAD_END_TIME);
        SYSTEMTIME begin{}, end{};
        if (from != nullptr && to != nullptr &&
            SendMessageW(from, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&begin)) == GDT_VALID &&
            SendMessageW(to, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&end)) == GDT_VALID) {
            const int target = std::min(begin.wHour * 3600 + begin.wMinute * 60 + begin.wSecond + 60, 24 * 3600 - 1);
            const int steps[] = {target / 3600 - end.wHour, target / 60 % 60 - end.wMinute, target % 60 - end.wSecond};
            RECT box{};
            GetWindowRect(to, &box);
            ui.Click(POINT{box.left + 8, (box.top + box.bottom) / 2});
            for (std::size_t field = 0; field < std::size(steps); ++field) {
                if (field > 0)
                    ui.PressKey(VK_RIGHT);
                for (int n = 0; n < std::abs(steps[field]); ++n)
                    ui.PressKey(steps[field] < 0 ? VK_DOWN : VK_UP);
            }
            ui.Pump();
        }
        ClickControl(module, IDC_DL_START);
        if (!WaitFor([&] { return !Cell(list, 0, 8).empty(); }, 20))
            Fault(L"Download | the first recording did not start downloading");
        Look(module, L"Download");
        Picture(module, L"Download");
        VisitControlMenus(list, L"Download");
        const std::wstring finished = CInitLanguage::GetInstance()->TranslateText(L"Finish").GetString();
        if (!WaitFor([&] { return Cell(list, 0, 8) == finished; }, 90)) {
            Fault(L"Download | the first minute of the recording did not finish downloading");
            ClickControl(module, IDC_DL_END);
        }
        Look(module, L"Download, finished");
        Picture(module, L"Download, finished");

        if (!ClickControl(module, IDC_VI_LOCAL_FILE_PAGE)) {
            Fault(L"Local Files | the page's button did not show");
            return;
        }
        HWND files = ShownControl(module, IDC_LOCAL_FILE_LIST);
        HWND places = ShownControl(module, IDC_LOCAL_FILE_TREE);
        HWND type = ShownControl(module, IDC_LF_FILE_TYPE);
        POINT top{};
        if (files == nullptr || type == nullptr || places == nullptr ||
            !ItemPoint(places, reinterpret_cast<HTREEITEM>(SendMessageW(places, TVM_GETNEXTITEM, TVGN_ROOT, 0)), top)) {
            Fault(L"Local Files | the page did not show");
            return;
        }
        // The downloads, the last of the file types, chosen in the list the combo box drops.
        const int types = static_cast<int>(SendMessageW(type, CB_GETCOUNT, 0, 0));
        std::wstring downloads(256, L'\0');
        downloads.resize(static_cast<std::size_t>(std::max<LRESULT>(
            0, SendMessageW(type, CB_GETLBTEXT, types - 1, reinterpret_cast<LPARAM>(downloads.data())))));
        if (!vela::automation::ChooseComboItem(ui, type, downloads)) {
            Fault(L"Local Files | the file type's list did not drop");
            return;
        }
        ui.Click(top);
        ui.Pump();
        ClickControl(module, IDC_LF_SEARCH);
        if (!WaitFor([&] { return Rows(files) > 0; }, 20)) {
            Picture(module, L"Local Files");
            Fault(L"Local Files | the downloaded file was not found");
            return;
        }
        Look(module, L"Local Files");
        Picture(module, L"Local Files");
        VisitControlMenus(files, L"Local Files");
    }

    // The alarm centre as a person goes through it once an alarm has come: the alarm's row on the
    // list's "All" tab and its menu, then from the alarm's videos to the device information list
    // (its menus on a row and on its blank area), then to the device alarm board and the menu of
    // each kind of tile, then back to the list.
    void VisitAlarmCentre(HWND centre)
    {
        SetWindowPos(centre, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ui.Pump();
        auto click = [&](UINT id) { return ClickControl(centre, id); };
        // The "Linkage" tab the alarm turned the list to drops its row once the linked cameras
        // close, on a slow machine before the tour comes back to the list; "All" keeps every
        // alarm not yet confirmed.
        click(kAllAlarmsTab);
        HWND alarms = ui.Control(centre, IDC_ALARM_LIST);
        if (alarms == nullptr || Rows(alarms) == 0)
            Fault(L"AlarmCenter | the \"All\" tab lists no alarm");
        else
            VisitControlMenus(alarms, L"AlarmCenter alarms");
        VisitAlarmVideos(centre);
        click(kAlarmListButton);
        HWND list = ui.Control(centre, IDC_ALARM_DEVICE_INFO);
        if (list == nullptr || !IsWindowVisible(list)) {
            Fault(L"AlarmCenter | the device information list did not show");
            return;
        }
        Look(centre, L"AlarmCenter list");
        Picture(centre, L"AlarmCenter list");
        VisitControlMenus(list, L"AlarmCenter list");
        if (!click(kBoardOnButton)) {
            Fault(L"AlarmCenter | the board's button did not show");
            return;
        }
        Look(centre, L"AlarmCenter board");
        Picture(centre, L"AlarmCenter board");
        HoverTips(centre, L"AlarmCenter board");
        int tiles = 0;
        for (HWND tile : Children(centre)) {
            if (GetDlgCtrlID(tile) != 0 || ClassOf(tile) != L"Button" || !IsWindowVisible(tile))
                continue;
            ++tiles;
            POINT at = ui.CentreOf(tile);
            VisitContextMenu(at, L"AlarmCenter board | menu of a tile");
        }
        if (tiles == 0)
            Fault(L"AlarmCenter | the board shows no tile");
        VisitChannelTiles(centre);
        click(kBoardOffButton);
        // The alarm configuration dialogs its buttons open, with the site's tasks, plans and relations.
        for (UINT button : kAlarmConfigButtons) {
            SetWindowPos(centre, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ui.Pump();
            if (!VisitWhatOpens(centre, button, L"AlarmCenter button " + std::to_wstring(button)))
                Fault(L"AlarmCenter | button " + std::to_wstring(button) + L" did not show");
        }
        // Put away, as a person does to reach the main window it stands over.
        click(kAlarmCentreHideButton);
    }

    // The alarm's videos as the alarm centre shows them, with the tool bar the mouse shows at
    // their foot and the send-to-VMS dialog its button opens.
    void VisitAlarmVideos(HWND centre)
    {
        HWND grid = ShownControl(centre, IDC_ALARM_VIDEO_GRID);
        if (grid == nullptr) {
            Fault(L"AlarmCenter | the alarm's videos did not show");
            return;
        }
        Look(centre, L"AlarmCenter videos");
        Picture(centre, L"AlarmCenter videos");
        RECT box{};
        GetWindowRect(grid, &box);
        ui.MoveTo(POINT{(box.left + box.right) / 2, box.bottom - 6});
        if (!WaitFor([&] { return ShownControl(centre, kSendToVmsButton) != nullptr; }, 3)) {
            Fault(L"AlarmCenter | the tool bar at the foot of the alarm's videos did not show");
            return;
        }
        Look(centre, L"AlarmCenter videos tool bar");
        Picture(centre, L"AlarmCenter videos tool bar");
        VisitWhatOpens(centre, kSendToVmsButton,
                       L"AlarmCenter videos tool bar button " + std::to_wstring(kSendToVmsButton));
        SetWindowPos(centre, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ui.Pump();
    }

    // The pane menu as a right click on the first pane opens it, and each sub-menu as the mouse
    // rests on its item; Esc puts it away.
    void VisitPaneMenu(CManageDlg& main)
    {
        CMenuDlg& menu = main.windowMenu;
        HWND pane = WindowFromId(main.GetWindowHandle(0));
        if (pane == nullptr)
            return;
        ui.RightClick(pane);
        ui.Pump();
        if (!menu.IsWindowVisible()) {
            Fault(L"Pane menu | a right click on a pane did not open it");
            return;
        }
        Look(menu.GetSafeHwnd(), L"Pane menu");
        Picture(menu.GetSafeHwnd(), L"Pane menu");
        const std::tuple<CWnd*, CWnd*, const wchar_t*> submenus[] = {
            {&menu.skinItems.output, &menu.outMenu, L"Pane menu > Output"},
            {&menu.skinItems.save, &menu.saveMenu, L"Pane menu > Save"},
            {&menu.skinItems.locate, &menu.locateMenu, L"Pane menu > Locate"},
            {&menu.skinItems.tvWall, &menu.tvWallMenu, L"Pane menu > TV wall"}};
        for (const auto& [item, submenu, name] : submenus) {
            if (!item->IsWindowVisible() || !item->IsWindowEnabled())
                continue;
            ui.MoveTo(vela::automation::Session::CentreOf(item->GetSafeHwnd()));
            ui.Pump();
            if (!submenu->IsWindowVisible())
                continue;
            Look(submenu->GetSafeHwnd(), name);
            Picture(submenu->GetSafeHwnd(), name);
        }
        ui.PressKey(VK_ESCAPE);
        ui.Pump();
        if (menu.IsWindowVisible())
            Fault(L"Pane menu | Esc did not put it away");
    }

    // The board's tiles shown now, summary tiles or the channel tiles a summary expands to.
    static std::vector<HWND> BoardTiles(HWND centre, bool summaries)
    {
        std::vector<HWND> found;
        for (HWND child : Children(centre)) {
            const auto* tile = dynamic_cast<CAlarmShowBtn*>(CWnd::FromHandlePermanent(child));
            if (tile != nullptr && IsWindowVisible(child) && (tile->kind == CAlarmShowBtn::kSummary) == summaries)
                found.push_back(child);
        }
        return found;
    }

    // Each summary tile's channels as a person opens them: a double click expands the tile, the
    // channel tiles are looked at and each kind's menu (its arming) opened by a right click, and
    // a double click folds them again. A left click on a channel tile arms it: never given.
    void VisitChannelTiles(HWND centre)
    {
        const std::vector<HWND> summaries = BoardTiles(centre, true);
        int channels = 0;
        for (std::size_t n = 0; n < summaries.size(); ++n) {
            HWND summary = summaries[n];
            if (!IsWindow(summary) || !IsWindowVisible(summary))
                continue;
            ui.DoubleClick(ui.CentreOf(summary));
            ui.Pump();
            const std::vector<HWND> opened = BoardTiles(centre, false);
            if (!opened.empty()) {
                channels += static_cast<int>(opened.size());
                const std::wstring name = L"AlarmCenter board, channels of tile " + std::to_wstring(n + 1);
                Look(centre, name);
                Picture(centre, name);
                for (HWND tile : opened)
                    if (IsWindow(tile))
                        VisitContextMenu(ui.CentreOf(tile), L"AlarmCenter board | menu of a channel tile");
            }
            if (IsWindow(summary) && IsWindowVisible(summary)) {
                ui.DoubleClick(ui.CentreOf(summary));
                ui.Pump();
            }
        }
        if (channels == 0)
            Fault(L"AlarmCenter | no summary tile opened its channels");
    }

    // Menus are translated item by item when they open; their keys are checked without opening them.
    void VisitMenu(int id)
    {
        const MenuTemplate* menu = FindMenuTemplate(MAKEINTRESOURCEW(id));
        if (menu == nullptr)
            return;
        // A context menu's top items only group its pop-ups: their names never show.
        for (const MenuItemTemplate& item : menu->items)
            if (item.children.empty())
                CheckMenuItems(L"menu " + std::to_wstring(id), {item});
            else
                CheckMenuItems(L"menu " + std::to_wstring(id), item.children);
    }

    // The tips of the controls of window shown now, each shown as under a person's mouse and
    // measured in its box: a tip asked of its owner when it shows says there what it says.
    void HoverTips(HWND window, const std::wstring& name)
    {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        for (HWND tip : TopLevelWindows()) {
            if (ClassOf(tip) != TOOLTIPS_CLASS)
                continue;
            const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
            for (int index = 0; index < count && IsWindow(tip); ++index) {
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                if (!SendMessageW(tip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
                    continue;
                HWND control = (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : tool.hwnd;
                if (control == nullptr || !IsWindowVisible(control) || GetAncestor(control, GA_ROOT) != window)
                    continue;
                RECT box = tool.rect;
                if (tool.uFlags & TTF_IDISHWND)
                    GetClientRect(control, &box);
                POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
                ClientToScreen(control, &centre);
                HWND under = WindowFromPoint(centre);
                if (under != control && !IsChild(control, under))
                    continue;  // covered: no person's mouse gets there either
                ui.MoveTo(centre);
                ui.Pump();
                SendMessageW(tip, TTM_POPUP, 0, 0);
                ui.Pump();
                if (IsWindow(tip) && IsWindowVisible(tip))
                    Look(tip, name + L" | tip of " + Where(control));
                if (IsWindow(tip))
                    SendMessageW(tip, TTM_POP, 0, 0);
            }
        }
    }

    // The tips each tool tip window holds, which show only under the mouse.
    void VisitTips(HWND tips)
    {
        const int count = static_cast<int>(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            wchar_t text[80] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.lpszText = text;
            if (!SendMessageW(tips, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
                continue;
            HWND owner = tool.hwnd;
            HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
            CheckKey(top ? Name(top) : L"tip",
                     L"tip of " + Where((tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : owner), text);
        }
    }

    WindowTourResult Finish()
    {
        std::sort(result.faults.begin(), result.faults.end());
        result.faults.erase(std::unique(result.faults.begin(), result.faults.end()), result.faults.end());
        std::sort(result.seen.begin(), result.seen.end());
        result.seen.erase(std::unique(result.seen.begin(), result.seen.end()), result.seen.end());
        return std::move(result);
    }

private:
    // Every hidden page (a hidden child with controls of its own) and every tab, one at a time.
    void VisitPages(HWND window, const std::wstring& name)
    {
        for (HWND child : Children(window)) {
            if (!IsWindow(child))
                continue;
            if (ClassOf(child) == WC_TABCONTROLW && IsWindowVisible(child)) {
                VisitTabs(window, child, name);
                continue;
            }
            if (IsWindowVisible(child) || GetWindow(child, GW_CHILD) == nullptr)
                continue;
            // Shown in place of the visible pages it shares its place with, as the window switches
            // pages: drawn under them its texts would be clipped or hidden.
            RECT place{};
            GetWindowRect(child, &place);
            std::vector<HWND> covering;
            for (HWND sibling : Children(window)) {
                RECT box{}, common{};
                GetWindowRect(sibling, &box);
                if (sibling != child && IsWindowVisible(sibling) && GetWindow(sibling, GW_CHILD) != nullptr &&
                    IntersectRect(&common, &place, &box)) {
                    ShowWindow(sibling, SW_HIDE);
                    covering.push_back(sibling);
                }
            }
            ShowWindow(child, SW_SHOWNA);
            // Shown by the tour, not by the window's own switch (which may hide or move more
            // than the pages): what stands over its texts meanwhile is no layout of the program's.
            ++forcedPages;
            Look(child, name);
            Picture(GetAncestor(window, GA_ROOT), name + L" page " + std::to_wstring(GetDlgCtrlID(child)));
            HoverTips(GetAncestor(window, GA_ROOT), name);
            VisitContextMenus(child, name);
            VisitPages(child, name);
            --forcedPages;
            if (IsWindow(child))
                ShowWindow(child, SW_HIDE);
            for (HWND sibling : covering)
                if (IsWindow(sibling))
                    ShowWindow(sibling, SW_SHOWNA);
        }
    }

    // A person clicks each tab in turn, and the window shows that tab's page.
    void VisitTabs(HWND window, HWND tabs, const std::wstring& name)
    {
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        const int first = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        for (int item = 0; item < count; ++item) {
            RECT box{};
            if (!SendMessageW(tabs, TCM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&box)))
                continue;
            POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
            ClientToScreen(tabs, &centre);
            ui.Click(centre);
            ui.Pump();
            Look(window, name);
            Picture(GetAncestor(window, GA_ROOT), name + L" tab " + std::to_wstring(item + 1));
        }
        if (first >= 0 && first < count) {
            RECT box{};
            SendMessageW(tabs, TCM_GETITEMRECT, first, reinterpret_cast<LPARAM>(&box));
            POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
            ClientToScreen(tabs, &centre);
            ui.Click(centre);
            ui.Pump();
        }
    }

    // laidOut: as the program lays it out; a bare template's controls stand where the template
    // puts them, before the window's own layout moves them, and their places are not checked.
    void Look(HWND window, const std::wstring& name, bool laidOut = true)
    {
        ++result.windows;
        texts.Take();
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        const std::set<std::wstring> untranslated = CInitLanguage::GetInstance()->UntranslatedKeys();
        for (const SeenText& seen : texts.Take()) {
            ++result.texts;
            result.seen.push_back(name + L" | " + Where(seen.window) + L" | " + seen.text);
            // A list or header scrolls its cells past its edge.
            const bool cut = seen.Cut() && !(seen.byEdge && Scrolls(seen.window));
            const bool raw = IsRawLanguageKey(seen.text, untranslated, languageFile);
            const bool low = seen.CutInHeight();
            // A column's title or a text of the language file (a state, a type) is the program's
            // own word, never data of any length, and a cut time or number reads as another: one
            // ending in an ellipsis has too little room.
            const bool shortTitle =
                seen.shortened &&
                ((seen.window != nullptr && ClassOf(seen.window) == WC_HEADERW) ||
                 ProgramWords().count(seen.text) != 0 || untranslated.count(seen.text) != 0 || Numeric(seen.text)) &&
                !(seen.byEdge && Scrolls(seen.window));
            // A control that cannot be used now is greyed to say so; its text need not stand out.
            const double contrast = seen.Contrast();
            const bool unreadable = contrast < vela::ui::kLeastReadableContrast && !Inactive(seen);
            // A name cut short while its list has room it gives to no column.
            const int unused = seen.shortened ? UnusedListWidth(seen.window) : 0;
            const bool cramped = unused > kUnusedListSlack;
            // What a person sees of it where it lies: a list scrolls its rows under its edges.
            const bool placed =
                laidOut && forcedPages == 0 && seen.placed && IsWindow(seen.window) && !ScrollsItems(seen.window);
            const std::wstring covered = placed ? CoveredBy(seen) : L"";
            const std::wstring outside = placed && !cut ? OutsideOf(seen) : L"";
            if (!cut && !raw && !low && !shortTitle && !unreadable && !cramped && covered.empty() && outside.empty())
                continue;
            std::wstring line = name + L" | " + Where(seen.window) + L" | \"" + seen.text + L"\" | ";
            if (raw)
                line += L"raw language key";
            else if (seen.below)
                line += L"a line below its box";
            else if (shortTitle)
                line += L"ends in an ellipsis: needs " + std::to_wstring(seen.needed) + L" px, has " +
                        std::to_wstring(seen.shown);
            else if (cramped)
                line += L"ends in an ellipsis while its list leaves " + std::to_wstring(unused) + L" px unused";
            else if (!covered.empty())
                line += covered;
            else if (!outside.empty())
                line += outside;
            else if (!cut && !low)
                line += L"contrast " + Ratio(contrast) + L":1, " + ColourName(seen.color) + L" on " +
                        ColourName(seen.background);
            else if (!cut)
                line += L"letters " + std::to_wstring(seen.inkRows) + L" px high, " + std::to_wstring(seen.shownRows) +
                        L" shown";
            else
                line += L"needs " + std::to_wstring(seen.needed) + L" px, has " + std::to_wstring(seen.shown);
            result.faults.push_back(line);
        }
    }

    // The width a report list (or the list of a column header) gives to no column; 0 for others.
    static int UnusedListWidth(HWND window)
    {
        HWND list = window != nullptr && ClassOf(window) == WC_HEADERW ? GetParent(window) : window;
        if (list == nullptr || ClassOf(list) != WC_LISTVIEWW ||
            (GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT)
            return 0;
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const int columns = header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
        int used = 0;
        for (int column = 0; column < columns; ++column)
            used += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        RECT client{};
        GetClientRect(list, &client);
        return std::max(0, static_cast<int>(client.right - client.left) - used);
    }

    // A sibling window over the text's letters, at any level between its window and its
    // top-level window, or a child of its window: drawn over it, or under letters that spill onto
    // its face. A group box's frame and a window the text's window lies on (a background, a
    // panel holding it) are no cover.
    static std::wstring CoveredBy(const SeenText& seen)
    {
        auto over = [&](HWND other, HWND level) {
            RECT box{}, common{};
            GetWindowRect(other, &box);
            if (!IsWindowVisible(other) || !IntersectRect(&common, &box, &seen.box))
                return false;
            if (ClassOf(other) == WC_BUTTON && (GetWindowLongW(other, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
                return false;
            // A window that holds the whole of it: one it lies on (a background, a panel), or
            // one that hides it whole (the full-screen panes over the right column).
            RECT own{}, both{};
            GetWindowRect(level, &own);
            UnionRect(&both, &box, &own);
            return EqualRect(&both, &box) == FALSE;
        };
        // A combo box's own edit shows the combo's text.
        const bool combo = ClassOf(seen.window) == WC_COMBOBOX;
        for (HWND child : Children(seen.window))
            if (!(combo && ClassOf(child) == WC_EDIT) && over(child, seen.window))
                return L"covered by its " + Where(child);
        for (HWND level = seen.window; level != nullptr && (GetWindowLongW(level, GWL_STYLE) & WS_CHILD) != 0;
             level = GetParent(level))
            for (HWND sibling : Children(GetParent(level)))
                if (sibling != level && over(sibling, level))
                    return L"covered by " + Where(sibling) + (level != seen.window ? L" over " + Where(level) : L"");
        return L"";
    }

    // The part of a text's letters outside its window, or outside the client area of a window
    // it lies in (the innermost that leaves them out is named).
    static std::wstring OutsideOf(const SeenText& seen)
    {
        auto beyond = [&](const RECT& area, const std::wstring& what) -> std::wstring {
            const std::pair<long, const wchar_t*> edges[] = {{area.left - seen.box.left, L"left"},
                                                             {seen.box.right - area.right, L"right"},
                                                             {area.top - seen.box.top, L"top"},
                                                             {seen.box.bottom - area.bottom, L"bottom"}};
            for (const auto& [pixels, edge] : edges)
                if (pixels > 0)
                    return L"outside " + what + L": " + std::to_wstring(pixels) + L" px beyond its " + edge + L" edge";
            return L"";
        };
        RECT own{};
        GetWindowRect(seen.window, &own);
        if (std::wstring out = beyond(own, L"its window"); !out.empty())
            return out;
        for (HWND level = seen.window; (GetWindowLongW(level, GWL_STYLE) & WS_CHILD) != 0;) {
            HWND parent = GetParent(level);
            if (parent == nullptr)
                break;
            RECT client{};
            GetClientRect(parent, &client);
            MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
            if (std::wstring out = beyond(client, Where(parent)); !out.empty())
                return out;
            level = parent;
        }
        return L"";
    }

    void CheckMenuItems(const std::wstring& name, const std::vector<MenuItemTemplate>& items)
    {
        for (const MenuItemTemplate& item : items) {
            std::wstring text = item.text.substr(0, item.text.find(L'\t'));
            text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
            if (!text.empty()) {
                CInitLanguage::GetInstance()->TranslateText(text.c_str());
                CheckKey(name, L"item " + std::to_wstring(item.id), text, false);
            }
            CheckMenuItems(name, item.children);
        }
    }

    void CheckKey(const std::wstring& name, const std::wstring& where, const std::wstring& text, bool shown = true)
    {
        ++result.texts;
        if (IsRawLanguageKey(text, CInitLanguage::GetInstance()->UntranslatedKeys(), languageFile, shown))
            result.faults.push_back(name + L" | " + where + L" | \"" + text + L"\" | raw language key");
    }

    static std::wstring Ratio(double value)
    {
        wchar_t text[16];
        swprintf(text, 16, L"%.1f", value);
        return text;
    }

    static std::wstring ColourName(COLORREF colour)
    {
        wchar_t text[24];
        swprintf(text, 24, L"RGB(%d,%d,%d)", GetRValue(colour), GetGValue(colour), GetBValue(colour));
        return text;
    }

    // Digits and their separators only: a time, a date, a count.
    static bool Numeric(const std::wstring& text)
    {
        return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
               std::all_of(text.begin(), text.end(),
                           [](wchar_t c) { return (c >= L'0' && c <= L'9') || std::wcschr(L" :-/.,%", c) != nullptr; });
    }

    // The texts the language file gives, as the program shows them.
    const std::set<std::wstring>& ProgramWords()
    {
        if (programWords.empty()) {
            std::vector<wchar_t> keys(1 << 16);
            const DWORD length = GetPrivateProfileStringW(L"String", nullptr, L"", keys.data(),
                                                          static_cast<DWORD>(keys.size()), languageFile.c_str());
            for (const wchar_t* key = keys.data(); key < keys.data() + length && *key != L'\0';
                 key += std::wcslen(key) + 1)
                programWords.insert(CInitLanguage::GetInstance()->TranslateText(key).GetString());
        }
        return programWords;
    }

    static bool Inactive(const SeenText& seen)
    {
        return seen.color == GetSysColor(COLOR_GRAYTEXT) || (seen.window != nullptr && !IsWindowEnabled(seen.window));
    }

    // A window that scrolls its items past its edges: its last row shows in part.
    static bool ScrollsItems(HWND window)
    {
        const std::wstring cls = ClassOf(window);
        return Scrolls(window) || cls == WC_TREEVIEWW || cls == WC_LISTBOX ||
               (GetWindowLongW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) != 0;
    }

    static bool Scrolls(HWND window)
    {
        const std::wstring cls = window ? ClassOf(window) : L"";
        return cls == WC_LISTVIEWW || cls == WC_HEADERW ||
               (cls == WC_EDIT && (GetWindowLongW(window, GWL_STYLE) & (ES_AUTOHSCROLL | ES_MULTILINE)) != 0);
    }

    static std::wstring Name(HWND window)
    {
        std::wstring caption = TextOf(window);
        return caption.empty() ? ClassOf(window) : caption;
    }

    // The control by its id and class, and the id of the page or window it lies on.
    static std::wstring Where(HWND control)
    {
        if (control == nullptr)
            return L"?";
        std::wstring where = ClassOf(control) + L" " + std::to_wstring(GetDlgCtrlID(control));
        HWND parent = GetParent(control);
        if (parent != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_CHILD) &&
            (GetWindowLongW(parent, GWL_STYLE) & WS_CHILD))
            where = std::to_wstring(GetDlgCtrlID(parent)) + L"/" + where;
        return where;
    }

    void Picture(HWND window, const std::wstring& name)
    {
        std::string file;
        for (wchar_t c : name)
            file += (std::iswalnum(c) ? static_cast<char>(c < 128 ? c : '_') : '_');
        char number[16];
        std::snprintf(number, sizeof number, "%03d-", ++pictures);
        ui.Screenshot(window, folder + "/windows/" + number + file.substr(0, 60) + ".png");
    }

    vela::automation::Session& ui;
    std::string folder;
    std::wstring languageFile = CInitLanguage::GetInstance()->WordsFile().GetString();
    TextRecorder texts;
    std::set<std::wstring> menusSeen;
    std::set<std::wstring> programWords;
    int forcedPages = 0;  // pages the tour shows by hand now
    WindowTourResult result;
    int pictures = 0;
};

}  // namespace

bool IsRawLanguageKey(const std::wstring& text, const std::set<std::wstring>& untranslated,
                      const std::wstring& languageFile, bool shown)
{
    if (text.empty())
        return false;
    wchar_t value[600] = {};
    GetPrivateProfileStringW(L"String", text.c_str(), L"\x1", value, 600, languageFile.c_str());
    const bool asked = untranslated.count(text) != 0;
    if (asked && value[0] == L'\0')
        return true;  // an entry left empty
    // A Chinese key the English file leaves without text shows the operator a language he did not choose.
    const bool chinese = std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x3000 && c <= 0x9FFF; });
    if (asked && chinese && languageFile.find(L"Chinese") == std::wstring::npos)
        return true;
    bool identifier = text.find(L' ') == std::wstring::npos;
    bool hump = false;
    for (std::size_t i = 1; i < text.size(); ++i)
        hump = hump || (std::iswlower(text[i - 1]) && std::iswupper(text[i]));
    identifier = identifier && hump;
    if (!identifier)
        return false;
    // Untranslated, or shown as the key although the file has its text.
    std::wstring english = value;
    std::replace(english.begin(), english.end(), L'#', L' ');
    return asked || (shown && value[0] != L'\x1' && english != text);
}

WindowTourResult RunWindowTour(vela::automation::Session& ui, const std::wstring& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(WideToUtf8(folder)) / "windows", ignored);
    // Templates registered only when their dialog is first made.
    RegisterEveryResource();
    Tour tour(ui, folder);
    CVelaVideoMonitorApp* app = GetVelaApp();
    // The modal dialogs, before the windows opened below cover the main window.
    if (HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr) {
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        tour.VisitModal(main, {IDC_BTN_QUIT}, L"Quit dialog");
        // Every right, as an administrator takes it: the quit dialog's "LoginIn", then the lock
        // code typed twice, since none is set; the rights dialog is open to him then. The code is
        // taken back at once (the settings file as it was). A code already set is not known here:
        // that way is left.
        if (app != nullptr && app->settings.lockCode.IsEmpty() && !app->settings.allRights) {
            tour.VisitModal(main, {IDC_BTN_QUIT}, L"Every right",
                            {tour.ClickOn(IDC_QUIT_LOGIN_IN), tour.TypeInto(IDC_UNLOCK_EDIT, L"2468", 2)});
            WritePrivateProfileStringW(L"Ex", L"License", L"", app->settings.configPath.GetString());
            app->settings.lockCode.Empty();
            tour.VisitModal(main, {kSettingPage, IDC_CONFIG_LICENSED_TO}, L"Licensed To");
            if (HWND channels = ui.Control(main, static_cast<int>(kChannelListPage)))
                ui.Click(channels);
            ui.Pump();
        }
        // The screen locked from the quit dialog, and unlocked with the login password.
        if (app != nullptr) {
            tour.VisitModal(main, {IDC_BTN_QUIT}, L"Lock", {tour.ClickOn(IDC_QUIT_LOCK)});
            if (app->screenLocked)
                tour.VisitModal(main, {IDC_BTN_QUIT}, L"Unlock",
                                {tour.TypeInto(IDC_UNLOCK_EDIT, app->loginPassword.GetString())});
        }
    }
    // The pane menu, while nothing stands over the panes.
    if (CManageDlg* panes =
            app != nullptr && app->coreContext != nullptr ? app->coreContext->GetWindow<CManageDlg>() : nullptr) {
        if (HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr)
            SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        tour.VisitPaneMenu(*panes);
    }
    // The main window's own context menus (the device tree's), before the windows it owns cover it.
    if (HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr)
        tour.VisitContextMenus(main, L"VideoMonitor");
    // The site's first alarm, as a person waits for it after logging in: the alarm centre's list
    // has its row then, and the lists, the board and the menus below show it.
    if (CAlarmDlg* centre =
            app != nullptr && app->coreContext != nullptr ? app->coreContext->GetWindow<CAlarmDlg>() : nullptr) {
        HWND alarms = ui.Control(centre->GetSafeHwnd(), IDC_ALARM_LIST);
        if (alarms == nullptr || !tour.WaitFor([&] { return Tour::Rows(alarms) > 0; }, 120))
            tour.Fault(L"AlarmCenter | the site's first alarm did not come");
        else
            tour.VisitAlarmCentre(centre->GetSafeHwnd());
    }
    // The main window's pages and its full screen, before the windows opened below stand over it.
    if (CManageDlg* panes =
            app != nullptr && app->coreContext != nullptr ? app->coreContext->GetWindow<CManageDlg>() : nullptr) {
        tour.VisitMainPages(*panes);
        tour.VisitFullScreen(GetAncestor(panes->GetSafeHwnd(), GA_ROOT));
    }
    // The windows made when a person first asks for them, opened as a person does: the main
    // window's buttons (skinned: their captions are drawn, not window texts).
    // The operation log as a person opens it from the configuration panel, with the entries of
    // this run and then those a search finds ("Check"); the windows' round below measures it.
    if (HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr; main && app && app->logDialog) {
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        for (UINT id : {kSettingPage, IDC_CONFIG_LOG})
            tour.ClickControl(main, id);
        HWND log = app->logDialog->GetSafeHwnd();
        if (log == nullptr || !IsWindowVisible(log))
            tour.Fault(L"Log | did not open");
        else
            tour.ClickControl(log, IDC_LOG_QUERY);
        tour.ClickControl(main, kChannelListPage);
    }
    // The alarm brought the map over the main window: a person brings the main window forward
    // before reaching its buttons. The PTZ page makes the PTZ panel and the TV wall's button its
    // window, for the rounds below; both before the playback module covers the main window.
    if (HWND main = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr)
        for (UINT button : {kPtzPage, kChannelListPage, IDC_BTN_TV_WALL, IDC_BTN_PLAYBACK, IDC_BTN_PLAYBACK + 1,
                            IDC_BTN_DEVICE_STATE}) {
            SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ui.Pump();
            tour.ClickControl(main, button);
        }
    // The playback module the main window's button made, and its alarm search run on the alarm.
    for (HWND window : TopLevelWindows())
        if (HWND button = ui.Control(window, static_cast<int>(IDC_VI_ALARM_SEARCH_PAGE))) {
            tour.VisitAlarmSearch(GetAncestor(button, GA_ROOT));
            tour.VisitDownloadAndLocalFiles(GetAncestor(button, GA_ROOT));
            break;
        }
    tour.VisitAboutBox();
    if (app != nullptr && app->updateHost != nullptr && app->coreContext != nullptr)
        tour.VisitUpdate(*app->updateHost, app->coreContext->GetWindow<CManageDlg>());
    const std::vector<HWND> tops = TopLevelWindows();
    for (HWND window : tops) {
        RECT box{};
        GetWindowRect(window, &box);
        const std::wstring cls = ClassOf(window);
        if (!IsWindow(window) || box.right <= box.left || box.bottom <= box.top || cls == TOOLTIPS_CLASS ||
            cls == L"#32768")
            continue;
        tour.VisitTopLevel(window);
    }
    for (HWND window : tops)
        if (IsWindow(window) && ClassOf(window) == TOOLTIPS_CLASS)
            tour.VisitTips(window);
    for (int id : MenuTemplateIds())
        tour.VisitMenu(id);
    HWND host =
        CreateWindowExW(0, L"#32770", L"Templates", WS_POPUP, 0, 0, 1280, 900, nullptr, nullptr, nullptr, nullptr);
    for (int id : DialogTemplateIds())
        tour.VisitTemplate(id, host);
    DestroyWindow(host);
    // The decoder plan of the TV wall's first decoder, which a double click on its box opens.
    if (CDlgTvWall* wall =
            app != nullptr && app->coreContext != nullptr ? app->coreContext->GetWindow<CDlgTvWall>() : nullptr;
        wall != nullptr && wall->GetSafeHwnd() != nullptr) {
        const bool shown = wall->IsWindowVisible() != FALSE;
        wall->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        const RECT box = CDlgTvWall::BoxRect(0);
        POINT cell{box.left + 20, box.top + 20};
        ClientToScreen(wall->GetSafeHwnd(), &cell);
        tour.VisitModalAt(cell, L"Decoder plan");
        if (!shown && IsWindow(wall->GetSafeHwnd()))
            wall->ShowWindow(SW_HIDE);
    }
    WindowTourResult result = tour.Finish();

    std::ofstream out(std::filesystem::path(WideToUtf8(folder)) / "texts.txt");
    out << "# " << result.windows << " windows and pages, " << result.texts << " texts, " << result.faults.size()
        << " faults\n";
    for (const std::wstring& fault : result.faults)
        out << WideToUtf8(fault) << "\n";
    std::ofstream seen(std::filesystem::path(WideToUtf8(folder)) / "seen.txt");
    for (const std::wstring& text : result.seen)
        seen << WideToUtf8(text) << "\n";
    return result;
}
