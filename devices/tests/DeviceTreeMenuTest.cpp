/*
 * Builds a small organization with cameras, recorders, decoders and servers, puts the device tree
 * panel on it, and checks which context menu a node gets and what its commands lead to. The panel
 * talks to two recording doubles: a fake library that keeps posted commands and logins, and a host
 * that turns calls for other windows into short strings. A typical test finds an item by its path
 * of names, prepares its menu or sends the command, pumps the messages and compares what was
 * recorded. The doubles' fields are the shared state: a test changes them before it touches the
 * menu, and lists of posted commands grow through a test, so later checks compare counts or the
 * last entry.
 */
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation/ControlAutomation.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/DeviceTreeHost.h"
#include "devices/tests/OrgTreeFixture.h"
#include "devices/tests/PanelHost.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "win/Time.h"

namespace {

// Fills in what the menu rules read from a device and hands back the same pointer, so that the
// call can be nested inside AddDevice.
CFLDevice* WithRights(CFLDevice* device, const char* kind, bool talk, bool playback)
{
    // The copy is bounded by the size of the field, so a longer kind is cut and still terminated.
    std::snprintf(device->protocol, sizeof device->protocol, "%s", kind);
    // The RIGHT_FLAG_ constants count from 1 while the array counts from 0, hence the - 1. The
    // block constants below follow the same rule.
    device->rights.flags[RIGHT_FLAG_TALK - 1] = talk ? 1 : 0;
    device->rights.flags[RIGHT_FLAG_CAMERA_PLAYBACK - 1] = playback ? 1 : 0;
    return device;
}

// Cameras with and without the talk right, recorders and decoders on and off line, a server on and
// off line; channel 3 of the recorder may not be watched, channel 1 not played back.
void MenuSite(CFLOrganization* root)
{
    CFLDepartment* head = Department(1, "Head Office");
    head->AddDevice(0, WithRights(Device("1001", "IPC", "Gate camera", {0}, 100100), "dahua", true, true));
    head->AddDevice(0, WithRights(Device("1002", "IPC", "East camera", {0}, 100200), "vl", false, true));
    head->AddDevice(0, WithRights(Device("1004", "IPC", "West camera", {0}, 100400), "tvt", false, true));
    // The last argument is the id of the first channel: channel 2 of this recorder gets 100302,
    // the id the playback command is later expected to pass on.
    CFLDevice* recorder = WithRights(Device("1003", "DVR", "Lobby DVR", {0, 1, 2, 3}, 100300), "dahua", true, true);
    // The second index is the channel number. Clearing the live entry of channel 3 keeps it out of
    // the live tree, which the menu test checks at its end.
    recorder->rights.blocks[RIGHT_BLOCK_LIVE - 1][3] = 0;
    // Playback is granted for channels 0 and 2 alone, so that channel 1 shows the grayed playback
    // entry beside channel 2's enabled one.
    recorder->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][0] = 1;
    recorder->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][2] = 1;
    head->AddDevice(0, recorder);
    head->AddDevice(0, WithRights(Device("1005", "NVR", "Store NVR", {0, 1}, 100500), "hik", false, false));
    // Channel 5 is deliberately not the second in number: the linkage mask must be set by channel
    // number, not by the channel's position in the list.
    head->AddServer(0, Server("7", "Storage Server", {0, 5}));
    head->AddServer(0, Server("8", "Spare Server", {0}));
    root->AddDepartment(0, head);
    CFLDepartment* decoders = Department(2, "Decoders");
    decoders->AddDevice(0, Device("3001", "NVD", "Video Wall", {0, 1}, 300100));
    decoders->AddDevice(0, Device("3002", "NVD", "Spare Wall", {0}, 300200));
    root->AddDepartment(0, decoders);
}

// Answers the panel's questions about device state from plain fields that a test can change
// between two menus, and records logins in the order they are made. Posted commands are kept by
// the base class.
class MenuCorvex : public FakeCorvex {
public:
    int IsOperationBlocked() override { return blocked; }
    bool IsDeviceRebooting(const char* id) override { return rebooting.count(id) != 0; }
    bool IsDeviceLoggedIn(const char* id) override { return loggedIn.count(id) != 0; }
    // The state goes out through the pointer and the return value 0 reports success, so an
    // off-line server is a successful answer of 0, not an error.
    int GetServerOnlineState(const char* id, int* state) override
    {
        *state = std::string(id) == "7" ? 1 : 0;
        return 0;
    }
    // Records the request without touching loggedIn. A test that needs the device to count as
    // logged out afterwards must erase it from that set itself.
    int SetDeviceLogin(const char* id, int login) override
    {
        std::lock_guard guard(lock);
        logins.push_back(std::string(id) + (login != 0 ? " in" : " out"));
        // Runs inside the login call and with the lock still held, so a test can see what had
        // already happened at that moment. The callback should do no more than read its own data.
        if (onLogin)
            onLogin();
        return 0;
    }

