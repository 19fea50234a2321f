/*
 * Loads, decodes, encodes and saves a picture kept as BGRA rows from the top. Load reads a file
 * and passes its bytes to Decode, which picks a codec by type and takes over the pixels it
 * returns; Save writes what Encode produces. Load and Decode empty the object first, so a failure
 * leaves no picture, only the reason in lastError_. Encode and Save are const and report failure
 * by their result alone.
 */
#include "cximage/ximage.h"

#include "Codecs.h"
#include "win/Files.h"
#include "win/WholeFile.h"

#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

DWORD TypeFromSignature(const BYTE* data, std::size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return CXIMAGE_FORMAT_BMP;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return CXIMAGE_FORMAT_JPG;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return CXIMAGE_FORMAT_PNG;
    return CXIMAGE_FORMAT_UNKNOWN;
}

} // namespace

CxImage::CxImage(const wchar_t* fileName, DWORD imageType)
{
    // The result is dropped here; callers check IsValid and GetLastError instead.
    Load(fileName, imageType);
}

CxImage::CxImage(const BYTE* buffer, DWORD size, DWORD imageType)
{
    Decode(buffer, size, imageType);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imageType)
{
    // The old pixels go before the buffer is read, so the buffer must not point into them.
    Destroy();
    if (buffer == nullptr || size == 0) {
        lastError_ = "no data";
        return false;
    }
    // A type named by the caller is not checked against the signature: PNG bytes passed as BMP go
    // to DecodeBmp.
    if (imageType == CXIMAGE_FORMAT_UNKNOWN)
        imageType = TypeFromSignature(buffer, size);
    DecodedImage image;
    bool decoded = false;
    switch (imageType) {
    case CXIMAGE_FORMAT_BMP:
        decoded = DecodeBmp(buffer, size, image, lastError_);
        break;
    case CXIMAGE_FORMAT_JPG:
        decoded = DecodeJpeg(buffer, size, image, lastError_);
        break;
    case CXIMAGE_FORMAT_PNG:
        decoded = DecodePng(buffer, size, image, lastError_);
        break;
    default:
        lastError_ = "unsupported image type";
        break;
    }
    // DecodeJpeg can fail after setting the size, so members are filled only from a finished
    // decode.
    if (!decoded)
        return false;
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.bgra);
    return true;
}

bool CxImage::Load(const wchar_t* fileName, DWORD imageType)
{
    Destroy();
    if (fileName == nullptr) {
        lastError_ = "no file name";
        return false;
    }
    std::ifstream file(NativePath(fileName), std::ios::binary);
    if (!file) {
        lastError_ = "cannot open the file";
        return false;
    }
    std::vector<BYTE> data;
    try {
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        lastError_ = "out of memory";
        return false;
    }
    // Decode takes a 32-bit size: without this check, a file of 4 GB plus 10 bytes would be cast
    // to 10.
    if (data.size() > 0xFFFFFFFFu) {
        lastError_ = "file too large";
        return false;
    }
    return Decode(data.data(), static_cast<DWORD>(data.size()), imageType);
}

bool CxImage::Encode(std::vector<BYTE>& out, DWORD imageType) const
{
    DecodedImage image;
    image.width = width_;
    image.height = height_;
    image.bgra = pixels_;
    std::string error;
    switch (imageType) {
    case CXIMAGE_FORMAT_BMP:
        return EncodeBmp(image, out);
    case CXIMAGE_FORMAT_JPG:
        return EncodeJpeg(image, jpegQuality_, out, error);
    default:
        return false;
    }
}

bool CxImage::Save(const wchar_t* fileName, DWORD imageType) const
{
    std::vector<BYTE> data;
    // Encoding comes first, so a picture that cannot be encoded never touches the file.
    if (fileName == nullptr || !Encode(data, imageType))
        return false;
    return WriteWholeFile(fileName, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void CxImage::SetJpegQuality(BYTE quality)
{
    // Keeps the quality within 1 to 100: 0 becomes 1 and 250 becomes 100.
    jpegQuality_ = quality == 0 ? 1 : (quality > 100 ? 100 : quality);
}

COLORREF CxImage::GetPixelColor(long x, long y) const
{
    // Outside the picture the result is 0, which is also the value of black.
    if (x < 0 || y < 0 || static_cast<DWORD>(x) >= width_ || static_cast<DWORD>(y) >= height_)
        return 0;
    // In a picture 3 wide, pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20.
    const BYTE* pixel = pixels_.data() + (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * 4;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void CxImage::Destroy()
{
    // The JPEG quality is a setting, not part of the picture, and survives.
    width_ = 0;
    height_ = 0;
    pixels_.clear();
    lastError_.clear();
}

DWORD CxImage::GetTypeIdFromName(const wchar_t* extension)
{
    if (extension == nullptr)
        return CXIMAGE_FORMAT_UNKNOWN;
    // Skips one dot, so ".BMP" and "bmp" match; a whole name like "a.bmp" gives unknown.
    if (*extension == L'.')
        ++extension;
    std::wstring lower;
    for (; *extension != L'\0'; ++extension)
        lower.push_back(static_cast<wchar_t>(std::towlower(*extension)));
    if (lower == L"bmp" || lower == L"dib")
        return CXIMAGE_FORMAT_BMP;
    if (lower == L"jpg" || lower == L"jpeg" || lower == L"jpe" || lower == L"jfif")
        return CXIMAGE_FORMAT_JPG;
    if (lower == L"png")
        return CXIMAGE_FORMAT_PNG;
    // GIF has an id, but Decode and Encode both refuse it.
    if (lower == L"gif")
        return CXIMAGE_FORMAT_GIF;
    return CXIMAGE_FORMAT_UNKNOWN;
}
