/*
 * Runs a camera control panel that follows the selected video pane and turns its buttons into
 * command records posted through the host. Two complete sets of skinned controls exist side by
 * side, of which skinMode shows one, while the lower buttons and combos are shared and appear one
 * group at a time. The host reports changes of selection, device state and closed windows; the
 * handlers compare the pane's channel key with currentKey and then adopt that channel's modes,
 * presets, cruises and tour, or reset the panel. They set enabled, and the child windows follow it
 * with the next message through PreTranslateMessage. Tours and cruise documents are shared under
 * cruiseLock.
 */
#include "devices/PtzControlDlg.h"

#include "devices/CuriseDlg.h"
#include "devices/DeviceTreeServices.h"
#include "devices/RemoteDlg.h"
#include "devices/SetPresetDlg.h"
#include "res/PtzResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

#include <utility>

namespace {

constexpr COLORREF kKeyColour = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Upper bound of the loops that visit panes by index, so they cover 0 to 99.
constexpr int kPaneCount = 100;

// One row of the compiled-in lower-area table: the control, its images (bitmap index, source
// rectangle index) for the normal, down, over and disabled states, and its first rectangle.
struct TableRow {
    int id;
    // The first number picks a name from kTableBitmaps, the second a rectangle from kTableSources:
    // {5, 1} is PTZcom_over.bmp cut at the second rectangle.
    int images[4][2];
    RECT rect;
};
constexpr int kButtonImages[4][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
constexpr int kComboImages[4][2] = {{4, 1}, {4, 1}, {5, 1}, {4, 1}};
// Rows 0 to 12 are buttons, rows 13 and 14 combos. CreateTableControls pairs them by position with
// its own arrays and with kTableCaptions, so a change of order has to be made in all of them. Rows
// may share a place, as the first and third do at (14, 398), because only one group is shown at a
// time.
const TableRow kTable[15] = {
    {IDC_PTZ_MOVE_TO, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {14, 398, 74, 419}},
    {IDC_PTZ_PRESET_SET, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {96, 398, 156, 419}},
    {IDC_PTZ_TOUR, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {14, 398, 74, 419}},
    {IDC_PTZ_CRUISE_SET, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {96, 398, 156, 419}},
    {IDC_PTZ_LIGHT_ON, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {4, 377, 74, 398}},
    {IDC_PTZ_LIGHT_OFF, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {86, 377, 156, 398}},
    {IDC_PTZ_AUX1_ON, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {4, 408, 74, 429}},
    {IDC_PTZ_AUX1_OFF, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {86, 408, 156, 429}},
    {IDC_PTZ_AUX2_ON, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {4, 439, 74, 460}},
    {IDC_PTZ_AUX2_OFF, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {86, 439, 156, 460}},
    {IDC_PTZ_AUTO_TOUR, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {14, 429, 74, 450}},
    {IDC_PTZ_LINE_SCAN, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {96, 429, 156, 450}},
    {IDC_PTZ_DESIGN_SCAN, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {14, 460, 74, 481}},
    {IDC_PTZ_PRESET_COMBO, {{4, 1}, {4, 1}, {5, 1}, {4, 1}}, {6, 365, 163, 384}},
    {IDC_PTZ_CRUISE_COMBO, {{4, 1}, {4, 1}, {5, 1}, {4, 1}}, {6, 365, 163, 384}},
};
static_assert(kButtonImages[0][0] == 0 && kComboImages[2][0] == 5);
const wchar_t* const kTableBitmaps[6] = {L"PTZan_normal.bmp",  L"PTZan_down.bmp",    L"PTZan_over.bmp",
                                         L"PTZan_disable.bmp", L"PTZcom_normal.bmp", L"PTZcom_over.bmp"};
// Left, top, right and bottom inside the bitmap: 62 - 2 by 22 - 1 gives 60 x 21 for a button, 163
// - 6 by 22 - 3 gives 157 x 19 for a combo, the sizes LayoutButtons uses.
constexpr RECT kTableSources[2] = {{2, 1, 62, 22}, {6, 3, 163, 22}};
constexpr const wchar_t* kTableCaptions[13] = {L"Move to",    L"Set",      L"Start",     L"Set",  L"OpenLight",
                                               L"CloseLight", L"AUX1",     L"CloseAUX1", L"AUX2", L"CloseAUX2",
                                               L"AutoTour",   L"LineScan", L"DesignScan"};
constexpr DWORD kTableComboStyle = 0x54310242;
constexpr int kComboDropRows = 8;

// An index outside the six names gives null, which CutRowImages passes over. The handle is only
// read from there and is not deleted with the cut images.
HBITMAP PtzSkinBitmap(int index)
{
    return index >= 0 && index < 6 ? FindSkinBitmap(kTableBitmaps[index]) : nullptr;
}

// The four state images of a table row, cut out of the table bitmaps; the caller deletes them.
struct RowImages {
    HBITMAP state[4] = {};
    ~RowImages()
    {
        for (HBITMAP bitmap : state)
            if (bitmap != nullptr)
                DeleteObject(bitmap);
    }
};

// A missing bitmap or device context leaves that state null; Wrap then hands SetBitmaps a null
// pointer for it.
void CutRowImages(const TableRow& row, CDC* dc, RowImages& images)
{
    for (int i = 0; i < 4; ++i) {
        HBITMAP source = PtzSkinBitmap(row.images[i][0]);
        if (source != nullptr && dc != nullptr)
            CutSkinBitmapRect(kTableSources[row.images[i][1]], dc, source, images.state[i]);
    }
}

// Lends a raw handle to a CBitmap for the length of a call. The holder must be detached before it
// goes out of scope, or its destructor would delete the handle and RowImages would delete it a
// second time.
CBitmap* Wrap(CBitmap& holder, HBITMAP bitmap)
{
    if (bitmap == nullptr)
        return nullptr;
    holder.Attach(bitmap);
    return &holder;
}

// Picks the child windows that follow the enabled flag. It tests ranges of ids, so a new control
// follows the flag only if its id lies inside one of them; other children keep their own state.
bool IsPanelControl(int id)
{
    return (id >= IDC_PTZ_UP && id <= IDC_PTZ_AUX2_OFF) || id == IDC_PTZ_PRESET_COMBO || id == IDC_PTZ_CRUISE_COMBO ||
           (id >= IDC_PTZ_GROUP_PRESET && id <= IDC_PTZ_GROUP_AUX);
}

}  // namespace

// ---- the skins ----

std::array<CPTZControlBackBmp::HoldButton, 14> CPTZControlBackBmp::HoldButtons()
{
    // Pairs each repeating button with the command code it sends, which is not its control id.
    // OnInitDialog hands the pairs to SetOwner. The pointers lead to members of this skin and are
    // good for as long as the skin object lives.
    return {{{&up, PTZ_UP},
             {&left, PTZ_LEFT},
             {&down, PTZ_DOWN},
             {&right, PTZ_RIGHT},
             {&leftUp, PTZ_LEFT_UP},
             {&leftDown, PTZ_LEFT_DOWN},
             {&rightDown, PTZ_RIGHT_DOWN},
             {&rightUp, PTZ_RIGHT_UP},
             {&addZoom, PTZ_ZOOM_ADD},
             {&reduceZoom, PTZ_ZOOM_REDUCE},
             {&addFocus, PTZ_FOCUS_ADD},
             {&reduceFocus, PTZ_FOCUS_REDUCE},
             {&addIris, PTZ_IRIS_ADD},
             {&reduceIris, PTZ_IRIS_REDUCE}}};
}

// Builds one skin's controls from the sections of its ini file. The names looked up there differ
// in places from the members they fill: Addaperture makes addIris and Loop makes tourGroup. The
// control ids do not depend on the skin, so one message map serves both sets.
void CPTZControlBackBmp::CreateControls()
{
    const CString ini = IniFilePath();
    const CString buttons = L"MainButtons";
    LoadButton(L"Simulate", buttons, ini, &simulate, IDC_PTZ_SIMULATE);
    LoadPtzButton(L"Sit", buttons, ini, &sit, IDC_PTZ_SIT);
    LoadPtzButton(L"Up", buttons, ini, &up, IDC_PTZ_UP);
    LoadPtzButton(L"Left", buttons, ini, &left, IDC_PTZ_LEFT);
    LoadPtzButton(L"Down", buttons, ini, &down, IDC_PTZ_DOWN);
    LoadPtzButton(L"Right", buttons, ini, &right, IDC_PTZ_RIGHT);
    LoadPtzButton(L"Leftup", buttons, ini, &leftUp, IDC_PTZ_LEFT_UP);
    LoadPtzButton(L"Leftdown", buttons, ini, &leftDown, IDC_PTZ_LEFT_DOWN);
    LoadPtzButton(L"Rightdown", buttons, ini, &rightDown, IDC_PTZ_RIGHT_DOWN);
    LoadPtzButton(L"Rightup", buttons, ini, &rightUp, IDC_PTZ_RIGHT_UP);
    LoadButton(L"Addzoom", buttons, ini, &addZoom, IDC_PTZ_ADD_ZOOM);
    LoadButton(L"Reducezoom", buttons, ini, &reduceZoom, IDC_PTZ_REDUCE_ZOOM);
    LoadButton(L"Addfocus", buttons, ini, &addFocus, IDC_PTZ_ADD_FOCUS);
    LoadButton(L"Reducefocus", buttons, ini, &reduceFocus, IDC_PTZ_REDUCE_FOCUS);
    LoadButton(L"Addaperture", buttons, ini, &addIris, IDC_PTZ_ADD_IRIS);
    LoadButton(L"Reduceaperture", buttons, ini, &reduceIris, IDC_PTZ_REDUCE_IRIS);
    LoadButton(L"Switch", buttons, ini, &switchButton, IDC_PTZ_SWITCH);

    const CString info = L"InfoBox";
    const struct {
        const wchar_t* name;
        CStaticEx* text;
        const wchar_t* caption;
    } captions[] = {{L"PtzName", &title, L"PTZControl"},
                    {L"Step", &speedText, L"Speed"},
                    {L"Zoom", &zoomText, L"Zoom"},
                    {L"Focus", &focusText, L"Focus"},
                    {L"Aperture", &irisText, L"Iris"}};
    for (const auto& caption : captions) {
        LoadStatic(caption.name, info, ini, caption.text);
        if (caption.text->GetSafeHwnd() != nullptr)
            caption.text->SetText(TranslateSkinText(caption.caption));
    }

    // Without its skin file there is no thumb to name: the slider keeps its position unseen
    // rather than asking about an image nobody named.
    if (backgroundUp != nullptr)
        LoadSlider(&speed, L"StepLength", L"Slider", ini, IDC_PTZ_SPEED);
    // Set after the slider is loaded and also when it has no window, because PtzSpeed reads the
    // position from the object and commands need a speed in either case.
    speed.minimum = CPTZControlDlg::kSpeedMin;
    speed.maximum = CPTZControlDlg::kSpeedMax;
    speed.SetPos(CPTZControlDlg::kSpeedDefault);
    if (speed.GetSafeHwnd() != nullptr)
        speed.Invalidate(FALSE);

    const struct {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* caption;
    } groups[] = {{L"Point", &presetGroup, IDC_PTZ_GROUP_PRESET, L"PresetPoint"},
                  {L"Loop", &tourGroup, IDC_PTZ_GROUP_TOUR, L"Auto-Tour"},
                  {L"Other", &auxGroup, IDC_PTZ_GROUP_AUX, L"AUX"}};
    for (const auto& group : groups) {
        LoadButton(group.name, buttons, ini, group.button, group.id);
        group.button->SetCaption(TranslateSkinText(group.caption));
        group.button->textColor = kWhite;
    }
}

// Touches only controls whose visibility differs from the wanted one, so OnPaint can call it each
// time without causing further repaints. IsWindowVisible also takes the parents into account:
// under a hidden panel a request to hide changes nothing, and OnPaint makes the choice again once
// the panel is on view.
void CPTZControlBackBmp::ShowControls(BOOL show)
{
    CWnd* controls[] = {&simulate,    &sit,        &up,        &left,         &down,       &right,    &leftUp,
                        &leftDown,    &rightDown,  &rightUp,   &addZoom,      &reduceZoom, &addFocus, &reduceFocus,
                        &addIris,     &reduceIris, &speedText, &zoomText,     &focusText,  &irisText, &speed,
                        &presetGroup, &tourGroup,  &auxGroup,  &switchButton, &title};
    for (CWnd* control : controls)
        if (control->GetSafeHwnd() != nullptr && (control->IsWindowVisible() != FALSE) != (show != FALSE))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- the panel ----

BEGIN_MESSAGE_MAP(CPTZControlDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_CLOSE()
ON_WM_MOVE()
ON_MESSAGE(WM_SLIDER_MOVED, &CPTZControlDlg::OnSliderMoved)
ON_BN_CLICKED(IDC_PTZ_SIMULATE, &CPTZControlDlg::OnSimulateButton)
ON_BN_CLICKED(IDC_PTZ_SIT, &CPTZControlDlg::OnSitButton)
ON_BN_CLICKED(IDC_PTZ_SWITCH, &CPTZControlDlg::OnSwitchButton)
ON_COMMAND_RANGE(IDC_PTZ_GROUP_PRESET, IDC_PTZ_GROUP_AUX, &CPTZControlDlg::OnGroupCommand)
ON_COMMAND_RANGE(IDC_PTZ_LIGHT_ON, IDC_PTZ_AUX2_OFF, &CPTZControlDlg::OnOutputCommand)
ON_BN_CLICKED(IDC_PTZ_MOVE_TO, &CPTZControlDlg::OnMoveToPreset)
ON_BN_CLICKED(IDC_PTZ_PRESET_SET, &CPTZControlDlg::OnPresetSettings)
ON_BN_CLICKED(IDC_PTZ_TOUR, &CPTZControlDlg::OnTourButton)
ON_BN_CLICKED(IDC_PTZ_CRUISE_SET, &CPTZControlDlg::OnCruiseSettings)
ON_CBN_SELCHANGE(IDC_PTZ_CRUISE_COMBO, &CPTZControlDlg::OnCruiseSelChangeCommand)
END_MESSAGE_MAP()

CPTZControlDlg::CPTZControlDlg()
{
    // The speed is asked for before the skins are read.
    for (CPTZControlBackBmp* skin : {&skinA, &skinB}) {
        skin->speed.minimum = kSpeedMin;
        skin->speed.maximum = kSpeedMax;
        skin->speed.position = kSpeedDefault;
    }
}

CPTZControlDlg::~CPTZControlDlg()
{
    {
        // The cruise documents are held by raw pointer and belong to the panel, so they are
        // deleted here. The tours, whose entries point to cruises, are emptied under the same lock
        // so that no entry outlives them.
        CLockGuard guard(cruiseLock);
        for (auto& [key, document] : cruises)
            delete document;
        cruises.clear();
        tours.clear();
    }
    // The child dialogs go before the panel's own window. cruiseDlg is a second pointer to the
    // dialog cruiseEditor owns, so it is cleared and not deleted.
    presetDlg.reset();
    cruiseDlg = nullptr;
    cruiseEditor.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Deleted after the window is gone, because OnCtlColor hands this brush to Windows for
    // painting the children.
    if (comboBrush != nullptr)
        DeleteObject(comboBrush);
}

CString CPTZControlDlg::Text(const wchar_t* key)
{
    return TranslateSkinText(key);
}

// Prepare has to come first: CDialog::Create runs OnCreate and OnInitDialog before it returns, and
// OnInitDialog already asks the host for the program folder and colours.
BOOL CPTZControlDlg::Create(IPtzHost* panelHost, CWnd* parent)
{
    Prepare(panelHost, parent);
    RegisterPtzResources();
    return CDialog::Create(IDD_PTZ_CONTROL, parent);
}

// Enough for a panel that has no window yet: host and parent are kept so that MakeWindow can
// create it later. Calling it again does no harm to an existing folder, as CreateDirectoryW then
// just fails. The folder name is appended without a separator, so the host's path has to end with
// one.
void CPTZControlDlg::Prepare(IPtzHost* panelHost, CWnd* parent)
{
    host = panelHost;
    parentWindow = parent;
    // The channels' preset lists are kept there whether or not the panel was ever shown.
    if (const CString folder = host != nullptr ? host->ProgramFolder() : CString(); !folder.IsEmpty())
        CreateDirectoryW(folder + L"Ptz", nullptr);
}

// Creates the window on first need and returns true if there is one already. It returns false when
// Prepare has not supplied a parent or when creation fails, and a later call may try again.
bool CPTZControlDlg::MakeWindow()
{
    if (GetSafeHwnd() != nullptr)
        return true;
    if (parentWindow == nullptr || !Create(host, parentWindow))
        return false;
    ShowWindow(SW_HIDE);
    // What the panel kept while it had no window and the made window does not show by itself: it
    // starts as the docked skin with empty lists. The buttons keep their looks, and no tour runs
    // without the window's timers.
    const int mode = std::exchange(skinMode, 0);
    // SetSkinMode ignores a mode equal to skinMode, so the kept mode was first exchanged for 0: a
    // kept 1 now counts as a change and is applied, while a kept 0 needs nothing, as the new
    // window starts that way.
    SetSkinMode(mode);
    FillPresetLists();
    RefreshCruiseCombo();
    return true;
}

// Both helper dialogs are created hidden together with the panel. cruiseDlg is set only when the
// cruise editor got its window, so a null there means that there is no editor to show.
int CPTZControlDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    presetDlg = std::make_unique<CSetPreset>(this);
    if (presetDlg->Create(this))
        presetDlg->ShowWindow(SW_HIDE);
    cruiseEditor = std::make_unique<CCuriseDlg>(this);
    if (cruiseEditor->Create(this)) {
        cruiseEditor->ShowWindow(SW_HIDE);
        cruiseDlg = cruiseEditor.get();
    }
    return 0;
}

BOOL CPTZControlDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CString folder = host != nullptr ? host->ProgramFolder() : CString();
    // Mode 0 shows skin A and mode 1 skin B. Both are loaded with the window, so a later change of
    // mode only swaps which set of controls is visible.
    skinA.LoadSkin(this, L"\\Interface\\Manage_Ptz_config.ini", L"\\Interface", folder, 0);
    skinB.LoadSkin(this, L"\\Interface\\Ptz_config.ini", L"\\Interface", folder, 0);
    skinA.SetMaskRegionWhenShown(*this, kKeyColour);
    // A repeating button without an owner sends nothing, so the buttons of both skins are tied to
    // the panel here.
    for (CPTZControlBackBmp* skin : {&skinA, &skinB})
        for (const auto& hold : skin->HoldButtons())
            hold.button->SetOwner(this, hold.code);
    // The shared lower controls have to exist before SetTourCaption and ShowButtonGroup below can
    // label and show them.
    CreateTableControls();
    skinB.ShowControls(FALSE);
    // The combos' list colour: one brush for the panel's life.
    COLORREF listColour = RGB(65, 65, 65);
    if (host != nullptr)
        host->ReadMainWindowColour(L"PTZControlComboxListBK", listColour);
    comboBrush = CreateSolidBrush(listColour);
    SetTourCaption(false);
    ShowButtonGroup();
    return TRUE;
}

// Creates the lower area's controls from kTable, the buttons first and then the combos. For each
// row the state images are cut, lent to SetBitmaps and taken back; they live for one pass of the
// loop, as RowImages deletes them at its end.
void CPTZControlDlg::CreateTableControls()
{
    CClientDC dc(this);
    CxSkinButton* buttons[13] = {&moveTo,  &presetSet, &tourButton, &cruiseSet, &lightOn,  &lightOff,  &aux1On,
                                 &aux1Off, &aux2On,    &aux2Off,    &autoTour,  &lineScan, &designScan};
    for (int row = 0; row < 13; ++row) {
        const TableRow& entry = kTable[row];
        buttons[row]->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, entry.rect, this, static_cast<UINT>(entry.id));
        RowImages images;
        CutRowImages(entry, &dc, images);
        CBitmap normal, down, over, disabled;
        buttons[row]->SetBitmaps(Wrap(normal, images.state[0]), Wrap(down, images.state[1]),
                                 Wrap(over, images.state[2]), Wrap(disabled, images.state[3]));
        // Takes the handles back before the holders are destroyed, so that each is deleted once,
        // by images.
        for (CBitmap* held : {&normal, &down, &over, &disabled})
            held->Detach();
        buttons[row]->SetCaption(Text(kTableCaptions[row]));
        buttons[row]->textColor = kWhite;
    }
    CSkinCbx* combos[2] = {&presetCombo, &cruiseCombo};
    for (int i = 0; i < 2; ++i) {
        const TableRow& entry = kTable[13 + i];
        RowImages images;
        CutRowImages(entry, &dc, images);
        CBitmap normal, down, over, disabled;
        combos[i]->SetBitmaps(Wrap(normal, images.state[0]), Wrap(down, images.state[1]), Wrap(over, images.state[2]),
                              Wrap(disabled, images.state[3]));
        for (CBitmap* held : {&normal, &down, &over, &disabled})
            held->Detach();
        RECT rect = entry.rect;
        combos[i]->Create(kTableComboStyle, rect, this, static_cast<UINT>(entry.id));
        // Room for whole rows: a list of a few presets or cruises drops at its own length.
        rect.bottom += kComboDropRows * combos[i]->GetItemHeight(0) + 2;
        // The window height of a drop-down combo includes its list. With rows of 16 pixels, for
        // example, the bottom edge moves from 384 by 8 * 16 + 2 = 130 to 514.
        combos[i]->MoveWindow(&rect, FALSE);
    }
}

