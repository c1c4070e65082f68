// Picture decoders on good and on broken or lying data; pictures, bitmaps, icons.
#include <unistd.h>

#include <functional>
#include <string>

#include "fixture.h"
#include "pictures.h"

namespace {

std::string TempPath(const std::string& name) {
  return "/tmp/vcl_test_" + std::to_string(getpid()) + "_" + name;
}

std::vector<uint8_t> Patched(std::vector<uint8_t> v, size_t off, uint32_t value) {
  pictures::Put32(v, off, value);
  return v;
}
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

TEST(Decoders, GoodFilesDecodeToTheRightPixels) {
  TPixelImage bmp = VclDecodeBmp(pictures::Bmp8(5, 3).data(), pictures::Bmp8(5, 3).size());
  ASSERT_EQ(bmp.Width, 5);
  ASSERT_EQ(bmp.Height, 3);
  EXPECT_EQ(bmp.Pixels[0], 0xFF0000FFu);          // (0,0) index 0 = red
  EXPECT_EQ(bmp.Pixels[1 * 5 + 2], 0xFFFFFFFFu);  // (2,1) index 3 = white

  std::vector<uint8_t> ico = pictures::Ico();
  std::vector<TPixelImage> icons = VclDecodeIco(ico.data(), ico.size());
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].Width, 16);
  EXPECT_EQ(icons[0].Pixels[0] >> 24, 0u);                      // top row masked out
  EXPECT_EQ(icons[0].Pixels[16 * 5 + 1], 0xFF0000FFu);          // left half red
  EXPECT_EQ(icons[0].Pixels[16 * 5 + 12], 0xFF000000u);         // right half black
  EXPECT_EQ(icons[1].Pixels[31 * 32] >> 24, 255u);              // 32-bit alpha used
  EXPECT_EQ(icons[1].Pixels[0] >> 24, 0u);

  // A 256-pixel PNG-compressed image beside a bitmap one; the directory gives 256 as 0.
  std::vector<uint8_t> pngIco = pictures::IcoWithPng(256);
  icons = VclDecodeIco(pngIco.data(), pngIco.size());
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].Pixels[16 * 5 + 1], 0xFF0000FFu);
  ASSERT_EQ(icons[1].Width, 256);
  ASSERT_EQ(icons[1].Height, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(icons[1].Pixels[(size_t)(y * 256 + x)], pictures::PngPixel(x, y)) << x << ", " << y;

  std::vector<uint8_t> jpg = pictures::Jpeg(40, 30);
  TPixelImage j = VclDecodeJpeg(jpg.data(), jpg.size());
  EXPECT_EQ(j.Width, 40);
  EXPECT_EQ(j.Height, 30);
  EXPECT_GT(j.Pixels[39] & 0xFF, 200u);  // red grows to the right
}

// Run-length-compressed bitmaps: runs, literal pixels with and without padding, moves, row
// and picture ends.  Rows are given from the top, one palette index (hex digit) a pixel;
// pixels that no code writes are the first palette colour.
TEST(Decoders, RunLengthBitmapsDecodeEveryCode) {
  struct Case {
    const char* name;
    int bpp, w, h;
    std::vector<uint8_t> codes;
    std::vector<const char*> rows;
  };
  const Case cases[] = {
      {"8 bits", 8, 6, 4,
       {3, 5, 0, 3, 1, 2, 3, 0, 0, 0,           // run, odd literal with padding, row end
        2, 7, 0, 2, 2, 1, 2, 9, 0, 0,           // run, move right 2 and up 1, run, row end
        0, 4, 0xa, 0xb, 0xc, 0xd, 0, 1},        // even literal, picture end
       {"abcd00", "000099", "770000", "555123"}},
      {"4 bits", 4, 7, 3,
       {5, 0x3c, 2, 0xe1, 0, 0,                 // runs alternate the two halves
        0, 5, 0x12, 0x34, 0x50, 0, 0, 0,        // odd literal: 3 bytes and padding
        0, 2, 3, 0, 1, 0xf0, 0, 3, 0xab, 0xc0,  // move, run, literal of 2 bytes
        0, 1},
       {"000fabc", "1234500", "3c3c3e1"}},
      {"no end code after the last row", 8, 2, 1, {2, 4, 0, 0}, {"44"}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = pictures::BmpRle(c.bpp, c.w, c.h, c.codes);
    TPixelImage img = VclDecodeBmp(file.data(), file.size());
    ASSERT_EQ(img.Width, c.w) << c.name;
    ASSERT_EQ(img.Height, c.h) << c.name;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        unsigned index = (unsigned)std::stoi(std::string(1, c.rows[(size_t)y][x]), nullptr, 16);
        EXPECT_EQ(img.Pixels[(size_t)(y * c.w + x)], pictures::RlePalette(index)) << c.name << " at " << x << ", " << y;
      }
  }
}

