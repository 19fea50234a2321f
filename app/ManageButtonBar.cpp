/*
 * Builds the main dialog's skinned buttons from constant tables and then moves, presses, enables
 * and hides them by control id. Create walks kButtons, cuts four pictures per button out of the
 * skin bitmaps and adds the texts of kTexts; the buttons have no size until Layout and LayoutPages
 * place them. The other methods reach a button through Button, which gives null when there is no
 * window, so they can be called before Create and simply do nothing.
 */
#include "ManageButtonBar.h"

#include "InitLanguage.h"
#include "ManageDlg.h"
#include "skin/SkinButton.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "skin/SkinTables.h"

#include <array>

namespace {

// clang-format off
constexpr const wchar_t* kBitmapNames[39] = {
    L"manage_left_up.bmp", L"manage_left_down.bmp", L"manage_right_up.bmp", L"manage_right_down.bmp",
    L"manage_mid_left.bmp", L"manage_mid_right.bmp", L"manage_mid_up.bmp", L"manage_mid_down.bmp",
    L"manage_mid.bmp",
    L"ManageQuit_normal.bmp", L"ManageQuit_down.bmp", L"ManageQuit_over.bmp", L"ManageQuit_disable.bmp",
    L"ManageList_normal.bmp", L"ManageList_down.bmp", L"ManageList_over.bmp", L"ManageList_disable.bmp",
    L"ManageBottom_normal.bmp", L"ManageBottom_down.bmp", L"ManageBottom_over.bmp", L"ManageBottom_disable.bmp",
    L"manage_light_on.bmp", L"manage_light_off.bmp",
    L"Screen_normal.bmp", L"Screen_down.bmp", L"Screen_over.bmp", L"Screen_disable.bmp",
    L"Manageclose_normal.bmp", L"Manageclose_down.bmp", L"Manageclose_over.bmp", L"Manageclose_disable.bmp",
    L"Managelastrelate_normal.bmp", L"Managelastrelate_down.bmp", L"Managelastrelate_over.bmp",
    L"Managelastrelate_disable.bmp",
    L"Multi_normal.bmp", L"Multi_down.bmp", L"Multi_over.bmp", L"Multi_disable.bmp",
};

// Source cell of split picture k in a strip with a 32-pixel pitch. Cell 0 is 21 wide; the others
// start 5 pixels before their pitch line and are 26 wide, so k = 1 gives 27..53 and k = 2 gives
// 59..85.
constexpr RECT SplitCell(int k)
{
    return k == 0 ? RECT{0, 0, 21, 22} : RECT{32 * k - 5, 0, 32 * k + 21, 22};
}

// Cut rectangles, named by index in kButtons. Entry 10 + k is SplitCell(k), so the split cells
// have to stay at 10 to 24.
constexpr RECT kSourceRects[27] = {
    {2, 0, 58, 21},     {58, 0, 114, 21},  {114, 0, 170, 21}, {0, 0, 170, 29},    {0, 1, 120, 39},
    {120, 1, 228, 39},  {228, 1, 336, 39}, {336, 1, 444, 39}, {444, 1, 564, 39},  {0, 0, 23, 27},
    SplitCell(0),       SplitCell(1),      SplitCell(2),      SplitCell(3),       SplitCell(4),
    SplitCell(5),       SplitCell(6),      SplitCell(7),      SplitCell(8),       SplitCell(9),
    SplitCell(10),      SplitCell(11),     SplitCell(12),     SplitCell(13),      SplitCell(14),
    {0, 0, 22, 22},     {0, 0, 66, 67},
};

// A button of four images of one kind (bitmaps first .. first + 3) cut at one rectangle.
constexpr tagSkinButtonDesc Kind(UINT id, int first, int rect)
{
    // Needs the four images to stand together in kBitmapNames in the order normal, down, over,
    // disable: Kind(4981, 9, 0) uses bitmaps 9, 10, 11 and 12, all cut at rectangle 0. The empty
    // last rectangle is the position, filled in later by the layout methods.
    return {id, {first, rect}, {first + 1, rect}, {first + 2, rect}, {first + 3, rect}, {0, 0, 0, 0}};
}
constexpr tagSkinButtonDesc Single(UINT id, int bitmap, int rect)
{
    // One picture serves all four states, so the button looks the same when pressed, hovered or
    // disabled.
    return {id, {bitmap, rect}, {bitmap, rect}, {bitmap, rect}, {bitmap, rect}, {0, 0, 0, 0}};
}

// The position in this table also picks the CxSkinButton in the array and is the index used by
// kTexts. An entry put in the middle would shift the texts of those after it, so a new one belongs
// at the end, as 5007 at index 32 does although its id falls among the split buttons.
constexpr tagSkinButtonDesc kButtons[kManageButtonCount] = {
    Kind(4981, 9, 0),   Kind(4982, 9, 1),   Kind(4983, 9, 2),   Kind(5273, 13, 3),  Kind(5274, 13, 3),
    Kind(5275, 13, 3),  Kind(5276, 13, 3),  Kind(4988, 17, 4),  Kind(4989, 17, 5),  Kind(4990, 17, 6),
    Kind(4991, 17, 7),  Kind(4992, 17, 8),  Single(4993, 21, 9), Single(4994, 22, 9), Kind(4995, 23, 10),
    Kind(4996, 23, 11), Kind(4997, 23, 12), Kind(4998, 23, 13), Kind(4999, 23, 14), Kind(5000, 23, 15),
    Kind(5001, 23, 16), Kind(5002, 23, 17), Kind(5003, 23, 18), Kind(5004, 23, 19), Kind(5005, 23, 20),
    Kind(5006, 23, 21), Kind(5009, 23, 24), Kind(4975, 27, 25), Kind(5277, 13, 3),  Kind(5278, 13, 3),
    Kind(4984, 31, 26), Kind(5685, 35, 25), Kind(5007, 23, 22),
};

// clang-format on

// Captions (drawn in white) and tooltips by table index.
struct ButtonText {
    // Index into kButtons, not a control id: 14 is the button 4995.
    int index;
    // Translation key, or null for a button without a caption.
    const wchar_t* caption;
    const wchar_t* tooltip;
};
// clang-format off
constexpr ButtonText kTexts[] = {
    {3, L"ChannelList", nullptr},   {4, L"PTZControl", nullptr},     {5, L"MonitorProject", nullptr},
    {6, L"Setting", nullptr},       {28, L"UserDefined", nullptr},   {29, L"DevRunning", nullptr},
    {7, L"AlarmConfigS", nullptr},  {8, L"PlaybackS", nullptr},      {9, L"ElectricMapS", nullptr},
    {10, L"DevStateS", nullptr},    {11, L"TvWallS", nullptr},       {14, nullptr, L"FirstScreen"},
    {15, nullptr, L"OneScreen"},    {16, nullptr, L"FourScreen"},    {17, nullptr, L"SixScreen"},
    {18, nullptr, L"EightScreen"},  {19, nullptr, L"NineScreen"},    {20, nullptr, L"TenScreen"},
    {21, nullptr, L"ThirteenScreen"}, {22, nullptr, L"SixteenScreen"}, {23, nullptr, L"TwentyScreen"},
    {24, nullptr, L"TwentyFiveScreen"}, {25, nullptr, L"ThirtySixScreen"}, {32, nullptr, L"SixtyFourScreen"},
    {26, nullptr, L"FullScreen"},   {27, nullptr, L"CloseAllWindow"}, {30, nullptr, L"LastRelate"},
    {31, nullptr, L"a part Multi"},
};
// clang-format on

void CutImage(CDC* dc, int bitmap, int rect, CBitmap& out)
{
    HBITMAP source = FindSkinBitmap(kBitmapNames[bitmap]);
    HBITMAP cut = nullptr;
    // The cut handle stays null if nothing was cut, and the output bitmap is then left empty.
    CutSkinBitmapRect(kSourceRects[rect], dc, source, cut);
    if (cut != nullptr)
        out.Attach(cut);
}

// The page buttons of the right column, below the channel-list button.
constexpr UINT kPageButtons[] = {5274, 5275, 5276, 5277, 5278};

}  // namespace

