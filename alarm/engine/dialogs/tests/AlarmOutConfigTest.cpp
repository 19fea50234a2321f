/*
 * Tests the editor of a relation's output targets (messages, speech, TV wall, CDS servers) through
 * the relation editor that owns it. Open puts one relation into the engine, loads it into the
 * relation editor and clicks the output cell of its row; the tests then work the controls as a
 * user would. OK in the output editor is checked against the relation editor's working copy, and
 * the save button against the engine's own list. UseSite has to come before Open, because the wall
 * and server choices come from the site. One test at the end takes the separate output list window
 * on its own.
 */
#include "alarm/engine/dialogs/AlarmOutConfig.h"

#include "AlarmDialogFixture.h"
#include "alarm/engine/dialogs/AlarmOutDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLServer.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

// Columns of the relation list, counted from 0: the TV wall switch, and the button that opens the
// output editor.
constexpr int kColTvWall = 4;
constexpr int kColOutput = 8;

tagRelateSend Send(const char* ip, int port, const char* telephone)
{
    tagRelateSend send;
    CopyFixedText(send.ip, ip);
    send.port = port;
    CopyFixedText(send.telephone, telephone);
    return send;
}

tagRelateTts Speech(const char* ip, int port, int language)
{
    tagRelateTts tts;
    CopyFixedText(tts.ip, ip);
    tts.port = port;
    tts.language = language;
    return tts;
}

// Holds the relation editor as a member, and the output editor lives inside it. Closing and
// opening the output editor again therefore reuses the same object, with whatever marks it still
// carries.
class AlarmOutConfigTest : public AlarmDialogFixture {
protected:
    void UseSite(int extraCds = 0)
    {
        // The count is captured by value because the library keeps the function after UseSite has
        // returned.
        library.fill = [extraCds](CFLOrganization* root) { FillOutputSite(root, extraCds); };
        // Server 11 alone is marked on-line, before the rebuild; 12 stays off-line, which the CDS
        // tab shows as a greyed box.
        library.online["11"] = 1;
        cache.Rebuild();
    }
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper only, and
    // the test body goes on after the call.
    void Open(const tagAlarmRelate& relation)
    {
        engine.LockConfig();
        // Replaces the engine's whole list, under its lock, so the relation is always row 0 of the
        // relation editor.
        engine.RelatesLocked() = {relation};
        engine.UnlockConfig();
        ASSERT_TRUE(relate.Create(nullptr, &host));
        relate.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        relate.OpenEditor();
        // The engine must turn and the messages must be pumped before the list is counted.
        RunEngine();
        ui.Pump();
        ASSERT_EQ(relate.list.GetItemCount(), 1);
        // Sends the message that the list control gives for a click on a button cell, here row 0,
        // column 8.
        relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, kColOutput), 0);
        ui.Pump();
        ASSERT_TRUE(Editor().IsWindowVisible());
    }
    // Id 5 is the key Working looks up, and device 100 is the recorder "Gate" of the alarm site.
    static tagAlarmRelate Relation()
    {
        tagAlarmRelate relation;
        relation.id = 5;
        CopyFixedText(relation.devid, "100");
        relation.chlindex = 1;
        relation.devtype = 3;
        relation.alarmtype = 3;
        return relation;
    }
    CAlarmOutConfig& Editor() { return relate.outputEditor; }
    HWND Item(int id) { return ui.Control(Editor().GetSafeHwnd(), id); }
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    void ChooseTab(int tab)
    {
        ASSERT_TRUE(SelectTab(ui, Item(IDC_OUTCFG_TABS), tab));
        ui.Pump();
    }
    // Reads a column from the cells' stored values, from the top row down; the cell text is UTF-8
    // and is converted for comparison.
    std::vector<std::wstring> Column(CProcessListCtrl& list, int column)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            tagRowCellValues values{};
            list.GetRowCellValues(row, &values);
            texts.push_back(Utf8ToWide(FieldText(values.text[column], sizeof values.text[column])));
        }
        return texts;
    }
    void TypeIntoCell(CProcessListCtrl& list, int row, int column, const std::wstring& text)
    {
        ASSERT_TRUE(ClickListCell(ui, list.GetSafeHwnd(), row, column));
        ui.Pump();
        // The click has to open an edit field inside the list. Checking the focus and its parent
        // keeps the text from going into some other control when the cell is not editable.
        HWND edit = ::GetFocus();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(::GetParent(edit), list.GetSafeHwnd());
        SetEditText(ui, edit, text);
        ui.Pump();
    }
    bool RowTvWallChecked()
    {
        tagRowCellValues values{};
        relate.list.GetRowCellValues(0, &values);
        return values.value[kColTvWall] == 1;
    }
    // Looks into the relation editor's working copy, not the engine. A missing relation throws
    // here instead of being added silently.
    const tagAlarmRelate& Working() { return relate.Relates().at(5); }

    CRelateAlarmDlg relate;
};

