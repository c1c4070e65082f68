// Graphics: colours, fonts, canvases, bitmaps, JPEG images, icons, pictures, image lists.
//
// Pixels are kept as 32-bit values 0xAABBGGRR: the low 24 bits are the TColor value of the
// pixel (red in the low byte), the high byte its alpha (255 opaque).  In memory the bytes are
// R, G, B, A.
#pragma once

#include "vcl_core.h"

class TComponent;

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
// System colours (resolved by ColorToRGB).
constexpr TColor clScrollBar = (TColor)0xFF000000, clBackground = (TColor)0xFF000001,
                 clActiveCaption = (TColor)0xFF000002, clMenu = (TColor)0xFF000004,
                 clWindow = (TColor)0xFF000005, clWindowFrame = (TColor)0xFF000006,
                 clMenuText = (TColor)0xFF000007, clWindowText = (TColor)0xFF000008,
                 clCaptionText = (TColor)0xFF000009, clHighlight = (TColor)0xFF00000D,
                 clHighlightText = (TColor)0xFF00000E, clBtnFace = (TColor)0xFF00000F,
                 clBtnShadow = (TColor)0xFF000010, clGrayText = (TColor)0xFF000011,
                 clBtnText = (TColor)0xFF000012, clBtnHighlight = (TColor)0xFF000014,
                 clInfoText = (TColor)0xFF000017, clInfoBk = (TColor)0xFF000018;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
// The plain 0x00BBGGRR value of a colour (system colours resolved).
TColor ColorToRGB(TColor Color);

// ---------------------------------------------------------------------------------------
// Fonts, pens, brushes
// ---------------------------------------------------------------------------------------
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1, ANSI_CHARSET = 0, GB2312_CHARSET = 134,
                       CHINESEBIG5_CHARSET = 136, SHIFTJIS_CHARSET = 128, HANGEUL_CHARSET = 129;

class TFont : public TPersistent {
 public:
  using ThisClass = TFont;
  TFont();
  void Assign(TPersistent* Source) override;
  // Assign from a font known to be one: copies every property, then OnChange fires.
  void AssignFont(const TFont& Source);
  // Every property equal to Source's.
  bool SameAs(const TFont& Source) const;

  String GetName() const { return name_; }
  const String& GetNameRef() const { return name_; }
  void SetName(const String& v);
  int GetSize() const;               // points
  void SetSize(int v);
  int GetHeight() const { return height_; }  // pixels; negative = character height
  void SetHeight(int v);
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  TFontStyles GetStyle() const { return style_; }
  void SetStyle(TFontStyles v);
  TFontCharset GetCharset() const { return charset_; }
  void SetCharset(TFontCharset v);
  TFontPitch GetPitch() const { return pitch_; }
  void SetPitch(TFontPitch v);

  VCL_PROPERTY(String, Name, GetName, SetName);
  VCL_PROPERTY(int, Size, GetSize, SetSize);
  VCL_PROPERTY(int, Height, GetHeight, SetHeight);
  VCL_PROPERTY(TColor, Color, GetColor, SetColor);
  VCL_PROPERTY(TFontStyles, Style, GetStyle, SetStyle);
  VCL_PROPERTY(TFontCharset, Charset, GetCharset, SetCharset);
  VCL_PROPERTY(TFontPitch, Pitch, GetPitch, SetPitch);
  std::function<void(TObject*)> OnChange;

 private:
  void Changed();
  String name_ = "Tahoma";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TBrush : public TPersistent {
 public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  void Assign(TPersistent* Source) override;
};
class TPen : public TPersistent {
 public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  void Assign(TPersistent* Source) override;
};

struct TPoint {
  int X = 0, Y = 0;
  TPoint() = default;
  TPoint(int x, int y) : X(x), Y(y) {}
  bool operator==(const TPoint&) const = default;
};
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRect() = default;
  TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline TPoint Point(int x, int y) { return TPoint(x, y); }
inline TRect Bounds(int l, int t, int w, int h) { return TRect(l, t, l + w, t + h); }

class TGraphic;
class TBitmap;

// ---------------------------------------------------------------------------------------
// Canvas of a bitmap: pixel access and simple drawing
// ---------------------------------------------------------------------------------------
class TCanvas : public TPersistent {
 public:
  explicit TCanvas(TBitmap* target);
  ~TCanvas() override;

