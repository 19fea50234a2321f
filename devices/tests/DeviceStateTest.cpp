/*
 * Checks the device state list against a made-up site of eight devices and a fake library whose
 * answers the tests set in plain maps. The fixture registers the icons, fills the organization
 * cache, creates the panel over the fake and shows it; a test then changes the maps, calls the
 * panel and reads back cell texts, images and colours. A device fills six rows: external inputs,
 * rates, motion, cover, loss and stream quality, with channel n in column n + 2. So the third
 * device on a page starts at row 12 and its channel 1 rate is at row 13, column 3. Time is
 * virtual, so timers advance only when a test moves the clock.
 */
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/DeviceState.h"
#include "devices/tests/OrgTreeFixture.h"
#include "devices/tests/PanelHost.h"
#include "model/FLChannel.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "win/Time.h"

namespace {

// SetUp uses each number twice: as the resource id and as the name of the .ico file it loads from
// res/icons.
constexpr UINT kStateIcons[] = {1005, 1019, 150, 157, 162, 163, 164, 149, 160, 161, 145, 147, 148, 146, 1006, 1028};

// Streams, rates and alarm states by "device/channel" (alarms by "device/number/kind").
class StateCorvex : public FakeCorvex {
public:
    bool IsReady() override { return true; }
    int GetDeviceOnlineState(const char* id, int* state) override
    {
        *state = online.count(id) ? online[id] : 0;
        return 0;
    }
    int GetChannelStreams(const char* id, int channel, int, LogicStreamInfo** list, int* count) override
    {
        // A channel without an entry, or with a count of 0, gives a null list, a count of 0 and
        // the result -1.
        const int n = streams.count(Key(id, channel)) ? streams[Key(id, channel)] : 0;
        *list =
            n > 0 ? static_cast<LogicStreamInfo*>(NewMemory(n * static_cast<int>(sizeof(LogicStreamInfo)))) : nullptr;
        *count = n;
        return n > 0 ? 0 : -1;
    }
    int GetStreamByteRate(const char* id, int channel, int, int* rate) override
    {
        auto it = rates.find(Key(id, channel));
        // For an unknown channel the caller's value stays untouched although the call still
        // returns 0, so the caller sees whatever it put there before.
        if (it != rates.end())
            *rate = it->second;
        return 0;
    }
    int GetAlarmActive(const char* id, int channel, int kind, BYTE* active, int) override
    {
        *active = activeAlarms.count(Key(id, channel) + "/" + std::to_string(kind)) ? 1 : 0;
        return 0;
    }
    int GetAlarmArmed(const char* id, int channel, int kind, BYTE* armed, int) override
    {
        *armed = armedAlarms.count(Key(id, channel) + "/" + std::to_string(kind)) ? 1 : 0;
        return 0;
    }
    int RefreshDeviceState(const char* id) override
    {
        // Ids are kept in call order and repeats are not merged, so a device refreshed twice would
        // show up in the comparison.
        refreshed.push_back(id);
        return 0;
    }

    // Builds "1003/1" from a device and a number. The alarm sets append the kind, as in
    // "1003/1/3", and there the number is a channel or, for kind 2, an alarm input.
    static std::string Key(const char* id, int channel) { return std::string(id) + "/" + std::to_string(channel); }