TEST_F(AlarmOutConfigTest, TargetsLoadIntoTheTabsAndOkHandsBackWhatIsLeftRenumbered)
{
    UseSite();
    tagAlarmRelate relation = Relation();
    relation.sends = {Send("10.1.1.1", 5000, "111"), Send("sms.example", 5001, "+222"), Send("10.1.1.3", 5002, "333#")};
    relation.tts = {Speech("10.2.2.2", 6000, 1)};
    // Server 12 is in the site but off-line; 99 is in no department, so the CDS tab can have no
    // box for it.
    relation.cds = {12, 99};
    // The wall is stored as a number with the first part of the address in the highest byte:
    // 0x0A000003 is 10, 0, 0, 3, the decoder 41. The second value is the window number.
    relation.tvs = {tagRelateTv{0x0A000003, 7, 0}};
    Open(relation);

    EXPECT_EQ(Column(Editor().sendList, 0), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(Column(Editor().sendList, 1), (std::vector<std::wstring>{L"10.1.1.1", L"sms.example", L"10.1.1.3"}));
    EXPECT_EQ(Column(Editor().sendList, 3), (std::vector<std::wstring>{L"111", L"+222", L"333#"}));
    EXPECT_TRUE(Editor().sendList.IsWindowVisible());
    EXPECT_FALSE(Editor().ttsList.IsWindowVisible());

    ChooseTab(OUT_TAB_TVWALL);
    EXPECT_EQ(ComboSelection(Item(IDC_OUTCFG_WALL_COMBO)), L"10.0.0.3");
    EXPECT_EQ(::SendMessage(Item(IDC_OUTCFG_WALL_COMBO), CB_GETCOUNT, 0, 0), 2) << "a decoder without an address";
    EXPECT_EQ(ReadText(Item(IDC_OUTCFG_WINDOW)), L"7") << "the relation's window number is shown";
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_OUTCFG_ADD)));

    ChooseTab(OUT_TAB_CDS);
    ASSERT_NE(Editor().CdsBox(11), nullptr);
    ASSERT_NE(Editor().CdsBox(12), nullptr);
    EXPECT_EQ(Editor().CdsBox(13), nullptr) << "not a CDS server";
    EXPECT_TRUE(Editor().CdsBox(12)->IsWindowVisible());
    EXPECT_EQ(Editor().CdsBox(12)->GetCheck(), BST_CHECKED);
    // An off-line server the relation already has stays ticked but cannot be changed.
    EXPECT_FALSE(Editor().CdsBox(12)->IsWindowEnabled()) << "off-line";
    EXPECT_TRUE(Editor().CdsBox(11)->IsWindowEnabled());
    // The unknown server 99 must not count as a change by itself; only the tick below does.
    EXPECT_FALSE(Editor().IsCdsChanged());
    SetCheck(ui, Editor().CdsBox(11)->GetSafeHwnd(), BST_CHECKED);
    EXPECT_TRUE(Editor().IsCdsChanged());

    ChooseTab(OUT_TAB_MESSAGE);
    // Row 1 is the second target, "sms.example". Once it is gone the third one moves up and its
    // number changes from 3 to 2.
    Editor().sendList.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_OUTCFG_DELETE);
    EXPECT_EQ(Column(Editor().sendList, 0), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(Editor().editMark, 1);
    ChooseTab(OUT_TAB_TVWALL);
    SetEditText(ui, Item(IDC_OUTCFG_WINDOW), L"9");
    // One OK hands back all four tabs, although only the TV wall tab is showing.
    Press(IDC_OUTCFG_OK);

    EXPECT_FALSE(Editor().IsWindowVisible());
    const tagAlarmRelate& merged = Working();
    ASSERT_EQ(merged.sends.size(), 2u);
    EXPECT_EQ(FieldText(merged.sends[1].ip), "10.1.1.3");
    EXPECT_EQ(merged.sends[1].port, 5002);
    ASSERT_EQ(merged.tts.size(), 1u);
    EXPECT_EQ(merged.tts[0].language, 1);
    // 11 comes from the new tick and 12 from the greyed box that was still ticked.
    EXPECT_EQ(merged.cds, (std::vector<std::int32_t>{11, 12})) << "server 99 has no box and is dropped";
    ASSERT_EQ(merged.tvs.size(), 1u);
    EXPECT_EQ(merged.tvs[0].devid, 0x0A000003u);
    EXPECT_EQ(merged.tvs[0].chlindex, 9);
    EXPECT_TRUE(RowTvWallChecked());

    // So far the merge was seen in the working copy; after the save the engine's list must have it
    // too, and both marks must be back at 0 so that leaving would not ask.
    PressButton(ui, ui.Control(relate.GetSafeHwnd(), IDC_RELATE_SAVE));
    ui.Pump();
    AlarmRelateList saved;
    engine.GetRelates(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].sends.size(), 2u);
    // The mask picks out the TV wall bit, so other switches in the field do not matter.
    EXPECT_EQ(saved[0].nparam2 & RELATE_SWITCH_TVWALL, RELATE_SWITCH_TVWALL);
    EXPECT_EQ(Editor().editMark, 0);
    EXPECT_EQ(Editor().loadedMark, 0);
    EXPECT_FALSE(relate.ChangePending());
}