// Swaps the visible skin and gives the window that skin's outline. The current mode and values
// other than 0 and 1 are ignored. The mode is remembered even without a window, which lets
// MakeWindow apply it later.
void CPTZControlDlg::SetSkinMode(int mode)
{
    if (mode == skinMode || (mode != 0 && mode != 1))
        return;
    skinMode = mode;
    CPTZControlBackBmp& skin = mode == 1 ? skinB : skinA;
    CRgn shape;
    // SetWindowRgn takes over the region, so the handle is detached and must not be deleted here.
    // Without a window the CRgn keeps it and frees it on return.
    if (skin.CreateMaskRegion(kKeyColour, shape) && GetSafeHwnd() != nullptr)
        SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
    skin.ShowControls(TRUE);
    (mode == 1 ? skinA : skinB).ShowControls(FALSE);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CPTZControlDlg::OnPaint()
{
    // The visible set of controls is chosen again before drawing, because a choice made while the
    // panel was hidden may not have reached the child windows.
    CPaintDC dc(this);
    CPTZControlBackBmp& shown = skinMode == 1 ? skinB : skinA;
    shown.ShowControls(TRUE);
    (skinMode == 1 ? skinA : skinB).ShowControls(FALSE);
    shown.DrawBackground(&dc);
}

BOOL CPTZControlDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased; DrawBackground in OnPaint paints it, and erasing first
    // would flicker.
    return TRUE;
}

