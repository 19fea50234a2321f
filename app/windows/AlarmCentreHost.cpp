/*
 * Answers what the alarm centre asks of the rest of the program. Requests go to the context, to
 * the application object with its login settings, or to whichever main window, toolbar or device
 * tree the context has at that moment. Windows are looked up again on each call, and when one is
 * missing the answer is a neutral value or the request is dropped. The class at the end joins this
 * host to the alarm window, so that both are made and destroyed together.
 */
#include "AlarmCentreHost.h"

#include "ColorSettings.h"
#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "HostScreens.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "devices/DeviceTreeDlg.h"
#include "win/Text.h"

#include <cstring>

namespace {

// Holds only a reference to the context, which must therefore outlive the host.
class ProgramAlarmCentreHost final : public IAlarmCentreHost {
public:
    explicit ProgramAlarmCentreHost(CCoreContext& context) : context(context) {}

    ICorvex* Corvex() override { return context.Corvex(); }
    COrganizationCache* OrganizationCache() override { return &context.OrganizationCache(); }
    CAlarmEngine* AlarmEngine() override { return &context.AlarmEngine(); }
    CString Translate(const wchar_t* key) override { return CInitLanguage::GetInstance()->TranslateText(key); }
    void PostLogicCommand(const LogicCommand& record) override { context.PostLogicCommand(record); }
    CString ProgramFolder() override { return context.ProgramFolder(); }

    bool LoginIdentity(std::string& serverAddress, std::string& userName) override
    {
        return LoginIdentityText(serverAddress, userName);
    }

    bool HasAllRights() override
    {
        const CVelaVideoMonitorApp* app = GetVelaApp();
        // Without an application object no right is granted, here and in HasRight.
        return app != nullptr && app->settings.allRights;
    }
    bool HasRight(int byte) override
    {
        const CVelaVideoMonitorApp* app = GetVelaApp();
        return app != nullptr && RightGranted(app->settings, byte);
    }

    int DefendOption() override { return GetVelaApp() != nullptr ? GetVelaApp()->settings.defend : 0; }
    int IDmsOption() override { return GetVelaApp() != nullptr ? GetVelaApp()->settings.idms : 0; }
    int AlarmOption() override { return GetVelaApp() != nullptr ? GetVelaApp()->settings.alarm : 0; }
    // The alarm centre's monitor is the fourth entry of the monitor settings. Like the options
    // above, it reads as 0 when there is no application object.
    int AlarmCentreMonitor() override { return GetVelaApp() != nullptr ? GetVelaApp()->settings.monitors[3] : 0; }

    bool MonitorRect(int index, RECT& rect) override { return ProgramMonitorRect(index, rect); }

    bool MainViewRect(RECT& rect, bool& fullScreen) override { return MainDialogRect(context, rect, fullScreen); }

    COLORREF AlarmColour(const wchar_t* key, COLORREF) override
    {
        // A missing or malformed value gives the colour readers' default.
        RgbColor colour{};
        ReadRgbFromIni(L"Alarm", key, colour);
        return RGB(colour.red, colour.green, colour.blue);
    }
    CImageList* DeviceTreeIcons() override { return &context.DeviceTreeIcons(); }

    // The leading :: in the body picks the free function. Without it the call would find this
    // method again and recurse without end.
    void GetDeviceChannelNames(CString& deviceName, const char* sourceId, CString& channelName, int channel,
                               int nodeKind) override
    {
        ::GetDeviceChannelNames(deviceName, sourceId, channelName, channel, nodeKind);
    }

    void SelectDeviceInViews(const char* deviceId, int channel) override
    {
        // The device state list's row selection comes with the device state window.
        if (CDeviceTreeDlg* tree = context.GetWindow<CDeviceTreeDlg>();
            tree != nullptr && tree->GetSafeHwnd() != nullptr)
            tree->SelectChannelItem(deviceId, channel);
    }
    // Tells how the main window's talk stands towards one device: 0 for no talk with it, otherwise
    // the state of the talk.
    int MainTalkState(const char* deviceId) override
    {
        const CManageDlg* main = context.GetWindow<CManageDlg>();
        if (main == nullptr)
            return 0;
        // A talk that is still opening counts for every device asked about, so this comes before
        // the device id is compared.
        if (main->talk.state == kTalkOpening)
            return 1;
        // Only a talk with the whole device counts here; a talk with a single channel gives 0 even
        // when the id matches. The comparison stops at the size of the stored array, so an id that
        // fills it without a terminator is not read past its end.
        if (main->talk.wholeDevice && std::strncmp(main->talk.deviceId, deviceId, sizeof main->talk.deviceId) == 0)
            return main->talk.state;
        return 0;
    }

