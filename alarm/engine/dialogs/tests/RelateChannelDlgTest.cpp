/*
 * Tests the editor of a relation's linked cameras, which is opened from a button in the relation's
 * row and offers four numbered slots. A camera's id is its slot number. OK merges the slots into
 * the relation editor's working copy, finding the relation by its id, and the engine receives them
 * when the relation editor saves. Most cases therefore go through both dialogs: load relations
 * into the engine, open a row's cameras, edit, confirm, then look at the working copy or the
 * engine.
 */
#include "alarm/engine/dialogs/RelateAlarmDlg.h"

#include "AlarmDialogFixture.h"
#include "devices/DeviceTreeDlg.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

// The stored text serves as both device and channel name, so a test can see whether a shown name
// came from the camera record. The point "5" is the preset a new camera starts with.
tagRelateChannel Camera(int id, const char* device, int channel, const char* stored = "")
{
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = id;
    CopyFixedText(camera.devid, device);
    camera.chlindex = channel;
    camera.devtype = 3;
    CopyFixedText(camera.devname, stored);
    CopyFixedText(camera.chlname, stored);
    CopyFixedText(camera.point, "5");
    return camera;
}

// The camera editor is a member of the relation dialog and shares its device data, so the relation
// dialog must be created first even when only the slots are tested.
class RelateChannelDlgTest : public AlarmDialogFixture {
protected:
    void Open(const AlarmRelateList& relates)
    {
        engine.LockConfig();
        engine.RelatesLocked() = relates;
        engine.UnlockConfig();
        ASSERT_TRUE(relate.Create(nullptr, &host));
        relate.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        relate.OpenEditor();
        RunEngine();
        ui.Pump();
    }
    CRelateChannelDlg& Editor() { return relate.cameraEditor; }
    // Writes each slot as "slot:device/channel/taken", so an empty one reads "3:/0/0". Slots count
    // from 1 but slotTaken is indexed from 0, hence the minus one.
    std::vector<std::string> Slots()
    {
        std::vector<std::string> out;
        for (const auto& [slot, camera] : Editor().slots)
            out.push_back(std::to_string(slot) + ":" + std::string(FieldText(camera.devid)) + "/" +
                          std::to_string(camera.chlindex) + "/" + std::to_string(Editor().slotTaken[slot - 1]));
        return out;
    }
    std::wstring Cell(int row, int column) { return Editor().list.GetItemText(row, column).GetString(); }
    // Rows count from 0 and slots from 1: a pick for row 2 fills slot 3.
    void PickInTree(const std::vector<std::wstring>& path, int row)
    {
        Editor().OpenChannelTree(row, POINT{10, 10});
        HTREEITEM item = FindTreeItem(Editor().channelTree.tree.GetSafeHwnd(), path);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(Editor().channelTree.PickItem(item));
        ui.Pump();
    }
    void Confirm()
    {
        PressButton(ui, ui.Control(Editor().GetSafeHwnd(), IDC_RELATE_CHANNEL_OK));
        ui.Pump();
    }

    CRelateAlarmDlg relate;
};

TEST_F(RelateChannelDlgTest, CamerasGoToTheirSlotsAndOnesWithoutASlotNumberToTheFirstFree)
{
    ASSERT_TRUE(relate.Create(nullptr, &host));
    relate.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    struct Case {
        const char* what;
        std::vector<tagRelateChannel> cameras;
        std::vector<std::string> slots;
        std::vector<int> idsAfter;
    };
    // Id 7 is no slot, so that camera takes slot 1, the first free one, and its id becomes 1. Of
    // two cameras with id 3 the later one holds the slot, and both ids stay. Of five cameras
    // without a number the fifth finds no room and keeps id 0.
    const Case cases[] = {
        {"ids 7 and 2", {Camera(7, "100", 1), Camera(2, "100", 2)}, {"1:100/1/1", "2:100/2/1", "3:/0/0", "4:/0/0"},
         {1, 2}},
        {"two ids 3", {Camera(3, "100", 1), Camera(3, "100", 2)}, {"1:/0/0", "2:/0/0", "3:100/2/1", "4:/0/0"},
         {3, 3}},
        {"more than four",
         {Camera(0, "100", 1), Camera(0, "100", 2), Camera(0, "100", 3), Camera(0, "102", 1), Camera(0, "102", 2)},
         {"1:100/1/1", "2:100/2/1", "3:100/3/1", "4:102/1/1"},
         {1, 2, 3, 4, 0}},
    };
    // Copied for each round, because LoadChannels rewrites the ids in the list it is given.
    for (Case c : cases) {
        Editor().LoadChannels(c.cameras, 9, "100");
        EXPECT_EQ(Slots(), c.slots) << c.what;
        std::vector<int> ids;
        for (const tagRelateChannel& camera : c.cameras)
            ids.push_back(camera.id);
        EXPECT_EQ(ids, c.idsAfter) << c.what;
    }
    // These cells show the last case: slot 4 holds channel 1 of "102", which belongs to another
    // part of the organisation than slot 1.
    EXPECT_EQ(Cell(0, 1), L"HQ");
    EXPECT_EQ(Cell(3, 1), L"Yard");
    EXPECT_EQ(Cell(3, 3), L"Shed-1");
}

