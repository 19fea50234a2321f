/*
 * Turns a source kind and its used flags into tick and grey states for six alarm-type boxes, and
 * reports the chosen source to the parent window. Setup and the Force calls fill checks and
 * enables, and WriteBoxes copies them to the controls if the window exists. OnConfirm reads the
 * ticks back before it sends WM_LINKAGE_TYPES_CHOSEN, because the message carries the source only
 * and the parent takes the choice from checks and enables. Setup has to run before a Force call,
 * which adds one box to the states Setup has reset.
 */
#include "alarm/engine/dialogs/ReSelectTypeDlg.h"

#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "res/AlarmConfigResources.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

namespace {

constexpr int kBoxControl[TYPE_BOX_COUNT] = {IDC_TYPE_DETECT,     IDC_TYPE_COVER, IDC_TYPE_LOSE,
                                             IDC_TYPE_DISCONNECT, IDC_TYPE_HOST,  IDC_TYPE_EXTERNAL};
// Boxes 4 and 5 both give type 4, so they share one used flag; the source kind decides which of
// them is offered.
constexpr int kBoxType[TYPE_BOX_COUNT] = {3, 2, 1, 5, 4, 4};

// The used flag of an alarm type: types 3, 2, 1, 4, 5 in this order.
int UsedFlagOfType(int type)
{
    switch (type) {
    case 3: return 0;
    case 2: return 1;
    case 1: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return -1;
    }
}

}  // namespace

int RelateTypeOfBox(int box)
{
    return box >= 0 && box < TYPE_BOX_COUNT ? kBoxType[box] : 0;
}

BEGIN_MESSAGE_MAP(CReSelectTypeDlg, CDialog)
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_TYPE_OK, &CReSelectTypeDlg::OnConfirm)
ON_BN_CLICKED(IDC_TYPE_CANCEL, &CReSelectTypeDlg::OnDiscard)
END_MESSAGE_MAP()

BOOL CReSelectTypeDlg::Create(CWnd* parent)
{
    RegisterAlarmConfigResources();
    return CDialog::Create(IDD_RESELECT_TYPE, parent);
}

BOOL CReSelectTypeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    return TRUE;
}

BOOL CReSelectTypeDlg::PreTranslateMessage(MSG* message)
{
    // Enter and Escape are swallowed so that the choice ends only through the two buttons.
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(message);
}

void CReSelectTypeDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CDialog::OnLButtonDown(flags, point);
    // The chooser has no caption: its body drags it.
    CPoint screen = point;
    ClientToScreen(&screen);
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void CReSelectTypeDlg::Setup(const char* id, const int used[kUsedFlagCount], int objectNumber, int sourceKind)
{
    for (int box = 0; box < TYPE_BOX_COUNT; ++box)
        checks[box] = enables[box] = 0;
    CopyFixedText(sourceId, FieldText(id != nullptr ? id : "", sizeof sourceId));
    object = objectNumber;
    kind = sourceKind;

    // With used = {1,0,0,0,0} and kind 3, detect becomes ticked and disabled, while cover and lose
    // become clear and enabled. The creator wants both flags at 1, so a taken type is skipped.
    auto offer = [&](int box) {
        const bool taken = used[UsedFlagOfType(kBoxType[box])] != 0;
        checks[box] = taken ? 1 : 0;
        enables[box] = taken ? 0 : 1;
    };
    switch (sourceKind) {
    case 2:
        for (int box : {TYPE_BOX_DETECT, TYPE_BOX_COVER, TYPE_BOX_LOSE, TYPE_BOX_DISCONNECT})
            offer(box);
        break;
    case 3:
        for (int box : {TYPE_BOX_DETECT, TYPE_BOX_COVER, TYPE_BOX_LOSE})
            offer(box);
        break;
    case 1:
    case 6:
    case 7: offer(TYPE_BOX_DISCONNECT); break;
    case 4: offer(TYPE_BOX_EXTERNAL); break;
    case 5: offer(TYPE_BOX_HOST); break;
    default: break;
    }
    // The window is reused for different sources, so the box hidden for kind 3 must be shown again
    // for the other kinds.
    if (GetSafeHwnd() != nullptr)
        if (CWnd* disconnect = GetDlgItem(IDC_TYPE_DISCONNECT))
            disconnect->ShowWindow(sourceKind == 3 ? SW_HIDE : SW_SHOW);
    WriteBoxes();
}

void CReSelectTypeDlg::ForceSingleType(int sourceKind)
{
    int box = -1;
    switch (sourceKind) {
    case 4: box = TYPE_BOX_EXTERNAL; break;
    case 5: box = TYPE_BOX_HOST; break;
    case 1:
    case 6:
    case 7: box = TYPE_BOX_DISCONNECT; break;
    default: break;
    }
    // Overrides whatever Setup left for this box, even the greyed state of a used type.
    if (box >= 0)
        checks[box] = enables[box] = 1;
    WriteBoxes();
}

void CReSelectTypeDlg::ForceType(int sourceKind, int alarmCode)
{
    int box = -1;
    if (sourceKind == 2 || sourceKind == 3) {
        switch (alarmCode) {
        case 1: box = TYPE_BOX_LOSE; break;
        case 3: box = TYPE_BOX_DETECT; break;
        case 4: box = TYPE_BOX_COVER; break;
        // Another code means a disconnection on kind 2; kind 3 has no such box, so nothing is
        // forced.
        default: box = sourceKind == 2 ? TYPE_BOX_DISCONNECT : -1; break;
        }
        if (box >= 0)
            checks[box] = enables[box] = 1;
        WriteBoxes();
        return;
    }
    ForceSingleType(sourceKind);
}

void CReSelectTypeDlg::WriteBoxes()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (int box = 0; box < TYPE_BOX_COUNT; ++box)
        if (CWnd* control = GetDlgItem(kBoxControl[box])) {
            control->SendMessage(BM_SETCHECK, checks[box] != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
            control->EnableWindow(enables[box] != 0 ? TRUE : FALSE);
        }
}

void CReSelectTypeDlg::ReadBoxes()
{
    // Only checks is refreshed. A greyed tick therefore stays at check 1 and enable 0.
    for (int box = 0; box < TYPE_BOX_COUNT; ++box)
        if (CWnd* control = GetDlgItem(kBoxControl[box]))
            checks[box] = control->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CReSelectTypeDlg::OnConfirm()
{
    ReadBoxes();
    ShowWindow(SW_HIDE);
    // Kind 3 with object 5 is packed as 0x00030005. The id travels as a pointer into this object,
    // which holds because SendMessage returns only after the parent has handled it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_LINKAGE_TYPES_CHOSEN,
                            (static_cast<WPARAM>(kind & 0xFFFF) << 16) | (static_cast<unsigned>(object) & 0xFFFF),
                            reinterpret_cast<LPARAM>(sourceId));
}

void CReSelectTypeDlg::OnDiscard()
{
    ShowWindow(SW_HIDE);
}
