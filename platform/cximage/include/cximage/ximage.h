#pragma once
// The image library as the program uses it: an image decoded from memory or from a file, its
// pixels, encoding to BMP and JPEG, and a bitmap made from it.

#include "win/Types.h"

#include <cstdint>
#include <string>
#include <vector>

enum ENUM_CXIMAGE_FORMATS : DWORD {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
};

class CxImage {
public:
    CxImage() = default;
    // Decodes a file; IsValid tells whether it worked.
    CxImage(const wchar_t* fileName, DWORD imageType);
    CxImage(const BYTE* buffer, DWORD size, DWORD imageType);

    // CXIMAGE_FORMAT_UNKNOWN lets the data's signature decide.
    bool Decode(const BYTE* buffer, DWORD size, DWORD imageType);
    bool Load(const wchar_t* fileName, DWORD imageType);

    // BMP (24-bit) and JPEG only.
    bool Encode(std::vector<BYTE>& out, DWORD imageType) const;
    bool Save(const wchar_t* fileName, DWORD imageType) const;
    void SetJpegQuality(BYTE quality);

    // A new 32-bit device-independent bitmap of the image (rows from the top); null when the
    // image is empty. The caller deletes it with DeleteObject.
    HBITMAP MakeBitmap(HDC dc = nullptr) const;

    bool IsValid() const { return width_ > 0 && height_ > 0; }
    DWORD GetWidth() const { return width_; }
    DWORD GetHeight() const { return height_; }
    // Pixel (x, y) with y from the top; black outside the image.
    COLORREF GetPixelColor(long x, long y) const;
    // Rows from the top, four bytes per pixel in the order blue, green, red, alpha.
    const std::vector<BYTE>& Pixels() const { return pixels_; }
    const std::string& GetLastError() const { return lastError_; }

    void Destroy();
    void DestroyFrames() {}

    // The type of a file extension (with or without the dot, any letter case).
    static DWORD GetTypeIdFromName(const wchar_t* extension);

private:
    DWORD width_ = 0;
    DWORD height_ = 0;
    std::vector<BYTE> pixels_;
    BYTE jpegQuality_ = 90;
    std::string lastError_;
};
