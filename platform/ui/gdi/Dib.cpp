#include "gdi/Dib.h"
#include "win/WholeFile.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vela::ui {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Pixel FromQuad(const RGBQUAD& q)
{
    return 0xFF000000u | (Pixel(q.rgbRed) << 16) | (Pixel(q.rgbGreen) << 8) | q.rgbBlue;
}

// Extracts a channel with a bit mask and scales it to 8 bits.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t mask)
    {
        if (!mask)
            return;
        shift = std::countr_zero(mask);
        bits = std::popcount(mask >> shift);
    }
    std::uint32_t Get(std::uint32_t v) const
    {
        if (!bits)
            return 0;
        const std::uint32_t c = (v >> shift) & ((bits >= 32 ? 0 : (1u << bits)) - 1);
        if (bits >= 8)
            return c >> (bits - 8);
        // Replicate the high bits so full intensity stays 255.
        std::uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits)
            out |= (c << (8 - bits)) >> filled;
        return out & 0xFF;
    }
};

// Each two bytes of a run-length stream paint at most 255 pixels: a picture larger than its stream
// can paint is not what the stream describes (a reference decoder refuses it too), and is refused
// before its memory is taken.
bool RleCanPaint(std::size_t streamBytes, std::int64_t width, std::int64_t height)
{
    return width * height <= static_cast<std::int64_t>(streamBytes / 2) * 255;
}

// Paints RLE-compressed bits (bottom-up rows, as in the file) into a surface already filled with
// the background; put(x, row, index) paints one pixel of a row counted from the bottom.
template <typename Put>
bool DecodeRle(std::span<const std::uint8_t> in, int width, int height, bool rle4, Put put)
{
    std::size_t i = 0;
    int x = 0, y = 0;
    auto paint = [&](int index) {
        if (x < width && y < height)
            put(x, y, index);
        ++x;
    };
    while (i + 1 < in.size()) {
        const int count = in[i], value = in[i + 1];
        i += 2;
        if (count) {
            for (int k = 0; k < count; ++k)
                paint(rle4 ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (i + 1 >= in.size())
                return false;
            x += in[i];
            y += in[i + 1];
            i += 2;
        } else { // absolute run, padded to a word
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (i + bytes > in.size())
                return false;
            for (int k = 0; k < value; ++k)
                paint(rle4 ? ((k & 1) ? (in[i + k / 2] & 0x0F) : (in[i + k / 2] >> 4)) : in[i + k]);
            i += (bytes + 1) & ~std::size_t(1);
        }
        if (y > height)
            return false;
    }
    return true;
}

} // namespace

