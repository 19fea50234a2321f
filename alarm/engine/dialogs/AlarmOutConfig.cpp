/*
 * Edits where an alarm relation sends its output: message receivers, speech receivers, one TV wall
 * window and a set of CDS servers, each kind on its own tab. LoadOutputs fills the controls and
 * also seeds the result members from the relation. Edits then stay in the controls until OnConfirm
 * has checked every row, copied them into the results, hidden the dialog and told the owner, which
 * fetches them with GetOutputs. OnDiscard and OnClose only hide the dialog and leave the results
 * alone. The window is kept between uses, so LoadOutputs must run before each new edit.
 */
#include "alarm/engine/dialogs/AlarmOutConfig.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "model/FLDevice.h"
#include "model/FLServer.h"
#include "model/OrganizationCache.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

// Cell positions shared by both lists. Only the last column differs: the telephone number of a
// message receiver, the language of a speech receiver. The title and width arrays below are
// indexed by it.
enum Column { kColNumber, kColAddress, kColPort, kColLast, kColumnCount };

constexpr const wchar_t* kSendColumns[kColumnCount] = {L"NO.", L"LocationIP", L"LocationPort", L"TelephoneNumber"};
constexpr const wchar_t* kTtsColumns[kColumnCount] = {L"NO.", L"LocationIP", L"LocationPort", L"LanguageType"};
constexpr int kColumnWidths[kColumnCount] = {40, 120, 120, 120};

// These values are stored in a speech entry's language and used as the values of the combo cell,
// so their numbers must stay as they are.
constexpr int kLanguageChinese = 0;
constexpr int kLanguageEnglish = 1;

// The TV-wall page's controls, shown together.
constexpr int kWallControls[] = {IDC_OUTCFG_WALL_LABEL, IDC_OUTCFG_WALL_COMBO, IDC_OUTCFG_WINDOW_LABEL,
                                 IDC_OUTCFG_WINDOW};
// Everything a tab switch hides first.
constexpr int kPageControls[] = {IDC_OUTCFG_WALL_LABEL, IDC_OUTCFG_WALL_COMBO,   IDC_OUTCFG_WINDOW_LABEL,
                                 IDC_OUTCFG_WINDOW,     IDC_OUTCFG_SECOND_LABEL, IDC_OUTCFG_SECOND,
                                 IDC_OUTCFG_SEND_LIST,  IDC_OUTCFG_TTS_LIST};

// The longest address or telephone number accepted, in bytes and without a terminator.
constexpr std::size_t kTargetTextLimit = 31;

bool ParseDottedIPv4(std::string_view text, std::uint32_t& address)
{
    std::uint32_t result = 0;
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t digits = 0;
        int value = 0;
        // Stopping after three digits keeps the value below 1000. A fourth digit is left in place
        // and fails the test for the dot, or the test for the end of the text after the last part.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        result = (result << 8) | static_cast<std::uint32_t>(value);
        ++parts;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
    }
    // Anything after the fourth part makes the whole text invalid, as in "1.2.3.4.5".
    if (at != text.size())
        return false;
    address = result;
    return true;
}

std::string DottedText(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

std::string_view CellText(const tagRowCellValues& values, int column)
{
    return FieldText(values.text[column], sizeof values.text[column]);
}

}  // namespace

// Takes a dotted IPv4 address or a host name. A host name consists of labels of ASCII letters,
// digits and hyphens separated by dots, with no hyphen at either end of a label.
bool IsOutputAddress(std::string_view text)
{
    if (text.empty() || text.size() > kTargetTextLimit)
        return false;
    // Only digits and dots: an address, so it must be a whole one.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
        std::uint32_t address = 0;
        return ParseDottedIPv4(text, address);
    }
    std::size_t start = 0;
    // The loop also runs when start equals the size, so a closing dot counts: "host." leaves an
    // empty last label and is refused, while "host" ends with start at 5, past its size of 4.
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view label = text.substr(start, end - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
                return false;
        start = end + 1;
    }
    return true;
}

