#pragma once
// Device-independent bitmaps: decoding the packed forms Windows hands around (BITMAPINFO plus
// bits, .bmp files) into surfaces and encoding surfaces back. Every length is checked against
// the data actually given, so malformed input is refused instead of read past.

#include "gdi/Surface.h"
#include "win/Gdi.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vela::ui {

struct DibImage {
    Surface pixels;
    int bitsPerPixel = 32;
    bool hasAlpha = false; // a 32-bit image with any non-zero alpha byte
};

// Little-endian fields of the bitmap and icon file formats; the caller has checked the length.
inline std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Read32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Bytes per row of a DIB: rows are padded to 4 bytes.
std::size_t DibStride(int width, int bitsPerPixel);

// Decodes bits described by header (and its colour table, colorCount entries at colors) into a
// top-down surface. Supports 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB and BI_BITFIELDS,
// and RLE4/RLE8; 16- and 32-bit pixels take their alpha from alphaMask when it is given. Returns
// nothing when the header is unsupported, the picture larger than a picture may be, the bits too
// short for it (a run-length stream paints at most 255 pixels per two bytes), or its memory is
// not to be had.
std::optional<DibImage> DecodeDib(const BITMAPINFOHEADER& header, std::span<const RGBQUAD> colors,
                                  std::span<const std::uint8_t> bits, const DWORD* bitfields = nullptr,
                                  DWORD alphaMask = 0);
// Decodes a packed DIB: header, colour table and bits in one block (clipboard and .ico form).
std::optional<DibImage> DecodePackedDib(std::span<const std::uint8_t> data, int heightOverride = 0);

// Reads a .bmp file image (BITMAPFILEHEADER first). The fourth byte of a plain 32-bit file is
// unused: such a file is opaque; alpha comes only from the alpha mask of the later headers.
std::optional<DibImage> ReadBmp(std::span<const std::uint8_t> data);
std::optional<DibImage> ReadBmpFile(const std::string& nativePath);
// Encodes a surface as a bottom-up 24-bit (or 32-bit) .bmp image.
std::vector<std::uint8_t> EncodeBmp(const Surface& surface, int bitsPerPixel = 24);
bool WriteBmpFile(const Surface& surface, const std::string& nativePath, int bitsPerPixel = 24);

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& nativePath,
                                                       std::size_t limit = 256u << 20);

// Largest bitmap side and area accepted from any caller or file.
constexpr int kMaxBitmapSide = 32768;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 28;
inline bool BitmapSizeOk(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels;
}
// Largest picture a reader decodes from a file or from memory (a skin, a splash, a map): 64 M
// pixels, 256 MB, eight 4K screens; a header that claims more is refused before anything is
// allocated.
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;
inline bool PictureSizeOk(std::int64_t w, std::int64_t h) { return BitmapSizeOk(w, h) && w * h <= kMaxPicturePixels; }
// Whether a PNG's compressed data (its IDAT chunks) can hold the rows its header claims: deflate
// expands at most 1032-fold. False for anything that is not a PNG's header and chunks.
bool PngDataCanHold(std::span<const std::uint8_t> png);

} // namespace vela::ui
