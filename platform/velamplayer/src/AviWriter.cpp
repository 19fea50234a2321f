/*
 * Appends MJPEG frames to an AVI file and goes back to fill in sizes, counts and indexes once they
 * are known. Open writes headers of fixed size and starts the first segment. AddFrame appends a
 * chunk and notes its place, and closes the segment and begins another when the limit would be
 * passed. Finish closes the last segment, patches the headers and commits. A failed write sets a
 * flag that the later writes check, so the results of single writes may be ignored as long as the
 * flag is looked at in the end.
 */
#include "AviWriter.h"

#include <algorithm>
#include <cstring>

namespace velamplayer {
namespace {

constexpr std::uint32_t kKeyFrame = 0x10;        // AVIIF_KEYFRAME of idx1
constexpr std::uint32_t kHasIndex = 0x10;        // AVIF_HASINDEX
constexpr std::uint32_t kMustUseIndex = 0x20;    // AVIF_MUSTUSEINDEX
constexpr std::size_t kSuperIndexHeader = 24;
constexpr std::size_t kSuperIndexEntry = 16;
constexpr std::size_t kDmlhSize = 248;

// Shifts the value out lowest byte first, whatever the host's byte order: 0x110 becomes 10 01 00
// 00.
void Le32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

AviWriter::~AviWriter()
{
    Abort();
}

bool AviWriter::Write(const void* data, std::size_t size)
{
    if (failed)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        failed = true;
        return false;
    }
    // Counts appended bytes only, so Tell needs no call to the file and PatchAt knows where to
    // return.
    position += size;
    return true;
}

bool AviWriter::Put32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    Le32(bytes, value);
    return Write(bytes, 4);
}

bool AviWriter::PutFourCc(const char* code)
{
    return Write(code, 4);
}

// Overwrites bytes already written and seeks back to the end. The range must lie wholly before the
// position, or Tell would no longer match the file.
bool AviWriter::PatchAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (failed)
        return false;
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fwrite(data, 1, size, file) != size ||
        fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
        failed = true;
        return false;
    }
    return true;
}

