/*
 * Edits the global alarm settings, one record per alarm type and one tab for each, plus a TV-wall
 * page kept under type -1. Open copies the engine's records into settings; ShowAlarmTypeSettings
 * puts the record of currentType into the controls, ReadControls builds a record back from them
 * and StoreRecord replaces the entry in the copy. Leaving a tab goes through CommitTypeSettings,
 * which must run while currentType still names the tab being left. The engine sees nothing until
 * SaveToEngine hands over the whole list. The changed flag remembers edits on tabs already left,
 * so that closing can ask about them.
 */
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "alarm/engine/AlarmConfigPrompt.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmJob.h"
#include "alarm/engine/dialogs/AlarmDialogCommon.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "mfc/FileDialog.h"
#include "res/AlarmConfigResources.h"
#include "skin/OperatorDialogs.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"
#include "tvwall/TvWallRecords.h"
#include "win/Utf.h"

namespace {

// The lines of every time-span combo, with their item data.
constexpr int kSpanAlarmTime = 1;
// This line alone turns on the seconds edit; OnSpanChanged compares the chosen line's item data
// with it.
constexpr int kSpanFixed = 2;
constexpr int kSpanConfirm = 3;
// Flag bits of an action block.
constexpr std::int32_t kBlockSpan = 0x1;
// With this bit nparam1 holds seconds; with kBlockSpan it holds the item data of a combo line
// instead.
constexpr std::int32_t kBlockFixed = 0x2;
// Shares nparam2 of the audio block with the span bits, so a block with a file and fixed seconds
// holds 0x10002.
constexpr std::int32_t kAudioFile = 0x10000;
constexpr int kIdmsType = 7;
// Not a type from the alarm tabs but the key under which the TV-wall targets are stored in the
// same list of records.
constexpr int kTvWallType = -1;

// Runs parallel to kSplitTips and splitButtons: entry 2 is the third button, nine screens. Change
// all of them together.
constexpr int kSplitCounts[] = {1, 4, 9, 16, 25, 36};
constexpr const wchar_t* kSplitTips[] = {L"OneScreen",     L"FourScreen",       L"NineScreen",
                                         L"SixteenScreen", L"TwentyFiveScreen", L"ThirtySixScreen"};

// The controls of the normal page, hidden on the TV-wall page.
constexpr int kNormalPage[] = {1164,
                               1165,
                               1166,
                               1167,
                               1168,
                               1169,
                               1170,
                               1171,
                               1172,
                               1173,
                               1174,
                               1175,
                               1176,
                               1177,
                               IDC_GLOBAL_AUDIO,
                               IDC_GLOBAL_SOUND_FILE,
                               IDC_GLOBAL_BROWSE,
                               IDC_GLOBAL_AUDIO_SPAN,
                               IDC_GLOBAL_AUDIO_SECONDS,
                               IDC_GLOBAL_VIDEO,
                               IDC_GLOBAL_VIDEO_SPAN,
                               IDC_GLOBAL_VIDEO_SECONDS,
                               IDC_GLOBAL_ASSIST,
                               IDC_GLOBAL_ASSIST_SPAN,
                               IDC_GLOBAL_ASSIST_SECONDS,
                               IDC_GLOBAL_RECORD,
                               IDC_GLOBAL_RECORD_MINUTES,
                               IDC_GLOBAL_REPORT,
                               IDC_GLOBAL_OUTPUT};

// Digits only; empty means "not given".
bool ReadNumber(CWnd* edit, long long& number)
{
    CString text;
    edit->GetWindowText(text);
    const std::wstring value(text.GetString());
    // Nine digits at most keep the value at 999999999 or less, so the callers' casts to 32 bits
    // lose nothing. A minus sign or a blank fails the test too, and number is then left untouched.
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](wchar_t c) { return std::iswdigit(c) != 0; }))
        return false;
    number = std::stoll(value);
    return true;
}

bool SameAction(const tagAlarmAction& a, const tagAlarmAction& b)
{
    return a.nparam1 == b.nparam1 && a.nparam2 == b.nparam2 && a.nparam10 == b.nparam10;
}

}  // namespace

// One action block with a time span: its switch, combo, hidden "fixed seconds" check and edit.
struct CGlobalAlarmDlg::Block {
    int switchId;
    std::int32_t switchBit;
    int comboId;
    int fixedId;
    int secondsId;
};

namespace {
constexpr int kBlockCount = 3;
}

