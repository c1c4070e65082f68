// Small, strict picture readers for the skin tests: JPEG through libjpeg, BMP and ICO by hand.
// Every read checks the sizes it finds against the data it was given.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace testpic {

// Decoded image held as four bytes per pixel in R, G, B, A order with rows top-down; mask stays
// empty except for icons.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top-down
    std::vector<bool> mask;           // icons: AND mask bit (true = transparent)
    // Neither accessor checks bounds. Pixel (x, y) starts at byte (y * width + x) * 4, so (2, 1)
    // in a 16-wide picture starts at byte 72.
    unsigned char* at(int x, int y) { return &rgba[((size_t)y * width + x) * 4]; }
    const unsigned char* at(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
    // Reports opaque for pictures without a mask, so callers need not tell icons from other kinds.
    bool maskAt(int x, int y) const { return !mask.empty() && mask[(size_t)y * width + x]; }
};

// Reads little-endian and throws rather than reading past the end; bytes 0x34, 0x12 give 0x1234.
inline uint32_t rd16(const std::vector<unsigned char>& b, size_t o) {
    if (o + 2 > b.size()) throw std::runtime_error("truncated");
    return b[o] | (b[o + 1] << 8);
}
inline uint32_t rd32(const std::vector<unsigned char>& b, size_t o) {
    if (o + 4 > b.size()) throw std::runtime_error("truncated");
    return rd16(b, o) | (rd16(b, o + 2) << 16);
}

namespace detail {
// onError casts the error manager back to this struct. That cast works only because mgr is the
// first member and d.err points at it.
struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// libjpeg expects error_exit not to return; jumping back to the setjmp in decodeJpeg turns the
// failure into an exception there.
inline void onError(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); }
}  // namespace detail

inline Picture decodeJpeg(const std::vector<unsigned char>& bytes, int dctMethod = JDCT_ISLOW) {
    jpeg_decompress_struct d;
    detail::JpegErr err;
    Picture pic;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = detail::onError;
    // Any libjpeg error raised after this point lands here, so the decompressor is destroyed
    // before the throw.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        throw std::runtime_error("bad JPEG");
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&d, TRUE);
    // Requesting JCS_RGB gives three components per pixel, which the row buffer and the copy below
    // assume.
    d.out_color_space = JCS_RGB;
    // Lets callers pick the inverse DCT; the default is libjpeg's accurate integer method.
    d.dct_method = (J_DCT_METHOD)dctMethod;
    jpeg_start_decompress(&d);
    pic.width = (int)d.output_width;
    pic.height = (int)d.output_height;
    // Alpha is prefilled with 255 because JPEG has none and only the first three bytes of each
    // pixel are written.
    pic.rgba.assign((size_t)pic.width * pic.height * 4, 255);
    std::vector<unsigned char> row((size_t)pic.width * 3);
    while (d.output_scanline < d.output_height) {
        int y = (int)d.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
        for (int x = 0; x < pic.width; ++x)
            for (int c = 0; c < 3; ++c) pic.at(x, y)[c] = row[(size_t)x * 3 + c];
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pic;
}

// Non-JPEG kinds get one dummy entry, so a loop over the result still runs once for them.
inline std::vector<int> jpegDctMethods(const std::string& kind) {
    if (kind == "jpg") return {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT};
    return {0};
}

