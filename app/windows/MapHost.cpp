/*
 * Gives the map window its view of the rest of the program: calls made through IMapHost are passed
 * on to the context, the settings or another window. Windows are looked up anew in the context on
 * each call instead of being stored, so they may come and go while the map is open. A missing
 * window is an ordinary case: queries then return a neutral value and actions do nothing.
 * AppMapHostPart owns the host object, and CAppMapWindow joins it to the picture dialog, which
 * receives the host by reference and so needs it built first.
 */
#include "MapHost.h"

#include "AlarmCentreHost.h"
#include "BottomToolDlg.h"
#include "ColorSettings.h"
#include "CoreContext.h"
#include "HostScreens.h"
#include "InitLanguage.h"
#include "ManageDeviceTreeHost.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/centre/AlarmDlg.h"
#include "devices/DeviceState.h"
#include "devices/PtzControlDlg.h"
#include "live/TaskRunner.h"
#include "setvane/Setvane.h"

#include <cstring>

namespace {

class ProgramMapHost final : public IMapHost {
public:
    explicit ProgramMapHost(CCoreContext& context) : context(context) {}

    ICorvex* Corvex() override { return context.Corvex(); }
    COrganizationCache* OrganizationCache() override { return &context.OrganizationCache(); }
    CString Translate(const wchar_t* key) override { return CInitLanguage::GetInstance()->TranslateText(key); }
    void PostLogicCommand(const LogicCommand& record) override { context.PostLogicCommand(record); }
    CString ProgramFolder() override { return context.ProgramFolder(); }

    CImageList* DeviceTreeIcons() override { return &context.DeviceTreeIcons(); }
    void LoadHostTypeIcons(const CString& iconFolder, const CString& names) override
    {
        context.LoadHostTypeIcons(iconFolder, names);
    }
    void SetAdminMapPath(const char* iconFolder, const char* names) override
    {
        // With no administration handle the path is dropped, not kept for later, so a caller must
        // repeat it once the handle exists.
        if (context.SetvaneHandle() != nullptr)
            Vela_Config_SetMapPath(context.SetvaneHandle(), iconFolder, names);
    }

    // The setting is stored as text, and _wtoi turns text that is not a number into 0; the 1
    // applies only when there is no application object.
    int MapDeviceNames() override { return GetVelaApp() != nullptr ? _wtoi(GetVelaApp()->settings.mapDeviceNames) : 1; }
    int MapFullShow() override { return GetVelaApp() != nullptr ? _wtoi(GetVelaApp()->settings.mapFullShow) : 0; }
    int MapMonitor() override { return GetVelaApp() != nullptr ? GetVelaApp()->settings.monitors[2] : 0; }
    bool MonitorRect(int index, RECT& rect) override { return ProgramMonitorRect(index, rect); }
    bool MainViewRect(RECT& rect, bool& fullScreen) override { return MainDialogRect(context, rect, fullScreen); }
    COLORREF MapColour(const wchar_t* key, COLORREF fallback) override
    {
        // The fallback is split into its channels before the read, so a channel that the read
        // leaves untouched keeps its fallback value. For example, RGB(255, 128, 0) goes in as red
        // 255, green 128, blue 0.
        RgbColor colour{};
        colour.red = GetRValue(fallback);
        colour.green = GetGValue(fallback);
        colour.blue = GetBValue(fallback);
        ReadRgbFromIni(L"map", key, colour);
        return RGB(colour.red, colour.green, colour.blue);
    }

