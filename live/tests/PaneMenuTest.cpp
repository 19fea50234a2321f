/*
 * Drives the pane's popup menu and its submenus as real windows with simulated mouse and keyboard
 * input, then checks what is shown, enabled and placed and what reaches the main dialog. A
 * tagPaneMenuState goes in through ShowForPane; results come back as window styles and rectangles,
 * as command ids in the host's commands, or as messages recorded in its channels. The outputs of a
 * decoder come from a small fixed organisation that the host loads in its constructor. Input and
 * activation changes are delivered by pumping the session, so the window checks come after a Pump.
 */
#include "live/PaneMenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "automation/Automation.h"
#include "model/OrganizationCache.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"

namespace {

// Decoders 7 (8 outputs) and 9 (16 outputs) in the decoder department.
class DecoderSource : public IOrganizationSource {
public:
    bool IsReady() override { return true; }
    // Fills root with one department that holds both devices. The objects are allocated here and
    // handed over through AddDevice and AddDepartment; this function keeps no pointer and deletes
    // nothing.
    int CopyOrganization(CFLOrganization* root) override
    {
        auto* department = new CFLDepartment();
        department->departmentId = ORG_DECODER_DEPARTMENT;
        // The ids are text here but plain numbers in the pane state, so "7" has to correspond to
        // decoder number 7 there. The two output counts sit on either side of ten, which the
        // placement of the channel list depends on.
        for (auto [id, outputs] : {std::pair{"7", 8}, std::pair{"9", 16}}) {
            auto* device = new CFLDevice();
            std::snprintf(device->deviceId, sizeof device->deviceId, "%s", id);
            // The device type turns up in the channel captions: output index 2 of a device of type
            // NVD is expected as "NVD-W-3".
            std::snprintf(device->deviceType, sizeof device->deviceType, "NVD");
            std::snprintf(device->name, sizeof device->name, "Decoder %s", id);
            device->outputCount = outputs;
            department->AddDevice(0, device);
        }
        root->AddDepartment(0, department);
        return 0;
    }
    // The assignment is also the return value: the state is set to 0 and 0 is returned. The next
    // three queries work the same way.
    int GetDeviceOnlineState(const char*, int* state) override { return *state = 0; }
    int GetServerOnlineState(const char*, int* state) override { return *state = 0; }
    int GetAlarmHostOnlineState(const char*, int* state) override { return *state = 0; }
    int GetIdmsOnlineState(const char*, int, int* state) override { return *state = 0; }
    // The comma operator sets the count to 0 first and then returns -1, so a caller that ignores
    // the result still reads an empty list. The stream pointer is left untouched.
    int GetWindowStreams(int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetChannelStreams(const char*, int, int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetAllStreams(LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetRecordState(const char*, int, int) override { return 0; }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
};

// The main working dialog as the menu sees it: the commands it runs and the channel messages
// posted to its window.
class RecordingHost : public CWnd, public IPaneMenuHost {
public:
    RecordingHost()
    {
        // A real popup window is needed because the menu gets its handle from PaneMenuTarget and
        // one test gives it the activation.
        CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0);
        // Rebuild runs here so that the decoders are loaded before a test shows the menu.
        organization.Rebuild();
    }
    // The window is destroyed in this destructor's own body, while WindowProc still dispatches to
    // this class and the vectors it writes to are alive.
    ~RecordingHost() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    void OnPaneMenuCommand(UINT id) override { commands.push_back(id); }
    HWND PaneMenuTarget() override { return m_hWnd; }
    COrganizationCache* PaneMenuOrganization() override { return &organization; }

    // Ids in the order they arrived. Tests clear the vector just before a click, so comparing it
    // with a one-element vector also proves that the command ran once.
    std::vector<UINT> commands;
    std::vector<std::pair<WPARAM, LPARAM>> channels;
    // Declared before organization, which keeps its address: members are built in this order and
    // destroyed in reverse, so the source outlives the cache.
    DecoderSource source;
    COrganizationCache organization{&source};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Records the message and still passes it on to CWnd, so the window's normal handling does
        // not change.
        if (message == WM_SEND_TO_TV_CHANNEL)
            channels.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a freshly created menu that is attached to a recording host, with the skin
// services installed for the length of the test.
class PaneMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second service returns its key unchanged, so expected captions can be written as
        // plain literals without a language table.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs against a
        // menu without windows.
        ASSERT_TRUE(menu.Create(&host, CString(VELA_PROGRAM_DIR L"/")));
        ui.Pump();
    }
    // The services are installed through a free function and not held by the fixture, so they are
    // replaced with empty ones for whatever test runs next.
    void TearDown() override { InstallSkinServices(SkinServices{}); }

    // The common starting state: video and all three rights, with the talk, sound, record and
    // ratio flags left at their defaults. Window index 2 gives the title "Window:3". Decoder 11 is
    // missing from DecoderSource on purpose, for the empty channel list.
    static tagPaneMenuState Playing()
    {
        tagPaneMenuState state;
        state.windowIndex = 2;
        state.hasVideo = true;
        state.mayEditTasks = state.mayPlayback = state.mayLocate = true;
        state.decoders = {{7, "Decoder 7"}, {9, "Decoder 9"}, {11, "Gone"}};
        return state;
    }

    // The default point leaves room to the right and below on a 1024 by 768 screen, so the menu
    // opens at the cursor without being flipped.
    void Show(const tagPaneMenuState& state, POINT at = {300, 200})
    {
        menu.ShowForPane(state, at);
        ui.Pump();
    }

    // Rests the mouse on a window's centre and lets the forwarded moves arrive.
    void Rest(CWnd& window)
    {
        // Aiming at the centre keeps the pointer off the gaps between items, which would close the
        // submenus.
        ui.MoveTo(vela::automation::Session::CentreOf(window.GetSafeHwnd()));
        ui.Pump();
    }

    // The window's own visibility, whether or not its submenu is open.
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    static bool Enabled(CWnd& window) { return ::IsWindowEnabled(window.GetSafeHwnd()) != FALSE; }
    static CRect ScreenRect(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect;
    }

    // Members are destroyed in reverse order: the menu goes first, then the host it was created
    // with, and the session that drives both goes last.
    vela::automation::Session ui;
    RecordingHost host;
    CMenuDlg menu;
};

// Enabled states and faces of every item over the pane states the main dialog reports.
TEST_F(PaneMenu, ItemsAndFacesFollowThePaneState)
{
    // Each string holds one '0' or '1' per control. Position i belongs to entry i of the matching
    // array below, so strings and arrays must change together.
    struct Case {
        const char* name;
        tagPaneMenuState state;
        // title talk snapshot record output save locate wall close ratio full
        const char* enabled;
        // talk record ratio full audio: 1 when the alternate face shows
        const char* alternates;
        // audio colour task favourite playNow playback map
        const char* subItems;
    };
    // Returns a changed copy of Playing(), so each row names just the flag that differs and rows
    // cannot influence one another.
    auto with = [](auto change) {
        tagPaneMenuState state = Playing();
        change(state);
        return state;
    };
    tagPaneMenuState empty;
    tagPaneMenuState emptyFull;
    emptyFull.fullScreen = true;
    // Reading a row: "10000100100" has ones at positions 0, 5 and 8, so title, save and close are
    // enabled on an empty pane. "1111011" has its zero at position 4, playNow, which is off even
    // with every right. With video, the flags for talk, recording and ratio swap the face but
    // leave the normal item enabled behind it.
    const Case cases[] = {
        {"empty pane", empty, "10000100100", "00000", "0001000"},
        {"empty pane in full screen", emptyFull, "10000100100", "00010", "0001000"},
        {"pane in state 2", with([](auto& s) { s.closeDisabled = true; }), "11111111011", "00000", "1111011"},
        {"playing with every right", Playing(), "11111111111", "00000", "1111011"},
        {"playing without rights 2, 6, 20",
         with([](auto& s) { s.mayEditTasks = s.mayPlayback = s.mayLocate = false; }), "11111111111", "00000",
         "1101000"},
        {"talk running", with([](auto& s) { s.talkOn = true; }), "11111111111", "10000", "1111011"},
        {"talk being connected", with([](auto& s) { s.talkUnavailable = true; }), "10111111111", "00000",
         "1111011"},
        {"sound on", with([](auto& s) { s.soundOn = true; }), "11111111111", "00001", "1111011"},
        {"recording", with([](auto& s) { s.recording = true; }), "11111111111", "01000", "1111011"},
        {"native ratio", with([](auto& s) { s.ratioOn = true; }), "11111111111", "00100", "1111011"},
        {"native ratio without video", [] {
             tagPaneMenuState s;
             s.ratioOn = true;
             return s;
         }(), "10000100100", "00000", "0001000"},
    };
    CMenuBmp& items = menu.skinItems;
    // Same order as the enabled string. These are the normal faces, whose enabled state is checked
    // even while the alternate face covers for them.
    CMenuButton* const normal[] = {&items.title, &items.talk,   &items.snapshot, &items.record,
                                   &items.output, &items.save,  &items.locate,   &items.tvWall,
                                   &items.close, &items.proportion, &items.fullScreen};
    struct Pair {
        CMenuButton* normal;
        CMenuButton* alternate;
    };
    // Same order as the alternates string. The audio pair belongs to the output submenu and not to
    // the main menu, yet follows the same rule.
    const Pair pairs[] = {{&items.talk, &menu.talkOn},
                          {&items.record, &menu.recordOn},
                          {&items.proportion, &menu.ratioOn},
                          {&items.fullScreen, &menu.fullOn},
                          {&menu.outMenu.skinItems.audio, &menu.outMenu.audioOn}};
    // The submenu items are checked without opening a submenu, so ShowForPane must already have
    // set their enabled state.
    CMenuButton* const subItems[] = {&menu.outMenu.skinItems.audio,     &menu.outMenu.skinItems.color,
                                     &menu.saveMenu.skinItems.task,     &menu.saveMenu.skinItems.favorite,
                                     &menu.locateMenu.skinItems.playNow, &menu.locateMenu.skinItems.playback,
                                     &menu.locateMenu.skinItems.map};
    for (const Case& c : cases) {
        Show(c.state);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(Enabled(*normal[i]), c.enabled[i] == '1') << c.name << ", item " << i;
        for (int i = 0; i < 5; ++i) {
            // The two faces of a pair exclude each other: one is shown exactly when the other is
            // hidden. If both were shown they would overlap, and if neither were, the menu would
            // have a hole.
            const bool alternate = c.alternates[i] == '1';
            EXPECT_EQ(Shown(*pairs[i].alternate), alternate) << c.name << ", face " << i;
            EXPECT_EQ(Shown(*pairs[i].normal), !alternate) << c.name << ", face " << i;
            if (alternate) {
                // A visible alternate face must be usable even if its normal item is off. The
                // empty pane in full screen needs this: its normal full-screen item is disabled,
                // but the alternate one still has to lead out of full screen.
                EXPECT_TRUE(Enabled(*pairs[i].alternate)) << c.name << ", face " << i;
            }
        }
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Enabled(*subItems[i]), c.subItems[i] == '1') << c.name << ", submenu item " << i;
        // The caption counts from one and the index from zero: index 2 gives "Window:3", and the
        // default states give "Window:1".
        EXPECT_EQ(items.title.Caption(), CString(c.state.windowIndex == 2 ? L"Window:3" : L"Window:1"))
            << c.name;
        // Closes the menu so that the next state is applied to a hidden menu and not to one
        // already open.
        menu.HideMenu();
    }
}

// Cursor near the bounds of the monitor that holds it: a menu that fits exactly stays, one
// pixel more and it opens to the left or upwards; off every monitor the primary screen counts.
TEST_F(PaneMenu, OpensLeftOrUpwardsAtTheBoundsOfTheCursorsMonitor)
{
    // Two monitors side by side with different heights, so a result based on the wrong monitor
    // differs from the expected one.
    vela::automation::Session::UseHeadlessMonitors({RECT{0, 0, 1024, 768}, RECT{1024, 0, 2304, 1024}});
    struct Case {
        POINT cursor;
        POINT expected;
    };
    // The menu is 135 by 285. At x 889 its right edge is 1024 and it stays; at 890 it would reach
    // 1025, so it opens at 890 - 135 = 755. Vertically, 483 stays and 484 becomes 199. At (1100,
    // 700) the bottom is 985, which fits the second monitor's 1024 but would not fit 768. At (500,
    // 900) the bottom would be 1185, past the primary's 768, so y becomes 615.
    const Case cases[] = {
        {{1024 - 135, 100}, {1024 - 135, 100}},         {{1024 - 134, 100}, {1024 - 134 - 135, 100}},
        {{100, 768 - 285}, {100, 768 - 285}},           {{100, 768 - 284}, {100, 768 - 284 - 285}},
        {{2304 - 135, 1024 - 285}, {2304 - 135, 1024 - 285}}, {{2304 - 134, 1024 - 284}, {2304 - 269, 1024 - 569}},
        {{1100, 700}, {1100, 700}},                     // the second monitor is taller than the first
        {{500, 900}, {500, 900 - 285}},                 // below the first monitor: on none, the primary's bounds
    };
    for (const Case& c : cases) {
        const POINT at = CMenuDlg::Placement(c.cursor);
        EXPECT_EQ(at.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(at.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
    }
    // Placement was called directly above; this shows that the real window follows it. Cursor
    // (890, 484) overflows both ways, so the menu occupies (755, 199) to (890, 484).
    Show(Playing(), {1024 - 134, 768 - 284});
    EXPECT_EQ(ScreenRect(menu), CRect(1024 - 269, 768 - 569, 1024 - 134, 768 - 284));
    // The monitor layout is static and outlives the fixture, so it is cleared here. The checks
    // above are all EXPECT, so a failed one does not skip this line.
    vela::automation::Session::UseHeadlessMonitors({});
}

// Resting on an item opens its submenu beside it; the close item and the gaps hide them all.
TEST_F(PaneMenu, SubmenusOpenBesideTheirItemsAndCloseWhenTheMouseLeaves)
{
    Show(Playing());
    // Holds references to the menu's own windows, so the table stays valid as long as the fixture
    // does.
    struct Case {
        CMenuButton& item;
        CWnd& submenu;
        int height;
    };
    // The wall list's height depends on the state: 32 pixels for each of the three decoders plus
    // 6, or 102. The other three heights are fixed.
    const Case cases[] = {{menu.skinItems.output, menu.outMenu, 68},
                          {menu.skinItems.save, menu.saveMenu, 68},
                          {menu.skinItems.locate, menu.locateMenu, 100},
                          {menu.skinItems.tvWall, menu.tvWallMenu, 3 * 32 + 6}};
    // Gone through twice, the second time from the last: each opens alone, its sibling's closed.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The second round counts down from the last entry: i = 0 gives index 3, i = 3 gives
            // index 0. Every neighbouring change is thus tried in both directions.
            const Case& c = cases[round == 0 ? i : std::size(cases) - 1 - i];
            Rest(c.item);
            ASSERT_TRUE(Shown(c.submenu));
            const CRect item = ScreenRect(c.item);
            // The submenu starts at the item's right edge and top. Its width of 136 is one pixel
            // more than the main menu's 135.
            EXPECT_EQ(ScreenRect(c.submenu), CRect(item.right, item.top, item.right + 136, item.top + c.height));
            // Entries are compared by window address, so the submenu just opened is left out and
            // the other three must be hidden.
            for (const Case& other : cases)
                EXPECT_TRUE(&other.submenu == &c.submenu || !Shown(other.submenu))
                    << "a sibling's submenu stays open under the one opened";
        }
    // The wall list with a decoder's outputs open, then "Output": both lists close.
    Rest(menu.skinItems.tvWall);
    // This opens a third level. Moving to another main item then has to close two windows, the
    // list and the list opened from it.
    Rest(menu.tvWallMenu.skinItems.decoders[0]);
    ASSERT_TRUE(Shown(menu.tvChanMenu));
    Rest(menu.skinItems.output);
    EXPECT_TRUE(Shown(menu.outMenu));
    EXPECT_FALSE(Shown(menu.tvWallMenu)) << "the wall list under the Output submenu";
    EXPECT_FALSE(Shown(menu.tvChanMenu)) << "the decoder's outputs under the Output submenu";
    Rest(menu.skinItems.save);
    ASSERT_TRUE(Shown(menu.saveMenu));
    Rest(menu.skinItems.close);
    // The element type is spelled out because the submenus have different classes; a bare braced
    // list could not settle on one pointer type.
    for (CWnd* submenu : std::initializer_list<CWnd*>{&menu.outMenu, &menu.saveMenu, &menu.locateMenu,
                                                     &menu.tvWallMenu, &menu.tvChanMenu})
        EXPECT_FALSE(Shown(*submenu));
    EXPECT_TRUE(Shown(menu));

    // Three decoders: items 1 to 3 at y 10, 40 and 70 of the wall list, the rest hidden and off.
    Rest(menu.skinItems.tvWall);
    CMenuTvWallBmp& wall = menu.tvWallMenu.skinItems;
    // Items beyond the decoder count must be disabled as well as hidden, so every slot is checked
    // and not just the used ones.
    for (int i = 0; i < kMenuDecoderItems; ++i) {
        EXPECT_EQ(Shown(wall.decoders[i]), i < 3) << i;
        EXPECT_EQ(Enabled(wall.decoders[i]), i < 3) << i;
    }
    for (int i = 0; i < 3; ++i) {
        CRect rect = ScreenRect(wall.decoders[i]);
        // The expected positions are relative to the wall list, so the screen rectangle is
        // converted first. Items are 25 high at a step of 30: the third runs from y 70 to 95.
        menu.tvWallMenu.ScreenToClient(&rect);
        EXPECT_EQ(rect, CRect(3, 10 + 30 * i, 132, 35 + 30 * i)) << i;
    }
    EXPECT_EQ(wall.decoders[1].Caption(), CString(L"Decoder 9"));

    // On an empty pane the video items open nothing; the save submenu offers the favourite only.
    menu.HideMenu();
    Show(tagPaneMenuState{});
    // The output item is disabled without video, so resting on it must not open its submenu.
    Rest(menu.skinItems.output);
    EXPECT_FALSE(Shown(menu.outMenu));
    Rest(menu.skinItems.save);
    EXPECT_TRUE(Shown(menu.saveMenu));
    EXPECT_FALSE(Enabled(menu.saveMenu.skinItems.task));
    EXPECT_TRUE(Enabled(menu.saveMenu.skinItems.favorite));
}

// Twenty decoders: sixteen items, a wall list 646 pixels high; more than 64 are cut to 64.
TEST_F(PaneMenu, ManyDecodersShowTheFirstSixteenAndKeepAtMostSixtyFour)
{
    // Keeps the rights and video of Playing() but replaces its three decoders, so the count is
    // exactly twenty.
    tagPaneMenuState state = Playing();
    state.decoders.clear();
    for (int i = 0; i < 20; ++i)
        state.decoders.emplace_back(100 + i, "D" + std::to_string(i));
    Show(state);
    Rest(menu.skinItems.tvWall);
    // The height counts all twenty decoders, 20 * 32 + 6 = 646, not just the sixteen that have an
    // item.
    EXPECT_EQ(ScreenRect(menu.tvWallMenu).Height(), 646);
    for (int i = 0; i < kMenuDecoderItems; ++i)
        EXPECT_TRUE(Shown(menu.tvWallMenu.skinItems.decoders[i])) << i;

    // Number 1000 + i makes the stored position readable: slot 63 must hold 1063.
    std::vector<int> many(70);
    for (int i = 0; i < 70; ++i)
        many[static_cast<std::size_t>(i)] = 1000 + i;
    // Called directly, past ShowForPane. Of the 70 numbers, indexes 0 to 63 are kept, and asking
    // for index 64 gives 0 and not 1064.
    menu.tvWallMenu.SetDecoders(70, many.data());
    EXPECT_EQ(menu.tvWallMenu.DecoderNumber(63), 1063);
    EXPECT_EQ(menu.tvWallMenu.DecoderNumber(64), 0);
}

// The command items reach the main dialog's operations and hide the menu; the title and the
// items that open submenus do nothing and the menu stays.
TEST_F(PaneMenu, ItemsRunTheirOperationsAndHideTheMenu)
{
    tagPaneMenuState state = Playing();
    Show(state);
    ui.Click(menu.skinItems.title.GetSafeHwnd());
    ui.Pump();
    EXPECT_TRUE(Shown(menu));
    EXPECT_TRUE(host.commands.empty());
    // Clicking an item that opens a submenu must not send a command; such items are there to lead
    // to their submenu.
    ui.Click(menu.skinItems.save.GetSafeHwnd());
    ui.Pump();
    EXPECT_TRUE(host.commands.empty());

    // An empty setUp means the plain Playing() state. The item is fetched through a function when
    // it is clicked.
    struct Case {
        std::function<void(tagPaneMenuState&)> setUp;
        std::function<CWnd&()> item;
        UINT expected;
    };
    // Talk, record, ratio and full screen each send a different id from their alternate face, so
    // the host can tell switching on from switching off.
    const Case cases[] = {
        {{}, [&]() -> CWnd& { return menu.skinItems.talk; }, IDC_MENU_TALK},
        {[](auto& s) { s.talkOn = true; }, [&]() -> CWnd& { return menu.talkOn; }, IDC_MENU_TALK_ON},
        {{}, [&]() -> CWnd& { return menu.skinItems.snapshot; }, IDC_MENU_SNAPSHOT},
        {{}, [&]() -> CWnd& { return menu.skinItems.record; }, IDC_MENU_RECORD},
        {[](auto& s) { s.recording = true; }, [&]() -> CWnd& { return menu.recordOn; }, IDC_MENU_RECORD_ON},
        {{}, [&]() -> CWnd& { return menu.skinItems.proportion; }, IDC_MENU_RATIO},
        {[](auto& s) { s.ratioOn = true; }, [&]() -> CWnd& { return menu.ratioOn; }, IDC_MENU_RATIO_ON},
        {{}, [&]() -> CWnd& { return menu.skinItems.fullScreen; }, IDC_MENU_FULL},
        {[](auto& s) { s.fullScreen = true; }, [&]() -> CWnd& { return menu.fullOn; }, IDC_MENU_FULL_ON},
        {{}, [&]() -> CWnd& { return menu.skinItems.close; }, IDC_MENU_CLOSE},
    };
    for (const Case& c : cases) {
        tagPaneMenuState caseState = Playing();
        // Calling an empty std::function throws, hence the test before the call.
        if (c.setUp)
            c.setUp(caseState);
        // Each click hides the menu, so it has to be shown again for every case.
        Show(caseState);
        host.commands.clear();
        ui.Click(c.item().GetSafeHwnd());
        ui.Pump();
        EXPECT_EQ(host.commands, std::vector<UINT>{c.expected}) << c.expected;
        EXPECT_FALSE(Shown(menu)) << c.expected;
    }
}

// The submenus' items: each reaches its operation and closes the whole family; the alternate
// audio face acts as the normal one; the never-enabled "PbNow" has no operation.
TEST_F(PaneMenu, SubmenuItemsRunTheirOperationsAndCloseTheFamily)
{
    // The opener is the main item to rest on first, because the submenu holding the item is closed
    // until then.
    struct Case {
        bool soundOn;
        std::function<CMenuButton&()> opener;
        std::function<CMenuButton&()> item;
        UINT expected;
    };
    // Both audio faces expect the same IDC_MENU_AUDIO, unlike the main menu's pairs, which have
    // separate ids.
    const Case cases[] = {
        {false, [&]() -> CMenuButton& { return menu.skinItems.output; },
         [&]() -> CMenuButton& { return menu.outMenu.skinItems.audio; }, IDC_MENU_AUDIO},
        {true, [&]() -> CMenuButton& { return menu.skinItems.output; },
         [&]() -> CMenuButton& { return menu.outMenu.audioOn; }, IDC_MENU_AUDIO},
        {false, [&]() -> CMenuButton& { return menu.skinItems.output; },
         [&]() -> CMenuButton& { return menu.outMenu.skinItems.color; }, IDC_MENU_COLOR},
        {false, [&]() -> CMenuButton& { return menu.skinItems.save; },
         [&]() -> CMenuButton& { return menu.saveMenu.skinItems.task; }, IDC_MENU_TASK},
        {false, [&]() -> CMenuButton& { return menu.skinItems.save; },
         [&]() -> CMenuButton& { return menu.saveMenu.skinItems.favorite; }, IDC_MENU_FAVORITE},
        {false, [&]() -> CMenuButton& { return menu.skinItems.locate; },
         [&]() -> CMenuButton& { return menu.locateMenu.skinItems.playback; }, IDC_MENU_PLAYBACK},
        {false, [&]() -> CMenuButton& { return menu.skinItems.locate; },
         [&]() -> CMenuButton& { return menu.locateMenu.skinItems.map; }, IDC_MENU_MAP},
    };
    for (const Case& c : cases) {
        tagPaneMenuState state = Playing();
        state.soundOn = c.soundOn;
        Show(state);
        Rest(c.opener());
        // Cleared after the hover, so the comparison covers the click alone.
        host.commands.clear();
        ui.Click(c.item().GetSafeHwnd());
        ui.Pump();
        EXPECT_EQ(host.commands, std::vector<UINT>{c.expected}) << c.expected;
        EXPECT_FALSE(Shown(menu)) << c.expected;
        // The item's parent is the submenu that contains it, so this checks the right submenu
        // without naming it in the table.
        EXPECT_FALSE(Shown(*c.item().GetParent())) << c.expected;
    }
    Show(Playing());
    Rest(menu.skinItems.locate);
    // Even Playing(), with video and all three rights, leaves this item off.
    EXPECT_FALSE(Enabled(menu.locateMenu.skinItems.playNow));
}

// The TV-wall list: resting on a decoder opens its outputs beside it (or at y 50 when there are
// more than ten); a channel posts its index and the decoder number and closes the family.
TEST_F(PaneMenu, TvChannelGoesToTheMainDialogWithItsDecoder)
{
    Show(Playing());
    Rest(menu.skinItems.tvWall);
    CMenuTvWallBmp& wall = menu.tvWallMenu.skinItems;
    Rest(wall.decoders[0]);
    ASSERT_TRUE(Shown(menu.tvChanMenu));
    const CRect decoder = ScreenRect(wall.decoders[0]);
    // Decoder 7 has eight outputs, so the list is 8 * 32 + 6 = 262 high and starts at the decoder
    // item's top.
    EXPECT_EQ(ScreenRect(menu.tvChanMenu), CRect(decoder.right, decoder.top, decoder.right + 136, decoder.top + 262));
    EXPECT_TRUE(Shown(menu.tvWallMenu)) << "the wall list stays while its channel list is active";
    for (int i = 0; i < kMenuChannelItems; ++i)
        EXPECT_EQ(Shown(menu.tvChanMenu.skinItems.channels[i]), i < 8) << i;
    // The caption joins the device type to an output number counted from one, so index 2 reads 3.
    EXPECT_EQ(menu.tvChanMenu.skinItems.channels[2].Caption(), CString(L"NVD-W-3"));

    Rest(wall.decoders[1]);
    // Sixteen outputs make the list 16 * 32 + 6 = 518 high. Being more than ten, they put its top
    // at y 50 instead of at the item's top.
    EXPECT_EQ(ScreenRect(menu.tvChanMenu), CRect(decoder.right, 50, decoder.right + 136, 50 + 518));
    // A decoder the organisation does not hold opens an empty list.
    Rest(wall.decoders[2]);
    // Number 11 matches no device, so there are no outputs and just the 6 pixels of border remain.
    EXPECT_EQ(ScreenRect(menu.tvChanMenu).Height(), 6);

    // Back on the eight-output decoder, the outputs 9 to 16 of the other one are gone.
    Rest(wall.decoders[1]);
    Rest(wall.decoders[0]);
    for (int i = 0; i < kMenuChannelItems; ++i)
        EXPECT_EQ(Shown(menu.tvChanMenu.skinItems.channels[i]), i < 8) << i;

    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/pane-menu-tv-wall.png"));
    }

    Rest(wall.decoders[0]);
    ui.Click(menu.tvChanMenu.skinItems.channels[2].GetSafeHwnd());
    ui.Pump();
    // wParam is the channel's index from zero, lParam the decoder number: the third output of
    // decoder 7 arrives as {2, 7}.
    EXPECT_EQ(host.channels, (std::vector<std::pair<WPARAM, LPARAM>>{{2, 7}}));
    EXPECT_FALSE(Shown(menu.tvChanMenu));
    EXPECT_FALSE(Shown(menu.tvWallMenu));
    EXPECT_FALSE(Shown(menu));

    // "SynCancel" only closes the list and the menu.
    Show(Playing());
    tagPaneMenuState many = Playing();
    // Added to the three from Playing() this gives nineteen decoders, more than the sixteen items
    // can show.
    for (int i = 0; i < 16; ++i)
        many.decoders.emplace_back(200 + i, "X");
    Show(many);
    Rest(menu.skinItems.tvWall);
    ui.Click(wall.synCancel.GetSafeHwnd());
    ui.Pump();
    EXPECT_FALSE(Shown(menu.tvWallMenu));
    EXPECT_FALSE(Shown(menu));
    // Covers the whole test: the channel travelled as a window message, and closing the list is no
    // command either.
    EXPECT_TRUE(host.commands.empty());
}

// Another window taking the activation hides the menu and its submenus; a submenu taking it
// does not.
TEST_F(PaneMenu, LosingActivationOutsideTheFamilyHidesTheMenu)
{
    Show(Playing());
    Rest(menu.skinItems.save);
    ASSERT_TRUE(Shown(menu.saveMenu));
    EXPECT_TRUE(Shown(menu));
    // Going from one submenu to another moves the activation inside the family, so the old submenu
    // closes while the main menu stays.
    Rest(menu.skinItems.tvWall);
    EXPECT_TRUE(Shown(menu.tvWallMenu));
    EXPECT_FALSE(Shown(menu.saveMenu)) << "the submenu that lost the activation hid itself";
    EXPECT_TRUE(Shown(menu));

    ::SetActiveWindow(host.GetSafeHwnd());
    // The change of activation is handled while pumping; the host is outside the family, so
    // everything must be hidden afterwards.
    ui.Pump();
    EXPECT_FALSE(Shown(menu.tvWallMenu));
    EXPECT_FALSE(Shown(menu));

    // Escape closes the menu and whatever it opened.
    Show(Playing());
    Rest(menu.skinItems.save);
    ASSERT_TRUE(Shown(menu.saveMenu));
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_FALSE(Shown(menu.saveMenu));
    EXPECT_FALSE(Shown(menu));
    Show(Playing());
    // The same key with no submenu open, so the main menu has to handle Escape by itself.
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_FALSE(Shown(menu));
}

// The TV wall list paints the program's background picture. The picture is read when the list is
// first painted, not when the menu is made with the main window: here it is put in place only after.
TEST(PaneMenuBackground, TheTvWallListPaintsThePictureItFindsWhenFirstShown)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from sharing a folder.
    const fs::path folder = fs::temp_directory_path() / ("pane-menu-background-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "bmp");
    // The link supplies the program's Interface files, while bmp stays an empty folder of this
    // test's own.
    fs::create_directory_symlink(fs::path(VELA_PROGRAM_DIR) / "Interface", folder / "Interface");
    InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
    vela::automation::Session ui;
    RecordingHost host;
    CMenuDlg menu;
    // The menu is created while the picture does not exist yet. Moving this below the saving of
    // the bitmap would defeat the test, since a picture read at creation would pass too.
    ASSERT_TRUE(menu.Create(&host, CString((folder.string() + "/").c_str())));
    ui.Pump();

    constexpr COLORREF kPicture = RGB(12, 140, 56);
    HDC memory = ::CreateCompatibleDC(nullptr);
    // At 200 by 700 the picture is larger than the list with one decoder, so every sampled point
    // falls on it.
    HBITMAP picture = ::CreateBitmap(200, 700, 1, 32, nullptr);
    // The previous bitmap is kept so that the new one can be deselected before it is saved and
    // deleted; GDI does not delete a bitmap that is selected into a device context.
    HGDIOBJ old = ::SelectObject(memory, picture);
    HBRUSH brush = ::CreateSolidBrush(kPicture);
    const RECT all{0, 0, 200, 700};
    ::FillRect(memory, &all, brush);
    ::SelectObject(memory, old);
    ASSERT_TRUE(SaveBitmapToFile(picture, (folder.wstring() + L"/bmp/StateShow_bg.bmp").c_str()));
    ::DeleteObject(brush);
    ::DeleteObject(picture);
    ::DeleteDC(memory);

    tagPaneMenuState state;
    state.windowIndex = 2;
    state.hasVideo = true;
    state.decoders = {{7, "Decoder 7"}};
    menu.ShowForPane(state, POINT{300, 200});
    ui.Pump();
    ui.MoveTo(vela::automation::Session::CentreOf(menu.skinItems.tvWall.GetSafeHwnd()));
    ui.Pump();
    ASSERT_TRUE((menu.tvWallMenu.GetStyle() & WS_VISIBLE) != 0);
    // A client device context, so the sampled points count from the list's own corner. With one
    // decoder the list is 136 by 38, and the three points lie inside it but left of, above or
    // right of the item.
    HDC dc = ::GetDC(menu.tvWallMenu.GetSafeHwnd());
    // Around the one decoder item (3, 10 to 132, 35).
    for (const POINT at : {POINT{1, 1}, POINT{1, 30}, POINT{134, 20}})
        EXPECT_EQ(::GetPixel(dc, at.x, at.y), kPicture) << at.x << "," << at.y;
    ::ReleaseDC(menu.tvWallMenu.GetSafeHwnd(), dc);

    // The order matters: the menu's windows go first, then the services, then the folder the
    // pictures came from.
    menu.DestroyWindow();
    InstallSkinServices(SkinServices{});
    // remove_all deletes the Interface link itself and does not follow it, so the real program
    // directory keeps its contents.
    fs::remove_all(folder);
}

// Takes pictures for viewing and compares nothing with a stored image; a failure means that a
// screenshot could not be taken.
TEST_F(PaneMenu, Screenshots)
{
    const char* folder = std::getenv("VELA_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test, so folder is not null below this point.
    if (folder == nullptr)
        GTEST_SKIP() << "VELA_SCREENSHOT_DIR not set";
    std::filesystem::create_directories(folder);
    tagPaneMenuState state = Playing();
    // Recording is on so that the pictures also show an alternate face in the main menu.
    state.recording = true;
    Show(state);
    Rest(menu.skinItems.save);
    EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/pane-menu-save.png"));
    Rest(menu.skinItems.locate);
    EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/pane-menu-locate.png"));
    Rest(menu.skinItems.output);
    EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/pane-menu-output.png"));
}

} // namespace
