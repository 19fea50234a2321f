/*
 * Lets the user pick CDS servers by check box and starts the forwarding of the alarm centre's
 * selected alarms. CAlarmDlg makes the dialog on the first click of its button that succeeds;
 * later clicks reuse it, and FillServers rebuilds the boxes from the organisation cache and shows
 * the window. Sending and closing only hide the window, so CheckedCdsServers can still read the
 * ticks until the next rebuild.
 */
#include "SendCDSDlg.h"

#include "AlarmCentreShared.h"
#include "AlarmDlg.h"
#include "model/OrganizationCache.h"
#include "win/Utf.h"

#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CSendCDSDlg, CDialog)
ON_BN_CLICKED(IDC_SEND_CDS_SEND, &CSendCDSDlg::OnSend)
ON_BN_CLICKED(IDC_SEND_CDS_CLOSE, &CSendCDSDlg::OnCloseButton)
END_MESSAGE_MAP()

CSendCDSDlg::CSendCDSDlg(IAlarmCentreHost& host, CAlarmDlg* centre) : host(host), centre(centre)
{}

CSendCDSDlg::~CSendCDSDlg()
{
    ClearServers();
}

void CSendCDSDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEND_CDS_SEND, sendButton);
    DDX_Control(dx, IDC_SEND_CDS_CLOSE, closeButton);
}

BOOL CSendCDSDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(host.Translate(L"SendCDS"));
    sendButton.SetWindowText(host.Translate(L"Send"));
    closeButton.SetWindowText(host.Translate(L"Close"));
    return TRUE;
}

void CSendCDSDlg::ClearServers()
{
    // Each window is destroyed while its CButton still exists; a box whose window already went
    // with the dialog is passed over.
    for (auto& [number, box] : boxes)
        if (box != nullptr && box->GetSafeHwnd() != nullptr)
            box->DestroyWindow();
    boxes.clear();
}

void CSendCDSDlg::FillServers()
{
    ClearServers();
    COrganizationCache* cache = host.OrganizationCache();
    ICorvex* corvex = host.Corvex();
    int bottom = 0;
    int count = 0;
    CFLServer** servers = cache != nullptr ? cache->GetServerList(&count) : nullptr;
    // Slots may be null, and both the reported count and ORG_SERVER_SLOTS bound the walk. Without
    // a cache or a corvex no box is made, yet the dialog is still laid out and shown.
    for (int slot = 0; servers != nullptr && slot < count && slot < ORG_SERVER_SLOTS; ++slot) {
        CFLServer* server = servers[slot];
        if (server == nullptr || corvex == nullptr)
            continue;
        const std::string id(FieldText(server->serverId));
        int state = 0;
        if (corvex->GetServerOnlineState(id.c_str(), &state) != 0)
            continue;
        std::int32_t number = 0;
        if (FieldText(server->serverType) != "CDS" || !DecimalNumber(id.c_str(), number) || boxes.count(number) != 0)
            continue;
        // n counts the boxes placed, not the slots, so skipped servers leave no gap. Two columns
        // fill row by row: n = 0 goes to (15, 15), n = 1 to (230, 15), n = 2 to (15, 45).
        const int n = static_cast<int>(boxes.size());
        const int left = n % 2 == 1 ? 230 : 15;
        const int top = 30 * (n / 2) + 15;
        auto box = std::make_unique<CButton>();
        const CString caption(Utf8ToWide(FieldText(server->name)).c_str());
        box->Create(caption, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(left, top, left + 200, top + 15), this,
                    IDC_SEND_CDS_FIRST_BOX + n);
        box->SetFont(GetFont());
        if (state == 0)
            box->EnableWindow(FALSE);
        bottom = top + 15;
        boxes[number] = std::move(box);
    }
    // Eight boxes end at 120 and fit the basic height of 212. A ninth ends at 150, so extra is 15:
    // the dialog grows to 227 and the buttons move down from 145 to 160.
    const int extra = std::max(bottom - 135, 0);
    SetWindowPos(nullptr, 0, 0, 430, 212 + extra, SWP_NOMOVE | SWP_NOZORDER);
    if (CWnd* owner = GetParent())
        CenterWindow(owner);
    sendButton.MoveWindow(161, 145 + extra, 54, 23);
    closeButton.MoveWindow(225, 145 + extra, 54, 23);
    ShowWindow(SW_SHOW);
}

void CSendCDSDlg::GetCheckedServerIds(std::vector<std::int32_t>& out)
{
    out.clear();
    for (const auto& [number, box] : boxes)
        if (box != nullptr && box->GetSafeHwnd() != nullptr && box->GetCheck() == BST_CHECKED)
            out.push_back(number);
}

void CSendCDSDlg::OnSend()
{
    std::vector<std::int32_t> checked;
    GetCheckedServerIds(checked);
    // One tick is enough; with none the dialog stays open.
    if (checked.empty()) {
        MessageBox(host.Translate(L"Please select more than one CDS!"), host.Translate(L"System Prompt"),
                   MB_ICONEXCLAMATION);
        return;
    }
    if (centre != nullptr && centre->GetSafeHwnd() != nullptr)
        centre->ForwardSelectedAlarms();
    ShowWindow(SW_HIDE);
}

void CSendCDSDlg::OnCloseButton()
{
    ShowWindow(SW_HIDE);
}

std::vector<std::int32_t> CAlarmDlg::CheckedCdsServers()
{
    std::vector<std::int32_t> ids;
    if (sendCdsDlg != nullptr)
        sendCdsDlg->GetCheckedServerIds(ids);
    return ids;
}

void CAlarmDlg::OnSendCdsButton()
{
    if (!host.OrganizationReceived())
        return;
    // The member is set only after Create succeeds, so a failed attempt leaves it null and the
    // next click tries again.
    if (sendCdsDlg == nullptr) {
        auto dialog = std::make_unique<CSendCDSDlg>(host, this);
        if (!dialog->Create(this))
            return;
        sendCdsDlg = std::move(dialog);
    }
    sendCdsDlg->FillServers();
    host.RegisterPopupWindow(sendCdsDlg->GetSafeHwnd());
}
