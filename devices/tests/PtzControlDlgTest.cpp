// The PTZ panel driven as the operator drives it, over a main view whose panes, streams and PTZ
// modes the test sets, with the program folder's skins and a "Ptz" folder of its own.
#include "devices/PtzControlDlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakePtzHost.h"
#include "PanelHost.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/CuriseDlg.h"
#include "devices/PtzFiles.h"
#include "devices/SetPresetDlg.h"
#include "res/PtzResources.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

namespace fs = std::filesystem;

// Hosts the PTZ dialog over FakePtzHost. Tests set panes, streams and modes on view, act on the
// dialog through ui or by calling its handlers, and read the commands it sent from view.posted.
// All files the panel reads or writes lie in a folder made for the one test.
class PtzPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the panel is created, so its hold and tour timers follow RunClock and not
        // real time.
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        // The process id and the test name keep tests that run side by side apart; a folder left
        // over under the same name is emptied first.
        folder = fs::temp_directory_path() / ("ptzpanel-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Interface");
        // Copies are used so that the program folder's own files stay as they are whatever a test
        // writes.
        for (const char* ini : {"Manage_Ptz_config.ini", "Ptz_config.ini"})
            fs::copy_file(fs::path(VELA_PROGRAM_DIR) / "Interface" / ini, folder / "Interface" / ini);
        // Set before Create, so that whatever the panel reads while it is being created already
        // comes from the test's folder.
        view.folder = CString(Utf8ToWide(folder.string() + "/").c_str());
        mainWindow = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400,
                                     600, nullptr, nullptr, nullptr, nullptr);
        main.Attach(mainWindow);
        ASSERT_TRUE(panel.Create(&view, &main));
        panel.MoveWindow(0, 0, 170, 500);
        panel.ShowWindow(SW_SHOW);
        panel.LayoutButtons();
        // Gives message boxes an answer from here on; a modal box that nobody closes would hold up
        // the test.
        ui.AnswerMessageBoxes(IDOK);
        ui.Pump();
    }
    void TearDown() override
    {
        // The panel goes before its parent, and the folder last, when no window is left that could
        // still write to it.
        panel.DestroyWindow();
        main.Detach();
        DestroyWindow(mainWindow);
        PlatformClock::SetReal();
        fs::remove_all(folder);
    }
    void RunClock(ULONGLONG ms)
    {
        // Steps of 10 ms handle the messages of each step before time moves on, so timers of
        // different tours fire in their true order.
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 10);
            ui.Pump();
        }
    }
    // Gives the first child with the id whether it is visible or not, so it may belong to either
    // skin; use Shown for the one the operator sees.
    HWND Control(int id) { return ::GetDlgItem(panel.GetSafeHwnd(), id); }
    // The first visible child with the id: both skins create the upper controls.
    HWND Shown(int id)
    {
        for (HWND child = ::GetWindow(panel.GetSafeHwnd(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
                return child;
        return nullptr;
    }
    void Click(int id)
    {
        // Goes through Shown because the hidden skin has another window with the same id.
        ui.Click(Shown(id));
        ui.Pump();
    }
    // The selected pane 0 plays a channel and the panel follows.
    void SelectPlaying(const char* deviceId = "1005", int channel = 2)
    {
        // The fake is changed first and the panel told afterwards, since the panel looks up the
        // selected pane's stream when it is notified.
        view.selected = 0;
        view.Play(0, deviceId, channel);
        panel.OnSelectedWindowChanged(0);
        ui.Pump();
    }
    std::vector<LogicCommand> Sent(int code)
    {
        // Copies the records with this code in the order they were sent; other commands in between
        // do not disturb the count.
        std::vector<LogicCommand> out;
        for (const LogicCommand& record : view.posted)
            if (record.code == code)
                out.push_back(record);
        return out;
    }
    // The camera's preset list for the channel, as event 604 brings it.
    void DispatchPresetList(const char* deviceId, int channel, const tagPresetEntry* entries, int count)
    {
        LogicCommand event = MakeLogicCommand(LOGIC_CMD_PRESET_LIST);
        // In this event the channel field carries the number of entries, and wide32 carries the
        // channel.
        event.channel = count;
        auto* block = static_cast<tagPresetEntry*>(NewMemory(static_cast<int>(count * sizeof(tagPresetEntry))));
        std::memcpy(block, entries, count * sizeof(tagPresetEntry));
        AttachHeapPart(event.part1, block);
        event.wide32 = channel;
        CopyFixedText(event.deviceId, deviceId);
        DispatchPtzEvent(&panel, event);
        // The block belongs to the caller, who takes it out of the record and frees it once the
        // dispatch returns. The panel therefore has to copy the entries it keeps.
        DeleteMemory(TakeHeapPart(event.part1));
    }
    fs::path PresetFile(const char* deviceId, int channel)
    {
        // Device 1005 and channel 2 end the name in "_1005_2.Preset". The panel finds the file
        // only if it builds the same name itself.
        return folder / "Ptz" /
               ("admin_127.0.0.1_" + std::string(deviceId) + "_" + std::to_string(channel) + ".Preset");
    }
    fs::path CruiseFile(const char* deviceId, int channel)
    {
        return folder / "Ptz" /
               ("admin_127.0.0.1_" + std::string(deviceId) + "_" + std::to_string(channel) + ".Cruise");
    }
    void WritePresets(const char* deviceId, int channel, std::map<int, tagPresetEntry> presets)
    {
        // A failed ASSERT leaves this helper only; the test that called it is marked as failed but
        // goes on.
        ASSERT_TRUE(WritePresetFile(CString(Utf8ToWide(PresetFile(deviceId, channel).string()).c_str()), presets));
    }
    void WriteCruises(const char* deviceId, int channel, const char* text)
    {
        std::string bytes(text);
        // The cruise file is a block of fixed size: the text is filled up with zero bytes, and a
        // longer text would be cut.
        bytes.resize(XML_CRUISE_TEXT_SIZE, '\0');
        // Opening the stream does not create folders, so "Ptz" has to exist by now.
        std::ofstream(CruiseFile(deviceId, channel), std::ios::binary) << bytes;
    }
    std::string ScreenshotFolder()
    {
        const char* shots = std::getenv("VELA_SCREENSHOT_DIR");
        // An empty result tells the callers to skip their pictures, so a normal run takes none.
        if (shots == nullptr)
            return {};
        fs::create_directories(shots);
        return shots;
    }

    // Used for its installed skin services and its session; CreatePanel is never called here. It
    // is declared first because ui refers into it and because the PTZ panel has to be destroyed
    // before the skins are.
    PanelHost skins;  // the program folder's skin bitmaps
    vela::automation::Session& ui = skins.ui;
    FakePtzHost view;
    fs::path folder;
    HWND mainWindow = nullptr;
    CWnd main;
    CPTZControlDlg panel;
};

// Cruise 1 stays 2 seconds at preset 5 and 3 seconds at preset 7. Cruise 2 has the single point
// 99, which most tests leave out of the preset list to get a cruise with nothing to call.
constexpr const char* kTwoCruises =
    "<CruiseConfig><Cruise id=\"1\" name=\"Yard\" pointId=\"2\"><PrePoint id=\"1\" code=\"5\" stay=\"2\"/>"
    "<PrePoint id=\"2\" code=\"7\" stay=\"3\"/></Cruise>"
    "<Cruise id=\"2\" name=\"Gone\" pointId=\"1\"><PrePoint id=\"1\" code=\"99\" stay=\"2\"/></Cruise></CruiseConfig>";

}  // namespace

TEST_F(PtzPanel, BothSkinsHoldTheSameControlsAndOnlyTheCurrentOneShows)
{
    const int ids[] = {IDC_PTZ_UP,           IDC_PTZ_DOWN,        IDC_PTZ_LEFT,         IDC_PTZ_RIGHT,
                       IDC_PTZ_LEFT_UP,      IDC_PTZ_LEFT_DOWN,   IDC_PTZ_RIGHT_UP,     IDC_PTZ_RIGHT_DOWN,
                       IDC_PTZ_ADD_ZOOM,     IDC_PTZ_ADD_FOCUS,   IDC_PTZ_ADD_IRIS,     IDC_PTZ_REDUCE_ZOOM,
                       IDC_PTZ_REDUCE_FOCUS, IDC_PTZ_REDUCE_IRIS, IDC_PTZ_SIMULATE,     IDC_PTZ_SIT,
                       IDC_PTZ_SPEED,        IDC_PTZ_SWITCH,      IDC_PTZ_GROUP_PRESET, IDC_PTZ_GROUP_TOUR,
                       IDC_PTZ_GROUP_AUX};
    // Mode 0 comes twice, so that switching back is checked as well as the first switch.
    for (int mode : {0, 1, 0}) {
        panel.SetSkinMode(mode);
        panel.UpdateWindow();
        ui.Pump();
        for (int id : ids) {
            SCOPED_TRACE(id);
            int count = 0;
            for (HWND child = ::GetWindow(panel.GetSafeHwnd(), GW_CHILD); child != nullptr;
                 child = ::GetWindow(child, GW_HWNDNEXT))
                if (::GetDlgCtrlID(child) == id)
                    ++count;
            EXPECT_EQ(count, 2) << "one per skin";
            const HWND shown = Shown(id);
            ASSERT_NE(shown, nullptr);
            CPTZControlBackBmp& skin = mode == 0 ? panel.skinA : panel.skinB;
            bool ownedByCurrent = false;
            // Both skins use the same ids, so an id cannot tell which one is showing. The visible
            // window's handle is looked up among the members of the skin that should be current.
            for (CWnd* control : {static_cast<CWnd*>(&skin.up),          static_cast<CWnd*>(&skin.down),
                                  static_cast<CWnd*>(&skin.left),        static_cast<CWnd*>(&skin.right),
                                  static_cast<CWnd*>(&skin.leftUp),      static_cast<CWnd*>(&skin.leftDown),
                                  static_cast<CWnd*>(&skin.rightUp),     static_cast<CWnd*>(&skin.rightDown),
                                  static_cast<CWnd*>(&skin.addZoom),     static_cast<CWnd*>(&skin.addFocus),
                                  static_cast<CWnd*>(&skin.addIris),     static_cast<CWnd*>(&skin.reduceZoom),
                                  static_cast<CWnd*>(&skin.reduceFocus), static_cast<CWnd*>(&skin.reduceIris),
                                  static_cast<CWnd*>(&skin.simulate),    static_cast<CWnd*>(&skin.sit),
                                  static_cast<CWnd*>(&skin.speed),       static_cast<CWnd*>(&skin.switchButton),
                                  static_cast<CWnd*>(&skin.presetGroup), static_cast<CWnd*>(&skin.tourGroup),
                                  static_cast<CWnd*>(&skin.auxGroup)})
                ownedByCurrent = ownedByCurrent || control->GetSafeHwnd() == shown;
            EXPECT_TRUE(ownedByCurrent);
        }
    }
    // The table's combo is created 50 pixels taller than its row before the layout moves it.
    CRect combo;
    ::GetWindowRect(Control(IDC_PTZ_PRESET_COMBO), &combo);
    EXPECT_EQ(combo.Width(), 157);

    SelectPlaying();
    panel.skinB.ShowControls(FALSE);
    if (const std::string shots = ScreenshotFolder(); !shots.empty()) {
        panel.SetSkinMode(0);
        panel.LayoutButtons();
        // Paints the panel and its children at once, so the picture does not show the state before
        // the switch.
        panel.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), shots + "/ptz-panel-docked.png"));
        panel.SetSkinMode(1);
        panel.MoveWindow(0, 0, 182, 509);
        // The floating picture shows the auxiliary group; the layout runs after the group is
        // chosen so that its buttons are in place.
        panel.OnGroupButton(IDC_PTZ_GROUP_AUX);
        panel.LayoutButtons();
        panel.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(panel.GetSafeHwnd(), shots + "/ptz-panel-floating.png"));
    }
}

