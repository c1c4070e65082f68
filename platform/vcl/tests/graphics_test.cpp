// Picture decoders on good and on broken or lying data; pictures, bitmaps, icons.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>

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

// An image list takes a picture not decoded yet as it is: the picture is decoded when the
// list's image is first needed, with the images one decoded at once gives; one that cannot
// be decoded gives blank images and leaves the others' indices as they were.
TEST_F(Pictures, ImageListDecodesPicturesWhenFirstNeeded) {
  std::vector<uint8_t> jpg = pictures::Jpeg(32, 16);
  TPicture eager, lazy;
  eager.LoadFromMemory(jpg.data(), jpg.size());
  lazy.LoadFromMemoryOnDemand(jpg.data(), jpg.size());
  TImageList want(nullptr), list(nullptr);
  ASSERT_EQ(want.AddGraphic(eager.GetGraphic()), 0);
  static const uint8_t junk[64] = {0xFF, 0xD8, 0xFF};
  TPicture bad;
  bad.LoadFromStaticMemoryOnDemand(junk, sizeof junk, gkJpeg, {{16, 16}}, nullptr);
  TBitmap after(16, 16);
  after.Canvas->Pixels[2][2] = clLime;
  EXPECT_EQ(list.AddGraphic(lazy.GetGraphic()), 0);
  EXPECT_EQ(list.AddGraphic(bad.GetGraphic()), 2);
  EXPECT_EQ(list.Add(&after, nullptr), 3);
  ASSERT_EQ(list.Count, 4);  // the strip's two images, the bad one, the bitmap
  EXPECT_FALSE(lazy.GetGraphic()->Decoded());
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(list.Image(i), nullptr);
    EXPECT_EQ(list.Image(i)->Pixels, want.Image(i)->Pixels) << i;
  }
  const TPixelImage* blank = list.Image(2);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Width, 16);
  EXPECT_EQ(blank->Pixels, std::vector<uint32_t>(16 * 16, 0u));
  TBitmap drawn(16, 16);
  ASSERT_TRUE(list.GetBitmap(3, &drawn));
  EXPECT_EQ(drawn.Canvas->Pixels[2][2], clLime);
  list.Delete(0);  // the rest keep what they show
  EXPECT_EQ(list.Image(0)->Pixels, want.Image(1)->Pixels);
  EXPECT_EQ(list.Count, 3);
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
  TPicture ahead, aheadCopy;  // decoded ahead on a thread: the same pixels, for every copy
  ahead.LoadFromStaticMemoryOnDemand(jpg.data(), jpg.size());
  ahead.DecodeAhead();
  aheadCopy.Assign(&ahead);
  EXPECT_FALSE(ahead.GetGraphic()->Decoded());
  EXPECT_EQ(aheadCopy.Render().Pixels, want.Pixels);
  EXPECT_EQ(ahead.Render().Pixels, want.Pixels);
  EXPECT_EQ(lazy.Bitmap->Canvas->Pixels[5][5], eager.Bitmap->Canvas->Pixels[5][5]);
  std::vector<uint8_t> bmp = pictures::Bmp8(4, 2);  // other kinds load at once
  lazy.LoadFromMemoryOnDemand(bmp.data(), bmp.size());
  EXPECT_NE(dynamic_cast<TBitmap*>(lazy.GetGraphic()), nullptr);
  EXPECT_THROW(lazy.LoadFromMemoryOnDemand(jpg.data(), 20), EInvalidGraphic);
  EXPECT_EQ(lazy.Width, 4);  // a failed load keeps the picture
}

// ---------------------------------------------------------------------------------------
// Pictures decoded on demand

// A 32-bit icon image whose pixels carry no alpha, without its mask: it cannot be read.
std::vector<uint8_t> NoAlphaNoMask() {
  std::vector<uint8_t> v = pictures::IconDib(32, 32);
  for (size_t i = 40 + 3; i < 40 + 32 * 32 * 4; i += 4) v[i] = 0;
  return Cut(v, 40 + 32 * 32 * 4);
}
bool Decoded(const TPicture& p) { return !p.GetGraphic() || p.GetGraphic()->Decoded(); }

