/*
 * Shows the state of one device as a caption, three device icons and five groups of channel icons,
 * and keeps asking the device library for fresh data by timer. SetDevice or the timer sends a
 * request; ShowDeviceState takes a status record and spreads its values over the icon states.
 * Those states are kept apart from the buttons, because the buttons are made only when the panel
 * is first shown and then start from whatever has been stored. ArrangeStateIcons decides which
 * groups appear and closes the gaps between them, and the painting follows the number of groups it
 * counted.
 */
#include "devices/DevStateShowDlg.h"

#include <algorithm>
#include <cstring>

#include "devices/DeviceTreeServices.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Resources.h"
#include "win/Utf.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 60000;
// The first request and 59 more, one a minute.
constexpr int kRequestsPerDevice = 60;
constexpr int kPanelWidth = 174;
constexpr int kBackgroundHeight = 496;
// The icons of the group at place p start at 100 + 89 * p, for example at 278 for place 2.
constexpr int kGroupTop = 100;
constexpr int kGroupPitch = 89;
constexpr RECT kCaptionArea{0, 0, kPanelWidth, 72};

// The record's blocks of 32 states, in group order, and its three device states.
constexpr std::size_t kGroupOffsets[kStateGroups] = {160, 288, 416, 544, 672};
// They follow the last group directly: its 32 four-byte states start at 672 and end at 672 + 128 =
// 800.
constexpr std::size_t kDeviceOffsets[3] = {800, 804, 808};

constexpr const wchar_t* kLabelKeys[kStateGroups] = {L"DevShowRecord", L"DevShowDetect", L"DevShowCover",
                                                     L"DevShowLoss", L"DevShowExternal"};
// The external group shows inputs 0..15 only.
constexpr int kGroupIconsShown[kStateGroups] = {32, 32, 32, 32, 16};

// The part to cut from each bitmap and the bitmaps by button state. Their order must match the
// arguments of SetBitmaps in ApplyLook.
struct IconLook {
    RECT source;
    const wchar_t* images[4];  // normal, down, over, disabled
};
constexpr IconLook kDeviceLooks[3] = {
    {{0, 0, 44, 44},
     {L"Diskbreak_normal.bmp", L"Diskbreak_down.bmp", L"Diskbreak_normal.bmp", L"Diskbreak_disable.bmp"}},
    {{0, 0, 47, 44}, {L"Diskfull_normal.bmp", L"Diskfull_down.bmp", L"Diskfull_normal.bmp", L"Diskfull_disable.bmp"}},
    {{0, 0, 45, 44},
     {L"DevTalkState_normal.bmp", L"DevTalkState_down.bmp", L"DevTalkState_normal.bmp", L"DevTalkState_disable.bmp"}},
};
// Index i means the same device state in kDeviceOffsets, kDeviceLooks, kDeviceRects and
// kDeviceIds, so the four tables must keep one order.
constexpr RECT kDeviceRects[3] = {{20, 30, 64, 65}, {64, 30, 111, 65}, {111, 30, 156, 65}};
constexpr UINT kDeviceIds[3] = {IDC_DEVSTATE_DISK_ERROR, IDC_DEVSTATE_DISK_FULL, IDC_DEVSTATE_TALK};
constexpr IconLook kChannelLooks[kStateGroups] = {
    {{0, 0, 17, 22},
     {L"DevRecord_normal.bmp", L"DevRecord_down.bmp", L"DevRecord_normal.bmp", L"DevState_Disable.bmp"}},
    {{0, 0, 17, 22},
     {L"DevMotion_normal.bmp", L"DevMotion_down.bmp", L"DevMotion_normal.bmp", L"DevState_Disable.bmp"}},
    {{0, 0, 17, 22},
     {L"DevShelter_normal.bmp", L"DevShelter_down.bmp", L"DevShelter_normal.bmp", L"DevState_Disable.bmp"}},
    {{0, 0, 17, 22}, {L"DevLost_normal.bmp", L"DevLost_down.bmp", L"DevLost_normal.bmp", L"DevState_Disable.bmp"}},
    {{0, 0, 17, 22}, {L"DevOut_normal.bmp", L"DevOut_down.bmp", L"DevOut_normal.bmp", L"DevState_Disable.bmp"}},
};

// A label starts 20 pixels above its group's icons: at place 1 its top is 169 and the icons begin
// at 189.
RECT LabelRect(int place)
{
    const int top = 80 + kGroupPitch * place;
    return RECT{63, top, 63 + 52, top + 13};
}