void CPTZControlDlg::LayoutButtons()
{
    // a is the left edge and b the top of the main button row. In mode 0 the second column starts
    // at 14 + 82 = 96, as in kTable; the other skin's frame needs everything moved by 7 and 14
    // pixels.
    const int a = skinMode == 0 ? 14 : 21;
    const int b = skinMode == 0 ? 398 : 412;
    const auto place = [](CWnd& control, int x, int y, int width, int height) {
        if (control.GetSafeHwnd() != nullptr)
            control.MoveWindow(x, y, width, height);
    };
    place(moveTo, a, b, 60, 21);
    place(tourButton, a, b, 60, 21);
    place(presetSet, a + 82, b, 60, 21);
    place(cruiseSet, a + 82, b, 60, 21);
    CxSkinButton* on[3] = {&lightOn, &aux1On, &aux2On};
    CxSkinButton* off[3] = {&lightOff, &aux1Off, &aux2Off};
    for (int i = 0; i < 3; ++i) {
        // The rows lie 31 pixels apart, starting 21 above the main row: with b = 398 their tops
        // are 377, 408 and 439.
        const int y = b + 31 * i - 21;
        place(*on[i], a, y, 60, 21);
        place(*off[i], a + 82, y, 60, 21);
    }
    // Both combos take the same place, since their groups are never shown together: in mode 0 it
    // is 14 - 8 = 6 and 398 - 33 = 365.
    place(presetCombo, a - 8, b - 33, 157, 19);
    place(cruiseCombo, a - 8, b - 33, 157, 19);
    place(autoTour, a, b + 31, 60, 21);
    place(lineScan, a + 82, b + 31, 60, 21);
    place(designScan, a, b + 62, 60, 21);
    ShowButtonGroup();
}

