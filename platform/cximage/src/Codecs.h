#pragma once
// The decoders and encoders behind CxImage. Pixels are rows from the top, BGRA.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra;
};

// The largest image accepted, so that a lying header cannot ask for absurd amounts of memory: the
// drawing layer's largest picture (its header is kept out of the JPEG reader, whose libjpeg clashes
// with the window system's types).
constexpr std::size_t kMaxImagePixels = 64u * 1024u * 1024u;

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& image, std::string& error);

bool EncodeBmp(const DecodedImage& image, std::vector<std::uint8_t>& out);
bool EncodeJpeg(const DecodedImage& image, int quality, std::vector<std::uint8_t>& out, std::string& error);
