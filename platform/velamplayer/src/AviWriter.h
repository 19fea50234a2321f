#pragma once
// Our own RIFF/AVI writer for one MJPEG video stream: "hdrl" with the main and stream headers,
// "movi" with one "00dc" chunk per frame, and the legacy "idx1" index. Past the segment limit
// (1 GiB) it goes on in OpenDML "AVIX" segments; each segment's "movi" ends with an "ix00" index
// of its frames, and the "indx" super index in the stream header points to them, so players read
// files of any length. The file is written under a temporary name and renamed when complete; a
// failed write (a full disk) leaves nothing under the final name.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "win/WholeFile.h"

namespace velamplayer {

class AviWriter {
public:
    static constexpr std::uint64_t kSegmentLimit = 1ull << 30;
    static constexpr std::uint32_t kMaxSegments = 256;  // entries of the super index

    ~AviWriter();  // abandons an unfinished file

    bool Open(const std::string& path, int width, int height, int frameRate);
    bool AddFrame(std::span<const std::uint8_t> jpeg);
    // Completes the file and gives it its name; false (and no file) after any failed write.
    bool Finish();
    void Abort();

    std::uint32_t Frames() const { return totalFrames; }
    std::uint32_t Segments() const { return static_cast<std::uint32_t>(segments.size()); }
    // For tests: a smaller limit than 1 GiB, so the continuation can be seen on a short feed.
    void SetSegmentLimit(std::uint64_t bytes) { segmentLimit = bytes; }

private:
    struct Segment {
        std::uint64_t riffStart = 0;  // offset of "RIFF"
        std::uint64_t moviStart = 0;  // offset of the "LIST" of "movi"
        std::vector<std::uint32_t> offsets;  // of each chunk's data, from riffStart
        std::vector<std::uint32_t> sizes;
        std::uint64_t indexOffset = 0;  // of its "ix00" chunk
        std::uint32_t indexSize = 0;
    };

    bool Write(const void* data, std::size_t size);
    bool Put32(std::uint32_t value);
    bool PutFourCc(const char* code);
    bool PatchAt(std::uint64_t offset, const void* data, std::size_t size);
    std::uint64_t Tell() const { return position; }
    bool BeginSegment();
    bool EndSegment();

    std::FILE* file = nullptr;  // the writer's file while one is written
    WholeFileWriter writer;
    bool failed = false;
    std::uint64_t position = 0;
    int width = 0;
    int height = 0;
    int frameRate = 25;
    std::uint32_t totalFrames = 0;
    std::uint32_t largestFrame = 0;
    std::uint64_t segmentLimit = kSegmentLimit;
    std::vector<Segment> segments;
    std::uint64_t avihOffset = 0;
    std::uint64_t strhOffset = 0;
    std::uint64_t indxOffset = 0;
    std::uint64_t dmlhOffset = 0;
};

}  // namespace velamplayer
