// Fonts, canvases, bitmaps, JPEG images, icons and pictures.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "vcl_graphics.h"
#include "winapi_ext.h"

// ---------------------------------------------------------------------------------------
TColor ColorToRGB(TColor c) {
  // A value with any bit in its top byte is not a plain colour: a top byte of 0xFF marks a system
  // colour chosen by the low byte, and any other top byte is simply dropped (0x02123456 gives
  // 0x123456).
  if ((uint32_t)c & 0xFF000000u) {
    if ((uint32_t)c >> 24 != 0xFF) return c & 0xFFFFFF;
    // Each listed system colour maps to a fixed RGB value; an index not listed falls to 0xC0C0C0,
    // so every system colour resolves to something.
    switch (c & 0xFF) {
      case 5: return 0xFFFFFF;   // window
      case 8: return 0x000000;   // window text
      case 13: return 0xD77800;  // highlight
      case 14: return 0xFFFFFF;
      case 15: return 0xF0F0F0;  // button face
      case 16: return 0xA0A0A0;
      case 17: return 0x6D6D6D;
      case 18: return 0x000000;
      case 20: return 0xFFFFFF;
      case 24: return 0xE1FFFF;
      default: return 0xC0C0C0;
    }
  }
  // Top byte zero: already an RGB value, returned unchanged.
  return c;
}

// ---------------------------------------------------------------------------------------
TFont::TFont() {}
// The setters below call this only when the value really differs, so OnChange listeners hear of no
// writes that change nothing.
void TFont::Changed() { if (OnChange) OnChange(this); }
void TFont::Assign(TPersistent* src) {
  // Only another TFont is copied here; any other source goes to the base Assign.
  if (auto* f = dynamic_cast<TFont*>(src)) {
    AssignFont(*f);
    return;
  }
  TPersistent::Assign(src);
}
// Copies all six properties and reports one change, even when the two fonts were already alike.
void TFont::AssignFont(const TFont& f) {
  name_ = f.name_;
  height_ = f.height_;
  color_ = f.color_;
  style_ = f.style_;
  charset_ = f.charset_;
  pitch_ = f.pitch_;
  Changed();
}
// True exactly when AssignFont from f would leave every property as it is.
bool TFont::SameAs(const TFont& f) const {
  return height_ == f.height_ && color_ == f.color_ && style_ == f.style_ && charset_ == f.charset_ &&
         pitch_ == f.pitch_ && name_ == f.name_;
}
void TFont::SetName(const String& v) { if (v != name_) { name_ = v; Changed(); } }
// Height is kept in pixels, negative for a character height; size converts at 96 pixels to 72
// points, so height -16 gives lround(12) = 12.
int TFont::GetSize() const { return (int)std::lround(-height_ * 72.0 / 96.0); }
// The reverse: size 9 gives -lround(9 * 96 / 72) = -12, and GetSize turns -12 back into 9.
void TFont::SetSize(int v) { SetHeight(-(int)std::lround(v * 96.0 / 72.0)); }
void TFont::SetHeight(int v) { if (v != height_) { height_ = v; Changed(); } }
void TFont::SetColor(TColor v) { if (v != color_) { color_ = v; Changed(); } }
// TFontStyles is compared with == only, hence the negation.
void TFont::SetStyle(TFontStyles v) { if (!(v == style_)) { style_ = v; Changed(); } }
void TFont::SetCharset(TFontCharset v) { if (v != charset_) { charset_ = v; Changed(); } }
void TFont::SetPitch(TFontPitch v) { if (v != pitch_) { pitch_ = v; Changed(); } }

void TBrush::Assign(TPersistent* src) {
  if (auto* b = dynamic_cast<TBrush*>(src)) { Color = b->Color; Style = b->Style; return; }
  TPersistent::Assign(src);
}
void TPen::Assign(TPersistent* src) {
  if (auto* p = dynamic_cast<TPen*>(src)) { Color = p->Color; Width = p->Width; Style = p->Style; return; }
  TPersistent::Assign(src);
}

// ---------------------------------------------------------------------------------------
namespace {
// Every colour written through the canvas becomes an opaque pixel: system colours are resolved
// first, then the top byte is forced to 0xFF.
uint32_t ToPixel(TColor c) { return ((uint32_t)ColorToRGB(c) & 0xFFFFFFu) | 0xFF000000u; }
// Source over destination.
uint32_t Blend(uint32_t dst, uint32_t src) {
  // Straight (not premultiplied) alpha: each channel is the rounded mean of source and destination
  // weighted by the source alpha; with a = 128, a source channel 200 over 0 gives (25600 + 127) /
  // 255 = 100.
  uint32_t a = src >> 24;
  // Opaque and fully clear sources return at once, so an opaque copy is exact and a clear one
  // leaves the destination untouched.
  if (a == 255) return src;
  if (a == 0) return dst;
  uint32_t da = dst >> 24;
  // sh picks the byte; the destination's own alpha does not weigh its channels, only the output
  // alpha.
  auto ch = [&](int sh) {
    uint32_t s = (src >> sh) & 255, d = (dst >> sh) & 255;
    return (s * a + d * (255 - a) + 127) / 255;
  };
  // Output alpha is a plus the destination's share of what remains: a = 128 over da = 255 gives
  // 128 + 127 = 255.
  uint32_t oa = a + (da * (255 - a) + 127) / 255;
  return ch(0) | (ch(8) << 8) | (ch(16) << 16) | (oa << 24);
}
}  // namespace

