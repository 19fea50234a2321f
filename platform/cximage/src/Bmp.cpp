#include "Codecs.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

std::uint16_t Read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Write16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Write32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0)
            ++bits;
    }
    std::uint8_t Extract(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        const std::uint32_t maximum = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255u + maximum / 2) / maximum);
    }
};

} // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error)
{
    if (data == nullptr || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') {
        error = "not a bitmap file";
        return false;
    }
    const std::uint32_t dataOffset = Read32(data + 10);
    const std::uint8_t* info = data + kFileHeaderSize;
    const std::uint32_t headerSize = Read32(info);
    if (headerSize < 12 || headerSize > size - kFileHeaderSize) {
        error = "bitmap header runs past the end";
        return false;
    }

    std::int64_t width;
    std::int64_t height;
    std::uint32_t bitCount;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    if (headerSize == 12) {
        width = Read16(info + 4);
        height = Read16(info + 6);
        bitCount = Read16(info + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40) {
            error = "unknown bitmap header";
            return false;
        }
        width = static_cast<std::int32_t>(Read32(info + 4));
        height = static_cast<std::int32_t>(Read32(info + 8));
        bitCount = Read16(info + 14);
        compression = Read32(info + 16);
        colorsUsed = Read32(info + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels) {
        error = "bitmap size out of range";
        return false;
    }

    std::size_t tableOffset = kFileHeaderSize + headerSize;
    std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bitCount == 16 && compression == kBiRgb) {
        masks[0] = 0x7C00u;
        masks[1] = 0x03E0u;
        masks[2] = 0x001Fu;
    }
    if (compression == kBiBitfields) {
        if (bitCount != 16 && bitCount != 32) {
            error = "bit fields need 16 or 32 bits per pixel";
            return false;
        }
        // A plain info header is followed by the three masks; the later headers hold them.
        const std::size_t maskOffset = kFileHeaderSize + 40;
        if (maskOffset + 12 > size) {
            error = "bit masks run past the end";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = Read32(data + maskOffset + 4 * i);
        if (headerSize == 40)
            tableOffset += 12;
    } else if (compression != kBiRgb) {
        error = "compressed bitmaps are not supported";
        return false;
    }

    std::vector<std::uint32_t> palette;
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        const std::uint32_t maximum = 1u << bitCount;
        const std::uint32_t entries = colorsUsed == 0 || colorsUsed > maximum ? maximum : colorsUsed;
        if (tableOffset + static_cast<std::size_t>(entries) * paletteEntrySize > size) {
            error = "colour table runs past the end";
            return false;
        }
        palette.resize(maximum, 0);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = data + tableOffset + i * paletteEntrySize;
            palette[i] = static_cast<std::uint32_t>(entry[0]) | (static_cast<std::uint32_t>(entry[1]) << 8) |
                         (static_cast<std::uint32_t>(entry[2]) << 16);
        }
    } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
        error = "unsupported bits per pixel";
        return false;
    }

    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    if (dataOffset > size || stride * static_cast<std::uint64_t>(height) > size - dataOffset) {
        error = "pixel data runs past the end";
        return false;
    }

    const Channel red(masks[0]);
    const Channel green(masks[1]);
    const Channel blue(masks[2]);
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.bgra.assign(static_cast<std::size_t>(width * height * 4), 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t sourceRow = topDown ? y : height - 1 - y;
        const std::uint8_t* row = data + dataOffset + static_cast<std::size_t>(sourceRow) * stride;
        std::uint8_t* target = image.bgra.data() + static_cast<std::size_t>(y * width * 4);
        for (std::int64_t x = 0; x < width; ++x, target += 4) {
            std::uint32_t bgr = 0;
            switch (bitCount) {
            case 1:
                bgr = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                bgr = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
                break;
            case 8:
                bgr = palette[row[x]];
                break;
            case 24:
                bgr = static_cast<std::uint32_t>(row[x * 3]) | (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) |
                      (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16);
                break;
            default: {
                const std::uint32_t pixel = bitCount == 16 ? Read16(row + x * 2) : Read32(row + x * 4);
                bgr = blue.Extract(pixel) | (green.Extract(pixel) << 8) | (red.Extract(pixel) << 16);
                break;
            }
            }
            target[0] = static_cast<std::uint8_t>(bgr);
            target[1] = static_cast<std::uint8_t>(bgr >> 8);
            target[2] = static_cast<std::uint8_t>(bgr >> 16);
            target[3] = 255;
        }
    }
    return true;
}

bool EncodeBmp(const DecodedImage& image, std::vector<std::uint8_t>& out)
{
    if (image.width == 0 || image.height == 0 ||
        image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(image.width) * 24 + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * image.height;
    if (pixelBytes > 0xFFFFFFFFu - 54)
        return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(54 + pixelBytes));
    out.push_back('B');
    out.push_back('M');
    Write32(out, static_cast<std::uint32_t>(54 + pixelBytes));
    Write32(out, 0);
    Write32(out, 54);
    Write32(out, 40);
    Write32(out, image.width);
    Write32(out, image.height);  // bottom-up
    Write16(out, 1);
    Write16(out, 24);
    Write32(out, kBiRgb);
    Write32(out, static_cast<std::uint32_t>(pixelBytes));
    Write32(out, 2835);
    Write32(out, 2835);
    Write32(out, 0);
    Write32(out, 0);
    for (std::uint32_t y = image.height; y-- > 0;) {
        const std::uint8_t* row = image.bgra.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            out.push_back(row[x * 4]);
            out.push_back(row[x * 4 + 1]);
            out.push_back(row[x * 4 + 2]);
        }
        for (std::uint64_t pad = static_cast<std::uint64_t>(image.width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return true;
}