// The limit of five digits keeps std::stoi in range, since the largest text is 99999; the range
// test then cuts at 65535. "00080" is read as 80. The port is left untouched on failure.
bool ParseOutputPort(std::string_view text, int& port)
{
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int value = std::stoi(std::string(text));
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

// Signs are accepted at any position and in any number; the text is checked for its characters and
// length only, not for a dialling format.
bool IsTelephoneNumber(std::string_view text)
{
    return !text.empty() && text.size() <= kTargetTextLimit && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#';
    });
}

BEGIN_MESSAGE_MAP(CAlarmOutConfig, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_NOTIFY(TCN_SELCHANGE, IDC_OUTCFG_TABS, &CAlarmOutConfig::OnTabChanged)
ON_CBN_SELCHANGE(IDC_OUTCFG_WALL_COMBO, &CAlarmOutConfig::OnWallChanged)
ON_BN_CLICKED(IDC_OUTCFG_ADD, &CAlarmOutConfig::OnAdd)
ON_BN_CLICKED(IDC_OUTCFG_DELETE, &CAlarmOutConfig::OnDelete)
ON_BN_CLICKED(IDC_OUTCFG_OK, &CAlarmOutConfig::OnConfirm)
ON_BN_CLICKED(IDC_OUTCFG_CANCEL, &CAlarmOutConfig::OnDiscard)
END_MESSAGE_MAP()

CAlarmOutConfig::CAlarmOutConfig() = default;

// The boxes and the window are destroyed here, while the members attached to the dialog's controls
// still exist.
CAlarmOutConfig::~CAlarmOutConfig()
{
    ClearCdsButtons();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The host must be stored first: CDialog::Create runs OnInitDialog, which hands it on to the
// picture.
BOOL CAlarmOutConfig::Create(CWnd* parent, IAlarmConfigHost* configHost)
{
    host = configHost;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_ALARM_OUT_CONFIG, parent);
}

void CAlarmOutConfig::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTCFG_TABS, tabs);
    DDX_Control(dx, IDC_OUTCFG_SEND_LIST, sendList);
    DDX_Control(dx, IDC_OUTCFG_TTS_LIST, ttsList);
    DDX_Control(dx, IDC_OUTCFG_WALL_COMBO, wallCombo);
}

BOOL CAlarmOutConfig::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the tabs, lists and combo. None of them
    // can be used before it.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    // The CDS servers have a tab of their own: every other tab hides their boxes.
    const wchar_t* tabTexts[] = {L"MsgOut", L"TalkOut", L"VmsOut", L"CDS"};
    // OnTabChanged passes the tab's index straight to ShowTab, so the order of these texts must
    // agree with the OUT_TAB values.
    for (int index = 0; index < 4; ++index)
        tabs.InsertItem(index, TranslateSkinText(tabTexts[index]));
    tabs.SetCurSel(0);
    for (CProcessListCtrl* list : {&sendList, &ttsList}) {
        const wchar_t* const* titles = list == &sendList ? kSendColumns : kTtsColumns;
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        list->SetHeaderColors(kDialogListHeaderColour, list->headerTextColor);
        for (int c = 0; c < kColumnCount; ++c)
            list->InsertColumn(c, TranslateSkinText(titles[c]), LVCFMT_CENTER, kColumnWidths[c]);
        list->header.SetItemsOwnerDraw();
    }
    if (CWnd* label = GetDlgItem(IDC_OUTCFG_WINDOW_LABEL))
        label->SetWindowText(TranslateSkinText(L"Vms wnd"));
    if (CWnd* label = GetDlgItem(IDC_OUTCFG_SECOND_LABEL))
        label->SetWindowText(TranslateSkinText(L"vms wnd"));
    picture.Create(this, host, this);
    return TRUE;
}

// CDialog would otherwise treat Enter as OK and Escape as Cancel.
BOOL CAlarmOutConfig::PreTranslateMessage(MSG* message)
{
    // Only the buttons close the editor.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

// Hides the window instead of destroying it, so the results can still be read and the next
// LoadOutputs finds its controls.
void CAlarmOutConfig::OnClose()
{
    ShowWindow(SW_HIDE);
}

void CAlarmOutConfig::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive during creation, before the lists are attached to their controls.
    if (sendList.GetSafeHwnd() == nullptr || ttsList.GetSafeHwnd() == nullptr)
        return;
    CRect rect;
    sendList.GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The two lists take turns in the same place, so the speech list simply follows the message
    // list.
    ttsList.MoveWindow(&rect);
}

