#include "recording/RecordingFile.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "RecordingFuzzEntry.h"
#include "recording/TestPattern.h"
#include "win/Time.h"

namespace {

using namespace recording;

class Scratch {
public:
    Scratch()
    {
        folder = std::filesystem::temp_directory_path() / ("recording-" + std::to_string(::getpid()) + "-" +
                                                           std::to_string(counter++));
        std::filesystem::create_directories(folder);
    }
    ~Scratch() { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;

private:
    static inline int counter = 0;
};

RecordingInfo SampleInfo()
{
    RecordingInfo info;
    info.deviceName = "Lobby DVR";
    info.channelText = "CH03 Stairs PLAYBACK";
    info.seed = 7;
    info.frameRate = 25;
    info.beginUnixMs = 1700000000000LL;
    info.width = 704;
    info.height = 576;
    info.recordKind = 2;
    return info;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(RecordingFile, WrittenSpanReadsBackWithHeaderFramesTicksAndTail)
{
    Scratch scratch;
    std::string path = scratch.Path("span.dav");
    ASSERT_TRUE(WriteRecordedSpan(path, SampleInfo(), 2500));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_EQ(std::filesystem::file_size(path), RecordedSpanSize(25, 2500));

    RecordingReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.Complete());
    const RecordingInfo& info = reader.Info();
    EXPECT_EQ(info.deviceName, "Lobby DVR");
    EXPECT_EQ(info.channelText, "CH03 Stairs PLAYBACK");
    EXPECT_EQ(info.seed, 7);
    EXPECT_EQ(info.frameRate, 25);
    EXPECT_EQ(info.beginUnixMs, 1700000000000LL);
    EXPECT_EQ(info.width, 704);
    EXPECT_EQ(info.height, 576);
    EXPECT_EQ(info.recordKind, 2);
    ASSERT_EQ(reader.Frames().size(), 63u);  // 0, 40, ... 2480 ms
    EXPECT_EQ(reader.LengthMs(), 2520);
    int ticks = 0;
    for (std::size_t i = 0; i < reader.Frames().size(); ++i) {
        const FrameEntry& frame = reader.Frames()[i];
        EXPECT_EQ(frame.frameNumber, i);
        EXPECT_EQ(frame.offsetMs, 40 * i);
        bool firstOfSecond = frame.offsetMs % 1000 == 0;
        EXPECT_EQ(frame.key, firstOfSecond) << i;
        if (firstOfSecond) {
            ++ticks;
            std::span<const std::uint8_t> audio = reader.Audio(frame);
            std::vector<std::uint8_t> tick = TickAudio();
            ASSERT_EQ(audio.size(), tick.size());
            EXPECT_TRUE(std::equal(audio.begin(), audio.end(), tick.begin()));
        } else {
            EXPECT_TRUE(reader.Audio(frame).empty());
        }
    }
    EXPECT_EQ(ticks, 3);

    std::vector<std::uint8_t> bytes = ReadBytes(path);
    const std::uint8_t* tail = bytes.data() + bytes.size() - kTailSize;
    EXPECT_EQ(std::memcmp(tail, "DCR\0", 4), 0);
    EXPECT_EQ(tail[8], 2);
    EXPECT_EQ(tail[12], 63);
}

TEST(RecordingFile, FramesRenderTheirOwnRecordedTime)
{
    PlatformClock::SetTimeZone("UTC");
    Scratch scratch;
    std::string path = scratch.Path("time.dav");
    ASSERT_TRUE(WriteRecordedSpan(path, SampleInfo(), 3000));
    RecordingReader reader;
    ASSERT_TRUE(reader.Open(path));
    auto render = [](auto draw) {
        std::vector<std::uint32_t> pixels(320 * 240);
        VideoFrame frame{pixels.data(), 320, 240, 320, 1, 704, 576};
        draw(frame);
        return pixels;
    };
    RecordingInfo info = SampleInfo();
    PatternLabel label{info.deviceName, info.channelText, info.seed};
    auto second = render([&](VideoFrame& f) { reader.Render(f, 50); });
    EXPECT_EQ(second, render([&](VideoFrame& f) { RenderTestPattern(f, label, info.beginUnixMs + 2000); }));
    EXPECT_NE(second, render([&](VideoFrame& f) { RenderTestPattern(f, label, PlatformClock::NowUnixMs()); }));
}

TEST(RecordingFile, TailCarriesTheVendorsKind)
{
    struct Case {
        const char* vendor;
        std::int32_t kind;
    } cases[] = {{"dahua", 1}, {"hik", 2}, {"vl", 8}, {"xm", 9}, {"bk", 10}, {"qy", 11}, {"tvt", 12}, {"other", 8}};
    Scratch scratch;
    for (const Case& c : cases) {
        RecordingInfo info = SampleInfo();
        info.recordKind = RecordKindOfVendor(c.vendor);
        std::string path = scratch.Path(c.vendor);
        ASSERT_TRUE(WriteRecordedSpan(path, info, 200));
        std::vector<std::uint8_t> bytes = ReadBytes(path);
        EXPECT_EQ(bytes[bytes.size() - kTailSize + 8], c.kind) << c.vendor;
        RecordingReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.Info().recordKind, c.kind) << c.vendor;
    }
}

TEST(RecordingFile, BuilderRefusesFramesOutOfOrderAndOversizedAudio)
{
    RecordingBuilder builder(SampleInfo());
    EXPECT_TRUE(builder.AddFrame(100, true));
    EXPECT_FALSE(builder.AddFrame(60, false));
    std::vector<std::uint8_t> tooLong(kMaxAudioBlock + 1);
    EXPECT_FALSE(builder.AddFrame(140, false, tooLong));
    EXPECT_EQ(builder.FrameCount(), 1u);
}

// Damaged copies of a good file, each made by one edit.
TEST(RecordingFile, DamagedOrForeignFilesAreRefusedOrReadUpToTheDamage)
{
    std::vector<std::uint8_t> good;
    {
        RecordingBuilder builder(SampleInfo());
        for (std::uint32_t i = 0; i < 10; ++i)
            builder.AddFrame(i * 40, i == 0, i == 0 ? std::span<const std::uint8_t>(TickAudio()) : std::span<const std::uint8_t>());
        good = builder.Finish();
    }
    const std::size_t firstFrame = sizeof(RecordingHeader);
    const std::size_t fifthFrame = firstFrame + sizeof(FrameRecord) + kTickAudioBytes + 3 * sizeof(FrameRecord);
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        bool opens;
        std::size_t frames;  // when it opens
    } cases[] = {
        {"intact", [](auto&) {}, true, 10},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, false, 0},
        {"wrong version", [](auto& b) { b[4] = 9; }, false, 0},
        {"absurd frame rate", [&](auto& b) { put32(b, 140, 100000); }, false, 0},
        {"zero width", [&](auto& b) { put32(b, 152, 0); }, false, 0},
        {"huge height", [&](auto& b) { put32(b, 156, 1u << 30); }, false, 0},
        {"shorter than header and tail", [](auto& b) { b.resize(sizeof(RecordingHeader) + 10); }, false, 0},
        {"empty", [](auto& b) { b.clear(); }, false, 0},
        {"frame out of time order", [&](auto& b) { put32(b, fifthFrame, 5); }, true, 4},
        {"frame number skips", [&](auto& b) { put32(b, fifthFrame + 4, 77); }, true, 4},
        {"audio length past the end", [&](auto& b) { b[firstFrame + 10] = 0xFF; b[firstFrame + 11] = 0x7F; }, true, 0},
        {"tail frame count absurd", [&](auto& b) { put32(b, b.size() - kTailSize + 12, 0xFFFFFFFF); }, true, 10},
        {"truncated mid-frame, no tail", [&](auto& b) { b.resize(fifthFrame + 5); }, true, 4},
        {"tail shorter than 36 bytes", [](auto& b) { b.resize(b.size() - 20); }, true, 10},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.edit(bytes);
        RecordingReader reader;
        bool opened = reader.OpenBytes(bytes);
        EXPECT_EQ(opened, c.opens) << c.name;
        if (opened) {
            EXPECT_EQ(reader.Frames().size(), c.frames) << c.name;
            EXPECT_EQ(reader.Complete(), std::string(c.name) == "intact") << c.name;
            for (const FrameEntry& frame : reader.Frames())
                EXPECT_LE(frame.audioOffset + frame.audioLength, bytes.size()) << c.name;
        }
    }
}

