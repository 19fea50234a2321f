#include "Codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg reports fatal errors through a callback that must not return: jump back out.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Data that ends before the picture does is refused: stop at once rather than decode the rest of
// a picture that may claim to be huge.
void OnMessage(j_common_ptr info, int level)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        std::snprintf(manager->message, sizeof manager->message, "the JPEG data ends before the picture does");
        std::longjmp(manager->jump, 1);
    }
}

// Every 8x8 block of the first component holds a coded DC value, at least one bit of Huffman code
// (arithmetic coding has no such floor): a picture with more blocks than its data has bits is not
// what the data describes.
bool DataCanHold(const jpeg_decompress_struct& info, std::size_t size)
{
    if (info.arith_code)
        return true;
    const std::uint64_t blocks = ((static_cast<std::uint64_t>(info.image_width) + 7) / 8) *
                                 ((static_cast<std::uint64_t>(info.image_height) + 7) / 8);
    const jpeg_component_info& first = info.comp_info[0];
    const std::uint64_t sampled = blocks * first.h_samp_factor * first.v_samp_factor /
                                  (static_cast<std::uint64_t>(info.max_h_samp_factor) * info.max_v_samp_factor);
    return sampled <= static_cast<std::uint64_t>(size) * 8;
}

// A CMYK sample pair to one RGB channel. Adobe's writers store CMYK inverted.
std::uint8_t FromCmyk(std::uint8_t ink, std::uint8_t black, bool inverted)
{
    const unsigned paper = inverted ? ink : 255u - ink;
    const unsigned light = inverted ? black : 255u - black;
    return static_cast<std::uint8_t>((paper * light + 127) / 255);
}

} // namespace

// Nothing with a destructor may be created between setjmp and the end of the jump's reach.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error)
{
    if (data == nullptr || size < 4 || size > 0xFFFFFFFFu) {
        error = "not a JPEG file";
        return false;
    }
    jpeg_decompress_struct info;
    ErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    manager.message[0] = '\0';
    std::vector<std::uint8_t>& pixels = image.bgra;
    std::uint8_t* rowBuffer = nullptr;
    if (setjmp(manager.jump) != 0) {
        std::free(rowBuffer);
        jpeg_destroy_decompress(&info);
        error = manager.message;
        pixels.clear();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (static_cast<std::uint64_t>(info.image_width) * info.image_height > kMaxImagePixels ||
        !DataCanHold(info, size)) {
        jpeg_destroy_decompress(&info);
        error = "JPEG size out of range";
        return false;
    }
    // libjpeg's own buffers (a progressive picture keeps all its coefficients) stay within what the
    // picture itself may take.
    info.mem->max_memory_to_use = static_cast<long>(kMaxImagePixels * 4);
    // Print files come in CMYK or YCCK: libjpeg gives CMYK and the conversion is ours.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int components = cmyk ? 4 : 3;
    if (info.output_width == 0 || info.output_height == 0 ||
        static_cast<std::uint64_t>(info.output_width) * info.output_height > kMaxImagePixels ||
        info.output_components != components) {
        jpeg_destroy_decompress(&info);
        error = "JPEG size out of range";
        return false;
    }
    image.width = info.output_width;
    image.height = info.output_height;
    try {
        pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
    } catch (const std::bad_alloc&) {
        pixels.clear();
    }
    rowBuffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(image.width) * components));
    if (pixels.empty() || rowBuffer == nullptr) {
        std::free(rowBuffer);
        jpeg_destroy_decompress(&info);
        error = "out of memory";
        return false;
    }
    while (info.output_scanline < info.output_height) {
        const JDIMENSION y = info.output_scanline;
        JSAMPROW row = rowBuffer;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        std::uint8_t* target = pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (cmyk) {
                const std::uint8_t* ink = rowBuffer + x * 4;
                target[x * 4] = FromCmyk(ink[2], ink[3], inverted);
                target[x * 4 + 1] = FromCmyk(ink[1], ink[3], inverted);
                target[x * 4 + 2] = FromCmyk(ink[0], ink[3], inverted);
            } else {
                target[x * 4] = rowBuffer[x * 3 + 2];
                target[x * 4 + 1] = rowBuffer[x * 3 + 1];
                target[x * 4 + 2] = rowBuffer[x * 3];
            }
        }
    }
    jpeg_finish_decompress(&info);
    std::free(rowBuffer);
    jpeg_destroy_decompress(&info);
    return true;
}

bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<std::uint8_t>& out, std::string& error)
{
    if (image.width == 0 || image.height == 0 ||
        image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "empty image";
        return false;
    }
    jpeg_compress_struct info;
    ErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnError;
    manager.base.emit_message = OnMessage;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    std::uint8_t* rowBuffer = nullptr;
    if (setjmp(manager.jump) != 0) {
        std::free(rowBuffer);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = manager.message;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &bufferSize);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    rowBuffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(image.width) * 3));
    if (rowBuffer == nullptr) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = "out of memory";
        return false;
    }
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* source = image.bgra.data() + static_cast<std::size_t>(info.next_scanline) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            rowBuffer[x * 3] = source[x * 4 + 2];
            rowBuffer[x * 3 + 1] = source[x * 4 + 1];
            rowBuffer[x * 3 + 2] = source[x * 4];
        }
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::free(rowBuffer);
    out.assign(buffer, buffer + bufferSize);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}