// Hides the whole lower area first and then shows the chosen group, because the groups overlap on
// the same part of the panel. A control that is listed for no group stays hidden.
void CPTZControlDlg::ShowButtonGroup()
{
    CWnd* lower[] = {&moveTo, &presetSet, &tourButton,  &cruiseSet,   &lightOn,  &lightOff, &aux1On,    &aux1Off,
                     &aux2On, &aux2Off,   &presetCombo, &cruiseCombo, &autoTour, &lineScan, &designScan};
    for (CWnd* control : lower)
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(SW_HIDE);
    for (CPTZControlBackBmp* skin : {&skinA, &skinB}) {
        CxSkinButton* groups[3] = {&skin->presetGroup, &skin->tourGroup, &skin->auxGroup};
        for (int i = 0; i < 3; ++i) {
            // The mark and colour are set in both skins, so the group buttons are already right
            // when the skin changes.
            groups[i]->checked = i == group ? 1 : 0;
            groups[i]->textColor = i == group ? kGroupTextColor : kWhite;
            if (groups[i]->GetSafeHwnd() != nullptr)
                groups[i]->Invalidate(FALSE);
        }
    }
    // Group 0 is presets, 1 tours and 2 the light and auxiliary outputs, the numbers OnGroupButton
    // derives from the button ids.
    std::vector<CWnd*> shown;
    if (group == 0)
        shown = {&moveTo, &presetSet, &presetCombo};
    else if (group == 1)
        shown = {&tourButton, &cruiseSet, &cruiseCombo};
    else
        shown = {&lightOn, &lightOff, &aux1On, &aux1Off, &aux2On, &aux2Off};
    for (CWnd* control : shown)
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(SW_SHOW);
}

// The group number is the distance from IDC_PTZ_GROUP_PRESET, so the group ids must stay
// consecutive in the order preset, tour, aux: the id one above the first chooses group 1. Pressing
// the chosen group again changes nothing.
void CPTZControlDlg::OnGroupButton(UINT id)
{
    const int chosen = static_cast<int>(id) - IDC_PTZ_GROUP_PRESET;
    if (chosen < 0 || chosen > 2 || chosen == group)
        return;
    group = chosen;
    ShowButtonGroup();
}

void CPTZControlDlg::OnGroupCommand(UINT id)
{
    OnGroupButton(id);
}

// Brings the two skins' sliders to the same speed when one of them reports a move. A value outside
// 0 to 65535 is refused with 0; others are clamped to the slider's range, so in a range of 1 to 8
// a 12 becomes 8.
LRESULT CPTZControlDlg::OnSliderMoved(WPARAM, LPARAM lParam)
{
    if (lParam > 0xFFFF || lParam < 0)
        return 0;
    int value = static_cast<int>(lParam & 0xFFFF);
    value = std::clamp(value, skinA.speed.minimum, skinA.speed.maximum);
    // A slider under the mouse is left to its own dragging, and one already at the value is not
    // painted again.
    for (CSkinSlider* slider : {&skinA.speed, &skinB.speed})
        if (slider->position != value && !slider->pressed) {
            slider->SetPos(value);
            if (slider->GetSafeHwnd() != nullptr)
                slider->Invalidate(FALSE);
        }
    return 1;
}

// Skin A's slider answers for both, as OnSliderMoved keeps them level. The constructor gave it a
// position, so this works before there is a window.
int CPTZControlDlg::PtzSpeed()
{
    return skinA.speed.position;
}

// ---- the selected pane ----

BOOL CPTZControlDlg::IsWindowStreamActive(int windowId)
{
    // A window counts as active when a playing stream with a device id is found for it; a stream
    // without an id does not count.
    LogicStreamInfo stream{};
    return host != nullptr && FindPlayingStream(*host, windowId, stream) && !FieldText(stream.deviceId).empty();
}

