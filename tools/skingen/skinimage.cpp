/*
 * Loads PNG files as RGBA and turns them into RGB either by blending over a matte colour or by
 * replacing transparent pixels with the key colour, then encodes JPEG, BMP and ICO byte streams
 * that writeFile stores on disk. The keyed JPEG path runs keyOut, builds a mask of key pixels and
 * calls encodeOvershoot, which computes the quantised DCT coefficients itself. It then decodes the
 * result with each of libjpeg's three DCT methods to check the key pixels, doubling the overshoot
 * until they match. Every libjpeg call site installs onJpegError, which longjmps back to a setjmp
 * that destroys the codec object and throws std::runtime_error.
 */
#include "skinimage.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace skin {

// Uses libpng's simplified API: the format is set to RGBA after begin_read, so finish_read
// converts any PNG colour type to 4 bytes per pixel, and the buffer size comes from PNG_IMAGE_SIZE
// for that format.
Image readPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error(path + ": " + png.message);
    png.format = PNG_FORMAT_RGBA;
    Image img;
    img.width = (int)png.width;
    img.height = (int)png.height;
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    // A null background, a row stride of 0 (tightly packed rows) and no colormap buffer are
    // passed; the message is copied before png_image_free releases the reader.
    if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
        std::string msg = png.message;
        png_image_free(&png);
        throw std::runtime_error(path + ": " + msg);
    }
    return img;
}

// The bytes go to path + ".tmp" first and are renamed over path only after the whole write
// succeeds; the inner scope closes the stream before the rename. If a step fails, the .tmp file
// may be left behind.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + tmp);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        if (!out) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

// Accepts exactly "#RRGGBB"; for example "#FF8000" gives v = 0xFF8000, and the casts keep the low
// byte of each shift: r = 255, g = 128, b = 0.
Rgb parseColour(const std::string& text) {
    unsigned v = 0;
    if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x", &v) != 1)
        throw std::runtime_error("bad colour " + text);
    return Rgb{(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v};
}

// Blends each channel as (c*a + m*(255-a) + 127) / 255 with rounding. Example: c = 200, a = 128, m
// = 0 gives (25600 + 127) / 255 = 100.
RgbImage flatten(const Image& img, Rgb matte) {
    RgbImage out{img.width, img.height, std::vector<unsigned char>((size_t)img.width * img.height * 3)};
    const unsigned char m[3] = {matte.r, matte.g, matte.b};
    for (size_t i = 0; i < (size_t)img.width * img.height; ++i) {
        unsigned a = img.rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            out.rgb[i * 3 + c] = (unsigned char)((img.rgba[i * 4 + c] * a + m[c] * (255 - a) + 127) / 255);
    }
    return out;
}

// Pixels with alpha below 128 become the key colour, and the rest keep their RGB values.
RgbImage keyOut(const Image& img) {
    RgbImage out{img.width, img.height, std::vector<unsigned char>((size_t)img.width * img.height * 3)};
    for (size_t i = 0; i < (size_t)img.width * img.height; ++i) {
        unsigned char* o = &out.rgb[i * 3];
        if (img.rgba[i * 4 + 3] < 128) {
            o[0] = kKey.r, o[1] = kKey.g, o[2] = kKey.b;
        } else {
            std::memcpy(o, &img.rgba[i * 4], 3);
            // An opaque pixel that already equals the key gets its blue set to 1, so
            // encodeKeyedJpeg's mask treats it as an ordinary pixel.
            if (o[0] == kKey.r && o[1] == kKey.g && o[2] == kKey.b) o[2] = 1;
        }
    }
    return out;
}

namespace {

// mgr must stay the first member, because onJpegError casts the jpeg_error_mgr pointer in
// cinfo->err back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit. It formats the message into the buffer and longjmps to
// the caller's setjmp, so it never returns into libjpeg.
void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Sets the compressor up for RGB data without chroma subsampling.
void setupCompress(jpeg_compress_struct& c, int w, int h, int quality, bool rgbColourspace) {
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space to choose the stored colourspace, so it must come
    // after the input fields are set.
    jpeg_set_defaults(&c);
    // With an RGB colourspace the components are stored as R, G and B without YCbCr conversion,
    // which encodeOvershoot needs because it builds its coefficients from RGB samples.
    if (rgbColourspace) jpeg_set_colorspace(&c, JCS_RGB);
    jpeg_set_quality(&c, quality, TRUE);
    for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
        // Because every component uses table 0, encodeOvershoot can divide every channel by
        // quant_tbl_ptrs[0].
        c.comp_info[i].quant_tbl_no = 0;  // one (luminance) table for every channel
    }
    // Requests Huffman tables built for this image.
    c.optimize_coding = TRUE;
}

}  // namespace

