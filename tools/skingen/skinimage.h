// Picture encoders of the skin generator: PNG in, JPEG, BMP and ICO out.
#pragma once

#include <string>
#include <vector>

namespace skin {

struct Rgb {
    unsigned char r, g, b;
};

// 8-bit RGBA, rows top-down, straight (not premultiplied) alpha.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// 8-bit RGB, rows top-down.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The transparent key colour of skinned windows.
constexpr Rgb kKey{255, 0, 0};

Image readPng(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
Rgb parseColour(const std::string& text);  // "#RRGGBB"

// Alpha composited over a plain colour.
RgbImage flatten(const Image& img, Rgb matte);
// Pixels less than half opaque become the key colour, the others opaque.  An opaque pixel
// that happens to be exactly the key colour is moved off it by one step of blue.
RgbImage keyOut(const Image& img);

std::vector<unsigned char> encodeJpeg(const RgbImage& img, int quality);
// A JPEG whose key-coloured pixels decode to exactly the key colour with every DCT method
// of the decoder, so that a window region built from the decoded picture is clean.
std::vector<unsigned char> encodeKeyedJpeg(const Image& img);
std::vector<unsigned char> encodeBmp(const RgbImage& img);  // 24 bits per pixel, bottom-up
// One image with AND mask per given image (each at most 256 x 256): 32-bit BGRA, 24-bit BGR
// or 4-bit with the 16-colour system palette (nearest colour), by bpp.
std::vector<unsigned char> encodeIco(const std::vector<Image>& images, int bpp = 32);

// Decodes a JPEG (used to check the keyed encoding); dctMethod is a J_DCT_METHOD value.
RgbImage decodeJpeg(const std::vector<unsigned char>& bytes, int dctMethod);

}  // namespace skin