  // Canvas->Pixels[x][y]: the TColor of a pixel; reading outside gives clNone (-1 as the
  // platform does: 0xFFFFFFFF), writing outside does nothing.
  class PixelRef : public TPropOps<PixelRef, TColor> {
   public:
    PixelRef(TCanvas* c, int x, int y) : c_(c), x_(x), y_(y) {}
    PixelRef(const PixelRef&) = default;
    TColor get() const;
    void set(const TColor& v) const;
    const PixelRef& operator=(TColor v) const { set(v); return *this; }
    const PixelRef& operator=(const PixelRef& r) const { set(r.get()); return *this; }
   private:
    TCanvas* c_;
    int x_, y_;
  };
  class PixelColumn {
   public:
    PixelColumn(TCanvas* c, int x) : c_(c), x_(x) {}
    PixelRef operator[](int y) const { return PixelRef(c_, x_, y); }
   private:
    TCanvas* c_;
    int x_;
  };
  class PixelsProp {
   public:
    explicit PixelsProp(TCanvas* c) : c_(c) {}
    PixelsProp(const PixelsProp&) = delete;
    PixelColumn operator[](int x) const { return PixelColumn(c_, x); }
   private:
    TCanvas* c_;
  };
  PixelsProp Pixels{this};
  TColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  TBrush* Brush;
  TPen* Pen;
  TFont* Font;
  void FillRect(const TRect& R);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  // Draws a graphic at X, Y (alpha-blended over the existing pixels).
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  // Text is measured with a simple model (the view draws real text); TextOut only records
  // the text drawn.
  void TextOut(int X, int Y, const String& Text);
  int TextWidth(const String& Text) const;
  int TextHeight(const String& Text) const;
  const std::vector<std::pair<TPoint, String>>& TextsDrawn() const { return texts_; }
  TBitmap* Bitmap() const { return bmp_; }

 private:
  TBitmap* bmp_;
  TPoint pen_;
  std::vector<std::pair<TPoint, String>> texts_;
};

// ---------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------
// A decoded image: width, height and 0xAABBGGRR pixels, row by row from the top.
struct TPixelImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Limits that every decoder enforces before allocating.
constexpr int VclMaxPictureDimension = 16384;
constexpr int64_t VclMaxPicturePixels = 64ll * 1024 * 1024;

// The bytes of a picture file, shared by the copies of a picture and never changed: bytes of
// its own (Copy), or a view of bytes that outlive the picture and every copy of it, such as
// the pictures built into the program (Static: nothing is copied).
class TGraphicData {
 public:
  TGraphicData() = default;
  static TGraphicData Copy(const void* Data, size_t Size);
  static TGraphicData Static(const void* Data, size_t Size);
  const uint8_t* Data() const { return p_.get(); }
  size_t Size() const { return n_; }
  bool Empty() const { return n_ == 0; }

