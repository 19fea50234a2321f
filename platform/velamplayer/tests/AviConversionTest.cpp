/*
 * Checks the AVI files the player writes by reading them back with a small RIFF parser and
 * libjpeg, not with the code that wrote them. The first test goes the whole way: it feeds a
 * recording into a stream port, lets the frame callback start the conversion, deletes the port and
 * examines the finished file. The other two drive AviWriter directly, one with a tiny segment
 * limit to force several segments, the other with a file size limit that makes writes fail. Header
 * fields are read at the fixed offsets of the AVI and OpenDML layouts.
 */
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <map>

#include "AviWriter.h"
#include "JpegEncode.h"
#include "JpegDecode.h"
#include "PlayerFixture.h"

namespace {

// A reader of RIFF trees written for these tests alone: it knows chunks and lists, nothing of AVI.
struct Chunk {
    std::string id;    // fourcc; "RIFF" and "LIST" chunks carry their form in form
    std::string form;
    // Just past the fourcc and size. For a list this is the position of the form, not of the first
    // child, and the idx1 check counts from there.
    std::uint64_t dataOffset = 0;
    // As stored in the file: without the 8 header bytes and without the pad byte of an odd size.
    std::uint32_t size = 0;
    std::vector<Chunk> children;
};

// Reads little-endian whatever the host, so the bytes 4B 00 00 00 give 75. Each byte is widened
// first, since shifting a promoted int by 24 could overflow. Nothing is checked here: four bytes
// must exist at the offset.
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::uint64_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Reads the chunks between from and to, going down into lists. A child is bounded by its parent's
// end, so a size that reaches past the enclosing list fails the whole parse.
bool ParseChunks(const std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to, std::vector<Chunk>& out)
{
    std::uint64_t at = from;
    while (at + 8 <= to) {
        Chunk chunk;
        chunk.id.assign(reinterpret_cast<const char*>(&bytes[at]), 4);
        chunk.size = Le32(bytes, at + 4);
        chunk.dataOffset = at + 8;
        // The sum is done in 64 bits, so a size near 4 GiB can't wrap round and pass.
        if (chunk.dataOffset + chunk.size > to)
            return false;
        if (chunk.id == "RIFF" || chunk.id == "LIST") {
            if (chunk.size < 4)
                return false;
            chunk.form.assign(reinterpret_cast<const char*>(&bytes[chunk.dataOffset]), 4);
            if (!ParseChunks(bytes, chunk.dataOffset + 4, chunk.dataOffset + chunk.size, chunk.children))
                return false;
        }
        out.push_back(std::move(chunk));
        // Chunks start on even offsets: a chunk of 5 bytes at 0 puts the next at 8 + 5 + 1 = 14.
        // The offset and size are plain integers and keep their values after the move.
        at = chunk.dataOffset + chunk.size + (chunk.size & 1);
    }
    // One to seven stray bytes at the end, or a missing pad byte, leave at different from to and
    // fail.
    return at == to;
}

// Looks at one level only and returns the first match, or null. The pointer leads into the given
// vector, which must stay alive and unchanged.
const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& id, const std::string& form = "")
{
    for (const Chunk& c : chunks)
        if (c.id == id && (form.empty() || c.form == form))
            return &c;
    return nullptr;
}

int Count(const std::vector<Chunk>& chunks, const std::string& id)
{
    int n = 0;
    for (const Chunk& c : chunks)
        n += c.id == id;
    return n;
}

// Shared by the test and the frame callback. The port exists before its number is stored here, so
// -1 tells a callback that comes too early to start nothing.
struct Conversion {
    CVelaMPlayer* player = nullptr;
    std::atomic<long> port{-1};
    std::string target;
    std::atomic<bool> started{false};
};

// The local recording page's decoded-frame callback: the first video frame starts the conversion.
void OnAviFrame(HWND, const BYTE*, long, const VELA_FRAME_INFO* info, void* user, int)
{
    auto* conversion = static_cast<Conversion*>(user);
    if (info->frameType >= 3 && !conversion->started && conversion->port >= 0) {
        conversion->player->StartAVIResizeConvert(conversion->port, conversion->target.c_str(), info->width,
                                                  info->height);
        // Set after the call, so the test, which waits for this flag, can't ask for the stop
        // before the start has been requested.
        conversion->started = true;
    }
}

}  // namespace