TEST_F(AlarmOutConfigTest, OnlyAChosenWallGivesTheRelationATvWallEntry)
{
    UseSite();
    Open(Relation());
    ChooseTab(OUT_TAB_TVWALL);
    EXPECT_EQ(ComboSelection(Item(IDC_OUTCFG_WALL_COMBO)), L"");
    Press(IDC_OUTCFG_OK);
    EXPECT_TRUE(Working().tvs.empty());
    EXPECT_FALSE(RowTvWallChecked()) << "OK without a wall leaves the switch off";
    EXPECT_FALSE(relate.ChangePending()) << "nothing changed";

    // Opens the editor a second time through the cell, since Open would create the dialog again.
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, kColOutput), 0);
    ui.Pump();
    ChooseTab(OUT_TAB_TVWALL);
    ASSERT_TRUE(ChooseComboItem(ui, Item(IDC_OUTCFG_WALL_COMBO), L"10.0.0.2"));
    SetEditText(ui, Item(IDC_OUTCFG_WINDOW), L"4");
    Press(IDC_OUTCFG_OK);
    ASSERT_EQ(Working().tvs.size(), 1u);
    EXPECT_EQ(Working().tvs[0].devid, 0x0A000002u);
    EXPECT_EQ(Working().tvs[0].chlindex, 4);
    EXPECT_TRUE(RowTvWallChecked());
    EXPECT_TRUE(relate.ChangePending()) << "the merge changed the relation";
}