 private:
  std::shared_ptr<const uint8_t> p_;
  size_t n_ = 0;
};

// The kinds of picture file, and the size of one of a file's images: what a program that
// carries pictures built in knows of each without reading its bytes.
enum TGraphicKind { gkBitmap, gkJpeg, gkIcon };
struct TGraphicSize {
  int Width = 0;
  int Height = 0;
};

// The program's block of built-in pictures (their bytes and carried pixels): read-only data
// of the program's file, mapped privately and never written.  Once a picture whose bytes lie
// in it has been decoded, the block's whole pages are given back to the kernel: the kernel
// maps the page-cache block (folio) around each page read, which can hold pictures no window
// has shown; a later read takes the pages from the page cache again.  Only a range of
// read-only data of a file may be given (writable memory would lose what was written).
// Called again, it replaces the block; a null or empty range gives nothing back.
void VclSetBuiltinPictureBlock(const void* Begin, const void* End);

class TGraphic : public TPersistent {
 public:
  // The kind of graphic: a JPEG picture or an icon (or a class made from one) says so;
  // any other graphic is of the bitmap's kind.
  virtual TGraphicKind Kind() const { return gkBitmap; }
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int v);
  virtual void SetHeight(int v);
  virtual bool GetEmpty() const { return GetWidth() <= 0 || GetHeight() <= 0; }
  // False while a picture loaded on demand is not decoded yet.
  virtual bool Decoded() const { return true; }
  // For a picture loaded on demand that will be needed soon (the first window's background):
  // a JPEG picture starts decoding on a thread of its own, and its first use takes the result
  // (the same pixels, or the same fault then).  Other pictures decode when needed.
  virtual void DecodeAhead() const {}
  // While the picture decodes ahead and no use of it has taken the result yet: a call that
  // waits for the decoded pixels and gives them (or raises decoding's fault), for work on the
  // pixels on another thread; it may be made on any thread.  Empty otherwise.
  virtual std::function<std::shared_ptr<const TPixelImage>()> PixelsAhead() const { return {}; }
  // The picture as 32-bit pixels (for drawing, regions and the view).
  virtual TPixelImage Render() const = 0;
  // The same pixels without copying them where the graphic holds them decoded (bitmaps,
  // JPEG pictures, icons): shared with the graphic, never null, and never changed while
  // held (a bitmap drawn on later first takes pixels of its own, then tells of the change).
  // The default holds a copy (Render).
  virtual std::shared_ptr<const TPixelImage> SharedPixels() const;
  // Loading: the whole file or memory block; raises EInvalidGraphic on bad data and
  // EFOpenError when the file cannot be read.
  virtual void LoadFromMemory(const void* Data, size_t Size) = 0;
  // As LoadFromMemory, but the pixels are decoded when first needed: the headers are read
  // now (their faults raise here, as in LoadFromMemory) and the bytes are kept, shared and
  // not copied.  Bitmaps and icons are decoded at once when only decoding can tell whether
  // they are sound (run-length-compressed bitmaps, icons with PNG-compressed images), so
  // that a picture loaded here never fails later.  A JPEG picture is only sound as far as
  // its header: should its decoding fail later, it shows nothing and the fault goes to the
  // debug output.  The default loads at once.
  virtual void LoadOnDemand(const TGraphicData& Data);
  // As LoadOnDemand for bytes whose images' sizes are known already (one size for a bitmap
  // or JPEG picture; an icon's in the order of its directory): nothing of the bytes is read
  // until the pixels are needed.  Should the decoded pixels then differ from these sizes,
  // or decoding fail, the picture shows nothing and the fault goes to the debug output.
  // The default reads the header as LoadOnDemand does.
  virtual void LoadOnDemandSized(const TGraphicData& Data, const std::vector<TGraphicSize>& Sizes);
  // As LoadOnDemandSized for one image whose decoded pixels come with the bytes (Width x
  // Height 0xAABBGGRR values, row by row from the top), such as those a program carries
  // built in beside its start-up pictures: when the pixels are first needed they are copied
  // instead of decoded, and then the pages wholly inside them are given back to the kernel
  // (a later copy reads them from the program's file again).  So Pixels must point into
  // read-only data of a loaded file (never the heap: pages given back there would read as
  // zeros) and hold exactly what decoding the bytes gives.  A JPEG picture takes them;
  // the default, and a null Pixels, load as LoadOnDemandSized.
  virtual void LoadOnDemandWithPixels(const TGraphicData& Data, TGraphicSize Size, const uint32_t* Pixels);
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream);
  virtual void SaveToFile(const String& FileName) const;
  bool GetTransparent() const { return transparent_; }
  virtual void SetTransparent(bool v) { transparent_ = v; Changed(); }
  std::function<void(TObject*)> OnChange;

  // Properties on the graphic kinds themselves (TBitmap, TJPEGImage, TIcon) are declared
  // there; these calls work on every kind.
  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }

 protected:
  void Changed() { if (OnChange) OnChange(this); }
  bool transparent_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
 public:
  using ThisClass = TBitmap;
  TBitmap();
  TBitmap(int w, int h);
  ~TBitmap() override;
  // Any graphic: its pixels are copied (another bitmap's are shared until either changes).
  void Assign(TPersistent* Source) override;
  int GetWidth() const override;
  int GetHeight() const override;
  void SetWidth(int v) override;
  void SetHeight(int v) override;
  void SetSize(int w, int h);
  TPixelImage Render() const override { return Image(); }
  std::shared_ptr<const TPixelImage> SharedPixels() const override;
  // BMP files: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or with bit fields,
  // bottom-up or top-down.
  void LoadFromMemory(const void* Data, size_t Size) override;
  void LoadOnDemand(const TGraphicData& Data) override;
  void LoadOnDemandSized(const TGraphicData& Data, const std::vector<TGraphicSize>& Sizes) override;
  bool Decoded() const override { return !lazy_; }
  void SaveToFile(const String& FileName) const override;  // 32-bit BMP
  void SetImage(TPixelImage img);
  const TPixelImage& Image() const;
  // Raw row access for fast readers (the region builder): Width values 0xAABBGGRR.  The
  // writable form first gives the bitmap pixels of its own.
  uint32_t* ScanLine(int Row);
  const uint32_t* ScanLine(int Row) const;
  TCanvas* GetCanvas() const { return canvas_; }
  TPixelFormat GetPixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat f) { format_ = f; }
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor c) { tcolor_ = c; tmode_ = tmFixed; }
  void PixelsChanged() { Changed(); }

  VCL_PROPERTY(int, Width, GetWidth, SetWidth);
  VCL_PROPERTY(int, Height, GetHeight, SetHeight);
  VCL_PROPERTY(TPixelFormat, PixelFormat, GetPixelFormat, SetPixelFormat);
  VCL_PROPERTY(TColor, TransparentColor, GetTransparentColor, SetTransparentColor);
  VCL_PROPERTY(bool, Transparent, GetTransparent, SetTransparent);
  TCanvas* const Canvas;
  TTransparentMode TransparentMode = tmAuto;

 private:
  struct Lazy;
  void Decode() const;
  // Never null; shared with the bitmaps assigned from this one until one of them changes.
  mutable std::shared_ptr<TPixelImage> img_;
  // While the pixels are not decoded: the bytes and size, shared by the copies.
  mutable std::shared_ptr<Lazy> lazy_;
  TCanvas* canvas_;
  TPixelFormat format_ = pfDevice;
  TColor tcolor_ = clDefault;
  TTransparentMode tmode_ = tmAuto;
};

