/*
 * Writes and reads the recording container, converts A-law audio, and saves talk files and
 * bitmaps. The builder grows one byte vector: the header at construction, a record and its audio
 * for each frame, the tail at the end. Two readers undo this. The file reader has all the bytes,
 * finds the tail from the end and still opens a file whose frames are damaged; the stream parser
 * sees bytes in order and must tell the tail from a frame as it comes. Both apply the same header
 * limits, so a change to one belongs in the other too.
 */
#include "recording/RecordingFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "recording/TestPattern.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

namespace recording {
namespace {

// Recordings larger than this are not ours: an hour of our own format is a few MB.
constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

struct VendorKind {
    const char* code;
    std::int32_t kind;
};
constexpr VendorKind kVendorKinds[] = {
    {"dahua", 1}, {"hik", 2}, {"blue", 3}, {"kvdh", 4}, {"kvhk", 5}, {"dali", 6},
    {"vl", 8},    {"xm", 9},  {"bk", 10},  {"qy", 11},  {"tvt", 12},
};

// Writes low byte first by shifting, so the file's byte order does not depend on the machine and
// the target needs no alignment.
void Put32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Whole milliseconds, rounded down: 25 frames a second give 40, 30 give 33. The clamp rules out
// division by zero and keeps the result between 8 and 1000, so loops that step by it advance.
int IntervalMs(int frameRate)
{
    return 1000 / std::clamp(frameRate, 1, kMaxFrameRate);
}

// The file is opened at its end, so the first position read is its size, checked before anything
// is allocated. An empty file succeeds with an empty vector; refusing it is left to the callers'
// own length checks.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
        return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size)) || size == 0;
}

}  // namespace

std::int32_t RecordKindOfVendor(const std::string& vendorCode)
{
    for (const VendorKind& v : kVendorKinds)
        if (vendorCode == v.code)
            return v.kind;
    return kDefaultRecordKind;
}

// Out-of-range rate and picture sides are clamped in the header only; info keeps the caller's
// values. Finish still agrees with the header about the rate, because IntervalMs clamps in the
// same way.
RecordingBuilder::RecordingBuilder(const RecordingInfo& recordingInfo) : info(recordingInfo)
{
    RecordingHeader header{};
    std::memcpy(header.magic, kRecordingMagic, 4);
    header.version = kRecordingVersion;
    header.headerSize = sizeof(RecordingHeader);
    CopyFixedText(header.deviceName, sizeof header.deviceName, info.deviceName);
    CopyFixedText(header.channelText, sizeof header.channelText, info.channelText);
    header.seed = info.seed;
    header.frameRate = std::clamp(info.frameRate, 1, kMaxFrameRate);
    header.beginUnixMs = info.beginUnixMs;
    header.width = std::clamp(info.width, 1, kMaxPictureSide);
    header.height = std::clamp(info.height, 1, kMaxPictureSide);
    bytes.resize(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
}

// Frames are numbered 0, 1, 2 by the running count, which both readers check. Two frames may share
// an offset. A refused frame changes nothing, so the next accepted one still gets the next number.
bool RecordingBuilder::AddFrame(std::uint32_t offsetMs, bool key, std::span<const std::uint8_t> audio)
{
    if ((frames > 0 && offsetMs < lastOffsetMs) || audio.size() > kMaxAudioBlock)
        return false;
    FrameRecord record{offsetMs, frames, static_cast<std::uint8_t>(key ? kFrameKey : 0), 0,
                       static_cast<std::uint16_t>(audio.size())};
    std::size_t at = bytes.size();
    bytes.resize(at + sizeof record + audio.size());
    std::memcpy(bytes.data() + at, &record, sizeof record);
    if (!audio.empty())
        std::memcpy(bytes.data() + at + sizeof record, audio.data(), audio.size());
    lastOffsetMs = offsetMs;
    ++frames;
    return true;
}

// Call it once, last: the bytes are moved out, and the builder has no header left to start another
// file with.
std::vector<std::uint8_t> RecordingBuilder::Finish()
{
    std::uint8_t tail[kTailSize] = {'D', 'C', 'R', 0};
    Put32(tail + 8, static_cast<std::uint32_t>(info.recordKind));
    Put32(tail + 12, frames);
    // The last frame lasts one interval too: at 25 frames a second, 25 frames end at offset 960
    // and the length is 960 + 40 = 1000 ms. With no frames it is 0.
    Put32(tail + 16, frames == 0 ? 0 : lastOffsetMs + static_cast<std::uint32_t>(IntervalMs(info.frameRate)));
    bytes.insert(bytes.end(), tail, tail + kTailSize);
    return std::move(bytes);
}

std::vector<std::uint8_t> TickAudio()
{
    // A 1 kHz tone falling off over 20 ms: heard, not loud.
    std::vector<std::uint8_t> block(kTickAudioBytes);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The volume falls in a straight line from full at the first sample to almost nothing at
        // the last. At 8000 samples a second the 1 kHz tone takes 8 samples a cycle, so the 160
        // samples hold 20 whole cycles.
        double envelope = 1.0 - static_cast<double>(i) / block.size();
        double sample = 6000.0 * envelope * std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(i) / 8000.0);
        block[i] = LinearToALaw(static_cast<std::int16_t>(sample));
    }
    return block;
}