BOOL CPTZControlDlg::IsSelectedWindowStreamActive()
{
    if (host == nullptr || host->GetSelectedWindow() == -1)
        return FALSE;
    // The host numbers panes by index, while streams are looked up by window id, so the selected
    // index is translated first.
    return IsWindowStreamActive(host->GetWindowHandle(host->GetSelectedWindow()));
}

// Asks only whether streams are listed for the pane, playing or not, where
// IsSelectedWindowStreamActive wants one that plays. OnDeviceStateChanged tells a lost device from
// an empty pane by the difference between the two.
BOOL CPTZControlDlg::SelectedPaneHasStream()
{
    if (host == nullptr)
        return FALSE;
    const int pane = host->GetSelectedWindow();
    if (pane == -1)
        return FALSE;
    std::vector<LogicStreamInfo> streams;
    return host->GetWindowStreams(host->GetWindowHandle(pane), streams) && !streams.empty();
}

// Finds the device and channel that commands go to. The outputs are written only on success, so a
// caller must not use them after FALSE.
BOOL CPTZControlDlg::GetSelectedChannel(std::string& deviceId, int& channel)
{
    if (host == nullptr || host->GetSelectedWindow() == -1)
        return FALSE;
    LogicStreamInfo stream{};
    if (!FindPlayingStream(*host, host->GetWindowHandle(host->GetSelectedWindow()), stream))
        return FALSE;
    const std::string_view id = FieldText(stream.deviceId);
    // An id that fills the whole field has no terminator and is refused like an empty one, as is a
    // negative channel.
    if (id.empty() || id.size() >= sizeof stream.deviceId || stream.channel < 0)
        return FALSE;
    deviceId.assign(id);
    channel = stream.channel;
    return TRUE;
}

// Gives the key under which tours, cruises and currentKey refer to a channel, or -1 when the
// selected pane plays none. Callers test the sign before treating it as a channel.
int CPTZControlDlg::ChannelKeyOfSelectedPane()
{
    std::string deviceId;
    int channel = 0;
    if (!GetSelectedChannel(deviceId, channel))
        return -1;
    return MakeChannelKey(deviceId, channel);
}

// The negative results tell the reasons apart: -11 no host, -22 no current pane, -10 a pane
// without streams and -1 streams of which none gives a usable channel.
int CPTZControlDlg::GetSelectedChannelKey()
{
    if (host == nullptr)
        return -11;
    if (host->GetCurrentWindow() == -1)
        return -22;
    if (!SelectedPaneHasStream())
        return -10;
    return ChannelKeyOfSelectedPane();
}

// ---- commands ----

void CPTZControlDlg::SendPtzMove(int value, int code)
{
    if (host == nullptr)
        return;
    // Code 11 is no camera movement: value is then an on/off switch for a pane mode in the host,
    // and nothing is posted to the device. For the other codes value is the speed.
    if (code == 11) {
        // The on-picture mode of the selected pane; the grid then steers by itself.
        const int pane = host->GetSelectedWindow();
        if (pane == -1 || !SelectedPaneHasStream())
            return;
        host->SetPtzSimulateMode(pane, value != 0);
        // Switching on also sets the mode's speed to the slider's upper limit, not to its present
        // position.
        if (value == 1)
            host->SetPtzSimulateSpeed(skinA.speed.maximum);
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return;
    }
    // The channel is looked up at each send, so a held button follows the selection; with no
    // playing channel the command is dropped without a message.
    std::string deviceId;
    int channel = 0;
    if (GetSelectedChannel(deviceId, channel))
        host->PostLogicCommand(MakePtzMoveRecord(deviceId, channel, code, value));
}

// Zoom, focus and iris share this path; code says which, direction whether to add or reduce. As
// with a move, nothing is posted unless the selected pane plays a channel.
void CPTZControlDlg::SendLensCommand(int code, int direction, int speed)
{
    std::string deviceId;
    int channel = 0;
    if (host != nullptr && GetSelectedChannel(deviceId, channel))
        host->PostLogicCommand(MakePtzLensRecord(deviceId, channel, code, direction, speed));
}

void CPTZControlDlg::SendPtzPosition(int x, int y, int zoom)
{
    std::string deviceId;
    int channel = 0;
    if (host != nullptr && GetSelectedChannel(deviceId, channel))
        host->PostLogicCommand(MakePtzPositionRecord(deviceId, channel, x, y, zoom));
}

void CPTZControlDlg::SendSwitchOutput(UINT id)
{
    std::string deviceId;
    int channel = 0;
    if (host == nullptr || !GetSelectedChannel(deviceId, channel))
        return;
    const int index = static_cast<int>(id) - IDC_PTZ_LIGHT_ON;
    if (index < 0 || index > 5)
        return;
    // The six ids are taken as on/off pairs counted from IDC_PTZ_LIGHT_ON: light, first and second
    // auxiliary output. Index 4 gives on, OUTPUT_AUX and aux 2; index 1 gives off, OUTPUT_LIGHT
    // and aux 0. Reordering the ids would switch the wrong output.
    const bool on = index % 2 == 0;
    const int kind = index < 2 ? OUTPUT_LIGHT : OUTPUT_AUX;
    const int aux = index < 2 ? 0 : index < 4 ? 1 : 2;
    host->PostLogicCommand(MakeSwitchOutputRecord(deviceId, channel, on, kind, aux));
}

void CPTZControlDlg::OnOutputCommand(UINT id)
{
    SendSwitchOutput(id);
}

// The button is named by a pointer to member, so one call marks the same button in both skins and
// the hidden one is up to date when it is shown.
void CPTZControlDlg::SetModeLooks(CxSkinButton CPTZControlBackBmp::*button, int on)
{
    for (CPTZControlBackBmp* skin : {&skinA, &skinB}) {
        CxSkinButton& look = skin->*button;
        look.checked = on ? 1 : 0;
        if (look.GetSafeHwnd() != nullptr)
            look.Invalidate(FALSE);
    }
}

// Flips the panel's simulate flag and button and then tells the host. The pane's position mode is
// ended first, in the host as well as in the panel's own flag and looks.
void CPTZControlDlg::ToggleSimulateMode()
{
    if (host == nullptr)
        return;
    const int pane = host->GetCurrentWindow();
    if (pane == -1)
        return;
    // The two modes of a pane are never on together.
    if (host->IsPtzPositionMode(pane)) {
        position = 0;
        host->SetPtzPositionMode(pane, false);
        SetModeLooks(&CPTZControlBackBmp::sit, 0);
    }
    simulate = simulate ? 0 : 1;
    SetModeLooks(&CPTZControlBackBmp::simulate, simulate);
    // With code 11 this sets the pane's mode in the host; it is the step that makes the flag take
    // effect.
    SendPtzMove(simulate, 11);
}