// Bitmaps and icons loaded on demand have their sizes (and trace lines) at once and, when
// first needed, the pixels of a picture loaded at once.  Those only decoding can judge are
// loaded at once.
TEST_F(Pictures, BmpAndIcoOnDemandDecodeAsLoadedAtOnce) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool deferred;
  } cases[] = {
      {"bitmap", pictures::Bmp8(5, 3), true},
      {"icon of two images", pictures::Ico(), true},
      {"icon image with alpha and no mask",
       pictures::IcoOf({{32, 32, 32, Cut(pictures::IconDib(32, 32), 40 + 32 * 32 * 4)}}), true},
      {"icon with images left out",
       pictures::IcoOf({{16, 16, 4, Cut(pictures::IconDib(16, 4), 100)}, {32, 32, 32, NoAlphaNoMask()},
                        {16, 16, 4, pictures::IconDib(16, 4)}}),
       true},
      {"run-length bitmap", pictures::BmpRle(8, 2, 1, {2, 4, 0, 0}), false},
      {"icon with a PNG image", pictures::IcoWithPng(32), false},
  };
  VclSetTraceSink(Collect);
  for (const auto& c : cases) {
    TPicture eager, lazy, copied, copy;
    g_trace.clear();
    eager.LoadFromMemory(c.bytes.data(), c.bytes.size());
    const auto eagerTrace = g_trace;
    g_trace.clear();
    lazy.LoadFromStaticMemoryOnDemand(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(g_trace, eagerTrace) << c.name;
    {
      std::vector<uint8_t> gone = c.bytes;
      copied.LoadFromMemoryOnDemand(gone.data(), gone.size());
    }
    TGraphic *e = eager.GetGraphic(), *l = lazy.GetGraphic();
    EXPECT_EQ(typeid(*l), typeid(*e)) << c.name;
    EXPECT_EQ(Decoded(lazy), !c.deferred) << c.name;
    EXPECT_EQ(lazy.Width, eager.Width) << c.name;
    EXPECT_EQ(lazy.Height, eager.Height) << c.name;
    copy.Assign(&lazy);
    EXPECT_EQ(Decoded(copy), !c.deferred) << c.name;
    g_trace.clear();
    const TPixelImage want = eager.Render();
    for (TPicture* p : {&copy, &lazy, &copied}) {
      EXPECT_EQ(p->Render().Pixels, want.Pixels) << c.name;
      EXPECT_TRUE(Decoded(*p)) << c.name;
    }
    EXPECT_TRUE(g_trace.empty()) << c.name << ": decoding repeats no trace line";
    if (auto* icon = dynamic_cast<TIcon*>(e)) {
      const std::vector<TPixelImage>&a = icon->Images(), &b = static_cast<TIcon*>(l)->Images();
      ASSERT_EQ(a.size(), b.size()) << c.name;
      for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Pixels, b[i].Pixels) << c.name << " image " << i;
    }
  }
  VclSetTraceSink(nullptr);
}