// The canvas owns its brush, pen and font and frees them; the bitmap it draws on is not owned
// here.
TCanvas::TCanvas(TBitmap* target) : Brush(new TBrush), Pen(new TPen), Font(new TFont), bmp_(target) {}
TCanvas::~TCanvas() {
  delete Brush;
  delete Pen;
  delete Font;
}
// PixelRef routes reads and writes through GetPixel and SetPixel, so the bounds checks below apply
// to indexed access too.
TColor TCanvas::PixelRef::get() const { return c_->GetPixel(x_, y_); }
void TCanvas::PixelRef::set(const TColor& v) const { c_->SetPixel(x_, y_, v); }
TColor TCanvas::GetPixel(int x, int y) const {
  // With no bitmap or outside it, a read gives (TColor)-1; the alpha byte is masked off so a plain
  // RGB colour written reads back equal.
  if (!bmp_ || x < 0 || y < 0 || x >= bmp_->GetWidth() || y >= bmp_->GetHeight()) return (TColor)-1;
  // The cast picks the const ScanLine, which never copies pixels shared with another bitmap just
  // to read one.
  return (TColor)(static_cast<const TBitmap*>(bmp_)->ScanLine(y)[x] & 0xFFFFFFu);
}
void TCanvas::SetPixel(int x, int y, TColor c) {
  // Writes outside the bitmap are dropped; each write goes through the non-const ScanLine, which
  // first gives the bitmap pixels of its own if they are shared.
  if (!bmp_ || x < 0 || y < 0 || x >= bmp_->GetWidth() || y >= bmp_->GetHeight()) return;
  bmp_->ScanLine(y)[x] = ToPixel(c);
  bmp_->PixelsChanged();
}
// A clear brush fills nothing; the rectangle is clipped to the bitmap, and std::max(x0, x1) keeps
// a rectangle wholly left of it empty: Left -10, Right -5 gives x0 0, x1 -5, range [0, 0).
void TCanvas::FillRect(const TRect& r) {
  if (!bmp_ || Brush->Style == bsClear) return;
  uint32_t px = ToPixel(Brush->Color);
  int x0 = std::max(r.Left, 0), y0 = std::max(r.Top, 0);
  int x1 = std::min(r.Right, bmp_->GetWidth()), y1 = std::min(r.Bottom, bmp_->GetHeight());
  for (int y = y0; y < y1; ++y) std::fill(bmp_->ScanLine(y) + x0, bmp_->ScanLine(y) + std::max(x0, x1), px);
  bmp_->PixelsChanged();
}
// The brush fills the interior, then a one-pixel pen outline is drawn on the rectangle's inner
// edge, right and bottom at x2 - 1 and y2 - 1 since those bounds are exclusive; every pixel is
// clipped by SetPixel.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  FillRect(TRect(x1, y1, x2, y2));
  if (Pen->Style == psClear) return;
  for (int x = x1; x < x2; ++x) { SetPixel(x, y1, Pen->Color); SetPixel(x, y2 - 1, Pen->Color); }
  for (int y = y1; y < y2; ++y) { SetPixel(x1, y, Pen->Color); SetPixel(x2 - 1, y, Pen->Color); }
}
// Only sets the start of the next LineTo; nothing is drawn.
void TCanvas::MoveTo(int x, int y) { pen_ = TPoint(x, y); }
void TCanvas::LineTo(int x, int y) {
  // Bresenham, end point excluded as on the platform.
  int x0 = pen_.X, y0 = pen_.Y;
  // dy is kept negative so one error term e serves both axes; from (0,0) to (3,1): dx 3, dy -1, e
  // 2.
  int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1, dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1, e = dx + dy;
  // The loop stops on reaching the end without drawing it: the example draws (0,0), (1,0), (2,1),
  // so chained LineTo calls draw each joint only once.
  while (!(x0 == x && y0 == y)) {
    SetPixel(x0, y0, Pen->Color);
    int e2 = 2 * e;
    if (e2 >= dy) { e += dy; x0 += sx; }
    if (e2 <= dx) { e += dx; y0 += sy; }
  }
  // The pen rests on the end point, the start of a following LineTo.
  pen_ = TPoint(x, y);
}
// Render gives the graphic's pixels by value; each is blended over the bitmap, and pixels falling
// outside it are skipped one by one.
void TCanvas::Draw(int X, int Y, TGraphic* g) {
  if (!bmp_ || !g || g->GetEmpty()) return;
  TPixelImage src = g->Render();
  for (int y = 0; y < src.Height; ++y) {
    int ty = Y + y;
    if (ty < 0 || ty >= bmp_->GetHeight()) continue;
    uint32_t* dst = bmp_->ScanLine(ty);
    for (int x = 0; x < src.Width; ++x) {
      int tx = X + x;
      if (tx < 0 || tx >= bmp_->GetWidth()) continue;
      dst[tx] = Blend(dst[tx], src.Pixels[(size_t)y * src.Width + x]);
    }
  }
  bmp_->PixelsChanged();
}
// Nearest-neighbour scaling: target row y reads source row y * srcHeight / rectHeight, so 10
// source rows into 4 target rows read rows 0, 2, 5 and 7.
void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
  if (!bmp_ || !g || g->GetEmpty() || r.Width() <= 0 || r.Height() <= 0) return;
  TPixelImage src = g->Render();
  for (int y = 0; y < r.Height(); ++y) {
    int ty = r.Top + y;
    if (ty < 0 || ty >= bmp_->GetHeight()) continue;
    // The 64-bit product keeps large sizes from overflowing int before the division.
    int sy = (int)((int64_t)y * src.Height / r.Height());
    for (int x = 0; x < r.Width(); ++x) {
      int tx = r.Left + x;
      if (tx < 0 || tx >= bmp_->GetWidth()) continue;
      int sx = (int)((int64_t)x * src.Width / r.Width());
      uint32_t& d = bmp_->ScanLine(ty)[tx];
      d = Blend(d, src.Pixels[(size_t)sy * src.Width + sx]);
    }
  }
  bmp_->PixelsChanged();
}
// The source area is first copied to a temporary bitmap, so source and destination may be the same
// canvas; pixels outside the source canvas become 0, fully clear, and so leave the destination
// unchanged once stretched.
void TCanvas::CopyRect(const TRect& dest, TCanvas* c, const TRect& source) {
  if (!c || !c->bmp_ || !bmp_) return;
  TBitmap part;
  part.SetSize(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      TColor p = c->GetPixel(source.Left + x, source.Top + y);
      part.ScanLine(y)[x] = p == (TColor)-1 ? 0 : ToPixel(p);
    }
  StretchDraw(dest, &part);
}
// Text is only recorded with its place, not drawn into the pixels; PixelsChanged still tells the
// bitmap's listeners.
void TCanvas::TextOut(int X, int Y, const String& t) {
  texts_.push_back({TPoint(X, Y), t});
  if (bmp_) bmp_->PixelsChanged();
}
// An estimate from the font height alone: each byte of the string is h * 6 / 11 wide, at least 1,
// so height -16 gives 8 per byte and "abc" 24.
int TCanvas::TextWidth(const String& t) const {
  int h = std::abs(Font->GetHeight());
  return (int)t.size() * std::max(1, h * 6 / 11);
}
// The font height plus 2, whatever the text.
int TCanvas::TextHeight(const String&) const { return std::abs(Font->GetHeight()) + 2; }

