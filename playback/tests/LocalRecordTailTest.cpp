/*
 * Follows a file from its last bytes to the player type that opens it. ReadRecordTail classifies
 * the file and fills in a record kind, PlayKindOfTail turns both into a play kind, and
 * PlayerTypeOfRecordKind maps that to a player type. The first test runs the whole chain on real
 * files, the second checks the last step alone.
 */
#include "playback/LocalRecordTail.h"

#include "recording/RecordingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class LocalRecordTailTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("record-tail-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    // Writes the raw bytes as they are, for files that no recording writer would produce.
    fs::path Bytes(const char* name, const std::string& bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
};

TEST_F(LocalRecordTailTest, TheTailTellsRecordingsTalksAndForeignFilesApart)
{
    recording::RecordingInfo info;
    info.recordKind = 11;
    const fs::path recorded = folder / "clip.dav";
    ASSERT_TRUE(recording::WriteRecordedSpan(recorded.string(), info, 2000));
    const fs::path said = folder / "talk.src";
    const fs::path heard = folder / "talk.des";
    ASSERT_TRUE(
        recording::WriteTalkFile(said.string(), recording::TalkKind::Said, std::vector<std::uint8_t>(800, 0xD5)));
    ASSERT_TRUE(
        recording::WriteTalkFile(heard.string(), recording::TalkKind::Heard, std::vector<std::uint8_t>(800, 0xD5)));
    // Only a recording passes its own kind on: 11 stays 11 and gives player type 15. Talks have
    // the fixed kinds 3 and 4. Short, foreign and missing files all fall back to kind 8, which
    // gives type 3.
    const struct {
        fs::path path;
        int result;
        int playKind;
        int playerType;
    } cases[] = {
        {recorded, kTailRecording, 11, 15},
        {said, kTailTalkSaid, 3, 0},
        {heard, kTailTalkHeard, 4, 0},
        {Bytes("short.dav", std::string(35, 'D')), kTailShort, 8, 3},
        {Bytes("foreign.dav", std::string(400, 'x')), kTailForeign, 8, 3},
        {folder / "missing.dav", kTailUnreadable, 8, 3},
    };
    for (const auto& c : cases) {
        // No row expects -7, so a recording whose kind was never filled in fails the check.
        std::int32_t kind = -7;
        const int result = ReadRecordTail(c.path.wstring(), kind);
        EXPECT_EQ(result, c.result) << c.path;
        const int playKind = PlayKindOfTail(result, kind);
        EXPECT_EQ(playKind, c.playKind) << c.path;
        EXPECT_EQ(PlayerTypeOfRecordKind(playKind), c.playerType) << c.path;
    }
}

TEST_F(LocalRecordTailTest, PlayerTypesByRecordKind)
{
    // The two arrays pair up by index, for example kind 9 with type 11. Kinds 3, 13 and -1 give 0,
    // the same as kind 0.
    const int kinds[] = {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, -1};
    const int types[] = {0, 1, 2, 0, 3, 11, 12, 15, 17, 0, 0};
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(PlayerTypeOfRecordKind(kinds[i]), types[i]) << kinds[i];
}

}  // namespace