// ON_CONTROL_RANGE passes the control's id to the handler even when the range is a single id.
// OnSpanChanged needs that id to find its block.
BEGIN_MESSAGE_MAP(CGlobalAlarmDlg, CDialog)
ON_WM_CLOSE()
ON_NOTIFY(TCN_SELCHANGE, IDC_GLOBAL_TABS, &CGlobalAlarmDlg::OnTabChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_AUDIO, IDC_GLOBAL_AUDIO, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_VIDEO, IDC_GLOBAL_VIDEO, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_ASSIST, IDC_GLOBAL_ASSIST, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_ASSIST_FIXED, IDC_GLOBAL_ASSIST_FIXED, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_REPORT, IDC_GLOBAL_REPORT, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_VIDEO_FIXED, IDC_GLOBAL_AUDIO_FIXED, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_OUTPUT, IDC_GLOBAL_OUTPUT, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_RECORD, IDC_GLOBAL_RECORD, &CGlobalAlarmDlg::OnSwitchClicked)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_GLOBAL_AUDIO_SPAN, IDC_GLOBAL_AUDIO_SPAN, &CGlobalAlarmDlg::OnSpanChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_GLOBAL_VIDEO_SPAN, IDC_GLOBAL_VIDEO_SPAN, &CGlobalAlarmDlg::OnSpanChanged)
ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_GLOBAL_ASSIST_SPAN, IDC_GLOBAL_ASSIST_SPAN, &CGlobalAlarmDlg::OnSpanChanged)
ON_CBN_SELCHANGE(IDC_GLOBAL_WALL_COMBO, &CGlobalAlarmDlg::OnWallChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_GLOBAL_SPLIT_FIRST, IDC_GLOBAL_SPLIT_FIRST + kSplitButtonCount - 1,
                 &CGlobalAlarmDlg::OnSplitButton)
ON_BN_CLICKED(IDC_GLOBAL_BROWSE, &CGlobalAlarmDlg::OnBrowse)
ON_BN_CLICKED(IDC_GLOBAL_SAVE, &CGlobalAlarmDlg::OnSave)
ON_BN_CLICKED(IDC_GLOBAL_OK, &CGlobalAlarmDlg::OnOkButton)
ON_BN_CLICKED(IDC_GLOBAL_EXIT, &CGlobalAlarmDlg::OnExit)
END_MESSAGE_MAP()

const CGlobalAlarmDlg::Block* CGlobalAlarmDlg::Blocks()
{
    // The order is fixed: ShowAlarmTypeSettings and ReadControls take 0 as audio, 1 as video and 2
    // as assistant.
    static const Block blocks[kBlockCount] = {
        {IDC_GLOBAL_AUDIO, GLOBAL_SWITCH_SOUND, IDC_GLOBAL_AUDIO_SPAN, IDC_GLOBAL_AUDIO_FIXED,
         IDC_GLOBAL_AUDIO_SECONDS},
        {IDC_GLOBAL_VIDEO, GLOBAL_SWITCH_VIDEO, IDC_GLOBAL_VIDEO_SPAN, IDC_GLOBAL_VIDEO_FIXED,
         IDC_GLOBAL_VIDEO_SECONDS},
        {IDC_GLOBAL_ASSIST, GLOBAL_SWITCH_ASSISTANT, IDC_GLOBAL_ASSIST_SPAN, IDC_GLOBAL_ASSIST_FIXED,
         IDC_GLOBAL_ASSIST_SECONDS},
    };
    return blocks;
}

CGlobalAlarmDlg::CGlobalAlarmDlg() = default;

CGlobalAlarmDlg::~CGlobalAlarmDlg()
{
    // The members are still alive in the destructor body, so the window goes before the control
    // objects bound to it.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CGlobalAlarmDlg::Create(CWnd* parent, IAlarmConfigHost* configHost, bool withIdms)
{
    // Set before CDialog::Create, because OnInitDialog runs inside that call and already reads
    // idmsTab and host.
    host = configHost;
    idmsTab = withIdms;
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_GLOBAL_ALARM, parent);
}

void CGlobalAlarmDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GLOBAL_TABS, typeTabs);
    DDX_Control(dx, IDC_GLOBAL_AUDIO_SPAN, audioSpan);
    DDX_Control(dx, IDC_GLOBAL_VIDEO_SPAN, videoSpan);
    DDX_Control(dx, IDC_GLOBAL_ASSIST_SPAN, assistSpan);
    DDX_Control(dx, IDC_GLOBAL_WALL_COMBO, wallCombo);
}