TEST_F(PtzPanel, HoldingADirectionRepeatsWithTheSliderOfTheMomentAndReleasingStops)
{
    SelectPlaying("1005", 2);
    // The new position travels in lParam, and the panel uses it as the PTZ speed.
    panel.SendMessage(WM_SLIDER_MOVED, 0, 3);
    // Drops what selecting the pane may have sent, so the records below come from the hold.
    view.posted.clear();
    const POINT centre = vela::automation::Session::CentreOf(Shown(IDC_PTZ_RIGHT_DOWN));
    ui.ButtonDown(centre);
    ui.Pump();
    RunClock(130);
    panel.SendMessage(WM_SLIDER_MOVED, 0, 7);  // moved while the button is held
    // The hold lasts 200 ms in all: the press and the ticks at 60 and 120 ms see slider 3, the
    // tick at 180 ms sees 7.
    RunClock(70);
    ui.ButtonUp(centre);
    ui.Pump();
    RunClock(200);
    const std::vector<LogicCommand> moves = Sent(LOGIC_CMD_PTZ_MOVE);
    ASSERT_EQ(moves.size(), 4u) << "the press and one per 60 ms tick, none after the release";
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].value, PTZ_RIGHT_DOWN);
        EXPECT_EQ(moves[i].channel, 2);
        EXPECT_STREQ(moves[i].deviceId, "1005");
        // wide32 carries the speed. Index 3 is the tick at 180 ms, the only one after the slider
        // moved.
        EXPECT_EQ(moves[i].wide32, i < 3 ? 3 : 7) << i;
    }
}

