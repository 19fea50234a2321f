// The main view on the TV wall: the send-to-VMS dialog, the grid turned into the task
// "sendtomatrix" it sends, the synchronised send kept for later, the selected pane sent to one
// output of a decoder, and the wall picture's screens kept in step with the servers' states.

#include "AppSendToVmsHost.h"
#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "model/DeviceKindCode.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/XMLMonitorScheme.h"
#include "skin/OperatorDialogs.h"
#include "tvwall/DecoderJson.h"
#include "tvwall/SendtoVMSDlg.h"
#include "tvwall/TvWallWnd.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds the pane indexes asked in BuildMatrixTask for send mode 1, which run from 0 to 99
// whatever the current layout shows.
constexpr int kMatrixPanes = 100;

void SetDeviceFields(XMLChannel& entry, const CFLDevice& device, int number)
{
    CopyFixedText(entry.deviceId, sizeof entry.deviceId, std::string(FieldText(device.deviceId)).c_str());
    entry.no = number;
    // A protocol outside the table leaves the kind as it was.
    if (const int kind = DeviceKindNumber(std::string(FieldText(device.protocol)).c_str()); kind != 0)
        entry.devType = kind;
}

// The pane's one stream as a channel of the window; false when its device or channel is unknown.
bool AddStreamChannel(XMLWindow& window, COrganizationCache& cache, const LogicStreamInfo& stream)
{
    StreamChannelKey key;
    if (!cache.FindStreamChannel(stream, key))
        return false;
    XMLChannel* entry = window.AddChannel(key.id, 0, 10, static_cast<std::uint32_t>(-1), 0);
    if (entry == nullptr)
        return false;
    SetDeviceFields(*entry, *key.device, stream.channel);
    return true;
}

// The channels of a running task's window that the user may view.
void CopyTaskChannels(XMLWindow& window, XMLWindow* source, COrganizationCache& cache)
{
    if (source == nullptr)
        return;
    // The source window keeps the position of this walk itself, so nothing inside the loop may
    // start another walk over the same window.
    for (XMLChannel* channel = source->FirstChannel(); channel != nullptr; channel = source->NextChannel()) {
        CFLDevice* device = nullptr;
        int number = 0;
        // The id is tried as a channel first, whose parent node must be a device. Failing that it
        // is tried as a device id, which is accepted only for a camera, with channel number 0.
        if (CFLChannel* node = cache.FindChannelById(static_cast<int>(channel->id))) {
            device = dynamic_cast<CFLDevice*>(cache.GetParentNode(node));
            number = node->number;
        } else {
            device = cache.FindDevice(std::to_string(channel->id).c_str());
            if (device != nullptr && !device->IsCamera())
                device = nullptr;
        }
        // Tested before the copy, so a channel the user may not view never enters the task.
        if (device == nullptr || !device->rights.IsChannelGranted(1, number))
            continue;
        // The copy brings the task's own entry along; its device fields are then overwritten with
        // what the cache holds now.
        if (XMLChannel* entry = channel->CopyToWindow(&window))
            SetDeviceFields(*entry, *device, number);
    }
}

}  // namespace

// Creates the dialog on first use and keeps it for later calls. Nothing opens before the
// organisation is ready, and the server list is loaded only if that has not happened yet.
void CManageDlg::ShowSendToVmsDlg(int sendMode)
{
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app != nullptr && !app->organizationReady)
        return;
    if (app != nullptr && app->vmsServersLoaded == 0)
        app->LoadVmsServers();
    // The dialog is constructed on a reference to the host, so the host has to exist first.
    if (sendToVmsHost == nullptr)
        sendToVmsHost = std::make_unique<CAppSendToVmsHost>(context);
    if (sendToVmsDlg == nullptr)
        sendToVmsDlg = std::make_unique<CSendtoVMSDlg>(*sendToVmsHost);
    if (sendToVmsDlg->GetSafeHwnd() == nullptr && !sendToVmsDlg->Create(this))
        return;
    // Asked again for the same sending it comes to the front with the operator's choices; asked
    // for the other one, it starts afresh.
    if (sendToVmsDlg->IsWindowVisible() && sendToVmsDlg->SendMode() != sendMode)
        sendToVmsDlg->ShowWindow(SW_HIDE);
    OpenOrRaise(sendToVmsDlg->GetSafeHwnd(), [this, sendMode] {
        // The other popups are hidden before this dialog opens and is registered as one of them;
        // in the reverse order it could be hidden by its own opening.
        context.HidePopupWindows();
        sendToVmsDlg->Open(sendMode);
        context.RegisterPopupWindow(sendToVmsDlg->GetSafeHwnd());
    });
}

