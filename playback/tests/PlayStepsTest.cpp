#include "playback/PlaySteps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

tagWindowRecordFile File(int fileId)
{
    tagWindowRecordFile file;
    file.fileId = fileId;
    return file;
}

}  // namespace

// Which refusal a window meets before it starts a record, in the order the pages check them.
TEST(PlaySteps, AWindowStartsTheFileAskedForOrTheFirstOrSaysWhyNot)
{
    struct Case {
        const char* name;
        bool hasWindow;
        int playState;
        std::vector<int> files;
        int asked;
        int refused;
        int started;
    };
    const Case cases[] = {
        {"no window goes first", false, kPlayPlaying, {}, 1, 5, 0},
        {"playing", true, kPlayPlaying, {0x10001}, 0x10001, 16, 0},
        {"empty list says nothing", true, kPlayStopped, {}, 1, -1, 0},
        {"the file asked for", true, kPlayStopped, {0x10001, 0x10002}, 0x10002, 0, 0x10002},
        {"an unknown file starts the first", true, kPlayPaused, {0x10001, 0x10002}, 0x999, 0, 0x10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagWindowPlayState state;
        state.playState = c.playState;
        for (int id : c.files)
            state.recordFiles.push_back(File(id));
        tagWindowRecordFile entry;
        EXPECT_EQ(CheckPlayStart(state, c.hasWindow, c.asked, entry), c.refused);
        if (c.refused == 0) {
            EXPECT_EQ(entry.fileId, c.started);
        }
    }
}

// A frame step keeps the speed it interrupted, and the next speed change goes on from there,
// within the slowest and the fastest step.
TEST(PlaySteps, SpeedStepsStayInRangeAndResumeAfterAFrameStep)
{
    tagWindowPlayState state;
    int saved = kSpeedNormal;
    state.speedStep = kSpeedFastest - 1;
    EnterFrameStep(state, saved);
    EnterFrameStep(state, saved);
    EXPECT_EQ(state.speedStep, kSpeedFrameStep);
    EXPECT_EQ(saved, kSpeedFastest - 1);
    ASSERT_TRUE(PrepareSpeedChange(state, saved, +1));
    EXPECT_EQ(state.speedStep, kSpeedFastest - 1);
    state.speedStep = kSpeedFastest;
    EXPECT_FALSE(PrepareSpeedChange(state, saved, +1));
    EXPECT_TRUE(PrepareSpeedChange(state, saved, -1));
    state.speedStep = kSpeedSlowest;
    EXPECT_FALSE(PrepareSpeedChange(state, saved, -1));
}

// An end report names 16 bits of a file id; the list's file that ends in them is the one that
// ended, else the current one.
TEST(PlaySteps, AnEndReportFindsItsFileByTheLowSixteenBits)
{
    tagWindowPlayState state;
    state.recordFiles = {File(0x10001), File(0x20002)};
    state.currentFileId = 0x10001;
    EXPECT_EQ(EndedFileId(state, 0x0001), 0x10001);
    EXPECT_EQ(EndedFileId(state, 0x0002), 0x20002);
    EXPECT_EQ(EndedFileId(state, 0x0003), 0x10001);

    // The start request carries the window's device and the file's record whole.
    std::strcpy(state.deviceId, "1001");
    state.channel = 3;
    tagWindowRecordFile file = File(0x20002);
    file.recordFile.beginTime = 123;
    const LogicCommand request = MakePlayRequest(7, file, 55, state, 0, false);
    EXPECT_EQ(request.code, LOGIC_CMD_START_PLAYBACK);
    EXPECT_EQ(request.value, 55);
    EXPECT_EQ(request.channel, 3);
    EXPECT_STREQ(request.deviceId, "1001");
    EXPECT_EQ(ReplyRequestId(request), 7);
    EXPECT_EQ(ReplyFileId(request), 0x0002);
    EXPECT_EQ(std::memcmp(request.secondText, &file.recordFile, sizeof file.recordFile), 0);
    EXPECT_EQ(MakePlayRequest(7, file, 55, state, 0, true).code, LOGIC_CMD_OPEN_SLICE);
}
