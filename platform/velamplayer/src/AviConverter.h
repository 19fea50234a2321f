#pragma once
// The AVI conversion of a stream port: each decoded frame drawn at the conversion's size, encoded
// as JPEG by libjpeg-turbo and written by the AVI writer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AviWriter.h"
#include "recording/TestPattern.h"
#include "video/VideoSurface.h"

namespace velamplayer {

class AviConverter {
public:
    // Null when the file cannot be made.
    static std::shared_ptr<AviConverter> Create(const std::string& path, int width, int height, int frameRate);
    ~AviConverter();

    // rendered, when given and of the conversion's size, is the frame already drawn.
    bool AddFrame(const VideoFrame* rendered, const recording::PatternLabel& label, std::int64_t timeMs);
    bool Finish();
    void Abort();
    AviWriter& Writer() { return writer; }

private:
    AviConverter() = default;

    int width = 0;
    int height = 0;
    AviWriter writer;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> jpeg;
};

}  // namespace velamplayer