void CManageDlg::OnMapToVms()
{
    ShowSendToVmsDlg(1);
}

// Turns panes into the windows of a new task. Send mode 1 takes the panes with an active stream,
// mode 0 a single pane, other modes the visible layout. Returns 0 when the task cannot be laid
// out, -1 when nothing was found to send and 1 otherwise; callType 2 also gets 1 when nothing was
// found.
int CManageDlg::BuildMatrixTask(XMLMonitorScheme& scheme, int sendMode, COrganizationCache& cache, int& pane,
                                int callType, bool startAtSelection)
{
    // With callType 2 the running task is ignored, and panes are sent by the stream they play.
    XMLTask* running = callType != 2 && bottomTool != nullptr ? bottomTool->GetRunningTask() : nullptr;
    auto taskWindow = [&](int windowId) -> XMLWindow* {
        // Panes outside the task may give an index beyond the window array, so it is checked on
        // both sides before use.
        const long index = grid.GetWindowTaskIndex(windowId);
        return running != nullptr && index >= 0 && index < XML_MAX_WINDOWS ? running->windows[index] : nullptr;
    };
    int handled = 0;
    if (sendMode == 1) {
        struct Sent {
            int windowId;
            bool taskDriven;
            LogicStreamInfo stream;
        };
        // The streams are gathered first because the task needs its window count on creation.
        // Empty panes leave no gap: if panes 0, 3 and 7 play, they become windows 0, 1 and 2.
        std::vector<Sent> sent;
        for (int index = 0; index < kMatrixPanes; ++index) {
            const int windowId = grid.GetWindowHandle(index);
            Sent entry{windowId, false, {}};
            if (cache.GetWindowActiveStream(windowId, &entry.stream) != 0)
                continue;
            entry.taskDriven = grid.GetWindowState(windowId) == 2 && callType != 2;
            sent.push_back(entry);
        }
        // With no pane playing, the task still gets the windows of the current layout, all empty.
        const int count = sent.empty() ? GetWindowCount() : static_cast<int>(sent.size());
        XMLTask* task = scheme.AddTask("sendtomatrix", count);
        if (task == nullptr || task->SetWindowCount(std::min(count, XML_MAX_WINDOWS)) != 0)
            return 0;
        for (std::size_t n = 0; n < sent.size() && n < static_cast<std::size_t>(XML_MAX_WINDOWS); ++n) {
            XMLWindow* window = task->windows[n];
            if (window == nullptr)
                continue;
            // A pane driven by the task hands over all the viewable channels of its task window,
            // not just the one playing at this moment.
            if (sent[n].taskDriven)
                CopyTaskChannels(*window, taskWindow(sent[n].windowId), cache);
            else
                AddStreamChannel(*window, cache, sent[n].stream);
        }
        handled = static_cast<int>(sent.size());
    } else {
        int first = startAtSelection ? GetSelectedWindow() : GetFirstVisibleWindow();
        int offset = 0;
        if (sendMode == 0) {
            // The distance of the selected pane from the first one, kept so that the pane can hold
            // its place in the layout when callType is 1.
            offset = GetSelectedWindow() - first;
            // pane works both ways: -1 asks for the selected pane and gets its index written back,
            // any other value names the pane to send.
            if (pane != -1) {
                first = pane;
            } else {
                first = GetSelectedWindow();
                pane = GetSelectedWindow();
            }
        }
        if (first < 0)
            return 0;
        int count = 0;
        if (IsPaneEnlarged() || (sendMode == 0 && callType != 1)) {
            count = 1;
            offset = 0;
        } else if (sendMode == 0) {
            // The task is made just long enough to reach the pane's place. With first visible pane
            // 4, selected pane 6, callType 1 and pane -1, offset is 2 and count is 3; the loop
            // runs once, with g = 2, and reads pane 6 + 2 - 2 = 6 into window 2.
            count = 1 + offset;
        } else {
            count = GetWindowCount() + offset;
        }
        if (offset < 0 || count <= 0)
            return 0;
        XMLTask* task = scheme.AddTask("sendtomatrix", count);
        if (task == nullptr || task->SetWindowCount(std::min(count, XML_MAX_WINDOWS)) != 0)
            return 0;
        for (int g = offset; g < count && g < XML_MAX_WINDOWS; ++g) {
            XMLWindow* window = task->windows[g];
            const int windowId = grid.GetWindowHandle(first + g - offset);
            const bool taskDriven = grid.GetWindowState(windowId) == 2;
            LogicStreamInfo stream{};
            if (window == nullptr)
                continue;
            if (running != nullptr && taskDriven) {
                CopyTaskChannels(*window, taskWindow(windowId), cache);
                ++handled;
            } else if (cache.GetWindowActiveStream(windowId, &stream) == 0) {
                if (AddStreamChannel(*window, cache, stream))
                    ++handled;
            } else if (running != nullptr) {
                // While a task runs, an empty pane counts as handled too, so a layout of empty
                // panes can still be sent.
                ++handled;
            }
        }
    }
    if (handled != 0)
        return 1;
    return callType == 2 ? 1 : -1;
}