TEST_F(PtzPanel, EachButtonSendsItsRecord)
{
    SelectPlaying("1005", 2);
    // One button and the record it has to send; group is the button group that must be open before
    // the click.
    struct Case {
        int id;
        bool hold;
        int group;
        int code;
        int value;
        std::int64_t wide32;
        std::int64_t wide40;
    };
    // A move carries the direction in value and the speed 5 in wide32. A lens command has 1 for
    // add or 2 for reduce in value, 1 zoom, 2 focus or 3 iris in wide32, and the speed in wide40.
    // An output command has on or off in value, the kind of output in wide32 and the auxiliary
    // number in wide40.
    const Case cases[] = {
        {IDC_PTZ_UP, true, 0, LOGIC_CMD_PTZ_MOVE, PTZ_UP, 5, 0},
        {IDC_PTZ_REDUCE_FOCUS, true, 0, LOGIC_CMD_PTZ_LENS, 2, 2, 5},
        {IDC_PTZ_ADD_ZOOM, true, 0, LOGIC_CMD_PTZ_LENS, 1, 1, 5},
        {IDC_PTZ_REDUCE_IRIS, true, 0, LOGIC_CMD_PTZ_LENS, 2, 3, 5},
        {IDC_PTZ_AUX2_OFF, false, 2, LOGIC_CMD_SWITCH_OUTPUT, 0, OUTPUT_AUX, 2},
        {IDC_PTZ_LIGHT_ON, false, 2, LOGIC_CMD_SWITCH_OUTPUT, 1, OUTPUT_LIGHT, 0},
        {IDC_PTZ_AUX1_ON, false, 2, LOGIC_CMD_SWITCH_OUTPUT, 1, OUTPUT_AUX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The group ids have to be consecutive, starting with the preset group: 0 + 2 opens the
        // auxiliary group. Without this step Shown would not find the auxiliary and light buttons.
        panel.OnGroupButton(IDC_PTZ_GROUP_PRESET + static_cast<UINT>(c.group));
        ui.Pump();
        view.posted.clear();
        Click(c.id);
        ASSERT_FALSE(view.posted.empty());
        // The first record is the one the press sends; a hold may add repeats after it.
        const LogicCommand& sent = view.posted.front();
        LogicCommand expected = MakeLogicCommand(c.code);
        expected.value = c.value;
        expected.channel = 2;
        expected.wide32 = c.wide32;
        expected.wide40 = c.wide40;
        CopyFixedText(expected.deviceId, "1005");
        // The comparison covers the whole record, so a field the panel fills in without need fails
        // the case just as a wrong value does.
        EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0) << "every other byte stays zero";
    }
}

TEST_F(PtzPanel, SlidersStayEqualAndIgnoreAWordAbove16Bits)
{
    // The position before anyone moves a slider, which also explains the 5 in the other tests'
    // records.
    EXPECT_EQ(panel.PtzSpeed(), 5);
    EXPECT_EQ(panel.SendMessage(WM_SLIDER_MOVED, 0, 3), 1);
    EXPECT_EQ(panel.skinA.speed.position, 3);
    EXPECT_EQ(panel.skinB.speed.position, 3);
    // The low 16 bits of 0x10006 are 6, so a handler that cut the value down would move the
    // sliders to 6. The panel has to answer 0 and leave both at 3.
    EXPECT_EQ(panel.SendMessage(WM_SLIDER_MOVED, 0, 0x10006), 0);
    EXPECT_EQ(panel.skinA.speed.position, 3);
    EXPECT_EQ(panel.skinB.speed.position, 3);
    panel.SendMessage(WM_SLIDER_MOVED, 0, 40);  // clamped to the range
    EXPECT_EQ(panel.skinA.speed.position, 8);
    EXPECT_EQ(panel.skinB.speed.position, 8);
}

TEST_F(PtzPanel, TheTwoPaneModesAreNeverOnTogether)
{
    // With current at -1 both toggles have to leave the mode sets empty and the flag at 0.
    view.current = -1;
    panel.ToggleSimulateMode();
    panel.TogglePositionMode();
    EXPECT_TRUE(view.simulateModes.empty());
    EXPECT_TRUE(view.positionModes.empty());
    EXPECT_EQ(panel.SimulateFlag(), 0);

    view.current = -2;
    SelectPlaying();
    // The slider is put at 2 so that the 8 expected below cannot have come from its position.
    panel.SendMessage(WM_SLIDER_MOVED, 0, 2);
    Click(IDC_PTZ_SIT);
    EXPECT_EQ(view.positionModes, std::set<int>{0});
    Click(IDC_PTZ_SIMULATE);
    EXPECT_TRUE(view.positionModes.empty()) << "positioning goes off first";
    EXPECT_EQ(view.simulateModes, std::set<int>{0});
    EXPECT_EQ(view.simulateSpeed, 8) << "the grid steers at the slider's top speed, whatever it shows";
    // The buttons of both skins follow the mode, so a change of skin shows the same state.
    EXPECT_EQ(panel.skinA.simulate.checked, 1);
    EXPECT_EQ(panel.skinB.simulate.checked, 1);
    EXPECT_EQ(panel.skinA.sit.checked, 0);
    // The way back has to hold as well: turning positioning on clears simulation.
    Click(IDC_PTZ_SIT);
    EXPECT_TRUE(view.simulateModes.empty());
    EXPECT_EQ(view.positionModes, std::set<int>{0});
    EXPECT_TRUE(Sent(LOGIC_CMD_PTZ_MOVE).empty()) << "switching modes sends nothing to the camera";
}

TEST_F(PtzPanel, WithoutAnActiveStreamEverythingButSwitchIsDisabled)
{
    // The last argument is the stream's state; 0 means that the pane has the channel but no
    // picture is running.
    view.Play(0, "1005", 2, 0);  // listed, not playing
    panel.OnSelectedWindowChanged(0);
    ui.Pump();
    MSG idle{};
    // An all-zero message carries no key; handing it over lets the panel bring its enabled states
    // up to date before they are read.
    panel.PreTranslateMessage(&idle);
    for (int id : {IDC_PTZ_UP, IDC_PTZ_SIMULATE, IDC_PTZ_SPEED, IDC_PTZ_GROUP_TOUR, IDC_PTZ_MOVE_TO,
                   IDC_PTZ_PRESET_COMBO, IDC_PTZ_CRUISE_COMBO, IDC_PTZ_AUX2_OFF})
        for (HWND child = ::GetWindow(panel.GetSafeHwnd(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgCtrlID(child) == id) {
                EXPECT_FALSE(::IsWindowEnabled(child)) << id;
            }
    EXPECT_TRUE(::IsWindowEnabled(Shown(IDC_PTZ_SWITCH)));
    Click(IDC_PTZ_SWITCH);
    EXPECT_FALSE(panel.IsWindowVisible());

    panel.ShowWindow(SW_SHOW);
    // Play adds a stream to the pane, so the one that is not playing is removed before the same
    // channel is played again.
    view.streams.clear();
    SelectPlaying();
    MSG message{};
    panel.PreTranslateMessage(&message);
    EXPECT_TRUE(::IsWindowEnabled(Shown(IDC_PTZ_UP)));
    // Enter never closes the panel; Esc in the docked skin leaves the monitor's full screen.
    message.message = WM_KEYDOWN;
    message.wParam = VK_RETURN;
    EXPECT_TRUE(panel.PreTranslateMessage(&message));
    message.wParam = VK_ESCAPE;
    EXPECT_TRUE(panel.PreTranslateMessage(&message));
    EXPECT_EQ(view.fullScreenLeft, 1);
    // In the other skin Esc is still swallowed, but the count stays at 1: full screen is left from
    // the docked skin alone.
    panel.SetSkinMode(1);
    EXPECT_TRUE(panel.PreTranslateMessage(&message));
    EXPECT_EQ(view.fullScreenLeft, 1);
    EXPECT_TRUE(panel.IsWindowVisible());
}

TEST_F(PtzPanel, PresetListsKeepValidEntriesAndMoveToCallsThePreset)
{
    SelectPlaying("1005", 2);
    tagPresetEntry list[4] = {MakePresetEntry(0, "Zero"), MakePresetEntry(5, "Gate"), MakePresetEntry(5, "Door"),
                              MakePresetEntry(12, "Yard")};
    list[0].number = 0;
    list[2].number = 5;
    DispatchPresetList("1005", 2, list, 4);
    // Four records leave two presets: number 0 is out of range, and the second record for 5
    // replaces the first.
    ASSERT_EQ(panel.Presets().size(), 2u);
    EXPECT_EQ(PresetName(panel.Presets().at(5)), "Door") << "a later record with the same number wins";
    ASSERT_EQ(panel.presetCombo.GetCount(), 2);
    CString text;
    panel.presetCombo.GetLBText(1, text);
    // A combo line is the number, two spaces and the name. Index 1 is preset 12 because the lines
    // follow the numbers.
    EXPECT_EQ(text, CString(L"12  Yard"));

    // "Move to" without a choice asks for one; with "12  Yard" it calls preset 12 by its whole name.
    Click(IDC_PTZ_MOVE_TO);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"please select an item!");
    EXPECT_TRUE(Sent(LOGIC_CMD_PTZ_EXTENDED).empty());
    panel.presetCombo.SetCurSel(1);
    Click(IDC_PTZ_MOVE_TO);
    const auto calls = Sent(LOGIC_CMD_PTZ_EXTENDED);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, PRESET_CALL);
    EXPECT_EQ(calls[0].wide32, 12);
    // The name reaches the camera without the number and the spaces of the combo line.
    EXPECT_STREQ(calls[0].secondText, "Yard");
    EXPECT_STREQ(calls[0].deviceId, "1005");

    // A list for a channel the panel does not show leaves its presets alone.
    LogicCommand other = MakeLogicCommand(LOGIC_CMD_PRESET_LIST);
    other.wide32 = 3;
    CopyFixedText(other.deviceId, "1005");
    DispatchPtzEvent(&panel, other);
    EXPECT_EQ(panel.Presets().size(), 2u);
}