// ---------------------------------------------------------------------------------------
TGraphicData TGraphicData::Copy(const void* d, size_t n) {
  // An empty copy keeps a null pointer and size 0; otherwise the bytes are copied once and every
  // copy of the result shares them through the aliasing shared_ptr.
  TGraphicData r;
  if (n) {
    std::shared_ptr<uint8_t[]> bytes(new uint8_t[n]);
    std::memcpy(bytes.get(), d, n);
    r.p_ = std::shared_ptr<const uint8_t>(bytes, bytes.get());
    r.n_ = n;
  }
  return r;
}
TGraphicData TGraphicData::Static(const void* d, size_t n) {
  TGraphicData r;
  if (n) {
    // No owner: the bytes outlive every copy.
    r.p_ = std::shared_ptr<const uint8_t>(std::shared_ptr<const uint8_t>(), static_cast<const uint8_t*>(d));
    r.n_ = n;
  }
  return r;
}

// The base class loads on demand by decoding at once; LoadOnDemandSized ignores the sizes and
// LoadOnDemandWithPixels the pixels.
void TGraphic::LoadOnDemand(const TGraphicData& d) { LoadFromMemory(d.Data(), d.Size()); }
void TGraphic::LoadOnDemandSized(const TGraphicData& d, const std::vector<TGraphicSize>&) { LoadOnDemand(d); }
void TGraphic::LoadOnDemandWithPixels(const TGraphicData& d, TGraphicSize size, const uint32_t*) {
  LoadOnDemandSized(d, {size});
}
// A graphic whose size comes from its data refuses a new size; TBitmap overrides both setters.
void TGraphic::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a " + ClassName()); }
void TGraphic::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a " + ClassName()); }
// The whole file is read before decoding; only EInvalidGraphic gets the file name appended, other
// exceptions pass unchanged.
void TGraphic::LoadFromFile(const String& f) {
  std::vector<uint8_t> b = ReadFileBytes(f);
  try {
    LoadFromMemory(b.data(), b.size());
  } catch (EInvalidGraphic& e) {
    // The user learns which file is bad.
    throw EInvalidGraphic(e.Message + " (file \"" + f + "\")");
  }
}
// As from a file, but a decoding error carries no name.
void TGraphic::LoadFromStream(TStream* s) {
  std::vector<uint8_t> b = s->ReadAll();
  LoadFromMemory(b.data(), b.size());
}
// The default save renders to pixels and writes a 32-bit bitmap, whatever the graphic's kind and
// the extension of f.
void TGraphic::SaveToFile(const String& f) const {
  TBitmap b;
  b.SetImage(Render());
  b.SaveToFile(f);
}
// A fresh copy on each call; the bitmap, JPEG and icon classes return pixels they keep instead.
std::shared_ptr<const TPixelImage> TGraphic::SharedPixels() const {
  return std::make_shared<const TPixelImage>(Render());
}

// ---------------------------------------------------------------------------------------
namespace {
// The built-in block's bounds, set by VclSetBuiltinPictureBlock and read by GiveBackBuiltinBlock,
// possibly on decoding threads.
std::atomic<const uint8_t*> g_builtinBegin{nullptr};
std::atomic<const uint8_t*> g_builtinEnd{nullptr};
}  // namespace

void VclSetBuiltinPictureBlock(const void* begin, const void* end) {
  const auto* b = static_cast<const uint8_t*>(begin);
  const auto* e = static_cast<const uint8_t*>(end);
  // A null or reversed or empty range clears the block, so no picture counts as inside it.
  if (!b || !e || e <= b) b = e = nullptr;
  // End is stored before begin: a reader that loads begin first with acquire and sees the new
  // begin also sees this end.
  g_builtinEnd.store(e, std::memory_order_release);
  g_builtinBegin.store(b, std::memory_order_release);
}

namespace {
// The image of every empty bitmap: never written (an empty image has no rows to write).
const std::shared_ptr<TPixelImage>& NoPixels() {
  // The pointer is never deleted, so this shared image outlives every bitmap still referring to it
  // while statics are destroyed at exit.
  static const std::shared_ptr<TPixelImage>* none = new std::shared_ptr<TPixelImage>(std::make_shared<TPixelImage>());
  return *none;
}
// The decoded pixels of a picture loaded on demand, taken from `lazy` (which it leaves
// empty): decoded by the first of the copies sharing `lazy` that needs them, for all of them.
// Should decoding fail, the picture shows nothing (`none`) and the fault goes to the debug
// output.
// After a decode of bytes within the built-in block: its whole pages go back to the kernel.
void GiveBackBuiltinBlock(const TGraphicData& d) {
  // Only data whose first byte lies in the block qualifies, and then the whole block's range is
  // passed, not just this picture's bytes.
  const uint8_t* b = g_builtinBegin.load(std::memory_order_acquire);
  const uint8_t* e = g_builtinEnd.load(std::memory_order_acquire);
  if (!b || d.Empty() || d.Data() < b || d.Data() >= e) return;
  VoMemory_GiveBackPages(const_cast<uint8_t*>(b), static_cast<size_t>(e - b), nullptr, nullptr);
}
template <class Lazy, class Result, class Decoder>
Result DecodeOnce(std::shared_ptr<Lazy>& lazy, const char* kind, const Result& none, Decoder decode) {
  // The member is left null, so this object no longer defers; other copies still holding the same
  // Lazy find the result in it.
  std::shared_ptr<Lazy> l = std::move(lazy);
  lazy.reset();
  // Another copy sharing this Lazy already decoded: its result is reused, with no second decode
  // and no second give-back.
  if (!l->result) {
    try {
      l->result = decode(l->data);
    } catch (const Exception& e) {
      OutputDebugStringA(("[vcl] a " + String(kind) + " picture cannot be decoded (" + e.Message + "); it shows nothing\n").c_str());
      l->result = none;
    }
    // Runs after a failed decode too, once the pixels are no longer needed either way.
    GiveBackBuiltinBlock(l->data);
  }
  return l->result;
}
}  // namespace

// A bitmap not decoded yet, shared by its copies: the first copy that needs the pixels
// decodes them for all (they share them as copies of a decoded bitmap do).
struct TBitmap::Lazy {
  TGraphicData data;
  // Known before decoding, so GetWidth and GetHeight answer without decoding.
  int width = 0, height = 0;
  std::shared_ptr<TPixelImage> result;
};