TEST_F(AlarmOutConfigTest, TargetCellsAreCheckedBeforeAnythingIsHandedBack)
{
    struct Case {
        const char* text;
        bool address;
        bool port;
        bool telephone;
    };
    // Each text goes through all three checks. Digits and dots alone must form a full address with
    // parts up to 255, so "10.0.1" does not pass as a host name, while "80a" does. Host names take
    // letters, digits, dots and inner hyphens, but no underscore. Ports run from 1 to 65535. The
    // last rows test the length: an address of 31 characters is accepted and one of 32 refused,
    // and so is a telephone number of 32 digits.
    const Case cases[] = {
        {"10.0.0.1", true, false, false},
        {"255.255.255.255", true, false, false},
        {"256.1.1.1", false, false, false},
        {"10.0.1", false, false, false},
        {"10..0.1", false, false, false},
        {"sms-gw.site.local", true, false, false},
        {"-gw", false, false, false},
        {"gw_1", false, false, false},
        {"", false, false, false},
        {"1", false, true, true},
        {"65535", false, true, true},
        {"65536", false, false, true},
        {"0", false, false, true},
        {"80a", true, false, false},
        {"+86*123#", false, false, true},
        {"12 34", false, false, false},
        {"a123456789012345678901234567890", true, false, false},
        {"a1234567890123456789012345678901", false, false, false},
        {"12345678901234567890123456789012", false, false, false},
    };
    for (const Case& c : cases) {
        int port = -1;
        EXPECT_EQ(IsOutputAddress(c.text), c.address) << c.text;
        EXPECT_EQ(ParseOutputPort(c.text, port), c.port) << c.text;
        EXPECT_EQ(IsTelephoneNumber(c.text), c.telephone) << c.text;
    }

    UseSite();
    tagAlarmRelate relation = Relation();
    relation.sends = {Send("10.1.1.1", 5000, "111")};
    relation.tts = {Speech("10.2.2.2", 6000, 1)};
    Open(relation);
    // The answer is prepared first, because the box appears during the press on OK.
    ui.AnswerMessageBoxes(IDOK);
    ChooseTab(OUT_TAB_SPEECH);
    Press(IDC_OUTCFG_ADD);
    TypeIntoCell(Editor().ttsList, 1, 1, L"tts.local");
    // 70000 is above 65535. The new target is row 1 counted from 0, which the message names as row
    // 2.
    TypeIntoCell(Editor().ttsList, 1, 2, L"70000");
    // Leaves the speech tab on purpose of the check below: OK itself has to bring back the tab
    // with the wrong row.
    ChooseTab(OUT_TAB_MESSAGE);
    Press(IDC_OUTCFG_OK);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"The port in row 2 must be a number from 1 to 65535!"});
    EXPECT_TRUE(Editor().IsWindowVisible());
    EXPECT_EQ(Editor().CurrentTab(), OUT_TAB_SPEECH) << "the tab of the wrong row is shown";
    EXPECT_EQ(Working().tts.size(), 1u) << "nothing merged";

    // Only the port is typed again; the address entered before the refusal must still be in its
    // cell.
    TypeIntoCell(Editor().ttsList, 1, 2, L"6001");
    Press(IDC_OUTCFG_OK);
    EXPECT_FALSE(Editor().IsWindowVisible());
    ASSERT_EQ(Working().tts.size(), 2u);
    EXPECT_EQ(FieldText(Working().tts[1].ip), "tts.local");
    EXPECT_EQ(Working().tts[1].port, 6001);
    EXPECT_EQ(Working().tts[1].language, 0) << "a new speech target speaks Chinese";
}

TEST_F(AlarmOutConfigTest, AddOnTheWallTabAddsNothingButTheCloseAsks)
{
    UseSite();
    Open(Relation());
    ChooseTab(OUT_TAB_TVWALL);
    // Add and Del are greyed on this tab; the command itself still marks an edit.
    Editor().SendMessage(WM_COMMAND, IDC_OUTCFG_ADD, 0);
    EXPECT_EQ(Editor().sendList.GetItemCount() + Editor().ttsList.GetItemCount(), 0);
    // The mark counts the command, not a change in the lists, so it is set although both are still
    // empty.
    EXPECT_EQ(Editor().editMark, 1);
    Press(IDC_OUTCFG_CANCEL);
    EXPECT_EQ(Editor().editMark, 0) << "Cancel forgets the edit";
    EXPECT_FALSE(relate.ChangePending());

    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, kColOutput), 0);
    ui.Pump();
    ChooseTab(OUT_TAB_CDS);
    // This time the editor stays open without OK or Cancel; the relation editor must still see the
    // tick and ask when it is left.
    SetCheck(ui, Editor().CdsBox(11)->GetSafeHwnd(), BST_CHECKED);
    EXPECT_TRUE(relate.ChangePending()) << "a CDS box ticked and not confirmed";
    ui.AnswerMessageBoxes(IDNO);
    PressButton(ui, ui.Control(relate.GetSafeHwnd(), IDC_RELATE_EXIT));
    ui.Pump();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Do you save the contents?"});
}