    int blocked = 0;
    std::set<std::string> rebooting;
    // A device in this set is offered "Loginout", one missing from it "Login". The East camera and
    // the Store NVR are left out to get the second text.
    std::set<std::string> loggedIn = {"1001", "1003"};
    std::vector<std::string> logins;
    std::function<void()> onLogin;
};

// Stands in for the windows around the tree. Questions are answered from sets and maps; requests
// become one string each in calls, with the arguments joined by slashes, so that a test can
// compare a whole request at once.
class RecordingTreeHost : public IDeviceTreeHost {
public:
    ICorvex* Corvex() override { return corvex; }
    bool HasUserRight(int byteIndex) override { return rights.count(byteIndex) != 0; }
    // The count is checked first because operator[] would insert an entry for each device asked
    // about. The menu cases use 0 for no talk, 1 for one being opened and 2 for talking.
    int GetTalkState(const char* deviceId, int) override { return talk.count(deviceId) ? talk[deviceId] : 0; }
    void ToggleTalk(const char* deviceId, int channel, int window) override
    {
        calls.push_back("talk " + std::string(deviceId) + "/" + std::to_string(channel) + "/" + std::to_string(window));
    }
    void PlayChannelAtTime(const std::wstring& id, int deviceFlag, std::int64_t time) override
    {
        // The wide id is narrowed character by character, which is enough for the digits the ids
        // here consist of.
        calls.push_back("playback " + std::string(id.begin(), id.end()) + "/" + std::to_string(deviceFlag) + "/" +
                        std::to_string(time));
    }
    bool FindCameraOnMaps(const char* deviceId, int channel) override
    {
        return onMaps.count(std::string(deviceId) + "/" + std::to_string(channel)) != 0;
    }
    void GoToCamera(const char* deviceId, int channel) override
    {
        calls.push_back("map " + std::string(deviceId) + "/" + std::to_string(channel));
    }
    void ShowRemoteConfig(const char* deviceId) override { calls.push_back("config " + std::string(deviceId)); }
    void ClearServerChannelLinkage(int serverId, const BYTE mask[32]) override
    {
        // One character per mask byte, channel 0 first: a mask with only byte 5 set is written as
        // 00000 1 and 26 zeros, without the spaces.
        std::string bytes;
        for (int i = 0; i < 32; ++i)
            bytes += mask[i] != 0 ? '1' : '0';
        calls.push_back("linkage " + std::to_string(serverId) + " " + bytes);
    }
    void RunDecoderCommand(UINT commandId, CFLDevice& decoder, int channel) override
    {
        calls.push_back("decoder " + std::to_string(commandId) + " " + decoder.deviceId + "/" +
                        std::to_string(channel));
    }
    CRect ChooserArea() override { return CRect(0, 0, 1024, 768); }

    // Not owned. It is set during SetUp, and a test may put it back to null to play the part of a
    // library that is not there.
    ICorvex* corvex = nullptr;
    std::set<int> rights = {USER_RIGHT_PLAYBACK, USER_RIGHT_EMAP};
    std::map<std::string, int> talk;
    // Keys are "device/channel". A camera is looked up with channel 0, a recorder's channel with
    // its own number.
    std::set<std::string> onMaps = {"1001/0", "1003/2"};
    std::vector<std::string> calls;
};