// A new bitmap shares the empty image; the destructor frees canvas_, the canvas made here,
// whatever the public Canvas member holds by then.
TBitmap::TBitmap() : Canvas(new TCanvas(this)), img_(NoPixels()), canvas_(Canvas) {}
TBitmap::TBitmap(int w, int h) : TBitmap() { SetSize(w, h); }
TBitmap::~TBitmap() { delete canvas_; }
// Null empties the bitmap; another bitmap shares its pixels (copied on the first ScanLine write)
// and its deferred decode; any other graphic is rendered into pixels of this one's own.
void TBitmap::Assign(TPersistent* src) {
  if (!src) {
    SetImage(TPixelImage());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(src)) {
    if (g == this) return;
    transparent_ = g->GetTransparent();
    if (auto* b = dynamic_cast<TBitmap*>(g)) {
      format_ = b->format_;
      tcolor_ = b->tcolor_;
      tmode_ = b->tmode_;
      img_ = b->img_;  // shared until either is changed
      lazy_ = b->lazy_;  // a bitmap not yet decoded stays so
      Changed();
      return;
    }
    SetImage(g->Render());
    return;
  }
  TPersistent::Assign(src);
}
// Negative sizes become 0 and the 64-bit product is checked against VclMaxPicturePixels; the
// overlap of the old pixels is kept and new ones are 0xFFFFFFFF, so 2x2 to 3x1 keeps row 0's two
// pixels and fills the third.
void TBitmap::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if ((int64_t)w * h > VclMaxPicturePixels) throw EOutOfResources("Bitmap too large");
  // Image decodes a deferred bitmap first, so the old pixels are real, and lazy_ is then null.
  const TPixelImage& o = Image();
  if (w == o.Width && h == o.Height) return;
  auto n = std::make_shared<TPixelImage>();
  n->Width = w;
  n->Height = h;
  n->Pixels.assign((size_t)w * h, 0xFFFFFFFFu);
  for (int y = 0; y < std::min(h, o.Height); ++y)
    for (int x = 0; x < std::min(w, o.Width); ++x) n->Pixels[(size_t)y * w + x] = o.Pixels[(size_t)y * o.Width + x];
  img_ = std::move(n);
  Changed();
}
// A deferred bitmap answers from the size found before decoding.
int TBitmap::GetWidth() const { return lazy_ ? lazy_->width : img_->Width; }
int TBitmap::GetHeight() const { return lazy_ ? lazy_->height : img_->Height; }
void TBitmap::SetWidth(int v) { SetSize(v, GetHeight()); }
void TBitmap::SetHeight(int v) { SetSize(GetWidth(), v); }
// Decodes at once; SetImage drops any deferred decode.
void TBitmap::LoadFromMemory(const void* d, size_t n) {
  TPixelImage img = VclDecodeBmp((const uint8_t*)d, n);
  SetImage(std::move(img));
}
// VclBmpSize reads the size without decoding; when it rejects the data, the bitmap falls back to a
// full decode here and now.
void TBitmap::LoadOnDemand(const TGraphicData& d) {
  auto l = std::make_shared<Lazy>();
  if (!VclBmpSize(d.Data(), d.Size(), l->width, l->height)) {
    LoadFromMemory(d.Data(), d.Size());
    return;
  }
  l->data = d;
  img_ = NoPixels();
  lazy_ = std::move(l);
  Changed();
}
void TBitmap::LoadOnDemandSized(const TGraphicData& d, const std::vector<TGraphicSize>& sizes) {
  // A bitmap has one image: anything but exactly one given size is ignored and the header read
  // instead.
  if (sizes.size() != 1) {
    LoadOnDemand(d);
    return;
  }
  auto l = std::make_shared<Lazy>();
  l->data = d;
  l->width = sizes[0].Width;
  l->height = sizes[0].Height;
  img_ = NoPixels();
  lazy_ = std::move(l);
  Changed();
}
void TBitmap::Decode() const {
  // Loaded by LoadOnDemand, VclBmpSize made every check decoding makes: this cannot fail but
  // for memory.  Loaded with its size given, the bytes are first checked here.
  if (!lazy_) return;
  // Copied first: DecodeOnce clears lazy_, and the check after decoding still needs the size
  // promised earlier.
  const int width = lazy_->width, height = lazy_->height;
  img_ = DecodeOnce(lazy_, "bitmap", NoPixels(), [width, height](const TGraphicData& d) {
    auto img = std::make_shared<TPixelImage>(VclDecodeBmp(d.Data(), d.Size()));
    if (img->Width != width || img->Height != height)
      throw EInvalidGraphic("Bitmap image is not valid: its size differs from the one given");
    return img;
  });
}
// Every pixel accessor calls Decode first; img_ and lazy_ change behind a const method.
const TPixelImage& TBitmap::Image() const {
  Decode();
  return *img_;
}
std::shared_ptr<const TPixelImage> TBitmap::SharedPixels() const {
  // A holder counts as a sharer: a write through ScanLine copies the pixels first.
  Decode();
  return img_;
}
// Always saved as a 32-bit bitmap, decoded first if it was deferred.
void TBitmap::SaveToFile(const String& f) const {
  std::vector<uint8_t> b = VclEncodeBmp32(Image());
  std::ofstream o(f, std::ios::binary | std::ios::trunc);
  if (!o) throw EFCreateError("Cannot create file \"" + f + "\"");
  o.write((const char*)b.data(), (std::streamsize)b.size());
}
void TBitmap::SetImage(TPixelImage img) {
  lazy_.reset();
  // An image with no pixels shares the single empty image instead of allocating one.
  img_ = img.Width <= 0 || img.Height <= 0 ? NoPixels() : std::make_shared<TPixelImage>(std::move(img));
  Changed();
}
// The row is checked after decoding, against the real height; the pointer stays valid until the
// pixels are copied or resized again.
uint32_t* TBitmap::ScanLine(int row) {
  Decode();
  if (row < 0 || row >= img_->Height) throw EInvalidGraphicOperation("Scan line index out of range");
  // After Assign both bitmaps share one image: the first write through either copies it, leaving
  // the other as it was.
  if (img_.use_count() > 1) img_ = std::make_shared<TPixelImage>(*img_);  // pixels of its own before a write
  return img_->Pixels.data() + (size_t)row * img_->Width;
}
// The read-only row never copies shared pixels.
const uint32_t* TBitmap::ScanLine(int row) const {
  Decode();
  if (row < 0 || row >= img_->Height) throw EInvalidGraphicOperation("Scan line index out of range");
  return img_->Pixels.data() + (size_t)row * img_->Width;
}
// A fixed colour counts only when one was set; otherwise the pixel at index (Height - 1) * Width,
// the first of the last row, is taken without its alpha; an empty bitmap gives clDefault.
TColor TBitmap::GetTransparentColor() const {
  if (tmode_ == tmFixed && tcolor_ != clDefault) return tcolor_;
  // Automatic: the bottom-left pixel, as the class library does.
  const TPixelImage& o = Image();
  if (o.Height > 0 && o.Width > 0) return (TColor)(o.Pixels[(size_t)(o.Height - 1) * o.Width] & 0xFFFFFF);
  return clDefault;
}