// The four images of a look, cut for the panel's DC; an image whose bitmap the skin lacks stays
// empty.
struct CutImages {
    CBitmap images[4];
};
void CutLook(const IconLook& look, CDC* dc, CutImages& out)
{
    for (int state = 0; state < 4; ++state) {
        HBITMAP cut = nullptr;
        if (HBITMAP source = FindSkinBitmap(look.images[state]); source != nullptr)
            CutSkinBitmapRect(look.source, dc, source, cut);
        // From here on the CBitmap owns the handle; a cut that failed leaves the slot without an
        // object, which ApplyLook passes on as null.
        if (cut != nullptr)
            out.images[state].Attach(cut);
    }
}

void ApplyLook(CxSkinButton& button, CutImages& look)
{
    auto image = [&](int state) { return look.images[state].m_hObject != nullptr ? &look.images[state] : nullptr; };
    button.SetBitmaps(image(0), image(1), image(2), image(3));
}

// Copied byte by byte because the record is raw memory with no promise of alignment. The caller
// must have checked the record's size.
std::int32_t ReadState(const void* record, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
    return value;
}

}  // namespace

// Eight icons of 17 by 17 to a row, with 9 extra pixels after the fourth. For place 1 and j = 13
// the column is 5 and the row 1, so left is 14 + 85 + 9 = 108 and top is 100 + 89 + 17 = 206.
RECT StateIconRect(int place, int j)
{
    const int column = j % 8;
    const int left = 14 + 17 * column + (column >= 4 ? 9 : 0);
    const int top = kGroupTop + kGroupPitch * place + 17 * (j / 8);
    return RECT{left, top, left + 17, top + 17};
}

void RegisterDevStateShowTemplate()
{
    // The template carries no controls: OnInitDialog makes the caption and labels, CreateIcons the
    // buttons.
    DialogTemplate t;
    t.id = IDD_DEV_STATE_SHOW;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 9;
    t.cx = kPanelWidth;
    t.cy = kBackgroundHeight;
    RegisterDialogTemplate(t);
}

BEGIN_MESSAGE_MAP(CDevStateShowDlg, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CDevStateShowDlg::CDevStateShowDlg() = default;
CDevStateShowDlg::~CDevStateShowDlg() = default;

BOOL CDevStateShowDlg::Create(CWnd* parent, std::function<ICorvex*()> logic)
{
    deviceLogic = std::move(logic);
    RegisterDevStateShowTemplate();
    return CDialog::Create(IDD_DEV_STATE_SHOW, parent);
}

// The function is called anew for each request instead of keeping its result, so callers must
// expect null at any time.
ICorvex* CDevStateShowDlg::Corvex() const
{
    return deviceLogic ? deviceLogic() : nullptr;
}

BOOL CDevStateShowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    caption.Create(L"", WS_CHILD | WS_VISIBLE, CRect(29, 8, 145, 21), this);
    caption.textColor = RGB(255, 255, 255);
    for (int group = 0; group < kStateGroups; ++group) {
        labels[group].Create(TranslateSkinText(kLabelKeys[group]).GetString(), WS_CHILD | WS_VISIBLE,
                             CRect(LabelRect(group)), this);
        labels[group].textColor = RGB(255, 255, 255);
        labels[group].text = TranslateSkinText(kLabelKeys[group]).GetString();
    }
    return TRUE;
}

// Makes all the buttons once, at the first showing. Each takes over the state, place and
// visibility recorded before it existed.
void CDevStateShowDlg::CreateIcons()
{
    if (iconsMade)
        return;
    // Set before the buttons are made, so a nested call cannot create a second set.
    iconsMade = true;
    CClientDC dc(this);
    auto make = [this](CxSkinButton& icon, const IconState& state, bool shown, const RECT& place, UINT id) {
        const DWORD style = WS_CHILD | BS_OWNERDRAW | (shown ? WS_VISIBLE : 0) | (state.enabled ? 0 : WS_DISABLED);
        icon.Create(L"", style, CRect(place), this, id);
        icon.textColor = RGB(255, 255, 255);
        icon.checked = state.checked;
    };
    for (int i = 0; i < 3; ++i) {
        make(deviceIcons[i], deviceStates[i], true, kDeviceRects[i], kDeviceIds[i]);
        CutImages look;
        CutLook(kDeviceLooks[i], &dc, look);
        ApplyLook(deviceIcons[i], look);
    }
    for (int group = 0; group < kStateGroups; ++group) {
        // The bitmaps are cut once per group and applied to all of its icons.
        CutImages look;
        CutLook(kChannelLooks[group], &dc, look);
        for (int j = 0; j < kStateGroupIcons; ++j) {
            CxSkinButton& icon = channelIcons[group][j];
            // A group that is not shown has place -1, which gives no usable rectangle; its icons
            // are made hidden at place 0 and moved when the group gets a place.
            make(icon, channelStates[group][j], ChannelIconShown(group, j),
                 StateIconRect(std::max(groupPlaces[group], 0), j), kStateGroupFirstIds[group] + static_cast<UINT>(j));
            ApplyLook(icon, look);
        }
    }
}

