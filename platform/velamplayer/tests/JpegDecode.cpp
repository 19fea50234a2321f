// Kept apart from the platform's headers: libjpeg has a type of the same name as theirs.
#include "JpegDecode.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    // Zeroed, so that the destroy call in the handler is harmless even if creation itself fails.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // The default handler of libjpeg ends the process. Throwing instead turns a bad picture into a
    // false result that the test can report.
    errors.error_exit = [](j_common_ptr) { throw std::runtime_error("jpeg"); };
    try {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(info.output_width) * info.output_components);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        // Set only after every row has been read, so a failed decode leaves the caller's values as
        // they were.
        width = static_cast<int>(info.output_width);
        height = static_cast<int>(info.output_height);
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    } catch (const std::runtime_error&) {
        jpeg_destroy_decompress(&info);
        return false;
    }
}