// Whatever reads a bitmap or icon not decoded yet sees what it sees of one loaded at once.
TEST_F(Pictures, EveryReaderOfAnUndecodedPictureSeesItsPixels) {
  using Result = std::vector<uint32_t>;
  auto pixels = [](const TPixelImage& i) {
    Result r{(uint32_t)i.Width, (uint32_t)i.Height};
    r.insert(r.end(), i.Pixels.begin(), i.Pixels.end());
    return r;
  };
  auto saved = [](TGraphic* g) {
    std::string f = TempPath("saved");
    g->SaveToFile(f);
    std::vector<uint8_t> b = ReadFileBytes(f);
    unlink(f.c_str());
    return Result(b.begin(), b.end());
  };
  const struct {
    const char* name;
    std::function<Result(TBitmap*)> read;
  } bitmapReads[] = {
      {"scan line", [](TBitmap* b) { return Result{static_cast<const TBitmap*>(b)->ScanLine(1)[2]}; }},
      {"canvas", [](TBitmap* b) { return Result{(uint32_t)b->Canvas->Pixels[4][2]}; }},
      {"transparent colour", [](TBitmap* b) { return Result{(uint32_t)b->TransparentColor}; }},
      {"resized", [&](TBitmap* b) { b->SetSize(7, 2); return pixels(b->Image()); }},
      {"saved", [&](TBitmap* b) { return saved(b); }},
      {"drawn", [&](TBitmap* b) { TBitmap t(9, 9); t.Canvas->Draw(1, 2, b); return pixels(t.Image()); }},
      {"written beside a copy",
       [&](TBitmap* b) {
         TBitmap c;
         c.Assign(b);
         b->ScanLine(0)[0] = 0xFF123456u;
         Result r = pixels(c.Image()), w = pixels(b->Image());
         r.insert(r.end(), w.begin(), w.end());
         return r;
       }},
      {"image list", [&](TBitmap* b) {
         TImageList list(nullptr);
         list.AddMasked(b, clDefault);
         TBitmap out;
         list.GetBitmap(0, &out);
         return pixels(out.Image());
       }},
  };
  const struct {
    const char* name;
    std::function<Result(TIcon*)> read;
  } iconReads[] = {
      {"handle", [&](TIcon* i) {
         std::vector<TPixelImage> v;
         EXPECT_TRUE(VclIconImages(i->Handle, v));
         Result r;
         for (const auto& img : v) { Result p = pixels(img); r.insert(r.end(), p.begin(), p.end()); }
         return r;
       }},
      {"another size", [&](TIcon* i) { i->SetSize(16, 16); return pixels(i->Render()); }},
      {"saved", [&](TIcon* i) { return saved(i); }},
      {"as a bitmap", [&](TIcon* i) { TBitmap b; b.Assign(i); return pixels(b.Image()); }},
      {"image list", [&](TIcon* i) {
         TImageList list(nullptr);
         list.AddIcon(i);
         TBitmap out;
         list.GetBitmap(0, &out);
         return pixels(out.Image());
       }},
  };
  // Each read on a picture loaded at once and on one not decoded yet.
  auto compare = [](const auto& reads, const std::vector<uint8_t>& file, auto* kind) {
    using Kind = std::remove_pointer_t<decltype(kind)>;
    for (const auto& r : reads) {
      TPicture eager, lazy;
      eager.LoadFromMemory(file.data(), file.size());
      lazy.LoadFromStaticMemoryOnDemand(file.data(), file.size());
      ASSERT_FALSE(Decoded(lazy));
      EXPECT_EQ(r.read(static_cast<Kind*>(lazy.GetGraphic())), r.read(static_cast<Kind*>(eager.GetGraphic()))) << r.name;
    }
  };
  compare(bitmapReads, pictures::Bmp8(5, 3), (TBitmap*)nullptr);
  compare(iconReads, pictures::Ico(), (TIcon*)nullptr);
}

// Assigned icons share their images; a handle follows an assignment of undecoded images.
TEST_F(Pictures, IconCopiesShareTheirImages) {
  std::vector<uint8_t> ico = pictures::Ico();
  TIcon a, b, c;
  a.LoadFromMemory(ico.data(), ico.size());
  b.Assign(&a);
  EXPECT_EQ(&a.Images()[1].Pixels[0], &b.Images()[1].Pixels[0]);
  EXPECT_EQ(b.Width, 32);
  HICON h = c.Handle;
  EXPECT_EQ(h, nullptr);  // no images, no handle
  c.SetImages({b.Images()[0]});
  h = c.Handle;
  TPicture lazy;
  lazy.LoadFromStaticMemoryOnDemand(ico.data(), ico.size());
  c.Assign(lazy.GetGraphic());
  std::vector<TPixelImage> v;
  ASSERT_TRUE(VclIconImages(h, v));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].Pixels, a.Images()[1].Pixels);
  b.SetImages({});  // replaced, the others keep theirs
  EXPECT_EQ(a.Images().size(), 2u);
  EXPECT_EQ(b.Width, 0);
}

