/*
 * Draws the playback tool bar and passes its button presses on to the playback page. OnCreate
 * builds the buttons from one table that gives each its id, picture, place and tip, and the
 * buttons array runs parallel to that table. The playing state stays with the page: OnPaint reads
 * the status text and the selected window's volume from it each time, so a change there shows only
 * after a repaint.
 */
#include "PbToolDlg.h"

#include "PlaybackDlg.h"
#include "PlaybackDrawing.h"
#include "PlaybackHost.h"
#include "res/PlaybackResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"

#include <algorithm>

namespace {

// The tool bar's own little skin: its bitmap names and its 13 buttons.
constexpr const wchar_t* kPbToolBitmaps[] = {
    L"PbTool_bg.bmp",
    L"blackplay_play_up.bmp",
    L"blackplay_play_down.bmp",
    L"blackplay_play_over.bmp",
    L"blackplay_play_disable.bmp",
    L"videoimp_volume_normal.bmp",
    L"videoimp_volume_mute.bmp",
    L"Pb_Full_normal.bmp",
    L"Pb_Full_down.bmp",
    L"Pb_Full_over.bmp",
    L"Pb_Full_disable.bmp",
};

// One button of the bar: source is the part cut out of each bitmap, place is where the button sits
// on the bar. An entry that is not created still keeps its slot, so the indexes of those after it
// hold.
struct PbToolEntry {
    UINT id;
    int images[4];  // bitmap entries: normal, pressed, hover, disabled
    RECT source;
    RECT place;
    const wchar_t* tip;  // null: no tip
    bool created;
};

constexpr int kStrip[4] = {1, 2, 3, 4};
// The order matters, because buttons[i] belongs to entry i and the zoom button is addressed as
// buttons[12], the last row. Snapshot, for example, is cut from x 28 to 50 of the strip and placed
// at x 30 to 52.
constexpr PbToolEntry kPbToolTable[kPbToolEntries] = {
    {IDC_PBTOOL_SNAPSHOT, {1, 2, 3, 4}, {28, 0, 50, 22}, {30, 5, 52, 27}, L"CapturePic", true},
    {IDC_PBTOOL_RECORD, {1, 2, 3, 4}, {56, 0, 78, 22}, {58, 5, 80, 27}, L"Record", true},
    {IDC_PBTOOL_PAUSE, {1, 2, 3, 4}, {84, 0, 106, 22}, {86, 5, 108, 27}, L"Pause", true},
    {IDC_PBTOOL_PLAY, {1, 2, 3, 4}, {112, 0, 134, 22}, {114, 5, 136, 27}, L"play", true},
    {IDC_PBTOOL_FASTER, {1, 2, 3, 4}, {140, 0, 162, 22}, {142, 5, 164, 27}, L"Quick", true},
    {IDC_PBTOOL_SLOWER, {1, 2, 3, 4}, {168, 0, 190, 22}, {170, 5, 192, 27}, L"Slow", true},
    {IDC_PBTOOL_STEP, {1, 2, 3, 4}, {196, 0, 218, 22}, {198, 5, 220, 27}, L"Next Frame", true},
    {IDC_PBTOOL_STOP, {1, 2, 3, 4}, {224, 0, 246, 22}, {226, 5, 248, 27}, L"stop", true},
    {5062, {1, 2, 3, 4}, {252, 0, 274, 22}, {254, 5, 276, 27}, nullptr, false},
    {5063, {1, 2, 3, 4}, {280, 0, 302, 22}, {282, 5, 304, 27}, nullptr, false},
    {IDC_PBTOOL_SPEAKER, {5, 5, 5, 5}, {0, 0, 15, 13}, {386, 11, 401, 24}, nullptr, true},
    {IDC_PBTOOL_FULL_SCREEN, {7, 8, 9, 10}, {0, 0, 22, 22}, {2, 5, 24, 27}, L"FullScreen", true},
    {IDC_PBTOOL_ZOOM, {1, 2, 3, 4}, {308, 0, 330, 22}, {318, 5, 340, 27}, L"a part Multi", true},
};
static_assert(kStrip[0] == 1);

// Which buttons each mode enables: play, stop, pause, faster, slower, step, record.
constexpr int kStateTable[5][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 1},
};
// The ids in the column order of kStateTable; the two must change together. Mode 4 reads {1, 1, 0,
// 0, 0, 1, 1}, which leaves play, stop, step and record enabled.
constexpr UINT kStateButtons[7] = {IDC_PBTOOL_PLAY,   IDC_PBTOOL_STOP, IDC_PBTOOL_PAUSE, IDC_PBTOOL_FASTER,
                                   IDC_PBTOOL_SLOWER, IDC_PBTOOL_STEP, IDC_PBTOOL_RECORD};

