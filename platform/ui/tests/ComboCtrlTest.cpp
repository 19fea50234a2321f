// Combo boxes and list boxes driven through the automation library.

#include "ControlsTestSupport.h"

using namespace controltest;
using namespace vela::automation;

namespace {

// The base fixture supplies window creation, the input session and the record of WM_COMMAND codes
// by control id. The tests pump after raw input, then compare that record with the control's own
// state.
class ComboCtrlTest : public ControlsTest {
protected:
    // Without CBS_SORT the items keep the order they are added in, so Alpha is 0, Beta 1, Gamma 2
    // and Delta 3; the tests rely on these indices. For the drop-down styles the height of 200
    // includes the dropped list, while a simple combo takes it as its window height.
    HWND MakeCombo(DWORD style, int id)
    {
        HWND combo = Create(WC_COMBOBOX, L"", style | WS_VSCROLL, 10, 10, 150, 200, id);
        for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma", L"Delta"})
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return combo;
    }
};

TEST_F(ComboCtrlTest, ChoosingFromTheDroppedListSendsTheSelectionNotifications)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, 30);
    RECT window{};
    GetWindowRect(combo, &window);
    EXPECT_LT(window.bottom - window.top, 40) << "the window keeps the height of its field";
    // Whatever was sent during creation must not count in the exact sequence compared below.
    Clear();

    ASSERT_TRUE(ChooseComboItem(ui, combo, L"Gamma"));
    EXPECT_EQ(ComboSelection(combo), L"Gamma");
    EXPECT_EQ(ReadText(combo), L"Gamma");
    // The order matters as well as the set: the choice is accepted, the list closes, and the
    // change is reported last. CBN_SETFOCUS leads because the combo did not have the focus before.
    EXPECT_EQ(CommandsOf(30), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboCtrlTest, ClickingOutsideTheDroppedListCancelsWithoutChangingTheSelection)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, 31);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    ui.Click(combo);
    ui.Pump();
    // Without an open list the click outside would prove nothing.
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    Clear();
    ui.Click(POINT{600, 450});
    ui.Pump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(ComboSelection(combo), L"Beta");
    // No CBN_SELCHANGE may appear, since Beta was selected before and stays selected.
    EXPECT_EQ(CommandsOf(31), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboCtrlTest, ArrowKeysOnAClosedListChangeTheSelection)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, 32);
    // Focus is taken before the record is cleared, so CBN_SETFOCUS is not among the codes
    // compared.
    SetFocus(combo);
    Clear();
    // Nothing is selected at first, so the first press picks Alpha and the second Beta, with one
    // CBN_SELCHANGE for each.
    ui.PressKey(VK_DOWN);
    ui.PressKey(VK_DOWN);
    ui.Pump();
    EXPECT_EQ(ComboSelection(combo), L"Beta");
    EXPECT_EQ(CommandsOf(32), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST_F(ComboCtrlTest, StringMessagesFindInsertAndDeleteItems)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST, 33);
    struct Case {
        UINT message;
        WPARAM start;
        const wchar_t* text;
        LRESULT expected;
    };
    // A start of -1 searches from the top; any other start begins with the item after it, so a
    // start of 2 looks at 3, 0, 1 and then 2. Matching ignores case, and the plain search accepts
    // a prefix while the exact one needs the whole text, which is why "Del" fails. CB_SELECTSTRING
    // stands last because it also selects Beta, which the checks after the loop start from.
    const Case cases[] = {
        {CB_FINDSTRING, static_cast<WPARAM>(-1), L"ga", 2},
        {CB_FINDSTRING, 2, L"ga", 2},           // wraps round to the start
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"delta", 3},
        {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), L"Del", CB_ERR},
        {CB_FINDSTRING, static_cast<WPARAM>(-1), L"zeta", CB_ERR},
        {CB_SELECTSTRING, static_cast<WPARAM>(-1), L"b", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendMessageW(combo, c.message, c.start, reinterpret_cast<LPARAM>(c.text)), c.expected) << c.text;
    EXPECT_EQ(ComboSelection(combo), L"Beta");

    // Inserting at 0 moves Beta from index 1 to 2, and the selected index has to move with it.
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"First")), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "the selection follows its item";
    SendMessageW(combo, CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
    // The return value is the number of items left, 5 - 1 = 4. Item 2 was the selected one, so
    // deleting it leaves no selection.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 2, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Four items remain, so index 10 is out of range.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 10, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 10, 0), CB_ERR);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboCtrlTest, DropDownComboTypesIntoItsEditAndReportsEditChanges)
{
    HWND combo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, 34);
    SendMessageW(combo, CB_LIMITTEXT, 4, 0);
    // CBS_DROPDOWN holds a real edit as its child window, which a CBS_DROPDOWNLIST combo does not
    // have.
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_TRUE(edit);
    Clear();
    SetEditText(ui, edit, L"Typed");
    EXPECT_EQ(ReadText(combo), L"Type");
    const auto codes = CommandsOf(34);
    // The code is searched for rather than compared as a list, because typing can report more than
    // one edit change.
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    // Delta has five letters and must still appear whole: the limit of four holds for typing, not
    // for a choice from the list.
    ASSERT_TRUE(ChooseComboItem(ui, combo, L"Delta"));
    EXPECT_EQ(ReadText(combo), L"Delta");
}

