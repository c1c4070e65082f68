// Picture files made in memory for the tests, the fuzz seeds and the benchmark.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "vcl_graphics.h"

#define XMD_H
extern "C" {
#include <jpeglib.h>
}

namespace pictures {

inline void Put16(std::vector<uint8_t>& v, size_t o, uint16_t x) {
  v[o] = uint8_t(x);
  v[o + 1] = uint8_t(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t o, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[o + i] = uint8_t(x >> (8 * i));
}

// A JPEG of w x h with a colour gradient (baseline, or progressive).
inline std::vector<uint8_t> Jpeg(int w, int h, int quality = 85, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row((size_t)w * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      row[(size_t)x * 3] = (JSAMPLE)(x * 255 / (w > 1 ? w - 1 : 1));
      row[(size_t)x * 3 + 1] = (JSAMPLE)(c.next_scanline * 255 / (h > 1 ? (unsigned)h - 1 : 1));
      row[(size_t)x * 3 + 2] = 64;
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// The file header and a 40-byte header of a palette BMP of w x h with `colours` palette
// entries, into v (already holding the whole file); the pixels start at off.
inline void PutBmpHeaders(std::vector<uint8_t>& v, size_t off, int w, int h, int bpp, uint32_t colours) {
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, (uint32_t)v.size());
  Put32(v, 10, (uint32_t)off);
  Put32(v, 14, 40);
  Put32(v, 18, (uint32_t)w);
  Put32(v, 22, (uint32_t)h);
  Put16(v, 26, 1);
  Put16(v, 28, (uint16_t)bpp);
  Put32(v, 46, colours);
}

// An 8-bit palette BMP (bottom-up), pixel (x, y) = palette index (x + y) % 4 with the
// palette red, green, blue, white.
inline std::vector<uint8_t> Bmp8(int w, int h) {
  uint32_t stride = ((uint32_t)w + 3) & ~3u;
  size_t off = 14 + 40 + 4 * 4;
  std::vector<uint8_t> v(off + stride * (size_t)h, 0);
  PutBmpHeaders(v, off, w, h, 8, 4);
  const uint8_t pal[4][4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(&v[54], pal, sizeof pal);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[off + (size_t)(h - 1 - y) * stride + (size_t)x] = uint8_t((x + y) % 4);
  return v;
}

// The palette of the run-length fixtures: entry i as 0xAABBGGRR.
inline uint32_t RlePalette(unsigned i) { return 0xFF000000u | (200 - i * 10) << 16 | 100u << 8 | i * 17; }

// A run-length-compressed BMP (8 bits: compression 1, 4 bits: compression 2) of w x h with a
// 16-colour RlePalette and the given codes as its pixel data.  A negative h makes it top-down.
inline std::vector<uint8_t> BmpRle(int bpp, int w, int h, const std::vector<uint8_t>& codes) {
  size_t off = 14 + 40 + 16 * 4;
  std::vector<uint8_t> v(off, 0);
  v.insert(v.end(), codes.begin(), codes.end());
  PutBmpHeaders(v, off, w, h, bpp, 16);
  Put32(v, 30, bpp == 8 ? 1 : 2);
  Put32(v, 34, (uint32_t)codes.size());
  for (unsigned i = 0; i < 16; ++i) {  // stored blue, green, red
    uint32_t c = RlePalette(i);
    v[54 + i * 4] = uint8_t(c >> 16), v[54 + i * 4 + 1] = uint8_t(c >> 8), v[54 + i * 4 + 2] = uint8_t(c);
  }
  return v;
}

// One icon image as a DIB: 4-bit (palette black/red, left half red) or 32-bit (alpha ramp).
inline std::vector<uint8_t> IconDib(int size, int bpp) {
  int n = size;
  uint32_t stride = (uint32_t)(((n * bpp + 31) / 32) * 4);
  uint32_t mstride = (uint32_t)(((n + 31) / 32) * 4);
  size_t pal = bpp == 4 ? 16 * 4 : 0;
  std::vector<uint8_t> v(40 + pal + stride * (size_t)n + mstride * (size_t)n, 0);
  Put32(v, 0, 40);
  Put32(v, 4, (uint32_t)n);
  Put32(v, 8, (uint32_t)(2 * n));
  Put16(v, 12, 1);
  Put16(v, 14, (uint16_t)bpp);
  if (bpp == 4) {
    v[40 + 4 + 2] = 255;  // index 1 = red
  }
  size_t bits = 40 + pal;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      size_t row = bits + (size_t)(n - 1 - y) * stride;
      if (bpp == 4) {
        uint8_t idx = x < n / 2 ? 1 : 0;
        v[row + x / 2] |= (x & 1) ? idx : uint8_t(idx << 4);
      } else {
        v[row + (size_t)x * 4 + 0] = 0;
        v[row + (size_t)x * 4 + 1] = 255;
        v[row + (size_t)x * 4 + 2] = 0;
        v[row + (size_t)x * 4 + 3] = uint8_t(y * 255 / (n - 1));
      }
    }
  // AND mask: the top row transparent.
  size_t mask = bits + stride * (size_t)n;
  for (uint32_t i = 0; i < mstride; ++i) v[mask + (size_t)(n - 1) * mstride + i] = 0xFF;
  return v;
}

// The pixel (x, y) of the PNG fixtures as 0xAABBGGRR: a tile of 4 x 4 pixels that all differ
// in each channel, repeated.
inline uint32_t PngPixel(int x, int y) {
  uint32_t i = (uint32_t)(y % 4 * 4 + x % 4);
  return (255 - i * 13) << 24 | (i * 7 + 3) << 16 | (250 - i * 11) << 8 | (i * 17);
}

// A PNG of w x h of PngPixel in the given colour type and bit depth (the writer's colour
// types; a palette picture has at most 4 x 4 pixels and keeps each pixel's alpha).
inline std::vector<uint8_t> Png(int w, int h, int colourType = PNG_COLOR_TYPE_RGB_ALPHA, int depth = 8,
                                bool interlaced = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_color pal[16];
    png_byte alpha[16];
    for (int i = 0; i < 16; ++i) {
      uint32_t c = PngPixel(i % 4, i / 4);
      pal[i] = {png_byte(c), png_byte(c >> 8), png_byte(c >> 16)};
      alpha[i] = png_byte(c >> 24);
    }
    png_set_PLTE(png, info, pal, 1 << std::min(depth, 4));
    png_set_tRNS(png, info, alpha, 1 << std::min(depth, 4), nullptr);
  }
  png_write_info(png, info);
  // One sample: the channel's 8-bit value, widened to the depth.
  std::vector<uint8_t> rows((size_t)h * (size_t)w * 8, 0);
  std::vector<png_bytep> rp((size_t)h);
  size_t stride = (size_t)w * 8;
  for (int y = 0; y < h; ++y) {
    png_bytep row = rows.data() + (size_t)y * stride;
    rp[(size_t)y] = row;
    size_t bit = 0;
    auto sample = [&](unsigned v8) {
      if (depth == 16) {
        row[bit / 8] = png_byte(v8), row[bit / 8 + 1] = png_byte(v8);
        bit += 16;
      } else if (depth == 8) {
        row[bit / 8] = png_byte(v8);
        bit += 8;
      } else {  // a palette index of 1, 2 or 4 bits
        row[bit / 8] |= png_byte(v8 << (8 - depth - bit % 8));
        bit += (size_t)depth;
      }
    };
    for (int x = 0; x < w; ++x) {
      uint32_t c = PngPixel(x, y);
      unsigned r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255, a = c >> 24;
      switch (colourType) {
        case PNG_COLOR_TYPE_PALETTE: sample((unsigned)(y % 4 * 4 + x % 4)); break;
        case PNG_COLOR_TYPE_GRAY: sample(r); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: sample(r), sample(a); break;
        case PNG_COLOR_TYPE_RGB: sample(r), sample(g), sample(b); break;
        default: sample(r), sample(g), sample(b), sample(a);
      }
    }
  }
  png_write_image(png, rp.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// One image of an icon file: the directory's width and height bytes (0 = 256), bit count
// and the image's bytes (a DIB from IconDib or a PNG).
struct IconEntry {
  int width, height, bpp;
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> IcoOf(const std::vector<IconEntry>& entries) {
  std::vector<uint8_t> v(6 + 16 * entries.size(), 0);
  Put16(v, 2, 1);
  Put16(v, 4, (uint16_t)entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    size_t o = 6 + 16 * i;
    v[o] = uint8_t(e.width);
    v[o + 1] = uint8_t(e.height);
    Put16(v, o + 4, 1);
    Put16(v, o + 6, (uint16_t)e.bpp);
    Put32(v, o + 8, (uint32_t)e.bytes.size());
    Put32(v, o + 12, (uint32_t)v.size());
    v.insert(v.end(), e.bytes.begin(), e.bytes.end());
  }
  return v;
}

// An icon file with a 16x16 4-bit and a 32x32 32-bit image.
inline std::vector<uint8_t> Ico() { return IcoOf({{16, 16, 4, IconDib(16, 4)}, {32, 32, 32, IconDib(32, 32)}}); }

// An icon file with a 16x16 4-bit image and a PNG-compressed RGBA image of pngSize pixels
// (up to 256), as icon editors write them.
inline std::vector<uint8_t> IcoWithPng(int pngSize) {
  return IcoOf({{16, 16, 4, IconDib(16, 4)}, {pngSize & 255, pngSize & 255, 32, Png(pngSize, pngSize)}});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& d) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(d.data(), 1, d.size(), f);
  std::fclose(f);
}

}  // namespace pictures