    std::map<std::string, int> online;
    std::map<std::string, int> streams;
    // In bytes per second; the panel shows kbit/s, so 1408 * 8 / 1024 appears as 11.
    std::map<std::string, int> rates;
    std::set<std::string> activeAlarms;
    std::set<std::string> armedAlarms;
    std::vector<std::string> refreshed;
};

// Gives the device alarm inputs and sets the alarm right for each. The input's number is its key,
// its own number field and its index in the rights block, so the three must agree.
CFLDevice* WithInputs(CFLDevice* device, std::vector<int> inputs)
{
    for (int number : inputs) {
        auto* input = new CFLAlarm();
        input->number = number;
        device->AddAlarm(number, input);
        device->rights.blocks[RIGHT_BLOCK_ALARM - 1][number] = 1;
    }
    return device;
}

// Seven devices the user may see and one without the device right, in walk order: the lobby's
// two cameras (sub-department first), then the head office's recorder, and so on.
void StateSite(CFLOrganization* root)
{
    CFLDepartment* head = Department(1, "Head Office");
    CFLDepartment* lobby = Department(4, "Lobby");
    lobby->AddDevice(0, WithInputs(Device("1001", "IPC", "Lobby Entrance", {0}, 101), {0}));
    lobby->AddDevice(0, Device("1002", "IPC", "Reception Desk", {0}, 102));
    head->AddDepartment(0, lobby);
    // The channels are handed over as 2, 0, 1, 3, yet the tests expect them in columns by number:
    // channel 0 in column 2, channel 2 in column 4.
    CFLDevice* recorder = WithInputs(Device("1003", "DVR", "Car Park DVR", {2, 0, 1, 3}, 110), {1});
    // Channel 3 has no flag in any block: no icons, no rate, no entry.
    recorder->rights.blocks[RIGHT_BLOCK_LIVE - 1][3] = 0;
    head->AddDevice(0, recorder);
    CFLDevice* hidden = Device("1004", "IPC", "Hidden Camera", {0}, 120);
    // Without this flag the camera must not appear, which leaves seven devices: a page of five and
    // a page of two.
    hidden->rights.flags[RIGHT_FLAG_LISTED - 1] = 0;
    head->AddDevice(0, hidden);
    root->AddDepartment(0, head);
    CFLDepartment* warehouse = Department(5, "Warehouse");
    warehouse->AddDevice(0, Device("2001", "NVR", "Dock NVR", {0, 1}, 200));
    warehouse->AddDevice(0, Device("2002", "IPC", "Yard Camera", {0}, 210));
    warehouse->AddDevice(0, Device("2003", "IPC", "Gate Camera", {0}, 220));
    warehouse->AddDevice(0, Device("2004", "IPC", "Fence Camera", {0}, 230));
    root->AddDepartment(0, warehouse);
}

class DeviceStateTest : public OrgTreeFixture, public PanelHost {
protected:
    // The order matters: the site and the on-line states are set before the cache is rebuilt from
    // them, and the parent window is attached before the panel is created under it.
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        PlatformClock::SetVirtual(0, 1000);
        for (UINT id : kStateIcons)
            RegisterImageResource(RT_ICON, id, ProgramFile("res/icons/" + std::to_string(id) + ".ico"));
        library.fill = StateSite;
        // The list takes its first on-line icons from these states. The fake's own online map is
        // still empty at that point and matters once RefreshOnlineIcons asks it.
        library.online = {{"1001", 1}, {"1002", 1}, {"1003", 1}, {"2001", 1}, {"2002", 0}, {"2003", 1}, {"2004", 1}};
        cache.Rebuild();
        frame = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                nullptr, nullptr);
        parent.Attach(frame);
        ASSERT_TRUE(state.Create(&parent, [this] { return &corvex; }));
        state.ShowCentred(CRect(0, 0, 1024, 768));
    }

    void TearDown() override
    {
        // The window goes first, while the virtual clock and the tree fixture it was set up with
        // are still in place.
        state.DestroyWindow();
        PlatformClock::SetReal();
        OrgTreeFixture::TearDown();
    }

    std::wstring Text(int row, int column) { return state.List().GetItemText(row, column).GetString(); }
    // Reads the icon index of a cell; -1 stands for a cell without an icon. The mask must name
    // LVIF_IMAGE, or the list leaves iImage unfilled.
    int Image(int row, int column)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        state.List().GetItem(&item);
        return item.iImage;
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        // Steps from block to block, since a device's name is in the first of its six rows.
        for (int row = 0; row < state.List().GetItemCount(); row += 6)
            names.push_back(Text(row, 0));
        return names;
    }

    // Declared before the panel so that it is destroyed after it: the panel holds a callback that
    // returns this object's address.
    StateCorvex corvex;
    CDeviceState state;
};