    void HidePopupWindows() override { context.HidePopupWindows(); }
    void RegisterPopupWindow(HWND window) override { context.RegisterPopupWindow(window); }

    // The bottom toolbar's relation editor, made on first use.
    CRelateAlarmDlg* RelationEditor()
    {
        // The editor is created by the toolbar, so without a toolbar the result stays null. Both
        // callers test for that.
        if (context.GetWindow<CRelateAlarmDlg>() == nullptr && context.GetWindow<CBottomToolDlg>() != nullptr)
            context.GetWindow<CBottomToolDlg>()->CreateAlarmConfigDialogs();
        return context.GetWindow<CRelateAlarmDlg>();
    }
    bool EditChannelRelate(const char* sourceId, int channel, int relateKind, int alarmCode) override
    {
        CRelateAlarmDlg* editor = RelationEditor();
        if (editor == nullptr || sourceId == nullptr)
            return false;
        // True means that the editor was called, not that the operator changed or saved a
        // relation.
        editor->EditChannelRelate(sourceId, channel, relateKind, alarmCode);
        return true;
    }
    bool EditIdmsRelate(int alarmCode, const char* idmsId, int channel) override
    {
        CRelateAlarmDlg* editor = RelationEditor();
        if (editor == nullptr || idmsId == nullptr)
            return false;
        // The editor takes the channel first and the id last, the reverse of this method's own
        // order. Both numbers are int, so the compiler would not notice them swapped.
        editor->EditIdmsRelate(channel, alarmCode, idmsId);
        return true;
    }
    void RunToolbarCommand(UINT command) override
    {
        // SendMessage returns only after the toolbar has handled the command, so its effects are
        // in place when the caller goes on.
        if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>(); toolbar != nullptr && toolbar->GetSafeHwnd())
            toolbar->SendMessage(WM_COMMAND, command, 0);
    }

    int FindFreeMainWindow() override
    {
        CManageDlg* main = context.GetWindow<CManageDlg>();
        // -1 stands for no main window, since 0 could be taken for a window's number.
        return main != nullptr && main->GetSafeHwnd() != nullptr ? main->FindFreeWindow() : -1;
    }
    void ToggleTalkForWindow(int windowId) override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>())
            main->ToggleTalkForWindow(windowId);
    }
    void EndMainTalk() override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>())
            main->CheckTalkChannel(true, 0);
    }
    void ShowSendToVmsDlg(int sendMode) override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>(); main != nullptr && main->GetSafeHwnd() != nullptr)
            main->ShowSendToVmsDlg(sendMode);
    }
    // Fills both results only while a talk is running. On false they keep what the caller had in
    // them, so they must not be read then.
    bool MainTalkChannel(std::string& deviceId, int& channel) override
    {
        const CManageDlg* main = context.GetWindow<CManageDlg>();
        if (main == nullptr || main->talk.state != kTalkTalking)
            return false;
        // The length is limited to the array's size, because the id may fill it without a
        // terminating zero.
        deviceId.assign(main->talk.deviceId, strnlen(main->talk.deviceId, sizeof main->talk.deviceId));
        channel = main->talk.channel;
        return true;
    }
    void ShowOpenResultTip(const LogicCommand& reply) override
    {
        if (CManageDlg* main = context.GetWindow<CManageDlg>())
            main->ShowOpenFailure(reply);
    }
    bool OrganizationReceived() override
    {
        const CVelaVideoMonitorApp* app = GetVelaApp();
        return app != nullptr && app->organizationReady;
    }
    // The main view keeps no matrix channel for any TV-wall output: nothing in the program gives
    // one, so no alarm camera goes to a VMS wall.
    int FindMatrixChannel(int, int) override { return 0; }

private:
    CCoreContext& context;
};

}  // namespace

std::unique_ptr<IAlarmCentreHost> MakeAppAlarmCentreHost(CCoreContext& context)
{
    return std::make_unique<ProgramAlarmCentreHost>(context);
}

AppAlarmCentreHostPart::AppAlarmCentreHostPart(CCoreContext& context) : centreHost(MakeAppAlarmCentreHost(context))
{}

AppAlarmCentreHostPart::~AppAlarmCentreHostPart() = default;

// Bases are built in the order the class declares them, so centreHost is already filled when
// CAlarmDlg receives it. They are destroyed in reverse, which keeps the host alive until the
// window's destructor has finished.
CAppAlarmCentre::CAppAlarmCentre(CCoreContext& context)
    : AppAlarmCentreHostPart(context), CAlarmDlg(*centreHost, context.GetTaskRunner())
{}