// Every PNG colour type and depth becomes the same 8-bit red, green, blue and alpha.
TEST(Decoders, PngIconImagesOfEveryColourType) {
  struct Case {
    const char* name;
    int type, depth;
    bool interlaced;
  };
  const Case cases[] = {
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},    {"rgba 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
      {"rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, {"rgb", PNG_COLOR_TYPE_RGB, 8, false},
      {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false}, {"palette of 4 bits", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false},         {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false},
      {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = pictures::IcoOf({{4, 4, 32, pictures::Png(4, 4, c.type, c.depth, c.interlaced)}});
    std::vector<TPixelImage> icons = VclDecodeIco(file.data(), file.size());
    ASSERT_EQ(icons.size(), 1u) << c.name;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        uint32_t want = pictures::PngPixel(x, y), red = want & 0xFF;
        if (!(c.type & PNG_COLOR_MASK_ALPHA) && c.type != PNG_COLOR_TYPE_PALETTE) want |= 0xFF000000u;
        if (!(c.type & PNG_COLOR_MASK_COLOR)) want = (want & 0xFF000000u) | red << 16 | red << 8 | red;
        EXPECT_EQ(icons[0].Pixels[(size_t)(y * 4 + x)], want) << c.name << " at " << x << ", " << y;
      }
  }
}

// An icon image that cannot be read is left out with a level-1 trace line; the others stay.
std::vector<std::pair<int, std::string>> g_trace;
void Collect(int level, const char* line) { g_trace.emplace_back(level, line); }

TEST(Decoders, UnreadableIconImagesAreLeftOutWithATraceLine) {
  std::vector<uint8_t> dib = pictures::IconDib(16, 4), png = pictures::Png(32, 32), badCrc = png;
  badCrc[40] ^= 1;  // inside the first data chunk
  const struct {
    const char* name;
    std::vector<pictures::IconEntry> entries;
    size_t kept;
    const char* line;  // the start of the trace line
  } cases[] = {
      {"png of another size", {{16, 16, 4, dib}, {32, 32, 32, pictures::Png(48, 48)}, {32, 32, 32, png}}, 2,
       "Icon image 1 of 3 left out: PNG size 48 x 48 differs from the directory's 32 x 32\n"},
      {"png with a broken checksum", {{16, 16, 4, dib}, {32, 32, 32, badCrc}}, 1, "Icon image 1 of 2 left out: PNG error: "},
      {"png cut short", {{16, 16, 4, dib}, {32, 32, 32, Cut(png, png.size() / 2)}}, 1, "Icon image 1 of 2 left out: PNG error: "},
      {"bitmap image broken", {{16, 16, 4, Cut(dib, 200)}, {32, 32, 32, png}}, 1, "Icon image 0 of 2 left out: pixel data shorter"},
  };
  VclSetTraceSink(Collect);
  for (const auto& c : cases) {
    g_trace.clear();
    std::vector<uint8_t> file = pictures::IcoOf(c.entries);
    EXPECT_EQ(VclDecodeIco(file.data(), file.size()).size(), c.kept) << c.name;
    ASSERT_EQ(g_trace.size(), 1u) << c.name;
    EXPECT_EQ(g_trace[0].first, 1) << c.name;
    EXPECT_EQ(g_trace[0].second.rfind(c.line, 0), 0u) << c.name << ": " << g_trace[0].second;
  }
  VclSetTraceSink(nullptr);
}

struct BrokenCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  std::function<TPixelImage(const std::vector<uint8_t>&)> decode;
  const char* error;  // part of the message
};

TPixelImage DecBmp(const std::vector<uint8_t>& d) { return VclDecodeBmp(d.data(), d.size()); }
TPixelImage DecJpg(const std::vector<uint8_t>& d) { return VclDecodeJpeg(d.data(), d.size()); }
// The header alone, as a picture decoded on demand reads it when loaded.
TPixelImage SizeJpg(const std::vector<uint8_t>& d) {
  int w = 0, h = 0;
  VclJpegSize(d.data(), d.size(), w, h);
  return TPixelImage();
}
TPixelImage DecIco(const std::vector<uint8_t>& d) { return VclDecodeIco(d.data(), d.size()).at(0); }