TEST_F(DeviceStateTest, PagesOfFiveDevicesWithTheirBlocksAndPagingBothWays)
{
    state.RebuildDeviceList();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Lobby Entrance", L"Reception Desk", L"Car Park DVR", L"Dock NVR",
                                                  L"Yard Camera"}))
        << "sub-departments first; no device without the device right";
    // Five devices of six rows each. The Car Park DVR is third, so its block is rows 12 to 17.
    EXPECT_EQ(state.List().GetItemCount(), 30);
    EXPECT_EQ(Text(12, 1), L"OuterAlarm");
    EXPECT_EQ(Text(13, 1), L"MaLiuInfo");
    EXPECT_EQ(Text(14, 1), L"Moving Detect");
    EXPECT_EQ(Text(15, 1), L"Video Cover");
    EXPECT_EQ(Text(3, 1), L"VideoCover") << "a camera's own word";
    EXPECT_EQ(Text(16, 1), L"Video Lose");
    EXPECT_EQ(Image(0, 0), STATE_ICON_CAMERA);
    EXPECT_EQ(Image(12, 0), STATE_ICON_RECORDER);
    EXPECT_EQ(Image(24, 0), STATE_ICON_CAMERA_OFFLINE);

    state.PreviousPage();
    EXPECT_EQ(state.Page(), 1) << "no page before the first";
    state.NextPage();
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Gate Camera", L"Fence Camera"}));
    // Seven devices fill two pages, so a third would start at the eleventh device and have nothing
    // to show.
    state.NextPage();
    EXPECT_EQ(state.Page(), 1) << "an empty third page leads back to the first";
    EXPECT_EQ(Names().front(), L"Lobby Entrance");
    state.NextPage();
    state.PreviousPage();
    EXPECT_EQ(state.Page(), 1);
    EXPECT_EQ(Names().size(), 5u);
}

TEST_F(DeviceStateTest, ChannelsShowTheirAlarmIconsAndRatesColouredByThresholds)
{
    corvex.streams = {{"1003/0", 1}, {"1003/1", 1}, {"1003/2", 1}, {"1001/0", 1}};
    // Divided by 128 these give 640, 10, 11 and 10 kbit/s. The values 10 and 11 lie on either side
    // of the step from red to yellow.
    corvex.rates = {{"1003/0", 81920}, {"1003/1", 1280}, {"1003/2", 1408}, {"1001/0", 1280}};
    // The last part of a key is the kind: 1 is loss, 2 external input, 3 motion and 4 cover. Here
    // channel 1 of the recorder has motion and input 0 of the lobby camera is active.
    corvex.activeAlarms = {"1003/1/3", "1001/0/2"};
    corvex.armedAlarms = {"1003/0/1", "1003/1/2"};
    state.RebuildDeviceList();
    const CColorListCtrl& list = state.List();
    const struct {
        int column;
        std::wstring text;
        COLORREF colour;
    } rates[] = {{2, L"640", RGB(0, 255, 0)}, {3, L"10", RGB(255, 0, 0)}, {4, L"11", RGB(255, 255, 0)}, {5, L"", 0}};
    for (const auto& r : rates) {
        EXPECT_EQ(Text(13, r.column), r.text) << r.column;
        EXPECT_EQ(list.colorTable[13][r.column], r.colour) << r.column;
    }
    // 640 + 10 + 11; channel 3 has no rate and adds nothing.
    EXPECT_EQ(Text(13, 0), L"661") << "the device total in kbit/s";
    EXPECT_EQ(Text(1, 0), L"10") << "a camera's total is its channel";

    // Rows R+4 loss, R+3 cover, R+2 motion, R external: red, green, grey.
    EXPECT_EQ(Image(16, 2), 10) << "channel 0 loss armed";
    EXPECT_EQ(Image(14, 3), 6) << "channel 1 motion in alarm";
    EXPECT_EQ(Image(15, 4), 9) << "channel 2 cover not armed";
    // The external row is placed by input number, not by channel: input 1 goes to column 3.
    EXPECT_EQ(Image(12, 3), 11) << "input 1 armed";
    EXPECT_EQ(Image(0, 2), 4) << "the camera's input in alarm";
    EXPECT_EQ(Image(6, 2), -1) << "a camera without an input has no external cell";
    EXPECT_EQ(Image(16, 5), -1) << "channel 3 without flags has no icons";
    const auto& rows = state.PageRows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const tagDeviceStateList& e) {
                                // Three entries for four channels, because channel 3 lost its only
                                // flag in StateSite.
                                return e.kind == STATE_ENTRY_CHANNEL && std::string(e.deviceId) == "1003";
                            }),
              3);

    // Events: a start shows red; an end green when armed, grey when not; other kinds change nothing.
    state.UpdateAlarmIcon("1003", 0, 1, 1);
    EXPECT_EQ(Image(16, 2), 2);
    // The arguments are device, number, started or ended, and kind. Loss on channel 0 is still in
    // armedAlarms, so its end leads to the green icon 10 and not to the grey 3.
    state.UpdateAlarmIcon("1003", 0, 0, 1);
    EXPECT_EQ(Image(16, 2), 10);
    state.UpdateAlarmIcon("1003", 2, 0, 4);
    EXPECT_EQ(Image(15, 4), 9);
    state.UpdateAlarmIcon("1003", 1, 1, 2);
    EXPECT_EQ(Image(12, 3), 4) << "input 1 in alarm";
    state.UpdateAlarmIcon("1002", 0, 1, 2);
    EXPECT_EQ(Image(6, 2), -1) << "the camera has no input";
    state.UpdateAlarmIcon("1003", 0, 1, 7);
    corvex.armedAlarms.clear();
    corvex.activeAlarms.clear();
    // Asks the library again for the whole page. With both sets emptied, the green loss icon and
    // the red input icon turn grey without an event.
    state.RefreshAlarmIcons();
    EXPECT_EQ(Image(16, 2), 3);
    EXPECT_EQ(Image(0, 2), 5);

    // On-line state follows the device events.
    library.online["1003"] = 0;
    state.UpdateDeviceOnline("1003");
    EXPECT_EQ(Image(12, 0), STATE_ICON_RECORDER_OFFLINE);
    // The fake now knows only 1003, so the refresh brings the recorder back on-line and turns the
    // lobby camera off-line, although library.online says the opposite for both.
    corvex.online = {{"1003", 1}};
    state.RefreshOnlineIcons();
    EXPECT_EQ(Image(12, 0), STATE_ICON_RECORDER);
    EXPECT_EQ(Image(0, 0), STATE_ICON_CAMERA_OFFLINE);

    state.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ui.Pump();
    EXPECT_TRUE(ui.Screenshot(state.GetSafeHwnd(), ScreenshotPath("VELA_DEVICE_STATE_SCREENSHOT", "device_state.png")));
}