void CAlarmOutConfig::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    // Acts as if the title bar had been pressed, which lets the user drag the dialog by its empty
    // area. The message expects screen coordinates, hence the conversion above.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

// ---- loading ----

CButton* CAlarmOutConfig::CdsBox(int serverId)
{
    auto found = cdsBoxes.find(serverId);
    return found != cdsBoxes.end() ? found->second.get() : nullptr;
}

// Both maps are emptied together because they share their keys: every box has an entry in
// cdsLoaded with its state at loading.
void CAlarmOutConfig::ClearCdsButtons()
{
    for (auto& [id, box] : cdsBoxes)
        if (box->GetSafeHwnd() != nullptr)
            box->DestroyWindow();
    cdsBoxes.clear();
    cdsLoaded.clear();
}

// Makes one hidden check box for each CDS server of the organisation. Positions and control ids
// count up from the number of boxes present, so LoadOutputs calls ClearCdsButtons first.
void CAlarmOutConfig::MakeCdsButtons()
{
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    if (cache == nullptr)
        return;
    int count = 0;
    CFLServer** servers = cache->GetServerList(&count);
    for (int slot = 0; servers != nullptr && slot < count && slot < ORG_SERVER_SLOTS; ++slot) {
        CFLServer* server = servers[slot];
        if (server == nullptr || FieldText(server->serverType) != "CDS")
            continue;
        const std::string id(FieldText(server->serverId));
        // A server id that is not a number, or a second server of the same id, has no box: the
        // relation keeps CDS servers by number.
        int number = 0;
        // Nine digits always fit an int, so std::stoi cannot fail. The ids "7" and "007" give the
        // same number, and only the first of them gets a box.
        if (id.empty() || id.size() > 9 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        number = std::stoi(id);
        if (cdsBoxes.count(number) != 0)
            continue;
        // Boxes fill two columns from left to right, 30 apart downwards: the fourth box has n = 3
        // and lies at left 230, top 70. A box that could not be created leaves n unchanged for the
        // next server.
        const int n = static_cast<int>(cdsBoxes.size());
        const int left = n % 2 == 0 ? 15 : 230;
        const int top = 40 + 30 * (n / 2);
        auto box = std::make_unique<CButton>();
        const CString caption(Utf8ToWide(FieldText(server->name)).c_str());
        if (!box->Create(caption, WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, CRect(left, top, left + 200, top + 15), this,
                         IDC_OUTCFG_FIRST_CDS + n))
            continue;
        box->SetFont(GetFont());
        // A disabled box cannot be clicked, but LoadOutputs still checks it and OnConfirm still
        // reads it, so an earlier choice of this server is kept.
        if (cache->GetServerState(id.c_str()) == 0)
            box->EnableWindow(FALSE);
        cdsLoaded[number] = 0;
        cdsBoxes[number] = std::move(box);
    }
}

// Sizes the dialog to its CDS boxes, so it must run after MakeCdsButtons. It also shows the
// window; LoadOutputs then picks the visible page with ShowTab.
void CAlarmOutConfig::LayOut()
{
    int lowest = 0;
    for (const auto& [id, box] : cdsBoxes) {
        CRect rect;
        box->GetWindowRect(&rect);
        ScreenToClient(&rect);
        lowest = std::max(lowest, static_cast<int>(rect.bottom));
    }
    // The page area ends at 315 and grows only when the boxes reach further. With 19 boxes the
    // last one has top 310 and bottom 325, so everything below moves down by 10 and the dialog is
    // 402 high.
    const int grow = std::max(lowest - 315, 0);
    PlaceDialogOver(this, GetOwner() != nullptr ? GetOwner()->GetSafeHwnd() : nullptr, 430, 392 + grow);
    ShowWindow(SW_SHOW);
    CRect comboRect;
    wallCombo.GetWindowRect(&comboRect);
    const int h = comboRect.Height();
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (CWnd* label = GetDlgItem(IDC_OUTCFG_WALL_LABEL))
        label->SetWindowPos(nullptr, 4, 29, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    wallCombo.SetWindowPos(nullptr, 64, 25, 356, comboRect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    place(IDC_OUTCFG_WINDOW_LABEL, 10, h + 30, 70, 30);
    place(IDC_OUTCFG_WINDOW, 90, h + 30, 100, 20);
    place(IDC_OUTCFG_SECOND_LABEL, 10, h + 65, 70, 30);
    place(IDC_OUTCFG_SECOND, 90, h + 65, 100, 20);
    // The combo's height cancels out: h + 29 + 286 + grow - h gives 315 + grow, the same lower
    // edge as the lists at 25 + 290 + grow. The buttons start 10 below it.
    if (picture.GetSafeHwnd() != nullptr)
        picture.SetWindowPos(nullptr, 0, h + 29, 424, 286 + grow - h, SWP_NOZORDER | SWP_NOACTIVATE);
    place(IDC_OUTCFG_SEND_LIST, 0, 25, 424, 290 + grow);
    place(IDC_OUTCFG_TTS_LIST, 0, 25, 424, 290 + grow);
    const int buttons[] = {IDC_OUTCFG_ADD, IDC_OUTCFG_DELETE, IDC_OUTCFG_OK, IDC_OUTCFG_CANCEL};
    const int lefts[] = {91, 155, 219, 283};
    for (int i = 0; i < 4; ++i)
        place(buttons[i], lefts[i], 325 + grow, 54, 23);
}

void CAlarmOutConfig::AddSendRow(const tagRelateSend& send)
{
    const int row = sendList.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    sendList.InsertItem(row, number);
    CString port;
    // Port 0 is shown as an empty cell. ParseOutputPort refuses an empty cell, so a port must be
    // entered before OK succeeds.
    if (send.port != 0)
        port.Format(L"%d", send.port);
    sendList.SetEditCell(row, kColAddress, AnsiText(send.ip), 0);
    sendList.SetEditCell(row, kColPort, port, 0);
    sendList.SetEditCell(row, kColLast, AnsiText(send.telephone), 0);
}

void CAlarmOutConfig::AddTtsRow(const tagRelateTts& tts)
{
    const int row = ttsList.GetItemCount();
    CString number;
    number.Format(L"%d", row + 1);
    ttsList.InsertItem(row, number);
    CString port;
    if (tts.port != 0)
        port.Format(L"%d", tts.port);
    ttsList.SetEditCell(row, kColAddress, AnsiText(tts.ip), 0);
    ttsList.SetEditCell(row, kColPort, port, 0);
    // Texts and values are paired by index, so both arrays must keep the same order.
    const CString texts[2] = {TranslateSkinText(L"Chinese"), TranslateSkinText(L"English")};
    const int values[2] = {kLanguageChinese, kLanguageEnglish};
    ttsList.SetComboCell(row, texts, values, tts.language);
}

// Lists the decoders that have a dotted address, keeps each address as a number in its line's item
// data, and selects the wall the relation already uses.
void CAlarmOutConfig::FillWalls(const tagAlarmRelate& relate)
{
    wallCombo.ResetContent();
    previousWallIndex = 0;
    newWallIndex = 0;
    loadedWallLine = -1;
    COrganizationCache* cache = host != nullptr ? host->OrganizationCache() : nullptr;
    std::map<int, std::string> decoders;
    if (cache != nullptr)
        cache->GetDecoderDevices(decoders);
    for (const auto& [number, name] : decoders) {
        // The cache needs no test here: without one the decoder map is empty and the loop does not
        // run.
        CFLDevice* device = cache->FindDevice(std::to_string(number).c_str());
        if (device == nullptr)
            continue;
        const std::string address(FieldText(device->address));
        std::uint32_t value = 0;
        // A decoder without a dotted address cannot be a target: no line.
        if (!ParseDottedIPv4(address, value))
            continue;
        const int line = wallCombo.AddString(CString(Utf8ToWide(address).c_str()));
        if (line < 0)
            continue;
        wallCombo.SetItemData(line, static_cast<DWORD_PTR>(value));
        // The stored number is turned back into dotted text for the comparison. The editor holds a
        // single wall, so when several entries match, the last one decides the line and the window
        // number.
        for (const tagRelateTv& tv : relate.tvs)
            if (DottedText(tv.devid) == address) {
                loadedWallLine = line;
                windowNumber = tv.chlindex;
                newWallIndex = line;
            }
    }
    // Line -1 clears the selection when the relation names none of the listed decoders.
    wallCombo.SetCurSel(loadedWallLine);
    if (loadedWallLine >= 0)
        previousWallIndex = newWallIndex;
    CString number;
    number.Format(L"%d", windowNumber);
    SetDlgItemText(IDC_OUTCFG_WINDOW, number);
}

// The order matters: old boxes go before new ones are made, the layout needs the new boxes, and
// ShowTab comes after the rows and walls are filled.
void CAlarmOutConfig::LoadOutputs(const tagAlarmRelate& relate, int id)
{
    ClearCdsButtons();
    loadedMark = 1;
    MakeCdsButtons();
    LayOut();

    cdsResult.clear();
    for (std::int32_t server : relate.cds) {
        auto box = cdsBoxes.find(server);
        if (box == cdsBoxes.end())
            continue;
        box->second->SetCheck(BST_CHECKED);
        // This is the starting state IsCdsChanged compares with; boxes not in the relation keep
        // the 0 set when they were made.
        cdsLoaded[server] = 1;
        cdsResult.push_back(server);
    }

    sendList.DeleteAllRows();
    ttsList.DeleteAllRows();
    // The results start as the relation's own rows, so GetOutputs returns these after a Cancel
    // too.
    sendResult = relate.sends;
    ttsResult = relate.tts;
    for (const tagRelateSend& send : relate.sends)
        AddSendRow(send);
    for (const tagRelateTts& tts : relate.tts)
        AddTtsRow(tts);

    FillWalls(relate);
    wallChosen = loadedWallLine >= 0;
    wallAddress = wallChosen ? static_cast<std::uint32_t>(wallCombo.GetItemData(loadedWallLine)) : 0;
    tabs.SetCurSel(OUT_TAB_MESSAGE);
    ShowTab(OUT_TAB_MESSAGE);
    relateId = id;
}

// ---- tabs and rows ----

void CAlarmOutConfig::ShowTab(int tab)
{
    // Hides the controls of every page first and then shows those of the chosen one, so it works
    // from any previous tab. Open cell editors are closed as well, since their list may disappear.
    for (auto& [id, box] : cdsBoxes)
        box->ShowWindow(SW_HIDE);
    if (picture.GetSafeHwnd() != nullptr)
        picture.ShowWindow(SW_HIDE);
    for (int id : kPageControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    sendList.HideCellEditors();
    ttsList.HideCellEditors();
    currentTab = tab;
    // Only the two list pages have rows to add or delete.
    const bool rows = tab == OUT_TAB_MESSAGE || tab == OUT_TAB_SPEECH;
    if (CWnd* add = GetDlgItem(IDC_OUTCFG_ADD))
        add->EnableWindow(rows ? TRUE : FALSE);
    if (CWnd* del = GetDlgItem(IDC_OUTCFG_DELETE))
        del->EnableWindow(rows ? TRUE : FALSE);
    switch (tab) {
    case OUT_TAB_MESSAGE:
        sendList.ShowWindow(SW_SHOW);
        break;
    case OUT_TAB_SPEECH:
        ttsList.ShowWindow(SW_SHOW);
        break;
    case OUT_TAB_TVWALL:
        for (int id : kWallControls)
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_SHOW);
        if (wallCombo.GetCount() > 0) {
            wallCombo.SetCurSel(loadedWallLine);
            previousWallIndex = newWallIndex;
            newWallIndex = 0;
        }
        break;
    case OUT_TAB_CDS:
        for (auto& [id, box] : cdsBoxes)
            box->ShowWindow(SW_SHOW);
        break;
    default:
        break;
    }
}

void CAlarmOutConfig::OnTabChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    ShowTab(tabs.GetCurSel());
}

// Goes back to the line held before the last pick, which stays in previousWallIndex until
// ConfirmWallLine accepts the new one. SetCurSel sends no change notification, so newWallIndex is
// set by hand.
void CAlarmOutConfig::RestoreWallLine()
{
    wallCombo.SetCurSel(previousWallIndex);
    newWallIndex = previousWallIndex;
}

void CAlarmOutConfig::ConfirmWallLine()
{
    previousWallIndex = newWallIndex;
}

void CAlarmOutConfig::OnWallChanged()
{
    newWallIndex = wallCombo.GetCurSel();
}

// Closes the gaps left by deleted rows: after row 2 of 3 goes, the rest read 1 and 2. Refuse names
// rows by the same numbers.
void CAlarmOutConfig::Renumber(CProcessListCtrl& list)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        CString number;
        number.Format(L"%d", row + 1);
        list.SetItemText(row, kColNumber, number);
    }
}