// The names of "777" can't be looked up, so the stored "Far" has to survive. The second camera has
// no stored name and receives "Gate-3" from the device by the time OK has merged it.
TEST_F(RelateChannelDlgTest, ACameraNotInTheOrganisationKeepsItsSlotAndNamesThroughOk)
{
    tagAlarmRelate relation;
    relation.id = 4;
    CopyFixedText(relation.devid, "100");
    relation.chlindex = 1;
    relation.devtype = 3;
    relation.alarmtype = 3;
    relation.channels = {Camera(1, "777", 2, "Far"), Camera(2, "100", 3)};
    Open({relation});
    // Column 7 of the relation list is the button that opens the cameras of that row.
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    ASSERT_TRUE(Editor().IsWindowVisible());
    EXPECT_EQ(Cell(0, 2), L"Far");
    Confirm();
    const std::vector<tagRelateChannel>& cameras = relate.Relates().at(4).channels;
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(FieldText(cameras[0].devid), "777");
    EXPECT_EQ(FieldText(cameras[0].devname), "Far");
    EXPECT_EQ(FieldText(cameras[1].chlname), "Gate-3");
}

TEST_F(RelateChannelDlgTest, PickedCamerasReachTheRelationFoundByItsIdAndTheEngineOnSave)
{
    tagAlarmRelate first;
    first.id = 2;
    CopyFixedText(first.devid, "100");
    first.devtype = 1;
    first.alarmtype = 5;
    // A copy of the first, so both share the source "100" and differ in id, object, kind and type.
    tagAlarmRelate second = first;
    second.id = 6;
    second.chlindex = 2;
    second.devtype = 4;
    second.alarmtype = 4;
    Open({first, second});
    ASSERT_EQ(relate.list.GetItemCount(), 2);
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(1, 7), 0);
    ASSERT_TRUE(Editor().IsWindowVisible());

    // Cam is a camera without channels: the device itself is linked, so both name columns agree
    // and it is saved with kind 2 and channel 0.
    PickInTree({L"HQ", L"Cam"}, 0);
    EXPECT_FALSE(Editor().channelTree.IsWindowVisible());
    EXPECT_EQ(Cell(0, 2), L"Cam");
    EXPECT_EQ(Cell(0, 3), L"Cam");
    PickInTree({L"Yard", L"Shed", L"Shed-2"}, 2);
    // A pick that is neither an IPC nor a channel changes nothing.
    Editor().OpenChannelTree(3, POINT{10, 10});
    EXPECT_FALSE(Editor().channelTree.PickItem(FindTreeItem(Editor().channelTree.tree.GetSafeHwnd(), {L"HQ", L"Gate"})));
    EXPECT_EQ(Cell(3, 2), L"");
    Editor().channelTree.ShowWindow(SW_HIDE);
    // Column 8 is the recording box of the camera; it returns below as RELATE_CAMERA_RECORD on the
    // camera of slot 3.
    Editor().list.ToggleCheckCell(2, 8);
    EXPECT_EQ(Editor().changeMark, 1);

    // The first row goes while the editor is open: the merge finds the relation's new row.
    relate.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Pressed without raising the editor over the camera editor it owns.
    relate.SendMessage(WM_COMMAND, IDC_RELATE_DELETE, 0);
    ASSERT_TRUE(Editor().IsWindowVisible());
    Confirm();
    // Relation 6 has moved from row 1 to row 0, so a merge by the row remembered at opening would
    // miss it.
    EXPECT_EQ(relate.Relates().at(6).channels.size(), 2u);
    ASSERT_EQ(relate.list.GetItemCount(), 1);
    tagRowCellValues values{};
    relate.list.GetRowCellValues(0, &values);
    EXPECT_EQ(values.itemData, 6);

    PressButton(ui, ui.Control(relate.GetSafeHwnd(), IDC_RELATE_SAVE));
    ui.Pump();
    AlarmRelateList saved;
    engine.GetRelates(saved);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].channels.size(), 2u);
    EXPECT_EQ(FieldText(saved[0].channels[0].devid), "1024");
    EXPECT_EQ(saved[0].channels[0].devtype, 2);
    EXPECT_EQ(saved[0].channels[0].chlindex, 0);
    // Slot 2 stayed empty, and the gap is kept: the second camera in the list still has id 3.
    EXPECT_EQ(saved[0].channels[1].id, 3);
    EXPECT_EQ(FieldText(saved[0].channels[1].devid), "102");
    EXPECT_EQ(saved[0].channels[1].chlindex, 2);
    EXPECT_EQ(saved[0].channels[1].nparam2, RELATE_CAMERA_RECORD);
    EXPECT_FALSE(relate.ChangePending());
}