// JPEG pictures, decoded with the system's JPEG library.
class TJPEGImage : public TGraphic {
 public:
  using ThisClass = TJPEGImage;
  TJPEGImage();
  TGraphicKind Kind() const override { return gkJpeg; }
  void Assign(TPersistent* Source) override;  // a JPEG picture not yet decoded stays so
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  TPixelImage Render() const override;
  std::shared_ptr<const TPixelImage> SharedPixels() const override;
  void LoadFromMemory(const void* Data, size_t Size) override;
  // As LoadFromMemory, but only the header is read now (its faults raise as there) and the
  // pixels are decoded when first needed.  For pictures whose data is known to be good, such
  // as those built into the program: should decoding fail later, the picture shows nothing
  // and the fault goes to the debug output.
  void LoadFromMemoryOnDemand(const void* Data, size_t Size);
  void LoadOnDemand(const TGraphicData& Data) override;
  void LoadOnDemandSized(const TGraphicData& Data, const std::vector<TGraphicSize>& Sizes) override;
  // The pixels are copied when first needed, neither decoded nor read from the bytes (which
  // stay the picture's: SaveToFile writes them); DecodeAhead starts no thread, and the copy
  // is made by the first use or PixelsAhead caller, on its own thread.
  void LoadOnDemandWithPixels(const TGraphicData& Data, TGraphicSize Size, const uint32_t* Pixels) override;
  bool Decoded() const override { return !lazy_; }
  void DecodeAhead() const override;
  std::function<std::shared_ptr<const TPixelImage>()> PixelsAhead() const override;
  void SaveToFile(const String& FileName) const override;  // writes the original bytes
  void DIBNeeded() { Decode(); }
  bool Grayscale = false;
  VCL_PROPERTY_RO(int, Width, GetWidth);
  VCL_PROPERTY_RO(int, Height, GetHeight);

 private:
  struct Lazy;
  void Decode() const;
  // Never null; shared by copies (never written: every change replaces it).
  mutable std::shared_ptr<const TPixelImage> img_;
  // While the pixels are not decoded: shared by the copies, the first of which that needs
  // the pixels decodes them for all.
  mutable std::shared_ptr<Lazy> lazy_;
  int width_ = 0;
  int height_ = 0;
  TGraphicData data_;  // the file's bytes, shared by copies
};