// Null for an index outside the list; both callers skip the drawing or cutting then.
HBITMAP PbToolBitmap(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kPbToolBitmaps)) ? FindSkinBitmap(kPbToolBitmaps[index])
                                                                             : nullptr;
}

}  // namespace

// The first range covers the ids from snapshot to stop in one entry, while full screen and zoom
// each get a range of a single id. OnCommandButton tells them apart.
BEGIN_MESSAGE_MAP(CPbToolDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_COMMAND_RANGE(IDC_PBTOOL_SNAPSHOT, IDC_PBTOOL_STOP, &CPbToolDlg::OnCommandButton)
ON_COMMAND_RANGE(IDC_PBTOOL_FULL_SCREEN, IDC_PBTOOL_FULL_SCREEN, &CPbToolDlg::OnCommandButton)
ON_COMMAND_RANGE(IDC_PBTOOL_ZOOM, IDC_PBTOOL_ZOOM, &CPbToolDlg::OnCommandButton)
END_MESSAGE_MAP()

CPbToolDlg::CPbToolDlg(CPlaybackDlg& page, IPlaybackHost& host) : page(page), host(host)
{}

// The window goes while this object is still a CPbToolDlg; in the base destructor its overrides
// would no longer be called.
CPbToolDlg::~CPbToolDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CPbToolDlg::Create(CWnd* owner)
{
    RegisterPlaybackResources();
    return CDialog::Create(IDD_PLAYBACK_TOOL_BAR, owner);
}

int CPbToolDlg::OnCreate(LPCREATESTRUCT create)
{
    // Returning -1 from WM_CREATE makes the creation of the window fail.
    if (CDialog::OnCreate(create) == -1)
        return -1;
    CClientDC dc(this);
    for (std::size_t i = 0; i < std::size(kPbToolTable); ++i) {
        const PbToolEntry& entry = kPbToolTable[i];
        if (!entry.created)
            continue;
        CxSkinButton& button = buttons[i];
        // A button that cannot be created is skipped and the rest of the bar still comes up;
        // Button() then returns null for its id.
        if (!button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, entry.place, this, entry.id))
            continue;
        CBitmap images[4];
        for (int state = 0; state < 4; ++state) {
            // Starts as null for each state, so a missing bitmap or a failed cut leaves that
            // CBitmap empty. Attach makes the CBitmap the owner of the cut.
            HBITMAP cut = nullptr;
            if (HBITMAP source = PbToolBitmap(entry.images[state]))
                CutSkinBitmapRect(entry.source, &dc, source, cut);
            if (cut != nullptr)
                images[state].Attach(cut);
        }
        button.SetBitmaps(&images[0], &images[1], &images[2], &images[3]);
        button.textColor = RGB(255, 255, 255);
        if (entry.tip != nullptr)
            button.SetToolTipText(CString(host.TranslateText(entry.tip).c_str()));
    }
    return 0;
}

// Enter and Escape stop here because the base dialog would turn them into OK and Cancel, which
// close a dialog by default.
BOOL CPbToolDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // The bar shows only in full screen, which Escape leaves also after a click on the bar.
        if (msg->wParam == VK_ESCAPE && page.fullScreen)
            page.OnFullScreen();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// Null both for an id outside the table and for a button without a window, so callers need a
// single test.
CxSkinButton* CPbToolDlg::Button(UINT id)
{
    for (std::size_t i = 0; i < std::size(kPbToolTable); ++i)
        if (kPbToolTable[i].id == id)
            return buttons[i].GetSafeHwnd() != nullptr ? &buttons[i] : nullptr;
    return nullptr;
}

// Applies one row of kStateTable. Buttons outside kStateButtons, such as snapshot, zoom and full
// screen, keep their state, and a mode outside 0..4 changes nothing.
void CPbToolDlg::SetButtonStates(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    for (int column = 0; column < 7; ++column)
        if (CxSkinButton* button = Button(kStateButtons[column]))
            button->EnableWindow(kStateTable[mode][column]);
    if (CxSkinButton* record = Button(IDC_PBTOOL_RECORD)) {
        const bool enabled = kStateTable[mode][6] != 0;
        // The mark follows the selected window's clipRecording flag, but a mode that disables the
        // button clears it whatever the flag says.
        record->checked = enabled && page.Window(page.SelectedWindow()).clipRecording ? 1 : 0;
        record->Invalidate(FALSE);
    }
}