// Joins the organization fixture, which supplies the cache and the library double, with a real
// panel window. The site has to be filled and cached before the panel is told of it, and the
// window has to go before the fixture that feeds it.
class DeviceTreeMenuTest : public OrgTreeFixture, public PanelHost {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        PlatformClock::SetVirtual(0, 1000);
        library.fill = MenuSite;
        // The on-line states are set before the rebuild and the first tree fill. 1004, 1005 and
        // 3002 are the off-line camera, recorder and decoder of the menu table.
        library.online = {{"1001", 1}, {"1002", 1}, {"1003", 1}, {"1004", 0}, {"1005", 0}, {"3001", 1}, {"3002", 0}};
        cache.Rebuild();
        host.corvex = &corvex;
        ASSERT_TRUE(CreatePanel());
        // The host, with its library pointer already set, is given to the panel before the message
        // that makes it fill its tree.
        panel.SetDeviceTreeHost(&host);
        panel.SendMessage(WM_DEVICE_LIST_CHANGED);
        ui.Pump();
    }

    void TearDown() override
    {
        // The window is destroyed while the cache and the library double still exist; the base
        // class takes its part down last.
        panel.DestroyWindow();
        PlatformClock::SetReal();
        OrgTreeFixture::TearDown();
    }

    // The item at the path; the devices on the way are opened first, as a person opens them to
    // reach a channel (their channels are placed then).
    HTREEITEM Item(std::initializer_list<std::wstring> path)
    {
        std::vector<std::wstring> walked;
        HTREEITEM item = nullptr;
        for (const std::wstring& name : path) {
            // At this point item is still the parent of the name being looked for. It is opened
            // only if it has no children yet, so a device whose channels were placed earlier is
            // left as it is, even when it has since gone off line.
            if (item != nullptr && panel.Tree().GetChildItem(item) == nullptr)
                vela::automation::ExpandTreeItem(ui, TreeWindow(), item);
            walked.push_back(name);
            item = vela::automation::FindTreeItem(TreeWindow(), walked);
            if (item == nullptr)
                break;
        }
        // This check does not stop the test: when a name is not found the failure is noted and the
        // caller receives null.
        EXPECT_NE(item, nullptr);
        return item;
    }

    // The menu an item gets: each item's text, "~" before a grayed one; empty for no menu.
    std::vector<std::wstring> MenuOf(HTREEITEM item)
    {
        // A null popup and an empty expected list are treated alike, so the cases for nodes
        // without a menu can simply expect {}.
        CMenu* popup = panel.PrepareContextMenu(item);
        std::vector<std::wstring> out;
        if (popup == nullptr)
            return out;
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            CString text;
            // Entries are read by position rather than by command id, so the comparison covers
            // their order as well as their text.
            popup->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            const bool grayed = (popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
            out.push_back((grayed ? L"~" : L"") + std::wstring(text.GetString()));
        }
        return out;
    }

    // Selects the item, prepares its menu and runs a command as the tracked menu would.
    void Choose(HTREEITEM item, UINT command)
    {
        // WM_COMMAND carries the command id but no item, so the node has to be made known
        // beforehand by selecting it and preparing its menu. Whether the entry was offered or
        // grayed is not looked at here, which lets a test send a command to a node it does not
        // fit.
        panel.Tree().SelectItem(item);
        panel.PrepareContextMenu(item);
        panel.SendMessage(WM_COMMAND, command);
        ui.Pump();
    }

public:
    // Public because the arrangements in the menu table take a DeviceTreeMenuTest&. The test
    // bodies live in classes derived from it, and C++ does not let those reach protected members
    // through a reference to the base.
    MenuCorvex corvex;
    RecordingTreeHost host;
};

using Texts = std::vector<std::wstring>;