BOOL CGlobalAlarmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    // TypeOfTab turns these positions into alarm types, so the two must change together. With the
    // iDms tab there are eight tabs: iDms at 5, Disconnect at 6, TvWall at 7. Without it
    // Disconnect is 5 and TvWall 6.
    std::vector<const wchar_t*> tabs = {L"Detect", L"Cover", L"Lose", L"External", L"Host"};
    if (idmsTab)
        tabs.push_back(L"iDmsAlarm");
    tabs.push_back(L"Disconnect");
    // The TV-wall page has a tab of its own, so that the global TV-wall targets can be edited.
    tabs.push_back(L"TvWall");
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index)
        typeTabs.InsertItem(index, TranslateSkinText(tabs[static_cast<std::size_t>(index)]));
    // 65 pixels a tab, narrower when the TV-wall tab would not fit the strip otherwise.
    CRect strip;
    typeTabs.GetClientRect(&strip);
    // With eight tabs a strip 400 pixels wide gives 50 each, while one of 600 would give 75 and is
    // held at 65.
    const int width = std::min(65, strip.Width() / static_cast<int>(tabs.size()));
    typeTabs.SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(width, 39));
    typeTabs.SetCurSel(0);
    for (CComboBox* combo : {&audioSpan, &videoSpan, &assistSpan}) {
        const std::pair<const wchar_t*, int> lines[] = {
            {L"AlarmTime", kSpanAlarmTime}, {L"Fix Second", kSpanFixed}, {L"Stop after AlarmConfirm", kSpanConfirm}};
        for (const auto& [key, data] : lines)
            combo->SetItemData(combo->AddString(TranslateSkinText(key)), static_cast<DWORD_PTR>(data));
    }
    // The type of tab 0 in TypeOfTab, matching the tab selected above.
    currentType = 3;
    tvPicture.Create(this, host, this);
    CClientDC dc(this);
    for (int index = 0; index < kSplitButtonCount; ++index) {
        CreateSplitSkinButton(index, this, &dc, &splitButtons[index]);
        splitButtons[index].SetToolTipText(TranslateSkinText(kSplitTips[index]));
    }
    // Gives the controls their defaults first; UpdateControlStates then derives what is enabled
    // from the check boxes just set.
    ResetControls();
    UpdateControlStates();
    return TRUE;
}