// ---------------------------------------------------------------------------------------
struct TJPEGImage::Lazy {
  TGraphicData data;
  int width = 0, height = 0;  // what the header says, or what the loader was told
  // The decoded pixels given with the bytes (LoadOnDemandWithPixels), width x height of them.
  const uint32_t* pixels = nullptr;
  // Set once by DecodeOnce, from whichever copy decoded first.
  std::shared_ptr<const TPixelImage> result;
  // Decoding started ahead on a thread of its own (DecodeAhead).  Only the thread that made
  // it reads this member; other threads wait on copies of it (PixelsAhead).
  std::shared_future<std::shared_ptr<const TPixelImage>> ahead;
};

TJPEGImage::TJPEGImage() : img_(NoPixels()) {}
// Another JPEG is shared whole, deferred decode and bytes included; null clears all; any other
// graphic is rendered, and its bytes are dropped so SaveToFile writes a bitmap.
void TJPEGImage::Assign(TPersistent* src) {
  if (auto* j = dynamic_cast<TJPEGImage*>(src)) {
    if (j == this) return;
    img_ = j->img_;
    lazy_ = j->lazy_;
    width_ = j->width_;
    height_ = j->height_;
    data_ = j->data_;  // shared: the bytes never change
    Changed();
    return;
  }
  if (!src) {
    img_ = NoPixels();
    lazy_.reset();
    width_ = height_ = 0;
    data_ = TGraphicData();
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(src)) {
    img_ = std::make_shared<const TPixelImage>(g->Render());
    lazy_.reset();
    width_ = img_->Width;
    height_ = img_->Height;
    data_ = TGraphicData();
    Changed();
    return;
  }
  TPersistent::Assign(src);
}
void TJPEGImage::LoadFromMemory(const void* d, size_t n) {
  // Decoding runs before any member changes: if it throws, the image keeps its previous state.
  img_ = std::make_shared<const TPixelImage>(VclDecodeJpeg((const uint8_t*)d, n));
  lazy_.reset();
  width_ = img_->Width;
  height_ = img_->Height;
  // The bytes are kept so SaveToFile can write them back unchanged.
  data_ = TGraphicData::Copy(d, n);
  Changed();
}
// The caller's bytes are copied first, since the deferred decode reads them later.
void TJPEGImage::LoadFromMemoryOnDemand(const void* d, size_t n) { LoadOnDemand(TGraphicData::Copy(d, n)); }
void TJPEGImage::LoadOnDemand(const TGraphicData& d) {
  int w = 0, h = 0;
  // The header's size becomes the size the later decode must match.
  VclJpegSize(d.Data(), d.Size(), w, h);
  LoadOnDemandSized(d, {TGraphicSize{w, h}});
}
void TJPEGImage::LoadOnDemandSized(const TGraphicData& d, const std::vector<TGraphicSize>& sizes) {
  if (sizes.size() != 1) {
    LoadOnDemand(d);
    return;
  }
  LoadOnDemandWithPixels(d, sizes[0], nullptr);
}
void TJPEGImage::LoadOnDemandWithPixels(const TGraphicData& d, TGraphicSize size, const uint32_t* pixels) {
  // Given pixels are used only with a positive size within VclMaxPicturePixels; otherwise the
  // bytes are decoded when needed.
  const bool usable = pixels && size.Width > 0 && size.Height > 0 &&
                      (int64_t)size.Width * size.Height <= VclMaxPicturePixels;
  auto l = std::make_shared<Lazy>();
  l->data = d;
  l->width = size.Width;
  l->height = size.Height;
  l->pixels = usable ? pixels : nullptr;
  img_ = NoPixels();
  lazy_ = std::move(l);
  // Width and height are answered from here without decoding.
  width_ = size.Width;
  height_ = size.Height;
  data_ = d;
  Changed();
}
namespace {
// The pixels of a picture whose size is known (from its header, or given to the loader):
// other pixels would change the picture's size under the controls laid out with it.
std::shared_ptr<const TPixelImage> DecodeJpegPicture(const TGraphicData& d, int width, int height) {
  auto img = std::make_shared<const TPixelImage>(VclDecodeJpeg(d.Data(), d.Size()));
  if (img->Width != width || img->Height != height)
    throw EInvalidGraphic("JPEG image is not valid: its size differs from the one given");
  return img;
}
// The pixels given with a picture's bytes, copied.  Then the pages wholly inside them are
// given back to the kernel: they are read-only pages of the program's file, which a later
// copy reads from the page cache again, and the copy alone stays resident.
std::shared_ptr<const TPixelImage> CopyGivenPixels(const uint32_t* pixels, int width, int height) {
  auto img = std::make_shared<TPixelImage>();
  img->Width = width;
  img->Height = height;
  const size_t n = (size_t)width * (size_t)height;
  img->Pixels.assign(pixels, pixels + n);
  // Only the given pixels' range is passed, after the copy is made, so the copy never reads pages
  // already given back.
  VoMemory_GiveBackPages(const_cast<uint32_t*>(pixels), n * sizeof(uint32_t), nullptr, nullptr);
  return img;
}
}  // namespace
void TJPEGImage::Decode() const {
  if (!lazy_) return;
  // The local copy keeps the Lazy alive after DecodeOnce has cleared lazy_.
  const std::shared_ptr<Lazy> l = lazy_;
  img_ = DecodeOnce(lazy_, "JPEG", std::shared_ptr<const TPixelImage>(NoPixels()), [&l](const TGraphicData& d) {
    // No decode was started ahead: the given pixels are copied if there are any, else the bytes
    // are decoded on this thread.
    if (!l->ahead.valid())
      return l->pixels ? CopyGivenPixels(l->pixels, l->width, l->height) : DecodeJpegPicture(d, l->width, l->height);
    // The fault of decoding ahead is raised here, on this thread; the decoding thread is let
    // go once no reader waits on it any more.
    const std::shared_future<std::shared_ptr<const TPixelImage>> ahead = std::move(l->ahead);
    // get waits for the result, or rethrows the worker's exception for DecodeOnce to catch and
    // log.
    return ahead.get();
  });
}
void TJPEGImage::DecodeAhead() const {
  // Nothing to do when nothing is deferred, when another copy already decoded, or when decoding
  // already started.
  if (!lazy_ || lazy_->result || lazy_->ahead.valid()) return;
  if (lazy_->pixels) {
    // Given pixels are only copied, by the first that needs them (a PixelsAhead caller on
    // its own thread, or the first use): no thread of their own.
    lazy_->ahead = std::async(std::launch::deferred, [p = lazy_->pixels, w = lazy_->width, h = lazy_->height] {
                     return CopyGivenPixels(p, w, h);
                   }).share();
    return;
  }
  // std::async throws std::system_error when no thread can be started; ahead then stays invalid
  // and Decode decodes on its own thread.
  try {
    // The worker reads only the bytes, which its copy of them keeps.
    lazy_->ahead = std::async(std::launch::async, [d = lazy_->data, w = lazy_->width, h = lazy_->height] {
                     return DecodeJpegPicture(d, w, h);
                   }).share();
  } catch (const std::system_error&) {
    // No thread to be had: decoded when needed.
  }
}
std::function<std::shared_ptr<const TPixelImage>()> TJPEGImage::PixelsAhead() const {
  // Empty unless a decode was started ahead and not yet taken; the callable keeps its own copy of
  // the future, so another thread may call it, and a deferred copy then runs on that thread.
  if (!lazy_ || lazy_->result || !lazy_->ahead.valid()) return {};
  return [ahead = lazy_->ahead] { return ahead.get(); };
}
// Render returns a copy of the pixels; SharedPixels shares them instead.
TPixelImage TJPEGImage::Render() const {
  Decode();
  return *img_;
}
std::shared_ptr<const TPixelImage> TJPEGImage::SharedPixels() const {
  Decode();
  return img_;
}
void TJPEGImage::SaveToFile(const String& f) const {
  // Without the original bytes the picture is saved as a bitmap; with them the file gets exactly
  // those bytes.
  if (data_.Empty()) {
    TGraphic::SaveToFile(f);
    return;
  }
  std::ofstream o(f, std::ios::binary | std::ios::trunc);
  if (!o) throw EFCreateError("Cannot create file \"" + f + "\"");
  o.write((const char*)data_.Data(), (std::streamsize)data_.Size());
}