// Runs a table of node, arrangement and expected menu. The arrangement comes first and the path is
// looked up after it, so an arrangement may also change which items the tree has.
TEST_F(DeviceTreeMenuTest, EachKindOfNodeGetsItsMenuWithTheRulesOfItsState)
{
    const Texts gateCamera = {L"Start VoiceTalk", L"AddToFavorite",  L"DevVerifyTime",    L"Reboot",
                              L"Loginout",        L"~ConfigControl", L"send_to_playback", L"GoToEMap"};
    const struct {
        const char* what;
        std::initializer_list<std::wstring> path;
        std::function<void(DeviceTreeMenuTest&)> arrange;
        Texts expected;
    } cases[] = {
        {"department", {L"Head Office"}, nullptr, {L"AddToFavorite"}},
        {"camera with the talk right", {L"Head Office", L"Gate camera"}, nullptr, gateCamera},
        {"a talk being opened greys what would break it",
         {L"Head Office", L"Gate camera"},
         [](DeviceTreeMenuTest& t) { t.host.talk["1001"] = 1; },
         {L"~VoiceTalkConning", L"AddToFavorite", L"DevVerifyTime", L"~Reboot", L"~Loginout", L"~ConfigControl",
          L"send_to_playback", L"GoToEMap"}},
        {"talking",
         {L"Head Office", L"Gate camera"},
         [](DeviceTreeMenuTest& t) { t.host.talk["1001"] = 2; },
         {L"End VoiceTalk", L"AddToFavorite", L"DevVerifyTime", L"Reboot", L"Loginout", L"~ConfigControl",
          L"send_to_playback", L"GoToEMap"}},
        {"rebooting camera",
         {L"Head Office", L"Gate camera"},
         [](DeviceTreeMenuTest& t) { t.corvex.rebooting.insert("1001"); },
         {L"Start VoiceTalk", L"AddToFavorite", L"DevVerifyTime", L"~Rebooting", L"Loginout", L"~ConfigControl",
          L"send_to_playback", L"GoToEMap"}},
        {"without rights bytes 6 and 20",
         {L"Head Office", L"Gate camera"},
         [](DeviceTreeMenuTest& t) { t.host.rights.clear(); },
         {L"Start VoiceTalk", L"AddToFavorite", L"DevVerifyTime", L"Reboot", L"Loginout", L"~ConfigControl",
          L"~send_to_playback", L"~GoToEMap"}},
        {"kind vl without the talk right: remote configuration, not on a map, logged out",
         {L"Head Office", L"East camera"},
         nullptr,
         {L"~StartVoiceTalk", L"AddToFavorite", L"DevVerifyTime", L"Reboot", L"Login", L"ConfigControl",
          L"send_to_playback", L"~GoToEMap"}},
        {"off-line camera", {L"Head Office", L"West camera"}, nullptr, {}},
        {"recorder",
         {L"Head Office", L"Lobby DVR"},
         nullptr,
         {L"AddToFavorite", L"DevVerifyTime", L"Reboot", L"playbysub", L"Loginout"}},
        {"off-line recorder keeps its menu",
         {L"Head Office", L"Store NVR"},
         nullptr,
         {L"AddToFavorite", L"DevVerifyTime", L"Reboot", L"playbysub", L"Login"}},
        {"recorder channel that may be played back and is on a map",
         {L"Head Office", L"Lobby DVR", L"Lobby DVR-2"},
         nullptr,
         {L"Start VoiceTalk", L"AddToFavorite", L"send_to_playback", L"GoToEMap", L"playbysub"}},
        {"recorder channel without its playback flag",
         {L"Head Office", L"Lobby DVR", L"Lobby DVR-1"},
         nullptr,
         {L"Start VoiceTalk", L"AddToFavorite", L"~send_to_playback", L"~GoToEMap", L"playbysub"}},
        {"channel of a recorder that went off line after it was opened",
         {L"Head Office", L"Store NVR", L"Store NVR-0"},
         [this](DeviceTreeMenuTest&) {
             // Channels are placed when their device is opened, and an off-line device cannot be
             // opened. The recorder is therefore on line just long enough for Item to open it,
             // then goes off line again, which also restores the state the other cases expect.
             library.online["1005"] = 1;
             Item({L"Head Office", L"Store NVR", L"Store NVR-0"});
             library.online["1005"] = 0;
             // The panel learns of the change from this message, which passes the device id as a
             // pointer to text.
             panel.SendMessage(WM_DEVICE_STATE_TEXT, reinterpret_cast<WPARAM>("1005"));
         },
         {}},
        {"decoder",
         {L"Decoders", L"Video Wall"},
         nullptr,
         {L"StartPlan", L"StopPlan", L"StopAllManual", L"~StopManual", L"~SingleWindow", L"MultiWindow"}},
        {"decoder channel",
         {L"Decoders", L"Video Wall", L"Video Wall-1"},
         nullptr,
         {L"~StartPlan", L"~StopPlan", L"~StopAllManual", L"StopManual", L"SingleWindow", L"~MultiWindow"}},
        {"off-line decoder", {L"Decoders", L"Spare Wall"}, nullptr, {}},
        {"on-line server", {L"Head Office", L"Storage Server"}, nullptr, {L"&ALARM"}},
        {"server channel", {L"Head Office", L"Storage Server", L"Storage Server/5"}, nullptr, {L"&ALARM"}},
        {"off-line server", {L"Head Office", L"Spare Server"}, nullptr, {}},
        {"the library blocks operations",
         {L"Head Office", L"Gate camera"},
         [](DeviceTreeMenuTest& t) { t.corvex.blocked = 1; },
         {}},
    };
    for (const auto& c : cases) {
        // Every case starts from the site as it is; the table's arrangement changes one thing.
        host.talk.clear();
        // The rights are put back here because one case clears them all. State changed by a new
        // case must be reset in this place too, or undone by the case itself as the off-line
        // recorder does.
        host.rights = {USER_RIGHT_PLAYBACK, USER_RIGHT_EMAP};
        corvex.rebooting.clear();
        corvex.blocked = 0;
        if (c.arrange)
            c.arrange(*this);
        EXPECT_EQ(MenuOf(Item(c.path)), c.expected) << c.what;
    }
    // A channel the operator may not watch is not in the live tree at all.
    EXPECT_EQ(vela::automation::FindTreeItem(TreeWindow(), {L"Head Office", L"Lobby DVR", L"Lobby DVR-3"}), nullptr);
}