// The rates are read each second while the list shows, at once when it shows again, and not at all
// while it is closed.
TEST_F(DeviceStateTest, RatesTickOnlyWhileTheListShows)
{
    state.RebuildDeviceList();
    corvex.streams = {{"1003/1", 1}};
    corvex.rates = {{"1003/1", 1408}};
    state.OnChannelVideoChanged("1003", 1, 1);
    // Moves the clock one second at a time and pumps after each step, so that a due timer message
    // is handled before the next second. Returns the ticks counted during this call alone.
    auto seconds = [&](int count) {
        const vela::automation::TimerTicks ticks(state.GetSafeHwnd(), 1);
        for (int second = 0; second < count; ++second) {
            PlatformClock::Advance(1000);
            ui.Pump();
        }
        return ticks.Count();
    };
    EXPECT_GE(seconds(3), 2) << "shown";
    EXPECT_EQ(Text(13, 3), L"11");

    // Closing only hides the panel: the same window is shown again further down, with its rows
    // intact.
    state.PostMessage(WM_CLOSE);
    ui.Pump();
    ASSERT_FALSE(state.IsWindowVisible());
    corvex.rates["1003/1"] = 2816;
    // The rate has doubled in the library, but without ticks the cell must keep the old 11.
    EXPECT_EQ(seconds(5), 0) << "closed";
    EXPECT_EQ(Text(13, 3), L"11");

    state.ShowCentred(CRect(0, 0, 1024, 768));
    ui.Pump();
    // The clock has not moved since the panel was shown, so 2816 / 128 = 22 can't come from a
    // tick; showing the list reads the rates itself.
    EXPECT_EQ(Text(13, 3), L"22") << "read as it shows";
    EXPECT_GE(seconds(2), 1) << "shown again";
}

