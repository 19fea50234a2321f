// Buttons, statics and edits driven through the automation library.

#include "ControlsTestSupport.h"

#include "win/Dialogs.h"

using namespace controltest;
using namespace vela::automation;

namespace {

// Drives buttons, statics and edits with posted mouse input, typed keys and direct messages, then
// checks what the parent was told and what the control itself reports. A test creates its controls
// under fixed ids, acts on them, pumps the queue so that posted input is handled, and reads back
// the notification codes for an id with CommandsOf. That record builds up over a test, so Clear
// comes before a step that must be judged on its own. The dialog test records through a global
// list instead, because its commands go to a dialog procedure and not to the fixture's parent.
class ButtonCtrlTest : public ControlsTest {};

TEST_F(ButtonCtrlTest, OwnerDrawnButtonIsDrawnPressedWhileHeldAndClicksOnRelease)
{
    std::vector<UINT> states;
    testsupport::Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM l) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(dis->CtlType, ODT_BUTTON);
        EXPECT_EQ(dis->CtlID, 10u);
        states.push_back(dis->itemState);
        // The fill follows the selected bit, so the handler draws a held button differently from a
        // released one.
        FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        return LRESULT{TRUE};
    };
    HWND button = Create(WC_BUTTON, L"Owner", BS_OWNERDRAW, 10, 10, 80, 24, 10);
    ASSERT_TRUE(button);
    // Drops whatever was drawn during creation, so the check for a non-empty list below proves
    // that the press itself caused a redraw.
    states.clear();

    const POINT centre = Session::CentreOf(button);
    vela::ui::PostMouseInput(WM_MOUSEMOVE, centre);
    // Press and release are posted separately, with a pump between, so the held state can be
    // examined before the click completes.
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, centre);
    ui.Pump();
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back() & ODS_SELECTED);
    // The press also moves the focus to the button, and the same draw request has to carry both
    // bits.
    EXPECT_TRUE(states.back() & ODS_FOCUS);
    EXPECT_TRUE(CommandsOf(10).empty()) << "no click before the button is released";

    vela::ui::PostMouseInput(WM_LBUTTONUP, centre);
    ui.Pump();
    // The last recorded state counts: the release must trigger another draw without the selected
    // bit, or back() would still show the pressed one.
    EXPECT_FALSE(states.back() & ODS_SELECTED);
    EXPECT_EQ(CommandsOf(10), std::vector<WORD>{BN_CLICKED});

    EnableWindow(button, FALSE);
    ui.Pump();
    EXPECT_TRUE(states.back() & ODS_DISABLED);
    // The BN_CLICKED from the first half is still recorded under id 10; without this the emptiness
    // check below would fail.
    Clear();
    PressButton(ui, button);
    EXPECT_TRUE(CommandsOf(10).empty()) << "a disabled button does not click";
}

TEST_F(ButtonCtrlTest, AButtonInsideAGroupBoxTakesTheClick)
{
    // Templates put the group box before the controls inside it, so it lies above them.
    HWND group = Create(WC_BUTTON, L"Group", BS_GROUPBOX, 5, 5, 200, 100, 20);
    // The button spans (20,30) to (100,54), wholly inside the box at (5,5) to (205,105). A press
    // at its centre, (60,42), therefore hits both windows, and the box on top has to let it
    // through.
    HWND button = Create(WC_BUTTON, L"Inside", BS_PUSHBUTTON, 20, 30, 80, 24, 21);
    ASSERT_TRUE(group && button);
    ASSERT_EQ(GetWindow(parent, GW_CHILD), group) << "the group box is first in z-order";
    PressButton(ui, button);
    EXPECT_EQ(CommandsOf(21), std::vector<WORD>{BN_CLICKED});
    EXPECT_TRUE(CommandsOf(20).empty());
}