TEST_F(RelateChannelDlgTest, CleanEmptiesASlotAndOkLeavesTheRelationOneCameraFewer)
{
    tagAlarmRelate relation;
    relation.id = 4;
    CopyFixedText(relation.devid, "100");
    relation.devtype = 1;
    relation.alarmtype = 5;
    relation.channels = {Camera(1, "100", 1), Camera(2, "100", 2)};
    Open({relation});
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    // Column 9 is the button that empties a slot. The relation itself changes only with OK.
    Editor().SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 9), 0);
    EXPECT_EQ(Cell(0, 2), L"");
    Confirm();
    ASSERT_EQ(relate.Relates().at(4).channels.size(), 1u);
    // The camera left over is the one from slot 2; dropping slot 1 must not drag it along.
    EXPECT_EQ(relate.Relates().at(4).channels[0].chlindex, 2);
    tagRowCellValues values{};
    relate.list.GetRowCellValues(0, &values);
    EXPECT_EQ(std::string(values.text[7]), "Config");
}

TEST_F(RelateChannelDlgTest, ATypedPresetConfirmedWithOkIsAChangeTheCloseAsksAbout)
{
    tagAlarmRelate relation;
    relation.id = 4;
    CopyFixedText(relation.devid, "100");
    relation.devtype = 1;
    relation.alarmtype = 5;
    relation.channels = {Camera(1, "100", 1)};
    Open({relation});
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    ui.Pump();
    ASSERT_TRUE(ClickListCell(ui, Editor().list.GetSafeHwnd(), 0, 4));
    ui.Pump();
    // The click puts an edit control into the cell. Checking that the focused window is a child of
    // the list makes sure the text goes there.
    HWND preset = ::GetFocus();
    ASSERT_EQ(::GetParent(preset), Editor().list.GetSafeHwnd());
    SetEditText(ui, preset, L"12");
    Confirm();
    // The editor's own mark stays 0, so the pending change below has to come from the merge on OK.
    // Relying on the mark alone would lose a typed preset.
    EXPECT_EQ(Editor().changeMark, 0) << "typing marks nothing in the editor";
    EXPECT_EQ(FieldText(relate.Relates().at(4).channels[0].point), "12");
    EXPECT_TRUE(relate.ChangePending());
    // Save is never pressed here: the Yes to the closing question is what carries "12" to the
    // engine.
    ui.AnswerMessageBoxes(IDYES);
    PressButton(ui, ui.Control(relate.GetSafeHwnd(), IDC_RELATE_EXIT));
    ui.Pump();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Do you save the contents?"});
    AlarmRelateList saved;
    engine.GetRelates(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(FieldText(saved[0].channels[0].point), "12");
}

TEST_F(RelateChannelDlgTest, ScreenshotOfTheSlotsAndTheTree)
{
    tagAlarmRelate relation;
    relation.id = 4;
    CopyFixedText(relation.devid, "100");
    relation.devtype = 1;
    relation.alarmtype = 5;
    relation.channels = {Camera(1, "100", 1), Camera(3, "1024", 0, "Cam")};
    // Camera() sets kind 3, but "1024" is linked as a device of kind 2. Slots 1 and 3 are filled,
    // so the picture shows used and empty slots side by side.
    relation.channels[1].devtype = 2;
    Open({relation});
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    ui.Pump();
    Screenshot(Editor().GetSafeHwnd(), "linked-camera-editor.png");
    Editor().OpenChannelTree(1, POINT{40, 40});
    ui.Pump();
    Screenshot(Editor().channelTree.GetSafeHwnd(), "linked-camera-tree.png");
}

}  // namespace