// The counterpart of ToggleSimulateMode: here the simulate mode is ended first, and
// SetSelectedPanePositionMode passes the new state to the host.
void CPTZControlDlg::TogglePositionMode()
{
    if (host == nullptr)
        return;
    const int pane = host->GetCurrentWindow();
    if (pane == -1)
        return;
    if (host->IsPtzSimulateMode(pane)) {
        simulate = 0;
        host->SetPtzSimulateMode(pane, false);
        SetModeLooks(&CPTZControlBackBmp::simulate, 0);
    }
    position = position ? 0 : 1;
    SetModeLooks(&CPTZControlBackBmp::sit, position);
    SetSelectedPanePositionMode(position);
}

// Reaches the host only when the current pane exists and the selected one has streams; the panel's
// own flag and looks are the caller's business.
void CPTZControlDlg::SetSelectedPanePositionMode(int on)
{
    if (host == nullptr)
        return;
    const int pane = host->GetCurrentWindow();
    if (pane != -1 && SelectedPaneHasStream())
        host->SetPtzPositionMode(pane, on != 0);
}

void CPTZControlDlg::OnSimulateButton()
{
    ToggleSimulateMode();
}

void CPTZControlDlg::OnSitButton()
{
    TogglePositionMode();
}

void CPTZControlDlg::OnSwitchButton()
{
    // Hiding tells the bottom tool bar that the panel no longer holds the task.
    SendMessage(WM_CLOSE);
}

// The base class is not called, so the window and its controls survive for the next show. Hiding
// raises OnShowWindow, which informs the tool bar.
void CPTZControlDlg::OnClose()
{
    ShowWindow(SW_HIDE);
}

void CPTZControlDlg::OnMove(int, int)
{
    Invalidate(FALSE);
}

// On hiding, the bottom tool bar is told which panel lets go by its address in the first
// parameter. The message is sent and not posted, so the bar has dealt with it before the hiding
// goes on.
void CPTZControlDlg::OnShowWindow(BOOL show, UINT status)
{
    if (!show && host != nullptr)
        if (CWnd* bar = host->BottomToolBar(); bar != nullptr && bar->GetSafeHwnd() != nullptr)
            bar->SendMessage(WM_TASK_RELEASE_PTZ, reinterpret_cast<WPARAM>(this), 0);
    CDialog::OnShowWindow(show, status);
}

void CPTZControlDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // Floating in the full-screen layout, the panel's body drags it.
    if (host != nullptr && host->IsMainFrameFullScreen()) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // Pretending that the caption was pressed makes Windows run its own move loop. That
        // message carries screen coordinates, hence the conversion above.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CDialog::OnLButtonDown(flags, point);
}

// The text and background colours are read from the host at each request, whereas the list brush
// is the one made in OnInitDialog.
HBRUSH CPTZControlDlg::OnCtlColor(CDC* dc, CWnd* window, UINT controlType)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, window, controlType);
    if (host == nullptr || dc == nullptr)
        return brush;
    COLORREF colour = 0;
    if (host->ReadMainWindowColour(L"PTZControlComboxBK", colour))
        dc->SetBkColor(colour);
    if (host->ReadMainWindowColour(L"PTZControlComboxTextColor", colour))
        dc->SetTextColor(colour);
    // The brush remains the panel's: Windows does not delete what this handler returns, so
    // creating one per request would use up handles.
    return comboBrush != nullptr ? comboBrush : brush;
}

// Carries the enabled flag to the child windows. The handlers below only set the flag;
// PreTranslateMessage calls this for each message it sees, which is when the controls catch up.
// Windows already in the right state are skipped to keep that cheap.
void CPTZControlDlg::ApplyEnabledFlag()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (!IsPanelControl(id))
            continue;
        if ((child->IsWindowEnabled() != FALSE) != (enabled != 0))
            child->EnableWindow(enabled != 0);
    }
}

BOOL CPTZControlDlg::PreTranslateMessage(MSG* msg)
{
    if (host != nullptr)
        host->HideRightToolBar();
    ApplyEnabledFlag();
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // Escape leaves the full-screen view only from the docked skin, but it is swallowed in
        // both modes, since CDialog would take it as Cancel.
        if (skinMode == 0 && host != nullptr)
            host->LeaveMonitorFullScreen();
        return TRUE;
    }
    // Swallowed too, because CDialog would treat Enter as the default button and could close the
    // panel.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// ---- following the main view ----

void CPTZControlDlg::SetTourCaption(bool stop)
{
    tourButton.SetCaption(Text(stop ? L"Stop" : L"Start"));
    // Remembers which caption is on the button, so that ShowsNoChannel need not compare translated
    // texts.
    tourCaptionStarts = !stop;
    if (tourButton.GetSafeHwnd() != nullptr)
        tourButton.Invalidate(FALSE);
}

// A channel is on tour when tours holds its key. The button's look, tourRunning and the caption
// all follow from that one test, made under cruiseLock; a running tour shows Stop.
void CPTZControlDlg::ShowTourStateOfKey(int key)
{
    CLockGuard guard(cruiseLock);
    const bool runs = tours.count(key) != 0;
    tourButton.checked = runs ? 1 : 0;
    tourRunning = runs ? 1 : 0;
    SetTourCaption(runs);
}

// Clears only what the panel itself keeps and shows. The modes in the host and the tours go on:
// callers end those with SwitchPaneModesOff and StopTour, and change the caption with
// SetTourCaption.
void CPTZControlDlg::ClearButtonLooks()
{
    simulate = 0;
    tourRunning = 0;
    position = 0;
    SetModeLooks(&CPTZControlBackBmp::simulate, 0);
    SetModeLooks(&CPTZControlBackBmp::sit, 0);
    tourButton.checked = 0;
    if (tourButton.GetSafeHwnd() != nullptr)
        tourButton.Invalidate(FALSE);
}

void CPTZControlDlg::RedrawModeButtons()
{
    for (CPTZControlBackBmp* skin : {&skinA, &skinB})
        for (CWnd* button :
             {static_cast<CWnd*>(&skin->up), static_cast<CWnd*>(&skin->simulate), static_cast<CWnd*>(&skin->sit)})
            if (button->GetSafeHwnd() != nullptr)
                button->Invalidate(FALSE);
    if (tourButton.GetSafeHwnd() != nullptr)
        tourButton.Invalidate(FALSE);
}

void CPTZControlDlg::HidePresetDialog()
{
    if (presetDlg != nullptr && presetDlg->GetSafeHwnd() != nullptr && presetDlg->IsWindowVisible())
        presetDlg->ShowWindow(SW_HIDE);
}

void CPTZControlDlg::ClearPresetRows()
{
    CLockGuard guard(presetLock);
    if (presetDlg != nullptr)
        presetDlg->ClearRows();
}

// A negative pane stands for the current one, and nothing happens if there is none. Only the
// host's modes change; the panel's flags and looks are left to the caller. Each mode is asked for
// first, so the host is not told to end one that is off.
void CPTZControlDlg::SwitchPaneModesOff(int pane)
{
    if (host == nullptr)
        return;
    if (pane < 0)
        pane = host->GetCurrentWindow();
    if (pane < 0)
        return;
    if (host->IsPtzSimulateMode(pane))
        host->SetPtzSimulateMode(pane, false);
    if (host->IsPtzPositionMode(pane))
        host->SetPtzPositionMode(pane, false);
}

void CPTZControlDlg::ClearWindowPtzModes()
{
    OnSelectedWindowChanged(1);
    for (int pane = 0; pane < kPaneCount; ++pane)
        SwitchPaneModesOff(pane);
}

