// Picture decoders: BMP and ICO (our own readers), JPEG (the system's JPEG library) and the
// PNG-compressed images inside icons (the system's PNG library).
// Every size read from the data is checked against the data before it is used.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "vcl_graphics.h"

// The platform header already defines INT32; keep the JPEG headers from defining it again.
#define XMD_H
extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int32_t S32(const uint8_t* p) { return (int32_t)U32(p); }

[[noreturn]] void Bad(const char* kind, const String& why) { throw EInvalidGraphic(String(kind) + " image is not valid: " + why); }

void CheckDimensions(const char* kind, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) Bad(kind, "zero or negative size");
  if (w > VclMaxPictureDimension || h > VclMaxPictureDimension || w * h > VclMaxPicturePixels)
    Bad(kind, "size " + IntToStr(w) + " x " + IntToStr(h) + " is too large");
}

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

// Value of a channel under a bit mask, scaled to 0..255.
uint32_t MaskChannel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t m = mask >> shift;
  uint32_t x = (v & mask) >> shift;
  return m == 255 ? x : (x * 255 + m / 2) / m;
}

// Run-length-compressed palette pixels (8 or 4 bits a pixel), rows from the bottom.  Codes:
// a count and a value is a run (4 bits: the value's two halves alternate); 0 0 ends the row,
// 0 1 ends the picture, 0 2 dx dy moves the position right and up; 0 n (n >= 3) is followed
// by n literal pixels, padded to an even number of bytes.  Every run and move is checked
// against the picture before it is done; pixels never written are the first palette colour.
void DecodeRle(const char* kind, uint32_t bpp, const uint8_t* d, size_t n, const std::vector<uint32_t>& palette,
               TPixelImage& img) {
  const int64_t w = img.Width, h = img.Height;
  img.Pixels.assign((size_t)(w * h), palette[0]);
  auto put = [&](int64_t x, int64_t y, uint32_t index) { img.Pixels[(size_t)((h - 1 - y) * w + x)] = palette[index]; };
  auto shorter = [&] { Bad(kind, "compressed pixel data ends before its end code"); };
  int64_t x = 0, y = 0;
  size_t i = 0;
  for (;;) {
    if (i + 2 > n) {
      // Some writers leave out the end code after the last row.
      if (y >= h) return;
      shorter();
    }
    unsigned count = d[i], value = d[i + 1];
    i += 2;
    if (count > 0) {
      if (y >= h || x + count > w) Bad(kind, "a run leaves the picture");
      for (unsigned k = 0; k < count; ++k, ++x)
        put(x, y, bpp == 8 ? value : (k & 1) ? (value & 15) : (value >> 4));
      continue;
    }
    switch (value) {
      case 0:  // end of the row
        if (y >= h) Bad(kind, "a row end leaves the picture");
        x = 0;
        ++y;
        break;
      case 1:  // end of the picture
        return;
      case 2: {  // move
        if (i + 2 > n) shorter();
        unsigned dx = d[i], dy = d[i + 1];
        i += 2;
        if (x + dx > w || y + dy >= h) Bad(kind, "a move leaves the picture");
        x += dx;
        y += dy;
        break;
      }
      default: {  // literal pixels
        size_t bytes = bpp == 8 ? value : (value + 1) / 2;
        if (y >= h || x + value > w) Bad(kind, "a run leaves the picture");
        if (bytes > n - i) shorter();
        for (unsigned k = 0; k < value; ++k, ++x)
          put(x, y, bpp == 8 ? d[i + k] : (k & 1) ? (d[i + k / 2] & 15) : (d[i + k / 2] >> 4));
        i += bytes + (bytes & 1);
      }
    }
  }
}

struct DibResult {
  TPixelImage img;
  bool anyAlpha = false;
  bool needsBody = false;
};

