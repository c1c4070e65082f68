#include "SkinWindow.h"

#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "Urect2rgn.h"
#include "VoCommon.h"
#include "winapi_ext.h"

COLORREF VoReadColorKey() {
  const VoProfileBatch batch;  // one look at the ini file for the three keys
  const int32_t red = ReadIniInteger("Transparency_Color_Key", "Red", 255, ".ini");
  const int32_t green = ReadIniInteger("Transparency_Color_Key", "Green", 0, ".ini");
  const int32_t blue = ReadIniInteger("Transparency_Color_Key", "Blue", 0, ".ini");
  return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

namespace {
HRGN RegionOfPixels(const TPixelImage& pixels, COLORREF key) {
  const int n = VoCountRegionRects(pixels.Pixels.data(), pixels.Width, pixels.Height, key);
  std::vector<RECT> rects(static_cast<size_t>(n));
  VoFillRegionRects(pixels.Pixels.data(), pixels.Width, pixels.Height, rects.data(), n, key);
  return RectsToRegion(static_cast<DWORD>(n - 1), rects.data());
}

// The outline of a background that decodes ahead, built on a thread of its own from the
// decoded pixels as soon as they are there.  A region never taken is released.  Without a
// thread to be had the constructor throws std::system_error.
class OutlineAhead {
 public:
  OutlineAhead(std::function<std::shared_ptr<const TPixelImage>()> pixels, COLORREF key) {
    auto task = std::make_unique<Task>([pixels = std::move(pixels), key]() -> Outcome {
      std::shared_ptr<const TPixelImage> image;
      try {
        image = pixels();
      } catch (...) {
        return {};  // decoding's fault: reported where the picture is first needed
      }
      // A fault of the region builder passes to the taker.
      return {true, RegionOfPixels(*image, key)};
    });
    region_ = task->get_future();
    if (const int rc = VoThreads_Start(nullptr, TRUE, 0, &Run, task.get()); rc != 0)
      throw std::system_error(rc, std::generic_category(), "no thread for a window's outline");
    task.release();  // the thread's from here on
  }
  OutlineAhead(const OutlineAhead&) = delete;
  OutlineAhead& operator=(const OutlineAhead&) = delete;
  ~OutlineAhead() {
    if (!region_.valid()) return;
    try {
      if (HRGN r = region_.get().region) DeleteObject(r);
    } catch (...) {
    }
  }
  // The region made ahead (waiting for it; the region builder's fault is raised here), or
  // false when the pixels could not be had.
  bool Take(HRGN& region) {
    const Outcome o = region_.get();
    region = o.region;
    return o.decoded;
  }

 private:
  struct Outcome {
    bool decoded = false;
    HRGN region = nullptr;
  };
  using Task = std::packaged_task<Outcome()>;
  static void* Run(void* task) {
    std::unique_ptr<Task> t(static_cast<Task*>(task));
    (*t)();
    return nullptr;
  }

  std::future<Outcome> region_;
};
}  // namespace

void VoShapeWindow(TForm* form, TImage* background, COLORREF key) {
  if (!form || !background) return;
  HWND hWnd = form->GetHandle();
  // A built-in background not decoded yet is decoded when the window first needs its
  // outline (most windows are created at start and never shown), from the picture as it is
  // now; its bytes are shared, not copied.  A background that decodes ahead (the first
  // window's) has its outline built on a thread as soon as its pixels are there, and the
  // window takes it when it first needs it.  Should decoding fail, the outline is made as on
  // demand: the fault is reported there and the window stays rectangular.
  if (TGraphic* g = background->GetPicture()->GetGraphic(); g && !g->Decoded()) {
    auto picture = std::make_shared<TPicture>();
    picture->Assign(background->GetPicture());
    std::shared_ptr<OutlineAhead> ahead;
    if (auto pixels = g->PixelsAhead()) {
      try {
        ahead = std::make_shared<OutlineAhead>(std::move(pixels), key);
      } catch (const std::system_error&) {
        // No thread to be had: made on demand.
      }
    }
    form->SetRegionOnDemand([picture, key, ahead] {
      if (HRGN region = nullptr; ahead && ahead->Take(region)) return region;
      return RegionOfPixels(*picture->SharedPixels(), key);
    });
    return;
  }
  // The region builder's error passes to the caller: the window cannot be created.
  HRGN region = RegionOfPixels(*background->GetPicture()->SharedPixels(), key);
  if (region) SetWindowRgn(hWnd, region, TRUE);
}

void VoMakeBorderless(TForm* form) {
  HWND hWnd = form->GetHandle();
  SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)) & 0xFF33FFFFu));
}

namespace {
// One previous pointer position shared by every skinned window.
bool g_prevSet = false;
int g_prevX = 0;
int g_prevY = 0;
}  // namespace

void VoDragMove(TForm* form, TForm* target, TShiftState shift, int x, int y, int pressX, int pressY, int distance) {
  if (!g_prevSet) {
    g_prevX = pressX;
    g_prevY = pressY;
    g_prevSet = true;
  }
  if (shift.Contains(ssLeft)) {
    if (x != g_prevX) form->SetLeft(form->GetLeft() + x - pressX);
    if (y != g_prevY) form->SetTop(form->GetTop() + y - pressY);
    VoSnapToForm(form, target, distance);
  }
  g_prevX = x;
  g_prevY = y;
}