// ---------------------------------------------------------------------------------------
// Icon handles: each live TIcon that was asked for its handle has an entry (its images,
// shared with the icon).
namespace {
using IconImages = std::shared_ptr<const std::vector<TPixelImage>>;
// Maps each handle to the icon's images under one mutex; the table is never freed, so icons
// destroyed at exit still find it.
struct IconTable {
  std::mutex m;
  std::unordered_map<HICON, IconImages> map;
};
IconTable& Icons() {
  static IconTable* t = new IconTable;
  return *t;
}
// The score is the sum of width and height differences, and the first smallest wins: for 16, 32
// and 48 pixel images and a wanted 24, scores 8, 8, 24 choose index 0; an empty list gives -1.
int ClosestImage(const std::vector<TPixelImage>& v, int w, int h) {
  int best = -1;
  int64_t bestScore = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    int64_t s = std::abs(v[i].Width - w) + std::abs(v[i].Height - h);
    if (best < 0 || s < bestScore) {
      best = (int)i;
      bestScore = s;
    }
  }
  return best;
}
const IconImages& NoImages() {
  static const IconImages* none = new IconImages(std::make_shared<const std::vector<TPixelImage>>());
  return *none;
}
}  // namespace

namespace {
// The images registered for a handle (null for an unknown handle).
IconImages FindIcon(HICON h) {
  // The images are returned as a shared pointer, so they stay alive after the lock is released
  // even if the icon registers others.
  auto& t = Icons();
  std::lock_guard<std::mutex> l(t.m);
  auto it = t.map.find(h);
  return it == t.map.end() ? nullptr : it->second;
}
}  // namespace

bool VclIconImages(HICON h, std::vector<TPixelImage>& out) {
  IconImages images = FindIcon(h);
  if (!images) return false;
  // Every image is copied out to the caller.
  out = *images;
  return true;
}
bool VclIconImage(HICON h, int size, TPixelImage& out) {
  IconImages images = FindIcon(h);
  if (!images || images->empty()) return false;
  // A square size is asked for and the closest image chosen, which is never -1 since the list is
  // not empty here.
  out = (*images)[(size_t)ClosestImage(*images, size, size)];
  return true;
}

// An icon not decoded yet, shared by its copies: the sizes of its images (VclIcoSizes) and,
// once the first copy needed them, the images.
struct TIcon::Lazy {
  TGraphicData data;
  // Images with sizes only, no pixels, from the directory or given by the loader; Decode compares
  // the decoded images with them in order.
  std::vector<TPixelImage> sizes;
  IconImages result;
};