// Has to follow the frame and tick rules of WriteRecordedSpan. For 25 frames a second and 1000 ms
// there are 25 frames and one tick, so 192 + 25 * 12 + 160 + 36 = 688 bytes.
std::uint64_t RecordedSpanSize(int frameRate, std::int64_t lengthMs)
{
    if (lengthMs <= 0)
        return sizeof(RecordingHeader) + kTailSize;
    std::uint64_t interval = static_cast<std::uint64_t>(IntervalMs(frameRate));
    // Rounded up, because a frame is written at each multiple of the interval below the length:
    // 1001 ms at 40 ms gives 26 frames, the last at 1000.
    std::uint64_t frames = (static_cast<std::uint64_t>(lengthMs) + interval - 1) / interval;
    // One tick for each second that holds a frame. The interval is at most 1000 ms, so no second
    // before the last frame's is skipped.
    std::uint64_t seconds = (frames - 1) * interval / 1000 + 1;
    return sizeof(RecordingHeader) + frames * sizeof(FrameRecord) + seconds * kTickAudioBytes + kTailSize;
}

bool WriteRecordedSpan(const std::string& path, const RecordingInfo& info, std::int64_t lengthMs)
{
    RecordingBuilder builder(info);
    const std::uint32_t interval = static_cast<std::uint32_t>(IntervalMs(info.frameRate));
    const std::vector<std::uint8_t> tick = TickAudio();
    // No offset divided by 1000 reaches this value, so the frame at offset 0 counts as a new
    // second and gets its key flag and tick.
    std::uint32_t lastSecond = UINT32_MAX;
    for (std::uint32_t offset = 0; static_cast<std::int64_t>(offset) < lengthMs; offset += interval) {
        bool newSecond = offset / 1000 != lastSecond;
        lastSecond = offset / 1000;
        builder.AddFrame(offset, newSecond, newSecond ? std::span<const std::uint8_t>(tick) : std::span<const std::uint8_t>());
    }
    std::vector<std::uint8_t> bytes = builder.Finish();
    return WriteWholeFile(path, bytes);
}

bool RecordingReader::Open(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    return OpenBytes(std::move(bytes));
}

// Drops the previous recording first, so one reader can open several in turn. After a refusal no
// data, frames or info of either recording remain, as Parse fills info only once the header has
// passed.
bool RecordingReader::OpenBytes(std::vector<std::uint8_t> bytes)
{
    data = std::move(bytes);
    frames.clear();
    complete = false;
    info = RecordingInfo{};
    if (!Parse()) {
        data.clear();
        frames.clear();
        return false;
    }
    return true;
}