bool AviWriter::Open(const std::string& path, int pictureWidth, int pictureHeight, int rate)
{
    if (file != nullptr || path.empty() || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    if (!writer.Open(path))
        return false;
    file = writer.File();
    width = pictureWidth;
    height = pictureHeight;
    frameRate = rate > 0 ? rate : 25;

    // The header list; sizes and counts are written again at the end.
    const std::uint32_t strlSize = 4 + (8 + 56) + (8 + 40) + (8 + kSuperIndexHeader + kMaxSegments * kSuperIndexEntry);
    const std::uint32_t odmlSize = 4 + 8 + kDmlhSize;
    // With 256 super index entries strl takes 4244 bytes and hdrl 4588, so the first movi list
    // starts at 12 + 8 + 4588 = 4608. These sizes go out ahead of their content and must change
    // with any block below.
    const std::uint32_t hdrlSize = 4 + (8 + 56) + (8 + strlSize) + (8 + odmlSize);
    PutFourCc("RIFF");
    Put32(0);
    PutFourCc("AVI ");
    PutFourCc("LIST");
    Put32(hdrlSize);
    PutFourCc("hdrl");

    PutFourCc("avih");
    Put32(56);
    avihOffset = Tell();
    std::uint8_t avih[56] = {};
    Le32(avih + 0, static_cast<std::uint32_t>(1000000 / frameRate));
    Le32(avih + 12, kHasIndex | kMustUseIndex);
    Le32(avih + 24, 1);  // streams
    Le32(avih + 32, static_cast<std::uint32_t>(width));
    Le32(avih + 36, static_cast<std::uint32_t>(height));
    Write(avih, sizeof avih);

    PutFourCc("LIST");
    Put32(strlSize);
    PutFourCc("strl");
    PutFourCc("strh");
    Put32(56);
    strhOffset = Tell();
    std::uint8_t strh[56] = {};
    std::memcpy(strh, "vidsMJPG", 8);
    Le32(strh + 20, 1);                                  // scale
    Le32(strh + 24, static_cast<std::uint32_t>(frameRate));  // rate
    Le32(strh + 40, 0xFFFFFFFFu);                        // quality: default
    strh[52] = static_cast<std::uint8_t>(width & 0xFF);
    strh[53] = static_cast<std::uint8_t>(width >> 8);
    strh[54] = static_cast<std::uint8_t>(height & 0xFF);
    strh[55] = static_cast<std::uint8_t>(height >> 8);
    Write(strh, sizeof strh);
    PutFourCc("strf");
    Put32(40);
    std::uint8_t strf[40] = {};
    Le32(strf + 0, 40);
    Le32(strf + 4, static_cast<std::uint32_t>(width));
    Le32(strf + 8, static_cast<std::uint32_t>(height));
    strf[12] = 1;   // planes
    strf[14] = 24;  // bits
    std::memcpy(strf + 16, "MJPG", 4);
    Le32(strf + 20, static_cast<std::uint32_t>(width * height * 3));
    Write(strf, sizeof strf);
    PutFourCc("indx");
    Put32(static_cast<std::uint32_t>(kSuperIndexHeader + kMaxSegments * kSuperIndexEntry));
    indxOffset = Tell();
    // The whole table is reserved now, because a header in front of the frames can't grow later.
    std::vector<std::uint8_t> indx(kSuperIndexHeader + kMaxSegments * kSuperIndexEntry, 0);
    indx[0] = 4;  // longs per entry
    std::memcpy(indx.data() + 8, "00dc", 4);
    Write(indx.data(), indx.size());

    PutFourCc("LIST");
    Put32(odmlSize);
    PutFourCc("odml");
    PutFourCc("dmlh");
    Put32(kDmlhSize);
    dmlhOffset = Tell();
    std::vector<std::uint8_t> dmlh(kDmlhSize, 0);
    Write(dmlh.data(), dmlh.size());

    segments.emplace_back();
    segments.back().riffStart = 0;
    segments.back().moviStart = Tell();
    PutFourCc("LIST");
    Put32(0);
    PutFourCc("movi");
    return !failed;
}

bool AviWriter::BeginSegment()
{
    // The super index has no entry for a further segment, so the whole file fails here.
    if (segments.size() >= kMaxSegments) {
        failed = true;
        return false;
    }
    Segment segment;
    segment.riffStart = Tell();
    PutFourCc("RIFF");
    Put32(0);
    PutFourCc("AVIX");
    segment.moviStart = Tell();
    PutFourCc("LIST");
    Put32(0);
    PutFourCc("movi");
    segments.push_back(std::move(segment));
    return !failed;
}

// Writes the segment's "ix00" inside its "movi", closes the list (and, for the first, adds idx1),
// and puts the sizes in.
bool AviWriter::EndSegment()
{
    Segment& segment = segments.back();
    const std::uint32_t count = static_cast<std::uint32_t>(segment.offsets.size());
    // The noted offset and size include the chunk's 8-byte header, while the size field in the
    // chunk leaves it out: 100 frames give an indexSize of 832 and a field of 824.
    segment.indexOffset = Tell();
    segment.indexSize = 8 + 24 + count * 8;
    PutFourCc("ix00");
    Put32(segment.indexSize - 8);
    std::uint8_t header[24] = {};
    header[0] = 2;  // longs per entry
    header[3] = 1;  // index of chunks
    Le32(header + 4, count);
    std::memcpy(header + 8, "00dc", 4);
    // The 64-bit base of the chunk offsets, so only distances within a segment have to fit in 32
    // bits.
    Le32(header + 12, static_cast<std::uint32_t>(segment.riffStart));
    Le32(header + 16, static_cast<std::uint32_t>(segment.riffStart >> 32));
    Write(header, sizeof header);
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        Le32(&entries[i * 8], segment.offsets[i]);
        Le32(&entries[i * 8 + 4], segment.sizes[i]);  // bit 31 clear: every MJPEG frame is a key frame
    }
    Write(entries.data(), entries.size());

    // Taken after ix00 and before idx1, since the first belongs inside the movi list and the
    // second behind it. The 8 bytes are the list's fourcc and size field.
    std::uint32_t moviSize = static_cast<std::uint32_t>(Tell() - segment.moviStart - 8);
    std::uint8_t size[4];
    Le32(size, moviSize);
    PatchAt(segment.moviStart + 4, size, 4);

    if (segments.size() == 1) {
        PutFourCc("idx1");
        Put32(count * 16);
        std::vector<std::uint8_t> idx1(static_cast<std::size_t>(count) * 16);
        // The first frame has its data at 4628 and the list starts at 4608, so its offset here is
        // 4628 - 8 - 4616 = 4.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::memcpy(&idx1[i * 16], "00dc", 4);
            Le32(&idx1[i * 16 + 4], kKeyFrame);
            // From the "movi" fourcc to the chunk's header.
            Le32(&idx1[i * 16 + 8], static_cast<std::uint32_t>(segment.offsets[i] - 8 - (segment.moviStart + 8)));
            Le32(&idx1[i * 16 + 12], segment.sizes[i]);
        }
        Write(idx1.data(), idx1.size());
    }
    // The RIFF size covers idx1 too, so it is patched last.
    Le32(size, static_cast<std::uint32_t>(Tell() - segment.riffStart - 8));
    PatchAt(segment.riffStart + 4, size, 4);
    return !failed;
}