TEST_F(PlayerTest, AConvertedRecordingIsAnAviThatAnIndependentReaderAccepts)
{
    std::string source = Recording("download.dad", 3000, 160, 120);
    // 3000 ms at 25 frames a second make the 75 frames that the checks below count on.
    std::vector<std::uint8_t> bytes = ReadBytes(source);
    Conversion conversion;
    conversion.player = player;
    conversion.target = (folder / "download.avi").string();
    long port = NewPort(OnAviFrame, &conversion);
    conversion.port = port;
    ASSERT_TRUE(player->OpenStream(port, nullptr, 0x100000));
    ASSERT_TRUE(player->StartPlay(port, nullptr));
    // Fed as the page feeds it, then released at once: the player finishes on its own.
    for (std::size_t at = 0; at < bytes.size();) {
        DWORD size = static_cast<DWORD>(std::min<std::size_t>(524288, bytes.size() - at));
        // The offset moves on only when the piece was accepted. A refused piece is offered again
        // once the player has had a chance to work.
        if (player->InputData(port, bytes.data() + at, size))
            at += size;
        else
            PlatformClock::Settle();
    }
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return conversion.started.load(); }, 10, 1000));
    EXPECT_TRUE(player->StopAVIResizeConvert(port));
    player->StopPlay(port);
    player->CloseStream(port);
    EXPECT_TRUE(player->DelVelaDChannel(port));
    // The number is free now, so TearDown must not delete it again.
    Forget(port);
    // The file may still be in the making after the port is deleted, so the test waits for its
    // final name to appear.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return std::filesystem::exists(conversion.target); }, 10, 5000));
    EXPECT_FALSE(std::filesystem::exists(conversion.target + ".part"));

    std::vector<std::uint8_t> avi = ReadBytes(conversion.target);
    std::vector<Chunk> top;
    ASSERT_TRUE(ParseChunks(avi, 0, avi.size(), top)) << "a well-formed RIFF tree";
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(top[0].form, "AVI ");
    const Chunk* hdrl = Find(top[0].children, "LIST", "hdrl");
    ASSERT_NE(hdrl, nullptr);
    const Chunk* avih = Find(hdrl->children, "avih");
    ASSERT_NE(avih, nullptr);
    // In the avih header the total frame count is at 16, the width at 32 and the height at 36.
    EXPECT_EQ(Le32(avi, avih->dataOffset + 16), 75u) << "total frames";
    EXPECT_EQ(Le32(avi, avih->dataOffset + 32), 160u);
    EXPECT_EQ(Le32(avi, avih->dataOffset + 36), 120u);
    const Chunk* strl = Find(hdrl->children, "LIST", "strl");
    ASSERT_NE(strl, nullptr);
    const Chunk* strh = Find(strl->children, "strh");
    ASSERT_NE(strh, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&avi[strh->dataOffset]), 8), "vidsMJPG");
    // The strh header stores the rate as a fraction, with the scale at 20 and the rate at 24. The
    // length in frames is at 32.
    EXPECT_EQ(Le32(avi, strh->dataOffset + 24) / Le32(avi, strh->dataOffset + 20), 25u) << "frame rate";
    EXPECT_EQ(Le32(avi, strh->dataOffset + 32), 75u);
    const Chunk* strf = Find(strl->children, "strf");
    ASSERT_NE(strf, nullptr);
    // Offset 16 of the bitmap header in strf is its compression code.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&avi[strf->dataOffset + 16]), 4), "MJPG");
    const Chunk* movi = Find(top[0].children, "LIST", "movi");
    ASSERT_NE(movi, nullptr);
    EXPECT_EQ(Count(movi->children, "00dc"), 75);
    const Chunk* idx1 = Find(top[0].children, "idx1");
    ASSERT_NE(idx1, nullptr);
    // An idx1 entry has 16 bytes: id, flags, offset and size. For 75 frames that makes 1200.
    ASSERT_EQ(idx1->size, 75u * 16);
    // Each index entry points at its chunk, counted from the "movi" fourcc.
    for (std::uint32_t i = 0; i < 75; ++i) {
        std::uint64_t entry = idx1->dataOffset + i * 16;
        // A frame chunk directly behind the "movi" fourcc would have offset 4.
        std::uint64_t chunk = movi->dataOffset + Le32(avi, entry + 8);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&avi[chunk]), 4), "00dc") << i;
        EXPECT_EQ(Le32(avi, chunk + 4), Le32(avi, entry + 12)) << i;
    }
    const Chunk& first = *std::find_if(movi->children.begin(), movi->children.end(),
                                       [](const Chunk& c) { return c.id == "00dc"; });
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeJpeg(&avi[first.dataOffset], first.size, width, height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
}

