/*
 * Drives the relation editor as a user or the alarm centre would and compares two copies of the
 * relations: the dialog's working copy and the list the engine holds. Relations are put into the
 * engine first, because the editor loads them when it opens. Adding, ticking and deleting touch
 * the working copy, and the engine sees the result once the editor saves. The ids of relations are
 * reserved in a shared table as soon as a relation is made, so some cases look at that table too.
 */
#include "alarm/engine/dialogs/RelateAlarmDlg.h"

#include <algorithm>

#include "AlarmDialogFixture.h"
#include "alarm/engine/AlarmConfigPrompt.h"
#include "corvex/LogicCodes.h"
#include "corvex/iDmsAlarmKinds.h"
#include "devices/DeviceTreeDlg.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

// The channel name is the marker "stored", so a row that shows this text took its name from the
// relation itself and not from the device.
tagAlarmRelate Relate(int id, const char* source, int object, int kind, int type, std::int32_t switches = 0)
{
    tagAlarmRelate relate;
    relate.id = id;
    CopyFixedText(relate.devid, source);
    relate.chlindex = object;
    relate.devtype = kind;
    relate.alarmtype = type;
    relate.nparam2 = switches;
    CopyFixedText(relate.chlname, "stored");
    return relate;
}

// dlg.Relates() is the working copy, keyed by relation id; EngineRelates() is what has been saved.
// A test that checks only one of them can't tell an edit from a save.
class RelateAlarmDlgTest : public AlarmDialogFixture {
protected:
    // Writes the engine's list in place, which is why the config lock is held around the
    // assignment. Call it before the editor opens.
    void SetEngineRelates(const AlarmRelateList& relates)
    {
        engine.LockConfig();
        engine.RelatesLocked() = relates;
        engine.UnlockConfig();
    }
    AlarmRelateList EngineRelates()
    {
        AlarmRelateList relates;
        engine.GetRelates(relates);
        return relates;
    }
    // The device list message goes out before the editor opens: rows take their names from the
    // devices, and a relation whose device isn't known gets no row.
    void Open()
    {
        ASSERT_TRUE(dlg.Create(nullptr, &host));
        dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        dlg.OpenEditor();
        RunEngine();
        ui.Pump();
    }
    HWND Item(int id) { return ui.Control(dlg.GetSafeHwnd(), id); }
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    void SelectInTree(const std::vector<std::wstring>& path)
    {
        HTREEITEM item = FindTreeItem(dlg.tree.GetSafeHwnd(), path);
        ASSERT_NE(item, nullptr);
        dlg.tree.SelectItem(item);
        ui.Pump();
    }
    // Reads the three text columns: source, object and alarm type. The switch boxes start at
    // column 3.
    std::vector<std::wstring> Row(int row)
    {
        std::vector<std::wstring> cells;
        for (int column = 0; column < 3; ++column)
            cells.push_back(dlg.list.GetItemText(row, column).GetString());
        return cells;
    }
    // The relations of the working copy as "source/object/kind/type", sorted.
    std::vector<std::string> Working()
    {
        std::vector<std::string> out;
        for (const auto& [id, relate] : dlg.Relates())
            out.push_back(std::string(FieldText(relate.devid)) + "/" + std::to_string(relate.chlindex) + "/" +
                          std::to_string(relate.devtype) + "/" + std::to_string(relate.alarmtype));
        // The order is that of text, not of numbers, so "900/1/8/10" comes before "900/1/8/5".
        // Sorting also keeps the expectations free of the ids that were handed out.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The cell is toggled by a direct call, so the dialog is told afterwards by a message that
    // carries the cell and the state it ended in.
    void ToggleCheck(int row, int column)
    {
        const int state = dlg.list.ToggleCheckCell(row, column);
        dlg.SendMessage(WM_PLIST_CHECK_CHANGED, PlistCell(row, column), state);
    }
    bool SaveEnabled() { return ::IsWindowEnabled(Item(IDC_RELATE_SAVE)) != FALSE; }

    CRelateAlarmDlg dlg;
};

// One relation for each source kind from 1 to 8, then two odd ones. Kinds 1, 2, 6 and 7 repeat the
// device name as the object; kinds 3, 4, 5 and 8 show a name looked up by object number. Type 4
// reads "External" on kind 4 but "Host" on kind 5. Channel 9 of "100" can't be named from the
// device, so its row falls back to the stored name.
TEST_F(RelateAlarmDlgTest, RowsNameTheSourceObjectAndTypeOfEachKind)
{
    SetEngineRelates({
        Relate(1, "100", 0, 1, 5),
        Relate(2, "1024", 0, 2, 2),
        Relate(3, "100", 3, 3, 3),
        Relate(4, "100", 2, 4, 4),
        Relate(5, "500", 2, 5, 4),
        Relate(6, "500", 0, 6, 5),
        Relate(7, "900", -1, 7, 5),
        Relate(8, "900", 1, 8, 9),
        Relate(9, "100", 9, 3, 1),
        Relate(10, "777", 0, 1, 5),
    });
    Open();
    ASSERT_EQ(dlg.list.GetItemCount(), 9) << "the relation of a device not in the organisation has no row";
    const std::vector<std::vector<std::wstring>> expected = {
        {L"Gate", L"Gate", L"Disconnect"},
        {L"Cam", L"Cam", L"Cover"},
        {L"Gate", L"Gate-3", L"Detect"},
        {L"Gate", L"Door", L"External"},
        {L"Panel", L"Zone-2", L"Host"},
        {L"Panel", L"Panel", L"Disconnect"},
        {L"Brain", L"Brain", L"Disconnect"},
        {L"Brain", L"Lane-1", std::wstring(CString(iDmsAlarmKeyByIndex(2)).GetString())},
        {L"Gate", L"stored", L"Lose"},
    };
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(Row(row), expected[row]) << row;
    EXPECT_EQ(dlg.Relates().size(), 10u);

    // The relation without a row survives a save unchanged.
    ToggleCheck(0, 3);
    Press(IDC_RELATE_SAVE);
    const AlarmRelateList saved = EngineRelates();
    ASSERT_EQ(saved.size(), 10u);
    // Relation 1 began with no switches, so ticking column 3 leaves exactly this one bit.
    EXPECT_EQ(saved[0].nparam2, RELATE_SWITCH_SOUND);
    EXPECT_EQ(FieldText(saved[9].devid), "777");
}

// Relations 8 and 3 are twins: same source, object, kind and type. Both keep a row and a place in
// the working copy, but a save writes just the one with the smaller id, whatever their order in
// the engine's list.
TEST_F(RelateAlarmDlgTest, SaveKeepsTheSmallerIdOfTwinsLogsAndEnablesSaveOnTheNextChange)
{
    // The twin that survives carries a wall and a bit beyond the two named switches, so the save
    // shows both what toggling column 4 destroys and what it must leave alone.
    tagAlarmRelate twin = Relate(3, "100", 3, 3, 3, RELATE_SWITCH_MAP | RELATE_SWITCH_TVWALL | 0x100);
    twin.tvs.push_back(tagRelateTv{0x0A000001, 2, 0});
    SetEngineRelates({Relate(8, "100", 3, 3, 3), twin, Relate(5, "1024", 0, 2, 5)});
    Open();
    ASSERT_EQ(dlg.list.GetItemCount(), 3);
    EXPECT_EQ(dlg.list.GetItemData(0), 3u);

    // "TvWall" unchecked empties the list of walls; checking it again brings nothing back.
    ToggleCheck(0, 4);
    ToggleCheck(0, 4);
    EXPECT_TRUE(dlg.Relates().at(3).tvs.empty());
    // The switch bits end as they began, but the relation has lost its wall and counts as changed.
    EXPECT_TRUE(dlg.ChangePending());

    Press(IDC_RELATE_SAVE);
    RunEngine();
    AlarmRelateList saved = EngineRelates();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, 3);
    EXPECT_EQ(saved[0].nparam2, RELATE_SWITCH_MAP | RELATE_SWITCH_TVWALL | 0x100) << "higher bits are kept";
    EXPECT_EQ(saved[1].id, 5);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted[0].code, LOGIC_CMD_LOG_MODIFY_RELATE);
    EXPECT_EQ(LogText(host.posted[0]), "Modify relate");
    EXPECT_FALSE(SaveEnabled());
    EXPECT_FALSE(dlg.ChangePending());

    // Rows follow the ids 3, 5, 8, so row 1 is relation 5. Deleting it leaves the two twins on
    // screen and only relation 3 to be written.
    dlg.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_RELATE_DELETE);
    EXPECT_EQ(dlg.list.GetItemCount(), 2);
    EXPECT_TRUE(SaveEnabled());
    Press(IDC_RELATE_SAVE);
    saved = EngineRelates();
    ASSERT_EQ(saved.size(), 1u) << "twin 8 is left out again";
    EXPECT_EQ(saved[0].id, 3);
}