// The pixels a reader shares (the view) are the graphic's own, not a copy, and stay as they
// were when the graphic changes afterwards, however it changes.
TEST_F(Pictures, SharedPixelsAreTheGraphicsOwnAndOutliveItsChanges) {
  std::vector<uint8_t> jpg = pictures::Jpeg(40, 30);
  TPicture eager, lazy;
  eager.LoadFromMemory(jpg.data(), jpg.size());
  lazy.LoadFromStaticMemoryOnDemand(jpg.data(), jpg.size());
  std::shared_ptr<const TPixelImage> p = lazy.SharedPixels();  // decodes
  EXPECT_EQ(p->Pixels, eager.Render().Pixels);
  EXPECT_EQ(p, lazy.SharedPixels());
  std::vector<uint8_t> bmp = pictures::Bmp8(4, 2);
  lazy.LoadFromMemory(bmp.data(), bmp.size());  // replaced: the held pixels stay
  EXPECT_EQ(p->Width, 40);
  EXPECT_EQ(p->Pixels, eager.Render().Pixels);

  TPicture pic;
  pic.LoadFromStaticMemoryOnDemand(bmp.data(), bmp.size());
  TBitmap* b = pic.Bitmap;
  p = pic.SharedPixels();
  EXPECT_EQ(p->Pixels.data(), b->Image().Pixels.data());
  const std::vector<uint32_t> before = p->Pixels;
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  b->Canvas->Pixels[0][0] = clBlue;  // the writer takes pixels of its own and tells of it
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p->Pixels, before);
  EXPECT_EQ(b->Canvas->Pixels[0][0], clBlue);
  p = pic.SharedPixels();
  const std::vector<uint32_t> drawn = p->Pixels;
  ASSERT_NE(drawn[1 * 4 + 3], 0xFF00FF00u);
  b->ScanLine(1)[3] = 0xFF00FF00u;
  EXPECT_EQ(p->Pixels, drawn);
  EXPECT_EQ(b->Canvas->Pixels[3][1], clLime);
  b->SetSize(6, 2);
  EXPECT_EQ(p->Width, 4);

  std::vector<uint8_t> ico = pictures::Ico();
  TIcon icon;
  icon.LoadFromMemory(ico.data(), ico.size());
  p = icon.SharedPixels();
  EXPECT_EQ(p.get(), &icon.Images()[1]);  // the 32 x 32 image shown
  icon.SetSize(16, 16);
  EXPECT_EQ(icon.SharedPixels().get(), &icon.Images()[0]);
  icon.SetImages({});
  EXPECT_EQ(p->Width, 32);  // the held image outlives the icon's images
  EXPECT_EQ(p->Pixels.size(), 32u * 32u);
  EXPECT_TRUE(icon.SharedPixels()->Empty());
  EXPECT_TRUE(TPicture().SharedPixels()->Empty());
}

// A picture that is broken past its headers: a bitmap or icon loaded on demand is refused
// as one loaded at once (so that a built-in picture falls back as before); a JPEG picture,
// whose header alone is read, loads and shows nothing, with a debug line.
std::vector<std::string> g_debug;
void CollectDebug(const char* line, void*) { g_debug.emplace_back(line); }