TEST_F(PlayerTest, PastTheSegmentLimitTheAviGoesOnInOpenDmlSegments)
{
    std::vector<std::uint32_t> pixels(64 * 48, 0xFF336699);
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(velamplayer::EncodeJpeg(pixels.data(), 64, 48, 64, 85, jpeg));
    std::string path = (folder / "long.avi").string();
    velamplayer::AviWriter writer;
    writer.SetSegmentLimit(64 * 1024);
    ASSERT_TRUE(writer.Open(path, 64, 48, 25));
    // The pictures alone come to about five limits. With JPEGs of 1000 bytes this gives 327
    // frames, 327000 bytes, while four segments could hold no more than 262144, so at least five
    // are needed.
    const std::uint32_t frames = static_cast<std::uint32_t>(5 * 64 * 1024 / jpeg.size());
    for (std::uint32_t i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.AddFrame(jpeg));
    ASSERT_TRUE(writer.Finish());
    ASSERT_GE(writer.Segments(), 5u);

    std::vector<std::uint8_t> avi = ReadBytes(path);
    std::vector<Chunk> top;
    ASSERT_TRUE(ParseChunks(avi, 0, avi.size(), top));
    ASSERT_EQ(top.size(), writer.Segments());
    EXPECT_EQ(top[0].form, "AVI ");
    std::uint32_t legacy = static_cast<std::uint32_t>(Count(Find(top[0].children, "LIST", "movi")->children, "00dc"));
    EXPECT_EQ(Find(top[0].children, "idx1")->size, legacy * 16) << "the legacy index covers the first segment";
    std::uint32_t inChunks = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(top[i].form, "AVIX");
        }
        const Chunk* movi = Find(top[i].children, "LIST", "movi");
        ASSERT_NE(movi, nullptr);
        std::uint32_t count = static_cast<std::uint32_t>(Count(movi->children, "00dc"));
        inChunks += count;
        // The frames stay within the limit; the segment's own indexes come on top.
        std::uint32_t indexes = 8 + 24 + 8 * count + (i == 0 ? 8 + 16 * count : 0);
        // The ix00 chunk takes 8 + 24 bytes plus 8 a frame, and the first segment adds idx1 with 8
        // plus 16 a frame. For 10 frames that is 112 bytes, or 280 in the first segment.
        EXPECT_LE(top[i].size - indexes, 64u * 1024) << i;
        EXPECT_EQ(Count(movi->children, "ix00"), 1) << i;
    }
    EXPECT_EQ(inChunks, frames);

    // The super index in the stream header: one entry per segment, pointing at its ix00, whose
    // entries point at the segment's frames.
    const Chunk* strl = Find(Find(top[0].children, "LIST", "hdrl")->children, "LIST", "strl");
    const Chunk* indx = Find(strl->children, "indx");
    ASSERT_NE(indx, nullptr);
    ASSERT_EQ(Le32(avi, indx->dataOffset + 4), writer.Segments());
    std::uint32_t indexed = 0;
    for (std::uint32_t s = 0; s < writer.Segments(); ++s) {
        // Super index entries start at 24 and take 16 bytes: a 64-bit file offset, a size and a
        // duration, which here equals the frame count.
        std::uint64_t entry = indx->dataOffset + 24 + s * 16;
        std::uint64_t ix = Le32(avi, entry) | static_cast<std::uint64_t>(Le32(avi, entry + 4)) << 32;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&avi[ix]), 4), "ix00");
        std::uint32_t count = Le32(avi, ix + 8 + 4);
        EXPECT_EQ(Le32(avi, entry + 12), count);
        std::uint64_t base = Le32(avi, ix + 8 + 12) | static_cast<std::uint64_t>(Le32(avi, ix + 8 + 16)) << 32;
        // The offsets in ix00 are relative to its 64-bit base and point at the frame's data, so
        // the chunk's fourcc lies 8 bytes before.
        std::uint64_t lastFrame = base + Le32(avi, ix + 8 + 24 + (count - 1) * 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&avi[lastFrame - 8]), 4), "00dc") << s;
        indexed += count;
    }
    EXPECT_EQ(indexed, frames);
    const Chunk* odml = Find(Find(top[0].children, "LIST", "hdrl")->children, "LIST", "odml");
    ASSERT_NE(odml, nullptr);
    // The dmlh count covers the frames of all segments, not just the first.
    EXPECT_EQ(Le32(avi, Find(odml->children, "dmlh")->dataOffset), frames);
}

TEST_F(PlayerTest, AFullDiskLeavesNoHalfWrittenAviUnderItsName)
{
    std::vector<std::uint32_t> pixels(64 * 48, 0xFF102030);
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(velamplayer::EncodeJpeg(pixels.data(), 64, 48, 64, 85, jpeg));
    std::string path = (folder / "full.avi").string();
    // A file size limit stands for the full disk: writes past it fail.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal would kill the test process. Ignored, it lets the write fail with an
    // error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; with the hard limit untouched, the old value can be set
    // again.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    velamplayer::AviWriter writer;
    bool opened = writer.Open(path, 64, 48, 25);
    bool failed = false;
    for (int i = 0; opened && i < 1000 && !failed; ++i)
        failed = !writer.AddFrame(jpeg);
    bool finished = opened && writer.Finish();
    // The limit holds for the whole process, so it is lifted before the first assertion that could
    // leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}