// Kept out of the header so that it needs only a forward declaration of CxSkinButton.
struct CManageButtonBar::Buttons {
    // Runs parallel to kButtons: element i is made from entry i.
    std::array<CxSkinButton, kManageButtonCount> buttons;
};

CManageButtonBar::CManageButtonBar() = default;
// Defined here because the unique_ptr can delete Buttons only where the struct is complete.
CManageButtonBar::~CManageButtonBar() = default;

void CManageButtonBar::Create(CWnd* dialog)
{
    buttons = std::make_unique<Buttons>();
    // One device context serves all the cuts and is released after the loop.
    CDC* dc = dialog->GetDC();
    for (int i = 0; i < kManageButtonCount; ++i) {
        const tagSkinButtonDesc& entry = kButtons[i];
        CxSkinButton& button = buttons->buttons[i];
        // A button that fails to be made is skipped and keeps no window; Button then reports it as
        // null, and the rest of the bar still works.
        if (!button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, entry.position, dialog, entry.controlId))
            continue;
        CBitmap normal, pressed, hover, disabled;
        CutImage(dc, entry.normal.bitmap, entry.normal.sourceRect, normal);
        CutImage(dc, entry.pressed.bitmap, entry.pressed.sourceRect, pressed);
        CutImage(dc, entry.hover.bitmap, entry.hover.sourceRect, hover);
        CutImage(dc, entry.disabled.bitmap, entry.disabled.sourceRect, disabled);
        button.TakeBitmaps(normal, pressed, hover, disabled);
        for (const ButtonText& text : kTexts) {
            if (text.index != i)
                continue;
            if (text.caption != nullptr) {
                button.textColor = RGB(255, 255, 255);
                // Translated once, at creation; nothing else in the bar sets the caption again.
                button.SetCaption(CInitLanguage::GetInstance()->TranslateText(text.caption));
            }
            if (text.tooltip != nullptr)
                button.SetToolTipText(CInitLanguage::GetInstance()->TranslateText(text.tooltip));
        }
    }
    dialog->ReleaseDC(dc);
}

