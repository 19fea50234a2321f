/*
 * Tests the picker that collects up to four linked cameras from the device tree. Most tests reach
 * it through the relation editor that contains it; one gives it a substitute owner in order to
 * catch the report sent on OK. Picked entries live in a map keyed by id, and a list row carries
 * that id as its item data, which ties visible rows to stored entries. The last test follows the
 * report into the relation editor and checks that its relations stay as they were.
 */
#include "alarm/engine/dialogs/AlarmRelateChannelDlg.h"

#include "AlarmDialogFixture.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "devices/DeviceTreeDlg.h"
#include "res/AlarmConfigResources.h"

namespace {

using namespace vela::automation;

class AlarmRelateChannelDlgTest : public AlarmDialogFixture {
protected:
    void SetUp() override
    {
        // The editor has to exist and to have heard of the device lists before a tree path can be
        // looked up.
        ASSERT_TRUE(relate.Create(nullptr, &host));
        // The picker's tree follows the device lists through the relation editor.
        relate.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        Picker().ShowWindow(SW_SHOW);
        ui.AnswerMessageBoxes(IDOK);
    }
    CAlarmRelateChannelDlg& Picker() { return relate.channelPicker; }
    HWND Item(int id) { return ui.Control(Picker().GetSafeHwnd(), id); }
    void Press(int id)
    {
        PressButton(ui, Item(id));
        ui.Pump();
    }
    // The path runs from the department down to the device or channel. If it is not found, the
    // helper returns before pressing Add, so nothing is added for an older selection.
    void AddFromTree(const std::vector<std::wstring>& path)
    {
        HTREEITEM item = FindTreeItem(Picker().tree.GetSafeHwnd(), path);
        ASSERT_NE(item, nullptr);
        Picker().tree.SelectItem(item);
        Press(IDC_PICKER_ADD);
    }
    // The listed entries as "device/number/kind name".
    std::vector<std::string> Entries()
    {
        std::vector<std::string> out;
        for (int row = 0; row < Picker().list.GetItemCount(); ++row) {
            // The item data is the entry's key, so at() throws as soon as the list and the map
            // fall out of step.
            const tagRelateChannel& entry = Picker().Channels().at(static_cast<int>(Picker().list.GetItemData(row)));
            out.push_back(std::string(FieldText(entry.devid)) + "/" + std::to_string(entry.chlindex) + "/" +
                          std::to_string(entry.devtype) + " " +
                          WideToUtf8(Picker().list.GetItemText(row, 1).GetString()));
        }
        return out;
    }

    CRelateAlarmDlg relate;
};

TEST_F(AlarmRelateChannelDlgTest, ADeviceAddsItsChannelsAndInputsUpToFourAndAFifthIsRefused)
{
    // Nothing is selected in the tree yet, so Add only asks for a device.
    Press(IDC_PICKER_ADD);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Please select device"});

    // The tree holds departments, devices and channels: a recorder adds its channels in tree order.
    AddFromTree({L"HQ", L"Gate"});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"100/1/3 Gate-1", "100/2/3 Gate-2", "100/3/3 Gate-3"}));
    EXPECT_EQ(Picker().ChangeMark(), 1);
    // Three entries are listed, which leaves room for one: Shed-1 goes in and Shed-2 is left out
    // without a message.
    AddFromTree({L"Yard", L"Shed"});
    EXPECT_EQ(Entries().size(), 4u) << "stops silently at four";
    EXPECT_EQ(Entries().back(), "102/1/3 Shed-1");
    // With four listed from the start, the same button does raise a box, and the list stays as it
    // is.
    AddFromTree({L"HQ", L"Cam"});
    EXPECT_EQ(Boxes().back(), L"RelateChannel can't more than 4");
    EXPECT_EQ(Picker().list.GetItemCount(), 4);

    // The first and last rows are selected together, so the removal has to cope with rows that are
    // not neighbours and leave the middle two.
    Picker().list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Picker().list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    Press(IDC_PICKER_REMOVE);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"100/2/3 Gate-2", "100/3/3 Gate-3"}));
    // The camera itself becomes an entry with channel 0 and kind 2, whereas a recorder's channels
    // have kind 3. The second Cam and the listed Gate-2 add nothing, so the count is three.
    AddFromTree({L"HQ", L"Cam"});
    AddFromTree({L"HQ", L"Cam"});
    AddFromTree({L"HQ", L"Gate", L"Gate-2"});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"100/2/3 Gate-2", "100/3/3 Gate-3", "1024/0/2 Cam"}))
        << "an entry already listed is not added twice";
    // A selected channel adds only itself, not its whole device, and takes the fourth place.
    AddFromTree({L"Yard", L"Shed", L"Shed-2"});
    EXPECT_EQ(Entries().back(), "102/2/3 Shed-2");
    Screenshot(Picker().GetSafeHwnd(), "linked-channel-picker.png");
}