// Keeps the targets, mode and pane of a send for later use; the list is moved in, so a caller that
// passes a temporary pays for no copy.
void CManageDlg::RememberMatrixSend(std::vector<tagTvWallScreen> targets, int sendMode, int pane)
{
    lastSendTargets = std::move(targets);
    tvWallSendMode = sendMode;
    tvWallSentPane = pane;
}

// Sends the selected pane's channel to one output of a decoder. The message carries the decoder as
// a number, which is turned into text because devices are looked up by id text. The result is 0 on
// every path, so it tells the sender nothing about success.
LRESULT CManageDlg::OnSendToTvChannel(WPARAM output, LPARAM decoderNumber)
{
    COrganizationCache& cache = context.OrganizationCache();
    char deviceId[32] = {};
    int channel = -1;
    GetWindowChannel(GetSelectedWindow(), deviceId, &channel);
    CFLDevice* source = cache.FindDevice(deviceId);
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(decoderNumber));
    CFLDevice* decoder = cache.FindDevice(number);
    if (source == nullptr || decoder == nullptr ||
        std::strncmp(decoder->deviceType, "NVD", sizeof decoder->deviceType) != 0 || context.Corvex() == nullptr)
        return 0;
    std::vector<char> text(kVmsMessageSize, '\0');
    // The text names the source device with its login, address, port and protocol, together with
    // output and channel. A negative result means there is no usable text, and nothing is sent.
    if (BuildVmsControlJson(source->userName, source->password, 2, source->address, source->port, source->protocol,
                            static_cast<int>(output), channel, text.data(), text.size()) < 0) {
        std::fprintf(stderr, "decoder %s: no control text for output %d\n", number, static_cast<int>(output));
        return 0;
    }
    context.Corvex()->SendDecoderText(decoder->deviceId, text.data());
    return 0;
}

void CManageDlg::RefreshTvWallIcons()
{
    if (CTvWallWnd* picture = context.GetWindow<CTvWallWnd>(); picture != nullptr && picture->GetSafeHwnd() != nullptr)
        picture->UpdateIconStates();
}