std::vector<unsigned char> encodeJpeg(const RgbImage& img, int quality) {
    jpeg_compress_struct c;
    JpegError err;
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    // The setjmp must be armed before the first libjpeg call that can fail, because onJpegError
    // jumps here. buf belongs to jpeg_mem_dest and is released with free.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buf);
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buf, &size);
    setupCompress(c, img.width, img.height, quality, false);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // JSAMPROW is non-const, hence the const_cast; rows are fed one at a time, indexed by
        // next_scanline.
        JSAMPROW row = const_cast<unsigned char*>(&img.rgb[(size_t)c.next_scanline * img.width * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> out(buf, buf + size);
    std::free(buf);
    return out;
}

// dctMethod is cast straight to J_DCT_METHOD. Setting out_color_space after the header makes the
// output RGB whether the file stores YCbCr or RGB.
RgbImage decodeJpeg(const std::vector<unsigned char>& bytes, int dctMethod) {
    jpeg_decompress_struct d;
    JpegError err;
    RgbImage img;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    d.dct_method = (J_DCT_METHOD)dctMethod;
    jpeg_start_decompress(&d);
    // The output size is read only after jpeg_start_decompress has computed it.
    img.width = (int)d.output_width;
    img.height = (int)d.output_height;
    img.rgb.resize((size_t)img.width * img.height * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &img.rgb[(size_t)d.output_scanline * img.width * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return img;
}

namespace {

// Writes an RGB-colourspace JPEG from samples that may lie outside 0..255: key pixels are
// pushed past the key by `overshoot`, so that the decoder's clamping lands them on the key
// exactly whatever small error the quantisation leaves.
std::vector<unsigned char> encodeOvershoot(const RgbImage& img, const std::vector<bool>& keyMask, int overshoot) {
    // The block counts round up: a width of 20 gives bw = 3.
    const int w = img.width, h = img.height, bw = (w + 7) / 8, bh = (h + 7) / 8;
    jpeg_compress_struct c;
    JpegError err;
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buf);
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buf, &size);
    setupCompress(c, w, h, 92, true);
    // Allocates one block array per component, each one block row high. realize_virt_arrays must
    // follow every request and come before any access.
    jvirt_barray_ptr arrays[3];
    for (int ci = 0; ci < 3; ++ci)
        arrays[ci] = (*c.mem->request_virt_barray)((j_common_ptr)&c, JPOOL_IMAGE, FALSE, (JDIMENSION)bw, (JDIMENSION)bh, 1);
    (*c.mem->realize_virt_arrays)((j_common_ptr)&c);

    // The cosine table is shared across calls and filled on the first call only.
    static double cosTable[8][8];
    static bool ready = false;
    if (!ready) {
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u) cosTable[x][u] = std::cos((2 * x + 1) * u * M_PI / 16.0);
        ready = true;
    }
    const JQUANT_TBL* q = c.quant_tbl_ptrs[0];
    // Key pixels are pushed past the 0..255 range: an overshoot of 8 gives 263, -8, -8, which
    // decoding clamps to 255, 0, 0 despite small quantisation errors.
    const int keyValue[3] = {255 + overshoot, -overshoot, -overshoot};
    for (int ci = 0; ci < 3; ++ci) {
        for (int by = 0; by < bh; ++by) {
            JBLOCKARRAY rows = (*c.mem->access_virt_barray)((j_common_ptr)&c, arrays[ci], (JDIMENSION)by, 1, TRUE);
            for (int bx = 0; bx < bw; ++bx) {
                double s[8][8];
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        // Samples beyond the image edge repeat the last column or row, padding
                        // partial blocks.
                        int px = std::min(bx * 8 + x, w - 1), py = std::min(by * 8 + y, h - 1);
                        size_t i = (size_t)py * w + px;
                        int v = keyMask[i] ? keyValue[ci] : img.rgb[i * 3 + ci];
                        // Level shift: JPEG transforms samples centred on 0.
                        s[y][x] = v - 128.0;
                    }
                JCOEF* block = rows[0][bx];
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x) sum += s[y][x] * cosTable[x][u] * cosTable[y][v];
                        double cu = u ? 1.0 : M_SQRT1_2, cv = v ? 1.0 : M_SQRT1_2;
                        // The forward DCT-II, F(u,v) = 1/4 C(u) C(v) Σ s·cos·cos, is divided by
                        // the quantiser step and rounded. For an all-key red block at overshoot 8,
                        // s = 135 everywhere, so the DC term = 0.125 × 64 × 135 = 1080 before
                        // division.
                        double f = 0.25 * cu * cv * sum / q->quantval[v * 8 + u];
                        long coef = std::lround(f);
                        // Coefficients are limited to ±2047 for DC and ±1023 for AC, the ranges of
                        // 8-bit baseline coding.
                        long limit = (u || v) ? 1023 : 2047;
                        block[v * 8 + u] = (JCOEF)std::clamp(coef, -limit, limit);
                    }
            }
        }
    }
    // jpeg_write_coefficients takes the place of jpeg_start_compress and scanline writing; the
    // block arrays supply the image data directly.
    jpeg_write_coefficients(&c, arrays);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<unsigned char> out(buf, buf + size);
    std::free(buf);
    return out;
}

}  // namespace