// Icons: ICO files with one or more images (1, 4, 8, 24 and 32 bits per pixel, with the AND
// mask, or PNG-compressed entries are refused).  The shown image is the one closest to
// 32 x 32 (SetSize chooses another); Handle gives an HICON for the tray and the view.
class TIcon : public TGraphic {
 public:
  using ThisClass = TIcon;
  TIcon();
  TGraphicKind Kind() const override { return gkIcon; }
  ~TIcon() override;
  void Assign(TPersistent* Source) override;  // an icon, or a bitmap (one image)
  int GetWidth() const override;
  int GetHeight() const override;
  void SetSize(int w, int h);                 // chooses the image closest to w x h
  TPixelImage Render() const override;
  std::shared_ptr<const TPixelImage> SharedPixels() const override;
  void LoadFromMemory(const void* Data, size_t Size) override;
  void LoadOnDemand(const TGraphicData& Data) override;
  void LoadOnDemandSized(const TGraphicData& Data, const std::vector<TGraphicSize>& Sizes) override;
  bool Decoded() const override { return !lazy_; }
  void SaveToFile(const String& FileName) const override;  // writes the original bytes
  const std::vector<TPixelImage>& Images() const;
  void SetImages(std::vector<TPixelImage> images);
  // The icon's handle.  Valid while the icon lives; VclIconImages reads it.
  HICON GetHandle() const;
  VCL_PROPERTY_RO(HICON, Handle, GetHandle);
  VCL_PROPERTY_RO(int, Width, GetWidth);
  VCL_PROPERTY_RO(int, Height, GetHeight);

 private:
  struct Lazy;
  // Holds the bytes and images' sizes of l until the images are needed.
  void Defer(std::shared_ptr<Lazy> l);
  void Decode() const;
  void Reregister() const;
  const std::vector<TPixelImage>& Sizes() const;
  // Never null; shared with the icons assigned from this one (images are never written:
  // every change replaces them).
  mutable std::shared_ptr<const std::vector<TPixelImage>> images_;
  // While the images are not decoded: the bytes and the images' sizes, shared by the copies.
  mutable std::shared_ptr<Lazy> lazy_;
  mutable int current_ = -1;
  TGraphicData data_;
  mutable HICON handle_ = nullptr;
};

// The images behind an icon handle (from TIcon::Handle).  False for an unknown handle.
bool VclIconImages(HICON Icon, std::vector<TPixelImage>& Images);
// The image of an icon handle closest to the given size.
bool VclIconImage(HICON Icon, int PreferredSize, TPixelImage& Image);

// Decoders, usable on their own (the fuzz targets and benchmarks call them).  Each raises
// EInvalidGraphic with a message that names the fault.
TPixelImage VclDecodeBmp(const uint8_t* Data, size_t Size);
TPixelImage VclDecodeJpeg(const uint8_t* Data, size_t Size);
// The size a JPEG image decodes to, from its header alone (the same checks as decoding):
// read from the frame header directly when the segments before the first scan have the
// plain layout (VclJpegSizeFromMarkers), otherwise by the JPEG library.
void VclJpegSize(const uint8_t* Data, size_t Size, int& Width, int& Height);
// The two ways: the walk answers false for anything it does not know to be plain (then the
// library decides); whenever it answers, the library gives the same size without a fault.
bool VclJpegSizeFromMarkers(const uint8_t* Data, size_t Size, int& Width, int& Height);
void VclJpegSizeFromLibrary(const uint8_t* Data, size_t Size, int& Width, int& Height);
// The size VclDecodeBmp gives, after all of its checks, from the headers alone: decoding a
// bitmap accepted here cannot fail.  A fault raises as in VclDecodeBmp; false when only
// decoding can tell (run-length-compressed pixels).
bool VclBmpSize(const uint8_t* Data, size_t Size, int& Width, int& Height);
// An icon's images in directory order; an image that cannot be read (bitmap or
// PNG-compressed) is left out with a level-1 trace line (unless Trace is false), and only an
// icon without any readable image raises.
std::vector<TPixelImage> VclDecodeIco(const uint8_t* Data, size_t Size, bool Trace = true);
// The images VclDecodeIco gives, with their sizes only (no pixels), after the same checks and
// with the same trace lines: decoding an icon accepted here gives exactly these images.  A
// fault raises as in VclDecodeIco; false, before any trace line, when only decoding can tell
// (an image is PNG-compressed).
bool VclIcoSizes(const uint8_t* Data, size_t Size, std::vector<TPixelImage>& Sizes);
std::vector<uint8_t> VclEncodeBmp32(const TPixelImage& Image);