bool AviWriter::AddFrame(std::span<const std::uint8_t> jpeg)
{
    // The upper bound also keeps bit 31 of the sizes clear, which would have a meaning of its own
    // in ix00.
    if (file == nullptr || failed || jpeg.size() > 0x7FFFFFF0u)
        return false;
    Segment* segment = &segments.back();
    // An empty segment takes a frame of any size; otherwise a frame above the limit would leave an
    // empty segment in front of it. The indexes written later are not counted here.
    if (Tell() - segment->riffStart + jpeg.size() + 8 > segmentLimit && !segment->offsets.empty()) {
        if (!EndSegment() || !BeginSegment())
            return false;
        // BeginSegment may have moved the vector's storage, so the old pointer can't be used.
        segment = &segments.back();
    }
    PutFourCc("00dc");
    Put32(static_cast<std::uint32_t>(jpeg.size()));
    // Tell is past the chunk header by now, so the offset points at the data, as ix00 needs.
    segment->offsets.push_back(static_cast<std::uint32_t>(Tell() - segment->riffStart));
    segment->sizes.push_back(static_cast<std::uint32_t>(jpeg.size()));
    Write(jpeg.data(), jpeg.size());
    // RIFF chunks start at even offsets. The pad is not part of the stored size: a frame of 1001
    // bytes takes 8 + 1001 + 1 = 1010.
    if (jpeg.size() % 2 != 0) {
        std::uint8_t pad = 0;
        Write(&pad, 1);
    }
    ++totalFrames;
    largestFrame = std::max(largestFrame, static_cast<std::uint32_t>(jpeg.size()));
    return !failed;
}

bool AviWriter::Finish()
{
    if (file == nullptr)
        return false;
    EndSegment();
    std::uint8_t word[4];
    // Legacy readers see the first segment's frames; OpenDML readers the whole count.
    Le32(word, static_cast<std::uint32_t>(segments.front().offsets.size()));
    PatchAt(avihOffset + 16, word, 4);
    // The suggested buffer size: the largest frame with its chunk header.
    Le32(word, largestFrame + 8);
    PatchAt(avihOffset + 28, word, 4);
    PatchAt(strhOffset + 36, word, 4);
    Le32(word, totalFrames);
    PatchAt(strhOffset + 32, word, 4);
    PatchAt(dmlhOffset, word, 4);
    // Only as long as the segments in use; the entries behind it keep the zeros from Open.
    std::vector<std::uint8_t> indx(kSuperIndexHeader + segments.size() * kSuperIndexEntry, 0);
    indx[0] = 4;
    Le32(&indx[4], static_cast<std::uint32_t>(segments.size()));
    std::memcpy(&indx[8], "00dc", 4);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::uint8_t* entry = &indx[kSuperIndexHeader + i * kSuperIndexEntry];
        Le32(entry, static_cast<std::uint32_t>(segments[i].indexOffset));
        Le32(entry + 4, static_cast<std::uint32_t>(segments[i].indexOffset >> 32));
        Le32(entry + 8, segments[i].indexSize);
        Le32(entry + 12, static_cast<std::uint32_t>(segments[i].offsets.size()));
    }
    PatchAt(indxOffset, indx.data(), indx.size());
    // Cleared before the commit, so that Abort from the destructor leaves the writer alone.
    file = nullptr;
    if (failed)
        writer.MarkFailed();
    return writer.Commit();
}

void AviWriter::Abort()
{
    if (file == nullptr)
        return;
    file = nullptr;
    writer.Abandon();
}

}  // namespace velamplayer