void CDevStateShowDlg::OnWindowPosChanging(WINDOWPOS* pos)
{
    // Every way of showing the panel passes here before it can be seen.
    if ((pos->flags & SWP_SHOWWINDOW) != 0)
        CreateIcons();
    CDialog::OnWindowPosChanging(pos);
}

bool CDevStateShowDlg::ChannelIconShown(int group, int j) const
{
    return groupPlaces[group] >= 0 && j < groupIconsShown[group];
}

void CDevStateShowDlg::PlaceChannelIcon(int group, int j)
{
    CxSkinButton& icon = channelIcons[group][j];
    if (!ChannelIconShown(group, j)) {
        icon.ShowWindow(SW_HIDE);
        return;
    }
    // Moved while still hidden if it was hidden, so it does not appear at its old place first.
    icon.MoveWindow(CRect(StateIconRect(groupPlaces[group], j)));
    icon.ShowWindow(SW_SHOW);
}

// Groups with a nonzero flag get consecutive places, the others -1. Flags 1, 0, 1, 0, 0 give
// places 0, -1, 1, -1, -1, so the third group moves up to the second position. Before the buttons
// exist only the places are recorded, for CreateIcons to use.
void CDevStateShowDlg::ArrangeStateIcons(int record, int motion, int cover, int loss, int external)
{
    if (GetSafeHwnd() == nullptr)
        return;
    const int flags[kStateGroups] = {record, motion, cover, loss, external};
    for (CStaticEx& label : labels)
        label.ShowWindow(SW_HIDE);
    int place = 0;
    for (int group = 0; group < kStateGroups; ++group) {
        groupPlaces[group] = flags[group] != 0 ? place++ : -1;
        groupIconsShown[group] = kGroupIconsShown[group];
        if (groupPlaces[group] >= 0) {
            labels[group].MoveWindow(CRect(LabelRect(groupPlaces[group])));
            labels[group].ShowWindow(SW_SHOW);
        }
        if (iconsMade)
            for (int j = 0; j < kStateGroupIcons; ++j)
                PlaceChannelIcon(group, j);
    }
    shownGroups = place;
    // 490 is the lowest edge icons can reach: with all groups shown the external one is at place
    // 4, starts at 456 and has two rows of 17.
    const CRect groups(0, kGroupTop, kPanelWidth, 490);
    InvalidateRect(&groups, FALSE);
}

// Null means that no device is selected and an empty id is ignored. Any other id is requested at
// once and then remembered for the timer.
void CDevStateShowDlg::SetDevice(const char* id)
{
    if (id == nullptr) {
        AskForNoDevice();
        return;
    }
    if (id[0] == '\0')
        return;
    if (ICorvex* corvex = Corvex())
        corvex->RequestDeviceStatus(id);
    // Counts the request just made; a nonzero counter also tells OnTimer that there is a device to
    // ask for.
    requestCounter = 1;
    // Cleared first and copied one byte short, so the stored id ends with a zero even when the
    // given one is too long.
    std::memset(deviceId, 0, sizeof deviceId);
    std::strncpy(deviceId, id, sizeof deviceId - 1);
}

void CDevStateShowDlg::AskForNoDevice()
{
    // The only place that starts the timer, which also drives the repeated requests for a set
    // device. Calling it again restarts the minute.
    if (GetSafeHwnd() != nullptr)
        SetTimer(kPollTimer, kPollMs, nullptr);
    // No library to ask: nothing will come either.
    ICorvex* corvex = Corvex();
    if (corvex == nullptr || !corvex->RequestDeviceStatus(nullptr))
        ShowDeviceState(nullptr, 0, 0);
}

bool CDevStateShowDlg::IsDeviceShown(const char* id) const
{
    // The test for an empty deviceId keeps an empty id from matching while no device has been set.
    return id != nullptr && deviceId[0] != '\0' && std::strncmp(id, deviceId, sizeof deviceId) == 0;
}