BOOL CGlobalAlarmDlg::PreTranslateMessage(MSG* message)
{
    // Swallows Return and Escape whichever control has the focus, so neither key can press a
    // button or close the dialog.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

int CGlobalAlarmDlg::TypeOfTab(int index) const
{
    // The TV wall is the last tab, so its index moves by one when the iDms tab is there.
    if (index == (idmsTab ? 7 : 6))
        return kTvWallType;
    // The first five tabs do not follow the numeric order of the types: tab 0 is type 3, tab 2 is
    // type 1 and tab 4 is type 6.
    static constexpr int kTypes[] = {3, 2, 1, 4, 6};
    if (index >= 0 && index < 5)
        return kTypes[index];
    const int disconnect = idmsTab ? 6 : 5;
    if (idmsTab && index == 5)
        return kIdmsType;
    // Any other index, also the -1 of a tab control without a selection, falls back to type 3, the
    // first tab.
    return index == disconnect ? 5 : 3;
}

bool CGlobalAlarmDlg::Checked(int id) const
{
    // The check boxes are not subclassed: their temporary window objects are no CButton.
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

void CGlobalAlarmDlg::SetChecked(int id, bool on)
{
    CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
}

int CGlobalAlarmDlg::Ask(const CString& text)
{
    return MessageBox(text, TranslateSkinText(L"System Prompt"), MB_YESNO);
}

// ---- opening ----

void CGlobalAlarmDlg::Open()
{
    if (host == nullptr || host->AlarmEngine() == nullptr)
        return;
    OpenOrRaise(GetSafeHwnd(), [this] {
        // Each load starts from the engine's records, which also drops edits the operator declined
        // to save when leaving earlier.
        settings.clear();
        host->AlarmEngine()->GetGlobals(settings);
        changed = 0;
        PlaceDialogOver(this, host->CentreWindow(), 522, 653);
        ShowWindow(SW_SHOW);
        // currentType is not reset, so the dialog comes back on the tab last used. The controls
        // are filled before UpdateControlStates, which reads their check marks.
        ShowAlarmTypeSettings();
        UpdateControlStates();
    });
}

tagAlarmGlobal* CGlobalAlarmDlg::StoredRecord(int type)
{
    // The pointer leads into settings. Do not hold on to it across StoreRecord, which erases and
    // appends entries.
    auto found = std::find_if(settings.begin(), settings.end(),
                              [type](const tagAlarmGlobal& record) { return record.alarmtype == type; });
    return found != settings.end() ? &*found : nullptr;
}

const tagAlarmGlobal* CGlobalAlarmDlg::StoredRecord(int type) const
{
    return const_cast<CGlobalAlarmDlg*>(this)->StoredRecord(type);
}

// ---- showing a type ----

void CGlobalAlarmDlg::SelectSpan(CComboBox& combo, int data)
{
    // Cleared first, so that a value no line carries leaves the combo without a selection instead
    // of showing the previous type's choice.
    combo.SetCurSel(-1);
    for (int line = 0; line < combo.GetCount(); ++line)
        if (static_cast<int>(combo.GetItemData(line)) == data)
            combo.SetCurSel(line);
}

void CGlobalAlarmDlg::ShowBlock(const Block& block, bool on, const tagAlarmAction& action)
{
    SetChecked(block.switchId, on);
    // The meaning of nparam1 depends on the flags. With nparam1 30 and nparam2 0x2 the edit shows
    // 30 and the combo Fix Second; with 1 and 0x1 the edit is empty and the combo shows AlarmTime.
    // With neither bit set the combo shows the stop-after-confirm line.
    const bool fixed = (action.nparam2 & kBlockFixed) != 0;
    SetChecked(block.fixedId, fixed);
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(block.comboId));
    if (fixed) {
        CString seconds;
        seconds.Format(L"%d", action.nparam1);
        GetDlgItem(block.secondsId)->SetWindowText(seconds);
        SelectSpan(*combo, kSpanFixed);
    } else {
        GetDlgItem(block.secondsId)->SetWindowText(L"");
        SelectSpan(*combo, (action.nparam2 & kBlockSpan) != 0 ? action.nparam1 : kSpanConfirm);
    }
}

void CGlobalAlarmDlg::ResetControls()
{
    for (int id :
         {IDC_GLOBAL_AUDIO, IDC_GLOBAL_VIDEO, IDC_GLOBAL_ASSIST, IDC_GLOBAL_AUDIO_FIXED, IDC_GLOBAL_VIDEO_FIXED,
          IDC_GLOBAL_ASSIST_FIXED, IDC_GLOBAL_RECORD, IDC_GLOBAL_REPORT, IDC_GLOBAL_OUTPUT, IDC_GLOBAL_MAP})
        SetChecked(id, false);
    for (CComboBox* combo : {&audioSpan, &videoSpan, &assistSpan})
        combo->SetCurSel(2);
    for (int id : {IDC_GLOBAL_AUDIO_SECONDS, IDC_GLOBAL_VIDEO_SECONDS, IDC_GLOBAL_ASSIST_SECONDS}) {
        GetDlgItem(id)->SetWindowText(L"");
        // Five characters are just enough for 10000, the highest number of seconds ReadControls
        // lets through.
        GetDlgItem(id)->SendMessage(EM_LIMITTEXT, 5, 0);
    }
    GetDlgItem(IDC_GLOBAL_SOUND_FILE)->SetWindowText(L"");
    // IsEdited expects this 4 as the default of nparam1. If the two differ, merely looking at a
    // tab without a record counts as an edit.
    GetDlgItem(IDC_GLOBAL_POPUP)->SetWindowText(L"4");
    GetDlgItem(IDC_GLOBAL_RECORD_MINUTES)->SetWindowText(L"1");
}

void CGlobalAlarmDlg::ShowAlarmTypeSettings()
{
    if (currentType == kTvWallType) {
        tvPicture.SetWalls(SharedTvWalls());
        wallCombo.ResetContent();
        // The lines are rebuilt from scratch, so indexes remembered from the old list mean nothing
        // any more.
        previousWallIndex = newWallIndex = -1;
        for (const auto& [id, wall] : tvPicture.Walls()) {
            const int line = wallCombo.AddString(CString(Utf8ToWide(wall.name).c_str()));
            if (line >= 0)
                wallCombo.SetItemData(line, static_cast<DWORD_PTR>(id));
        }
        const tagAlarmGlobal* stored = StoredRecord(kTvWallType);
        // An empty list is passed when there is no record, so that screens chosen earlier do not
        // linger in the picture.
        tvPicture.SetChosenScreens(stored != nullptr ? stored->tvs : std::vector<tagAlarmTv>{});
        if (wallCombo.GetCount() > 0) {
            wallCombo.SetCurSel(0);
            SelectTvWall(static_cast<int>(wallCombo.GetItemData(0)));
            // The first wall counts as both chosen and confirmed, which gives RestoreWallLine a
            // line to go back to.
            previousWallIndex = newWallIndex = 0;
        }
        return;
    }
    const tagAlarmGlobal* stored = StoredRecord(currentType);
    if (stored == nullptr) {
        // Only values are set here. Open and OnTabChanged call UpdateControlStates afterwards to
        // bring the enabled states in line.
        ResetControls();
        return;
    }
    const tagAlarmGlobal record = *stored;
    // The audio block has a type of its own with a file name in it, so its two span values are
    // copied into a plain action that ShowBlock accepts.
    tagAlarmAction audio;
    audio.nparam1 = record.Autio.nparam1;
    audio.nparam2 = record.Autio.nparam2;
    ShowBlock(Blocks()[0], (record.switchBits & GLOBAL_SWITCH_SOUND) != 0, audio);
    GetDlgItem(IDC_GLOBAL_SOUND_FILE)
        ->SetWindowText((record.Autio.nparam2 & kAudioFile) != 0 ? AnsiText(record.Autio.szParam10) : CString());
    ShowBlock(Blocks()[1], (record.switchBits & GLOBAL_SWITCH_VIDEO) != 0, record.Video);
    ShowBlock(Blocks()[2], (record.switchBits & GLOBAL_SWITCH_ASSISTANT) != 0, record.Assistant);
    SetChecked(IDC_GLOBAL_RECORD, (record.switchBits & GLOBAL_SWITCH_RECORD) != 0);
    CString number;
    number.Format(L"%d", record.Record.nparam1);
    GetDlgItem(IDC_GLOBAL_RECORD_MINUTES)->SetWindowText(number);
    SetChecked(IDC_GLOBAL_REPORT, (record.switchBits & GLOBAL_SWITCH_REPORT) != 0);
    SetChecked(IDC_GLOBAL_OUTPUT, (record.switchBits & GLOBAL_SWITCH_OUTPUT) != 0);
    SetChecked(IDC_GLOBAL_MAP, (record.switchBits & GLOBAL_SWITCH_MAP) != 0);
    number.Format(L"%d", record.nparam1);
    GetDlgItem(IDC_GLOBAL_POPUP)->SetWindowText(number);
}

void CGlobalAlarmDlg::ShowTvWallPage(bool show)
{
    // Every control of the page is shown or hidden on each call, so the result does not depend on
    // which page was visible before.
    for (int id : kNormalPage)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_HIDE : SW_SHOW);
    for (int id : {IDC_GLOBAL_WALL_LABEL, IDC_GLOBAL_WALL_COMBO, IDC_GLOBAL_WALL_GROUP})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    for (CxSkinButton& button : splitButtons)
        if (button.GetSafeHwnd() != nullptr)
            button.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (tvPicture.GetSafeHwnd() != nullptr)
        tvPicture.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!show)
        return;
    CRect group;
    GetDlgItem(IDC_GLOBAL_WALL_GROUP)->GetWindowRect(&group);
    // GetWindowRect gives screen coordinates, while child windows are placed in the dialog's
    // client coordinates.
    ScreenToClient(&group);
    tvPicture.SetWindowPos(nullptr, group.left, group.top + 85, group.Width(), 320, SWP_NOZORDER | SWP_NOACTIVATE);
    // The buttons sit 70 pixels apart from 40 inside the group: index 0 at left + 40, index 5 at
    // left + 390.
    for (int index = 0; index < kSplitButtonCount; ++index)
        if (splitButtons[index].GetSafeHwnd() != nullptr)
            splitButtons[index].SetWindowPos(nullptr, group.left + 40 + 70 * index, group.top + 35, 30, 26,
                                             SWP_NOZORDER | SWP_NOACTIVATE);
}

