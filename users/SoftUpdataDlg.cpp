/*
 * Runs a download in the device-logic library from a modal dialog, as a small state machine.
 * Opening the dialog registers it with the host and posts the start request; from then on the
 * outcome event moves the state out of Running, and a click on the one button means stop, retry,
 * restart or close according to that state. The open flag gates both event handlers, so it is set
 * before the first request goes out and cleared before the dialog ends.
 */
#include "users/SoftUpdataDlg.h"

#include "SoftUpdataResources.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Controls.h"
#include "win/Utf.h"

#include <cstring>

namespace {

constexpr std::size_t kFileNameBytes = 255;
constexpr std::size_t kUpdateLogLineMax = 255;

}  // namespace

int UpdateProgressPercent(std::int32_t done, std::int32_t total)
{
    // 3 of 8 gives 300 / 8 = 37. A zero total has to be caught here, before the division.
    if (total == 0 || done < 0 || total < 0)
        return -1;
    // In 64 bits: done * 100 of a large download does not fit in an int.
    const std::int64_t percent = static_cast<std::int64_t>(done) * 100 / total;
    // More done than announced, say 12 of 10, gives 120 and is held to 100.
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

BEGIN_MESSAGE_MAP(CSoftUpdataDlg, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_UPDATA_BUTTON, &CSoftUpdataDlg::OnButton)
END_MESSAGE_MAP()

CSoftUpdataDlg::CSoftUpdataDlg(ISoftUpdateHost& host, CWnd* parent)
    : CDialog(IDD_SOFT_UPDATA_DIALOG, parent), host(host)
{
    RegisterSoftUpdataResources();
}

BOOL CSoftUpdataDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    log.SubclassDlgItem(IDC_UPDATA_LOG, this);
    progress.SubclassDlgItem(IDC_UPDATA_PROGRESS, this);
    SetWindowText(T(L"AutoUpdate").c_str());
    SetDlgItemText(IDC_UPDATA_DEGREE, T(L"Degree").c_str());
    // Registered and open before the start request goes out, so that its first event finds a
    // dialog that takes it.
    host.RegisterUpdateDialog(this);
    open = true;
    StartUpdate();
    return TRUE;
}

void CSoftUpdataDlg::PostUpdateCommand(int start)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_SOFTWARE_UPDATE);
    record.value = start;
    host.PostLogicCommand(record);
}

// Caption and state change together, so the label names what the next click does.
void CSoftUpdataDlg::SetButton(const wchar_t* key, int newState)
{
    SetDlgItemText(IDC_UPDATA_BUTTON, T(key).c_str());
    state = newState;
}

void CSoftUpdataDlg::StartUpdate()
{
    // Running is set before the request is posted; the other way round it could overwrite an
    // outcome.
    SetButton(L"Cancel", Running);
    progress.SetRange32(0, 100);
    progress.SetPos(0);
    PostUpdateCommand(1);
    AppendLog(T(L"Start update process"));
}

void CSoftUpdataDlg::StopUpdate()
{
    if (state != Running)
        return;
    // The state stays "running" until the library reports the stop.
    if (MessageBox(T(L"Are you sure to stop download?").c_str(), T(L"System Prompt").c_str(),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        PostUpdateCommand(0);
}

void CSoftUpdataDlg::AppendLog(const std::wstring& line)
{
    if (log.GetSafeHwnd() == nullptr)
        return;
    const long end = log.GetTextLength();
    // An empty selection at the end makes ReplaceSel append instead of overwrite.
    log.SetSel(end, end);
    log.ReplaceSel((line + L"\r\n").c_str());
    // Posted, so the log scrolls once the new line has been laid out.
    log.PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CSoftUpdataDlg::Finish()
{
    // With open already false, OnDestroy does not deregister a second time.
    open = false;
    host.RegisterUpdateDialog(nullptr);
    EndDialog(IDOK);
}

void CSoftUpdataDlg::OnButton()
{
    // Does nothing unless a download runs. After a click that only asked to stop, the state is
    // still Running and the switch ends in its default case.
    StopUpdate();
    switch (state) {
    case Stopped:
    case Failed:
        StartUpdate();
        break;
    case Complete:
        Finish();
        host.RestartProgram();
        break;
    case NothingNew:
        Finish();
        break;
    default:
        break;
    }
}

void CSoftUpdataDlg::OnClose()
{
    // Closes whatever the answer: a download not stopped goes on in the library, and its events
    // are ignored from now on.
    StopUpdate();
    Finish();
}

void CSoftUpdataDlg::OnDestroy()
{
    // A window taken down from outside (the program ending under it) takes no more events either.
    if (open) {
        open = false;
        host.RegisterUpdateDialog(nullptr);
    }
    CDialog::OnDestroy();
}

void CSoftUpdataDlg::OnUpdateResult(int status, int value)
{
    if (!open)
        return;
    if (status == 0) {
        if (value == 1) {
            SetButton(L"OK", Complete);
            AppendLog(T(L"download success"));
        } else if (value == 0) {
            SetButton(L"Promote", Stopped);
            AppendLog(T(L"User cancel"));
        }
    } else if (status == kUpdateNothingNew) {
        SetButton(L"OK", NothingNew);
        AppendLog(T(L"No test can Promote"));
    } else {
        SetButton(L"Promote", Failed);
        AppendLog(T(L"download fail"));
    }
}

void CSoftUpdataDlg::OnUpdateProgress(const LogicCommand& record)
{
    if (!open)
        return;
    // The name may fill its field without a terminator, so the length is bounded.
    const std::string name(record.deviceId, strnlen(record.deviceId, kFileNameBytes));
    if (!name.empty()) {
        std::wstring line = T(L"The success download test:") + L" " + Utf8ToWide(name);
        if (line.size() > kUpdateLogLineMax)
            line.resize(kUpdateLogLineMax);
        AppendLog(line);
    }
    // This event carries its total in the channel field.
    const int percent = UpdateProgressPercent(record.value, record.channel);
    if (percent >= 0)
        progress.SetPos(percent);
}