// Returns false only for a short file or a bad header. Damage among the frames stops the indexing
// but still returns true; complete records it, and the frames before it stay usable.
bool RecordingReader::Parse()
{
    if (data.size() < sizeof(RecordingHeader) + kTailSize)
        return false;
    RecordingHeader header;
    std::memcpy(&header, data.data(), sizeof header);
    if (std::memcmp(header.magic, kRecordingMagic, 4) != 0 || header.version != kRecordingVersion ||
        header.headerSize != sizeof(RecordingHeader))
        return false;
    if (header.frameRate < 1 || header.frameRate > kMaxFrameRate || header.width < 1 ||
        header.width > kMaxPictureSide || header.height < 1 || header.height > kMaxPictureSide ||
        header.beginUnixMs < 0 || header.beginUnixMs > kLatestBeginUnixMs)
        return false;
    info.deviceName = std::string(FieldText(header.deviceName));
    info.channelText = std::string(FieldText(header.channelText));
    info.seed = header.seed;
    info.frameRate = header.frameRate;
    info.beginUnixMs = header.beginUnixMs;
    info.width = header.width;
    info.height = header.height;

    // The tail is where the frames end; a file without one is read up to its last whole frame.
    const std::uint8_t* tail = data.data() + data.size() - kTailSize;
    bool hasTail = std::memcmp(tail, "DCR\0", 4) == 0;
    std::size_t end = hasTail ? data.size() - kTailSize : data.size();
    std::uint32_t tailFrames = 0;
    if (hasTail) {
        std::int32_t kind = static_cast<std::int32_t>(Get32(tail + 8));
        // A kind outside 1 to 99 is replaced by the default rather than refusing the file.
        info.recordKind = kind > 0 && kind < 100 ? kind : kDefaultRecordKind;
        tailFrames = Get32(tail + 12);
    }
    std::size_t at = sizeof(RecordingHeader);
    bool damaged = false;
    while (at < end) {
        if (end - at < sizeof(FrameRecord)) {
            damaged = true;
            break;
        }
        FrameRecord record;
        std::memcpy(&record, data.data() + at, sizeof record);
        bool outOfOrder = !frames.empty() && record.offsetMs < frames.back().offsetMs;
        // The check above leaves at least a whole record before end, so the subtraction cannot
        // wrap below zero. The frame number must equal the count indexed so far, which catches
        // lost or misread records.
        if (outOfOrder || record.audioLength > kMaxAudioBlock ||
            end - at - sizeof record < record.audioLength || record.frameNumber != frames.size()) {
            damaged = true;
            break;
        }
        FrameEntry entry;
        entry.offsetMs = record.offsetMs;
        entry.frameNumber = record.frameNumber;
        entry.key = (record.flags & kFrameKey) != 0;
        entry.audioOffset = at + sizeof record;
        entry.audioLength = record.audioLength;
        frames.push_back(entry);
        at += sizeof record + record.audioLength;
    }
    // The tail's own count is compared as well, so a file that lost whole frames from its end but
    // kept its tail is not complete.
    complete = hasTail && !damaged && tailFrames == frames.size();
    return true;
}

std::int64_t RecordingReader::LengthMs() const
{
    if (frames.empty())
        return 0;
    return static_cast<std::int64_t>(frames.back().offsetMs) + IntervalMs(info.frameRate);
}

// Gives a view into the reader's data, valid until the next open. Pass entries from this reader's
// Frames: those of the stream parser carry an audio offset of 0, which here would point at the
// header.
std::span<const std::uint8_t> RecordingReader::Audio(const FrameEntry& frame) const
{
    if (frame.audioLength == 0 || frame.audioOffset + frame.audioLength > data.size())
        return {};
    return std::span<const std::uint8_t>(data.data() + frame.audioOffset, frame.audioLength);
}

// An index past the end does not fail; it draws the pattern at the recording's begin time.
void RecordingReader::Render(VideoFrame& frame, std::size_t index) const
{
    std::int64_t offset = index < frames.size() ? frames[index].offsetMs : 0;
    RenderTestPattern(frame, PatternLabel{info.deviceName, info.channelText, info.seed}, info.beginUnixMs + offset);
}