// The JPEG frame header's height and width (big-endian) set to h, w.
std::vector<uint8_t> JpegSized(uint16_t h, uint16_t w) {
  std::vector<uint8_t> v = pictures::Jpeg(16, 16);
  for (size_t i = 2; i + 8 < v.size(); ++i)
    if (v[i] == 0xFF && v[i + 1] == 0xC0) {
      v[i + 5] = uint8_t(h >> 8), v[i + 6] = uint8_t(h);
      v[i + 7] = uint8_t(w >> 8), v[i + 8] = uint8_t(w);
      break;
    }
  return v;
}

TEST(Decoders, BrokenAndLyingFilesGiveClearErrors) {
  auto bmp = [] { return pictures::Bmp8(8, 8); };
  auto ico = [] { return pictures::IcoOf({{16, 16, 4, pictures::IconDib(16, 4)}}); };
  auto jpg = [] { return pictures::Jpeg(32, 32); };
  const BrokenCase cases[] = {
      {"bmp empty", [] { return std::vector<uint8_t>(); }, DecBmp, "too short"},
      {"bmp no signature", [&] { auto v = bmp(); v[0] = 'X'; return v; }, DecBmp, "signature"},
      {"bmp truncated pixels", [&] { return Cut(bmp(), bmp().size() - 10); }, DecBmp, "shorter"},
      {"bmp offset past end", [&] { return Patched(bmp(), 10, 1u << 30); }, DecBmp, "outside"},
      {"bmp zero width", [&] { return Patched(bmp(), 18, 0); }, DecBmp, "zero"},
      {"bmp huge size", [&] { return Patched(Patched(bmp(), 18, 100000), 22, 100000); }, DecBmp, "too large"},
      {"bmp bigger than data", [&] { return Patched(bmp(), 18, 4000); }, DecBmp, "shorter"},
      {"bmp palette count lies", [&] { return Patched(bmp(), 46, 200); }, DecBmp, "palette"},
      {"bmp bad bit count", [&] { auto v = bmp(); pictures::Put16(v, 28, 7); return v; }, DecBmp, "bit count"},
      {"rle run past the right edge", [] { return pictures::BmpRle(8, 4, 2, {5, 1, 0, 1}); }, DecBmp, "leaves"},
      {"rle literal past the right edge", [] { return pictures::BmpRle(4, 4, 2, {0, 3, 0x12, 0x30, 0, 3, 0x12, 0x30, 0, 1}); }, DecBmp, "leaves"},
      {"rle run above the top", [] { return pictures::BmpRle(4, 2, 1, {2, 0x11, 0, 0, 2, 0x11, 0, 1}); }, DecBmp, "leaves"},
      {"rle row end above the top", [] { return pictures::BmpRle(8, 2, 1, {0, 0, 0, 0, 0, 1}); }, DecBmp, "leaves"},
      {"rle move past the right edge", [] { return pictures::BmpRle(8, 4, 2, {1, 1, 0, 2, 4, 0, 0, 1}); }, DecBmp, "leaves"},
      {"rle move above the top", [] { return pictures::BmpRle(8, 4, 2, {0, 2, 0, 2, 0, 1}); }, DecBmp, "leaves"},
      {"rle data ends inside a literal", [] { return pictures::BmpRle(8, 8, 1, {0, 6, 1, 2}); }, DecBmp, "ends"},
      {"rle data ends inside a move", [] { return pictures::BmpRle(8, 8, 2, {0, 2, 1}); }, DecBmp, "ends"},
      {"rle data ends before the last row", [] { return pictures::BmpRle(8, 2, 2, {2, 1, 0, 0}); }, DecBmp, "ends"},
      {"rle top-down", [] { return pictures::BmpRle(8, 2, -2, {0, 1}); }, DecBmp, "top-down"},
      {"rle bit count differs", [] { return Patched(pictures::BmpRle(4, 2, 2, {0, 1}), 30, 1); }, DecBmp, "8 bits"},
      {"ico no images", [&] { auto v = ico(); pictures::Put16(v, 4, 0); return v; }, DecIco, "no images"},
      {"ico directory lies", [&] { auto v = ico(); pictures::Put16(v, 4, 1000); return v; }, DecIco, "directory"},
      {"ico entry past end", [&] { return Patched(ico(), 6 + 8, 1u << 20); }, DecIco, "outside"},
      {"ico zero-size entry", [&] { return Patched(ico(), 6 + 8, 0); }, DecIco, "zero size"},
      {"ico truncated", [&] { return Cut(ico(), ico().size() - 100); }, DecIco, "outside"},
      {"ico huge image", [&] { return Patched(ico(), 22 + 4, 70000); }, DecIco, "too large"},
      {"ico png of another size", [] { return pictures::IcoOf({{32, 32, 32, pictures::Png(16, 16)}}); }, DecIco, "differs from the directory's 32 x 32"},
      {"ico png truncated", [] { return pictures::IcoOf({{16, 16, 32, Cut(pictures::Png(16, 16), 60)}}); }, DecIco, "PNG error"},
      {"ico no readable image",
       [] { return pictures::IcoOf({{16, 16, 4, Cut(pictures::IconDib(16, 4), 50)}, {32, 32, 32, pictures::Png(16, 16)}}); },
       DecIco, "none of its 2 images can be read (image 0: "},
      {"jpeg no marker", [] { return std::vector<uint8_t>{1, 2, 3, 4, 5}; }, DecJpg, "start marker"},
      {"jpeg truncated", [&] { return Cut(jpg(), jpg().size() / 2); }, DecJpg, "JPEG error"},
      {"jpeg header only", [&] { return Cut(jpg(), 20); }, DecJpg, "JPEG error"},
      {"jpeg huge size", [] { return JpegSized(60000, 60000); }, DecJpg, "too large"},
      {"jpeg zero size", [] { return JpegSized(0, 16); }, DecJpg, "JPEG"},
      {"jpeg header: no marker", [] { return std::vector<uint8_t>{1, 2, 3, 4, 5}; }, SizeJpg, "start marker"},
      {"jpeg header: cut", [&] { return Cut(jpg(), 20); }, SizeJpg, "JPEG error"},
      {"jpeg header: huge size", [] { return JpegSized(60000, 60000); }, SizeJpg, "too large"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data = c.make();
    try {
      c.decode(data);
      ADD_FAILURE() << c.name << ": no error";
    } catch (EInvalidGraphic& e) {
      EXPECT_NE(e.Message.find(c.error), std::string::npos) << c.name << ": " << e.Message;
    }
  }
}

class Pictures : public VclFixture {};

TEST_F(Pictures, LoadFromFileByExtensionKeepsContentOnFailure) {
  std::string jpg = TempPath("a.JPG"), ico = TempPath("b.ico"), gif = TempPath("c.gif"), bad = TempPath("d.bmp");
  pictures::WriteFile(jpg, pictures::Jpeg(40, 30));
  pictures::WriteFile(ico, pictures::Ico());
  pictures::WriteFile(gif, pictures::Jpeg(8, 8));
  pictures::WriteFile(bad, {'B', 'M', 0, 0});
  TImage* img = new TImage(nullptr);
  img->AutoSize = true;
  img->Picture->LoadFromFile(jpg);
  EXPECT_NE(dynamic_cast<TJPEGImage*>(img->Picture->Graphic()), nullptr);
  EXPECT_EQ(img->Width, 40);  // sized to its picture
  try {
    img->Picture->LoadFromFile(gif);
    ADD_FAILURE();
  } catch (EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Unknown picture file extension (.gif)");
  }
  try {
    img->Picture->LoadFromFile(bad);
    ADD_FAILURE();
  } catch (EInvalidGraphic& e) {
    EXPECT_NE(e.Message.find(bad), std::string::npos) << "the message names the file: " << e.Message;
  }
  EXPECT_THROW(img->Picture->LoadFromFile(TempPath("missing.bmp")), EFOpenError);
  // A FIFO, a device or a folder under a picture's name is refused at once, never read.
  std::string fifo = TempPath("fifo.bmp"), zero = TempPath("zero.jpg"), folder = TempPath("folder.ico");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const std::string& p : {fifo, zero, folder}) {
    try {
      img->Picture->LoadFromFile(p);
      ADD_FAILURE() << p;
    } catch (EFOpenError& e) {
      EXPECT_NE(e.Message.find(p), std::string::npos) << e.Message;
    }
  }
  unlink(fifo.c_str());
  unlink(zero.c_str());
  rmdir(folder.c_str());
  EXPECT_EQ(img->Picture->Width, 40);  // still the JPEG
  // Pixels of every kind through the bitmap.
  TColor c = img->Picture->Bitmap->Canvas->Pixels[39][0];
  EXPECT_GT(c & 0xFF, 200);
  img->Picture->LoadFromFile(ico);
  EXPECT_EQ(img->Picture->Icon->Width, 32);
  HICON h = img->Picture->Icon->Handle;
  TPixelImage small;
  ASSERT_TRUE(VclIconImage(h, 16, small));
  EXPECT_EQ(small.Width, 16);
  EXPECT_EQ(img->Picture->Bitmap->Canvas->Pixels[0][31], 0x00FF00);
  delete img;
  for (auto& p : {jpg, ico, gif, bad}) unlink(p.c_str());
}