// Uses real mouse input instead of PrepareContextMenu, and follows one command from the click
// through the question to the posted record.
TEST_F(DeviceTreeMenuTest, RightClickOnTheLabelOpensTheMenuAndBesideItNothing)
{
    HTREEITEM camera = Item({L"Head Office", L"Gate camera"});
    panel.Tree().EnsureVisible(camera);
    CRect label;
    // TRUE asks for the rectangle of the text alone, not of the whole row; the difference between
    // the two is what this test is about.
    ASSERT_TRUE(panel.Tree().GetItemRect(camera, &label, TRUE));
    panel.Tree().ClientToScreen(&label);
    int menus = 0;
    // The answers are arranged before the click, since the menu and the question both open while
    // the click is being handled and pumped.
    ui.AnswerMessageBoxes(IDYES);
    ui.WhenWindowOpens(L"", [&](HWND window) {
        // The empty title does not single out the menu, so other windows are skipped here; without
        // this the count would include the question box too.
        if (window != ui.OpenPopupMenu())
            return;
        ++menus;
        EXPECT_TRUE(ui.Screenshot(nullptr, ScreenshotPath("VELA_DEVICE_TREE_MENU_SCREENSHOT", "device_tree_menu.png")));
        ui.ChooseMenuCommand(ID_TREE_IPC_REBOOT);
    });

    // Thirty pixels right of the text but at the same height, so the click is still on the
    // camera's row.
    ui.RightClick(POINT{label.right + 30, label.CenterPoint().y});
    ui.Pump();
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(corvex.Posted(LOGIC_CMD_REBOOT_DEVICE).empty());

    ui.RightClick(label.CenterPoint());
    ui.Pump();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(panel.Tree().GetSelectedItem(), camera);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Are you sure to reboot the device?");
    const auto reboots = corvex.Posted(LOGIC_CMD_REBOOT_DEVICE);
    ASSERT_EQ(reboots.size(), 1u);
    LogicCommand expected = MakeLogicCommand(LOGIC_CMD_REBOOT_DEVICE);
    std::strcpy(expected.deviceId, "1001");
    // The whole record is compared, so a stray byte in a field the command does not use fails as
    // well.
    EXPECT_EQ(std::memcmp(&reboots[0], &expected, sizeof expected), 0) << "zero-filled, the id at +48";
}

// The box count shows that the question was really asked; without it the test would also pass if
// the command did nothing at all.
TEST_F(DeviceTreeMenuTest, RebootAskedNoSendsNothing)
{
    ui.AnswerMessageBoxes(IDNO);
    Choose(Item({L"Head Office", L"Lobby DVR"}), ID_TREE_REBOOT);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(corvex.Posted(LOGIC_CMD_REBOOT_DEVICE).empty());
}