// Tries overshoots of 8, 16, 32, 64 and 128 and returns the first encoding for which every decoder
// method reproduces the key exactly on masked pixels and nowhere else. It throws if none does.
std::vector<unsigned char> encodeKeyedJpeg(const Image& src) {
    RgbImage img = keyOut(src);
    std::vector<bool> mask((size_t)img.width * img.height);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = img.rgb[i * 3] == kKey.r && img.rgb[i * 3 + 1] == kKey.g && img.rgb[i * 3 + 2] == kKey.b;
    for (int overshoot = 8; overshoot <= 128; overshoot *= 2) {
        std::vector<unsigned char> bytes = encodeOvershoot(img, mask, overshoot);
        bool exact = true;
        for (int method : {JDCT_ISLOW, JDCT_IFAST, JDCT_FLOAT}) {
            RgbImage dec = decodeJpeg(bytes, method);
            for (size_t i = 0; i < mask.size() && exact; ++i) {
                bool isKey = dec.rgb[i * 3] == kKey.r && dec.rgb[i * 3 + 1] == kKey.g && dec.rgb[i * 3 + 2] == kKey.b;
                if (isKey != mask[i]) exact = false;
            }
        }
        if (exact) return bytes;
    }
    throw std::runtime_error("the key colour does not survive JPEG coding");
}

namespace {

// Writes little-endian: put32 of 0x12345678 emits 78 56 34 12.
void put16(std::vector<unsigned char>& v, unsigned x) {
    v.push_back((unsigned char)x);
    v.push_back((unsigned char)(x >> 8));
}
void put32(std::vector<unsigned char>& v, unsigned x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

}  // namespace

std::vector<unsigned char> encodeBmp(const RgbImage& img) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const unsigned stride = ((unsigned)img.width * 3 + 3) & ~3u;
    const unsigned dataSize = stride * (unsigned)img.height;
    std::vector<unsigned char> v;
    v.push_back('B');
    v.push_back('M');
    // The 14-byte file header plus the 40-byte info header put the pixel data at offset 54.
    put32(v, 54 + dataSize);
    put32(v, 0);
    put32(v, 54);
    put32(v, 40);
    put32(v, (unsigned)img.width);
    put32(v, (unsigned)img.height);
    put16(v, 1);
    put16(v, 24);
    put32(v, 0);
    put32(v, dataSize);
    // 2835 pixels per metre is about 72 dpi.
    put32(v, 2835);
    put32(v, 2835);
    put32(v, 0);
    put32(v, 0);
    // Writes rows bottom-up, with each pixel in BGR order.
    for (int y = img.height - 1; y >= 0; --y) {
        size_t start = v.size();
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* p = &img.rgb[((size_t)y * img.width + x) * 3];
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
        }
        while (v.size() - start < stride) v.push_back(0);
    }
    return v;
}

namespace {

// The 16 colours of a 4-bit icon: the classic system palette.
const Rgb kPalette16[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},  {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The palette entry nearest to a colour (squared distance in RGB).
unsigned nearest16(const unsigned char* p) {
    // Ties keep the lower index because the comparison is strict; bestD = -1 marks the case where
    // nothing has been compared yet.
    unsigned best = 0;
    long bestD = -1;
    for (unsigned i = 0; i < 16; ++i) {
        long dr = (long)p[0] - kPalette16[i].r, dg = (long)p[1] - kPalette16[i].g, db = (long)p[2] - kPalette16[i].b;
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) bestD = d, best = i;
    }
    return best;
}

}  // namespace