TEST_F(AlarmRelateChannelDlgTest, AddingEndsWhenTheCameraIdsRunOut)
{
    std::vector<int> taken;
    // Every id but 77 is taken. Gate offers three channels, but only the first gets an id, so one
    // entry is listed, under key 77.
    for (int id = 0; id <= RELATE_CHANNEL_ID_LAST; ++id)
        if (id != 77)
            taken.push_back(id);
    ReplaceAlarmIds(AlarmIdTable::RelateChannel, taken);
    AddFromTree({L"HQ", L"Gate"});
    ASSERT_EQ(Picker().list.GetItemCount(), 1);
    EXPECT_EQ(Picker().Channels().count(77), 1u);
}

// An owner that keeps what the picker held when it reported.
class ReportSpy : public CWnd {
public:
    ReportSpy() { CreateEx(0, AfxRegisterWndClass(0), L"Owner", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0); }
    // Destroys the window while this class's WindowProc is still in place. The handle is null if
    // the window was never created or is already gone.
    ~ReportSpy() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    // Not owned. It must be set before the picker can report, because WindowProc uses it
    // unchecked.
    CAlarmRelateChannelDlg* picker = nullptr;
    std::vector<WPARAM> reports;
    std::map<int, tagRelateChannel> reported;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LINKAGE_PART_CHANGED) {
            reports.push_back(wParam);
            // Copied while the message is being handled: the picker is empty once OK is done, so a
            // later look would find nothing.
            reported = picker->Channels();
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(AlarmRelateChannelDlgTest, OkTakesPresetsAndSwitchesIntoTheEntriesReportsAndEmptiesThePicker)
{
    // Declared before the picker, so the picker is destroyed first, while its owner window still
    // exists.
    ReportSpy owner;
    CAlarmRelateChannelDlg picker;
    owner.picker = &picker;
    ASSERT_TRUE(picker.Create(&owner, &host));
    // No relation editor passes the message on here, so the picker gets it directly.
    picker.SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
    picker.ShowWindow(SW_SHOW);
    HTREEITEM cam = FindTreeItem(picker.tree.GetSafeHwnd(), {L"HQ", L"Cam"});
    ASSERT_NE(cam, nullptr);
    picker.tree.SelectItem(cam);
    PressButton(ui, ui.Control(picker.GetSafeHwnd(), IDC_PICKER_ADD));
    ui.Pump();
    ASSERT_EQ(picker.list.GetItemCount(), 1);
    // The click opens an edit field inside the list and gives it the focus. The typed 9 is still
    // in that open field when OK is pressed, so OK has to fetch it.
    ASSERT_TRUE(ClickListCell(ui, picker.list.GetSafeHwnd(), 0, 2));
    ui.Pump();
    HWND preset = ::GetFocus();
    ASSERT_EQ(::GetParent(preset), picker.list.GetSafeHwnd());
    SetEditText(ui, preset, L"9");
    // The tick in column 4 comes back as RELATE_CAMERA_ASSIST1 in nparam2.
    picker.list.ToggleCheckCell(0, 4);

    PressButton(ui, ui.Control(picker.GetSafeHwnd(), IDC_PICKER_OK));
    ui.Pump();
    EXPECT_EQ(owner.reports, std::vector<WPARAM>{kPickerPartReport});
    ASSERT_EQ(owner.reported.size(), 1u);
    const tagRelateChannel& entry = owner.reported.begin()->second;
    EXPECT_EQ(FieldText(entry.point), "9");
    EXPECT_EQ(entry.nparam2, RELATE_CAMERA_ASSIST1);
    EXPECT_EQ(entry.devtype, 2);
    // After the report the picker hides and drops its entries and its change mark, so the next use
    // starts empty.
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_EQ(picker.list.GetItemCount(), 0);
    EXPECT_TRUE(picker.Channels().empty());
    EXPECT_EQ(picker.ChangeMark(), 0);
}

TEST_F(AlarmRelateChannelDlgTest, ThePickersReportDoesNotMergeTheLastPartEditorAgain)
{
    tagAlarmRelate relation;
    relation.id = 3;
    CopyFixedText(relation.devid, "100");
    relation.devtype = 1;
    relation.alarmtype = 5;
    // The relation is written straight into the engine's own list, so the configuration lock is
    // held around it.
    engine.LockConfig();
    engine.RelatesLocked() = {relation};
    engine.UnlockConfig();
    relate.OpenEditor();
    RunEngine();
    ui.Pump();
    // The linked-camera editor was opened last and holds an edit that was never confirmed.
    relate.SendMessage(WM_PLIST_BUTTON_CLICK, PlistCell(0, 7), 0);
    tagRelateChannel camera = MakeRelateChannel();
    CopyFixedText(camera.devid, "1024");
    // Put into the editor's slots without its OK. If the picker's report were handled like the
    // camera editor's, this camera would be merged and relation 3 would no longer be empty.
    relate.cameraEditor.slots[1] = camera;
    relate.cameraEditor.ShowWindow(SW_HIDE);
    Picker().ShowWindow(SW_SHOW);
    AddFromTree({L"HQ", L"Cam"});
    Press(IDC_PICKER_OK);
    // The picker's own Cam is not in the relation either, and no change is pending.
    EXPECT_TRUE(relate.Relates().at(3).channels.empty());
    EXPECT_FALSE(relate.ChangePending());
}

}  // namespace