// The result tells whether the source kind still has a type to offer; the flags tell which types
// are taken. Types 3, 2 and 1 are used on both "1024" kind 2 and "100" channel 1, yet only the
// first is free, because a kind 2 source also has type 5. Kind 8 reports nothing free and no flags
// here, since its types are offered by the iDms chooser.
TEST_F(RelateAlarmDlgTest, FreeAlarmTypesDependOnTheSourceKind)
{
    Open();
    // Written straight into the working copy, so the map key has to be repeated as the relation's
    // id.
    dlg.Relates()[1] = Relate(1, "1024", 0, 2, 3);
    dlg.Relates()[2] = Relate(2, "1024", 0, 2, 2);
    dlg.Relates()[3] = Relate(3, "1024", 0, 2, 1);
    dlg.Relates()[4] = Relate(4, "100", 0, 1, 5);
    dlg.Relates()[5] = Relate(5, "100", 1, 3, 3);
    dlg.Relates()[6] = Relate(6, "100", 1, 3, 2);
    dlg.Relates()[7] = Relate(7, "100", 1, 3, 1);
    dlg.Relates()[8] = Relate(8, "500", 1, 5, 4);
    struct Case {
        const char* source;
        int object;
        int kind;
        bool free;
        std::vector<int> used;  // types 3, 2, 1, 4, 5
    };
    const Case cases[] = {
        {"1024", 0, 2, true, {1, 1, 1, 0, 0}},  {"100", 0, 1, false, {0, 0, 0, 0, 1}},
        {"100", 0, 2, true, {0, 0, 0, 0, 0}},   {"100", 1, 3, false, {1, 1, 1, 0, 0}},
        {"100", 2, 3, true, {0, 0, 0, 0, 0}},   {"100", 2, 4, true, {0, 0, 0, 0, 0}},
        {"500", 1, 5, false, {0, 0, 0, 1, 0}},  {"500", 0, 6, true, {0, 0, 0, 0, 0}},
        {"900", -1, 7, true, {0, 0, 0, 0, 0}},  {"900", 1, 8, false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Left uninitialised, so the comparison below holds only if FindFreeAlarmTypes writes each
        // flag, also when it returns false.
        int used[kUsedFlagCount];
        EXPECT_EQ(dlg.FindFreeAlarmTypes(c.source, c.object, c.kind, used), c.free) << c.source << "/" << c.kind;
        EXPECT_EQ(std::vector<int>(used, used + kUsedFlagCount), c.used) << c.source << "/" << c.kind;
    }
}

// A source with one possible type gets its relation without a question, and a second press on Gate
// adds nothing because that type is now taken. A camera with several types goes through the
// chooser.
TEST_F(RelateAlarmDlgTest, AddMakesTheSingleTypeAtOnceAndOffersTheFreeTypesOfACamera)
{
    Open();
    // The answer is arranged before the press, because a message box holds up the caller until it
    // is closed.
    ui.AnswerMessageBoxes(IDOK);
    Press(IDC_RELATE_ADD);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Please select device"});

    SelectInTree({L"HQ", L"Gate"});
    Press(IDC_RELATE_ADD);
    Press(IDC_RELATE_ADD);
    SelectInTree({L"HQ", L"Panel", L"Zone-1"});
    Press(IDC_RELATE_ADD);
    SelectInTree({L"HQ", L"Gate", L"Door"});
    Press(IDC_RELATE_ADD);
    EXPECT_EQ(Working(), (std::vector<std::string>{"100/0/1/5", "100/2/4/4", "500/1/5/4"}));
    // Rows stand in the order of creation, Gate, Zone-1, Door, unlike the sorted text above.
    EXPECT_EQ(Row(1)[2], L"Host");
    EXPECT_EQ(Row(2)[2], L"External");
    EXPECT_FALSE(dlg.typeChooser.IsWindowVisible());

    // These three enter the map without a row. That is why the working copy counts six relations
    // below while the list, after one more is made, has four rows.
    for (int type : {3, 2, 1})
        dlg.Relates()[100 + type] = Relate(100 + type, "1024", 0, 2, type);
    SelectInTree({L"HQ", L"Cam"});
    Press(IDC_RELATE_ADD);
    ASSERT_TRUE(dlg.typeChooser.IsWindowVisible());
    HWND chooser = dlg.typeChooser.GetSafeHwnd();
    // Used types are shown ticked but disabled, so OK must not take their ticks as a wish to
    // create them.
    for (int id : {IDC_TYPE_DETECT, IDC_TYPE_COVER, IDC_TYPE_LOSE}) {
        EXPECT_EQ(CheckState(ui.Control(chooser, id)), static_cast<UINT>(BST_CHECKED)) << id;
        EXPECT_FALSE(::IsWindowEnabled(ui.Control(chooser, id))) << id;
    }
    EXPECT_TRUE(::IsWindowEnabled(ui.Control(chooser, IDC_TYPE_DISCONNECT)));
    PressButton(ui, ui.Control(chooser, IDC_TYPE_OK));
    ui.Pump();
    EXPECT_EQ(dlg.Relates().size(), 6u) << "confirmed without a tick: nothing made";

    Press(IDC_RELATE_ADD);
    SetCheck(ui, ui.Control(chooser, IDC_TYPE_DISCONNECT), BST_CHECKED);
    PressButton(ui, ui.Control(chooser, IDC_TYPE_OK));
    ui.Pump();
    ASSERT_EQ(dlg.list.GetItemCount(), 4);
    EXPECT_EQ(Row(3), (std::vector<std::wstring>{L"Cam", L"Cam", L"Disconnect"}));
    EXPECT_NE(dlg.list.GetItemState(3, LVIS_SELECTED) & LVIS_SELECTED, 0u) << "the new row is selected";
}

TEST_F(RelateAlarmDlgTest, AlarmCentreRequestsSelectAnExistingRelationOrCreateExactlyOne)
{
    SetEngineRelates({Relate(4, "100", 3, 3, 3), Relate(6, "100", 3, 3, 1)});
    // Created but not opened, so that the first request meets a hidden editor.
    ASSERT_TRUE(dlg.Create(nullptr, &host));
    dlg.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    RunEngine();

    // A hidden editor opens itself with the engine's relations.
    dlg.EditChannelRelate("100", 3, 3, 1);
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(host.popupHides, 1);
    // Both relations sit on channel 3; the alarm decides between them, and relation 6 is the one
    // with type 1.
    EXPECT_EQ(dlg.SelectedRelateIds(), std::vector<int>{6});
    EXPECT_EQ(dlg.Relates().size(), 2u);
    EXPECT_FALSE(dlg.ChangePending());

    // Motion, cover and loss are free on channel 2: only the cover of the alarm is made.
    dlg.EditChannelRelate("100", 2, 3, 4);
    // The last argument of the request is an alarm code, not a relation type: code 4 gives type 2,
    // while code 1 above found type 1.
    EXPECT_EQ(Working(), (std::vector<std::string>{"100/2/3/2", "100/3/3/1", "100/3/3/3"}));
    EXPECT_EQ(dlg.SelectedRelateIds().size(), 1u);
    EXPECT_TRUE(dlg.ChangePending());

    // An iDms code below 100 other than a disconnection names no kind: nothing is made.
    dlg.EditIdmsRelate(1, 50, "900");
    EXPECT_EQ(dlg.Relates().size(), 3u);
    // Code 7 is the disconnection and is stored as type 5. The repeated request finds that
    // relation, so these three calls add two relations to the three already there.
    dlg.EditIdmsRelate(1, 7, "900");
    dlg.EditIdmsRelate(1, 7, "900");
    dlg.EditIdmsRelate(2, kiDmsAlarmKinds[0].code, "900");
    EXPECT_EQ(Working(), (std::vector<std::string>{"100/2/3/2", "100/3/3/1", "100/3/3/3", "900/1/8/5",
                                                    "900/2/8/" + std::to_string(iDmsCodeToAlarmTypeIndex(
                                                                     kiDmsAlarmKinds[0].code))}));
}

TEST_F(RelateAlarmDlgTest, IdmsChannelKindsComeFromTheChooserAndUsedKindsAreGreyed)
{
    // Types 5 and 9 of this channel are taken, so their rows in the chooser are greyed; row 0 is
    // one of them. Row 4 is free and stands for type 10.
    SetEngineRelates({Relate(2, "900", 1, 8, 5), Relate(3, "900", 1, 8, 9)});
    Open();
    SelectInTree({L"HQ", L"Brain", L"Lane-1"});
    Press(IDC_RELATE_ADD);
    ASSERT_TRUE(dlg.idmsChooser.IsWindowVisible());
    EXPECT_EQ(dlg.idmsChooser.list.GetItemCount(), 26);
    dlg.idmsChooser.list.ToggleCheckCell(4, 1);
    dlg.idmsChooser.list.ToggleCheckCell(0, 1);  // greyed: stays as it was
    PressButton(ui, ui.Control(dlg.idmsChooser.GetSafeHwnd(), IDC_IDMS_OK));
    ui.Pump();
    EXPECT_EQ(Working(), (std::vector<std::string>{"900/1/8/10", "900/1/8/5", "900/1/8/9"}));
    EXPECT_TRUE(dlg.ChangePending());
}

// An id is reserved when the relation is made, not when it is saved. Answering No must give it
// back, or each abandoned edit would use up one id of a limited range.
TEST_F(RelateAlarmDlgTest, ClosingWithAChangeAsksAndFreesTheIdsOfUnsavedRelations)
{
    Open();
    SelectInTree({L"HQ", L"Gate"});
    Press(IDC_RELATE_ADD);
    EXPECT_TRUE(IsAlarmIdUsed(AlarmIdTable::Relate, 1));
    // Starts at -1 so that a box that never opened can be told from a prompt count of 0. The count
    // is read inside the handler, while the box is still open.
    int depth = -1;
    ui.WhenMessageBoxOpens([&](const ShownMessageBox& box) {
        depth = AlarmConfigPromptCount;
        ui.Click(ui.Control(box.box, IDNO));
    });
    Press(IDC_RELATE_EXIT);
    RunEngine();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Do you save the contents?"});
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(EngineRelates().empty());
    EXPECT_FALSE(IsAlarmIdUsed(AlarmIdTable::Relate, 1));
}

}  // namespace