// Each body is a BITMAPINFOHEADER with the height doubled, a palette at 4 bpp, the colour rows
// bottom-up, and then a 1-bit mask bottom-up.
std::vector<unsigned char> encodeIco(const std::vector<Image>& images, int bpp) {
    if (bpp != 4 && bpp != 24 && bpp != 32) throw std::runtime_error("icons have 4, 24 or 32 bits per pixel");
    std::vector<std::vector<unsigned char>> bodies;
    for (const Image& img : images) {
        if (img.width > 256 || img.height > 256) throw std::runtime_error("icon larger than 256 pixels");
        // Strides are padded to 32 bits: a width of 20 at 4 bpp is 80 bits, giving 12 bytes, and
        // its mask row is 4 bytes.
        const unsigned stride = (((unsigned)img.width * (unsigned)bpp + 31) / 32) * 4;
        const unsigned maskStride = (((unsigned)img.width + 31) / 32) * 4;
        std::vector<unsigned char> b;
        put32(b, 40);
        put32(b, (unsigned)img.width);
        put32(b, (unsigned)img.height * 2);  // colour and mask halves
        put16(b, 1);
        put16(b, (unsigned)bpp);
        put32(b, 0);
        put32(b, stride * (unsigned)img.height + maskStride * (unsigned)img.height);
        put32(b, 0);
        put32(b, 0);
        put32(b, bpp == 4 ? 16 : 0);
        put32(b, 0);
        if (bpp == 4)
            for (const Rgb& c : kPalette16) {
                b.push_back(c.b);
                b.push_back(c.g);
                b.push_back(c.r);
                b.push_back(0);
            }
        for (int y = img.height - 1; y >= 0; --y) {
            std::vector<unsigned char> row(stride, 0);
            for (int x = 0; x < img.width; ++x) {
                const unsigned char* p = &img.rgba[((size_t)y * img.width + x) * 4];
                // Transparent pixels are black in the colour half; the mask hides them.
                const bool clear = p[3] < 128;
                // At 32 bpp, alpha and the original colour are kept even for pixels the mask
                // hides.
                if (bpp == 32) {
                    row[x * 4] = p[2];
                    row[x * 4 + 1] = p[1];
                    row[x * 4 + 2] = p[0];
                    row[x * 4 + 3] = p[3];
                } else if (bpp == 24) {
                    row[x * 3] = clear ? 0 : p[2];
                    row[x * 3 + 1] = clear ? 0 : p[1];
                    row[x * 3 + 2] = clear ? 0 : p[0];
                } else {
                    const unsigned idx = clear ? 0 : nearest16(p);
                    // The first pixel of each pair goes in the high nibble.
                    row[x / 2] |= (unsigned char)(x % 2 ? idx : idx << 4);
                }
            }
            b.insert(b.end(), row.begin(), row.end());
        }
        for (int y = img.height - 1; y >= 0; --y) {
            std::vector<unsigned char> row(maskStride, 0);
            for (int x = 0; x < img.width; ++x)
                if (img.rgba[((size_t)y * img.width + x) * 4 + 3] < 128) row[x / 8] |= (unsigned char)(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(b));
    }
    std::vector<unsigned char> v;
    // The icon directory header holds a reserved 0, type 1 and the image count.
    put16(v, 0);
    put16(v, 1);
    put16(v, (unsigned)images.size());
    // The first body follows the 6-byte header and the 16-byte entries: with two images it starts
    // at 38.
    unsigned offset = 6 + 16 * (unsigned)images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        // The size fields are single bytes, so a size of 256 is stored as 0.
        v.push_back((unsigned char)(images[i].width == 256 ? 0 : images[i].width));
        v.push_back((unsigned char)(images[i].height == 256 ? 0 : images[i].height));
        v.push_back(bpp == 4 ? 16 : 0);
        v.push_back(0);
        put16(v, 1);
        put16(v, (unsigned)bpp);
        put32(v, (unsigned)bodies[i].size());
        put32(v, offset);
        offset += (unsigned)bodies[i].size();
    }
    for (auto& b : bodies) v.insert(v.end(), b.begin(), b.end());
    return v;
}

}  // namespace skin