// Whether a 32-bit image has any alpha (as decoding finds it): then an icon needs no mask.
bool AnyAlpha32(const uint8_t* bits, uint64_t stride, int64_t w, int64_t h, uint32_t comp, uint32_t am) {
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = bits + stride * (uint64_t)y;
    for (int64_t x = 0; x < w; ++x) {
      uint32_t v = U32(row + x * 4);
      if (comp == 0 ? (v >> 24) != 0 : (am && MaskChannel(v, am) != 0)) return true;
    }
  }
  return false;
}

// A DIB (header, optional masks and palette, pixels) at `p` with `n` bytes available for the
// header and palette; the pixel rows start at `bits`, with `bitsAvail` bytes there.  For an
// icon image, rowsHeight is half the header's height and the AND mask follows the pixels.
// With `sizeOnly`, every check is made but no pixel is decoded (r.img has its size only);
// run-length-compressed pixels can only be checked by decoding them: then r.needsBody.
DibResult DecodeDib(const char* kind, const uint8_t* p, size_t n, const uint8_t* bits, size_t bitsAvail, bool icon,
                    bool sizeOnly = false) {
  if (n < 4) Bad(kind, "header missing");
  uint32_t hsize = U32(p);
  if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 108 && hsize != 124)
    Bad(kind, "unknown header size " + IntToStr(hsize));
  if (hsize > n) Bad(kind, "header larger than the data");
  int64_t w, h;
  uint32_t bpp, comp = 0, clrUsed = 0;
  bool core = hsize == 12;
  if (core) {
    w = U16(p + 4);
    h = (int16_t)U16(p + 6);
    bpp = U16(p + 10);
  } else {
    w = S32(p + 4);
    h = S32(p + 8);
    bpp = U16(p + 14);
    comp = U32(p + 16);
    clrUsed = U32(p + 32);
  }
  bool topDown = h < 0;
  if (topDown) h = -h;
  if (icon) {
    if (h % 2) Bad(kind, "odd icon height");
    h /= 2;
  }
  CheckDimensions(kind, w, h);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    Bad(kind, "unsupported bit count " + IntToStr(bpp));
  // Run-length compression (1: 8 bits, 2: 4 bits a pixel) is read in bitmap files only.
  bool rle = !icon && (comp == 1 || comp == 2);
  if (comp != 0 && comp != 3 && comp != 6 && !rle) Bad(kind, "unsupported compression " + IntToStr(comp));
  if ((comp == 3 || comp == 6) && bpp != 16 && bpp != 32) Bad(kind, "bit fields need 16 or 32 bits");
  if (rle && bpp != (comp == 1 ? 8u : 4u))
    Bad(kind, "compression " + IntToStr(comp) + " needs " + (comp == 1 ? "8" : "4") + " bits a pixel");
  if (rle && topDown) Bad(kind, "a top-down bitmap cannot be compressed");

  size_t off = hsize;
  uint32_t rm = 0, gm = 0, bm = 0, am = 0;
  if (comp == 3 || comp == 6) {
    if (hsize >= 52) {
      rm = U32(p + 40), gm = U32(p + 44), bm = U32(p + 48);
      if (hsize >= 56) am = U32(p + 52);
    } else {
      size_t k = comp == 6 ? 16 : 12;
      if (off + k > n) Bad(kind, "colour masks missing");
      rm = U32(p + off), gm = U32(p + off + 4), bm = U32(p + off + 8);
      if (comp == 6) am = U32(p + off + 12);
      off += k;
    }
  } else if (bpp == 16) {
    rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
  }
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint32_t count = clrUsed ? clrUsed : (1u << bpp);
    if (count > (1u << bpp)) count = 1u << bpp;
    size_t entry = core ? 3 : 4;
    if (off + (size_t)count * entry > n) Bad(kind, "palette larger than the data");
    palette.resize(1u << bpp, Pack(0, 0, 0, 255));
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = p + off + i * entry;
      palette[i] = Pack(e[2], e[1], e[0], 255);
    }
    off += (size_t)count * entry;
  }
  if (!bits) {
    bits = p + off;
    bitsAvail = n - off;
  }
  DibResult r;
  r.img.Width = (int)w;
  r.img.Height = (int)h;
  if (rle) {
    if (sizeOnly) r.needsBody = true;
    else DecodeRle(kind, bpp, bits, bitsAvail, palette, r.img);
    return r;
  }
  uint64_t stride = ((uint64_t)w * bpp + 31) / 32 * 4;
  uint64_t need = stride * (uint64_t)h;
  if (need > bitsAvail) Bad(kind, "pixel data shorter than its size says");
  if (sizeOnly) {
    // The one check that depends on the pixels: an icon's mask may be missing only when its
    // 32-bit pixels carry alpha.
    uint64_t mstride = ((uint64_t)w + 31) / 32 * 4;
    if (icon && mstride * (uint64_t)h > bitsAvail - need && !(bpp == 32 && AnyAlpha32(bits, stride, w, h, comp, am)))
      Bad(kind, "transparency mask missing");
    return r;
  }

  r.img.Pixels.resize((size_t)(w * h));
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = bits + stride * (uint64_t)y;
    int64_t dy = topDown ? y : h - 1 - y;
    uint32_t* out = r.img.Pixels.data() + dy * w;
    for (int64_t x = 0; x < w; ++x) {
      uint32_t px;
      switch (bpp) {
        case 1: px = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: px = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: px = palette[row[x]]; break;
        case 16: {
          uint32_t v = U16(row + x * 2);
          uint32_t a = am ? MaskChannel(v, am) : 255;
          if (am && a) r.anyAlpha = true;
          px = Pack(MaskChannel(v, rm), MaskChannel(v, gm), MaskChannel(v, bm), a);
          break;
        }
        case 24: px = Pack(row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255); break;
        default: {
          uint32_t v = U32(row + x * 4);
          if (comp == 0) {
            uint32_t a = v >> 24;
            if (a) r.anyAlpha = true;
            px = Pack((v >> 16) & 255, (v >> 8) & 255, v & 255, a);
          } else {
            uint32_t a = am ? MaskChannel(v, am) : 255;
            if (am && a) r.anyAlpha = true;
            px = Pack(MaskChannel(v, rm), MaskChannel(v, gm), MaskChannel(v, bm), a);
          }
        }
      }
      out[x] = px;
    }
  }
  // 32-bit pixels without any alpha are opaque.
  if (bpp == 32 && !r.anyAlpha)
    for (auto& px : r.img.Pixels) px |= 0xFF000000u;
  if (icon) {
    // The AND mask: 1 bit per pixel, set = transparent.  Used unless 32-bit alpha exists.
    uint64_t mstride = ((uint64_t)w + 31) / 32 * 4;
    const uint8_t* mask = bits + need;
    uint64_t mavail = bitsAvail - need;
    bool useMask = !(bpp == 32 && r.anyAlpha);
    if (useMask) {
      if (mstride * (uint64_t)h > mavail) Bad(kind, "transparency mask missing");
      for (int64_t y = 0; y < h; ++y) {
        const uint8_t* row = mask + mstride * (uint64_t)y;
        int64_t dy = topDown ? y : h - 1 - y;
        uint32_t* out = r.img.Pixels.data() + dy * w;
        for (int64_t x = 0; x < w; ++x) {
          bool transparent = (row[x >> 3] >> (7 - (x & 7))) & 1;
          out[x] = transparent ? (out[x] & 0x00FFFFFFu) : (out[x] | 0xFF000000u);
        }
      }
    }
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// JPEG through the system library
struct JpegErr {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
  int code;
};
void JpegErrorExit(j_common_ptr cinfo) {
  JpegErr* e = reinterpret_cast<JpegErr*>(cinfo->err);
  e->code = e->mgr.msg_code;
  (*cinfo->err->format_message)(cinfo, e->text);
  longjmp(e->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

struct JpegSrc {
  jpeg_source_mgr mgr;
  const JOCTET* data;
  size_t size;
};
void SrcInit(j_decompress_ptr) {}
boolean SrcFill(j_decompress_ptr cinfo) {
  // The data ends before the image does: a truncated file is an error, not a grey image.
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}
void SrcSkip(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if ((size_t)n > src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->next_input_byte += n;
  src->bytes_in_buffer -= (size_t)n;
}
void SrcTerm(j_decompress_ptr) {}

// ---------------------------------------------------------------------------------------
// PNG-compressed icon images through the system library
struct PngJob {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  int64_t dirW, dirH;  // the size the icon's directory gives
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  uint32_t w = 0, h = 0;
  char why[256] = "";
};
void PngRead(png_structp png, png_bytep out, size_t n) {
  PngJob* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (n > job->size - job->pos) png_error(png, "the data ends inside the image");
  std::memcpy(out, job->data + job->pos, n);
  job->pos += n;
}
void PngError(png_structp png, png_const_charp msg) {
  PngJob* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->why, sizeof job->why, "PNG error: %s", msg ? msg : "");
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Decodes job.data to 8-bit RGBA rows in job.rgba; false with job.why on any fault.  All
// state lives in the job (outside this frame), so that libpng's long jump loses nothing.
bool PngRun(PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
  if (!png) {
    std::snprintf(job.why, sizeof job.why, "PNG reader cannot start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(job.why, sizeof job.why, "PNG reader cannot start");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &job, PngRead);
  png_set_user_limits(png, VclMaxPictureDimension, VclMaxPictureDimension);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  job.w = png_get_image_width(png, info);
  job.h = png_get_image_height(png, info);
  // The directory gives at most 256 x 256, so a matching image is within every limit.
  if (job.w != job.dirW || job.h != job.dirH) {
    std::snprintf(job.why, sizeof job.why, "PNG size %u x %u differs from the directory's %lld x %lld", job.w, job.h,
                  (long long)job.dirW, (long long)job.dirH);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Every colour type and depth becomes 8-bit red, green, blue, alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)job.w * 4) png_error(png, "unexpected row layout");
  job.rgba.resize((size_t)job.w * job.h * 4);
  job.rows.resize(job.h);
  for (uint32_t y = 0; y < job.h; ++y) job.rows[y] = job.rgba.data() + (size_t)y * job.w * 4;
  png_read_image(png, job.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A PNG-compressed icon image of the directory's size dirW x dirH.
TPixelImage DecodePngIcon(const uint8_t* d, size_t n, int64_t dirW, int64_t dirH) {
  PngJob job{d, n, 0, dirW, dirH};
  if (!PngRun(job)) Bad("Icon", job.why);
  TPixelImage img;
  img.Width = (int)job.w;
  img.Height = (int)job.h;
  img.Pixels.resize((size_t)job.w * job.h);
  for (size_t i = 0; i < img.Pixels.size(); ++i) {
    const uint8_t* p = job.rgba.data() + i * 4;
    img.Pixels[i] = Pack(p[0], p[1], p[2], p[3]);
  }
  return img;
}

std::atomic<VclTraceSink> g_traceSink{nullptr};

void Trace(int level, const String& line) {
  if (VclTraceSink sink = g_traceSink.load(std::memory_order_acquire)) sink(level, line.c_str());
}

}  // namespace

void VclSetTraceSink(VclTraceSink sink) { g_traceSink.store(sink, std::memory_order_release); }

namespace {
DibResult Bmp(const uint8_t* d, size_t n, bool sizeOnly) {
  if (!d || n < 14 + 12) Bad("Bitmap", "file too short");
  if (d[0] != 'B' || d[1] != 'M') Bad("Bitmap", "no BM signature");
  uint32_t offBits = U32(d + 10);
  if (offBits < 14 || offBits > n) Bad("Bitmap", "pixel offset outside the data");
  return DecodeDib("Bitmap", d + 14, n - 14, d + offBits, n - offBits, false, sizeOnly);
}

bool IsPng(const uint8_t* p, size_t n) { return n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0; }

// The images of an icon (with sizeOnly: their sizes, no pixels); false, before any trace
// line, when sizeOnly cannot tell (a PNG-compressed image).
bool Ico(const uint8_t* d, size_t n, bool sizeOnly, bool trace, std::vector<TPixelImage>& out) {
  if (!d || n < 6) Bad("Icon", "file too short");
  uint16_t reserved = U16(d), type = U16(d + 2), count = U16(d + 4);
  if (reserved != 0 || (type != 1 && type != 2)) Bad("Icon", "no icon header");
  if (count == 0) Bad("Icon", "no images");
  if (6 + (size_t)count * 16 > n) Bad("Icon", "directory larger than the data");
  if (sizeOnly)
    for (unsigned i = 0; i < count; ++i) {
      const uint8_t* e = d + 6 + i * 16;
      uint32_t bytes = U32(e + 8), off = U32(e + 12);
      if (off <= n && bytes <= n - off && IsPng(d + off, bytes)) return false;
    }
  // Each image is read on its own: one that cannot be read is left out with a trace line,
  // and the icon is refused only when none can be read.
  out.clear();
  String first, firstWhy;
  const String prefix = "Icon image is not valid: ";
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = d + 6 + i * 16;
    uint32_t bytes = U32(e + 8), off = U32(e + 12);
    try {
      if (bytes == 0) Bad("Icon", "the image has zero size");
      if (off > n || bytes > n - off) Bad("Icon", "the image lies outside the data");
      const uint8_t* img = d + off;
      if (IsPng(img, bytes))
        out.push_back(DecodePngIcon(img, bytes, e[0] ? e[0] : 256, e[1] ? e[1] : 256));
      else
        out.push_back(std::move(DecodeDib("Icon", img, bytes, nullptr, 0, true, sizeOnly).img));
    } catch (const EInvalidGraphic& x) {
      String why = x.Message.compare(0, prefix.size(), prefix) == 0 ? x.Message.substr(prefix.size()) : x.Message;
      if (trace) Trace(1, "Icon image " + IntToStr(i) + " of " + IntToStr(count) + " left out: " + why + "\n");
      if (first.empty()) first = x.Message, firstWhy = why;
    }
  }
  if (out.empty()) {
    if (count == 1) throw EInvalidGraphic(first);
    Bad("Icon", "none of its " + IntToStr(count) + " images can be read (image 0: " + firstWhy + ")");
  }
  return true;
}
}  // namespace

TPixelImage VclDecodeBmp(const uint8_t* d, size_t n) { return std::move(Bmp(d, n, false).img); }

bool VclBmpSize(const uint8_t* d, size_t n, int& width, int& height) {
  DibResult r = Bmp(d, n, true);
  if (r.needsBody) return false;
  width = r.img.Width;
  height = r.img.Height;
  return true;
}

std::vector<TPixelImage> VclDecodeIco(const uint8_t* d, size_t n, bool trace) {
  std::vector<TPixelImage> out;
  Ico(d, n, false, trace, out);
  return out;
}

bool VclIcoSizes(const uint8_t* d, size_t n, std::vector<TPixelImage>& sizes) { return Ico(d, n, true, true, sizes); }

namespace {
TPixelImage DecodeJpeg(const uint8_t* d, size_t n, bool headerOnly, int* width, int* height) {
  if (!d || n < 4 || d[0] != 0xFF || d[1] != 0xD8) throw EInvalidGraphic("JPEG image is not valid: no start marker");
  TPixelImage img;
  std::vector<JSAMPLE> row;
  jpeg_decompress_struct cinfo;
  JpegErr err;
  JpegSrc src;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegQuiet;
  err.code = 0;
  err.text[0] = 0;
  // Changed after setjmp and read after longjmp: volatile.
  volatile bool created = false;
  volatile bool tooLarge = false;
  volatile int64_t tw = 0, th = 0;
  if (setjmp(err.jump)) {
    if (created) jpeg_destroy_decompress(&cinfo);
    if (tooLarge) throw EInvalidGraphic("JPEG image is not valid: size " + IntToStr((int64_t)tw) + " x " + IntToStr((int64_t)th) + " is too large");
    throw EInvalidGraphic(Format("JPEG error #%d: %s", err.code, err.text));
  }
  jpeg_create_decompress(&cinfo);
  created = true;
  src.mgr.init_source = SrcInit;
  src.mgr.fill_input_buffer = SrcFill;
  src.mgr.skip_input_data = SrcSkip;
  src.mgr.resync_to_restart = jpeg_resync_to_restart;
  src.mgr.term_source = SrcTerm;
  src.mgr.next_input_byte = d;
  src.mgr.bytes_in_buffer = n;
  cinfo.src = &src.mgr;
  jpeg_read_header(&cinfo, TRUE);
  tw = cinfo.image_width;
  th = cinfo.image_height;
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > (unsigned)VclMaxPictureDimension ||
      cinfo.image_height > (unsigned)VclMaxPictureDimension ||
      (int64_t)cinfo.image_width * cinfo.image_height > VclMaxPicturePixels) {
    tooLarge = true;
    longjmp(err.jump, 1);
  }
  if (headerOnly) {
    *width = (int)cinfo.image_width;
    *height = (int)cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return img;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  // Colour pictures are written straight into the pixels, in their byte order (red, green,
  // blue, alpha 255); grey and CMYK ones go through a row.
  const bool direct = !cmyk && !gray;
  cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  int comps = cinfo.output_components;
  img.Width = (int)cinfo.output_width;
  img.Height = (int)cinfo.output_height;
  img.Pixels.resize((size_t)img.Width * (size_t)img.Height);
  static_assert(sizeof(uint32_t) == 4 && sizeof(JSAMPLE) == 1);
  while (direct && cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
    for (JDIMENSION k = 0; k < count; ++k)
      rows[k] = reinterpret_cast<JSAMPROW>(img.Pixels.data() + (size_t)(first + k) * (size_t)img.Width);
    jpeg_read_scanlines(&cinfo, rows, count);
  }
  if (!direct) row.resize((size_t)img.Width * (size_t)comps);
  while (!direct && cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rp = row.data();
    int y = (int)cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &rp, 1);
    uint32_t* out = img.Pixels.data() + (size_t)y * (size_t)img.Width;
    for (int x = 0; x < img.Width; ++x) {
      const JSAMPLE* s = row.data() + (size_t)x * comps;
      if (comps == 1) out[x] = Pack(s[0], s[0], s[0], 255);
      else if (comps == 4) {
        // Adobe CMYK is stored inverted.
        uint32_t k = s[3];
        out[x] = Pack(s[0] * k / 255, s[1] * k / 255, s[2] * k / 255, 255);
      } else out[x] = Pack(s[0], s[1], s[2], 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return img;
}
}  // namespace

TPixelImage VclDecodeJpeg(const uint8_t* d, size_t n) { return DecodeJpeg(d, n, false, nullptr, nullptr); }

void VclJpegSizeFromLibrary(const uint8_t* d, size_t n, int& width, int& height) {
  int w = 0, h = 0;
  DecodeJpeg(d, n, true, &w, &h);
  width = w;
  height = h;
}

// The segments before the first scan, walked without the library: only the plain layout
// (application and comment segments, quantisation and Huffman tables, restart interval, one
// baseline, extended or progressive 8-bit frame, then the scan header) in which the library
// finds nothing to refuse either; each table is checked as the library checks it.
bool VclJpegSizeFromMarkers(const uint8_t* d, size_t n, int& width, int& height) {
  if (!d || n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  int w = 0, h = 0, comps = 0;
  uint8_t ids[4] = {};
  size_t i = 2;
  for (int segments = 0; segments < 64; ++segments) {
    if (n - i < 4 || d[i] != 0xFF) return false;
    const uint8_t m = d[i + 1];
    const size_t len = (size_t(d[i + 2]) << 8) | d[i + 3];
    if (len < 2 || len > n - i - 2) return false;
    const uint8_t* s = d + i + 4;
    const size_t sl = len - 2;
    if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
      // application data and comments: skipped
    } else if (m == 0xDB) {  // quantisation tables: 64 values of 8 or 16 bits each
      for (size_t k = 0; k < sl;) {
        const unsigned prec = s[k] >> 4, id = s[k] & 15;
        const size_t size = 1 + (prec ? 128 : 64);
        if (prec > 1 || id >= 4 || size > sl - k) return false;
        k += size;
      }
    } else if (m == 0xC4) {  // Huffman tables: class and id, 16 counts, the values
      for (size_t k = 0; k < sl;) {
        const unsigned cls = s[k] >> 4, id = s[k] & 15;
        if (cls > 1 || id >= 4 || sl - k < 17) return false;
        size_t count = 0;
        for (int b = 1; b <= 16; ++b) count += s[k + b];
        if (count > 256 || count > sl - k - 17) return false;
        k += 17 + count;
      }
    } else if (m == 0xDD) {  // restart interval
      if (len != 4) return false;
    } else if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
      if (comps || sl < 6) return false;
      const unsigned precision = s[0];
      h = (s[1] << 8) | s[2];
      w = (s[3] << 8) | s[4];
      comps = s[5];
      if (precision != 8 || (comps != 1 && comps != 3 && comps != 4) || sl != 6 + 3 * (size_t)comps) return false;
      if (w <= 0 || h <= 0 || w > VclMaxPictureDimension || h > VclMaxPictureDimension ||
          (int64_t)w * h > VclMaxPicturePixels)
        return false;
      for (int c = 0; c < comps; ++c) {
        const uint8_t* e = s + 6 + 3 * c;
        const unsigned hs = e[1] >> 4, vs = e[1] & 15;
        if (hs < 1 || hs > 4 || vs < 1 || vs > 4 || e[2] >= 4) return false;
        for (int k = 0; k < c; ++k)
          if (ids[k] == e[0]) return false;
        ids[c] = e[0];
      }
    } else if (m == 0xDA) {  // the first scan: its header ends the walk
      if (!comps || sl < 1) return false;
      const size_t k = s[0];
      if (k < 1 || k > (size_t)comps || sl != 4 + 2 * k) return false;
      // The components in frame order (the library refuses some other orders).
      for (int c = 0, next = 0; c < (int)k; ++c, ++next) {
        while (next < comps && ids[next] != s[1 + 2 * c]) ++next;
        if (next == comps) return false;
      }
      width = w;
      height = h;
      return true;
    } else {
      return false;  // anything else is left to the library
    }
    i += 2 + len;
  }
  return false;
}

void VclJpegSize(const uint8_t* d, size_t n, int& width, int& height) {
  if (!VclJpegSizeFromMarkers(d, n, width, height)) VclJpegSizeFromLibrary(d, n, width, height);
}

std::vector<uint8_t> VclEncodeBmp32(const TPixelImage& img) {
  uint32_t w = (uint32_t)std::max(img.Width, 0), h = (uint32_t)std::max(img.Height, 0);
  uint32_t dataSize = w * h * 4;
  std::vector<uint8_t> out(14 + 40 + dataSize, 0);
  auto put16 = [&](size_t o, uint16_t v) { out[o] = uint8_t(v); out[o + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t o, uint32_t v) { for (int i = 0; i < 4; ++i) out[o + i] = uint8_t(v >> (8 * i)); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, (uint32_t)out.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, (uint32_t)(-(int32_t)h));  // top-down
  put16(26, 1);
  put16(28, 32);
  put32(34, dataSize);
  for (uint32_t i = 0; i < w * h; ++i) {
    uint32_t px = img.Pixels[i];
    out[54 + i * 4 + 0] = uint8_t(px >> 16);
    out[54 + i * 4 + 1] = uint8_t(px >> 8);
    out[54 + i * 4 + 2] = uint8_t(px);
    out[54 + i * 4 + 3] = uint8_t(px >> 24);
  }
  return out;
}