void CAlarmOutConfig::OnAdd()
{
    if (currentTab == OUT_TAB_MESSAGE)
        AddSendRow(tagRelateSend{});
    else if (currentTab == OUT_TAB_SPEECH)
        AddTtsRow(tagRelateTts{});
    editMark = 1;
}

void CAlarmOutConfig::OnDelete()
{
    if (currentTab == OUT_TAB_MESSAGE || currentTab == OUT_TAB_SPEECH) {
        CProcessListCtrl& list = currentTab == OUT_TAB_MESSAGE ? sendList : ttsList;
        // An open cell editor may belong to a row about to be removed, so it is closed first.
        list.HideCellEditors();
        // Running from the last row up keeps the indexes of the rows still to be tested unchanged
        // by a removal.
        for (int row = list.GetItemCount() - 1; row >= 0; --row)
            if ((list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0)
                list.RemoveRow(row, 1);
        Renumber(list);
        list.Invalidate();
    }
    editMark = 1;
}

// ---- OK and Cancel ----

void CAlarmOutConfig::Refuse(int tab, const wchar_t* text, int row)
{
    // Setting the tab in code sends no TCN_SELCHANGE, so the page is switched explicitly.
    tabs.SetCurSel(tab);
    ShowTab(tab);
    CProcessListCtrl& list = tab == OUT_TAB_MESSAGE ? sendList : ttsList;
    for (int other = 0; other < list.GetItemCount(); ++other)
        list.SetItemState(other, other == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    list.EnsureVisible(row, FALSE);
    CString message;
    // The row counts from 0 and is shown from 1. The translated text serves as the format, so
    // every translation must keep its single %d.
    message.Format(TranslateSkinText(text).GetString(), row + 1);
    MessageBox(message, TranslateSkinText(L"System Prompt"), MB_OK | MB_ICONWARNING);
}

// Checks the message rows and then the speech rows, and stops at the first wrong cell after
// reporting it. On false the vectors may already hold earlier rows, which is why OnConfirm passes
// local ones.
bool CAlarmOutConfig::ReadTargets(std::vector<tagRelateSend>& sends, std::vector<tagRelateTts>& tts)
{
    for (int pass = 0; pass < 2; ++pass) {
        const int tab = pass == 0 ? OUT_TAB_MESSAGE : OUT_TAB_SPEECH;
        CProcessListCtrl& list = pass == 0 ? sendList : ttsList;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            tagRowCellValues values{};
            if (!list.GetRowCellValues(row, &values))
                continue;
            const std::string_view address = CellText(values, kColAddress);
            int port = 0;
            if (!IsOutputAddress(address)) {
                Refuse(tab, L"The address in row %d is not valid!", row);
                return false;
            }
            if (!ParseOutputPort(CellText(values, kColPort), port)) {
                Refuse(tab, L"The port in row %d must be a number from 1 to 65535!", row);
                return false;
            }
            if (pass == 0) {
                const std::string_view telephone = CellText(values, kColLast);
                if (!IsTelephoneNumber(telephone)) {
                    Refuse(tab, L"The telephone number in row %d is not valid!", row);
                    return false;
                }
                tagRelateSend send;
                CopyFixedText(send.ip, address);
                send.port = port;
                CopyFixedText(send.telephone, telephone);
                sends.push_back(send);
            } else {
                tagRelateTts speech;
                CopyFixedText(speech.ip, address);
                speech.port = port;
                // The language is read from the combo cell's value; a cell of another kind counts
                // as Chinese.
                speech.language = values.kind[kColLast] == kCellCombo ? values.value[kColLast] : kLanguageChinese;
                tts.push_back(speech);
            }
        }
    }
    return true;
}

// Returns the fallback for an empty text, one longer than nine digits or one with any other
// character: "12a" with fallback 3 gives 3. No message is shown.
int CAlarmOutConfig::ReadNumberEdit(int id, int fallback)
{
    CString text;
    GetDlgItemText(id, text);
    const std::string digits = WideToUtf8(text.GetString());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoi(digits);
}

void CAlarmOutConfig::OnConfirm()
{
    std::vector<tagRelateSend> sends;
    std::vector<tagRelateTts> tts;
    // A wrong cell keeps the editor open with its row shown; nothing reaches the relation.
    if (!ReadTargets(sends, tts))
        return;
    // An unusable entry keeps the number held before, without stopping the save.
    windowNumber = ReadNumberEdit(IDC_OUTCFG_WINDOW, windowNumber);
    secondNumber = ReadNumberEdit(IDC_OUTCFG_SECOND, secondNumber);
    cdsResult.clear();
    for (const auto& [id, box] : cdsBoxes)
        if (box->GetCheck() == BST_CHECKED && cdsLoaded.count(id) != 0)
            cdsResult.push_back(id);
    sendResult = std::move(sends);
    ttsResult = std::move(tts);
    // Item data is read only with a line selected; otherwise the address is 0 and wallChosen tells
    // GetOutputs to leave it out.
    const int line = wallCombo.GetCurSel();
    wallChosen = line >= 0;
    wallAddress = wallChosen ? static_cast<std::uint32_t>(wallCombo.GetItemData(line)) : 0;
    sendList.HideCellEditors();
    ttsList.HideCellEditors();
    ShowWindow(SW_HIDE);
    // SendMessage returns only after the owner has handled the message, and the owner may call
    // GetOutputs during it, so all results must be set before this point.
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_LINKAGE_PART_CHANGED, 0, 0);
}