TEST_F(DeviceTreeMenuTest, DeviceClockIsShownAndSetOnlyAfterYes)
{
    // The shown text depends on the time zone. In UTC, 1700000095 is 2023-11-14 22:14:55, the time
    // the cases expect.
    PlatformClock::SetTimeZone("UTC");
    // The callback below captures this by reference, so each case picks its button by assigning a
    // new value.
    int answer = IDYES;
    // The answer given to a question; a message with only OK is closed with it.
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& box) {
        // The failure message has no Yes or No button, so the lookup gives null and OK is clicked
        // instead.
        HWND button = GetDlgItem(box.box, answer);
        ui.Click(button != nullptr ? button : GetDlgItem(box.box, IDOK));
    });
    Choose(Item({L"Head Office", L"Lobby DVR"}), ID_TREE_TIME);
    const auto asked = corvex.Posted(LOGIC_CMD_GET_DEVICE_TIME);
    ASSERT_EQ(asked.size(), 1u);
    LogicCommand expected = MakeLogicCommand(LOGIC_CMD_GET_DEVICE_TIME);
    std::strcpy(expected.deviceId, "1003");
    EXPECT_EQ(std::memcmp(&asked[0], &expected, sizeof expected), 0);

    const struct {
        const char* what;
        int result;
        std::int64_t time;
        int answer;
        std::wstring shown;
        // How many time-sync commands the case may add: 1 for the confirmed question, 0 otherwise.
        std::size_t syncs;
    } cases[] = {
        {"a failure shows only its message", static_cast<int>(0x8100000E), 1700000095, IDYES,
         L"Failed to get device time!", 0},
        {"a time the calendar cannot show counts as a failure", 0, INT64_MAX / 2, IDYES, L"Failed to get device time!",
         0},
        {"No keeps the clock", 0, 1700000095, IDNO,
         L"Device Time:2023-11-14 22:14:55\r\nAre you sure to verify the device time?", 0},
        {"Yes sets it", 0, 1700000095, IDYES,
         L"Device Time:2023-11-14 22:14:55\r\nAre you sure to verify the device time?", 1},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        // Boxes and posted commands pile up over the cases, so both are counted before the reply
        // and only the difference is judged.
        const std::size_t shownBefore = ui.MessageBoxes().size();
        LogicCommand reply = MakeLogicCommand(LOGIC_CMD_GET_DEVICE_TIME);
        reply.value = c.result;
        reply.wide32 = c.time;
        std::strcpy(reply.deviceId, "1003");
        const std::size_t before = corvex.Posted(LOGIC_CMD_TIME_SYNC).size();
        // The reply is handed straight to the panel, so a case does not depend on the fake library
        // answering the earlier request.
        panel.OnDeviceTimeReply(reply);
        ASSERT_EQ(ui.MessageBoxes().size(), shownBefore + 1) << c.what;
        EXPECT_EQ(ui.MessageBoxes().back().text, c.shown) << c.what;
        EXPECT_EQ(ui.MessageBoxes().back().caption, L"System Prompt");
        const auto syncs = corvex.Posted(LOGIC_CMD_TIME_SYNC);
        ASSERT_EQ(syncs.size() - before, c.syncs) << c.what;
        if (c.syncs != 0) {
            LogicCommand sync = MakeLogicCommand(LOGIC_CMD_TIME_SYNC);
            std::strcpy(sync.deviceId, "1003");
            EXPECT_EQ(std::memcmp(&syncs.back(), &sync, sizeof sync), 0) << "the request carries no time";
        }
    }

    for (const auto& [result, shown] :
         {std::pair{0, L"Success to verify the device time!"}, std::pair{-1, L"Failed to verify the device time!"}}) {
        // These result messages are closed with OK; the last case above left the answer at Yes.
        answer = IDOK;
        const std::size_t shownBefore = ui.MessageBoxes().size();
        LogicCommand reply = MakeLogicCommand(LOGIC_CMD_TIME_SYNC);
        reply.value = result;
        panel.OnVerifyTimeReply(reply);
        ASSERT_EQ(ui.MessageBoxes().size(), shownBefore + 1);
        EXPECT_EQ(ui.MessageBoxes().back().text, shown);
    }
}