TEST(RecordingStream, PiecesOfAnySizeGiveTheFramesOfTheFile)
{
    Scratch scratch;
    std::string path = scratch.Path("stream.dav");
    RecordingInfo info = SampleInfo();
    info.recordKind = 12;
    ASSERT_TRUE(WriteRecordedSpan(path, info, 2100));
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    RecordingReader reader;
    ASSERT_TRUE(reader.OpenBytes(bytes));
    for (std::size_t pieceSize : {std::size_t(1), std::size_t(7), std::size_t(100), bytes.size()}) {
        RecordingStreamParser parser;
        std::vector<FrameEntry> frames;
        std::vector<std::size_t> audioSizes;
        FrameEntry frame;
        std::vector<std::uint8_t> audio;
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            ASSERT_TRUE(parser.Feed(std::span<const std::uint8_t>(bytes).subspan(at, std::min(pieceSize, bytes.size() - at))));
            while (parser.Next(frame, audio)) {
                frames.push_back(frame);
                audioSizes.push_back(audio.size());
            }
        }
        EXPECT_TRUE(parser.HeaderReady());
        EXPECT_TRUE(parser.Ended()) << pieceSize;
        EXPECT_FALSE(parser.Failed());
        EXPECT_EQ(parser.Info().recordKind, 12);
        EXPECT_EQ(parser.Info().beginUnixMs, info.beginUnixMs);
        ASSERT_EQ(frames.size(), reader.Frames().size()) << pieceSize;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].offsetMs, reader.Frames()[i].offsetMs);
            EXPECT_EQ(audioSizes[i], reader.Frames()[i].audioLength);
        }
        EXPECT_FALSE(parser.Feed(bytes)) << "nothing after the tail";
    }
}

