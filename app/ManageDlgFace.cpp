// Face detection on the selected pane: the request from the floating tool bar's face button, the
// face-detection view placed for the library's start answer and hidden for its stop answer, and
// the faces handed on to it.

#include "ManageDlg.h"

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "FaceShowWindow.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "win/Utf.h"

namespace {

constexpr int kFaceViewWidth = 1000;
constexpr int kFaceViewHeight = 200;

}  // namespace

// The holder is kept only when its window could be created. After a failure it is reset, so
// FaceView returns null and the other face methods do nothing.
void CManageDlg::CreateFaceView()
{
    faceShowWindow = std::make_unique<CFaceShowWindow>(context.Corvex());
    if (!faceShowWindow->Create(this))
        faceShowWindow.reset();
}

// Gives the view only while its window exists; the holder is tested first because the second test
// goes through it. The pointer belongs to faceShowWindow, so callers fetch it anew for each event.
CFaceShowDlg* CManageDlg::FaceView()
{
    return faceShowWindow != nullptr && faceShowWindow->Window().GetSafeHwnd() != nullptr ? &faceShowWindow->Window()
                                                                                          : nullptr;
}

// Posts at most one command, for the first stream of the selected pane whose state is 1. The view
// is not touched here: ShowFacePanel moves it when the event comes back.
void CManageDlg::SendFaceDetectCommand(int state)
{
    ICorvex* corvex = context.Corvex();
    if (corvex == nullptr || GetSelectedWindow() < 0)
        return;
    const int windowId = grid.GetWindowHandle(GetSelectedWindow());
    std::vector<LogicStreamInfo> streams;
    context.OrganizationCache().GetWindowStreams(windowId, streams);
    for (const LogicStreamInfo& stream : streams) {
        if (stream.state != 1)
            continue;
        const std::string deviceId(FieldText(stream.deviceId, sizeof stream.deviceId));
        CFLDevice* device = context.OrganizationCache().FindDevice(deviceId.c_str());
        // An unknown device ends the whole request; later streams of the pane are not tried.
        if (device == nullptr)
            return;
        // A camera is addressed as channel 0. Another device sends the stream's own channel, and
        // only if the cache knows that channel.
        int channel = 0;
        if (!device->IsCamera()) {
            if (context.OrganizationCache().FindDeviceChannel(device, stream.channel) == nullptr)
                return;
            channel = stream.channel;
        }
        // The button's latched state says whether detection runs: a click starts it or stops it.
        LogicCommand request = MakeLogicCommand(state == 0 ? LOGIC_CMD_FACE_DETECT_START : LOGIC_CMD_FACE_DETECT_STOP);
        request.value = windowId;
        request.channel = channel;
        request.wide32 = 0;
        CopyFixedText(request.deviceId, sizeof stream.deviceId, deviceId);
        corvex->PostCommand(&request);
        return;
    }
}

void CManageDlg::ShowFacePanel(const LogicCommand& event)
{
    CFaceShowDlg* view = FaceView();
    if (view == nullptr)
        return;
    // Every code other than the start code hides the view, so a new event routed here would hide
    // it too.
    if (event.code != LOGIC_CMD_FACE_DETECT_START) {
        view->ShowWindow(SW_HIDE);
        if (view->pictureWindow.GetSafeHwnd() != nullptr)
            view->pictureWindow.ShowWindow(SW_HIDE);
        return;
    }
    // Over the monitor's work area in full screen, else over this dialog.
    RECT area{};
    const bool toolbarFullScreen = bottomTool != nullptr && bottomTool->fullScreen != 0;
    if (toolbarFullScreen || fullScreen.IsDialogOverMonitor()) {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless cbSize is set beforehand; the dialog's own rectangle then
        // serves as the area.
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(::MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info))
            area = info.rcWork;
        else
            GetWindowRect(&area);
    } else {
        GetWindowRect(&area);
    }
    // Centres the view: over an area from 0,0 to 1920,1040, left is (1920 - 1000) / 2 = 460 and
    // top is (1040 - 200) / 2 = 420. In an area narrower than 1000 the view sticks out equally on
    // both sides.
    const int left = area.left + (area.right - area.left - kFaceViewWidth) / 2;
    const int top = area.top + (area.bottom - area.top - kFaceViewHeight) / 2;
    view->SetWindowPos(&CWnd::wndTop, left, top, kFaceViewWidth, kFaceViewHeight, SWP_SHOWWINDOW);
    view->SetChannel(event);
}

void CManageDlg::OnFaceDetected(const LogicCommand& event)
{
    // Faces that arrive while there is no view window are dropped.
    if (CFaceShowDlg* view = FaceView())
        view->OnFaceDetected(event);
}
