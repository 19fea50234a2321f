/*
 * Steers simulated cameras by posted commands and reads back their pan, tilt, zoom, presets and
 * outputs, and in one test the drawn picture. Moves, lens, rectangle and output commands are
 * checked through State, which first lets the posted work settle. Preset commands do have a reply,
 * and Preset waits for it. Preset lists arrive by themselves after a steerable stream opens, as a
 * memory block the receiver must free.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SiteFixture.h"
#include "video/VideoSurface.h"
#include "win/Handles.h"

namespace {

constexpr int kPtzWindow = 0x2401;
// Every channel of 1003 can be steered, but on 1002 just 12 and 13, so its channel 0 serves as the
// fixed camera. Device 1003 starts with two presets.
constexpr const char* kPtzSite =
    "[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n"
    "[Device 1003]\nPtz=all\nPreset1=Gate,0,-5,2\nPreset2=Barrier,40,-10,4\n"
    "[Device 1002]\nPtz=12,13\n";

// Layout of one entry in the block a 604 delivers: a 4-byte number and a 32-byte name. The tests
// cast the block to this type, so it has to match what the library writes.
struct PresetEntry {
    std::int32_t number;
    char name[32];
};

class PtzSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterVideoSurface(WindowFromId(kPtzWindow), [] {});
        SetVideoSurfaceTarget(WindowFromId(kPtzWindow), 96, 54, true);
        ASSERT_TRUE(site.LoginAndConnect());
    }
    void TearDown() override { UnregisterVideoSurface(WindowFromId(kPtzWindow)); }

    // Takes the record by value, so device and channel are filled into a copy and a caller can
    // change and post its own record again.
    void Post(LogicCommand record, const char* device = "1003", int channel = 0)
    {
        std::strncpy(record.deviceId, device, sizeof record.deviceId - 1);
        record.channel = channel;
        site.corvex->PostCommand(&record);
    }
    // Direction 1 is up, 3 left and 4 right; 0 releases. Each record turns the camera by half a
    // degree per unit of speed at zoom 1.
    void Move(int direction, int speed)
    {
        LogicCommand record = SiteFixture::Command(601);
        record.value = direction;
        record.wide32 = speed;
        Post(record);
    }
    // Posts a 603 and answers its reply's result.
    int Preset(int operation, int number, const char* name = "", const char* device = "1003", int channel = 0)
    {
        const int before = site.Count(603);
        LogicCommand record = SiteFixture::Command(603);
        // Operation 1 calls a preset, 2 stores the present view and 3 deletes it. The reply puts
        // the result in value, so the operation comes back in wide40.
        record.value = operation;
        record.wide32 = number;
        std::strncpy(record.secondText, name, sizeof record.secondText - 1);
        Post(record, device, channel);
        EXPECT_TRUE(site.WaitFor(603, before + 1));
        const LogicCommand answer = site.Last(603);
        EXPECT_EQ(answer.wide40, operation);
        return answer.value;
    }
    CorvexPtzState State(const char* device = "1003", int channel = 0)
    {
        // Moves and the like are posted without waiting for a reply, so they must be worked off
        // before the state is read.
        site.Settle();
        CorvexPtzState state{};
        EXPECT_EQ(CorvexGetPtzState(site.corvex, device, channel, &state), 0);
        return state;
    }
    std::vector<std::uint32_t> Picture()
    {
        std::vector<std::uint32_t> copy;
        ReadVideoFrame(WindowFromId(kPtzWindow), [&](const VideoFrame& f) {
            copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
        });
        return copy;
    }
    // The picture's top rows, which the written position does not reach.
    std::vector<std::uint32_t> Scene()
    {
        std::vector<std::uint32_t> picture = Picture();
        // Keeps the upper 30 of 54 rows. The smaller of the two sizes is used because resizing
        // would otherwise pad an empty picture with zeros and make it look drawn.
        picture.resize(std::min<std::size_t>(picture.size(), 96 * 30));
        return picture;
    }

    SiteFixture site{kPtzSite};
};

}  // namespace

TEST_F(PtzSite, OpeningAPtzStreamDeliversItsPresetsAndAFixedOneNothing)
{
    const int blocks = CorvexLiveMemoryBlocks();
    LogicCommand open = SiteFixture::VideoCommand(201, kPtzWindow, "1003", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(604));
    LogicCommand list = site.Last(604);
    EXPECT_EQ(list.value, 0);
    ASSERT_EQ(list.channel, 2);
    // The handle is given up and the test owns the entries from here on; channel held their
    // number.
    auto* entries = static_cast<PresetEntry*>(ReleaseHandle32(static_cast<std::uint32_t>(list.part1)));
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_STREQ(entries[0].name, "Gate");
    EXPECT_EQ(entries[1].number, 2);
    EXPECT_STREQ(entries[1].name, "Barrier");
    DeleteMemory(entries);
    EXPECT_EQ(CorvexLiveMemoryBlocks(), blocks);

    LogicCommand fixed = SiteFixture::VideoCommand(201, kPtzWindow + 1, "1002", 0);
    site.corvex->PostCommand(&fixed);
    ASSERT_TRUE(site.WaitFor(201, 2));
    // Gives a wrongly sent list time to arrive before the count shows that the fixed camera
    // brought none.
    site.Settle();
    EXPECT_EQ(site.Count(604), 1);
    CorvexPtzState state{};
    EXPECT_EQ(CorvexGetPtzState(site.corvex, "1002", 0, &state), -1);
    EXPECT_EQ(CorvexGetPtzState(site.corvex, "1002", 13, &state), 0);
}

TEST_F(PtzSite, HoldingRightPansTheCameraAndShiftsThePicture)
{
    LogicCommand open = SiteFixture::VideoCommand(201, kPtzWindow, "1003", 0);
    site.corvex->PostCommand(&open);
    ASSERT_TRUE(site.WaitFor(201));
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !Picture().empty(); }, 10, 2000));
    site.Settle();
    const std::vector<std::uint32_t> before = Scene();

    for (int repeat = 0; repeat < 4; ++repeat) {  // press and three 60 ms repeats
        Move(4, 5);
        PlatformClock::RunFor(60, 10);
    }
    Move(0, 0);  // release
    CorvexPtzState state = State();
    EXPECT_NEAR(state.pan, 10.0, 1e-9);  // 2.5 degrees a record at speed 5, zoom 1
    EXPECT_NEAR(state.tilt, 0.0, 1e-9);
    PlatformClock::RunFor(100, 10);
    // Compares the scene rows alone, since a change in the written position would make the
    // pictures differ even if the view stood still.
    EXPECT_NE(Scene(), before) << "the view turned";

    Move(3, 8);  // left at speed 8 wraps below 0
    Move(3, 8);
    Move(3, 8);
    // Three records of 4 degrees take the pan from 10 to -2, which is kept as 358.
    EXPECT_NEAR(State().pan, 358.0, 1e-9);
    for (int repeat = 0; repeat < 40; ++repeat)
        Move(1, 8);
    // Forty records would add 160 degrees, so the tilt is held at 45.
    EXPECT_NEAR(State().tilt, 45.0, 1e-9) << "tilt stops at its end";
}

TEST_F(PtzSite, PresetsAreStoredCalledWithAGlideAndDeleted)
{
    Move(4, 8);
    // Stores pan 4 as preset 7; the two moves after it take the camera to 12, so calling the
    // preset has a way to go.
    EXPECT_EQ(Preset(2, 7, "Door"), 0);
    Move(4, 8);
    Move(4, 8);
    EXPECT_NEAR(State().pan, 12.0, 1e-9);
    EXPECT_EQ(Preset(1, 7), 0);
    PlatformClock::RunFor(500, 10);
    // The glide from 12 to 4 takes about a second, so 500 ms leave it near 8. The tolerance covers
    // the clock used while waiting for the reply.
    EXPECT_NEAR(State().pan, 8.0, 0.5) << "half way through the glide";
    PlatformClock::RunFor(600, 10);
    CorvexPtzState state = State();
    EXPECT_NEAR(state.pan, 4.0, 1e-9);
    EXPECT_STREQ(state.label, "PRESET 7 Door");
    // The two of the site text and the one just stored.
    EXPECT_EQ(state.presetCount, 3);

    EXPECT_EQ(Preset(1, 99), -1) << "an unknown preset";
    EXPECT_EQ(Preset(2, 129, "Too far"), -1);
    EXPECT_EQ(Preset(3, 7), 0);
    EXPECT_EQ(Preset(3, 7), -1);
    // Text in the name field turns the call into a key press: number 1 is also a stored preset,
    // but the label says KEY 1.
    EXPECT_EQ(Preset(1, 1, "111"), 0) << "a remote key";
    EXPECT_STREQ(State().label, "KEY 1");
    EXPECT_EQ(Preset(1, 1, "", "1002", 0), -1) << "a fixed channel";
}

// A camera keeps its presets when the program (and with it the library) starts again: those set and
// deleted by 603 are listed as they were left, and the site file's are back only where untouched.
TEST_F(PtzSite, PresetsSetAndDeletedOutliveTheRun)
{
    EXPECT_EQ(Preset(2, 5, "Yellow"), 0);
    EXPECT_EQ(Preset(2, 7, "Seven"), 0);
    // Removes a preset that comes from the site text, so the runs below also show that a restart
    // does not bring it back.
    EXPECT_EQ(Preset(3, 2), 0);
    EXPECT_EQ(Preset(2, 5, "Yellow", "1002", 12), 0);
    // The second restart shows that loading the stored presets once does not change or lose them.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        site.Restart();
        ASSERT_TRUE(site.LoginAndConnect());
        LogicCommand open = SiteFixture::VideoCommand(201, kPtzWindow, "1003", 0);
        site.corvex->PostCommand(&open);
        ASSERT_TRUE(site.WaitFor(604));
        const LogicCommand list = site.Last(604);
        ASSERT_EQ(list.channel, 3);
        auto* entries = static_cast<PresetEntry*>(ReleaseHandle32(static_cast<std::uint32_t>(list.part1)));
        ASSERT_NE(entries, nullptr);
        // The names are copied out before the block is freed.
        std::vector<std::pair<int, std::string>> listed;
        for (int i = 0; i < list.channel; ++i)
            listed.emplace_back(entries[i].number, entries[i].name);
        DeleteMemory(entries);
        EXPECT_EQ(listed, (std::vector<std::pair<int, std::string>>{{1, "Gate"}, {5, "Yellow"}, {7, "Seven"}}));
        EXPECT_EQ(Preset(1, 7), 0) << "called where it was set";
    }
    EXPECT_EQ(State("1002", 12).presetCount, 1) << "each camera keeps its own";
}

TEST_F(PtzSite, RectanglesLensAndOutputs)
{
    LogicCommand position = SiteFixture::Command(607);
    position.wide32 = 8192;   // a quarter of the picture right of the centre
    position.wide40 = -8192;  // and up
    position.value = 2;
    Post(position);
    CorvexPtzState state = State();
    EXPECT_NEAR(state.pan, 30.0, 1e-9);
    // A negative wide40 tilts up: half of 60 degrees scaled by 9/16 is 16.875.
    EXPECT_NEAR(state.tilt, 60.0 * 9 / 16 / 2, 1e-9);
    EXPECT_NEAR(state.zoom, 2.0, 1e-9);
    // With no offset the record changes the zoom alone, and zooming out from 2 by 4 would go below
    // 1.
    position.wide32 = 0;
    position.wide40 = 0;
    position.value = -4;  // out
    Post(position);
    EXPECT_NEAR(State().zoom, 1.0, 1e-9) << "zoom stops at 1";

    LogicCommand lens = SiteFixture::Command(602);
    lens.value = 2;  // reduce
    lens.wide32 = 3; // iris
    lens.wide40 = 5;
    Post(lens);
    EXPECT_EQ(State().iris, 45);

    // Here wide32 picks the output: 1 is the light, while 4 together with 2 in wide40 is the
    // second auxiliary. The first one has to stay off.
    LogicCommand output = SiteFixture::Command(608);
    output.value = 1;
    output.wide32 = 1;
    Post(output);
    output.wide32 = 4;
    output.wide40 = 2;
    Post(output);
    state = State();
    EXPECT_EQ(state.light, 1);
    EXPECT_EQ(state.aux1, 0);
    EXPECT_EQ(state.aux2, 1);
}

TEST_F(PtzSite, ADeviceOffLineIsNotSteered)
{
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1003", 0), 0);
    site.Settle();
    Move(4, 8);
    site.Settle();
    EXPECT_EQ(Preset(2, 5, "x"), -1);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1003", 1), 0);
    // The move posted while the device was off line is dropped, not saved up, so the camera still
    // points at 0 when it returns.
    EXPECT_NEAR(State().pan, 0.0, 1e-9);
}