// Takes the pane's modes from the host into the panel, enables it and reads the channel's presets
// and cruises. The host is used without a test, so the caller must have checked it.
void CPTZControlDlg::RefreshForWindow(int pane, int key)
{
    enabled = 1;
    simulate = host->IsPtzSimulateMode(pane) ? 1 : 0;
    SetModeLooks(&CPTZControlBackBmp::simulate, simulate);
    position = host->IsPtzPositionMode(pane) ? 1 : 0;
    SetModeLooks(&CPTZControlBackBmp::sit, position);
    ShowTourStateOfKey(key);
    RedrawModeButtons();
    currentKey = key;
    LoadPresetFile();
    LoadCruiseFile();
}

// Returns an empty text without a window, which ChooseAgain takes as nothing to restore.
CString CPTZControlDlg::ChosenText(CSkinCbx& combo)
{
    CString text;
    if (combo.GetSafeHwnd() != nullptr)
        combo.GetWindowText(text);
    return text;
}

// A choice the refilled list no longer holds is not made up; nor does it replace the running
// cruise the list shows.
void CPTZControlDlg::ChooseAgain(CSkinCbx& combo, const CString& text)
{
    if (text.IsEmpty() || combo.GetSafeHwnd() == nullptr || combo.GetCurSel() != -1)
        return;
    // Whole texts are compared, so a choice of Gate 1 does not end up on Gate 10.
    const int row = combo.FindStringExact(-1, text);
    if (row >= 0)
        combo.SetCurSel(row);
}

// Brings the panel in line with the selected pane. A playing channel is adopted with its modes,
// tour and lists. If streams are listed but none plays, the pane's modes are also ended in the
// host; in both cases without a playing channel the panel is disabled and its looks cleared.
void CPTZControlDlg::RefreshForSelectedWindow()
{
    if (host == nullptr || host->GetSelectedWindow() == -1)
        return;
    if (SelectedPaneHasStream() && IsSelectedWindowStreamActive()) {
        const int pane = host->GetSelectedWindow();
        enabled = 1;
        simulate = host->IsPtzSimulateMode(pane) ? 1 : 0;
        SetModeLooks(&CPTZControlBackBmp::simulate, simulate);
        position = host->IsPtzPositionMode(pane) ? 1 : 0;
        SetModeLooks(&CPTZControlBackBmp::sit, position);
        const int key = ChannelKeyOfSelectedPane();
        ShowTourStateOfKey(key);
        RedrawModeButtons();
        // The lists are read again, but the preset and cruise the operator chose for this channel
        // stay chosen (a full-screen round trip comes here without a change of channel).
        const bool sameChannel = key == currentKey;
        // Read before the lists are filled again, since refilling may drop the selection. For
        // another channel the texts stay empty and nothing is restored.
        const CString preset = sameChannel ? ChosenText(presetCombo) : CString();
        const CString cruise = sameChannel ? ChosenText(cruiseCombo) : CString();
        currentKey = key;
        LoadPresetFile();
        // Held until the return, so the cruises cannot change between the test, the refill and the
        // restored choice.
        CLockGuard guard(cruiseLock);
        // A channel already in cruises only has its list filled again; the file is read for one
        // that is not there yet.
        if (cruises.count(key) == 0)
            LoadCruiseFile();
        else
            RefreshCruiseCombo();
        ChooseAgain(presetCombo, preset);
        ChooseAgain(cruiseCombo, cruise);
        return;
    }
    if (SelectedPaneHasStream())
        SwitchPaneModesOff(host->GetSelectedWindow());
    enabled = 0;
    ClearButtonLooks();
    SetTourCaption(false);
    RedrawModeButtons();
}

// True only when everything ResetForNoChannel would set is already so, the key included. A state
// added to that reset has to be tested here as well, or the early return there would leave it
// unset.
bool CPTZControlDlg::ShowsNoChannel(int key)
{
    if (enabled != 0 || simulate != 0 || position != 0 || tourRunning != 0 || tourButton.checked != 0 ||
        key != currentKey)
        return false;
    for (CPTZControlBackBmp* skin : {&skinA, &skinB})
        if (skin->simulate.checked != 0 || skin->sit.checked != 0)
            return false;
    for (CSkinCbx* combo : {&presetCombo, &cruiseCombo})
        if (combo->GetSafeHwnd() != nullptr && combo->GetCurSel() != -1)
            return false;
    return tourCaptionStarts;
}

void CPTZControlDlg::ResetForNoChannel()
{
    // Every device event of the site comes here while no pane shows a channel: repainting the
    // panel for each would keep a large site busy long after its devices came on line.
    const int key = ChannelKeyOfSelectedPane();
    if (ShowsNoChannel(key))
        return;
    ClearButtonLooks();
    SetTourCaption(false);
    tourRunning = 0;
    if (presetCombo.GetSafeHwnd() != nullptr)
        presetCombo.SetCurSel(-1);
    if (cruiseCombo.GetSafeHwnd() != nullptr)
        cruiseCombo.SetCurSel(-1);
    enabled = 0;
    // Compared before currentKey is replaced below: the preset rows are cleared only when the
    // panel leaves another key behind.
    if (key != currentKey)
        ClearPresetRows();
    currentKey = key;
    RedrawModeButtons();
}

// Moves the panel to the channel of the newly selected pane. trackingLock keeps this and
// OnDeviceStateChanged from interleaving, as both compare and replace currentKey. With stopOldTour
// equal to 1 the tour of the channel being left ends; otherwise it runs on.
void CPTZControlDlg::OnSelectedWindowChanged(int stopOldTour)
{
    if (host == nullptr)
        return;
    CLockGuard tracking(trackingLock);
    const int key = ChannelKeyOfSelectedPane();
    const int pane = host->GetCurrentWindow();
    // The preset list belongs to the channel it was opened for: a video opened or closed in
    // another pane leaves it open.
    if (key != currentKey)
        HidePresetDialog();
    // One missing condition is enough to treat the pane as showing no channel, even when its
    // streams are still listed.
    if (key < 0 || pane == -1 || !SelectedPaneHasStream() || !IsSelectedWindowStreamActive()) {
        HidePresetDialog();
        ResetForNoChannel();
        return;
    }
    simulate = host->IsPtzSimulateMode(pane) ? 1 : 0;
    SetModeLooks(&CPTZControlBackBmp::simulate, simulate);
    position = host->IsPtzPositionMode(pane) ? 1 : 0;
    SetModeLooks(&CPTZControlBackBmp::sit, position);
    ShowTourStateOfKey(key);
    enabled = 1;
    RedrawModeButtons();
    // Lists are read only for a change of channel; selecting the same one again just refreshes the
    // looks above.
    if (key != currentKey) {
        ClearPresetRows();
        LoadPresetFile();
        // currentKey still names the channel being left at this point, which is why it is replaced
        // only further down.
        if (stopOldTour == 1)
            StopTour(currentKey);
        // A hidden panel that already showed a channel refreshes its cruises when it shows.
        if (!(currentKey >= 0 && !IsWindowVisible())) {
            CLockGuard guard(cruiseLock);
            // Cruises already in memory are listed again, and the one a running tour uses is then
            // selected; otherwise they are read from the file.
            if (cruises.count(key) != 0) {
                RefreshCruiseCombo();
                if (const auto tour = tours.find(key); tour != tours.end() && tour->second.cruise != nullptr) {
                    CString prefix;
                    // The spaces close the number: SelectString matches beginnings, and the prefix
                    // of cruise 1 must not find an item that starts with 12.
                    prefix.Format(L"%d  ", tour->second.cruise->id);
                    cruiseCombo.SelectString(-1, prefix);
                }
            } else {
                LoadCruiseFile();
            }
        }
        currentKey = key;
        // A tour stopped above showed the old channel's state: show the new one's.
        ShowTourStateOfKey(key);
    }
}