TEST_F(DeviceTreeMenuTest, LogoutOfARecorderClosesItsPanesFirst)
{
    // The recorder plays in three panes (two main streams, one sub-stream), another device in one.
    auto stream = [](const char* device, int channel, int mainStream, int window, int state = 1) {
        LogicStreamInfo info{};
        std::strcpy(info.deviceId, device);
        info.channel = channel;
        info.stream = mainStream;
        info.windowId = window;
        info.state = state;
        return info;
    };
    // The map key and the last argument are the same pane. Pane 1001 belongs to another device and
    // must stay open; pane 1003 holds a second entry whose state is 0, for which no close step is
    // expected.
    library.windows[1000] = {stream("1003", 0, 1, 1000)};
    library.windows[1001] = {stream("1001", 0, 1, 1001)};
    library.windows[1002] = {stream("1003", 2, 0, 1002)};
    library.windows[1003] = {stream("1003", 1, 1, 1003), stream("1003", 3, 1, 1003, 0)};
    std::vector<tagTaskStep> steps;
    std::size_t stepsAtLogout = 0;
    view.onStep = [&](const tagTaskStep& step) { steps.push_back(step); };
    // Notes how many close steps had been seen when the login call arrived. The final count alone
    // could not tell closing before the logout from closing after it.
    corvex.onLogin = [&] { stepsAtLogout = steps.size(); };

    Choose(Item({L"Head Office", L"Lobby DVR"}), ID_TREE_LOGIN);
    ASSERT_EQ(corvex.logins, std::vector<std::string>{"1003 out"});
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(stepsAtLogout, 3u) << "the panes close before the logout";
    const int windows[] = {1000, 1002, 1003};
    const int channels[] = {0, 2, 1};
    // The step numbers streams the other way round from the stream info: the main streams entered
    // as 1 are closed as 0, and the sub-stream in pane 1002, entered as 0, is closed as 1.
    const int streams[] = {0, 1, 0};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, TASK_STEP_SINGLE);
        EXPECT_EQ(steps[i].action, TASK_ACTION_CLOSE);
        EXPECT_EQ(steps[i].source, TASK_SOURCE_OPERATOR);
        EXPECT_EQ(steps[i].windowHandle, windows[i]);
        EXPECT_STREQ(steps[i].deviceId, "1003");
        EXPECT_EQ(steps[i].channel, channels[i]);
        EXPECT_EQ(steps[i].stream, streams[i]);
    }

    // Logged out, the same item logs in and closes nothing; the camera's item only logs in or out.
    corvex.loggedIn.erase("1003");
    // The fake does not change loggedIn by itself; after the erase above the same command has to
    // turn into a login.
    Choose(Item({L"Head Office", L"Lobby DVR"}), ID_TREE_LOGIN);
    Choose(Item({L"Head Office", L"Gate camera"}), ID_TREE_IPC_LOGIN);
    EXPECT_EQ(corvex.logins, (std::vector<std::string>{"1003 out", "1003 in", "1001 out"}));
    // Still 3, although the camera just logged out plays in pane 1001: its own command leaves the
    // pane alone.
    EXPECT_EQ(steps.size(), 3u);
}