TEST_F(Pictures, AssignLoadFromMemoryAndImageLists) {
  TPicture a, b;
  std::vector<uint8_t> bmp = pictures::Bmp8(4, 2);
  a.LoadFromMemory(bmp.data(), bmp.size());
  b.Assign(&a);
  EXPECT_EQ(b.Width, 4);
  b.Bitmap->Canvas->Pixels[0][0] = clBlue;
  EXPECT_EQ(a.Bitmap->Canvas->Pixels[0][0], clRed);  // a copy, not shared
  EXPECT_EQ(b.Bitmap->ScanLine(0)[0] & 0xFFFFFF, (uint32_t)clBlue);
  // Copies share their pixels only until one is written, whichever way round and however.
  TPicture c, d;
  c.Assign(&a);
  d.Assign(&a);
  const TColor before = c.Bitmap->Canvas->Pixels[3][1];
  a.Bitmap->ScanLine(1)[3] = 0xFF00FF00u;
  EXPECT_EQ(a.Bitmap->Canvas->Pixels[3][1], clLime);
  EXPECT_EQ(c.Bitmap->Canvas->Pixels[3][1], before);
  d.Bitmap->SetSize(5, 2);
  d.Bitmap->Canvas->Pixels[2][1] = clBlue;
  EXPECT_EQ(c.Bitmap->Canvas->Pixels[2][1], a.Bitmap->Canvas->Pixels[2][1]);
  EXPECT_EQ(c.Width, 4);
  EXPECT_THROW(a.LoadFromMemory("GIF89a", 6), EInvalidGraphic);

  TImageList list(nullptr);
  TBitmap strip(32, 16);
  strip.Canvas->Pixels[20][3] = clLime;
  EXPECT_EQ(list.Add(&strip, nullptr), 0);
  EXPECT_EQ(list.Count, 2);  // a strip of two images
  TBitmap target(40, 40);
  list.Draw(target.Canvas, 10, 10, 1);
  EXPECT_EQ(target.Canvas->Pixels[14][13], clLime);
}