// The preset list drops at its own length in whole rows: four presets show four rows and no
// scroll bar, one shows one whole row.
TEST_F(PtzPanel, ThePresetListDropsWithWholeRows)
{
    SelectPlaying("1005", 2);
    for (int count : {1, 4}) {
        SCOPED_TRACE(count);
        std::vector<tagPresetEntry> list;
        for (int number = 1; number <= count; ++number)
            list.push_back(MakePresetEntry(number, "Gate"));
        LogicCommand event = MakeLogicCommand(LOGIC_CMD_PRESET_LIST);
        event.channel = count;
        auto* block = static_cast<tagPresetEntry*>(NewMemory(sizeof(tagPresetEntry) * list.size()));
        std::memcpy(block, list.data(), sizeof(tagPresetEntry) * list.size());
        AttachHeapPart(event.part1, block);
        event.wide32 = 2;
        CopyFixedText(event.deviceId, "1005");
        DispatchPtzEvent(&panel, event);
        DeleteMemory(TakeHeapPart(event.part1));
        ASSERT_EQ(panel.presetCombo.GetCount(), count);

        panel.presetCombo.ShowDropDown(TRUE);
        ui.Pump();
        HWND dropped = nullptr;
        // A dropped list is a window of its own and not a child of the panel, so the top-level
        // windows are searched. Lists of closed combos exist as well but are hidden, hence the
        // check for visibility.
        for (HWND w = GetTopWindow(nullptr); w != nullptr && dropped == nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (IsWindowVisible(w) && std::wstring(name) == L"ComboLBox")
                dropped = w;
        }
        ASSERT_NE(dropped, nullptr) << "dropped";
        RECT shown{};
        GetClientRect(dropped, &shown);
        const int row = static_cast<int>(SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0));
        // With a row height of 16, four presets would need a client area of exactly 64 pixels; one
        // pixel less cuts a row, one more shows a gap.
        EXPECT_EQ(shown.bottom - shown.top, count * row) << "every row whole, none more";
        EXPECT_FALSE(GetWindowLongW(dropped, GWL_STYLE) & WS_VSCROLL);
        // Closed before the next round, so the search there cannot pick up this round's list.
        panel.presetCombo.ShowDropDown(FALSE);
        ui.Pump();
    }
}

TEST_F(PtzPanel, APresetFileGivesWholeRecordsOnlyWhenTheChannelIsShown)
{
    fs::create_directories(folder / "Ptz");
    // Two records take 72 bytes, 36 each. The extra byte makes a third, incomplete record, which
    // has to be dropped without losing the two before it.
    std::string bytes = PresetRecordsBytes({{3, MakePresetEntry(3, "Car park")}, {9, MakePresetEntry(9, "Ramp")}});
    bytes.push_back('x');  // 73 bytes
    std::ofstream(PresetFile("1005", 2), std::ios::binary) << bytes;
    SelectPlaying("1005", 2);
    ASSERT_EQ(panel.Presets().size(), 2u);
    EXPECT_EQ(panel.presetCombo.GetCount(), 2);

    // 500 bytes are 13 whole records and a rest. Each of them is filled with 0xff and has no valid
    // number, so the length alone does not make a record acceptable.
    std::ofstream(PresetFile("1006", 0), std::ios::binary) << std::string(500, '\xff');
    view.streams.clear();
    SelectPlaying("1006", 0);
    EXPECT_TRUE(panel.Presets().empty());
    EXPECT_EQ(panel.presetCombo.GetCount(), 0);
}

TEST_F(PtzPanel, ToursStepWrapAndRunOnTwoChannelsAtOnce)
{
    // Both channels get the same presets and cruises, so only the device id tells their calls
    // apart.
    WritePresets("1005", 2, {{5, MakePresetEntry(5, "Gate")}, {7, MakePresetEntry(7, "Door")}});
    WriteCruises("1005", 2, kTwoCruises);
    WritePresets("1007", 0, {{5, MakePresetEntry(5, "Gate")}, {7, MakePresetEntry(7, "Door")}});
    WriteCruises("1007", 0, kTwoCruises);
    SelectPlaying("1005", 2);
    ASSERT_EQ(panel.cruiseCombo.GetCount(), 2);
    panel.OnGroupButton(IDC_PTZ_GROUP_TOUR);
    // SetCurSel is enough to choose the tour, because the button handler reads the combo's
    // selection when it is pressed.
    panel.cruiseCombo.SetCurSel(0);
    view.posted.clear();
    Click(IDC_PTZ_TOUR);
    EXPECT_EQ(panel.TourRunningFlag(), 1);
    RunClock(2050);  // 5 stays 2 s, then 7 for 3 s, then 5 again
    // Now at 5050 ms: preset 5 was called at 0, preset 7 at 2000 and preset 5 again at 5000.
    RunClock(3000);

    // A second channel tours at the same time in another pane.
    view.selected = 1;
    view.Play(1, "1007", 0);
    // The argument is 0 although pane 1 is selected: the panel takes the pane from the host, as
    // the flag checked next shows.
    panel.OnSelectedWindowChanged(0);
    EXPECT_EQ(panel.TourRunningFlag(), 0) << "the button shows the selected channel's state";
    panel.cruiseCombo.SetCurSel(0);
    panel.OnTourButton();
    // The second tour starts at 5050 ms and this runs on to 7150 ms. The first one reaches preset
    // 7 at 7000 ms, the second at 7050 ms, just before the end.
    RunClock(2100);

    std::vector<std::string> calls;
    for (const LogicCommand& call : Sent(LOGIC_CMD_PTZ_EXTENDED))
        calls.push_back(std::string(call.deviceId) + "/" + std::to_string(call.wide32));
    // The order follows from the times: 0, 2000, 5000, then 5050 for the start of 1007, and 7000
    // and 7050 for the two steps to preset 7.
    EXPECT_EQ(calls, (std::vector<std::string>{"1005/5", "1005/7", "1005/5", "1007/5", "1005/7", "1007/7"}));

    // Stopping one leaves the other running.
    panel.OnTourButton();
    EXPECT_EQ(panel.TourRunningFlag(), 0);
    EXPECT_FALSE(panel.IsTourRunning(MakeChannelKey("1007", 0)));
    EXPECT_TRUE(panel.IsTourRunning(MakeChannelKey("1005", 2)));
    // Two records of 36 bytes, the size written at the start.
    EXPECT_EQ(fs::file_size(PresetFile("1005", 2)), 72u) << "no tour step rewrites a preset file";
}

