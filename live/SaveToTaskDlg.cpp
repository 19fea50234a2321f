/*
 * Turns the panes on display into a stored task, and holds two name dialogs that check a typed
 * name before anything is saved. CSaveToTaskDlg calls SaveLayoutAsTask, which fills one task
 * window per pane, either from the running task's window or from the pane's live streams.
 * CSaveToVmsDlg saves nothing itself and works through the two callbacks given to Create. Both
 * dialogs are hidden rather than destroyed after use, so Create must come first and the same
 * window can be shown again.
 */
#include "live/SaveToTaskDlg.h"

#include <cstdlib>
#include <string>

#include "corvex/LogicCodes.h"
#include "live/TaskChannels.h"
#include "live/TaskRunner.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/XMLMonitorScheme.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// The running task's window that a pane driven by it shows; null for an index the task has no
// window for.
XMLWindow* RunningTaskWindow(ISaveToTaskHost& host, int windowId)
{
    XMLTask* running = host.RunningTask();
    if (running == nullptr || host.WindowState(windowId) != 2)
        return nullptr;
    const int index = host.WindowTaskIndex(windowId);
    // The index must lie within both the fixed array and the number of windows the task really
    // uses.
    if (index < 0 || index >= kTaskMaxWindows || index >= running->windowCount)
        return nullptr;
    return running->windows[index];
}

// Tests the state alone, without the index. SaveLayoutAsTask can so tell a driven pane with no
// matching task window, which it leaves empty, from a pane whose streams it has to read.
bool RunningTaskDrives(ISaveToTaskHost& host, int windowId)
{
    return host.RunningTask() != nullptr && host.WindowState(windowId) == 2;
}

// The channels a pane shows, as a task window keeps them. A stream whose device or channel is no
// longer in the organisation is left out.
void CopyPaneStreams(ISaveToTaskHost& host, int windowId, XMLWindow& target)
{
    std::vector<LogicStreamInfo> streams;
    if (host.GetWindowStreams(windowId, streams) != 0)
        return;
    COrganizationCache* organization = host.Organization();
    if (organization == nullptr)
        return;
    for (const LogicStreamInfo& stream : streams) {
        StreamChannelKey key;
        if (!organization->FindStreamChannel(stream, key))
            continue;
        std::uint32_t id = 0;
        int devType = 0;
        // A key without a channel stands for the device itself, so its id is taken directly and
        // marked as a device node.
        if (key.channel == nullptr) {
            id = key.id;
            devType = kTaskNodeDevice;
        } else {
            const std::string idText = std::to_string(key.id);
            CFLXmlNode* parent = nullptr;
            CFLXmlNode* node = nullptr;
            if (organization->FindNodeAndParent(idText.c_str(), kTaskNodeChannel, &parent, &node) == 1) {
                id = key.id;
                devType = kTaskNodeChannel;
            }
        }
        // The value is inverted on the way into the task: stream 0 is stored as 1, and any other
        // stream as 0.
        const int subStream = stream.stream == 0 ? 1 : 0;
        // A channel enters a window once; if two streams lead to the same id, the first one
        // decides the stored stream. The preset position is -1 as an unsigned value, 0xFFFFFFFF.
        if (!target.HasChannel(id))
            target.AddChannel(id, subStream, kTaskDefaultDwell, static_cast<std::uint32_t>(-1), devType);
    }
}

}  // namespace

int SaveLayoutAsTask(ISaveToTaskHost& host, const CString& name)
{
    // Checked before the plan is touched, so that a view without panes adds no empty task.
    const int first = host.FirstVisibleWindow();
    if (first < 0)
        return -1;
    const int count = host.ShownWindowCount();
    XMLMonitorScheme& plan = host.MonitorPlan();
    XMLTask* task = plan.AddTask(SchemeName(name).c_str(), count);
    if (task == nullptr)
        return -1;
    task->SetWindowCount(count);
    // Task window k takes pane first + k: with first 0 and count 4, panes 0 to 3 fill windows 0 to
    // 3. With pane 5 enlarged, first is 5 and count 1, so that pane alone goes to window 0. Panes
    // past kTaskMaxWindows are not saved.
    for (int k = 0; k < count && k < kTaskMaxWindows; ++k) {
        XMLWindow* window = task->windows[k];
        if (window == nullptr)
            continue;
        const int windowId = host.PaneWindowId(first + k);
        if (RunningTaskDrives(host, windowId)) {
            XMLWindow* source = RunningTaskWindow(host, windowId);
            if (source == nullptr)
                continue;
            // Copies dwell time, preset and device type as well, which the live streams could not
            // supply. NextChannel takes no position, so don't start another walk over the source
            // window inside this loop.
            for (XMLChannel* channel = source->FirstChannel(); channel != nullptr; channel = source->NextChannel())
                if (!window->HasChannel(channel->id))
                    window->AddChannel(channel->id, channel->subStream, channel->timeSpan, channel->presetPos,
                                       channel->devType);
        } else {
            CopyPaneStreams(host, windowId, *window);
        }
    }
    // The plan is saved once, after the last window is filled; the log record and the menus
    // follow, so both refer to a finished task.
    host.SaveMonitorPlan();
    host.PostLogicCommand(
        BuildTaskLogEntry(LOGIC_CMD_LOG_NEW_TASK, TranslateSkinText(L"New task").GetString(), name.GetString()));
    host.RebuildRunMenus();
    return 0;
}