// A picture loaded on demand has its size at once, its pixels only when first needed, and
// then exactly the pixels of one decoded at once; copies stay undecoded until used.
TEST_F(Pictures, JpegOnDemandDecodesWhenFirstNeeded) {
  std::vector<uint8_t> jpg = pictures::Jpeg(40, 30);
  TPicture eager, lazy;
  eager.LoadFromMemory(jpg.data(), jpg.size());
  lazy.LoadFromMemoryOnDemand(jpg.data(), jpg.size());
  auto* j = dynamic_cast<TJPEGImage*>(lazy.GetGraphic());
  ASSERT_NE(j, nullptr);
  EXPECT_FALSE(j->Decoded());
  EXPECT_EQ(lazy.Width, 40);
  EXPECT_EQ(lazy.Height, 30);
  TPicture copy;
  copy.Assign(&lazy);
  EXPECT_FALSE(dynamic_cast<TJPEGImage*>(copy.GetGraphic())->Decoded());
  EXPECT_FALSE(j->Decoded());
  const TPixelImage want = eager.Render();
  EXPECT_EQ(copy.Render().Pixels, want.Pixels);
  EXPECT_EQ(lazy.Render().Pixels, want.Pixels);
  EXPECT_TRUE(j->Decoded());
  EXPECT_EQ(lazy.Bitmap->Canvas->Pixels[5][5], eager.Bitmap->Canvas->Pixels[5][5]);
  std::vector<uint8_t> bmp = pictures::Bmp8(4, 2);  // other kinds load at once
  lazy.LoadFromMemoryOnDemand(bmp.data(), bmp.size());
  EXPECT_NE(dynamic_cast<TBitmap*>(lazy.GetGraphic()), nullptr);
  EXPECT_THROW(lazy.LoadFromMemoryOnDemand(jpg.data(), 20), EInvalidGraphic);
  EXPECT_EQ(lazy.Width, 4);  // a failed load keeps the picture
}

}  // namespace