void CGlobalAlarmDlg::UpdateControlStates()
{
    ShowTvWallPage(currentType == kTvWallType);
    if (currentType == kTvWallType)
        return;
    // iDms alarms take no time span: their blocks can be switched on and off, but combos, seconds
    // and record minutes stay disabled.
    const bool timed = currentType != kIdmsType;
    for (int index = 0; index < kBlockCount; ++index) {
        const Block& block = Blocks()[index];
        const bool on = Checked(block.switchId);
        GetDlgItem(block.comboId)->EnableWindow(on && timed);
        GetDlgItem(block.fixedId)->EnableWindow(on && timed);
        // The seconds need three things at once: the block on, a type with spans, and the fixed
        // check that OnSpanChanged sets from the combo.
        GetDlgItem(block.secondsId)->EnableWindow(on && timed && Checked(block.fixedId));
    }
    GetDlgItem(IDC_GLOBAL_BROWSE)->EnableWindow(Checked(IDC_GLOBAL_AUDIO));
    GetDlgItem(IDC_GLOBAL_RECORD_MINUTES)->EnableWindow(Checked(IDC_GLOBAL_RECORD) && timed);
}

// ---- reading and comparing ----

tagAlarmGlobal CGlobalAlarmDlg::ReadControls()
{
    // Starts from a fresh record and reads the details of a block only when its switch is on, so
    // values left in disabled controls are not stored. Reading is not free of side effects:
    // numbers out of range are corrected in the edits too.
    tagAlarmGlobal record;
    record.alarmtype = currentType;
    if (currentType == kTvWallType) {
        // The picture holds the only settings of this page, so the normal controls, hidden now,
        // are not read.
        tvPicture.GetChosenScreens(record.tvs);
        return record;
    }
    // Reads one block's span; false when its combo has no line chosen.
    auto readSpan = [this](const Block& block, std::int32_t& value, std::int32_t& flags) {
        CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(block.comboId));
        if (combo->GetCurSel() < 0)
            return false;
        // The line's item data is the value for a block without fixed seconds: AlarmTime gives
        // value 1 with flag 0x1.
        value = static_cast<std::int32_t>(combo->GetItemData(combo->GetCurSel()));
        if (!Checked(block.fixedId)) {
            flags |= kBlockSpan;
            return true;
        }
        CWnd* edit = GetDlgItem(block.secondsId);
        // A typed number replaces the line's value. An entry of 20000 is stored as 10000, and the
        // edit is changed to show it.
        if (long long seconds = 0; ReadNumber(edit, seconds)) {
            if (seconds > 10000) {
                seconds = 10000;
                edit->SetWindowText(L"10000");
            }
            value = static_cast<std::int32_t>(seconds);
        }
        flags |= kBlockFixed;
        return true;
    };

    if (Checked(IDC_GLOBAL_AUDIO)) {
        record.switchBits |= GLOBAL_SWITCH_SOUND;
        CString file;
        GetDlgItem(IDC_GLOBAL_SOUND_FILE)->GetWindowText(file);
        // A path that does not fit the field whole is not stored: a cut path names another file.
        if (!file.IsEmpty() && IsAudioFileName(file.GetString()) &&
            CopyFixedText(record.Autio.szParam10, WideToUtf8(file.GetString())))
            record.Autio.nparam2 |= kAudioFile;
        else
            std::memset(record.Autio.szParam10, 0, sizeof record.Autio.szParam10);
        if (!readSpan(Blocks()[0], record.Autio.nparam1, record.Autio.nparam2))
            return record;
    }
    if (Checked(IDC_GLOBAL_VIDEO)) {
        record.switchBits |= GLOBAL_SWITCH_VIDEO;
        if (!readSpan(Blocks()[1], record.Video.nparam1, record.Video.nparam2))
            return record;
    }
    if (Checked(IDC_GLOBAL_ASSIST)) {
        record.switchBits |= GLOBAL_SWITCH_ASSISTANT;
        if (!readSpan(Blocks()[2], record.Assistant.nparam1, record.Assistant.nparam2))
            return record;
    }
    if (Checked(IDC_GLOBAL_RECORD)) {
        record.switchBits |= GLOBAL_SWITCH_RECORD;
        CWnd* edit = GetDlgItem(IDC_GLOBAL_RECORD_MINUTES);
        // Minutes are kept within 1 to 5: 0 becomes 1 and 9 becomes 5, in the record and in the
        // edit. An empty edit leaves nparam1 at its initial value.
        if (long long minutes = 0; ReadNumber(edit, minutes)) {
            if (minutes > 5) {
                minutes = 5;
                edit->SetWindowText(L"5");
            } else if (minutes <= 0) {
                minutes = 1;
                edit->SetWindowText(L"1");
            }
            record.Record.nparam1 = static_cast<std::int32_t>(minutes);
        }
        record.Record.nparam2 |= kBlockFixed;
    }
    if (Checked(IDC_GLOBAL_REPORT))
        record.switchBits |= GLOBAL_SWITCH_REPORT;
    if (Checked(IDC_GLOBAL_OUTPUT))
        record.switchBits |= GLOBAL_SWITCH_OUTPUT;
    if (Checked(IDC_GLOBAL_MAP))
        record.switchBits |= GLOBAL_SWITCH_MAP;
    // Empty or non-numeric text leaves nparam1 as a new record has it.
    if (long long popup = 0; ReadNumber(GetDlgItem(IDC_GLOBAL_POPUP), popup))
        record.nparam1 = static_cast<std::int32_t>(popup);
    return record;
}

