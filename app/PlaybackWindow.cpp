/*
 * Opens, places and tears down the one playback window of the process. PlaybackModuleParts holds
 * the module and the host it works through; OpenPlaybackModule makes them on demand, registers the
 * module's pages in the context by type, then places and shows the window. Later openings reuse
 * the module while its window exists. DestroyPlaybackModule takes the pages out of the context
 * before the module is deleted, and the host goes last.
 */
#include "PlaybackWindow.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "SearchAlarmWindow.h"
#include "UserRights.h"
#include "VelaVideoMonitorApp.h"
#include "windows/AppPlaybackHost.h"

#include "devices/DeviceTreeDlg.h"
#include "playback/VideoImplementation.h"
#include "win/System.h"

#include <memory>

namespace {

// The module and its host over the context of the opening that made them; the host outlives a
// module that is made again over the same context, as its tip bars do.
struct PlaybackModuleParts {
    // Declared before the module so that it is destroyed after it: members go in reverse order,
    // and the module is built on a reference to the host.
    std::unique_ptr<CAppPlaybackHost> host;
    std::unique_ptr<CVideoImplementation> module;
};

PlaybackModuleParts& Parts()
{
    static PlaybackModuleParts parts;
    return parts;
}

// A 1024 by 768 rectangle in the middle of the area: 0,0,1920,1080 gives 448,156,1472,924. An area
// smaller than that is overhung equally on both sides.
RECT Centred(const RECT& area)
{
    const int left = area.left + ((area.right - area.left) - 1024) / 2;
    const int top = area.top + ((area.bottom - area.top) - 768) / 2;
    return RECT{left, top, left + 1024, top + 768};
}

RECT Placement(CCoreContext& context, CAppPlaybackHost& host)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr) {
        auto found = app->monitors.find(app->settings.monitors[1]);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // A setting of zero or less, a number not in the map or a monitor that no longer answers
        // falls through to the main window's place.
        if (app->settings.monitors[1] > 0 && found != app->monitors.end() && found->second != nullptr &&
            GetMonitorInfoW(found->second, &info))
            return Centred(info.rcMonitor);
    }
    CManageDlg* main = context.GetWindow<CManageDlg>();
    if (main != nullptr && main->GetSafeHwnd() != nullptr) {
        if (main->fullScreen.IsLayout())
            return Centred(host.MainScreenRect());
        // Covers the main window exactly, taking its size too and not 1024 by 768.
        RECT over;
        main->GetWindowRect(&over);
        return over;
    }
    return Centred(host.MainScreenRect());
}

}  // namespace

// Null until an opening succeeds and after the module is destroyed. The pointer is not owned and
// goes stale when the module is made again.
CVideoImplementation* PlaybackModule()
{
    return Parts().module.get();
}

bool OpenPlaybackModule(CCoreContext& context)
{
    if (!UserMayPlayback(UserSettings(context)))
        return false;
    PlaybackModuleParts& parts = Parts();
    // The module object can outlive its window, so the handle is tested as well.
    if (parts.module == nullptr || parts.module->GetSafeHwnd() == nullptr) {
        // The old module goes first, as it refers to the host that may be replaced next.
        parts.module.reset();
        if (parts.host == nullptr || &parts.host->Context() != &context)
            parts.host = std::make_unique<CAppPlaybackHost>(context);
        RegisterSearchAlarmPage(context);
        parts.module = std::make_unique<CVideoImplementation>(*parts.host);
        if (!parts.module->Create(nullptr)) {
            parts.module.reset();
            return false;
        }
        CVideoImplementation& module = *parts.module;
        context.SetWindow<CPlaybackDlg>(&module.PlaybackPage());
        context.SetWindow<CPlaybackForRoomDlg>(&module.PlaybackPage().ZoomWindow());
        context.SetWindow<CVideoDownloadDlg>(&module.DownloadPage());
        context.SetWindow<CSliceAnalyseDlg>(&module.SliceAnalysePage());
        context.SetWindow<CLocalFileSearchDlg>(&module.LocalFilePage());
        // SendMessage returns once the page has handled the message, so these new pages have dealt
        // with the device list before the window is shown.
        module.PlaybackPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module.DownloadPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module.LocalFilePage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module.ApplyUserRights();
    }
    context.HidePopupWindows();
    const RECT place = Placement(context, *parts.host);
    // The size is the difference of the edges. SWP_NOZORDER ignores the null window argument;
    // SetForegroundWindow below brings the window forward.
    parts.module->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                               SWP_NOZORDER | SWP_SHOWWINDOW);
    parts.module->ShowAllowedPage();
    parts.module->SetForegroundWindow();
    return true;
}

void DestroyPlaybackModule()
{
    PlaybackModuleParts& parts = Parts();
    if (parts.module != nullptr) {
        CVideoImplementation& module = *parts.module;
        CCoreContext& context = parts.host->Context();
        // The context's entries point into the module, so they are cleared while it still exists.
        // A second call finds no module and skips this.
        context.ClearWindow<CPlaybackDlg>(&module.PlaybackPage());
        context.ClearWindow<CPlaybackForRoomDlg>(&module.PlaybackPage().ZoomWindow());
        context.ClearWindow<CVideoDownloadDlg>(&module.DownloadPage());
        context.ClearWindow<CSliceAnalyseDlg>(&module.SliceAnalysePage());
        context.ClearWindow<CLocalFileSearchDlg>(&module.LocalFilePage());
        module.PlaybackPage().Deactivate();
        parts.module.reset();
    }
    // The host goes with the context it serves: left to the end of the process, its tip bars
    // would stop after the window system's own state, which their wait still looks at.
    parts.host.reset();
}