TEST_F(PtzPanel, ATourSkipsPointsWhosePresetIsNotListedAndKeepsThem)
{
    WritePresets("1005", 2, {{5, MakePresetEntry(5, "Gate")}});
    WriteCruises("1005", 2, kTwoCruises);
    SelectPlaying("1005", 2);
    panel.cruiseCombo.SetCurSel(0);
    view.posted.clear();
    panel.OnTourButton();
    // Preset 5 is called at 0 and, as 7 is passed over, again after its stay of 2 seconds. The
    // next call would come at 4 seconds, so 3000 ms give exactly two.
    RunClock(3000);
    for (const LogicCommand& call : Sent(LOGIC_CMD_PTZ_EXTENDED))
        EXPECT_EQ(call.wide32, 5) << "preset 7 is not listed";
    EXPECT_EQ(Sent(LOGIC_CMD_PTZ_EXTENDED).size(), 2u);
    XMLCruiseConfig* document = panel.GetSelectedCruiseConfig();
    ASSERT_NE(document, nullptr);
    // Skipping happens while the tour runs and does not edit the cruise, so the point is used
    // again once its preset is listed.
    EXPECT_EQ(document->FindCruise(1)->PrePoints().Size(), 2u) << "the document keeps the point";

    // A cruise none of whose points is listed runs without calling anything.
    panel.OnTourButton();
    panel.cruiseCombo.SetCurSel(1);
    view.posted.clear();
    panel.OnTourButton();
    RunClock(3000);
    EXPECT_TRUE(Sent(LOGIC_CMD_PTZ_EXTENDED).empty());
}

TEST_F(PtzPanel, TheKeyboardStartsAndStopsTourNumbers)
{
    // Preset 99 is listed here, so cruise 2 has a point it can call.
    WritePresets("1005", 2,
                 {{5, MakePresetEntry(5, "Gate")}, {7, MakePresetEntry(7, "Door")}, {99, MakePresetEntry(99, "Far")}});
    WriteCruises("1005", 2, kTwoCruises);
    SelectPlaying("1005", 2);
    // The first argument is the tour number counted from 1, the second is 0 to start and 1 to
    // stop. A number past the last cruise has to start nothing.
    panel.StartStopTour(3, 0);  // two cruises only
    EXPECT_FALSE(panel.IsTourRunning(MakeChannelKey("1005", 2)));
    panel.StartStopTour(2, 0);
    EXPECT_TRUE(panel.IsTourRunning(MakeChannelKey("1005", 2)));
    EXPECT_EQ(panel.TourRunningFlag(), 1);
    panel.StartStopTour(2, 1);
    EXPECT_FALSE(panel.IsTourRunning(MakeChannelKey("1005", 2)));
    EXPECT_EQ(panel.TourRunningFlag(), 0);
}

TEST_F(PtzPanel, ACruiseTextForARunningTourWaitsUntilItStops)
{
    WritePresets("1005", 2, {{5, MakePresetEntry(5, "Gate")}});
    WriteCruises("1005", 2, kTwoCruises);
    SelectPlaying("1005", 2);
    panel.cruiseCombo.SetCurSel(0);
    // From here the channel tours, and its cruise document must not be replaced under the running
    // tour.
    panel.OnTourButton();
    const std::string replacement = "<CruiseConfig><Cruise id=\"4\" name=\"New\" pointId=\"0\"/></CruiseConfig>";
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_CRUISE_CONFIG);
    event.channel = 2;
    CopyFixedText(event.deviceId, "1005");
    auto* block = static_cast<char*>(NewMemory(static_cast<int>(replacement.size() + 1)));
    std::memcpy(block, replacement.c_str(), replacement.size() + 1);
    AttachHeapPart(event.part1, block);
    DispatchPtzEvent(&panel, event);
    // Cruise 1 is still there, so the new text has not been taken over.
    EXPECT_NE(panel.GetSelectedCruiseConfig()->FindCruise(1), nullptr);
    panel.OnTourButton();  // stop
    // The same record is dispatched a second time, so its heap block has to stay attached until
    // both calls are over. After the stop the new document replaces the old one whole: cruise 4 is
    // in, cruise 1 is out.
    DispatchPtzEvent(&panel, event);
    EXPECT_EQ(panel.GetSelectedCruiseConfig()->FindCruise(1), nullptr);
    EXPECT_NE(panel.GetSelectedCruiseConfig()->FindCruise(4), nullptr);
    DeleteMemory(TakeHeapPart(event.part1));
}

TEST_F(PtzPanel, TrackingFollowsTheSelectedPane)
{
    WritePresets("1005", 2, {{5, MakePresetEntry(5, "Gate")}});
    WriteCruises("1005", 2, kTwoCruises);
    const int key = MakeChannelKey("1005", 2);

    // No stream: no channel, nothing enabled.
    view.selected = 0;
    panel.OnSelectedWindowChanged(0);
    EXPECT_EQ(panel.EnabledFlag(), 0);
    // A negative key means that no channel is being tracked.
    EXPECT_LT(panel.CurrentChannelKey(), 0);

    // The channel shows: its presets load and its tour runs.
    SelectPlaying("1005", 2);
    EXPECT_EQ(panel.EnabledFlag(), 1);
    EXPECT_EQ(panel.CurrentChannelKey(), key);
    ASSERT_EQ(panel.Presets().size(), 1u);
    panel.cruiseCombo.SetCurSel(0);
    panel.OnTourButton();

    // The same channel in another pane is no change of channel: the presets are not reloaded.
    fs::remove(PresetFile("1005", 2));
    view.selected = 1;
    view.Play(1, "1005", 2);
    panel.OnSelectedWindowChanged(0);
    EXPECT_EQ(panel.Presets().size(), 1u);
    // The tour belongs to the channel and not to the pane, so the move to pane 1 leaves it running
    // and the button says so.
    EXPECT_EQ(panel.TourRunningFlag(), 1);

    // The device goes off line: the tour stops and the key becomes -2; back on line it reloads.
    view.streams[3001][0].state = 0;
    panel.OnDeviceStateChanged();
    EXPECT_EQ(panel.CurrentChannelKey(), -2);
    EXPECT_FALSE(panel.IsTourRunning(key));
    EXPECT_EQ(panel.EnabledFlag(), 0);
    view.streams[3001][0].state = 1;
    panel.OnDeviceStateChanged();
    EXPECT_EQ(panel.CurrentChannelKey(), key);
    EXPECT_TRUE(panel.Presets().empty()) << "reloaded from the file, which is gone";
}

