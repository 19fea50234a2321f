/*
 * Lets the operator change four picture values of one channel, and draws list cells in colours of
 * their own. In the dialog, LoadVideoColor fetches the values into loadedValues and shows them. A
 * slider movement, Default and Restore each pick four values, pass them to ShowValues and then
 * call ApplyValues, which sends shownValues; that order is needed. CColorListCtrl is independent
 * of the dialog and takes its colours from colorTable during custom draw.
 */
#include "ColorDlg.h"

#include "SkinServices.h"
#include "corvex/Corvex.h"
#include "win/Contrast.h"

#include <algorithm>
#include <cstring>

namespace {

// Index i means the same value in both id tables, in shownValues and in loadedValues, so the
// orders must stay alike.
constexpr int kSliderIds[4] = {1258, 1259, 1300, 1301};
constexpr int kEditIds[4] = {1302, 1303, 1304, 1305};
constexpr int kDefaultValue = 50;

} // namespace

BEGIN_MESSAGE_MAP(CColorDlg, CDialog)
    ON_WM_HSCROLL()
    ON_WM_CLOSE()
    ON_BN_CLICKED(149, &CColorDlg::OnDefault)
    ON_BN_CLICKED(150, &CColorDlg::OnRestore)
END_MESSAGE_MAP()

CColorDlg::CColorDlg() : CDialog(IDD) {}

void CColorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i) {
        DDX_Control(dx, kSliderIds[i], sliders[i]);
        DDX_Text(dx, kEditIds[i], shownValues[i]);
    }
}

BOOL CColorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    StoreSkinColorDialog(this);
    closed = 0;
    LoadVideoColor();
    return TRUE;
}

void CColorDlg::LoadVideoColor()
{
    // Without the device-logic library nothing is read: the sliders keep what they show.
    ICorvex* logic = SkinDeviceLogic();
    if (!logic || !m_hWnd)
        return;
    deviceId[sizeof deviceId - 1] = '\0';
    logic->GetVideoColor(deviceId, channel, &loadedValues[0], &loadedValues[1], &loadedValues[2], &loadedValues[3]);
    ShowValues(loadedValues);
}

void CColorDlg::ShowValues(const int values[4])
{
    for (int i = 0; i < 4; ++i) {
        if (sliders[i].m_hWnd)
            sliders[i].SetPos(values[i]);
        shownValues[i] = values[i];
    }
    UpdateData(FALSE);
}

void CColorDlg::ApplyValues()
{
    ICorvex* logic = SkinDeviceLogic();
    if (!logic)
        return;
    int sent[4];
    // Only the sent copy is limited: a slider at 95 sends 80 and one at 5 sends 20, while the
    // dialog goes on showing 95 and 5.
    for (int i = 0; i < 4; ++i)
        sent[i] = std::clamp(shownValues[i], 20, 80);
    deviceId[sizeof deviceId - 1] = '\0';
    logic->SetVideoColor(deviceId, channel, sent[0], sent[1], sent[2], sent[3]);
}

void CColorDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    // All four sliders are read, so it does not matter which one moved. Setting their positions
    // again in ShowValues raises no new scroll message.
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = sliders[i].m_hWnd ? sliders[i].GetPos() : shownValues[i];
    ShowValues(values);
    ApplyValues();
    CDialog::OnHScroll(code, position, bar);
}

void CColorDlg::OnDefault()
{
    const int values[4] = {kDefaultValue, kDefaultValue, kDefaultValue, kDefaultValue};
    ShowValues(values);
    ApplyValues();
}

void CColorDlg::OnRestore()
{
    ShowValues(loadedValues);
    ApplyValues();
}

void CColorDlg::OnClose()
{
    // The numbers are taken from the edit fields, so this must come before the window is
    // destroyed.
    if (m_hWnd)
        UpdateData(TRUE);
    std::memset(deviceId, 0, sizeof deviceId);
    channel = -1;
    closed = 1;
    if (m_hWnd)
        DestroyWindow();
}

// Esc and the caption's close box close the modeless dialog the same way.
void CColorDlg::OnCancel() { OnClose(); }

BEGIN_MESSAGE_MAP(CColorListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CColorListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

void CColorListCtrl::OnCustomDraw(NMHDR* notify, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(notify);
    *result = 0;
    // Cells are reached in steps: the answer to the first stage asks for a call per row, and the
    // same value at the row stage asks for one per cell.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const auto row = static_cast<long long>(draw->nmcd.dwItemSpec);
        const int column = draw->iSubItem;
        const bool inTable = row >= 0 && row < kRows && column >= 0 && column < kColumns;
        // Since 0 means no colour, a black entry falls to the default, which is black on white as
        // well.
        if (inTable && colorTable[row][column] != 0) {
            // The cell's colour says something (a rate's red, yellow or green): it stays, and
            // the cell takes a background it reads on.
            draw->clrText = colorTable[row][column];
            draw->clrTextBk = vela::ui::ReadableShade(draw->clrText, cellBackground);
        } else {
            // Both colours are set again because those given to one cell would otherwise carry
            // over to the next.
            draw->clrText = RGB(0, 0, 0);
            draw->clrTextBk = RGB(255, 255, 255);
        }
        break;
    }
    default:
        break;
    }
}