TEST_F(ButtonCtrlTest, ReleasingOutsideThePressedButtonDoesNotClick)
{
    HWND button = Create(WC_BUTTON, L"OK", BS_PUSHBUTTON, 10, 10, 80, 24, 11);
    const POINT centre = Session::CentreOf(button);
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, centre);
    // The button is 80 wide, so its edge is 40 from the centre and a point 200 to the right is
    // well outside. The move comes before the release, as it would with a real drag.
    vela::ui::PostMouseInput(WM_MOUSEMOVE, POINT{centre.x + 200, centre.y});
    vela::ui::PostMouseInput(WM_LBUTTONUP, POINT{centre.x + 200, centre.y});
    ui.Pump();
    EXPECT_TRUE(CommandsOf(11).empty());
    // A missing click is not enough: the button must also stop looking pushed.
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

// The desktop may give a press's release to someone else (another program's grab, a window gone
// between the two): the button that took the mouse for the press must not keep it, and with it
// the next click the person makes on another window.
TEST_F(ButtonCtrlTest, APressWhoseReleaseNeverCameDoesNotTakeTheNextClickOnAnotherButton)
{
    HWND held = Create(WC_BUTTON, L"Held", BS_PUSHBUTTON, 10, 10, 80, 24, 12);
    HWND other = Create(WC_BUTTON, L"Other", BS_PUSHBUTTON, 120, 10, 80, 24, 13);
    ASSERT_TRUE(held && other);
    vela::ui::PostMouseInput(WM_LBUTTONDOWN, Session::CentreOf(held));
    ui.Pump();
    // This is the precondition of the test: the press has been handled and the button holds the
    // mouse, with no release to end it.
    ASSERT_EQ(GetCapture(), held);

    ui.Click(other);
    ui.Pump();
    EXPECT_EQ(CommandsOf(13), std::vector<WORD>{BN_CLICKED});
    EXPECT_TRUE(CommandsOf(12).empty()) << "the held button was let go away from it";
    // Neither button may keep the capture: the first lost its press, and the second finished a
    // whole click.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageW(held, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ButtonCtrlTest, CheckBoxesAndAutoRadiosFollowClicksWithinTheirGroup)
{
    HWND check = Create(WC_BUTTON, L"Check", BS_AUTOCHECKBOX, 10, 10, 120, 20, 20);
    HWND tri = Create(WC_BUTTON, L"Three", BS_AUTO3STATE, 10, 40, 120, 20, 21);
    // WS_GROUP starts a new group, so A and B form one group and the last radio, which has the
    // style too, starts another.
    HWND a = Create(WC_BUTTON, L"A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 120, 20, 22);
    HWND b = Create(WC_BUTTON, L"B", BS_AUTORADIOBUTTON, 10, 100, 120, 20, 23);
    HWND other = Create(WC_BUTTON, L"Other group", BS_AUTORADIOBUTTON | WS_GROUP, 10, 130, 120, 20, 24);

    EXPECT_TRUE(SetCheck(ui, check, BST_CHECKED));
    EXPECT_EQ(CommandsOf(20), std::vector<WORD>{BN_CLICKED});
    EXPECT_TRUE(SetCheck(ui, check, BST_UNCHECKED));

    PressButton(ui, tri);
    // A three-state box goes from unchecked to checked to indeterminate and back, so two presses
    // reach the third state and one more wraps round to unchecked.
    PressButton(ui, tri);
    EXPECT_EQ(CheckState(tri), BST_INDETERMINATE);
    PressButton(ui, tri);
    EXPECT_EQ(CheckState(tri), BST_UNCHECKED);

    // The other group is chosen first, so that the later presses on A and B would clear it if
    // groups were not kept apart.
    PressButton(ui, other);
    PressButton(ui, a);
    EXPECT_EQ(CheckState(a), BST_CHECKED);
    PressButton(ui, b);
    EXPECT_EQ(CheckState(a), BST_UNCHECKED);
    EXPECT_EQ(CheckState(b), BST_CHECKED);
    EXPECT_EQ(CheckState(other), BST_CHECKED) << "another group keeps its choice";
}

TEST_F(ButtonCtrlTest, DoubleClickOnRadioReportsDoubleClicked)
{
    HWND radio = Create(WC_BUTTON, L"R", BS_RADIOBUTTON, 10, 10, 120, 20, 30);
    ui.DoubleClick(radio);
    ui.Pump();
    const auto codes = CommandsOf(30);
    // Searches the codes instead of comparing the whole list, since the first click of the pair
    // may report BN_CLICKED as well.
    EXPECT_NE(std::find(codes.begin(), codes.end(), BN_DOUBLECLICKED), codes.end());
    EXPECT_EQ(CheckState(radio), BST_UNCHECKED) << "a plain radio button leaves checking to its owner";
}

TEST_F(ButtonCtrlTest, StaticWithNotifyReportsClicksAndAsksItsParentForColours)
{
    int colourRequests = 0;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // For this message wParam is the device context the static is about to draw with, and the
    // returned brush paints its background.
    testsupport::Handlers()[WM_CTLCOLORSTATIC] = [&](HWND, WPARAM w, LPARAM) {
        ++colourRequests;
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
        return reinterpret_cast<LRESULT>(red);
    };
    HWND label = Create(WC_STATIC, L"", SS_NOTIFY, 10, 10, 60, 20, 40);
    ui.Pump();
    // The number of repaints is not fixed, so the test asks for at least one request.
    EXPECT_GT(colourRequests, 0);
    ui.Click(label);
    ui.Pump();
    EXPECT_EQ(CommandsOf(40), std::vector<WORD>{STN_CLICKED});

    // Reading from a display context checks the pixels as they appear on screen; CentreOf gives
    // the matching screen coordinates.
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    const POINT at = Session::CentreOf(label);
    EXPECT_EQ(GetPixel(screen, at.x, at.y), RGB(255, 0, 0)) << "the parent's brush fills the static";
    DeleteDC(screen);
    DeleteObject(red);
}

TEST_F(ButtonCtrlTest, EditTakesTypingWithinItsLimitAndStyles)
{
    // One edit to create and type into. A limit of 0 means that no EM_LIMITTEXT is sent; with 5,
    // "hello world" stops at "hello". The typed text replaces the initial "start", which is why
    // the read-only case expects "start" to remain.
    struct Case {
        DWORD style;
        int limit;
        const wchar_t* typed;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {ES_AUTOHSCROLL, 0, L"hello world", L"hello world"},
        {ES_AUTOHSCROLL, 0, L"plans/C.vplan", L"plans/C.vplan"},
        {ES_AUTOHSCROLL, 5, L"hello world", L"hello"},
        {ES_NUMBER, 0, L"a1b2c3", L"123"},
        {ES_UPPERCASE, 0, L"abc", L"ABC"},
        {ES_READONLY, 0, L"abc", L"start"},
    };
    int id = 100;
    for (const auto& c : cases) {
        // Ids run from 101 upwards, so CommandsOf(id) sees the codes of this edit and not those of
        // an earlier case.
        HWND edit = Create(WC_EDIT, L"start", c.style | WS_BORDER, 10, 10, 200, 22, ++id);
        if (c.limit)
            SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
        Clear();
        SetEditText(ui, edit, c.typed);
        EXPECT_EQ(ReadText(edit), c.expected) << "style " << c.style;
        // A read-only edit takes no typing, so no EN_CHANGE is expected from it.
        if (!(c.style & ES_READONLY)) {
            const auto codes = CommandsOf(id);
            EXPECT_NE(std::find(codes.begin(), codes.end(), EN_CHANGE), codes.end());
        }
        // The next edit is created at the same place, so this one has to go first or the two would
        // overlap.
        DestroyWindow(edit);
    }
}

TEST_F(ButtonCtrlTest, EditCutAndPasteMoveTextThroughTheProgramClipboard)
{
    HWND from = Create(WC_EDIT, L"copy me", WS_BORDER, 10, 10, 200, 22, 50);
    HWND to = Create(WC_EDIT, L"", WS_BORDER, 10, 40, 200, 22, 51);
    HWND secret = Create(WC_EDIT, L"password", WS_BORDER | ES_PASSWORD, 10, 70, 200, 22, 52);
    // Characters 0 to 4 are "copy", so the cut leaves " me" with its leading space.
    SendMessageW(from, EM_SETSEL, 0, 4);
    SendMessageW(from, WM_CUT, 0, 0);
    EXPECT_EQ(ReadText(from), L" me");
    ui.Click(to);
    ui.Pump();
    ui.Chord({VK_CONTROL}, 'V');
    ui.Pump();
    EXPECT_EQ(ReadText(to), L"copy");

    SendMessageW(secret, EM_SETSEL, 0, -1);
    SendMessageW(secret, WM_COPY, 0, 0);
    // Selects the whole target, so that a paste would replace "copy" with the password if the copy
    // above had gone through.
    SendMessageW(to, EM_SETSEL, 0, -1);
    SendMessageW(to, WM_PASTE, 0, 0);
    EXPECT_EQ(ReadText(to), L"copy") << "a password is never copied out";
}

// A dialog procedure is a plain function and cannot capture a test's locals, so the ids are kept
// at namespace scope and cleared by the test.
std::vector<WORD> g_dialogCommands;

INT_PTR RecordingDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    // Records the control id from the low word and drops the notification code, so a focus or
    // change notice from the edit would appear here as 70.
    if (message == WM_COMMAND)
        g_dialogCommands.push_back(LOWORD(wParam));
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(ButtonCtrlTest, EnterInADialogsEditPressesTheDefaultButtonEvenPastTheDialogManager)
{
    DialogTemplate t;
    t.caption = L"Edit in a dialog";
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 200;
    t.cy = 80;
    t.items.push_back(DialogItemTemplate{L"Edit", 70, L"", 10, 10, 120, 22, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0});
    t.items.push_back(DialogItemTemplate{L"Button", IDOK, L"OK", 10, 40, 80, 24, WS_VISIBLE | BS_DEFPUSHBUTTON, 0});
    g_dialogCommands.clear();
    HWND dialog = CreateDialogIndirectParamW(nullptr, &t, parent, &RecordingDialogProc, 0);
    ASSERT_TRUE(dialog);
    HWND edit = GetDlgItem(dialog, 70);
    SetFocus(edit);
    // Creating the dialog and focusing the edit can send commands of their own; they are dropped
    // so that the exact comparison below sees the key alone.
    g_dialogCommands.clear();
    // A loop without IsDialogMessage hands the key straight to the edit.
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_dialogCommands, std::vector<WORD>{IDOK});

    g_dialogCommands.clear();
    // This edit is a direct child of the fixture's parent, so there is no dialog with a default
    // button to press.
    HWND loose = Create(WC_EDIT, L"", WS_BORDER, 10, 10, 100, 22, 71);
    SendMessageW(loose, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(g_dialogCommands.empty());
    EXPECT_TRUE(CommandsOf(IDOK).empty()) << "an edit outside a dialog sends nothing";
    DestroyWindow(dialog);
}

TEST_F(ButtonCtrlTest, MultiLineEditKeepsLinesAndReportsThem)
{
    HWND edit = Create(WC_EDIT, L"", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER, 10, 10, 200, 60, 60);
    ui.Click(edit);
    ui.Pump();
    ui.Type(L"one");
    ui.PressKey(VK_RETURN);
    ui.Type(L"two");
    ui.Pump();
    EXPECT_EQ(ReadText(edit), L"one\r\ntwo");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
    // In "one\r\ntwo" the break takes positions 3 and 4, so the second line, index 1, starts at
    // character 5.
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 5);
    // EM_LINELENGTH takes a character index, not a line number: 5 lies in "two", whose length is
    // 3.
    EXPECT_EQ(SendMessageW(edit, EM_LINELENGTH, 5, 0), 3);
    ui.PressKey(VK_BACK);
    ui.PressKey(VK_BACK);
    ui.PressKey(VK_BACK);
    // The first three backspaces remove "two"; this fourth one must take \r and \n together, or a
    // stray \r would remain after "one".
    ui.PressKey(VK_BACK);
    ui.Pump();
    EXPECT_EQ(ReadText(edit), L"one") << "one backspace removes the whole line break";
}

} // namespace
