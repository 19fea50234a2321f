/*
 * Sends JSON messages to the simulated decoder 1007 and checks the state of its windows, as read
 * directly and through query replies. A window's state comes from the running time slice unless a
 * manual command overrides it, so the order of messages and the clock both matter. The decoder
 * must be on line before it accepts anything. The second test covers the refusals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteFixture.h"
#include "corvex/CorvexSimulator.h"
#include "setvane/DecoderLayout.h"

namespace {

// The site's clock starts at 22:13:20 UTC.
std::string TaskMessage(const char* start, const char* end, int windows)
{
    // Start and end are inserted as ready JSON objects and must not be quoted; each message ends
    // with a line break.
    return std::string(R"({"Request":{"Name":"VMS_TASK","OperateType":"SetConfig","SubType":"task"},"nCmd":0,)") +
           R"("taskInfo":[{"nTaskID":1,"nWindowNum":)" + std::to_string(windows) + R"(,"timeSlice":{"timeEnd":)" + end +
           R"(,"timeStart":)" + start + "}}]}\n";
}

// nChn carries the channel for command 0 and the window for the other commands, while nWindowIndex
// always has the window.
std::string Control(int command, int window, const char* address = "", int channel = 0)
{
    return std::string(R"({"Request":{"Name":"VMS_TASK","OperateType":"SetConfig","SubType":"control"},)") +
           R"("devInfo":{"nChannel":)" + std::to_string(channel) + R"(,"nWindowIndex":)" + std::to_string(window) +
           R"(,"szIP":")" + address + R"("},"nChn":)" + std::to_string(command == 0 ? channel : window) +
           R"(,"nCmd":)" + std::to_string(command) + "}\n";
}

// An array and not a pointer, because the queries pass sizeof, which counts the terminator too.
const char kQuery[] =
    R"({"Request":{"Name":"VMS_TASK","OperateType":"GetConfig","SubType":"state"},"nChn":0,"nCmd":0,"nSplitType":0})";

std::vector<int> States(ICorvex* corvex)
{
    std::vector<int> states;
    CorvexDecoderWindow window{};
    // The return value is the number of windows, whichever window is asked for, so the first call
    // gives the loop its bound. A negative result leaves the list empty.
    const int count = CorvexGetDecoderWindow(corvex, "1007", 0, &window);
    for (int i = 0; i < count; ++i) {
        CorvexGetDecoderWindow(corvex, "1007", i, &window);
        states.push_back(window.nState);
    }
    return states;
}

}  // namespace

TEST(CorvexDecoders, PlansAndChannelsFollowTheMessagesAndTheClock)
{
    SiteFixture site;
    char reply[1024];
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(2, 0).c_str()), -1) << "not logged in";
    ASSERT_TRUE(site.LoginAndConnect());
    // The login alone does not bring the decoder on line, so the clock is advanced in steps of 10
    // ms, for 5 seconds at most, until its state is 1.
    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            int state = 0;
            site.corvex->GetDeviceOnlineState("1007", &state);
            return state == 1;
        },
        10, 5000));

    const int length = site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, sizeof reply);
    // The length returned does not include the terminator.
    EXPECT_EQ(length, static_cast<int>(strlen(reply)));
    EXPECT_STREQ(reply,
                 R"({"chnState":[{"nPlay":0,"nShow":0,"nState":1},{"nPlay":0,"nShow":0,"nState":1},)"
                 R"({"nPlay":0,"nShow":0,"nState":1},{"nPlay":0,"nShow":0,"nState":1}],"nChannel":4,"nChnCount":4})");

    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(2, 1, "192.0.2.13", 3).c_str()), 0);
    CorvexDecoderWindow window{};
    ASSERT_EQ(CorvexGetDecoderWindow(site.corvex, "1007", 1, &window), 4);
    EXPECT_EQ(window.nState, 2);
    EXPECT_STREQ(window.address, "192.0.2.13");
    EXPECT_EQ(window.channel, 3);

    // A slice of 22:00 to 23:00 runs now on two windows; the manual channel stays.
    const char* ten = R"({"hour":22,"minute":0,"second":0})";
    const char* eleven = R"({"hour":23,"minute":0,"second":0})";
    EXPECT_EQ(site.corvex->SendDecoderText("1007", TaskMessage(ten, eleven, 2).c_str()), 0);
    // Window 0 takes the slice's state 0, window 1 keeps the manual state 2 although the slice
    // covers it, and windows 2 and 3 stay idle at 1.
    EXPECT_EQ(States(site.corvex), (std::vector<int>{0, 2, 1, 1}));
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(4, 0).c_str()), 0);
    EXPECT_EQ(States(site.corvex), (std::vector<int>{4, 2, 1, 1}));
    site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, sizeof reply);
    EXPECT_NE(std::string(reply).find(R"({"nPlay":0,"nShow":1,"nState":4})"), std::string::npos) << reply;
    // Command 5 undoes command 4 on window 0, and command 8 ends the manual channel on window 1.
    // Both fall back to the slice, which is still running, and so to 0 and not to 1.
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(5, 0).c_str()), 0);
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(8, 1).c_str()), 0);
    EXPECT_EQ(States(site.corvex), (std::vector<int>{0, 0, 1, 1}));

    // After 23:00 the slice is over, without any message.
    PlatformClock::RunFor(47 * 60 * 1000, 60000);
    // The clock has moved 47 minutes on from 22:13:20, to just past 23:00:20.
    site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, sizeof reply);
    EXPECT_EQ(States(site.corvex), (std::vector<int>{1, 1, 1, 1}));
    // A slice over midnight runs.
    EXPECT_EQ(site.corvex->SendDecoderText("1007", TaskMessage(ten, R"({"hour":6,"minute":0,"second":0})", 4).c_str()),
              0);
    // The end, 6:00, is smaller than the start, 22:00, so the slice must be read as running into
    // the next day.
    EXPECT_EQ(States(site.corvex), (std::vector<int>{0, 0, 0, 0}));
    // Command 6 stops the plan on all four windows, although the message names window 0.
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(6, 0).c_str()), 0);
    EXPECT_EQ(States(site.corvex), (std::vector<int>{1, 1, 1, 1}));

    // Layouts: from the split message and from the administration library.
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(0, 8).c_str()), 0);
    // A null window is allowed when only the count is wanted.
    EXPECT_EQ(CorvexGetDecoderWindow(site.corvex, "1007", 0, nullptr), 9);
    setvane::NotifyDecoderLayout("1007", 16);
    site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, sizeof reply);
    EXPECT_NE(std::string(reply).find(R"("nChannel":16,"nChnCount":16)"), std::string::npos);

    char first[512];
    // Eight messages were accepted: two plans and the commands 2, 4, 5, 8, 6 and 0. The one
    // refused before the login and the layout notification are not among them.
    EXPECT_EQ(CorvexDecoderMessages(site.corvex, "1007", 0, first, sizeof first), 8) << "queries are not messages";
    EXPECT_EQ(std::string(first), Control(2, 1, "192.0.2.13", 3));
}

TEST(CorvexDecoders, RefusesWhatIsNotAnOnLineDecoderOrNotAMessage)
{
    SiteFixture site;
    ASSERT_TRUE(site.LoginAndConnect());
    ASSERT_TRUE(PlatformClock::AdvanceUntil(
        [&] {
            int state = 0;
            site.corvex->GetDeviceOnlineState("1007", &state);
            return state == 1;
        },
        10, 5000));
    char reply[64];
    struct Case {
        const char* id;
        std::string text;
    };
    // In order: a device that is no decoder, an unknown id, broken JSON, JSON that is not an
    // object, window 4 where the last is 3, an unsupported command, a split into 37 windows, and
    // 81920 blanks.
    const Case cases[] = {{"1001", Control(2, 0)},  {"9999", Control(2, 0)},          {"1007", "{\"nCmd\":"},
                          {"1007", "[1]"},          {"1007", Control(2, 4)},          {"1007", Control(3, 0)},
                          {"1007", Control(0, 36)}, {"1007", std::string(81920, ' ')}};
    for (const Case& c : cases) {
        // Only the first 80 characters are shown, to keep the long case out of the failure output.
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(site.corvex->SendDecoderText(c.id, c.text.c_str()), -1);
    }
    EXPECT_EQ(site.corvex->QueryDecoder("1001", kQuery, sizeof kQuery, reply, sizeof reply), -1);
    EXPECT_EQ(site.corvex->QueryDecoder("1007", "{}", 3, reply, sizeof reply), -1);
    EXPECT_EQ(site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, 8), -1) << "a reply that does not fit";
    // Taken off line last, since the checks above need a reachable decoder to fail for their own
    // reasons.
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1007", 0), 0);
    site.Settle();
    EXPECT_EQ(site.corvex->QueryDecoder("1007", kQuery, sizeof kQuery, reply, sizeof reply), -1);
    EXPECT_EQ(site.corvex->SendDecoderText("1007", Control(2, 0).c_str()), -1);
}