// A bad header still returns true for the call that brought it, since those bytes were taken;
// Failed tells, and later calls return false. The header may arrive over several calls, and
// nothing is consumed until all 192 bytes are there.
bool RecordingStreamParser::Feed(std::span<const std::uint8_t> bytes)
{
    if (failed || ended)
        return false;
    Compact();
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    if (!headerReady && Buffered() >= sizeof(RecordingHeader)) {
        RecordingHeader header;
        std::memcpy(&header, buffer.data() + consumed, sizeof header);
        if (std::memcmp(header.magic, kRecordingMagic, 4) != 0 || header.version != kRecordingVersion ||
            header.headerSize != sizeof(RecordingHeader) || header.frameRate < 1 || header.frameRate > kMaxFrameRate ||
            header.width < 1 || header.width > kMaxPictureSide || header.height < 1 ||
            header.height > kMaxPictureSide || header.beginUnixMs < 0 || header.beginUnixMs > kLatestBeginUnixMs) {
            failed = true;
            return true;
        }
        info.deviceName = FieldText(header.deviceName, sizeof header.deviceName);
        info.channelText = FieldText(header.channelText, sizeof header.channelText);
        info.seed = header.seed;
        info.frameRate = header.frameRate;
        info.beginUnixMs = header.beginUnixMs;
        info.width = header.width;
        info.height = header.height;
        consumed += sizeof header;
        headerReady = true;
    }
    return true;
}

// Call it repeatedly after each Feed until it returns false. False can mean more bytes are needed,
// the tail was reached or the stream is damaged; Ended and Failed tell these apart.
bool RecordingStreamParser::Next(FrameEntry& frame, std::vector<std::uint8_t>& audio)
{
    if (!headerReady || failed || ended || Buffered() < sizeof(FrameRecord))
        return false;
    // A frame begins with its offset, and the tail's mark read as an offset is 5391172 ms, which a
    // real frame about an hour and a half in can have. The next field decides: the tail holds 0
    // there, while such a frame holds the expected number.
    const std::uint8_t* at = buffer.data() + consumed;
    FrameRecord record;
    std::memcpy(&record, at, sizeof record);
    // Frame 0 is at offset 0 in every recording, so the mark there is the tail of an empty one.
    if (std::memcmp(at, "DCR\0", 4) == 0 && (record.frameNumber != nextFrame || nextFrame == 0)) {
        // Nothing is consumed while the tail is partial, so a later call meets the same mark
        // again.
        if (Buffered() < kTailSize)
            return false;
        std::int32_t kind = static_cast<std::int32_t>(Get32(at + 8));
        info.recordKind = kind > 0 && kind < 100 ? kind : kDefaultRecordKind;
        consumed += kTailSize;
        ended = true;
        return false;
    }
    if (record.frameNumber != nextFrame || (nextFrame > 0 && record.offsetMs < lastOffsetMs) ||
        record.audioLength > kMaxAudioBlock) {
        failed = true;
        return false;
    }
    // The record is left in the buffer until its audio has arrived too, and is then read again
    // from the start.
    if (Buffered() < sizeof record + record.audioLength)
        return false;
    frame.offsetMs = record.offsetMs;
    frame.frameNumber = record.frameNumber;
    frame.key = (record.flags & kFrameKey) != 0;
    // There is no file to point into; the audio is copied out instead, so it outlives the buffer.
    frame.audioOffset = 0;
    frame.audioLength = record.audioLength;
    audio.assign(at + sizeof record, at + sizeof record + record.audioLength);
    consumed += sizeof record + record.audioLength;
    lastOffsetMs = record.offsetMs;
    ++nextFrame;
    return true;
}

// Next only moves consumed forward, and the used bytes are erased here once per Feed, which saves
// shifting the buffer for each frame.
void RecordingStreamParser::Compact()
{
    if (consumed == 0)
        return;
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(consumed));
    consumed = 0;
}

// Codes sign, exponent and four mantissa bits. Sample 1000 becomes 125; 125 >> 5 = 3 takes two
// shifts to reach 0, so the exponent is 2 and the mantissa (125 >> 2) & 15 = 15. That makes 0xAF,
// and 0xFA after the final XOR.
std::uint8_t LinearToALaw(std::int16_t sample)
{
    int pcm = sample >> 3;  // 13-bit magnitude
    std::uint8_t sign = 0x80;
    if (pcm < 0) {
        // Maps -1 to 0 and -4096 to 4095, so the negative side fits the same 12 bits as the
        // positive one.
        pcm = -pcm - 1;
        sign = 0;
    }
    pcm = std::min(pcm, 0xFFF);
    int exponent = 0;
    for (int value = pcm >> 5; value != 0 && exponent < 7; value >>= 1)
        ++exponent;
    int mantissa = exponent == 0 ? (pcm >> 1) & 0x0F : (pcm >> exponent) & 0x0F;
    return static_cast<std::uint8_t>((sign | exponent << 4 | mantissa) ^ 0x55);
}

