/*
 * Decodes a PNG held in memory through libpng's simplified API: the header is read and its claims
 * checked before any pixel memory is taken. The output image is assigned only after the whole read
 * succeeds, so a failure leaves it untouched.
 */
#include "Codecs.h"

#include "gdi/Dib.h"

#include <cstring>
#include <new>

#include <png.h>

bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error)
{
    png_image png;
    // When data is null the read never starts, and the message test and png_image_free rely on
    // these zeros.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (data == nullptr || !png_image_begin_read_from_memory(&png, data, size)) {
        error = png.message[0] != '\0' ? png.message : "not a PNG file";
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || static_cast<std::uint64_t>(png.width) * png.height > kMaxImagePixels ||
        !vela::ui::PngDataCanHold({data, size})) {
        png_image_free(&png);
        error = "PNG size out of range";
        return false;
    }
    // 16-bit samples with no gAMA or sRGB chunk are sRGB-encoded as every other picture of the
    // field; read as linear they would come out too light.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(PNG_IMAGE_SIZE(png));
    } catch (const std::bad_alloc&) {
        png_image_free(&png);
        error = "out of memory";
        return false;
    }
    // Stride 0 means packed rows from the top; no background is needed because the format keeps
    // alpha.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    image.width = png.width;
    image.height = png.height;
    image.bgra = std::move(pixels);
    return true;
}