TEST_F(Pictures, BrokenPicturesOnDemand) {
  std::vector<uint8_t> png = pictures::Png(32, 32);
  png[40] ^= 1;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"bitmap pixels cut", Cut(pictures::Bmp8(8, 8), pictures::Bmp8(8, 8).size() - 10)},
      {"run-length codes leave the picture", pictures::BmpRle(8, 4, 2, {5, 1, 0, 1})},
      {"icon image without alpha or mask", pictures::IcoOf({{32, 32, 32, NoAlphaNoMask()}})},
      {"icon PNG image broken", pictures::IcoOf({{32, 32, 32, png}})},
  };
  const std::vector<uint8_t> before = pictures::Bmp8(3, 2);
  for (const auto& c : cases) {
    TPicture eager, lazy;
    lazy.LoadFromMemory(before.data(), before.size());
    std::string want, got;
    try {
      eager.LoadFromMemory(c.bytes.data(), c.bytes.size());
    } catch (const EInvalidGraphic& e) {
      want = e.Message;
    }
    try {
      lazy.LoadFromStaticMemoryOnDemand(c.bytes.data(), c.bytes.size());
    } catch (const EInvalidGraphic& e) {
      got = e.Message;
    }
    EXPECT_FALSE(want.empty()) << c.name;
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(lazy.Width, 3) << c.name << ": the picture is kept";
  }
  std::vector<uint8_t> jpg = pictures::Jpeg(320, 240);
  jpg.resize(jpg.size() / 2);
  TPicture lazy, copy;
  lazy.LoadFromStaticMemoryOnDemand(jpg.data(), jpg.size());
  EXPECT_EQ(lazy.Width, 320);
  copy.Assign(&lazy);
  lazy.DecodeAhead();  // its fault is reported where the picture is first needed
  g_debug.clear();
  VoDebug_SetSink(CollectDebug, nullptr);
  EXPECT_TRUE(copy.Render().Empty());
  EXPECT_TRUE(lazy.Render().Empty());
  EXPECT_TRUE(lazy.Bitmap->Empty());
  VoDebug_SetSink(nullptr, nullptr);
  ASSERT_EQ(g_debug.size(), 1u);  // copies are decoded once for all
  EXPECT_EQ(g_debug[0].rfind("[vcl] a JPEG picture cannot be decoded (JPEG error", 0), 0u) << g_debug[0];
}