bool VoIsDocked(const TForm* form, int top, int left, int height, int width) {
  if (!form) return false;
  const int t = form->GetTop(), l = form->GetLeft(), h = form->GetHeight(), w = form->GetWidth();
  if ((t == top + height || t == top - h) && left - w <= l && l <= left + width) return true;
  if ((l == left + width || l == left - w) && top - h <= t && t <= top + height) return true;
  return false;
}

void VoMoveDocked(std::initializer_list<TForm*> forms, int top, int left, int height, int width, int dx, int dy,
                  bool alongX, bool alongY) {
  for (TForm* f : forms) {
    if (!VoIsDocked(f, top, left, height, width)) continue;
    if (alongX) f->SetLeft(f->GetLeft() + dx);
    if (alongY) f->SetTop(f->GetTop() + dy);
  }
}

namespace {
// Start of a span of length len inside [from, to): kept when it fits, else the least move
// that brings it inside (the start when it is longer than the span).
int Inside(int start, int len, int from, int to) {
  if (start + len > to) start = to - len;
  if (start < from) start = from;
  return start;
}
bool Fits(int start, int len, int from, int to) { return start >= from && start + len <= to; }
}  // namespace

TPoint VoPlaceBeside(const TForm* form, const TForm* main, int left, int top) {
  if (!form || !main) return TPoint(left, top);
  const TRect area = Screen->WorkAreaOfRect(main->GetBoundsRect());
  const int w = form->GetWidth(), h = form->GetHeight();
  const int mL = main->GetLeft(), mT = main->GetTop(), mR = mL + main->GetWidth(), mB = mT + main->GetHeight();
  // Across the shared edge: this side, else the other side, else clamped.
  const auto across = [](int at, int len, int other, int from, int to) {
    if (Fits(at, len, from, to)) return at;
    if (Fits(other, len, from, to)) return other;
    return Inside(at, len, from, to);
  };
  if (top == mB || top + h == mT) {  // below or above
    top = across(top, h, top == mB ? mT - h : mB, area.Top, area.Bottom);
    left = Inside(left, w, area.Left, area.Right);
  } else if (left == mR || left + w == mL) {  // right or left
    left = across(left, w, left == mR ? mL - w : mR, area.Left, area.Right);
    top = Inside(top, h, area.Top, area.Bottom);
  } else {
    left = Inside(left, w, area.Left, area.Right);
    top = Inside(top, h, area.Top, area.Bottom);
  }
  return TPoint(left, top);
}

void VoPlaceAndShowBeside(TForm* form, const TForm* main, int left, int top) {
  if (!form) return;
  const TPoint at = VoPlaceBeside(form, main, left, top);
  form->SetLeft(at.X);
  form->SetTop(at.Y);
  form->Show();
}

TForm* VoFindFormOfClass(const char* className) {
  if (!Application || !className) return nullptr;
  for (TForm* f : Application->Forms())
    if (f && f->ClassName() == className) return f;
  return nullptr;
}

bool VoSnapToForm(TForm* form, TForm* main, int d) {
  if (!form || !main || form == main) return false;
  const int mL = main->GetLeft(), mT = main->GetTop();
  const int mR = mL + main->GetWidth(), mB = mT + main->GetHeight();
  auto near = [d](int a, int b) { return a - b >= -d && a - b <= d; };
  auto L = [form] { return form->GetLeft(); };
  auto T = [form] { return form->GetTop(); };
  auto W = [form] { return form->GetWidth(); };
  auto H = [form] { return form->GetHeight(); };
  auto overlapsH = [&] { return L() + W() >= mL && L() <= mR; };
  auto overlapsV = [&] { return T() + H() >= mT && T() <= mB; };
  bool moved = false;
  auto setTop = [&](int v) { if (v != T()) moved = true; form->SetTop(v); };
  auto setLeft = [&](int v) { if (v != L()) moved = true; form->SetLeft(v); };

  // Each test reads the form's place afresh, so a step sees the moves before it.
  // 1. Below the main window, else above it.
  if (near(T(), mB)) {
    if (overlapsH()) setTop(mB);
  } else if (near(T() + H(), mT) && overlapsH()) {
    setTop(mT - H());
  }
  // 2. Left of it, else right of it.
  if (near(L() + W(), mL)) {
    if (overlapsV()) setLeft(mL - W());
  } else if (near(L(), mR) && overlapsV()) {
    setLeft(mR);
  }
  // 3. Docked at a side: tops aligned, else bottoms aligned.
  const auto atSide = [&] { return L() == mR || L() + W() == mL; };
  if (near(T(), mT)) {
    if (atSide()) setTop(mT);
  } else if (near(T() + H(), mB) && atSide()) {
    setTop(mB - H());
  }
  // 4. Docked above or below: left edges aligned, else right edges aligned.
  const auto atTopOrBottom = [&] { return T() == mB || T() + H() == mT; };
  if (near(L(), mL)) {
    if (atTopOrBottom()) setLeft(mL);
  } else if (near(L() + W(), mR) && atTopOrBottom()) {
    setLeft(mR - W());
  }
  return moved;
}