TIcon::TIcon() : images_(NoImages()) {}
// Only an icon that made a handle has a table entry to remove.
TIcon::~TIcon() {
  if (handle_) {
    auto& t = Icons();
    std::lock_guard<std::mutex> l(t.m);
    t.map.erase(handle_);
  }
}
void TIcon::Decode() const {
  if (!lazy_) return;
  // VclIcoSizes made every check decoding makes: this gives the images it sized.
  const std::shared_ptr<Lazy> l = lazy_;
  // This reference stays valid while l holds the Lazy, after DecodeOnce clears lazy_.
  const std::vector<TPixelImage>& sizes = l->sizes;
  images_ = DecodeOnce(lazy_, "icon", NoImages(), [&sizes](const TGraphicData& d) {
    std::vector<TPixelImage> v = VclDecodeIco(d.Data(), d.Size(), false);
    bool same = v.size() == sizes.size();
    // Count and each width and height must match in order; a mismatch throws, and DecodeOnce then
    // leaves the icon with no images.
    for (size_t i = 0; same && i < v.size(); ++i) same = v[i].Width == sizes[i].Width && v[i].Height == sizes[i].Height;
    if (!same) throw EInvalidGraphic("Icon image is not valid: its images differ from its directory");
    return std::make_shared<const std::vector<TPixelImage>>(std::move(v));
  });
  // A failed decode leaves no image to point at.
  if (images_->empty()) current_ = -1;
}
// Sizes answer from the directory without decoding; Images decode first.
const std::vector<TPixelImage>& TIcon::Sizes() const { return lazy_ ? lazy_->sizes : *images_; }
const std::vector<TPixelImage>& TIcon::Images() const {
  Decode();
  return *images_;
}
// Registering decodes a deferred icon first, so the table always holds real images.
void TIcon::Reregister() const {
  if (!handle_) return;
  Decode();
  auto& t = Icons();
  std::lock_guard<std::mutex> l(t.m);
  t.map[handle_] = images_;
}
// An icon with no images has no handle; the first call makes one and registers it, which decodes a
// deferred icon.
HICON TIcon::GetHandle() const {
  if (Sizes().empty()) return nullptr;
  if (!handle_) {
    // The handle is the address of this icon: unique while it lives.
    handle_ = reinterpret_cast<HICON>(const_cast<TIcon*>(this));
    Reregister();
  }
  return handle_;
}
// Empty images are dropped and the image closest to 32x32 chosen; data_ is cleared, so an icon
// built from images saves as a bitmap.
void TIcon::SetImages(std::vector<TPixelImage> images) {
  auto kept = std::make_shared<std::vector<TPixelImage>>();
  for (auto& i : images)
    if (!i.Empty()) kept->push_back(std::move(i));
  lazy_.reset();
  images_ = std::move(kept);
  current_ = ClosestImage(*images_, 32, 32);
  data_ = TGraphicData();
  Reregister();
  Changed();
}
// Another icon is shared whole; if this icon has a handle, its table entry is updated to the new
// images.
void TIcon::Assign(TPersistent* src) {
  if (auto* i = dynamic_cast<TIcon*>(src)) {
    if (i == this) return;
    // The images are shared, never copied: nothing writes them.
    images_ = i->images_;
    lazy_ = i->lazy_;
    current_ = i->current_;
    data_ = i->data_;
    Reregister();
    Changed();
    return;
  }
  if (!src) {
    SetImages({});
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(src)) {
    SetImages({g->Render()});
    return;
  }
  TPersistent::Assign(src);
}
// Width and height come from the chosen image's entry in Sizes, so reading them never decodes.
int TIcon::GetWidth() const {
  const std::vector<TPixelImage>& v = Sizes();
  return current_ >= 0 && (size_t)current_ < v.size() ? v[(size_t)current_].Width : 0;
}
int TIcon::GetHeight() const {
  const std::vector<TPixelImage>& v = Sizes();
  return current_ >= 0 && (size_t)current_ < v.size() ? v[(size_t)current_].Height : 0;
}
// No image is scaled: the closest existing image is chosen instead.
void TIcon::SetSize(int w, int h) {
  current_ = ClosestImage(Sizes(), w, h);
  Changed();
}
TPixelImage TIcon::Render() const {
  const std::vector<TPixelImage>& v = Images();
  // An icon with no chosen image renders as an empty image.
  return current_ >= 0 && (size_t)current_ < v.size() ? v[(size_t)current_] : TPixelImage();
}
std::shared_ptr<const TPixelImage> TIcon::SharedPixels() const {
  const std::vector<TPixelImage>& v = Images();
  if (current_ < 0 || (size_t)current_ >= v.size()) return NoPixels();
  // The pointer aims at one image but shares ownership of the whole list.
  return std::shared_ptr<const TPixelImage>(images_, &v[(size_t)current_]);  // keeps the images
}
void TIcon::LoadFromMemory(const void* d, size_t n) {
  std::vector<TPixelImage> imgs = VclDecodeIco((const uint8_t*)d, n);
  SetImages(std::move(imgs));
  // Set after SetImages, which clears data_.
  data_ = TGraphicData::Copy(d, n);
}
void TIcon::LoadOnDemand(const TGraphicData& d) {
  auto l = std::make_shared<Lazy>();
  // When VclIcoSizes rejects the directory, the icon decodes at once instead of deferring.
  if (!VclIcoSizes(d.Data(), d.Size(), l->sizes)) {
    SetImages(VclDecodeIco(d.Data(), d.Size()));
    data_ = d;
    return;
  }
  l->data = d;
  Defer(std::move(l));
}
// Any handle made earlier is re-registered, which decodes the new icon right away; an icon with no
// handle stays deferred.
void TIcon::Defer(std::shared_ptr<Lazy> l) {
  data_ = l->data;
  lazy_ = std::move(l);
  images_ = NoImages();
  current_ = ClosestImage(lazy_->sizes, 32, 32);
  Reregister();
  Changed();
}
void TIcon::LoadOnDemandSized(const TGraphicData& d, const std::vector<TGraphicSize>& sizes) {
  // No given sizes: the directory is read instead.
  if (sizes.empty()) {
    LoadOnDemand(d);
    return;
  }
  // Decode compares the images with these sizes, as with the sizes of the directory.
  auto l = std::make_shared<Lazy>();
  l->data = d;
  l->sizes.reserve(sizes.size());
  for (const TGraphicSize& z : sizes) {
    // A size given to the loader becomes an image with dimensions and no pixels, the form
    // VclIcoSizes gives.
    TPixelImage img;
    img.Width = z.Width;
    img.Height = z.Height;
    l->sizes.push_back(std::move(img));
  }
  Defer(std::move(l));
}
void TIcon::SaveToFile(const String& f) const {
  if (data_.Empty()) {
    TGraphic::SaveToFile(f);
    return;
  }
  std::ofstream o(f, std::ios::binary | std::ios::trunc);
  if (!o) throw EFCreateError("Cannot create file \"" + f + "\"");
  o.write((const char*)data_.Data(), (std::streamsize)data_.Size());
}