// Pictures whose kind and sizes the loader is told (the programs' built-in pictures): the
// bytes are not read until the pixels are needed; what they then give is what a picture
// loaded at once gives, and pixels of another size than the one told show nothing.
TEST_F(Pictures, SizedPicturesAreReadOnlyWhenNeeded) {
  const struct {
    const char* name;
    TGraphicKind kind;
    std::vector<uint8_t> bytes;
    std::vector<TGraphicSize> sizes;
  } cases[] = {
      {"jpeg", gkJpeg, pictures::Jpeg(40, 30), {{40, 30}}},
      {"bitmap", gkBitmap, pictures::Bmp8(5, 3), {{5, 3}}},
      {"icon of two images", gkIcon, pictures::Ico(), {{16, 16}, {32, 32}}},
  };
  for (const auto& c : cases) {
    TPicture eager, sized, unread, lying;
    eager.LoadFromMemory(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(eager.Width, c.sizes.back().Width) << c.name << ": the case's sizes are the file's";
    sized.LoadFromStaticMemoryOnDemand(c.bytes.data(), c.bytes.size(), c.kind, c.sizes);
    EXPECT_FALSE(Decoded(sized)) << c.name;
    EXPECT_EQ(sized.Width, eager.Width) << c.name;
    EXPECT_EQ(sized.Height, eager.Height) << c.name;
    EXPECT_EQ(sized.Render().Pixels, eager.Render().Pixels) << c.name;
    EXPECT_EQ(sized.Width, eager.Width) << c.name;

    // Nothing is read at loading: bytes that are no picture at all load, and show nothing.
    const std::vector<uint8_t> junk(c.bytes.size(), 0x5A);
    unread.LoadFromStaticMemoryOnDemand(junk.data(), junk.size(), c.kind, c.sizes);
    EXPECT_EQ(unread.Width, eager.Width) << c.name;
    g_debug.clear();
    VoDebug_SetSink(CollectDebug, nullptr);
    EXPECT_TRUE(unread.Render().Pixels.empty()) << c.name;
    VoDebug_SetSink(nullptr, nullptr);
    EXPECT_EQ(g_debug.size(), 1u) << c.name;

    // Good bytes of another size than the one told: shown as nothing rather than resized.
    std::vector<TGraphicSize> wrong = c.sizes;
    wrong.back().Width += 1;
    lying.LoadFromStaticMemoryOnDemand(c.bytes.data(), c.bytes.size(), c.kind, wrong);
    g_debug.clear();
    VoDebug_SetSink(CollectDebug, nullptr);
    EXPECT_TRUE(lying.Render().Pixels.empty()) << c.name;
    VoDebug_SetSink(nullptr, nullptr);
    ASSERT_EQ(g_debug.size(), 1u) << c.name;
    EXPECT_NE(g_debug[0].find("cannot be decoded"), std::string::npos) << g_debug[0];
  }
}

// Decoded pixels built into a program beside a JPEG picture's bytes: read-only, page-aligned
// data of more than two pages, so that copying them gives whole pages back to the kernel.
constexpr int kGivenWidth = 40, kGivenHeight = 60;
constexpr std::array<uint32_t, kGivenWidth * kGivenHeight> GivenPixels() {
  std::array<uint32_t, kGivenWidth * kGivenHeight> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
  return a;
}
alignas(4096) constexpr std::array<uint32_t, kGivenWidth * kGivenHeight> kGivenPixels = GivenPixels();

// A JPEG picture given its pixels shows exactly them and never decodes: its bytes here are no
// picture at all (a decoder would fail and say so).  Everything else is a JPEG picture's:
// its bytes are what it saves, copies share the one copy of the pixels, and the copy made for
// another thread (PixelsAhead) is the one every use then takes.
TEST_F(Pictures, JpegGivenItsPixelsShowsThemWithoutDecoding) {
  static const uint8_t junk[] = {0xFF, 0xD8, 'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const std::array<uint32_t, kGivenWidth * kGivenHeight> want = GivenPixels();
  const std::vector<uint32_t> wantPixels(want.begin(), want.end());
  g_debug.clear();
  VoDebug_SetSink(CollectDebug, nullptr);
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "decoded ahead" : "on demand");
    TPicture pic, copy;
    pic.LoadFromStaticMemoryOnDemand(junk, sizeof junk, gkJpeg, {{kGivenWidth, kGivenHeight}}, kGivenPixels.data());
    ASSERT_NE(dynamic_cast<TJPEGImage*>(pic.GetGraphic()), nullptr);
    copy.Assign(&pic);
    EXPECT_FALSE(Decoded(pic));
    EXPECT_EQ(pic.Width, kGivenWidth);
    EXPECT_EQ(pic.Height, kGivenHeight);
    std::shared_ptr<const TPixelImage> first;
    if (ahead) {
      pic.DecodeAhead();
      auto pixels = pic.PixelsAhead();
      ASSERT_TRUE(pixels);
      std::thread([&] { first = pixels(); }).join();
      EXPECT_FALSE(Decoded(pic));
    } else {
      first = copy.SharedPixels();
    }
    ASSERT_EQ(first->Width, kGivenWidth);
    ASSERT_EQ(first->Height, kGivenHeight);
    EXPECT_EQ(first->Pixels, wantPixels);
    EXPECT_EQ(pic.SharedPixels(), first);
    EXPECT_EQ(copy.SharedPixels(), first);
    EXPECT_TRUE(Decoded(pic));
    EXPECT_EQ(pic.Bitmap->Canvas->Pixels[7][9], (TColor)(want[9 * kGivenWidth + 7] & 0xFFFFFF));
    std::string f = TempPath("given.jpg");
    copy.SaveToFile(f);
    EXPECT_EQ(ReadFileBytes(f), std::vector<uint8_t>(junk, junk + sizeof junk));
    unlink(f.c_str());
  }
  // The given pages, given back, read the same again.
  const uint32_t* volatile again = kGivenPixels.data();
  EXPECT_TRUE(std::equal(want.begin(), want.end(), again));
  EXPECT_TRUE(g_debug.empty()) << g_debug[0];
  // Without pixels the bytes are decoded, as they always were.
  TPicture plain;
  plain.LoadFromStaticMemoryOnDemand(junk, sizeof junk, gkJpeg, {{kGivenWidth, kGivenHeight}}, nullptr);
  EXPECT_TRUE(plain.Render().Empty());
  VoDebug_SetSink(nullptr, nullptr);
  ASSERT_EQ(g_debug.size(), 1u);
  EXPECT_NE(g_debug[0].find("cannot be decoded"), std::string::npos) << g_debug[0];
}

