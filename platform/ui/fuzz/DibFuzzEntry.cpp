#include "DibFuzzEntry.h"

#include "gdi/Dib.h"
#include "gdi/Surface.h"

#include <span>

namespace {

// A picture that was read must be no larger than its data can describe, and every row must be
// there to read: a bitmap makes at most 255 pixels of two bytes (a run-length run), a PNG at most
// eight pixels of each of the 1032 bytes deflate makes of one.
void CheckDecodedPicture(const vela::ui::Surface& pixels, std::int64_t pixelsPerByte, std::size_t inputBytes)
{
    const std::int64_t w = pixels.Width(), h = pixels.Height();
    if (!vela::ui::PictureSizeOk(w, h) || w * h > pixelsPerByte * static_cast<std::int64_t>(inputBytes) + 8192)
        __builtin_trap();
    std::uint32_t sum = 0;
    for (int y = 0; y < h; ++y)
        sum += pixels.Row(y)[0] + pixels.Row(y)[w - 1];
    (void)sum;
}

}  // namespace

int DibFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        if (auto image = vela::ui::ReadBmp(body))
            CheckDecodedPicture(image->pixels, 128, body.size());
        break;
    case 1:
        if (auto image = vela::ui::DecodePackedDib(body))
            CheckDecodedPicture(image->pixels, 128, body.size());
        break;
    default: {
        vela::ui::Surface picture;
        if (vela::ui::DecodePng(body, picture))
            CheckDecodedPicture(picture, 8 * 1032, body.size());
        break;
    }
    }
    return 0;
}