// A device-independent bitmap body (BITMAPINFOHEADER, 24 or 32 bits, bottom-up) at `off`;
// `heightDiv` is 2 for icon images, whose header counts the AND mask rows too.
inline Picture decodeDib(const std::vector<unsigned char>& b, size_t off, size_t pixelOff, bool icon) {
    // A header shorter than the 40-byte BITMAPINFOHEADER lacks the fields read below.
    if (rd32(b, off) < 40) throw std::runtime_error("bad header size");
    int32_t w = (int32_t)rd32(b, off + 4), h = (int32_t)rd32(b, off + 8);
    int bpp = (int)rd16(b, off + 14);
    // Only a single plane and compression 0 (uncompressed) are accepted.
    if (rd16(b, off + 12) != 1 || rd32(b, off + 16) != 0) throw std::runtime_error("unsupported bitmap");
    if (icon) {
        if (h % 2) throw std::runtime_error("odd icon height");
        // An icon header of 32 rows stands for 16 colour rows plus 16 mask rows.
        h /= 2;
    }
    // Palette depths are refused because no colour table is read; 8192 caps the allocation.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || (bpp != 24 && bpp != 32)) throw std::runtime_error("bad bitmap size");
    Picture pic;
    pic.width = w;
    pic.height = h;
    pic.rgba.assign((size_t)w * h * 4, 255);
    // Rows pad to four bytes: 15 pixels at 24 bits take 45 bytes, rounded up to 48.
    size_t stride = (((size_t)w * bpp / 8) + 3) & ~size_t(3);
    // The whole pixel area is checked once, so the loops below index without further checks.
    if (pixelOff + stride * h > b.size()) throw std::runtime_error("bitmap data truncated");
    for (int y = 0; y < h; ++y) {
        // Stored rows run bottom-up, so picture row 0 comes from the last stored row.
        const unsigned char* row = &b[pixelOff + stride * (h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            const unsigned char* s = row + (size_t)x * bpp / 8;
            unsigned char* d = pic.at(x, y);
            // Stored order is B, G, R and optionally A. It is swapped to R, G, B, and 24-bit
            // pixels become opaque.
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = bpp == 32 ? s[3] : 255;
        }
    }
    if (icon) {
        // The mask has one bit per pixel with rows padded to 32 bits, and it follows the colour
        // rows; a 100-wide mask row takes 16 bytes.
        size_t mstride = (((size_t)w + 31) / 32) * 4, moff = pixelOff + stride * h;
        if (moff + mstride * h > b.size()) throw std::runtime_error("icon mask truncated");
        pic.mask.assign((size_t)w * h, false);
        // Bits are read most-significant first, so x = 0 is bit 7 of its row's first byte; mask
        // rows are bottom-up like the colour rows.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pic.mask[(size_t)y * w + x] = (b[moff + mstride * (h - 1 - y) + x / 8] >> (7 - x % 8)) & 1;
    }
    return pic;
}

inline Picture decodeBmp(const std::vector<unsigned char>& b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error("not a bitmap");
    // The size field at byte 2 must equal the buffer length exactly, so trailing or missing bytes
    // both fail.
    if (rd32(b, 2) != b.size()) throw std::runtime_error("bitmap file size mismatch");
    // The DIB header follows the 14-byte file header, and the field at byte 10 gives where the
    // pixel data starts.
    return decodeDib(b, 14, rd32(b, 10), false);
}

inline std::vector<Picture> decodeIco(const std::vector<unsigned char>& b) {
    if (rd16(b, 0) != 0 || rd16(b, 2) != 1) throw std::runtime_error("not an icon");
    unsigned n = rd16(b, 4);
    std::vector<Picture> out;
    for (unsigned i = 0; i < n; ++i) {
        // Directory entries are 16 bytes each and follow the 6-byte header.
        size_t e = 6 + 16 * (size_t)i;
        // A stored width or height of 0 means 256.
        int w = b.at(e) ? b.at(e) : 256, h = b.at(e + 1) ? b.at(e + 1) : 256;
        uint32_t size = rd32(b, e + 8), off = rd32(b, e + 12);
        if ((size_t)off + size > b.size()) throw std::runtime_error("icon image outside the file");
        // At 24 or 32 bits there is no colour table, so pixels start right after the DIB header,
        // whose first field is its own size.
        Picture p = decodeDib(b, off, off + rd32(b, off), true);
        // The directory's size must match the decoded DIB after its height is halved.
        if (p.width != w || p.height != h) throw std::runtime_error("icon directory size mismatch");
        out.push_back(std::move(p));
    }
    return out;
}

// Gives the average absolute difference per byte over all four channels, from 0 to 255; pictures
// of different sizes score 255.
inline double meanDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs((int)a.rgba[i] - (int)b.rgba[i]);
    return sum / (double)a.rgba.size();
}

// A row stride of 0 lets libpng derive it from the width and the RGBA format, which matches the
// packed rows of Picture.
inline void writePng(const std::string& path, const Picture& pic) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)pic.width;
    img.height = (png_uint_32)pic.height;
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, pic.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace testpic