// The JPEG size read from the frame header directly: given for plain files, and wherever it
// is given, the library gives the same without a fault - for every cut and every single-byte
// change of the segments before the first scan, and hostile headers.
TEST(Decoders, JpegSizeFromMarkersAnswersOnlyAsTheLibraryDoes) {
  size_t answered = 0;
  auto check = [&](const std::vector<uint8_t>& d, const std::string& name) {
    int w = 0, h = 0, lw = 0, lh = 0;
    if (!VclJpegSizeFromMarkers(d.data(), d.size(), w, h)) return;
    ++answered;
    try {
      VclJpegSizeFromLibrary(d.data(), d.size(), lw, lh);
    } catch (const EInvalidGraphic& e) {
      ADD_FAILURE() << name << ": the library refuses: " << e.Message;
      return;
    }
    EXPECT_EQ(w, lw) << name;
    EXPECT_EQ(h, lh) << name;
  };
  auto at = [](const std::vector<uint8_t>& v, uint8_t marker) {
    for (size_t i = 2; i + 1 < v.size(); ++i)
      if (v[i] == 0xFF && v[i + 1] == marker) return i;
    return v.size();
  };
  auto with = [](std::vector<uint8_t> v, size_t i, uint8_t b) {
    if (i < v.size()) v[i] = b;
    return v;
  };
  auto inserted = [](std::vector<uint8_t> v, size_t i, std::vector<uint8_t> b) {
    v.insert(v.begin() + (std::ptrdiff_t)i, b.begin(), b.end());
    return v;
  };
  const std::vector<uint8_t> plain = pictures::Jpeg(40, 30), progressive = pictures::Jpeg(33, 17, 85, true);
  int w = 0, h = 0;
  ASSERT_TRUE(VclJpegSizeFromMarkers(plain.data(), plain.size(), w, h));
  EXPECT_EQ(w * 1000 + h, 40030);
  ASSERT_TRUE(VclJpegSizeFromMarkers(progressive.data(), progressive.size(), w, h));
  EXPECT_EQ(w * 1000 + h, 33017);
  const size_t sof = at(plain, 0xC0), dht = at(plain, 0xC4), dqt = at(plain, 0xDB), sos = at(plain, 0xDA);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } hostile[] = {
      {"frame length lies", with(plain, sof + 3, plain[sof + 3] + 3)},
      {"12-bit samples", with(plain, sof + 4, 12)},
      {"zero width", JpegSized(16, 0)},
      {"zero height", JpegSized(0, 16)},
      {"too large", JpegSized(60000, 60000)},
      {"sampling factor 0", with(plain, sof + 11, 0)},
      {"sampling factor 5", with(plain, sof + 11, 0x51)},
      {"two components alike", with(plain, sof + 13, plain[sof + 10])},
      {"lossless frame", with(plain, sof + 1, 0xC3)},
      {"Huffman counts over 256", with(with(plain, dht + 5, 200), dht + 6, 200)},
      {"Huffman table class 2", with(plain, dht + 4, 0x20)},
      {"quantisation table 5", with(plain, dqt + 4, 0x05)},
      {"quantisation table of 16 bits", with(plain, dqt + 4, 0x10)},
      {"scan of an unknown component", with(plain, sos + 5, 99)},
      {"scan header length lies", with(plain, sos + 3, plain[sos + 3] + 2)},
      {"scan out of frame order", with(with(plain, sos + 5, plain[sos + 9]), sos + 9, plain[sos + 5])},
      {"two frames", inserted(plain, sos, std::vector<uint8_t>(plain.begin() + (std::ptrdiff_t)sof, plain.begin() + (std::ptrdiff_t)dht))},
      {"restart interval of 5 bytes", inserted(plain, 2, {0xFF, 0xDD, 0, 5, 0, 1, 0})},
      {"fill byte before a marker", inserted(plain, 2, {0xFF})},
      {"second start marker", inserted(plain, 2, {0xFF, 0xD8})},
      {"segment past the end", inserted(plain, 2, {0xFF, 0xE1, 0xFF, 0xFF})},
      {"end before the scan", inserted(plain, sos, {0xFF, 0xD9})},
  };
  for (const auto& c : hostile) check(c.bytes, c.name);
  for (const auto* file : {&plain, &progressive}) {
    const size_t header = at(*file, 0xDA) + 16;
    for (size_t n = 0; n <= header; ++n) check(Cut(*file, n), "cut at " + std::to_string(n));
    for (size_t i = 0; i < header; ++i)
      for (uint8_t b : {uint8_t(0), uint8_t(1), uint8_t(0xFF), uint8_t((*file)[i] ^ 0x80), uint8_t((*file)[i] + 1)})
        check(with(*file, i, b), "byte " + std::to_string(i) + " = " + std::to_string(b));
  }
  EXPECT_GT(answered, 100u);  // the walk answers for the many harmless changes
}

}  // namespace