// Sorts a device event into four cases: the shown channel still plays and nothing is done; the
// pane plays a channel the panel does not yet show and is adopted; its streams are listed but none
// plays, so the tour ends and the panel is disabled; or there is no channel and the panel is
// reset.
void CPTZControlDlg::OnDeviceStateChanged()
{
    if (host == nullptr)
        return;
    CLockGuard tracking(trackingLock);
    const int key = ChannelKeyOfSelectedPane();
    const int pane = host->GetCurrentWindow();
    // A state event of another device, or one that leaves this channel as it was (the device state
    // list asks every open video's device each minute), keeps what the operator chose: the open
    // preset list, the chosen preset and the cruise editor's selection.
    if (pane != -1 && key >= 0 && key == currentKey && enabled != 0 && SelectedPaneHasStream() &&
        IsSelectedWindowStreamActive())
        return;
    HidePresetDialog();
    // A pane whose streams are listed but none plays lost its device.
    if (pane != -1 && SelectedPaneHasStream()) {
        if (key >= 0 && IsSelectedWindowStreamActive()) {
            RefreshForWindow(pane, key);
            currentKey = key;
            return;
        }
        if (!IsSelectedWindowStreamActive()) {
            ClearButtonLooks();
            SetTourCaption(false);
            tourRunning = 0;
            enabled = 0;
            ClearPresetRows();
            StopTour(currentKey);
            // -2 differs from the -1 of a pane without a channel, so the next comparison finds a
            // change. A channel with key 7 goes from 7 to -2, and when its device returns, 7 is
            // not equal to -2 and the lists are read again.
            currentKey = -2;
            RedrawModeButtons();
            return;
        }
    }
    ResetForNoChannel();
}

// Acts only when the closed window is the selected pane's. It needs the host to list the window's
// streams still, since the channel and its tour are found through them; called later, it would
// only hide the preset dialog.
void CPTZControlDlg::OnWindowClosed(int windowId)
{
    if (host == nullptr || host->GetCurrentWindow() == -1 || host->GetSelectedWindow() == -1)
        return;
    const int selected = host->GetSelectedWindow();
    if (windowId != host->GetWindowHandle(selected))
        return;
    HidePresetDialog();
    std::vector<LogicStreamInfo> streams;
    if (!host->GetWindowStreams(windowId, streams) || streams.empty())
        return;
    for (CPTZControlBackBmp* skin : {&skinA, &skinB})
        skin->left.StopRepeating();
    SwitchPaneModesOff(-1);
    {
        CLockGuard guard(cruiseLock);
        const int key = ChannelKeyOfSelectedPane();
        if (tours.count(key) != 0) {
            // Another pane with the same window id keeps the tour running, and only this panel's
            // display of it is reset. Without one the tour ends.
            bool shownElsewhere = false;
            for (int pane = 0; pane < kPaneCount && !shownElsewhere; ++pane)
                if (pane != host->GetCurrentWindow() && host->GetWindowHandle(pane) != 0 &&
                    host->GetWindowHandle(pane) == windowId)
                    shownElsewhere = true;
            if (shownElsewhere) {
                SetTourCaption(false);
                tourRunning = 0;
            } else {
                StopTour(key);
            }
        }
    }
    ClearButtonLooks();
    enabled = 0;
    RedrawModeButtons();
}

// Ends the modes of each pane that shares the selected pane's window id, then the channel's tour.
// Like OnWindowClosed it has to run while the streams are still listed.
void CPTZControlDlg::OnSelectedWindowClosed()
{
    if (host == nullptr || host->GetCurrentWindow() == -1 || !SelectedPaneHasStream())
        return;
    const int windowId = host->GetWindowHandle(host->GetSelectedWindow());
    if (IsSelectedWindowStreamActive())
        for (int pane = 0; pane < kPaneCount; ++pane)
            if (host->GetWindowHandle(pane) == windowId)
                SwitchPaneModesOff(pane);
    {
        CLockGuard guard(cruiseLock);
        const int key = ChannelKeyOfSelectedPane();
        if (tours.count(key) != 0)
            StopTour(key);
    }
    ClearButtonLooks();
    enabled = 0;
    RedrawModeButtons();
}

// Ends pane modes and tours for the whole view. The looks are reset only on a visible panel, but
// modes and tours are ended in either case, because they do not depend on the panel being shown.
void CPTZControlDlg::OnAllWindowsClosed()
{
    if (host == nullptr)
        return;
    if (IsWindowVisible()) {
        ClearButtonLooks();
        SetTourCaption(false);
        enabled = 0;
        RedrawModeButtons();
        HidePresetDialog();
    }
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const int windowId = host->GetWindowHandle(pane);
        LogicStreamInfo stream{};
        if (windowId == 0 || !FindPlayingStream(*host, windowId, stream) || FieldText(stream.deviceId).empty())
            continue;
        SwitchPaneModesOff(pane);
        CLockGuard guard(cruiseLock);
        KillTour(MakeChannelKey(FieldText(stream.deviceId), stream.channel));
    }
    // Tours of channels no pane plays any more end too, their timers with them.
    CLockGuard guard(cruiseLock);
    // Takes the first entry anew in each round, as an iterator would not survive its removal. The
    // loop ends only if KillTour removes the entry it is given.
    while (!tours.empty())
        KillTour(tours.begin()->first);
    tourRunning = 0;
}

void CPTZControlDlg::OnChannelClosed(const char* deviceId, int channel)
{
    if (deviceId == nullptr || host == nullptr)
        return;
    // The same key the tour was stored under, made from the closed channel itself and not from the
    // selected pane, which may show something else by now.
    const int key = MakeChannelKey(deviceId, channel);
    {
        CLockGuard guard(cruiseLock);
        if (tours.count(key) != 0)
            StopTour(key);
    }
    // The panes that showed the channel lose their modes; a pane now showing something else keeps its own.
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const int windowId = host->GetWindowHandle(pane);
        if (windowId == 0)
            continue;
        // A pane with no playing stream falls through and loses its modes, as does one still on
        // this channel. If channel 2 closes, a pane playing channel 3 of the same device is
        // skipped.
        LogicStreamInfo stream{};
        if (FindPlayingStream(*host, windowId, stream) &&
            !(FieldText(stream.deviceId) == deviceId && stream.channel == channel))
            continue;
        if (host->IsPtzSimulateMode(pane) || host->IsPtzPositionMode(pane))
            SwitchPaneModesOff(pane);
    }
}