// ---- the task dialog ----

BEGIN_MESSAGE_MAP(CSaveToTaskDlg, CDialog)
ON_BN_CLICKED(IDC_SAVE_TASK_SAVE, &CSaveToTaskDlg::OnSave)
ON_BN_CLICKED(IDC_SAVE_TASK_CANCEL, &CSaveToTaskDlg::OnCancelButton)
END_MESSAGE_MAP()

CSaveToTaskDlg::CSaveToTaskDlg() = default;

// The window has to go while this object is still a CSaveToTaskDlg with its members intact.
CSaveToTaskDlg::~CSaveToTaskDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSaveToTaskDlg::Create(CWnd* owner, ISaveToTaskHost* saveHost)
{
    // Stored first because SuggestTaskName and OnSave use the host without a null check.
    host = saveHost;
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_SAVE_TO_TASK_DIALOG, owner);
}

BOOL CSaveToTaskDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    return TRUE;
}

BOOL CSaveToTaskDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CSaveToTaskDlg::SuggestTaskName()
{
    XMLMonitorScheme& plan = host->MonitorPlan();
    const CString name = SuggestNumberedName(TranslateSkinText(L"NewTask"), [&plan](const std::string& text) {
        return plan.FindTask(text.c_str()) != nullptr;
    });
    // The edit is not subclassed, so it is reached as a plain window.
    CWnd* edit = GetDlgItem(IDC_SAVE_TASK_NAME);
    // The text is set before the selection, since setting it resets the selection; typing then
    // replaces the whole proposal.
    edit->SetWindowText(name);
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET);
}

void CSaveToTaskDlg::OnSave()
{
    CString name;
    GetDlgItem(IDC_SAVE_TASK_NAME)->GetWindowText(name);
    // Trims the local copy only, so the edit keeps what was typed if the name is refused.
    TrimLeadingSpaces(name);
    XMLMonitorScheme& plan = host->MonitorPlan();
    // A null result means the name is accepted; otherwise it is the message to show, and the plan
    // stays unchanged.
    if (const wchar_t* refusal = CheckSchemeName(
            name, [&plan](const std::string& bytes) { return plan.TaskExists(bytes.c_str()); }, kTaskNameMessages)) {
        SkinPrompt(this, refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // When no task could be made the dialog stays open with its name, and no prompt appears.
    if (SaveLayoutAsTask(*host, name) < 0)
        return;
    ShowWindow(SW_HIDE);
}

void CSaveToTaskDlg::OnCancelButton()
{
    ShowWindow(SW_HIDE);
}

// ---- the model dialog ----

BEGIN_MESSAGE_MAP(CSaveToVmsDlg, CDialog)
ON_BN_CLICKED(IDC_SAVE_VMS_OK, &CSaveToVmsDlg::OnConfirm)
END_MESSAGE_MAP()

CSaveToVmsDlg::CSaveToVmsDlg() = default;

CSaveToVmsDlg::~CSaveToVmsDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSaveToVmsDlg::Create(CWnd* owner, std::function<bool(const std::string&)> exists,
                           std::function<void(const CString&)> storeModel)
{
    modelExists = std::move(exists);
    store = std::move(storeModel);
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_SAVE_TO_VMS_DIALOG, owner);
}

BOOL CSaveToVmsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    return TRUE;
}

BOOL CSaveToVmsDlg::PreTranslateMessage(MSG* msg)
{
    // Return saves as OK does; Escape leaves the model unsaved, as closing the dialog does.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // OnConfirm is called directly because OnOK is empty here; a refused name therefore keeps
        // the dialog open on Return too.
        if (msg->wParam == VK_RETURN)
            OnConfirm();
        else
            ShowWindow(SW_HIDE);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CSaveToVmsDlg::SetModelName(const CString& name)
{
    CWnd* edit = GetDlgItem(IDC_SAVE_VMS_NAME);
    edit->SetWindowText(name);
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SendMessage(EM_SCROLLCARET);
}

void CSaveToVmsDlg::OnConfirm()
{
    CString name;
    GetDlgItem(IDC_SAVE_VMS_NAME)->GetWindowText(name);
    TrimLeadingSpaces(name);
    // Without a modelExists callback no name counts as taken, though CheckSchemeName still applies
    // its other checks.
    if (const wchar_t* refusal = CheckSchemeName(
            name, [this](const std::string& bytes) { return modelExists && modelExists(bytes); }, kModelNameMessages)) {
        SkinPrompt(this, refusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Hidden before the callback runs. The callback returns nothing, so its outcome can't bring
    // the dialog back.
    ShowWindow(SW_HIDE);
    if (store)
        store(name);
}
