#pragma once
// The recording files of the simulated site and of the media player: our own container, in which
// frames are described rather than stored as pixels. A reader renders each frame through the test
// pattern (TestPattern.h) with the device, the channel and the frame's own recorded time.
//
// Layout, all integers little-endian:
//   header, 192 bytes   RecordingHeader below
//   frame records       in time order: 12 bytes (FrameRecord) each, followed by audioLength bytes
//                       of 8 kHz G.711 A-law audio when the frame carries a block
//   tail, 36 bytes      "DCR" and a zero byte, 0 at +4, the record kind at +8 (the device-kind
//                       numbering: "dahua" 1, "hik" 2, "vl" 8, "xm" 9, "bk" 10, "qy" 11, "tvt" 12),
//                       the frame count at +12, the length in ms at +16, zeros to the end
// The recorder puts a short audio block with a soft tick on the first frame of every recorded
// second, so a player has something to sound.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "video/VideoSurface.h"

namespace recording {

constexpr char kRecordingMagic[4] = {'V', 'R', 'E', 'C'};
constexpr std::uint16_t kRecordingVersion = 1;
constexpr std::size_t kTailSize = 36;
// What a reader accepts; anything beyond is a damaged or foreign file.
constexpr int kMaxFrameRate = 120;
constexpr int kMaxPictureSide = 8192;
// A recording begins before the end of the year 9999: a begin time past it is a damaged header.
constexpr std::int64_t kLatestBeginUnixMs = 253402300799999;
constexpr std::uint16_t kMaxAudioBlock = 8000;  // one second of 8 kHz audio
constexpr std::uint16_t kTickAudioBytes = 160;  // the recorder's tick: 20 ms
constexpr std::int32_t kDefaultRecordKind = 8;

struct RecordingHeader {
    char magic[4];
    std::uint16_t version;
    std::uint16_t headerSize;
    char deviceName[64];   // UTF-8, NUL-padded
    char channelText[64];  // UTF-8, NUL-padded
    std::int32_t seed;
    std::int32_t frameRate;
    std::int64_t beginUnixMs;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t reserved[32];
};
static_assert(sizeof(RecordingHeader) == 192);
static_assert(offsetof(RecordingHeader, deviceName) == 8);
static_assert(offsetof(RecordingHeader, channelText) == 72);
static_assert(offsetof(RecordingHeader, seed) == 136);
static_assert(offsetof(RecordingHeader, frameRate) == 140);
static_assert(offsetof(RecordingHeader, beginUnixMs) == 144);
static_assert(offsetof(RecordingHeader, width) == 152);
static_assert(offsetof(RecordingHeader, height) == 156);

struct FrameRecord {
    std::uint32_t offsetMs;  // from the header's begin
    std::uint32_t frameNumber;
    std::uint8_t flags;      // kFrameKey
    std::uint8_t reserved;
    std::uint16_t audioLength;
};
static_assert(sizeof(FrameRecord) == 12);
constexpr std::uint8_t kFrameKey = 1;

// What a recording is of.
struct RecordingInfo {
    std::string deviceName;
    std::string channelText;
    int seed = 0;
    int frameRate = 25;
    std::int64_t beginUnixMs = 0;
    int width = 704;
    int height = 576;
    std::int32_t recordKind = kDefaultRecordKind;
};

// One frame as a reader indexes it.
struct FrameEntry {
    std::uint32_t offsetMs = 0;
    std::uint32_t frameNumber = 0;
    bool key = false;
    std::uint64_t audioOffset = 0;  // in the file; meaningful when audioLength > 0
    std::uint16_t audioLength = 0;
};

// The device-kind number of a vendor code ("dahua" 1 ... "tvt" 12); kDefaultRecordKind for others.
std::int32_t RecordKindOfVendor(const std::string& vendorCode);

// Builds a recording in memory, frame by frame; Finish gives the whole file's bytes. Frames must
// come in time order; one out of order is refused.
class RecordingBuilder {
public:
    explicit RecordingBuilder(const RecordingInfo& info);
    bool AddFrame(std::uint32_t offsetMs, bool key, std::span<const std::uint8_t> audio = {});
    std::uint32_t FrameCount() const { return frames; }
    std::vector<std::uint8_t> Finish();

private:
    RecordingInfo info;
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;
    std::uint32_t lastOffsetMs = 0;
};

// The frames the site records for a span: one per frame interval, a key frame every second and a
// tick on the first frame of every second. Writes under a temporary name and renames when complete.
bool WriteRecordedSpan(const std::string& path, const RecordingInfo& info, std::int64_t lengthMs);
// The size in bytes WriteRecordedSpan gives a span, without writing it.
std::uint64_t RecordedSpanSize(int frameRate, std::int64_t lengthMs);
// The tick block of the recorder: a short soft tone, A-law.
std::vector<std::uint8_t> TickAudio();

// Reads a recording: the header and tail are checked, the frames indexed up to the first damage.
// A file that is foreign, shorter than header plus tail, or whose header is absurd is refused.
class RecordingReader {
public:
    bool Open(const std::string& path);
    // The same from bytes in memory (the fuzzer and stream input).
    bool OpenBytes(std::vector<std::uint8_t> bytes);