// Each case sends one command to one node and expects one recorded call or none. A decoder or
// recorder itself is passed as channel -1. For playback a camera gives its device id with flag 1,
// a recorder's channel its own id with flag 0. Talk on a recorder's channel uses channel 0,
// whichever channel was chosen.
TEST_F(DeviceTreeMenuTest, CommandsReachTheirWindowsWithTheNodesData)
{
    const struct {
        std::initializer_list<std::wstring> path;
        UINT command;
        const char* call;  // null: nothing
    } cases[] = {
        {{L"Head Office", L"Gate camera"}, ID_TREE_TALK, "talk 1001/0/0"},
        {{L"Head Office", L"Lobby DVR"}, ID_TREE_TALK, "talk 1003/-1/0"},
        {{L"Head Office", L"Lobby DVR", L"Lobby DVR-2"}, ID_TREE_TALK, "talk 1003/0/0"},
        {{L"Head Office", L"Gate camera"}, ID_TREE_PLAYBACK, "playback 1001/1/0"},
        {{L"Head Office", L"Lobby DVR", L"Lobby DVR-2"}, ID_TREE_PLAYBACK, "playback 100302/0/0"},
        {{L"Head Office", L"Lobby DVR"}, ID_TREE_PLAYBACK, nullptr},
        {{L"Head Office", L"Gate camera"}, ID_TREE_EMAP, "map 1001/0"},
        {{L"Head Office", L"Lobby DVR", L"Lobby DVR-2"}, ID_TREE_EMAP, "map 1003/2"},
        {{L"Head Office", L"East camera"}, ID_TREE_REMOTE_CONFIG, "config 1002"},
        {{L"Decoders", L"Video Wall"}, ID_TREE_START_PLAN, "decoder 32883 3001/-1"},
        {{L"Decoders", L"Video Wall"}, ID_TREE_MULTI_WINDOW, "decoder 32888 3001/-1"},
        {{L"Decoders", L"Video Wall", L"Video Wall-1"}, ID_TREE_SINGLE_WINDOW, "decoder 32887 3001/1"},
        {{L"Decoders", L"Video Wall", L"Video Wall-1"}, ID_TREE_STOP_PLAN, nullptr},
        {{L"Head Office", L"Lobby DVR"}, ID_TREE_STOP_CHANNEL, nullptr},
        {{L"Head Office", L"Storage Server"}, ID_TREE_STOP_LINKAGE, "linkage 7 11111111111111111111111111111111"},
        {{L"Head Office", L"Storage Server", L"Storage Server/5"},
         ID_TREE_STOP_LINKAGE,
         "linkage 7 00000100000000000000000000000000"},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        Choose(Item(c.path), c.command);
        // The whole list is compared, so a command that reaches a second window as well fails its
        // case.
        EXPECT_EQ(host.calls, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << c.command;
    }

    // 902 goes out whether or not the alarm centre has its linkage: server id at +48, channel bytes at +304.
    const auto sent = corvex.Posted(LOGIC_CMD_SEND_TO_MATRIX);
    // Two of the cases above are linkage commands: the server itself, then its channel 5. Index 1
    // is therefore the channel's record, with only byte 5 of the mask set.
    ASSERT_EQ(sent.size(), 2u);
    LogicCommand expected = MakeLogicCommand(LOGIC_CMD_SEND_TO_MATRIX);
    std::strcpy(expected.deviceId, "7");
    expected.secondText[5] = 1;
    EXPECT_EQ(std::memcmp(&sent[1], &expected, sizeof expected), 0);
}

TEST_F(DeviceTreeMenuTest, AddToFavoriteOpensTheChooserCentredWithTheChannelsName)
{
    CSelFavFolderDlg& chooser = panel.FavoriteChooser();
    HWND name = ::GetDlgItem(chooser.GetSafeHwnd(), IDC_FAV_NAME);
    Choose(Item({L"Head Office", L"Lobby DVR", L"Lobby DVR-2"}), ID_TREE_ADD_FAVORITE);
    ASSERT_TRUE(chooser.IsWindowVisible());
    CRect shown;
    chooser.GetWindowRect(&shown);
    // The host's area is 1024 by 768, so its centre is 512, 384. One pixel of tolerance allows for
    // rounding when the dialog's width or height is odd.
    EXPECT_LE(std::abs(shown.CenterPoint().x - 512), 1);
    EXPECT_LE(std::abs(shown.CenterPoint().y - 384), 1);
    EXPECT_TRUE(::IsWindowEnabled(name));
    EXPECT_EQ(ui.Text(name), L"Lobby DVR-2");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(chooser.GetSafeHwnd(), IDC_FAV_ALL_PANES)));
    // The chooser must hold the very node of the tree, not merely one with the same name.
    EXPECT_EQ(chooser.node, panel.Tree().TreeNode(Item({L"Head Office", L"Lobby DVR", L"Lobby DVR-2"})));
    EXPECT_TRUE(ui.Screenshot(chooser.GetSafeHwnd(),
                              ScreenshotPath("VELA_FAVORITE_CHOOSER_SCREENSHOT", "favorite_chooser.png")));

    // A device adds its channels under their own names: nothing to type.
    Choose(Item({L"Head Office", L"Lobby DVR"}), ID_TREE_ADD_FAVORITE);
    // The previous opening left the name enabled and filled with "Lobby DVR-2", so this also shows
    // that both are reset for a device.
    EXPECT_FALSE(::IsWindowEnabled(name));
    EXPECT_EQ(ui.Text(name), L"");
    EXPECT_EQ(chooser.node, panel.Tree().TreeNode(Item({L"Head Office", L"Lobby DVR"})));
}

TEST_F(DeviceTreeMenuTest, WithoutTheLibraryTheCommandsSendNothing)
{
    // Removed only after SetUp, so the tree is already filled and the items can still be found and
    // chosen.
    host.corvex = nullptr;
    // The questions are answered Yes, so that a refusal cannot be the reason why nothing is sent.
    ui.AnswerMessageBoxes(IDYES);
    for (UINT command : {ID_TREE_TIME, ID_TREE_REBOOT, ID_TREE_LOGIN})
        Choose(Item({L"Head Office", L"Lobby DVR"}), command);
    Choose(Item({L"Head Office", L"Storage Server"}), ID_TREE_STOP_LINKAGE);
    EXPECT_TRUE(corvex.posted.empty());
    EXPECT_TRUE(corvex.logins.empty());
    // Clearing the linkage goes through the host and not through the library, so this one call
    // remains when the command to the library is dropped.
    EXPECT_EQ(host.calls.size(), 1u) << "the linkage is still cleared";
}

}  // namespace
