/*
 * Pins the text of the messages sent to a decoder and the reading of its state reply. Builders
 * write into a caller's buffer and return the length, or -1 with the buffer left as it was; the
 * reader fills a record and returns whether the reply could be used. Whole messages are compared
 * as exact text, so key order, compact printing and the final line feed count as part of the
 * format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VmsTestFiles.h"
#include "tvwall/DecoderJson.h"

namespace {

// Shared start of the control and task messages. It stops right after the SubType key, so each
// expectation continues with the quoted value.
const std::string kRequestSet = R"({"Name":"VMS_TASK","OperateType":"SetConfig","SubType":)";

// Builds one control message and returns it as a string of its own, copied before the local buffer
// goes away. A length of 0 or less fails the calling test but doesn't stop it.
std::string Control(const char* user, const char* password, int command, const char* address, int port,
                    const char* kind, int windowIndex, int channel)
{
    std::vector<char> buffer(kVmsMessageSize, '\0');
    EXPECT_GT(BuildVmsControlJson(user, password, command, address, port, kind, windowIndex, channel, buffer.data()),
              0);
    return buffer.data();
}

}  // namespace

TEST(DecoderJson, StateQueryIsPrintedCompactWithALineFeed)
{
    std::vector<char> buffer(kVmsMessageSize, '\0');
    BuildVmsStateQueryJson(buffer.data());
    EXPECT_STREQ(
        buffer.data(),
        R"({"Request":{"Name":"VMS_TASK","OperateType":"GetConfig","SubType":"state"},"nChn":0,"nCmd":0,"nSplitType":0})"
        "\n");
}

TEST(DecoderJson, ControlMessages)
{
    EXPECT_EQ(
        Control("", "", 4, "", 0, "", 0, 0),
        "{\"Request\":" + kRequestSet +
            R"("control"},"devInfo":{"nChannel":0,"nElapseTime":0,"nPort":0,"nProtocol":0,"nWindowIndex":0,"szIP":"","szPasswd":"","szUser":""},"nChn":0,"nCmd":4,"nSplitType":0})"
            "\n");
    // Command 2 names the window in "nChn"; command 0 names the channel; the channel goes unchanged.
    EXPECT_EQ(
        Control("admin", "pw", 2, "192.0.2.13", 37777, "dahua", 3, 5),
        "{\"Request\":" + kRequestSet +
            R"("control"},"devInfo":{"nChannel":5,"nElapseTime":0,"nPort":37777,"nProtocol":1,"nWindowIndex":3,"szIP":"192.0.2.13","szPasswd":"pw","szUser":"admin"},"nChn":3,"nCmd":2,"nSplitType":2})"
            "\n");
    // Window 8 and channel 7 differ so that nChn shows which was taken: command 0 sends the
    // channel, while split code 4 still comes from the window.
    EXPECT_NE(Control("", "", 0, "", 0, "vl", 8, 7).find(R"("nChn":7,"nCmd":0,"nSplitType":4})"), std::string::npos);

    struct Split {
        int windowIndex;
        int code;
    };
    // The ends of each range are tried: 1 to 3 give 2, 4 to 7 give 3, 8 alone gives 4, 9 to 15
    // give 5, 16 to 35 give 11, and the values tried outside these give 0. The closing brace in
    // the search makes the whole number match, not just its first digit.
    for (const Split s :
         {Split{-2, 0}, {0, 0}, {1, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {9, 5}, {15, 5}, {16, 11}, {35, 11}, {36, 0}}) {
        SCOPED_TRACE(s.windowIndex);
        EXPECT_NE(
            Control("", "", 8, "", 0, "", s.windowIndex, 0).find("\"nSplitType\":" + std::to_string(s.code) + "}"),
            std::string::npos);
    }
    struct Kind {
        const char* kind;
        int protocol;
    };
    // Among these kinds only "dahua" gives protocol 1; the others, the empty one included, give 0.
    for (const Kind k : {Kind{"vl", 0}, {"dahua", 1}, {"hik", 0}, {"", 0}}) {
        SCOPED_TRACE(k.kind);
        EXPECT_NE(Control("", "", 8, "", 0, k.kind, 0, 0).find("\"nProtocol\":" + std::to_string(k.protocol)),
                  std::string::npos);
    }
}

TEST(DecoderJson, EightBitBytesStayAsTheyAreAndControlBytesAreEscaped)
{
    // The two bytes of the accented letter and the lone 0xFF, which is not valid UTF-8, go through
    // unchanged, while byte 1, the quote and the backslash are escaped as JSON requires.
    const std::string text = Control("Ren\xC3\xA9", "a\x01\"b\\", 8, "\xFF", 0, "", 0, 0);
    EXPECT_NE(text.find("\"szUser\":\"Ren\xC3\xA9\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"szPasswd\":\"a\\u0001\\\"b\\\\\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"szIP\":\"\xFF\""), std::string::npos) << text;
}

TEST(DecoderJson, TaskMessageFromAPlanFile)
{
    std::vector<char> buffer(kVmsMessageSize, '\0');
    ASSERT_GT(BuildVmsTaskJson(std::string(VELA_FIXTURES) + "/decoder_plan.vVms", buffer.data()), 0);
    // Links 1 and 2 share window 0 and so end up in one chan list with nChannelNum 2; link 3
    // stands alone under window 2.
    const std::string link1 =
        R"({"nChannel":0,"nElapseTime":10,"nPort":37777,"nProtocol":1,"nWindowIndex":0,"szIP":"192.0.2.13","szPasswd":"gate","szUser":"admin"})";
    const std::string link2 =
        R"({"nChannel":2,"nElapseTime":20,"nPort":8000,"nProtocol":0,"nWindowIndex":0,"szIP":"192.0.2.15","szPasswd":"p\"w","szUser":"op"})";
    const std::string link3 =
        R"({"nChannel":1,"nElapseTime":10,"nPort":80,"nProtocol":0,"nWindowIndex":2,"szIP":"192.0.2.14","szPasswd":"x","szUser":"u"})";
    // The second task's start time "18" keeps the end time's minute and second.
    EXPECT_EQ(
        std::string(buffer.data()),
        "{\"Request\":" + kRequestSet + R"("task"},"nCmd":0,"nInterval":10,"nScreenNum":1,"nTaskNum":2,"taskInfo":[)" +
            R"({"nScreenID":0,"nTaskID":1,"nWindowNum":4,"timeSlice":{"timeEnd":{"hour":18,"minute":30,"second":15},"timeStart":{"hour":8,"minute":0,"second":0}},"winInfo":[)" +
            R"({"chan":[)" + link1 + "," + link2 + R"(],"nChannelNum":2,"nID":0},{"chan":[)" + link3 +
            R"(],"nChannelNum":1,"nID":2}]},)" +
            R"({"nScreenID":0,"nTaskID":2,"nWindowNum":1,"timeSlice":{"timeEnd":{"hour":23,"minute":59,"second":59},"timeStart":{"hour":18,"minute":59,"second":59}}}]})"
            "\n");
}

TEST(DecoderJson, TaskMessageEdgeCases)
{
    VmsTestFolder folder;
    struct Case {
        const char* name;
        const char* file;      // null: no file
        const char* expected;  // null: buffer untouched
    };
    // Children and attributes are taken by position: T stands in for Tasks, and d, the fourth VMS
    // attribute, becomes nInterval. nTaskNum comes from the attribute, 3 here although two
    // children follow. A child that can't be used, such as X or Foo, keeps its place as null, so
    // nChannelNum counts 2.
    const Case cases[] = {
        {"missing file", nullptr, nullptr},
        {"not XML", "<MonitorScheme><VMS", nullptr},
        {"skeleton only", "<MonitorScheme>\r\n</MonitorScheme>", nullptr},
        {"VMS without children", "<MonitorScheme><VMS a='1' b='2' c='3' d='4'/></MonitorScheme>", nullptr},
        {"Tasks without children",
         "<MonitorScheme><VMS a='1' b='2' c='3' d='7'><Tasks count='0'/></VMS></MonitorScheme>",
         R"("task"},"nCmd":0,"nInterval":7,"nScreenNum":1,"nTaskNum":0})"},
        {"task without attributes, other children as null",
         "<MonitorScheme><VMS><T n='3'><X/><Task><Other/><Window><Foo/><linkChannel/></Window></Task></T></VMS>"
         "</MonitorScheme>",
         R"("task"},"nCmd":0,"nInterval":0,"nScreenNum":1,"nTaskNum":3,"taskInfo":[null,{"winInfo":[null,{"chan":[null,null],"nChannelNum":2,"nID":0}]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.file != nullptr ? folder.Write("p.vVms", c.file) : folder.Path("none.vVms");
        std::vector<char> buffer(kVmsMessageSize, '\0');
        // A marker in the buffer shows that a failed build writes nothing; an all-zero buffer
        // couldn't tell that from an empty message.
        std::strcpy(buffer.data(), "untouched");
        const int length = BuildVmsTaskJson(path, buffer.data());
        if (c.expected == nullptr) {
            EXPECT_EQ(length, -1);
            EXPECT_STREQ(buffer.data(), "untouched");
        } else {
            EXPECT_EQ(std::string(buffer.data()), "{\"Request\":" + kRequestSet + c.expected + "\n");
        }
    }
}

TEST(DecoderJson, AMessageThatDoesNotFitIsNeverCut)
{
    char small[64];
    std::strcpy(small, "untouched");
    EXPECT_EQ(BuildVmsStateQueryJson(small, sizeof small), -1);
    EXPECT_STREQ(small, "untouched");
    // Exactly the text and its zero fit.
    std::vector<char> buffer(kVmsMessageSize, '\0');
    // The length returned counts the line feed but not the closing zero, hence the extra byte in
    // the exact buffer; one byte less has to be refused.
    const int length = BuildVmsStateQueryJson(buffer.data());
    std::vector<char> exact(static_cast<std::size_t>(length) + 1, 'x');
    EXPECT_EQ(BuildVmsStateQueryJson(exact.data(), exact.size()), length);
    EXPECT_EQ(BuildVmsStateQueryJson(exact.data(), exact.size() - 1), -1);
}

TEST(DecoderJson, StateReplies)
{
    // One entry more than the record holds, each with its index as nState, so entry 31 has to read
    // 31.
    std::string many = R"({"nChannel":33,"nChnCount":36,"chnState":[)";
    for (int i = 0; i < 33; ++i)
        many += std::string(i > 0 ? "," : "") + R"({"nPlay":1,"nShow":1,"nState":)" + std::to_string(i) + "}";
    many += "]}";
    struct Case {
        const char* name;
        std::string reply;
        bool read;
        int chnCount;
        int channel;
        std::vector<int> states;  // nState of the first entries
        std::vector<int> plays;
    };
    // A 7 in the expectations means the field was left alone. A refused reply changes nothing. In
    // an accepted one nChannel says how many entries are filled: missing ones become 0, and a
    // count of 0 or below touches none, though -5 itself is stored.
    const Case cases[] = {
        {"plain",
         R"({"nChannel":2,"nChnCount":4,"chnState":[{"nPlay":1,"nShow":1,"nState":2},{"nPlay":0,"nShow":0,"nState":4}]})",
         true,
         4,
         2,
         {2, 4},
         {1, 0}},
        {"fewer entries than announced read as 0",
         R"({"nChannel":2,"nChnCount":4,"chnState":[{"nState":4}]})",
         true,
         4,
         2,
         {4, 0},
         {0, 0}},
        {"strings and fractions read as 0",
         R"({"nChannel":1,"nChnCount":4.5,"chnState":[{"nPlay":"1","nState":"4"}]})",
         true,
         0,
         1,
         {0},
         {0}},
        {"a count that is a string reads no entry",
         R"({"nChannel":"2","nChnCount":3,"chnState":[{"nState":4}]})",
         true,
         3,
         0,
         {7},
         {7}},
        {"not JSON", "{\"nChannel\":", false, 7, 7, {7}, {7}},
        {"not an object", "[1,2]", false, 7, 7, {7}, {7}},
        {"chnState not an array", R"({"nChannel":1,"nChnCount":1,"chnState":{"nState":4}})", true, 1, 1, {0}, {0}},
        {"negative count", R"({"nChannel":-5,"nChnCount":1})", true, 1, -5, {7}, {7}},
        // Deeper than the reader goes: refused, not thrown out of the reader.
        {"nested too deep", std::string(2000, '[') + std::string(2000, ']'), false, 7, 7, {7}, {7}},
        {"an object nested too deep", R"({"nChannel":1,"x":)" + std::string(2000, '[') + "}", false, 7, 7, {7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagVmsDecoderState state;
        std::memset(&state, 0, sizeof state);
        state.nChnCount = state.nChannel = 7;
        state.entries[0].nState = state.entries[0].nPlay = 7;
        EXPECT_EQ(ParseVmsStateReply(c.reply.c_str(), state), c.read);
        EXPECT_EQ(state.nChnCount, c.chnCount);
        EXPECT_EQ(state.nChannel, c.channel);
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            EXPECT_EQ(state.entries[i].nState, c.states[i]) << i;
            EXPECT_EQ(state.entries[i].nPlay, c.plays[i]) << i;
        }
    }

    // 33 entries: 32 are read, nothing past the record is written.
    struct Guarded {
        // The ints follow the record directly, so a write past its last entry would show there:
        // the 33rd entry carries 1, 1 and 32, none of them 0.
        tagVmsDecoderState state;
        int after[3];
    } guarded;
    std::memset(&guarded, 0, sizeof guarded);
    ASSERT_TRUE(ParseVmsStateReply(many.c_str(), guarded.state));
    // The announced count is kept at 33, so code that walks the entries by nChannel has to stop at
    // 32 itself.
    EXPECT_EQ(guarded.state.nChannel, 33);
    EXPECT_EQ(guarded.state.entries[31].nState, 31);
    EXPECT_EQ(guarded.after[0], 0);
    EXPECT_EQ(guarded.after[1], 0);
    EXPECT_EQ(guarded.after[2], 0);
}