int CGlobalAlarmDlg::CompareWithStored(const tagAlarmGlobal& record) const
{
    // Returns 0 for equal, 1 for different and 2 when the type has no stored record; IsEdited
    // treats the last case separately.
    const tagAlarmGlobal* stored = StoredRecord(record.alarmtype);
    if (stored == nullptr)
        return 2;
    const bool sameAudio = stored->Autio.nparam1 == record.Autio.nparam1 &&
                           stored->Autio.nparam2 == record.Autio.nparam2 &&
                           FieldText(stored->Autio.szParam10) == FieldText(record.Autio.szParam10);
    bool same = stored->switchBits == record.switchBits && sameAudio && SameAction(stored->Video, record.Video) &&
                SameAction(stored->Assistant, record.Assistant) && SameAction(stored->Record, record.Record) &&
                stored->nparam1 == record.nparam1 && stored->nparam2 == record.nparam2 &&
                FieldText(stored->szParam2) == FieldText(record.szParam2) && stored->tvs.size() == record.tvs.size();
    // The sizes were compared above, so here it is enough to look up each screen among the stored
    // ones; their order does not matter. nextWindow and windowMap are left out, because they
    // change at run time and are no edit.
    for (const tagAlarmTv& tv : record.tvs)
        same = same && std::any_of(stored->tvs.begin(), stored->tvs.end(), [&tv](const tagAlarmTv& held) {
                   return held.devid == tv.devid && held.chlindex == tv.chlindex && held.wndnum == tv.wndnum;
               });
    return same ? 0 : 1;
}

// A type without a stored record counts as edited only when its controls differ from the
// defaults they show for it, so that looking at a tab adds nothing.
bool CGlobalAlarmDlg::IsEdited(const tagAlarmGlobal& record, int compared) const
{
    if (compared != 2)
        return compared != 0;
    tagAlarmGlobal defaults;
    defaults.alarmtype = record.alarmtype;
    // The TV-wall page reads its screens only.
    defaults.nparam1 = record.alarmtype == kTvWallType ? 0 : 4;
    // CompareWithStored looks only in settings, so a list holding just the defaults takes its
    // place for one call. With the popup edit still at 4 the result is 0, not edited; with 6 it is
    // 1.
    AlarmGlobalList probe{defaults};
    CGlobalAlarmDlg* self = const_cast<CGlobalAlarmDlg*>(this);
    std::swap(self->settings, probe);
    const int result = CompareWithStored(record);
    // The real settings must be back before anything else reads them; no return may come between
    // the two swaps.
    std::swap(self->settings, probe);
    return result != 0;
}