bool CPbToolDlg::IsZoomPressed() const
{
    return buttons[12].checked != 0;
}

void CPbToolDlg::SetZoomPressed(bool pressed)
{
    // The flag is kept even while the button has no window; only the repaint needs one.
    buttons[12].checked = pressed ? 1 : 0;
    if (buttons[12].GetSafeHwnd() != nullptr)
        buttons[12].Invalidate(FALSE);
}

// Only forwards the press; no button's look is changed here.
void CPbToolDlg::OnCommandButton(UINT id)
{
    switch (id) {
    case IDC_PBTOOL_SNAPSHOT:
        page.OnCapturePicture();
        break;
    case IDC_PBTOOL_RECORD:
        page.OnClipRecord();
        break;
    case IDC_PBTOOL_PAUSE:
        page.OnPause();
        break;
    case IDC_PBTOOL_PLAY:
        page.OnPlay();
        break;
    case IDC_PBTOOL_FASTER:
        page.OnFaster();
        break;
    case IDC_PBTOOL_SLOWER:
        page.OnSlower();
        break;
    case IDC_PBTOOL_STEP:
        page.OnStepFrame();
        break;
    case IDC_PBTOOL_STOP:
        page.OnStop();
        break;
    case IDC_PBTOOL_FULL_SCREEN:
        page.OnFullScreen();
        break;
    case IDC_PBTOOL_ZOOM:
        page.OnZoomMode();
        break;
    default:
        break;
    }
}

// Claims the erase as done, so Windows does not paint a plain background before OnPaint and the
// bar does not flicker.
BOOL CPbToolDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPbToolDlg::OnPaint()
{
    CPaintDC paint(this);
    const HDC dc = paint.GetSafeHdc();
    if (HBITMAP background = PbToolBitmap(0)) {
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, background);
        BitBlt(dc, 0, 0, kPbToolWidth, kPbToolHeight, source, 0, 0, SRCCOPY);
        // The skin bitmap has to leave the memory DC before that is deleted, and it is not deleted
        // here itself.
        SelectObject(source, old);
        DeleteDC(source);
    }
    const HBRUSH dark = CreateSolidBrush(RGB(27, 27, 27));
    // Clears the old text even when the background bitmap was not found.
    FillRect(dc, &kStatusRect, dark);
    // The text belongs to one window, so it shows only while that window is the selected one.
    if (page.StatusWindow() == page.SelectedWindow() && !page.StatusText().empty()) {
        const HFONT font = host.UiFont(0);
        const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        DrawBoxText(dc, page.StatusText(), kStatusRect, RGB(3, 192, 226), RGB(27, 27, 27));
        if (oldFont != nullptr)
            SelectObject(dc, oldFont);
    }
    FillRect(dc, &kVolumeRect, dark);
    DeleteObject(dark);
    const int level = page.Window(page.SelectedWindow()).volumePos;
    if (level > 0) {
        const HBRUSH cyan = CreateSolidBrush(RGB(0, 255, 255));
        // Blocks are 4 pixels wide with gaps of 2: a level of 13 draws them at offsets 0, 6 and
        // 12. Both the loop and the block's right side stop at the edge of the area, so a larger
        // level does not draw beyond it.
        for (int x = kVolumeRect.left; x <= kVolumeRect.left + level && x < kVolumeRect.right; x += 6) {
            RECT block{x, kVolumeRect.top, std::min<int>(x + 4, kVolumeRect.right), kVolumeRect.bottom};
            FillRect(dc, &block, cyan);
        }
        DeleteObject(cyan);
    }
}

void CPbToolDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // The level is the click's distance from the left edge, sent with the full width as its scale.
    // PtInRect leaves out the right edge, so the highest level sent is the width minus one.
    if (PtInRect(&kVolumeRect, point))
        page.SetVolumeLevel(static_cast<int>(point.x - kVolumeRect.left), kVolumeRect.right - kVolumeRect.left);
    // Done for a click beside the volume area too; OnPaint then reads the level back from the
    // page.
    InvalidateRect(&kVolumeRect, FALSE);
    CDialog::OnLButtonDown(flags, point);
}