namespace {

TEST_F(RelateAlarmDlgTest, ScreenshotWithRowsAndTheTypeChooser)
{
    // One row each with the sound, page and map switch and one with none. Cam has no relation yet,
    // so Add opens the chooser with all its types free.
    SetEngineRelates({Relate(1, "100", 0, 1, 5, RELATE_SWITCH_SOUND), Relate(2, "100", 3, 3, 3, RELATE_SWITCH_PAGE),
                      Relate(3, "500", 2, 5, 4), Relate(4, "900", 1, 8, 9, RELATE_SWITCH_MAP)});
    Open();
    EXPECT_EQ(dlg.list.GetItemCount(), 4);
    Screenshot(dlg.GetSafeHwnd(), "relation-editor.png");
    SelectInTree({L"HQ", L"Cam"});
    Press(IDC_RELATE_ADD);
    ASSERT_TRUE(dlg.typeChooser.IsWindowVisible());
    Screenshot(dlg.typeChooser.GetSafeHwnd(), "relation-type-chooser.png");
}

}  // namespace

namespace {

TEST_F(RelateAlarmDlgTest, CreationStopsWhenTheRelationIdsRunOutAndWhatWasMadeIsAChange)
{
    Open();
    std::vector<int> taken;
    // Takes each id except RELATE_ALARM_ID_LAST, which leaves room for exactly one relation.
    for (int id = 1; id <= RELATE_ALARM_ID_LAST - 1; ++id)
        taken.push_back(id);
    ReplaceAlarmIds(AlarmIdTable::Relate, taken);
    SelectInTree({L"HQ", L"Cam"});
    int used[kUsedFlagCount] = {};
    // The chooser is filled by hand and CreateRelates called directly, without the Add button.
    // Three boxes are ticked but one id is free: the detect box comes first and becomes type 3,
    // the other two get nothing.
    dlg.typeChooser.Setup("1024", used, 0, RELATE_SOURCE_CAMERA);
    for (int box : {TYPE_BOX_DETECT, TYPE_BOX_COVER, TYPE_BOX_LOSE})
        dlg.typeChooser.checks[box] = 1;
    dlg.CreateRelates(RELATE_SOURCE_CAMERA, "1024", 0);
    EXPECT_EQ(Working(), std::vector<std::string>{"1024/0/2/3"}) << "the last free id made one relation";
    EXPECT_TRUE(dlg.ChangePending()) << "closing asks before the one made is lost";
    // With no id left, a request for another channel makes no relation either.
    dlg.EditChannelRelate("100", 1, RELATE_SOURCE_CHANNEL, 3);
    EXPECT_EQ(dlg.Relates().size(), 1u);
}

}  // namespace