void CGlobalAlarmDlg::StoreRecord(const tagAlarmGlobal& record)
{
    tagAlarmGlobal replacement = record;
    // Looking up the old entry and removing it before the append keeps settings at one record per
    // type, which StoredRecord relies on when it returns the first match.
    auto held = std::find_if(settings.begin(), settings.end(),
                             [&record](const tagAlarmGlobal& entry) { return entry.alarmtype == record.alarmtype; });
    if (held != settings.end()) {
        // The run-time state of the TV-wall targets is not edited here: keep it.
        for (tagAlarmTv& tv : replacement.tvs)
            for (const tagAlarmTv& old : held->tvs)
                if (old.devid == tv.devid && old.chlindex == tv.chlindex) {
                    // Matched by device and channel without the window number, so a target moved
                    // to another window keeps its state. The copying has to come before the erase,
                    // which destroys the old entry.
                    tv.nextWindow = old.nextWindow;
                    tv.windowMap = old.windowMap;
                }
        settings.erase(held);
    }
    settings.push_back(replacement);
}

void CGlobalAlarmDlg::CommitTypeSettings(int ask)
{
    // A non-zero ask stores the edits without a question, for changing tabs and saving. Zero is
    // for leaving the dialog, where the operator decides.
    const tagAlarmGlobal record = ReadControls();
    const bool edited = IsEdited(record, CompareWithStored(record));
    if (ask != 0) {
        if (edited) {
            StoreRecord(record);
            // Stays set after the tab is left. An edit on one tab followed by a switch to an
            // untouched one still leads to the question on closing, although edited is false by
            // then.
            changed = 1;
        }
        return;
    }
    // Nothing to ask when neither this tab nor an earlier one was edited, and no question either
    // while g_bClosingDialogs is set.
    if ((changed == 0 && !edited) || g_bClosingDialogs)
        return;
    int answer = IDNO;
    {
        // The braces end the prompt object's life as soon as the answer is in, before anything is
        // stored or saved.
        CAlarmConfigPrompt prompt;
        answer = Ask(TranslateSkinText(L"Do you save the contents?"));
    }
    if (answer != IDYES)
        return;
    // The operator chose to save: a type that had no record yet is added as Save adds it.
    if (edited)
        StoreRecord(record);
    // Shows the record again as it was stored, before it goes to the engine.
    ShowAlarmTypeSettings();
    GetDlgItem(IDC_GLOBAL_OK)->EnableWindow(FALSE);
    SaveToEngine();
}

void CGlobalAlarmDlg::SaveToEngine()
{
    if (host == nullptr)
        return;
    if (CAlarmEngine* engine = host->AlarmEngine()) {
        // The posted command carries only codes and no settings, so the new list has to be in the
        // engine first.
        engine->SetGlobals(settings);
        engine->PostCommand(ALARM_CMD_SAVE_TREE, ALARM_TREE_SAVE_GLOBALS, 0);
    }
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_LOG_MODIFY_GLOBAL);
    SetOperationLogText(record, WideToUtf8(TranslateSkinText(L"Modify global").GetString()));
    host->PostLogicCommand(record);
}

void CGlobalAlarmDlg::OnSettingsSaved()
{
    // The answer to a save may come when there is no window. Both buttons are enabled, whichever
    // of them started the save.
    if (GetSafeHwnd() == nullptr)
        return;
    GetDlgItem(IDC_GLOBAL_SAVE)->EnableWindow(TRUE);
    GetDlgItem(IDC_GLOBAL_OK)->EnableWindow(TRUE);
}

// ---- handlers ----

void CGlobalAlarmDlg::OnTabChanged(NMHDR*, LRESULT* result)
{
    // The tab control has already moved on when this notification comes, but currentType and the
    // controls still belong to the old tab. Committing later would file the old values under the
    // new type.
    CommitTypeSettings(1);
    currentType = TypeOfTab(typeTabs.GetCurSel());
    // Must precede UpdateControlStates, which works from the check marks set here.
    ShowAlarmTypeSettings();
    UpdateControlStates();
    if (result != nullptr)
        *result = 0;
}

void CGlobalAlarmDlg::OnSwitchClicked(UINT)
{
    UpdateControlStates();
}

void CGlobalAlarmDlg::OnSpanChanged(UINT id)
{
    for (int index = 0; index < kBlockCount; ++index) {
        const Block& block = Blocks()[index];
        if (static_cast<int>(id) != block.comboId)
            continue;
        CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(block.comboId));
        const int line = combo->GetCurSel();
        // Keeps the hidden check in step with the combo: line Fix Second ticks it, any other line
        // or no line clears it. ReadControls and UpdateControlStates look at the check, not at the
        // combo.
        SetChecked(block.fixedId, line >= 0 && static_cast<int>(combo->GetItemData(line)) == kSpanFixed);
    }
    UpdateControlStates();
}

void CGlobalAlarmDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, L"Audio", nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, L"WMA Files (*.WAV) | *.WAV|",
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    // The path only goes into the edit here. Whether it is an audio file and fits the record is
    // tested later, in ReadControls.
    const CString path = dialog.GetPathName();
    if (!path.IsEmpty())
        GetDlgItem(IDC_GLOBAL_SOUND_FILE)->SetWindowText(path);
}

void CGlobalAlarmDlg::OnSave()
{
    // Takes in the edits of the visible tab first; those of other tabs were stored when they were
    // left.
    CommitTypeSettings(1);
    ShowAlarmTypeSettings();
    // Blocks a second save until OnSettingsSaved enables the button again.
    GetDlgItem(IDC_GLOBAL_SAVE)->EnableWindow(FALSE);
    SaveToEngine();
    // What was saved is nothing to ask about on leaving.
    changed = 0;
}

void CGlobalAlarmDlg::OnOkButton()
{
    CommitTypeSettings(1);
    ShowAlarmTypeSettings();
    GetDlgItem(IDC_GLOBAL_OK)->EnableWindow(FALSE);
    SaveToEngine();
    // Cleared as in OnSave, so a later exit does not ask about edits already handed over.
    changed = 0;
    ShowWindow(SW_HIDE);
}

void CGlobalAlarmDlg::OnExit()
{
    // Asks before hiding, so the question appears over the visible dialog. After a No the edits
    // stay in settings, but the next load in Open replaces them.
    CommitTypeSettings(0);
    ShowWindow(SW_HIDE);
}

void CGlobalAlarmDlg::OnClose()
{
    CommitTypeSettings(0);
    ShowWindow(SW_HIDE);
    tvPicture.ForgetShownWall();
}

// ---- the TV-wall page ----

void CGlobalAlarmDlg::SelectTvWall(int wallId)
{
    // The combo keeps wall ids as item data. An id the picture does not know gets a warning, and
    // the wall on display stays.
    if (!tvPicture.HasWall(wallId)) {
        SkinPrompt(this, L"The TvWall is not exists!", MB_OK | MB_ICONWARNING);
        return;
    }
    tvPicture.ShowWall(wallId);
    // A split belongs to a screen and not to a whole wall, so the buttons are disabled until
    // MarkSplitButton is given a count.
    ClearSplitButtons();
}

void CGlobalAlarmDlg::MarkSplitButton(int count)
{
    for (CxSkinButton& button : splitButtons)
        button.checked = 0;
    // A count outside the table, such as 7, disables all the buttons and checks none. A count of 9
    // enables them all and checks the third.
    const int* found = std::find(std::begin(kSplitCounts), std::end(kSplitCounts), count);
    const bool known = found != std::end(kSplitCounts);
    for (int index = 0; index < kSplitButtonCount; ++index) {
        if (splitButtons[index].GetSafeHwnd() == nullptr)
            continue;
        splitButtons[index].EnableWindow(known ? TRUE : FALSE);
        if (known && kSplitCounts[index] == count)
            splitButtons[index].checked = 1;
        splitButtons[index].Invalidate();
    }
}

void CGlobalAlarmDlg::ClearSplitButtons()
{
    for (CxSkinButton& button : splitButtons) {
        button.checked = 0;
        // The check mark is cleared even without a window; enabling and redrawing need one.
        if (button.GetSafeHwnd() != nullptr) {
            button.EnableWindow(FALSE);
            button.Invalidate();
        }
    }
}

void CGlobalAlarmDlg::RestoreWallLine()
{
    // Goes back to the last confirmed line. SetCurSel sends no CBN_SELCHANGE, so this does not run
    // OnWallChanged again.
    wallCombo.SetCurSel(previousWallIndex);
    newWallIndex = previousWallIndex;
}

void CGlobalAlarmDlg::ConfirmWallLine()
{
    // Makes the pending line the one a later RestoreWallLine returns to.
    previousWallIndex = newWallIndex;
}

void CGlobalAlarmDlg::OnWallChanged()
{
    const int line = wallCombo.GetCurSel();
    if (line < 0)
        return;
    // Noted before the wall is selected, so that a ConfirmWallLine or RestoreWallLine from then on
    // deals with this line. previousWallIndex stays on the old one until it is confirmed.
    newWallIndex = line;
    SelectTvWall(static_cast<int>(wallCombo.GetItemData(line)));
}

void CGlobalAlarmDlg::OnSplitButton(UINT id)
{
    const int index = static_cast<int>(id) - IDC_GLOBAL_SPLIT_FIRST;
    // The button ids are consecutive, so the third button gives index 2 and nine screens. Index 1
    // and any index out of range give four.
    const int count = index >= 0 && index < kSplitButtonCount && index != 1 ? kSplitCounts[index] : 4;
    MarkSplitButton(count);
    tvPicture.SetScreenSplit(count);
}