// ---------------------------------------------------------------------------------------
TPicture::TPicture() {}
TPicture::~TPicture() {}
void TPicture::Changed() {
  // Counts every change, of the picture or of the graphic it holds.
  ++changes_;
  if (OnChange) OnChange(this);
}
// The picture owns the graphic and passes each of its changes on as its own; a null graphic
// empties the picture and still reports a change.
void TPicture::Take(std::unique_ptr<TGraphic> g) {
  graphic_ = std::move(g);
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  Changed();
}
namespace {
// A copy keeps the source's kind; any kind not listed becomes a bitmap.
std::unique_ptr<TGraphic> NewLike(TGraphic* g) {
  switch (g->Kind()) {
    case gkJpeg: return std::make_unique<TJPEGImage>();
    case gkIcon: return std::make_unique<TIcon>();
    default: return std::make_unique<TBitmap>();
  }
}
}  // namespace
// The extension is compared in lower case; an unknown one throws before the file is read, and the
// current graphic is replaced only after loading succeeds.
void TPicture::LoadFromFile(const String& f) {
  String ext = LowerCase(ExtractFileExt(f));
  std::unique_ptr<TGraphic> g;
  if (ext == ".bmp") g = std::make_unique<TBitmap>();
  else if (ext == ".ico") g = std::make_unique<TIcon>();
  else if (ext == ".jpg" || ext == ".jpeg") g = std::make_unique<TJPEGImage>();
  else throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
  g->LoadFromFile(f);
  Take(std::move(g));
}
namespace {
// The graphic for data with this signature ("BM", JPEG start marker, icon header).
std::unique_ptr<TGraphic> NewFor(const void* d, size_t n) {
  const uint8_t* p = (const uint8_t*)d;
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return std::make_unique<TBitmap>();
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xD8) return std::make_unique<TJPEGImage>();
  // An icon is recognised by its header's first four bytes, with 1 or 2 in the third.
  if (n >= 4 && p[0] == 0 && p[1] == 0 && (p[2] == 1 || p[2] == 2) && p[3] == 0) return std::make_unique<TIcon>();
  throw EInvalidGraphic("Unsupported picture format");
}
}  // namespace
// If loading throws, the picture keeps its previous graphic.
void TPicture::LoadFromMemory(const void* d, size_t n) {
  std::unique_ptr<TGraphic> g = NewFor(d, n);
  g->LoadFromMemory(d, n);
  Take(std::move(g));
}
void TPicture::LoadOnDemand(const TGraphicData& data) {
  std::unique_ptr<TGraphic> g = NewFor(data.Data(), data.Size());
  g->LoadOnDemand(data);
  Take(std::move(g));
}
void TPicture::LoadFromMemoryOnDemand(const void* d, size_t n) { LoadOnDemand(TGraphicData::Copy(d, n)); }
// The bytes are not copied and must outlive the picture and every copy of its graphic.
void TPicture::LoadFromStaticMemoryOnDemand(const void* d, size_t n) { LoadOnDemand(TGraphicData::Static(d, n)); }
namespace {
std::unique_ptr<TGraphic> NewOfKind(TGraphicKind kind) {
  switch (kind) {
    case gkBitmap: return std::make_unique<TBitmap>();
    case gkJpeg: return std::make_unique<TJPEGImage>();
    case gkIcon: return std::make_unique<TIcon>();
    default: throw EInvalidGraphic("Unsupported picture format");
  }
}
}  // namespace
// The kind is given, not read from the data; the sizes go to the graphic's own LoadOnDemandSized.
void TPicture::LoadFromStaticMemoryOnDemand(const void* d, size_t n, TGraphicKind kind,
                                            const std::vector<TGraphicSize>& sizes) {
  std::unique_ptr<TGraphic> g = NewOfKind(kind);
  g->LoadOnDemandSized(TGraphicData::Static(d, n), sizes);
  Take(std::move(g));
}
void TPicture::LoadFromStaticMemoryOnDemand(const void* d, size_t n, TGraphicKind kind,
                                            const std::vector<TGraphicSize>& sizes, const uint32_t* pixels) {
  // Given pixels are used only with exactly one size; a graphic whose class keeps the base
  // LoadOnDemandWithPixels ignores them.
  if (!pixels || sizes.size() != 1) {
    LoadFromStaticMemoryOnDemand(d, n, kind, sizes);
    return;
  }
  std::unique_ptr<TGraphic> g = NewOfKind(kind);
  g->LoadOnDemandWithPixels(TGraphicData::Static(d, n), sizes[0], pixels);
  Take(std::move(g));
}
void TPicture::LoadFromStream(TStream* s) {
  std::vector<uint8_t> b = s->ReadAll();
  LoadFromMemory(b.data(), b.size());
}
void TPicture::SaveToFile(const String& f) const {
  if (graphic_) graphic_->SaveToFile(f);
}
// Null empties the picture; another picture's graphic is copied, not shared by ownership.
void TPicture::Assign(TPersistent* src) {
  if (!src) {
    Take(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(src)) {
    if (p == this) return;
    SetGraphic(p->graphic_.get());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(src)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(src);
}
// The copy has the source's kind and takes its contents through Assign, then its transparency.
void TPicture::SetGraphic(TGraphic* g) {
  if (!g) {
    Take(nullptr);
    return;
  }
  if (g == graphic_.get()) return;
  std::unique_ptr<TGraphic> copy = NewLike(g);
  copy->Assign(g);
  copy->SetTransparent(g->GetTransparent());
  Take(std::move(copy));
}
// Any other graphic is replaced by a bitmap of its rendered pixels; the pointer returned is owned
// by the picture and valid until its graphic is next replaced.
TBitmap* TPicture::GetBitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
  auto b = std::make_unique<TBitmap>();
  if (graphic_) {
    b->SetImage(graphic_->Render());
    b->SetTransparent(graphic_->GetTransparent());
  }
  TBitmap* raw = b.get();
  Take(std::move(b));
  return raw;
}
void TPicture::SetBitmap(TBitmap* b) { SetGraphic(b); }
// As GetBitmap, but an empty graphic gives an icon with no images.
TIcon* TPicture::GetIcon() {
  if (auto* i = dynamic_cast<TIcon*>(graphic_.get())) return i;
  auto i = std::make_unique<TIcon>();
  if (graphic_ && !graphic_->GetEmpty()) i->SetImages({graphic_->Render()});
  TIcon* raw = i.get();
  Take(std::move(i));
  return raw;
}
void TPicture::SetIcon(TIcon* i) { SetGraphic(i); }
int TPicture::GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
int TPicture::GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }
// Forwarded to the graphic; an empty picture starts nothing.
void TPicture::DecodeAhead() const {
  if (graphic_) graphic_->DecodeAhead();
}
std::function<std::shared_ptr<const TPixelImage>()> TPicture::PixelsAhead() const {
  return graphic_ ? graphic_->PixelsAhead() : nullptr;
}
TPixelImage TPicture::Render() const { return graphic_ ? graphic_->Render() : TPixelImage(); }
// An empty picture shares the single empty image.
std::shared_ptr<const TPixelImage> TPicture::SharedPixels() const {
  return graphic_ ? graphic_->SharedPixels() : NoPixels();
}