TEST(RecordingStream, ForeignOrDamagedStreamsFail)
{
    RecordingStreamParser foreign;
    std::vector<std::uint8_t> junk(300, 'x');
    foreign.Feed(junk);
    EXPECT_TRUE(foreign.Failed());

    RecordingBuilder builder(SampleInfo());
    builder.AddFrame(0, true);
    builder.AddFrame(40, false);
    std::vector<std::uint8_t> bytes = builder.Finish();
    std::uint32_t skipped = 5;
    std::memcpy(&bytes[sizeof(RecordingHeader) + sizeof(FrameRecord) + 4], &skipped, 4);
    RecordingStreamParser damaged;
    damaged.Feed(bytes);
    FrameEntry frame;
    std::vector<std::uint8_t> audio;
    EXPECT_TRUE(damaged.Next(frame, audio));
    EXPECT_FALSE(damaged.Next(frame, audio));
    EXPECT_TRUE(damaged.Failed());

    RecordingStreamParser empty;
    empty.Feed(RecordingBuilder(SampleInfo()).Finish());
    EXPECT_FALSE(empty.Next(frame, audio));
    EXPECT_TRUE(empty.Ended()) << "the tail of a recording without frames";
}

TEST(RecordingFile, MissingFileIsRefused)
{
    RecordingReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent/folder/x.dav"));
}

TEST(TalkFile, WrittenAndReadBackWithTheirKind)
{
    Scratch scratch;
    std::vector<std::uint8_t> alaw;
    for (int i = 0; i < 800; ++i)
        alaw.push_back(LinearToALaw(static_cast<std::int16_t>((i % 40 - 20) * 500)));
    for (TalkKind kind : {TalkKind::Said, TalkKind::Heard}) {
        std::string path = scratch.Path(kind == TalkKind::Said ? "x.src" : "x.des");
        ASSERT_TRUE(WriteTalkFile(path, kind, alaw));
        std::vector<std::uint8_t> bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), alaw.size() + kTailSize);
        EXPECT_EQ(bytes[alaw.size()], kind == TalkKind::Said ? 'S' : 'D');
        EXPECT_EQ(bytes[alaw.size() + 1], 'Z');
        EXPECT_EQ(bytes[alaw.size() + 2], 0);
        EXPECT_EQ(bytes[alaw.size() + 3], 0);
        TalkKind read = kind == TalkKind::Said ? TalkKind::Heard : TalkKind::Said;
        std::vector<std::uint8_t> body;
        ASSERT_TRUE(ReadTalkFile(path, read, body));
        EXPECT_EQ(read, kind);
        EXPECT_EQ(body, alaw);
    }
}

TEST(TalkFile, ForeignAndShortFilesAreRefused)
{
    std::vector<std::uint8_t> body;
    TalkKind kind;
    std::vector<std::uint8_t> shortTail = {'S', 'Z', 0, 0, 1, 2, 3};
    EXPECT_FALSE(ParseTalkBytes(shortTail, kind, body));
    std::vector<std::uint8_t> recordingTail(100, 0);
    std::memcpy(&recordingTail[100 - kTailSize], "DCR\0", 4);
    EXPECT_FALSE(ParseTalkBytes(recordingTail, kind, body));
    std::vector<std::uint8_t> badPad(100, 0);
    std::memcpy(&badPad[100 - kTailSize], "SZ\0x", 4);
    EXPECT_FALSE(ParseTalkBytes(badPad, kind, body));
    std::vector<std::uint8_t> onlyTail(kTailSize, 0);
    onlyTail[0] = 'D';
    onlyTail[1] = 'Z';
    ASSERT_TRUE(ParseTalkBytes(onlyTail, kind, body));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(kind, TalkKind::Heard);
}

TEST(ALaw, RoundTripKeepsSignAndStaysWithinTheCodecsStep)
{
    for (int sample = -32768; sample <= 32767; sample += 37) {
        std::int16_t back = ALawToLinear(LinearToALaw(static_cast<std::int16_t>(sample)));
        int step = std::max(16, std::abs(sample) / 16);
        EXPECT_LE(std::abs(back - sample), step + 16) << sample;
        if (std::abs(sample) > 64) {
            EXPECT_EQ(back < 0, sample < 0) << sample;
        }
    }
    // The reference values of the codec: silence and full scale.
    EXPECT_EQ(LinearToALaw(0), 0xD5);
    EXPECT_EQ(LinearToALaw(32767), 0xAA);
    EXPECT_EQ(LinearToALaw(-32768), 0x2A);
}

TEST(RecordingFuzz, KeptInputsStillRead)
{
    std::filesystem::path kept = std::filesystem::path(VELA_FIXTURES) / "fuzz";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kept)) {
        std::vector<std::uint8_t> bytes = ReadBytes(entry.path().string());
        EXPECT_EQ(RecordingFuzzOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
