// icongen: draws the program's icons (the device-tree pictograms by resource id, the host-type
// icons of the e-map, the program icon and the region-zoom cursor) as .ico and .cur files into the
// program folder, and optionally a contact sheet of them all as a PNG.
//
//   icongen --out <program folder> [--contact-sheet <file.png>]

#include "Icons.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns true when the file already holds these bytes, and then leaves it alone, so its time
// stamp does not change.
bool WriteIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) == bytes.size()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> old(bytes.size());
        in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
        if (in && old == bytes)
            return true;
    }
    // The error is not tested here: if the folder is still missing, the temporary file below
    // cannot be opened and the write fails.
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place of the old one.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// Every icon at 16 pixels, magnified four times, on the dark panel colour of the skins.
bool WriteContactSheet(const std::string& file)
{
    const auto& icons = icongen::AllIcons();
    constexpr int kZoom = 4, kCell = 16 * kZoom + 8, kColumns = 10;
    // Rounds up, so a partly filled last row still gets its space.
    const int rows = static_cast<int>((icons.size() + kColumns - 1) / kColumns);
    const int width = kColumns * kCell, height = rows * kCell;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 0x1E;
        rgb[i + 1] = 0x25;
        rgb[i + 2] = 0x30;
    }
    for (std::size_t index = 0; index < icons.size(); ++index) {
        icongen::Canvas canvas(16);
        icons[index].draw(canvas);
        // A cell is 72 pixels wide: the 64-pixel picture and 4 pixels of margin on each side.
        // Index 23 is column 3, row 2, and so starts at (220, 148).
        const int left = static_cast<int>(index % kColumns) * kCell + 4;
        const int top = static_cast<int>(index / kColumns) * kCell + 4;
        for (int y = 0; y < 16 * kZoom; ++y) {
            for (int x = 0; x < 16 * kZoom; ++x) {
                const icongen::Rgba& p = canvas.At(x / kZoom, y / kZoom);
                std::uint8_t* out = &rgb[static_cast<std::size_t>(((top + y) * width + left + x) * 3)];
                const int alpha = p.a;
                // The sheet has no alpha channel, so the icon is blended here onto the background
                // already in the buffer.
                out[0] = static_cast<std::uint8_t>((p.r * alpha + out[0] * (255 - alpha)) / 255);
                out[1] = static_cast<std::uint8_t>((p.g * alpha + out[1] * (255 - alpha)) / 255);
                out[2] = static_cast<std::uint8_t>((p.b * alpha + out[2] * (255 - alpha)) / 255);
            }
        }
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. No
    // object with a destructor is created after it, so the jump skips no cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, &rgb[static_cast<std::size_t>(y * width * 3)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may only show up here.
    return std::fclose(out) == 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: icongen --out <program folder> [--contact-sheet <file.png>]\n");
    return 2;
}

} // namespace

// Returns 0 on success, 1 when something could not be written and 2 for wrong arguments. A failed
// file does not stop the rest.
int main(int argc, char** argv)
{
    std::string out, sheet;
    for (int i = 1; i < argc; ++i) {
        // An option in last place has no value and falls through to the usage text. When an option
        // is repeated, the last value counts.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--out") && hasValue)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--contact-sheet") && hasValue)
            sheet = argv[++i];
        else
            return Usage();
    }
    if (out.empty() && sheet.empty())
        return Usage();
    int status = 0;
    if (!out.empty()) {
        int written = 0;
        for (const icongen::IconSpec& icon : icongen::AllIcons()) {
            std::vector<icongen::Canvas> images;
            for (int size : icon.sizes) {
                // Each size is drawn afresh on its own empty canvas, not scaled from another, so
                // edges are sampled at the real resolution.
                images.emplace_back(size);
                icon.draw(images.back());
            }
            if (!WriteIfChanged(std::filesystem::path(out) / icon.file, icongen::EncodeSpec(icon, images))) {
                std::fprintf(stderr, "icongen: cannot write %s\n", icon.file.c_str());
                status = 1;
            } else {
                // Files that were already up to date count here too, as WriteIfChanged returns
                // true for them.
                ++written;
            }
        }
        std::printf("icongen: %d icons in %s\n", written, out.c_str());
    }
    if (!sheet.empty() && !WriteContactSheet(sheet)) {
        std::fprintf(stderr, "icongen: cannot write %s\n", sheet.c_str());
        status = 1;
    }
    return status;
}