TEST_F(PtzPanel, ClosingWindowsEndsToursAndModes)
{
    WritePresets("1005", 2, {{5, MakePresetEntry(5, "Gate")}});
    WriteCruises("1005", 2, kTwoCruises);
    const int key = MakeChannelKey("1005", 2);
    // One window shown in two panes: closing it there keeps the tour, showing "Start".
    view.sharedHandles = {{0, 3000}, {1, 3000}};
    SelectPlaying("1005", 2);
    panel.cruiseCombo.SetCurSel(0);
    panel.OnTourButton();
    view.simulateModes = {0};
    panel.OnWindowClosed(3000);
    // The tour and the flag part here: the tour goes on for the pane that is left, while the
    // button is set back.
    EXPECT_TRUE(panel.IsTourRunning(key));
    EXPECT_EQ(panel.TourRunningFlag(), 0);
    EXPECT_TRUE(view.simulateModes.empty());

    // ClearWindowPtzModes leaves no pane in either mode.
    view.sharedHandles.clear();
    // Three different panes are in a mode, none of them the selected one, so clearing just the
    // selected pane would not pass.
    view.simulateModes = {1, 3};
    view.positionModes = {2};
    panel.ClearWindowPtzModes();
    EXPECT_TRUE(view.simulateModes.empty());
    EXPECT_TRUE(view.positionModes.empty());

    // Closing all ends every tour, those of panes no longer playing too.
    SelectPlaying("1005", 2);
    // Pane 2 has a mode of its own, so the call has to deal with panes besides the selected one.
    view.Play(2, "1009", 1);
    view.positionModes = {2};
    panel.OnAllWindowsClosed();
    EXPECT_FALSE(panel.IsTourRunning(key));
    EXPECT_TRUE(view.positionModes.empty());

    // A closed channel's pane loses its modes; another pane's modes stay.
    view.streams.clear();
    // Pane 1 plays another channel and pane 0 plays nothing any more, so of the two panes in
    // simulation only pane 0 loses it.
    view.Play(1, "1009", 1);
    view.simulateModes = {0, 1};
    panel.OnChannelClosed("1005", 2);
    EXPECT_EQ(view.simulateModes, std::set<int>{1});
}

namespace {

// The preset list of a panel that shows channel 2 of device "1005".
class PresetList : public PtzPanel {
protected:
    void SetUp() override
    {
        PtzPanel::SetUp();
        SelectPlaying("1005", 2);
        // Borrowed from the panel, which owns the dialog; the pointer is good as long as the panel
        // lives.
        dialog = panel.presetDlg.get();
        ASSERT_NE(dialog, nullptr);
        panel.OnPresetSettings();
        ui.Pump();
        // Cleared after the dialog is open, so a test counts only the commands its own steps send.
        view.posted.clear();
    }
    void Type(const wchar_t* number, const wchar_t* name)
    {
        // Fills the two fields and sends nothing; a test calls OnSet when it wants the entry to be
        // taken.
        dialog->SetDlgItemText(IDC_PRESET_NUMBER, number);
        dialog->SetDlgItemText(IDC_PRESET_NAME, name);
    }
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < dialog->GetRowCount(); ++row)
            rows.push_back(std::wstring(dialog->GetRowText(row, 0).GetString()) + L" " +
                           dialog->GetRowText(row, 1).GetString());
        return rows;
    }
    std::vector<std::wstring> ComboTexts()
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < panel.presetCombo.GetCount(); ++i) {
            CString text;
            panel.presetCombo.GetLBText(i, text);
            texts.push_back(text.GetString());
        }
        return texts;
    }
    std::map<int, tagPresetEntry> FilePresets()
    {
        std::map<int, tagPresetEntry> read;
        // Reads the file from the disk again, so a test can tell a stored preset from one that is
        // only in the panel's map.
        ReadPresetFile(CString(Utf8ToWide(PresetFile("1005", 2).string()).c_str()), read);
        return read;
    }

    CSetPreset* dialog = nullptr;
};

}  // namespace

TEST_F(PresetList, InputIsCheckedBeforeAnythingIsSent)
{
    struct Case {
        const wchar_t* number;
        const wchar_t* name;
        const wchar_t* message;
    };
    // Both sides of the range are tried with 0 and 129. "1a" has to be refused whole and not read
    // as 1, and the long name has 17 characters where 15 are allowed.
    const Case cases[] = {
        {L"0", L"Gate", L"Please enter an integer between 1 and 128!"},
        {L"129", L"Gate", L"Please enter an integer between 1 and 128!"},
        {L"", L"Gate", L"Please enter an integer between 1 and 128!"},
        {L"1a", L"Gate", L"Please enter an integer between 1 and 128!"},
        {L"5", L"", L"Please input preset Name!"},
        {L"5", L"A name of sixteen", L"Please input the preset Name 1 to 15 charector!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Type(c.number, c.name);
        // Counting the boxes shows that each wrong entry brings exactly one message, even where
        // two cases in a row share the text.
        const std::size_t before = ui.MessageBoxes().size();
        dialog->OnSet();
        ASSERT_EQ(ui.MessageBoxes().size(), before + 1);
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message);
        EXPECT_TRUE(view.posted.empty());
        EXPECT_TRUE(panel.Presets().empty());
    }
}

TEST_F(PresetList, AddedPresetsAreSentStoredAndListedInOrder)
{
    // Entered out of order on purpose. Sorted as text they would come out as 10, 100, 2; the lists
    // have to follow the numbers.
    for (const auto& [number, name] : {std::pair{L"10", L"Ten"}, {L"2", L"Two"}, {L"100", L"Hundred"}}) {
        Type(number, name);
        dialog->OnSet();
    }
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"2 Two", L"10 Ten", L"100 Hundred"}));
    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"2  Two", L"10  Ten", L"100  Hundred"}));
    EXPECT_EQ(FilePresets().size(), 3u);
    const auto sets = Sent(LOGIC_CMD_PTZ_EXTENDED);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].value, PRESET_SET);
    // The commands keep the order of entry, so the first one is for preset 10 although the lists
    // begin with 2.
    EXPECT_EQ(sets[0].wide32, 10);
    EXPECT_STREQ(sets[0].secondText, "Ten");
    EXPECT_EQ(sets[0].channel, 2);

    // "012" is preset 12, which is not listed: it is added without a question.
    const std::size_t boxes = ui.MessageBoxes().size();
    Type(L"012", L"Again");
    dialog->OnSet();
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);
    EXPECT_EQ(Sent(LOGIC_CMD_PTZ_EXTENDED).size(), 4u);
}

// The camera's list after the next start may lack presets set here (a camera that lost them, a list
// made before they were set): they stay listed and in the channel's file; the camera's names win
// for the numbers it lists.
TEST_F(PresetList, ACamerasListNeverDropsAPresetSetHereThatItDoesNotList)
{
    Type(L"5", L"Yellow");
    dialog->OnSet();
    Type(L"7", L"Seven");
    dialog->OnSet();
    // The camera names 1, which is new here, and 7, which was set here under another name; 5 is
    // missing from its list.
    const tagPresetEntry listed[2] = {MakePresetEntry(1, "Gate"), MakePresetEntry(7, "Gate two")};
    DispatchPresetList("1005", 2, listed, 2);

    EXPECT_EQ(ComboTexts(), (std::vector<std::wstring>{L"1  Gate", L"5  Yellow", L"7  Gate two"}));
    // The merged list has to reach the file as well, or preset 5 would be lost at the next start.
    std::vector<std::pair<int, std::string>> file;
    for (const auto& [number, entry] : FilePresets())
        file.emplace_back(number, std::string(PresetName(entry)));
    EXPECT_EQ(file, (std::vector<std::pair<int, std::string>>{{1, "Gate"}, {5, "Yellow"}, {7, "Gate two"}}));
}