CWnd* CManageButtonBar::Button(UINT controlId)
{
    if (buttons == nullptr)
        return nullptr;
    // Also gives null for a table button whose window could not be made, so a non-null result has
    // a window.
    for (int i = 0; i < kManageButtonCount; ++i)
        if (kButtons[i].controlId == controlId)
            return buttons->buttons[i].GetSafeHwnd() != nullptr ? &buttons->buttons[i] : nullptr;
    return nullptr;
}

void CManageButtonBar::SetPressed(UINT controlId, bool pressed)
{
    // The cast holds because Button hands out only elements of the CxSkinButton array.
    if (auto* button = static_cast<CxSkinButton*>(Button(controlId))) {
        button->checked = pressed ? 1 : 0;
        button->Invalidate(FALSE);
    }
}

void CManageButtonBar::Enable(UINT controlId, bool enabled)
{
    if (CWnd* button = Button(controlId))
        button->EnableWindow(enabled ? TRUE : FALSE);
}

void CManageButtonBar::Layout(const RECT& gridRect, int w, int h)
{
    const UINT top[] = {IDC_BTN_MINIMIZE, IDC_BTN_MAXIMIZE, IDC_BTN_QUIT};
    // Three buttons of 56 side by side, ending 16 pixels from the right edge: at w = 1024 they
    // start at 840, 896 and 952.
    for (int i = 0; i < 3; ++i)
        if (CWnd* button = Button(top[i]))
            button->MoveWindow(w - 184 + 56 * i, 2, 56, 21);

    const int gridWidth = static_cast<int>(gridRect.right - gridRect.left);
    // 564 is the sum of the five widths below, so the row is centred under the grid: a grid from 0
    // to 800 puts it at 118. A narrower grid lets the row stick out evenly on both sides.
    const int x0 = static_cast<int>(gridRect.left) + (gridWidth - 564) / 2;
    const int offsets[] = {0, 120, 228, 336, 444};
    const int widths[] = {120, 108, 108, 108, 120};
    // Relies on the five bottom buttons having consecutive ids from IDC_BTN_ALARM_CONFIG, in the
    // order of the offsets.
    for (int i = 0; i < 5; ++i)
        if (CWnd* button = Button(IDC_BTN_ALARM_CONFIG + static_cast<UINT>(i)))
            button->MoveWindow(x0 + offsets[i], h - 38, widths[i], 38);

    if (CWnd* button = Button(IDC_SPLIT_FIRST_SCREEN))
        button->MoveWindow(26, h - 73, 21, 22);
    // Twelve consecutive ids at the 32-pixel pitch: the first starts at 58, the last at 410 and
    // ends at 436, just before the further buttons at 442.
    for (int i = 0; i < 12; ++i)
        if (CWnd* button = Button(IDC_SPLIT_1 + static_cast<UINT>(i)))
            button->MoveWindow(58 + 32 * i, h - 73, 26, 22);
    const UINT further[] = {IDC_SPLIT_FULL, IDC_CLOSE_ALL, IDC_BTN_MULTI};
    const int furtherX[] = {442, 474, 506};
    const int furtherW[] = {26, 22, 22};
    for (int i = 0; i < 3; ++i)
        if (CWnd* button = Button(further[i]))
            button->MoveWindow(furtherX[i], h - 73, furtherW[i], 22);
}

