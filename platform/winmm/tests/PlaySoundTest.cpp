/*
 * Checks the sound calls and the PCM streams with WAV files built in memory, mostly on the silent
 * sink and a virtual clock, so that lengths can be tested to the millisecond without waiting.
 * Player, sink and clock are shared by the whole process, which is why the fixture resets them
 * around each of its tests. The device test is the exception: it switches to the automatic sink
 * and expects that nothing before it has loaded the sound library, so tests that ask for a device
 * must come after it.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "win/Mmsystem.h"
#include "win/PcmStream.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Least significant byte first, as WAV files store numbers: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A mono 16-bit PCM file of the given length at 8000 Hz; dataSizeField lies about the data when set.
std::vector<std::uint8_t> MakeWav(int milliseconds, std::uint32_t dataSizeField = 0)
{
    // 8 samples a millisecond at 2 bytes each: 100 ms make 1600 bytes.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(8 * milliseconds * 2);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The 36 bytes are "WAVE" (4), the format chunk with its head (24) and the head of the data
    // chunk (8).
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    // Format 1 (PCM), one channel, 8000 frames and 16000 bytes a second, 2 bytes a frame, 16 bits
    // a sample.
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 8000);
    Put32(out, 16000);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSizeField != 0 ? dataSizeField : dataBytes);
    // The data keeps its true length even when the size field lies.
    out.resize(out.size() + dataBytes, 0);
    return out;
}

class PlaySoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's, so tests do not share files.
        folder = std::filesystem::temp_directory_path() /
                 ("vela-winmm-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        PlatformClock::SetVirtual(1'600'000'000'000LL, 1000);
        PlatformSound::SetSink(PlatformSoundSink::Silent);
        // Stops what an earlier test left playing. The stop is itself recorded, so the history is
        // cleared after it.
        PlaySoundW(nullptr, nullptr, 0);
        PlatformSound::ClearHistory();
    }

    void TearDown() override
    {
        PlaySoundW(nullptr, nullptr, 0);
        PlatformClock::SetReal();
        std::filesystem::remove_all(folder);
    }

    std::wstring Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        const std::filesystem::path path = folder / name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return Utf8ToWide(path.string());
    }

    std::filesystem::path folder;
};

#ifdef VELA_HAVE_ALSA
// RTLD_NOLOAD yields a handle only when the library is already in the process, so asking does not
// load it. The handle counts as a reference, which dlclose gives back.
bool SoundLibraryLoaded()
{
    void* library = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr)
        ::dlclose(library);
    return library != nullptr;
}
#endif

TEST_F(PlaySoundTest, LoopingFilePlaysUntilStoppedAndIsRecorded)
{
    const std::wstring file = Write("alarm.wav", MakeWav(100));
    const DWORD flags = SND_FILENAME | SND_LOOP | SND_ASYNC;
    // 0x20000 for the file name, 0x8 for the loop and 0x1 for asynchronous play.
    ASSERT_EQ(flags, 0x20009u);
    EXPECT_TRUE(PlaySoundW(file.c_str(), nullptr, flags));
    // Six hundred times the file's length: only the loop can keep it current.
    PlatformClock::Advance(60'000);
    EXPECT_EQ(PlatformSound::Current(), file);
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
    EXPECT_EQ(PlatformSound::Current(), L"");

    const auto history = PlatformSound::History();
    // The stop made in SetUp is not among them, as the history was cleared after it.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, PlatformSoundEvent::Kind::Play);
    EXPECT_EQ(history[0].file, file);
    EXPECT_EQ(history[0].flags, flags);
    EXPECT_TRUE(history[0].result);
    EXPECT_EQ(history[1].kind, PlatformSoundEvent::Kind::Stop);
}

TEST_F(PlaySoundTest, OneShotSoundEndsAfterItsLength)
{
    const std::wstring file = Write("short.wav", MakeWav(500));
    EXPECT_TRUE(PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    // One millisecond before the end the sound is still current; at exactly 500 ms it is not.
    PlatformClock::Advance(499);
    EXPECT_EQ(PlatformSound::Current(), file);
    PlatformClock::Advance(1);
    EXPECT_EQ(PlatformSound::Current(), L"");
}

TEST_F(PlaySoundTest, NewSoundReplacesThePlayingOneUnlessNoStop)
{
    const std::wstring first = Write("first.wav", MakeWav(100));
    const std::wstring second = Write("second.wav", MakeWav(100));
    ASSERT_TRUE(PlaySoundW(first.c_str(), nullptr, SND_FILENAME | SND_LOOP | SND_ASYNC));
    // The refusal has to come before the player stops anything, so the first sound goes on.
    EXPECT_FALSE(PlaySoundW(second.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(PlatformSound::Current(), first);
    EXPECT_TRUE(PlaySoundW(second.c_str(), nullptr, SND_FILENAME | SND_LOOP | SND_ASYNC));
    EXPECT_EQ(PlatformSound::Current(), second);
}

TEST_F(PlaySoundTest, BadRequestsFailWithoutPlaying)
{
    std::vector<std::uint8_t> notPcm = MakeWav(10);
    // Byte 20 is the low byte of the format tag: 12 bytes of file head and 8 of chunk head come
    // before it.
    notPcm[20] = 3;  // float samples
    std::vector<std::uint8_t> truncatedFormat = MakeWav(10);
    // Leaves 28 - 20 = 8 of the 16 format bytes.
    truncatedFormat.resize(28);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DWORD flags;
    } cases[] = {
        {"missing", {}, SND_FILENAME | SND_ASYNC},
        {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, SND_FILENAME | SND_ASYNC},
        {"float", notPcm, SND_FILENAME | SND_ASYNC},
        {"truncated fmt", truncatedFormat, SND_FILENAME | SND_ASYNC},
        {"loop without async", MakeWav(10), SND_FILENAME | SND_LOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty bytes stand for a file that is never written.
        std::wstring path = c.bytes.empty() ? Utf8ToWide((folder / "absent.wav").string()) : Write("bad.wav", c.bytes);
        EXPECT_FALSE(PlaySoundW(path.c_str(), nullptr, c.flags));
        EXPECT_EQ(PlatformSound::Current(), L"");
    }
}

TEST_F(PlaySoundTest, DataChunkLongerThanTheFileIsCutToWhatIsThere)
{
    // The size field claims almost 2 GB, but 1600 bytes are there, so the sound must last 100 ms.
    std::vector<std::uint8_t> lying = MakeWav(100, 0x7FFFFFF0u);
    const std::wstring file = Write("lying.wav", lying);
    EXPECT_TRUE(PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    PlatformClock::Advance(100);
    EXPECT_EQ(PlatformSound::Current(), L"");
}

// As Windows' player does: a name without a folder is looked for beside the program first, then in
// the current directory.
TEST_F(PlaySoundTest, ARelativeNameIsFoundBesideTheProgramBeforeTheCurrentDirectory)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The folder's name makes this one unlikely to meet another file beside the program.
    const std::string name = "vela-beside-" + folder.filename().string() + ".wav";
    const std::filesystem::path beside = program / name;
    // The two files share a name but last 100 and 300 ms, so what is current after 200 ms tells
    // which one was found.
    Write(name.c_str(), MakeWav(100));
    const std::vector<std::uint8_t> longer = MakeWav(300);
    std::FILE* file = std::fopen(beside.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(longer.data(), 1, longer.size(), file);
    std::fclose(file);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    const std::wstring relative = Utf8ToWide(name);
    EXPECT_TRUE(PlaySoundW(relative.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    PlatformClock::Advance(200);
    EXPECT_EQ(PlatformSound::Current(), relative) << "the 300 ms sound beside the program plays";
    // With this file gone, the same name must lead to the one in the current directory.
    std::filesystem::remove(beside);
    EXPECT_TRUE(PlaySoundW(relative.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    PlatformClock::Advance(200);
    EXPECT_EQ(PlatformSound::Current(), L"") << "the 100 ms sound of the current directory played";

    std::filesystem::current_path(before);
}

// Without a sound device nobody hears the alarm, so standard error says it once; a test's own
// silent sink says nothing. The sound library is loaded when a sound first asks for the device,
// not at the program's start nor for the silent sink (the tests before this one play only to it).
TEST_F(PlaySoundTest, WithoutASoundDeviceStandardErrorSaysSoOnce)
{
    const std::wstring file = Write("ding.wav", MakeWav(100));
    testing::internal::CaptureStderr();
    PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    const std::string chosenSilence = testing::internal::GetCapturedStderr();
    EXPECT_EQ(chosenSilence, "");
#ifdef VELA_HAVE_ALSA
    // Opening a stream on the silent sink must not load the library either.
    const auto silentStream = PlatformPcmStream::Open(8000);
    EXPECT_FALSE(SoundLibraryLoaded()) << "loaded before a sound asked for the device";
#endif

    PlatformSound::SetSink(PlatformSoundSink::Automatic);
    testing::internal::CaptureStderr();
    PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    // Read before the next play, which sets the value anew.
    const bool heard = PlatformSound::LastWentToDevice();
    // The second play would repeat the message if it were not held to once per process.
    PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    PlaySoundW(nullptr, nullptr, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Put back before the skip below, which leaves the test at once.
    PlatformSound::SetSink(PlatformSoundSink::Silent);
#ifdef VELA_HAVE_ALSA
    EXPECT_TRUE(SoundLibraryLoaded());
#endif
    // With a device there is no message to compare.
    if (heard)
        GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(said, "sound: no sound device could be opened; sounds play silently\n");
}

}  // namespace

// Stands outside the fixture, so it sets the sink and clears old records itself.
TEST(PcmStream, TheSilentSinkKeepsWhatEachStreamPlayedAndAtWhatLevel)
{
    PlatformSound::SetSink(PlatformSoundSink::Silent);
    PlatformClearPcmStreams();
    auto first = PlatformPcmStream::Open(8000);
    auto second = PlatformPcmStream::Open(8000);
    EXPECT_FALSE(first->OnDevice());
    std::vector<std::int16_t> tone(160, 10000);
    first->Write(tone, 65535);
    // Scales 10000 to 5000. The record's peak stays at 10000 from the block before, while
    // lastLevel follows this one.
    first->Write(tone, 32768);
    second->Write(tone, 0);
    std::vector<PlatformPcmRecord> played = PlatformPcmStreams();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].id, first->Id());
    // Two blocks of 160 samples.
    EXPECT_EQ(played[0].samples, 320u);
    EXPECT_EQ(played[0].blocks, 2u);
    EXPECT_EQ(played[0].lastLevel, 32768);
    EXPECT_EQ(played[0].peak, 10000);
    EXPECT_EQ(played[1].peak, 0) << "level 0 is silence";
    EXPECT_TRUE(played[1].open);
    second.reset();
    EXPECT_FALSE(PlatformPcmStreams()[1].open);
    PlatformClearPcmStreams();
    // Only the second stream was closed, so only its record goes.
    EXPECT_EQ(PlatformPcmStreams().size(), 1u) << "open streams stay";
    PlatformSound::SetSink(PlatformSoundSink::Automatic);
}
