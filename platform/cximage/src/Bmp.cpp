/*
 * Converts between BMP files and the library's top-down pixels of four bytes each. Decoding leaves
 * the parsing to the platform's reader, then checks the size and spreads each packed pixel into
 * blue, green, red and alpha. Encoding writes an uncompressed 24-bit file by hand, so alpha is
 * lost on the way out.
 */
#include "Codecs.h"

#include "gdi/Dib.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kBiRgb = 0;

void Write16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Lowest byte first, as the format demands: 54 becomes 36 00 00 00 in hex.
void Write32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

// The platform's reader decodes every bitmap form the drawing layer loads (run-length coded ones,
// bit fields, alpha masks), so a picture reads the same through either.
static_assert(kMaxImagePixels == vela::ui::kMaxPicturePixels, "one largest picture for every reader");

// On failure error holds the reason, and the image's width and height are left as they were.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error)
{
    // The shortest file accepted is 26 bytes, the file header and the 12-byte form of the info
    // header. The size is tested before the signature bytes are read.
    if (data == nullptr || size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') {
        error = "not a bitmap file";
        return false;
    }
    auto decoded = vela::ui::ReadBmp({data, size});
    if (!decoded) {
        error = "damaged or unsupported bitmap";
        return false;
    }
    const vela::ui::Surface& pixels = decoded->pixels;
    const auto width = static_cast<std::uint32_t>(pixels.Width());
    const auto height = static_cast<std::uint32_t>(pixels.Height());
    // Multiplied in 64 bits, so a huge size cannot wrap round and pass the limit.
    if (static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
        error = "bitmap size out of range";
        return false;
    }
    try {
        image.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    image.width = width;
    image.height = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        const vela::ui::Pixel* row = pixels.Row(static_cast<int>(y));
        std::uint8_t* target = image.bgra.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, target += 4) {
            target[0] = static_cast<std::uint8_t>(row[x]);
            target[1] = static_cast<std::uint8_t>(row[x] >> 8);
            target[2] = static_cast<std::uint8_t>(row[x] >> 16);
            // Without an alpha channel the top byte means nothing, so the pixel is made opaque.
            // With one, 0x80112233 becomes the bytes 33 22 11 80.
            target[3] = decoded->hasAlpha ? static_cast<std::uint8_t>(row[x] >> 24) : 255;
        }
    }
    return true;
}

// Refuses an empty image or one whose buffer does not match its size, since the row loop relies on
// both. The output is cleared only after the checks, so a refusal leaves it unchanged.
bool EncodeBmp(const DecodedImage& image, std::vector<std::uint8_t>& out)
{
    if (image.width == 0 || image.height == 0 ||
        image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    // Rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and gets a stride of
    // 12.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(image.width) * 24 + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * image.height;
    // The file size is a 32-bit field and includes the 54 bytes of the two headers, 14 and 40.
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
    // A positive height means the last row comes first. The test comes before the decrement, so
    // the unsigned counter ends properly after row 0.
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