// Pictures decoded from a block of read-only file data that the program gives back once one
// of them is decoded (the built-in pictures): every picture of the block still decodes to
// its pixels, and the block's pages are not mapped after a decode.
TEST_F(Pictures, BuiltinBlockIsGivenBackAfterADecodeAndStillReads) {
  const std::vector<uint8_t> jpg = pictures::Jpeg(40, 30), bmp = pictures::Bmp8(4, 2);
  const long page = sysconf(_SC_PAGESIZE);
  std::string bytes(jpg.begin(), jpg.end());
  bytes.resize((bytes.size() + page - 1) / page * page, '\0');
  const size_t bmpAt = bytes.size();
  bytes.append(bmp.begin(), bmp.end());
  bytes.resize(bytes.size() + 2 * page, '\0');
  char path[] = "/tmp/vo_builtin_blockXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  auto* block = static_cast<const uint8_t*>(mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0));
  close(fd);
  ASSERT_NE(block, MAP_FAILED);
  auto mapped = [&](const uint8_t* at) {
    const int pm = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    uint64_t entry = 0;
    const bool read = pm >= 0 && pread(pm, &entry, sizeof entry, (reinterpret_cast<uintptr_t>(at) / page) * 8) == 8;
    if (pm >= 0) close(pm);
    return read && (entry >> 63) != 0;
  };
  VclSetBuiltinPictureBlock(block, block + bytes.size());
  TPicture eagerJpg, eagerBmp, lazyJpg, lazyBmp;
  eagerJpg.LoadFromMemory(jpg.data(), jpg.size());
  eagerBmp.LoadFromMemory(bmp.data(), bmp.size());
  lazyJpg.LoadFromStaticMemoryOnDemand(block, jpg.size());
  lazyBmp.LoadFromStaticMemoryOnDemand(block + bmpAt, bmp.size());
  (void)block[bmpAt + page];  // mapped, as a page the kernel maps around a read would be
  EXPECT_EQ(lazyJpg.SharedPixels()->Pixels, eagerJpg.Render().Pixels);
  EXPECT_FALSE(mapped(block));
  EXPECT_FALSE(mapped(block + bmpAt + page));
  EXPECT_EQ(lazyBmp.SharedPixels()->Pixels, eagerBmp.Render().Pixels);  // read again
  VclSetBuiltinPictureBlock(nullptr, nullptr);
  munmap(const_cast<uint8_t*>(block), bytes.size());
}