// The edited rows stay in the hidden lists until the next LoadOutputs replaces them; the result
// members are not touched.
void CAlarmOutConfig::OnDiscard()
{
    editMark = 0;
    loadedMark = 0;
    sendList.HideCellEditors();
    ttsList.HideCellEditors();
    ShowWindow(SW_HIDE);
}

// Copies the results of the last LoadOutputs or OnConfirm, not the current state of the controls.
// The TV-wall list has at most one entry, and id is the one given to LoadOutputs.
void CAlarmOutConfig::GetOutputs(std::vector<std::int32_t>& cds, std::vector<tagRelateTts>& tts,
                                 std::vector<tagRelateSend>& sends, std::vector<tagRelateTv>& tvs, int& id) const
{
    cds = cdsResult;
    tts = ttsResult;
    sends = sendResult;
    tvs.clear();
    // Without a chosen wall the relation gets no TV-wall entry, so its "TvWall" switch stays as
    // it was.
    if (wallChosen) {
        tagRelateTv tv;
        tv.devid = wallAddress;
        tv.chlindex = windowNumber;
        tvs.push_back(tv);
    }
    id = relateId;
}

// Compares the boxes as they stand now with their state at loading. OnConfirm does not renew that
// state, so a confirmed change still counts as one until the next LoadOutputs.
bool CAlarmOutConfig::IsCdsChanged() const
{
    for (const auto& [id, box] : cdsBoxes) {
        auto loaded = cdsLoaded.find(id);
        if (loaded == cdsLoaded.end())
            continue;
        if ((box->GetCheck() == BST_CHECKED ? 1 : 0) != loaded->second)
            return true;
    }
    return false;
}