TEST_F(AlarmOutConfigTest, ManyCdsServersMakeTheWindowTaller)
{
    struct Case {
        int extra;
        int boxes;
        int lowestTop;
        int height;
    };
    // Two servers of the site plus the extra ones; boxes go in two columns, 30 pixels apart.
    const Case cases[] = {{0, 2, 40, 392}, {10, 12, 190, 392}, {22, 24, 370, 462}};
    for (const Case& c : cases) {
        UseSite(c.extra);
        // The first pass creates the dialogs. Later passes click the cell again while the editor
        // is still shown, so opening has to rebuild the boxes for the new site.
        if (relate.GetSafeHwnd() == nullptr)
            Open(Relation());
        else
            relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, kColOutput), 0);
        ui.Pump();
        int count = 0;
        int lowest = 0;
        // The range of ids tried must stay above the largest count in the table, 24, or surplus
        // boxes would go unnoticed.
        for (int n = 0; n < 40; ++n)
            if (HWND box = ::GetDlgItem(Editor().GetSafeHwnd(), IDC_OUTCFG_FIRST_CDS + n)) {
                ++count;
                RECT rect;
                ::GetWindowRect(box, &rect);
                // Window rectangles are in screen coordinates; converting them makes the check
                // independent of where the window stands.
                POINT top{rect.left, rect.top};
                ::ScreenToClient(Editor().GetSafeHwnd(), &top);
                lowest = std::max(lowest, static_cast<int>(top.y));
                // The second box is the first one of the right-hand column.
                if (n == 1) {
                    EXPECT_EQ(top.x, 230) << c.extra;
                }
            }
        EXPECT_EQ(count, c.boxes) << c.extra;
        EXPECT_EQ(lowest, c.lowestTop) << c.extra;
        CRect window;
        Editor().GetWindowRect(&window);
        EXPECT_EQ(window.Height(), c.height) << c.extra;
        RECT ok;
        ::GetWindowRect(Item(IDC_OUTCFG_OK), &ok);
        POINT okTop{ok.left, ok.top};
        ::ScreenToClient(Editor().GetSafeHwnd(), &okTop);
        // At the usual height of 392 the button's top is 325; at 462 it is 325 + 70 = 395.
        EXPECT_EQ(okTop.y, 325 + c.height - 392) << "the buttons move down with the boxes";
    }
}

// Needs neither a relation nor a site: the window is created alone, and the rows come from its own
// Add button.
TEST_F(AlarmOutConfigTest, TheOutputListAddsRowsAndQuitHidesIt)
{
    CAlarmOutDlg outputs;
    ASSERT_TRUE(outputs.Create(nullptr));
    outputs.ShowWindow(SW_SHOW);
    PressButton(ui, ui.Control(outputs.GetSafeHwnd(), IDC_ALARMOUT_ADD));
    PressButton(ui, ui.Control(outputs.GetSafeHwnd(), IDC_ALARMOUT_ADD));
    ui.Pump();
    ASSERT_EQ(outputs.list.GetItemCount(), 2);
    tagRowCellValues values{};
    outputs.list.GetRowCellValues(1, &values);
    // Row 1 shows "2", as the first column numbers the rows from 1.
    EXPECT_EQ(outputs.list.GetItemText(1, 0), L"2");
    EXPECT_EQ(values.kind[1], kCellEdit);
    EXPECT_EQ(values.kind[3], kCellCombo);
    EXPECT_EQ(values.value[3], 0) << "\"MsgOut\"";
    EXPECT_EQ(values.kind[4], kCellEdit);
    PressButton(ui, ui.Control(outputs.GetSafeHwnd(), IDC_ALARMOUT_QUIT));
    ui.Pump();
    EXPECT_FALSE(outputs.IsWindowVisible());
}

TEST_F(AlarmOutConfigTest, ScreenshotOfTheOutputTabs)
{
    UseSite();
    tagAlarmRelate relation = Relation();
    relation.sends = {Send("10.1.1.1", 5000, "13800000000"), Send("sms.example", 5001, "+8622")};
    relation.tts = {Speech("10.2.2.2", 6000, 1)};
    relation.cds = {11};
    relation.tvs = {tagRelateTv{0x0A000002, 2, 0}};
    Open(relation);
    // The names are indexed by tab number, so their order must follow the order of the tabs.
    const char* names[] = {"output-editor-messages.png", "output-editor-speech.png", "output-editor-tvwall.png",
                           "output-editor-cds.png"};
    // The tabs are walked through even when no pictures are wanted, so a tab that cannot be chosen
    // fails here too.
    for (int tab = 0; tab < 4; ++tab) {
        ChooseTab(tab);
        Screenshot(Editor().GetSafeHwnd(), names[tab]);
    }
    Screenshot(relate.GetSafeHwnd(), "relation-editor-output-column.png");
}

}  // namespace