TEST_F(PresetList, AListedNumberAsksBeforeItIsOverwritten)
{
    Type(L"12", L"Door");
    dialog->OnSet();
    view.posted.clear();

    // "012" is compared as the number 12, so the leading zero does not get past the question.
    Type(L"012", L"Porch");
    const int no = ui.AnswerMessageBoxes(IDNO);
    dialog->OnSet();
    // The No is meant for this one question; it is taken away so that it cannot answer later
    // boxes.
    ui.RemoveWatcher(no);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"This preset point has already been existed, do you want to cover it?");
    EXPECT_TRUE(view.posted.empty());
    CString number;
    dialog->GetDlgItemText(IDC_PRESET_NUMBER, number);
    // After a No the number field is emptied, so pressing the button again cannot repeat the same
    // request.
    EXPECT_TRUE(number.IsEmpty());

    Type(L"12", L"Porch");
    ui.AnswerMessageBoxes(IDYES);
    dialog->OnSet();
    ASSERT_EQ(Sent(LOGIC_CMD_PTZ_EXTENDED).size(), 1u);
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"12 Porch"});
    EXPECT_EQ(ComboTexts(), std::vector<std::wstring>{L"12  Porch"});

    // A clicked row locks its number and is overwritten without a question.
    dialog->list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog->OnListClick();
    const std::size_t questions = ui.MessageBoxes().size();
    dialog->SetDlgItemText(IDC_PRESET_NAME, L"Gate");
    dialog->OnSet();
    EXPECT_EQ(ui.MessageBoxes().size(), questions);
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"12 Gate"});
}

TEST_F(PresetList, ARefusedChangeIsTakenBack)
{
    Type(L"5", L"Gate");
    dialog->OnSet();
    Type(L"7", L"Door");
    dialog->OnSet();
    ASSERT_EQ(Rows().size(), 2u);

    // The device refuses the add of 7: list, combo, map and file go back to preset 5 alone.
    LogicCommand refused = MakeLogicCommand(LOGIC_CMD_PTZ_EXTENDED);
    // A value of -1 reports the failure. The record names no preset, so the panel has to remember
    // which change it made last.
    refused.value = -1;
    refused.wide40 = PRESET_SET;
    DispatchPtzEvent(&panel, refused);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Preset Operate Failed!");
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"5 Gate"});
    EXPECT_EQ(ComboTexts(), std::vector<std::wstring>{L"5  Gate"});
    EXPECT_EQ(panel.Presets().size(), 1u);
    EXPECT_EQ(FilePresets().size(), 1u);

    // A refused delete puts the preset back.
    dialog->list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog->OnListClick();
    dialog->OnDelete();
    EXPECT_TRUE(Rows().empty());
    // The same record still names PRESET_SET but now follows a delete. What is put back therefore
    // has to come from the change the panel remembers.
    DispatchPtzEvent(&panel, refused);
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"5 Gate"});
    EXPECT_EQ(FilePresets().size(), 1u);
    EXPECT_TRUE(dialog->GetDlgItem(IDC_PRESET_SET)->IsWindowEnabled());
}

TEST_F(PresetList, NothingIsSetWhileTheChannelTours)
{
    WriteCruises("1005", 2, kTwoCruises);
    // The channel was selected in SetUp, before this cruise file was written, so it has to be
    // loaded by hand.
    panel.LoadCruiseFile();
    // Preset 5 is set while no tour runs: it gives the cruise a point to call and shows that
    // setting works otherwise.
    Type(L"5", L"Gate");
    dialog->OnSet();
    panel.cruiseCombo.SetCurSel(0);
    panel.OnTourButton();
    Type(L"6", L"Yard");
    dialog->OnSet();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"One cruise of this camera is running now,can not set preset point!");
    // Preset 5 alone is left, so 6 was refused before it reached the map.
    EXPECT_EQ(panel.Presets().size(), 1u);

    // Without a playing stream a send stops, and the buttons stay usable.
    panel.OnTourButton();
    view.streams.clear();
    view.Play(0, "1005", 2, 0);
    view.Play(0, "1005", 2, 1);
    // The pane holds two streams, index 0 not playing and index 1 playing; with the id of the
    // second taken away, neither names a device that can be sent to.
    view.streams[3000][1].deviceId[0] = '\0';
    Type(L"6", L"Yard");
    dialog->OnSet();
    EXPECT_TRUE(dialog->GetDlgItem(IDC_PRESET_SET)->IsWindowEnabled());
    // No operation may stay pending, or a later refusal would undo a change that was never sent.
    EXPECT_EQ(panel.pendingOperation, 0);
    if (const std::string shots = ScreenshotFolder(); !shots.empty()) {
        EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), shots + "/ptz-preset-list.png"));
    }
}

namespace {

// The cruise editor of a panel that shows channel 2 of device "1005", presets 3, 5 and 7 listed.
class CruiseEditor : public PtzPanel {
protected:
    void Open(const char* cruises)
    {
        // Both files have to be written before the channel is selected, because selecting it is
        // what loads them.
        WritePresets(
            "1005", 2,
            {{3, MakePresetEntry(3, "Three")}, {5, MakePresetEntry(5, "Gate")}, {7, MakePresetEntry(7, "Door")}});
        WriteCruises("1005", 2, cruises);
        SelectPlaying("1005", 2);
        editor = panel.cruiseEditor.get();
        ASSERT_NE(editor, nullptr);
        // The editor's questions are answered Yes from here on, where the fixture's own answer was
        // OK.
        ui.AnswerMessageBoxes(IDYES);
        panel.OnCruiseSettings();
        ui.Pump();
    }
    std::wstring ProposedName()
    {
        CString text;
        editor->nameEdit.GetWindowText(text);
        return text.GetString();
    }
    std::vector<std::wstring> PointRows()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < editor->points.GetItemCount(); ++row)
            rows.push_back(std::wstring(editor->points.GetItemText(row, 0).GetString()) + L"/" +
                           editor->points.GetItemText(row, 2).GetString());
        return rows;
    }
    void SelectPoint(int row)
    {
        for (int i = 0; i < editor->points.GetItemCount(); ++i)
            editor->points.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    std::string CruiseFileText()
    {
        std::ifstream file(CruiseFile("1005", 2), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // Going through c_str ends the text at the first zero byte and so drops the padding of the
        // file.
        return bytes.c_str();
    }

    CCuriseDlg* editor = nullptr;
};

// Number 2 is left free between the two cruises. Point 42 names a preset that Open does not list,
// and cruise 3 has no points.
constexpr const char* kCruisesOneAndThree =
    "<CruiseConfig><Cruise id=\"1\" name=\"Yard\" pointId=\"2\"><PrePoint id=\"1\" code=\"5\" stay=\"4\"/>"
    "<PrePoint id=\"2\" code=\"42\" stay=\"9\"/></Cruise>"
    "<Cruise id=\"3\" name=\"Fence\" pointId=\"0\"/></CruiseConfig>";

}  // namespace