TEST_F(DeviceStateTest, OpenVideoRatesRefreshAndFollowTheirDeviceAcrossPages)
{
    state.RebuildDeviceList();
    corvex.streams = {{"1001/0", 2}, {"1003/1", 1}};
    corvex.rates = {{"1001/0", 81920}, {"1003/1", 1408}};
    // A camera with an alarm input is matched on its channel 0.
    state.OnChannelVideoChanged("1001", 1, 0);
    // A second open event for the same channel must not add a second row, hence two rows after
    // three events.
    state.OnChannelVideoChanged("1001", 1, 0);
    state.OnChannelVideoChanged("1003", 1, 1);
    ASSERT_EQ(state.OpenVideoRows().size(), 2u);
    state.RefreshRates();
    EXPECT_EQ(Text(1, 2), L"640");
    EXPECT_EQ(Text(1, 0), L"640");
    EXPECT_EQ(Text(13, 3), L"11");
    EXPECT_EQ(Text(13, 0), L"11");
    // A negative rate counts as no rate: the cell is emptied, and so is the total, as no other
    // channel of the recorder has one.
    corvex.rates["1003/1"] = -1;
    state.RefreshRates();
    EXPECT_EQ(Text(13, 3), L"");
    EXPECT_EQ(Text(13, 0), L"");
    state.RefreshOpenDevices();
    EXPECT_EQ(corvex.refreshed, (std::vector<std::string>{"1001", "1003"}));

    // The quality words of the open device's channels; a level out of range writes nothing.
    std::vector<char> record(228 + 4 * 64, 0);
    // The record holds the device id at offset 0, the kind at 224 and one 32-bit level per channel
    // from 228, with room for 64 channels: 228 + 256 = 484 bytes.
    std::strcpy(record.data(), "1001");
    const std::int32_t kind = 1;
    const std::int32_t levels[3] = {4, 2, 6};
    std::memcpy(record.data() + 224, &kind, 4);
    std::memcpy(record.data() + 228, levels, sizeof levels);
    // One byte short of the full 484, so the whole record must be ignored, even though the levels
    // used here lie within it.
    state.ShowStreamQuality(record.data(), record.size() - 1);
    EXPECT_EQ(Text(5, 0), L"") << "a short record is not read";
    state.ShowStreamQuality(record.data(), record.size());
    EXPECT_EQ(Text(5, 0), L"ThroughServer");
    // Level 4 reads "good" and level 2 "poor"; they land in columns 2 and 3 of the block's last
    // row. Level 6 on the third channel leaves its cell empty.
    EXPECT_EQ(Text(5, 2), L"good");
    EXPECT_EQ(Text(5, 3), L"poor");
    EXPECT_EQ(Text(5, 4), L"");

    // One of two streams closed keeps the row; the last one clears it.
    corvex.streams["1001/0"] = 1;
    // One stream is still open, so the close event must not drop the row; it goes with the next
    // event, once the fake has no stream left for the channel.
    state.OnChannelVideoChanged("1001", 0, 0);
    EXPECT_EQ(state.OpenVideoRows().size(), 2u);
    corvex.streams.erase("1001/0");
    state.OnChannelVideoChanged("1001", 0, 0);
    EXPECT_EQ(state.OpenVideoRows().size(), 1u);
    EXPECT_EQ(Text(1, 2), L"");

    // Another page drops the open rows of devices it does not show; back on page 1 they are gone,
    // never written into another device's rows.
    state.NextPage();
    EXPECT_TRUE(state.OpenVideoRows().empty());
    corvex.rates["1003/1"] = 1408;
    // The recorder has a valid rate again, but its open row was dropped with the page change, so
    // the refresh has nowhere to write it.
    state.RefreshRates();
    EXPECT_EQ(Text(1, 3), L"");

    // Selecting a device selects the first row of its block.
    state.PreviousPage();
    state.SelectDeviceRow("1003");
    EXPECT_NE(state.List().GetItemState(12, LVIS_SELECTED), 0u);
    // Selecting another device must also take the selection off the previous block.
    state.SelectDeviceRow("1001");
    EXPECT_EQ(state.List().GetItemState(12, LVIS_SELECTED), 0u);
    EXPECT_NE(state.List().GetItemState(0, LVIS_SELECTED), 0u);
    // A null id has to be accepted; nothing about the selection is checked afterwards.
    state.SelectDeviceRow(nullptr);
}

}  // namespace