void CDevStateShowDlg::OnTimer(UINT_PTR id)
{
    if (id != kPollTimer)
        return;
    if (requestCounter == 0) {
        AskForNoDevice();
        return;
    }
    if (ICorvex* corvex = Corvex())
        corvex->RequestDeviceStatus(deviceId);
    // SetDevice leaves the counter at 1, so the 59th tick brings it to 60 and back to 0; from the
    // next tick on the panel asks for no device.
    if (++requestCounter >= kRequestsPerDevice)
        requestCounter = 0;
}

void CDevStateShowDlg::ShowIconState(IconState& state, CxSkinButton& icon, std::int32_t value)
{
    // A disabled icon drawn pressed would still show the state of before: one not reported is
    // released as well.
    const bool enabled = value != 0;
    // 0 disables the icon, 1 enables it pressed, and any other value enables it released.
    const int checked = value == 1 ? 1 : 0;
    // Most reports change little, so an unchanged icon is not repainted.
    if (state.enabled == enabled && state.checked == checked)
        return;
    state = IconState{enabled, checked};
    // The new state is already stored, so CreateIcons will pick it up.
    if (!iconsMade)
        return;
    icon.checked = checked;
    icon.EnableWindow(enabled ? TRUE : FALSE);
    icon.Invalidate(FALSE);
}

// A null record shows the text for no device. With full equal to 0 only the caption comes from the
// record and the icons are all switched off, as they are without a record.
void CDevStateShowDlg::ShowDeviceState(const void* record, std::size_t size, int full)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Nothing of a record is read beyond what it holds.
    if (record != nullptr && size < kDeviceStatusRecordSize)
        return;
    const CString text =
        record == nullptr
            ? TranslateSkinText(L"NotDevice")
            : CString(Utf8ToWide(FieldText(static_cast<const char*>(record), kDeviceStatusTextSize)).c_str());
    if (caption.text != text) {
        caption.SetText(text);
        InvalidateRect(&kCaptionArea, FALSE);
    }
    // No device: nothing of the last one stays lit.
    const bool fromRecord = full != 0 && record != nullptr;
    for (int i = 0; i < 3; ++i)
        ShowIconState(deviceStates[i], deviceIcons[i], fromRecord ? ReadState(record, kDeviceOffsets[i]) : 0);
    // Each state is four bytes further on: group 2, icon 5 is read at 416 + 20 = 436.
    for (int group = 0; group < kStateGroups; ++group)
        for (int j = 0; j < kStateGroupIcons; ++j)
            ShowIconState(channelStates[group][j], channelIcons[group][j],
                          fromRecord ? ReadState(record, kGroupOffsets[group] + 4 * j) : 0);
}

void CDevStateShowDlg::OnDestroy()
{
    KillTimer(kPollTimer);
    CDialog::OnDestroy();
}

BOOL CDevStateShowDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since OnPaint draws it; a separate erase would make the
    // panel flicker.
    return TRUE;
}

void CDevStateShowDlg::OnPaint()
{
    // Created before the bitmaps are looked for, because it is what marks the area as painted;
    // without it an early return would leave WM_PAINT coming again and again.
    CPaintDC dc(this);
    HBITMAP background = FindSkinBitmap(L"StateShow_bg.bmp");
    HBITMAP strip = FindSkinBitmap(L"DeviceTree_mid.bmp");
    if (background == nullptr || strip == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    HDC memory = ::CreateCompatibleDC(dc.m_hDC);
    // The DC's own bitmap is kept to be selected back before the DC is deleted, so that no skin
    // bitmap is still selected in it.
    HGDIOBJ old = ::SelectObject(memory, background);
    ::BitBlt(dc.m_hDC, 0, 0, kPanelWidth, kBackgroundHeight, memory, 0, 0, SRCCOPY);
    // Below the last shown group the panel is plain down to its bottom.
    const int top = kGroupTop + kGroupPitch * shownGroups;
    const SIZE size = GetSkinBitmapSize(strip);
    ::SelectObject(memory, strip);
    // Stretches one line of the strip, at most 167 pixels wide and never more than the bitmap has,
    // over the rest of the panel. With two groups shown it covers everything from 278 down.
    if (client.bottom > top)
        ::StretchBlt(dc.m_hDC, 0, top, kPanelWidth, client.bottom - top, memory, 0, 0, std::min<int>(167, size.cx),
                     std::min<int>(1, size.cy), SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