// Gives the middle of the step the code stands for, so a round trip is close but not exact: 0xFA
// decodes to (240 + 264) << 1 = 1008 for an original 1000. Silence comes back as 8 or -8, and the
// largest magnitude is 32256, within 16 bits.
std::int16_t ALawToLinear(std::uint8_t code)
{
    code ^= 0x55;
    int exponent = (code >> 4) & 0x07;
    int mantissa = code & 0x0F;
    int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<std::int16_t>((code & 0x80) != 0 ? magnitude : -magnitude);
}

bool WriteTalkFile(const std::string& path, TalkKind kind, std::span<const std::uint8_t> alaw)
{
    std::vector<std::uint8_t> bytes(alaw.begin(), alaw.end());
    std::uint8_t tail[kTailSize] = {static_cast<std::uint8_t>(kind == TalkKind::Said ? 'S' : 'D'), 'Z', 0, 0};
    bytes.insert(bytes.end(), tail, tail + kTailSize);
    return WriteWholeFile(path, bytes);
}

// The tail alone marks a talk file, as the body has no header. Exactly 36 bytes make a valid file
// with empty audio. On false, kind and alaw are left as they were.
bool ParseTalkBytes(std::span<const std::uint8_t> bytes, TalkKind& kind, std::vector<std::uint8_t>& alaw)
{
    if (bytes.size() < kTailSize)
        return false;
    const std::uint8_t* tail = bytes.data() + bytes.size() - kTailSize;
    if (tail[1] != 'Z' || tail[2] != 0 || tail[3] != 0 || (tail[0] != 'S' && tail[0] != 'D'))
        return false;
    kind = tail[0] == 'S' ? TalkKind::Said : TalkKind::Heard;
    alaw.assign(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(kTailSize));
    return true;
}

bool ReadTalkFile(const std::string& path, TalkKind& kind, std::vector<std::uint8_t>& alaw)
{
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, bytes) && ParseTalkBytes(bytes, kind, alaw);
}

bool WriteBitmapFile(const std::string& path, const VideoFrame& frame)
{
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0)
        return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16. The
    // padding stays zero from the vector's fill.
    int rowBytes = (frame.width * 3 + 3) & ~3;
    std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(frame.height);
    // The pixels start after a 14-byte file header and a 40-byte info header. Fields not set
    // below, such as compression, rely on the zero fill.
    std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(imageSize), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes[2], 54 + imageSize);
    Put32(&bytes[10], 54);
    Put32(&bytes[14], 40);
    Put32(&bytes[18], static_cast<std::uint32_t>(frame.width));
    Put32(&bytes[22], static_cast<std::uint32_t>(frame.height));
    bytes[26] = 1;
    bytes[28] = 24;
    Put32(&bytes[34], imageSize);
    std::uint8_t* out = bytes.data() + 54;
    // A positive height in the header means the bottom row comes first, so the source is walked
    // from its last row up. The stride counts pixels, not bytes.
    for (int y = frame.height - 1; y >= 0; --y, out += rowBytes) {
        const std::uint32_t* source = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        for (int x = 0; x < frame.width; ++x) {
            // BMP stores blue, green, red, which are the pixel's bytes from the lowest up; the top
            // byte is dropped.
            out[3 * x] = static_cast<std::uint8_t>(source[x] & 0xFF);
            out[3 * x + 1] = static_cast<std::uint8_t>(source[x] >> 8 & 0xFF);
            out[3 * x + 2] = static_cast<std::uint8_t>(source[x] >> 16 & 0xFF);
        }
    }
    return WriteWholeFile(path, bytes);
}

}  // namespace recording