void CManageButtonBar::LayoutPages(int w, int h, int page)
{
    const int x = w - 184;
    if (CWnd* button = Button(IDC_PAGE_CHANNELS))
        button->MoveWindow(x, 43, 170, 29);
    int topY = 72;
    // Top of the first lower button, chosen so that the last one always starts at h - 77. With h =
    // 768 and page = 2, buttons 0 and 1 stand at 72 and 101, and buttons 2, 3 and 4 at 633, 662
    // and 691; the space between is left free.
    int bottomY = h - 77 - 29 * (5 - page - 1);
    for (int i = 0; i < 5; ++i) {
        CWnd* button = Button(kPageButtons[i]);
        if (i < page) {
            if (button != nullptr)
                button->MoveWindow(x, topY, 170, 29);
            // Advanced even when the button is missing, so the others keep their places.
            topY += 29;
        } else {
            if (button != nullptr)
                button->MoveWindow(x, bottomY, 170, 29);
            bottomY += 29;
        }
    }
}

void CManageButtonBar::HighlightSplit(int count)
{
    // Sets all twelve, which releases the previous choice; a count that is not in kLayoutCounts
    // leaves none pressed. Entry i of that table has to belong to the id IDC_SPLIT_1 + i.
    for (int i = 0; i < 12; ++i)
        SetPressed(IDC_SPLIT_1 + static_cast<UINT>(i), kLayoutCounts[i] == count);
}

void CManageButtonBar::ShowBottomButtons(bool show)
{
    const UINT ids[] = {4988, 4989, 4990, 4991, 4992, 4975, 4984, 5685, 4993, 4994};
    for (UINT id : ids)
        if (CWnd* button = Button(id))
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // Walks the whole id range; an id in it without a table entry comes back null and is passed
    // over.
    for (UINT id = IDC_SPLIT_FIRST_SCREEN; id <= IDC_SPLIT_FULL; ++id)
        if (CWnd* button = Button(id))
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