    const RecordingInfo& Info() const { return info; }
    const std::vector<FrameEntry>& Frames() const { return frames; }
    // Length of the recording in ms: the last frame's offset plus one frame interval.
    std::int64_t LengthMs() const;
    // False when the frames stop before the tail (damage) or the tail is missing.
    bool Complete() const { return complete; }
    // The audio bytes of a frame; empty when it has none.
    std::span<const std::uint8_t> Audio(const FrameEntry& frame) const;
    // Renders frame index into the picture.
    void Render(VideoFrame& frame, std::size_t index) const;

private:
    bool Parse();

    std::vector<std::uint8_t> data;
    RecordingInfo info;
    std::vector<FrameEntry> frames;
    bool complete = false;
};

// Reads a recording from bytes as they arrive (a stream port): the header, then each frame as soon
// as it is whole. The tail is told from a frame by its "DCR" mark and a frame number that does not
// follow; anything that cannot be a frame ends the stream as damaged.
class RecordingStreamParser {
public:
    // Takes bytes; false when they were refused because the stream already failed or ended.
    bool Feed(std::span<const std::uint8_t> bytes);
    bool HeaderReady() const { return headerReady; }
    const RecordingInfo& Info() const { return info; }
    // The next whole frame and its audio; false when none is buffered yet.
    bool Next(FrameEntry& frame, std::vector<std::uint8_t>& audio);
    bool Failed() const { return failed; }
    bool Ended() const { return ended; }
    // Bytes taken but not yet parsed.
    std::size_t Buffered() const { return buffer.size() - consumed; }

private:
    void Compact();

    std::vector<std::uint8_t> buffer;
    std::size_t consumed = 0;
    bool headerReady = false;
    bool failed = false;
    bool ended = false;
    RecordingInfo info;
    std::uint32_t nextFrame = 0;
    std::uint32_t lastOffsetMs = 0;
};

// G.711 A-law.
std::uint8_t LinearToALaw(std::int16_t sample);
std::int16_t ALawToLinear(std::uint8_t code);

// Voice-talk audio files: an 8 kHz A-law body and a 36-byte tail beginning "SZ" (what was said) or
// "DZ" (what came back) and two zero bytes.
enum class TalkKind { Said, Heard };
bool WriteTalkFile(const std::string& path, TalkKind kind, std::span<const std::uint8_t> alaw);
// The body of a talk file; false for a file without a talk tail or one that cannot be read.
bool ReadTalkFile(const std::string& path, TalkKind& kind, std::vector<std::uint8_t>& alaw);
bool ParseTalkBytes(std::span<const std::uint8_t> bytes, TalkKind& kind, std::vector<std::uint8_t>& alaw);

// A 24-bit BMP of the picture, bottom-up as the format wants it.
bool WriteBitmapFile(const std::string& path, const VideoFrame& frame);

}  // namespace recording