    long FindFreeMainWindow() override
    {
        CManageDlg* main = context.GetWindow<CManageDlg>();
        // The object can exist before its window does, so both are tested; -1 means that no window
        // can be offered.
        return main != nullptr && main->GetSafeHwnd() != nullptr ? main->FindFreeWindow() : -1;
    }
    int MainTalkState() override
    {
        const CManageDlg* main = context.GetWindow<CManageDlg>();
        return main != nullptr ? main->talk.state : 0;
    }
    CString MainTalkDeviceId() override
    {
        const CManageDlg* main = context.GetWindow<CManageDlg>();
        if (main == nullptr)
            return CString();
        // The id sits in a fixed-size array that may be filled to the last byte without a
        // terminator. strnlen stops at the array's size and the std::string copy adds the
        // terminator; sizeof gives the right bound only while deviceId is an array, not a pointer.
        return CString(
            std::string(main->talk.deviceId, strnlen(main->talk.deviceId, sizeof main->talk.deviceId)).c_str());
    }
    void ToggleTalkForWindow(long windowId) override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>())
            main->ToggleTalkForWindow(static_cast<int>(windowId));
    }
    void MainPanes(int& selected, int& firstVisible, int& count) override
    {
        // Cleared first, so the caller gets defined values, with a count of 0, when there is no
        // main window.
        selected = firstVisible = count = 0;
        if (CManageDlg* main = context.GetWindow<CManageDlg>(); main != nullptr && main->GetSafeHwnd() != nullptr) {
            selected = main->GetSelectedWindow();
            firstVisible = main->GetFirstVisibleWindow();
            count = main->GetWindowCount();
        }
    }
    long MainPaneWindow(int pane) override
    {
        CManageDlg* main = context.GetWindow<CManageDlg>();
        return main != nullptr && main->grid.GetSafeHwnd() != nullptr ? main->grid.GetWindowHandle(pane) : 0;
    }
    bool MainWindowBusy(long windowId) override
    {
        CManageDlg* main = context.GetWindow<CManageDlg>();
        // Outside a running task no window counts as busy, whatever state the grid reports for it.
        if (main == nullptr || main->grid.GetSafeHwnd() == nullptr || !TaskRunning())
            return false;
        return main->grid.GetWindowState(windowId) == 2;
    }
    bool TaskRunning() override
    {
        // The toolbar holds the running task, so without a toolbar MainWindowBusy also answers
        // false.
        CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>();
        return toolbar != nullptr && toolbar->GetRunningTask() != nullptr;
    }
    void OpenInMainWindow(long windowId, const char* deviceId, int channel) override
    {
        // The opening is posted as a task step, so a return from here does not mean that the video
        // is open; without a runner the request is lost silently.
        if (TaskRunner* runner = context.GetTaskRunner())
            runner->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR,
                                             static_cast<int>(windowId), deviceId, channel, 0));
    }

    // The second argument is ignored: the row is chosen by device id alone.
    void SelectDeviceRow(const char* deviceId, int) override
    {
        if (CDeviceState* list = context.GetWindow<CDeviceState>(); list != nullptr && list->GetSafeHwnd() != nullptr)
            list->SelectDeviceRow(deviceId);
    }
    void PlayChannelAtTime(const CString& key, int deviceFlag) override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>(); main != nullptr && main->deviceTreeHost != nullptr)
            main->deviceTreeHost->PlayChannelAtTime(key.GetString(), deviceFlag, 0);
    }
    void UpdateAlarmCentreVideoMenu() override
    {
        if (CAlarmDlg* centre = context.GetWindow<CAlarmDlg>(); centre != nullptr && centre->GetSafeHwnd() != nullptr)
            centre->UpdateVideoMenu();
    }
    int PendingIDmsAlarms(const char* idmsId, int channel, int code) override
    {
        CAlarmDlg* centre = context.GetWindow<CAlarmDlg>();
        return centre != nullptr ? centre->GetPendingIDmsAlarmCount(idmsId, channel, code) : 0;
    }
    bool PtzPanelSeesStream(long windowId) override
    {
        CPTZControlDlg* panel = context.GetWindow<CPTZControlDlg>();
        return panel != nullptr && panel->IsWindowStreamActive(static_cast<int>(windowId));
    }
    bool PtzPanelExists() override { return context.GetWindow<CPTZControlDlg>() != nullptr; }
    int PtzSpeed() override
    {
        CPTZControlDlg* panel = context.GetWindow<CPTZControlDlg>();
        return panel != nullptr ? panel->PtzSpeed() : CPTZControlDlg::kSpeedDefault;
    }

private:
    // Not owned: the context must outlive this host.
    CCoreContext& context;
};

}  // namespace

AppMapHostPart::AppMapHostPart(CCoreContext& context) : mapHost(std::make_unique<ProgramMapHost>(context))
{}

AppMapHostPart::~AppMapHostPart() = default;

// Bases are built in the order the class declares them, not the order written here. AppMapHostPart
// must stay declared before CPictureDlg, or mapHost would be dereferenced before it is made; that
// order also destroys the dialog before its host.
CAppMapWindow::CAppMapWindow(CCoreContext& context) : AppMapHostPart(context), CPictureDlg(*mapHost)
{}
