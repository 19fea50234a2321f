/*
 * Tests the player through its public interface on a virtual clock, with a two-second tone written
 * to a temporary talk file. Each test moves the clock by hand, then checks the progress and the
 * records the platform keeps of its PCM streams.
 */
#include "kpautio/KPAutioPlayer.h"

#include "recording/RecordingFile.h"
#include "win/PcmStream.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class KPAutioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is made virtual and the old stream records are cleared before a player exists,
        // so Played counts the current test's samples only.
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        PlatformClearPcmStreams();
        folder = fs::temp_directory_path() / ("kpautio-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Two seconds of a loud tone.
        std::vector<std::uint8_t> alaw;
        // 16000 samples at 8000 a second make two seconds.
        for (int i = 0; i < 16000; ++i)
            alaw.push_back(recording::LinearToALaw(static_cast<std::int16_t>(12000 * std::sin(i * 0.3))));
        talk = (folder / "talk.src").string();
        ASSERT_TRUE(recording::WriteTalkFile(talk, recording::TalkKind::Said, alaw));
        player = NewKPAutioPlayer();
    }
    void TearDown() override
    {
        // Deleting the player ends its thread while the clock is still virtual and before the
        // folder goes.
        DeleteKPAutioPlayer(player);
        fs::remove_all(folder);
        PlatformClock::SetReal();
    }
    // Each Play opens a stream of its own, so the total is summed over all of them.
    std::uint64_t Played()
    {
        std::uint64_t samples = 0;
        for (const PlatformPcmRecord& stream : PlatformPcmStreams())
            samples += stream.samples;
        return samples;
    }

    fs::path folder;
    std::string talk;
    IKPAutioPlayer* player = nullptr;
};

TEST_F(KPAutioPlayerTest, ATalkFilePlaysToItsEndOnThePlatformClock)
{
    ASSERT_EQ(player->Open(talk.c_str()), 0);
    EXPECT_EQ(player->GetProgress(), 0);
    ASSERT_EQ(player->Play(0), 0);
    EXPECT_TRUE(player->IsPlaying());
    PlatformClock::RunFor(1000, 5);
    // One second is about 50 blocks of 160 samples, or 8000 of 16000; the tolerance of 5 allows
    // for a few blocks either way.
    EXPECT_NEAR(player->GetProgress(), 50, 5) << "a second of two";
    EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return !player->IsPlaying(); }, 5, 3000));
    EXPECT_EQ(player->GetProgress(), 100);
    // The exact count shows that no block was lost or written twice.
    EXPECT_EQ(Played(), 16000u);
    const PlatformPcmRecord stream = PlatformPcmStreams().back();
    EXPECT_EQ(stream.sampleRate, 8000);
    EXPECT_EQ(stream.lastLevel, 0xFFFF);
    EXPECT_GT(stream.peak, 8000) << "the tone is heard";
}

TEST_F(KPAutioPlayerTest, PauseKeepsThePlaceStopGoesBackAndTheVolumeIsApplied)
{
    ASSERT_EQ(player->Open(talk.c_str()), 0);
    ASSERT_EQ(player->Play(50), 0);
    PlatformClock::RunFor(200, 5);
    ASSERT_EQ(player->Pause(), 0);
    const int paused = player->GetProgress();
    // From 50 percent, 200 ms adds about ten blocks of one percent each, so the pause falls near
    // 60.
    EXPECT_GE(paused, 50);
    EXPECT_LT(paused, 70);
    PlatformClock::RunFor(500, 5);
    EXPECT_EQ(player->GetProgress(), paused);
    EXPECT_EQ(player->SetVolume(0x8000), 0);
    // 70000 is above 65535, so it is refused and the 0x8000 set before stays in force.
    EXPECT_EQ(player->SetVolume(70000), -1);
    ASSERT_EQ(player->Play(paused), 0);
    PlatformClock::RunFor(100, 5);
    EXPECT_EQ(PlatformPcmStreams().back().lastLevel, 0x8000);
    EXPECT_EQ(player->Stop(), 0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetProgress(), 0);
}

TEST_F(KPAutioPlayerTest, AFileThatIsNoTalkDoesNotOpenAndPlaysNothing)
{
    const std::string foreign = (folder / "foreign.src").string();
    std::ofstream(foreign, std::ios::binary) << std::string(400, 'x');
    // Both a file with foreign content and a missing file must fail, and Play after either must
    // find no samples.
    for (const std::string& path : {foreign, (folder / "missing.src").string()}) {
        EXPECT_EQ(player->Open(path.c_str()), -1) << path;
        EXPECT_EQ(player->Play(0), -1) << path;
        EXPECT_FALSE(player->IsPlaying());
    }
    EXPECT_EQ(player->Open(nullptr), -1);
    EXPECT_EQ(Played(), 0u);
}

}  // namespace
