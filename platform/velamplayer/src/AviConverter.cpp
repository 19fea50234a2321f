#include "AviConverter.h"

#include "JpegEncode.h"

namespace velamplayer {

namespace {
constexpr int kQuality = 85;
}

std::shared_ptr<AviConverter> AviConverter::Create(const std::string& path, int width, int height, int frameRate)
{
    std::shared_ptr<AviConverter> converter(new AviConverter());
    converter->width = width;
    converter->height = height;
    if (!converter->writer.Open(path, width, height, frameRate))
        return nullptr;
    return converter;
}

AviConverter::~AviConverter()
{
    writer.Abort();
}

bool AviConverter::AddFrame(const VideoFrame* rendered, const recording::PatternLabel& label, std::int64_t timeMs)
{
    VideoFrame frame;
    if (rendered != nullptr && rendered->width == width && rendered->height == height) {
        frame = *rendered;
    } else {
        pixels.resize(static_cast<std::size_t>(width) * height);
        frame = VideoFrame{pixels.data(), width, height, width, 1, width, height};
        recording::RenderTestPattern(frame, label, timeMs);
    }
    return EncodeJpeg(frame.pixels, frame.width, frame.height, frame.stride, kQuality, jpeg) && writer.AddFrame(jpeg);
}

bool AviConverter::Finish()
{
    return writer.Finish();
}

void AviConverter::Abort()
{
    writer.Abort();
}

}  // namespace velamplayer