std::size_t DibStride(int width, int bitsPerPixel)
{
    return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

std::optional<DibImage> DecodeDib(const BITMAPINFOHEADER& h, std::span<const RGBQUAD> colors,
                                  std::span<const std::uint8_t> bits, const DWORD* bitfields, DWORD alphaMask)
{
    const int bpp = h.biBitCount;
    const std::int64_t width = h.biWidth;
    const bool topDown = h.biHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    if (!PictureSizeOk(width, height) || h.biPlanes > 1)
        return std::nullopt;
    const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    if (rle && (topDown || (h.biCompression == BI_RLE8 ? bpp != 8 : bpp != 4)))
        return std::nullopt;
    if (!rle && h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return std::nullopt;
    if (h.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32)
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    const int w = static_cast<int>(width), hgt = static_cast<int>(height);
    const std::size_t stride = DibStride(w, bpp);
    // The last row need not be padded; only the bytes it uses must exist.
    const std::size_t lastRow = (static_cast<std::size_t>(w) * bpp + 7) / 8;
    if (rle ? !RleCanPaint(bits.size(), width, height) : bits.size() < stride * (hgt - 1) + lastRow)
        return std::nullopt;
    if (!rle && bpp <= 8 && colors.empty())
        return std::nullopt;

    DibImage image;
    image.bitsPerPixel = bpp;
    // Checked against the data above; memory that is not to be had all the same (a process under a
    // limit) refuses the picture as a damaged one is refused.
    try {
        image.pixels.Resize(w, hgt, true);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    auto paletteColour = [&](unsigned index) -> Pixel {
        return index < colors.size() ? FromQuad(colors[index]) : 0xFF000000u;
    };

    if (rle) {
        // What the stream skips (deltas, ends of lines and of the bitmap) is the table's first colour.
        image.pixels.Fill(paletteColour(0));
        const auto put = [&](int x, int fromBottom, int index) {
            image.pixels.Row(hgt - 1 - fromBottom)[x] = paletteColour(static_cast<unsigned>(index));
        };
        if (!DecodeRle(bits, w, hgt, h.biCompression == BI_RLE4, put))
            return std::nullopt;
        return image;
    }

    std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bpp == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (h.biCompression == BI_BITFIELDS) {
        if (!bitfields)
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            masks[i] = bitfields[i];
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(alphaMask);
    const bool plain32 = bpp == 32 && masks[0] == 0x00FF0000u && masks[1] == 0x0000FF00u && masks[2] == 0x000000FFu &&
                         (alphaMask == 0 || alphaMask == 0xFF000000u);
    const auto alphaOf = [&](std::uint32_t v) -> Pixel {
        if (alphaMask == 0)
            return 0xFF000000u;
        const Pixel a = alpha.Get(v);
        image.hasAlpha |= a != 0;
        return a << 24;
    };

    for (int y = 0; y < hgt; ++y) {
        const std::uint8_t* in = bits.data() + stride * y;
        Pixel* out = image.pixels.Row(topDown ? y : hgt - 1 - y);
        switch (bpp) {
        case 1:
            for (int x = 0; x < w; ++x)
                out[x] = paletteColour((in[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = paletteColour((x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4));
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                out[x] = paletteColour(in[x]);
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = Read16(in + 2 * x);
                out[x] = alphaOf(v) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                out[x] = 0xFF000000u | (Pixel(in[3 * x + 2]) << 16) | (Pixel(in[3 * x + 1]) << 8) | in[3 * x];
            break;
        case 32:
            if (plain32) {
                std::memcpy(out, in, 4 * static_cast<std::size_t>(w));
                for (int x = 0; x < w; ++x)
                    image.hasAlpha |= (out[x] >> 24) != 0;
            } else {
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t v = Read32(in + 4 * x);
                    out[x] = alphaOf(v) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                }
            }
            break;
        }
    }
    // An image whose alpha is all zero was written by a program that ignored alpha: it is opaque.
    if ((alphaMask != 0 || (bpp == 32 && plain32)) && !image.hasAlpha)
        for (int y = 0; y < hgt; ++y) {
            Pixel* row = image.pixels.Row(y);
            for (int x = 0; x < w; ++x)
                row[x] |= 0xFF000000u;
        }
    return image;
}

std::optional<DibImage> DecodePackedDib(std::span<const std::uint8_t> data, int heightOverride)
{
    if (data.size() < 12)
        return std::nullopt;
    const std::uint32_t headerSize = Read32(data.data());
    BITMAPINFOHEADER h{};
    if (headerSize == 12) { // the old OS/2 core header
        h.biWidth = Read16(data.data() + 4);
        h.biHeight = Read16(data.data() + 6);
        h.biPlanes = Read16(data.data() + 8);
        h.biBitCount = Read16(data.data() + 10);
        h.biCompression = BI_RGB;
    } else {
        if (headerSize < 40 || headerSize > data.size())
            return std::nullopt;
        std::memcpy(&h, data.data(), sizeof h);
    }
    if (heightOverride)
        h.biHeight = heightOverride;
    std::size_t offset = headerSize;
    DWORD bitfields[3] = {};
    const bool hasBitfields = h.biCompression == BI_BITFIELDS;
    if (hasBitfields) {
        if (headerSize >= 52) {
            std::memcpy(bitfields, data.data() + 40, 12);
        } else {
            if (data.size() < offset + 12)
                return std::nullopt;
            std::memcpy(bitfields, data.data() + offset, 12);
            offset += 12;
        }
    }
    std::size_t colorCount = 0;
    if (h.biBitCount <= 8)
        colorCount = h.biClrUsed ? h.biClrUsed : (std::size_t(1) << h.biBitCount);
    else if (h.biClrUsed <= 256)
        colorCount = h.biClrUsed; // an optional table for palette devices, skipped
    if (colorCount > 256)
        return std::nullopt;
    const std::size_t entry = headerSize == 12 ? 3 : 4;
    if (data.size() < offset + colorCount * entry)
        return std::nullopt;
    std::vector<RGBQUAD> colors(colorCount);
    for (std::size_t i = 0; i < colorCount; ++i) {
        const std::uint8_t* p = data.data() + offset + i * entry;
        colors[i] = RGBQUAD{p[0], p[1], p[2], 0};
    }
    offset += colorCount * entry;
    return DecodeDib(h, colors, data.subspan(offset), hasBitfields ? bitfields : nullptr);
}

std::optional<DibImage> ReadBmp(std::span<const std::uint8_t> data)
{
    if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const std::uint32_t offBits = Read32(data.data() + 10);
    auto info = data.subspan(14);
    const std::uint32_t headerSize = Read32(info.data());
    if (headerSize > info.size())
        return std::nullopt;
    // Decode with the pixel data where the file header says it starts.
    if (offBits < 14 + headerSize || offBits > data.size())
        return std::nullopt;
    // The old OS/2 core header: 16-bit sides, three-byte colour entries; its pixels too lie where
    // the file header says, which need not be right after the table.
    const bool core = headerSize == 12;
    BITMAPINFOHEADER h{};
    if (core) {
        h.biWidth = Read16(info.data() + 4);
        h.biHeight = Read16(info.data() + 6);
        h.biPlanes = Read16(info.data() + 8);
        h.biBitCount = Read16(info.data() + 10);
        h.biCompression = BI_RGB;
    } else if (headerSize < 40) {
        return std::nullopt;
    } else {
        std::memcpy(&h, info.data(), sizeof h);
    }
    DWORD bitfields[3] = {};
    // The later headers carry an alpha mask; in a plain 32-bit file the fourth byte is unused and
    // may hold anything.
    const DWORD alphaMask = h.biCompression == BI_BITFIELDS && headerSize >= 56 ? Read32(info.data() + 52) : 0;
    std::size_t tableAt = 14 + headerSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (headerSize >= 52) {
            std::memcpy(bitfields, info.data() + 40, 12);
        } else {
            if (tableAt + 12 > offBits)
                return std::nullopt;
            std::memcpy(bitfields, data.data() + tableAt, 12);
            tableAt += 12;
        }
    }
    std::size_t colorCount = 0;
    if (h.biBitCount <= 8)
        colorCount = h.biClrUsed ? h.biClrUsed : (std::size_t(1) << h.biBitCount);
    if (colorCount > 256)
        return std::nullopt;
    // Some writers leave less room for the table than they claim; take what lies before the bits.
    const std::size_t entry = core ? 3 : 4;
    colorCount = std::min(colorCount, (offBits - tableAt) / entry);
    std::vector<RGBQUAD> colors(colorCount);
    for (std::size_t i = 0; i < colorCount; ++i) {
        const std::uint8_t* p = data.data() + tableAt + i * entry;
        colors[i] = RGBQUAD{p[0], p[1], p[2], 0};
    }
    auto bits = data.subspan(offBits);
    if (h.biSizeImage && (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4))
        bits = bits.first(std::min<std::size_t>(bits.size(), h.biSizeImage));
    auto image = DecodeDib(h, colors, bits, h.biCompression == BI_BITFIELDS ? bitfields : nullptr, alphaMask);
    if (image && h.biBitCount == 32 && h.biCompression == BI_RGB && image->hasAlpha) {
        image->hasAlpha = false;
        for (int y = 0; y < image->pixels.Height(); ++y) {
            Pixel* row = image->pixels.Row(y);
            for (int x = 0; x < image->pixels.Width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& nativePath, std::size_t limit)
{
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Sized once from the file's length and read straight in: grown chunk by chunk, a skin picture
    // of a megabyte or two was copied, and fresh pages faulted in, several times over.
    std::vector<std::uint8_t> data;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        if (static_cast<std::uint64_t>(status.st_size) > limit) {
            ::close(fd);
            return std::nullopt;
        }
        data.resize(static_cast<std::size_t>(status.st_size));
    }
    std::size_t used = 0;
    std::uint8_t more[65536];
    for (;;) {
        // Past the measured length (a file that grew, or one without a length) in chunks.
        const bool sized = used < data.size();
        const ssize_t got = sized ? ::read(fd, data.data() + used, data.size() - used) : ::read(fd, more, sizeof more);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || (!sized && data.size() + static_cast<std::size_t>(got) > limit)) {
            ::close(fd);
            if (got != 0)
                return std::nullopt;
            data.resize(used);
            return data;
        }
        if (!sized)
            data.insert(data.end(), more, more + got);
        used += static_cast<std::size_t>(got);
    }
}

std::optional<DibImage> ReadBmpFile(const std::string& nativePath)
{
    std::optional<std::vector<std::uint8_t>> data;
    try {
        data = ReadWholeFile(nativePath);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!data)
        return std::nullopt;
    return ReadBmp(*data);
}

std::vector<std::uint8_t> EncodeBmp(const Surface& s, int bitsPerPixel)
{
    const int bpp = bitsPerPixel == 32 ? 32 : 24;
    const std::size_t stride = DibStride(s.Width(), bpp);
    const std::size_t imageSize = stride * s.Height();
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(54 + imageSize));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(s.Width()));
    Put32(out, static_cast<std::uint32_t>(s.Height()));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bpp));
    Put32(out, BI_RGB);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 3780); // 96 dpi
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = s.Height() - 1; y >= 0; --y) {
        const Pixel* row = s.Row(y);
        const std::size_t start = out.size();
        for (int x = 0; x < s.Width(); ++x) {
            out.push_back(static_cast<std::uint8_t>(row[x]));
            out.push_back(static_cast<std::uint8_t>(row[x] >> 8));
            out.push_back(static_cast<std::uint8_t>(row[x] >> 16));
            if (bpp == 32)
                out.push_back(static_cast<std::uint8_t>(row[x] >> 24));
        }
        out.resize(start + stride, 0);
    }
    return out;
}

bool WriteBmpFile(const Surface& surface, const std::string& nativePath, int bitsPerPixel)
{
    if (surface.IsEmpty())
        return false;
    const auto data = EncodeBmp(surface, bitsPerPixel);
    return WriteWholeFile(nativePath, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

} // namespace vela::ui