// Opening and closing the list without choosing leaves what was typed, by message or by mouse.
TEST_F(ComboCtrlTest, ClosingTheListWithoutAChoiceKeepsTheTypedText)
{
    HWND combo = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, 35);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_TRUE(edit);
    // Gam is the beginning of Gamma, so a close that completed or picked the matching item would
    // change the text and be noticed.
    SetEditText(ui, edit, L"Gam");
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(ReadText(combo), L"Gam");

    RECT window{};
    GetWindowRect(combo, &window);
    // Six pixels in from the right edge and eight below the top lies on the drop-down button. The
    // first click there opens the list and the next one closes it.
    const POINT arrow{window.right - 6, window.top + 8};
    ui.Click(arrow);
    ui.Pump();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    ui.Click(arrow);
    ui.Pump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(ReadText(combo), L"Gam");
    ui.Click(arrow);
    ui.Pump();
    ui.Click(POINT{600, 450});
    ui.Pump();
    EXPECT_EQ(ReadText(combo), L"Gam");
}

TEST_F(ComboCtrlTest, SimpleComboShowsItsListAndCopiesTheChoiceIntoItsEdit)
{
    HWND combo = MakeCombo(CBS_SIMPLE, 38);
    RECT window{};
    GetWindowRect(combo, &window);
    EXPECT_EQ(window.bottom - window.top, 200) << "a simple combo box keeps its height for the list";
    Clear();
    ASSERT_TRUE(ChooseComboItem(ui, combo, L"Delta"));
    EXPECT_EQ(ReadText(combo), L"Delta");
    const auto codes = CommandsOf(38);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
}

TEST_F(ComboCtrlTest, OwnerDrawnComboAsksItsParentToDrawTheFieldAndItems)
{
    std::vector<std::pair<UINT, UINT>> drawn; // item, state
    // Both handlers must be in place before MakeCombo, because a fixed owner-drawn combo sends
    // WM_MEASUREITEM while it is being created.
    testsupport::Handlers()[WM_MEASUREITEM] = [](HWND, WPARAM, LPARAM l) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 20;
        return LRESULT{TRUE};
    };
    testsupport::Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM l) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
        drawn.emplace_back(dis->itemID, dis->itemState);
        return LRESULT{TRUE};
    };
    // CBS_HASSTRINGS makes the combo keep the item texts even though its parent does the painting.
    HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 35);
    SendMessageW(combo, CB_SETCURSEL, 3, 0);
    ui.Pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().first, 3u);
    EXPECT_TRUE(drawn.back().second & 0x1000) << "the field is drawn with ODS_COMBOBOXEDIT";
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 20);
    drawn.clear();
    ui.Click(combo);
    ui.Pump();
    // The field shows item 3, so item 0 drawn without the field flag can only come from the
    // dropped list.
    const bool listDrawn = std::any_of(drawn.begin(), drawn.end(), [](auto& d) { return d.first == 0 && !(d.second & 0x1000); });
    EXPECT_TRUE(listDrawn);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboCtrlTest, ListBoxClickSelectsAndNotifiesOnlyWithNotifyStyle)
{
    // The two lists differ in LBS_NOTIFY and LBS_SORT, so sloe stays at index 7 in the first,
    // while the second puts apple ahead of pear.
    HWND quiet = Create(WC_LISTBOX, L"", WS_BORDER | WS_VSCROLL, 10, 10, 120, 80, 36);
    HWND loud = Create(WC_LISTBOX, L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 200, 10, 120, 80, 37);
    for (HWND list : {quiet, loud})
        for (const wchar_t* s : {L"pear", L"apple", L"fig", L"kiwi", L"lime", L"plum", L"date", L"sloe"})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    wchar_t first[16]{};
    SendMessageW(loud, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, L"apple");
    Clear();
    ASSERT_TRUE(ChooseListBoxItem(ui, quiet, L"sloe")) << "the list scrolls to an item below its page";
    // Eight items do not fit in 80 pixels, so reaching the last one must move the top index above
    // 0.
    EXPECT_GT(SendMessageW(quiet, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_TRUE(CommandsOf(36).empty());
    ASSERT_TRUE(ChooseListBoxItem(ui, loud, L"kiwi"));
    const auto codes = CommandsOf(37);
    EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_SELCHANGE), codes.end());
    ui.DoubleClick(Session::CentreOf(loud));
    ui.Pump();
    const auto after = CommandsOf(37);
    EXPECT_NE(std::find(after.begin(), after.end(), LBN_DBLCLK), after.end());
}

} // namespace