TEST_F(CruiseEditor, NewProposesTheFirstFreeNumberAndSavesTheCruise)
{
    Open(kCruisesOneAndThree);
    ASSERT_EQ(editor->names.GetCount(), 2);
    // Point 42 is not listed: its row is not shown, but the cruise keeps it.
    EXPECT_EQ(PointRows(), std::vector<std::wstring>{L"5/4"});
    EXPECT_EQ(panel.GetSelectedCruiseConfig()->FindCruise(1)->PrePoints().Size(), 2u);

    editor->OnNew();
    EXPECT_EQ(ProposedName(), L"NewCurise2");
    // Rows are counted from 0 in the order of the listed presets 3, 5 and 7.
    editor->presetChoices.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);  // 3
    editor->presetChoices.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);  // 5
    editor->OnAddPoints();
    // A new point starts with a stay of 5 seconds.
    EXPECT_EQ(PointRows(), (std::vector<std::wstring>{L"3/5", L"5/5"}));
    // Rows 0 and 1 were taken, so row 2 is selected next and repeated adding walks down the list.
    EXPECT_EQ(editor->presetChoices.GetNextItem(-1, LVNI_SELECTED), 2) << "the row after the last one taken";
    editor->OnSave();
    // 0 means that no edit is open, so the editor is ready for the next command.
    EXPECT_EQ(editor->operation, 0);
    ASSERT_NE(panel.GetSelectedCruiseConfig()->FindCruise(2), nullptr);
    EXPECT_NE(CruiseFileText().find("NewCurise2"), std::string::npos);
    EXPECT_EQ(panel.cruiseCombo.GetCount(), 3);
    CString middle;
    panel.cruiseCombo.GetLBText(1, middle);
    // Index 1 lies between cruises 1 and 3, so the combo is ordered by id and not by time of
    // saving.
    EXPECT_EQ(middle, CString(L"2  NewCurise2"));

    editor->OnNew();
    // Numbers 1 to 3 are taken by now, so the first free one is 4.
    EXPECT_EQ(ProposedName(), L"NewCurise4");
    editor->OnCancelEdit();
}

TEST_F(CruiseEditor, AFullDocumentRefusesTheNextCruise)
{
    std::string all = "<CruiseConfig>";
    // Fills every number from 1 to 128, so there is no gap that could be offered.
    for (int id = 1; id <= 128; ++id)
        all += "<Cruise id=\"" + std::to_string(id) + "\" name=\"C" + std::to_string(id) + "\" pointId=\"0\"/>";
    all += "</CruiseConfig>";
    Open(all.c_str());
    editor->OnNew();
    // The search runs one past the limit; the number is turned down when the cruise is saved.
    EXPECT_EQ(editor->newCruiseId, 129);
    editor->OnSave();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Please enter an integer between 1 and 128!");
    editor->OnExit();
    editor->OnNew();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"MAX Curise Number");
}

TEST_F(CruiseEditor, PointsMoveUpAndDownButNotPastTheEnds)
{
    Open(kCruisesOneAndThree);
    editor->OnModify();
    // Preset 5 is added although the cruise already has it: a cruise may visit a preset twice. The
    // stays, 4 for the old point and 5 for the new one, tell the two apart.
    for (int row : {0, 1, 2}) {
        editor->presetChoices.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        editor->OnAddPoints();
    }
    ASSERT_EQ(PointRows(), (std::vector<std::wstring>{L"5/4", L"3/5", L"5/5", L"7/5"}));
    SelectPoint(0);
    // The first row has nothing above it, so the call has to leave the order alone, as OnPointDown
    // does for the last row.
    editor->OnPointUp();
    EXPECT_EQ(PointRows().front(), L"5/4");
    SelectPoint(3);
    editor->OnPointDown();
    EXPECT_EQ(PointRows().back(), L"7/5");
    // Row 3 is still selected after the refused move, so preset 7 changes places with the second
    // 5.
    editor->OnPointUp();
    EXPECT_EQ(PointRows(), (std::vector<std::wstring>{L"5/4", L"3/5", L"7/5", L"5/5"}));
    SelectPoint(0);
    editor->OnPointDown();
    EXPECT_EQ(PointRows(), (std::vector<std::wstring>{L"3/5", L"5/4", L"7/5", L"5/5"}));
    // Row 1 is the original point "5/4" after the move before.
    SelectPoint(1);
    editor->OnRemovePoints();
    EXPECT_EQ(PointRows(), (std::vector<std::wstring>{L"3/5", L"7/5", L"5/5"}));
    editor->OnSave();
    XMLCruise* saved = panel.GetSelectedCruiseConfig()->FindCruise(1);
    ASSERT_NE(saved, nullptr);
    // Three is the number of rows shown. The point for preset 42 was never shown in the list, so
    // it is not among the points saved.
    EXPECT_EQ(saved->PrePoints().Size(), 3u);
    if (const std::string shots = ScreenshotFolder(); !shots.empty()) {
        editor->UpdateWindow();
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(editor->GetSafeHwnd(), shots + "/ptz-cruise-editor.png"));
    }
}

TEST_F(CruiseEditor, TheRunningCruiseIsNeitherModifiedNorDeleted)
{
    Open(kCruisesOneAndThree);
    panel.cruiseCombo.SetCurSel(0);
    panel.OnTourButton();
    // Makes sure that the tour really runs cruise 1, the one selected in the editor; otherwise the
    // refusals below would prove nothing.
    ASSERT_EQ(panel.RunningCruiseId(MakeChannelKey("1005", 2)), 1);
    editor->names.SetCurSel(0);
    editor->OnModify();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"This cruise is running now,can not be modified!");
    // The refused change must not open an edit, or a later save would store it after all.
    EXPECT_EQ(editor->operation, 0);
    editor->OnDelete();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"This cruise is running now,can not be deleted!");
    EXPECT_NE(panel.GetSelectedCruiseConfig()->FindCruise(1), nullptr);
}

TEST_F(CruiseEditor, AFailedSaveRollsTheDocumentBack)
{
    Open(kCruisesOneAndThree);
    // The cruise file cannot be written: a folder stands in its place.
    fs::remove(CruiseFile("1005", 2));
    // A stream cannot open a folder for writing, so each save below fails the same way on any
    // account.
    fs::create_directories(CruiseFile("1005", 2));

    editor->names.SetCurSel(1);  // Fence, id 3
    // Called by hand because setting the selection from code sends no selection change message.
    editor->OnSelChangeCruise();
    editor->OnDelete();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to delete this cruise!");
    ASSERT_NE(panel.GetSelectedCruiseConfig(), nullptr);
    EXPECT_NE(panel.GetSelectedCruiseConfig()->FindCruise(3), nullptr) << "the delete is undone";
    // The failed delete also has to end the operation, so that the modification below can start.
    EXPECT_EQ(editor->operation, 0);

    editor->names.SetCurSel(0);
    editor->OnSelChangeCruise();
    editor->OnModify();
    editor->nameEdit.SetWindowText(L"Renamed");
    editor->OnSave();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to modify this cruise!");
    XMLCruise* yard = panel.GetSelectedCruiseConfig()->FindCruise(1);
    ASSERT_NE(yard, nullptr);
    // The document has to match what was there before the edit, including the point for preset 42,
    // which the rows do not show; hence two points.
    EXPECT_EQ(FieldText(yard->name), "Yard");
    EXPECT_EQ(yard->PrePoints().Size(), 2u);

    editor->OnNew();
    editor->OnSave();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to save this cruise!");
    // Number 2 was the free one offered to the new cruise; after the failed save it has to be free
    // again.
    EXPECT_EQ(panel.GetSelectedCruiseConfig()->FindCruise(2), nullptr);
}