// Where the decoders report what they pass over (an icon image that cannot be read): a
// trace level and a line ending in "\n".  The program points it at its debug output; while
// it is unset nothing is reported.
using VclTraceSink = void (*)(int Level, const char* Line);
void VclSetTraceSink(VclTraceSink Sink);

// ---------------------------------------------------------------------------------------
// TPicture: holds one graphic of any kind
// ---------------------------------------------------------------------------------------
class TPicture : public TPersistent {
 public:
  using ThisClass = TPicture;
  TPicture();
  ~TPicture() override;
  // By extension: .bmp, .ico, .jpg, .jpeg (case ignored).  Any other raises
  // EInvalidGraphic "Unknown picture file extension (.xyz)"; bad data raises
  // EInvalidGraphic; a missing file EFOpenError.  On failure the picture keeps its content.
  void LoadFromFile(const String& FileName);
  // Kind chosen from the data's signature ("BM", JPEG start marker, icon header).
  void LoadFromMemory(const void* Data, size_t Size);
  // The same, with the pixels decoded when first needed (TGraphic::LoadOnDemand); the bytes
  // are copied.
  void LoadFromMemoryOnDemand(const void* Data, size_t Size);
  // The same without copying the bytes: only for bytes that outlive the picture and every
  // copy of it, such as the pictures built into the program.
  void LoadFromStaticMemoryOnDemand(const void* Data, size_t Size);
  // The same for bytes whose kind and images' sizes are known already, as the pictures built
  // into a program carry them (TGraphic::LoadOnDemandSized): nothing of the bytes is read
  // until the pixels are needed, so that pictures no window shows stay on disk.
  void LoadFromStaticMemoryOnDemand(const void* Data, size_t Size, TGraphicKind Kind,
                                    const std::vector<TGraphicSize>& Sizes);
  // The same with the decoded pixels of a one-image picture given beside its bytes
  // (TGraphic::LoadOnDemandWithPixels: read-only data of the program, exactly what decoding
  // gives); null Pixels loads as above.
  void LoadFromStaticMemoryOnDemand(const void* Data, size_t Size, TGraphicKind Kind,
                                    const std::vector<TGraphicSize>& Sizes, const uint32_t* Pixels);
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const String& FileName) const;
  void Assign(TPersistent* Source) override;  // a picture, a graphic or null (clears)

  TGraphic* GetGraphic() const { return graphic_.get(); }
  void SetGraphic(TGraphic* g);               // copies g
  // The picture as a bitmap.  A JPEG or icon picture is converted to a bitmap with the same
  // pixels (the picture's graphic becomes that bitmap); an empty picture gets an empty
  // bitmap.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* b);
  // The picture as an icon; a bitmap or JPEG picture becomes a one-image icon.
  TIcon* GetIcon();
  void SetIcon(TIcon* i);
  int GetWidth() const;
  int GetHeight() const;
  // Copy of the pixels of whatever the picture holds (empty image when none).
  TPixelImage Render() const;
  // TGraphic::SharedPixels of the picture's graphic (an empty image when none).
  std::shared_ptr<const TPixelImage> SharedPixels() const;

  // TGraphic::DecodeAhead and TGraphic::PixelsAhead of the picture's graphic.
  void DecodeAhead() const;
  std::function<std::shared_ptr<const TPixelImage>()> PixelsAhead() const;

  VCL_PROPERTY(TGraphic*, Graphic, GetGraphic, SetGraphic);
  VCL_PROPERTY_RO_MUTABLE(TBitmap*, Bitmap, GetBitmap);
  VCL_PROPERTY_RO_MUTABLE(TIcon*, Icon, GetIcon);
  VCL_PROPERTY_RO(int, Width, GetWidth);
  VCL_PROPERTY_RO(int, Height, GetHeight);
  std::function<void(TObject*)> OnChange;
  // Counts the changes so far: a reader can tell that the picture is still what it saw.
  uint64_t GetChangeCount() const { return changes_; }

 private:
  void Take(std::unique_ptr<TGraphic> g);
  void LoadOnDemand(const TGraphicData& data);
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
  uint64_t changes_ = 0;
};

