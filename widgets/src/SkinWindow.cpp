#include "SkinWindow.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <tuple>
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

namespace {
// Start of a span of length len inside [from, to): kept when it fits, else the least move
// that brings it inside (the start when it is longer than the span).
int Inside(int start, int len, int from, int to) {
  if (start + len > to) start = to - len;
  if (start < from) start = from;
  return start;
}
TDockSide Opposite(TDockSide s) {
  switch (s) {
    case TDockSide::Below: return TDockSide::Above;
    case TDockSide::Above: return TDockSide::Below;
    case TDockSide::Right: return TDockSide::Left;
    default: return TDockSide::Right;
  }
}
bool Vertical(TDockSide s) { return s == TDockSide::Below || s == TDockSide::Above; }
bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The window's rectangle on a side of main, `offset` along it.
TRect AtSide(TDockSide side, int offset, int w, int h, const TRect& main) {
  switch (side) {
    case TDockSide::Below: return Bounds(main.Left + offset, main.Bottom, w, h);
    case TDockSide::Above: return Bounds(main.Left + offset, main.Top - h, w, h);
    case TDockSide::Right: return Bounds(main.Right, main.Top + offset, w, h);
    default: return Bounds(main.Left - w, main.Top + offset, w, h);
  }
}
// The rectangle moved the least into the area (its top left corner inside when it is larger).
TRect IntoArea(const TRect& r, const TRect& area) {
  return Bounds(Inside(r.Left, r.Width(), area.Left, area.Right), Inside(r.Top, r.Height(), area.Top, area.Bottom),
                r.Width(), r.Height());
}
// The part of the main window's smaller side that a docked window may cover along its edge.
constexpr int kEdgeStripPart = 16;

// The windows docked to one main window, in the order they were docked: each with its side,
// its offset along it and the place it last took.  Owned by the main window; a docked window
// that goes away leaves it.
class TDockGroup : public TComponent {
 public:
  using ThisClass = TDockGroup;
  static constexpr const char* kName = "VoDockGroup";
  explicit TDockGroup(TComponent* owner) : TComponent(owner) { SetName(kName); }

  struct Member {
    TForm* form;
    TDockSide side;
    int offset;
    TPoint placed;
  };

  static TDockGroup* Of(const TForm* main, bool make) {
    if (!main) return nullptr;
    if (auto* g = dynamic_cast<TDockGroup*>(main->FindComponent(kName))) return g;
    return make ? new TDockGroup(const_cast<TForm*>(main)) : nullptr;
  }
  Member* Find(const TForm* f) {
    for (Member& m : members_)
      if (m.form == f) return &m;
    return nullptr;
  }
  Member& Dock(TForm* f, TDockSide side, int offset) {
    if (Member* m = Find(f)) {
      m->side = side;
      m->offset = offset;
      return *m;
    }
    FreeNotification(f);
    members_.push_back(Member{f, side, offset, TPoint(f->GetLeft(), f->GetTop())});
    return members_.back();
  }
  void Undock(TForm* f) {
    if (!Find(f)) return;
    RemoveFreeNotification(f);
    f->RemoveFreeNotification(this);
    Erase(f);
  }
  std::vector<Member>& Members() { return members_; }
  // The places of the shown windows docked to main other than f.
  std::vector<TRect> OthersThan(const TForm* f) const {
    std::vector<TRect> r;
    for (const Member& m : members_)
      if (m.form != f && m.form->GetVisible()) r.push_back(m.form->GetBoundsRect());
    return r;
  }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) Erase(c);
  }

 private:
  void Erase(const TComponent* c) {
    members_.erase(std::remove_if(members_.begin(), members_.end(), [c](const Member& m) { return m.form == c; }),
                   members_.end());
  }
  std::vector<Member> members_;
};

TRect WorkAreaOf(const TForm* main) { return Screen->WorkAreaOfRect(main->GetBoundsRect()); }

bool OffEveryMonitor(const TRect& r) {
  const std::vector<TVclMonitor> monitors = Screen->GetMonitors();
  return std::none_of(monitors.begin(), monitors.end(), [&](const TVclMonitor& m) { return Overlap(r, m.Bounds); });
}

// The side and offset of a window that touches main's place (VoIsDocked).
void RelationOfPlace(const TForm* f, const TRect& main, TDockSide& side, int& offset) {
  const int l = f->GetLeft(), t = f->GetTop(), h = f->GetHeight();
  if (t == main.Bottom) side = TDockSide::Below, offset = l - main.Left;
  else if (t + h == main.Top) side = TDockSide::Above, offset = l - main.Left;
  else if (l == main.Right) side = TDockSide::Right, offset = t - main.Top;
  else side = TDockSide::Left, offset = t - main.Top;
}

// The member takes the place derived from its relation; others are the shown members placed before.
void TakePlace(TDockGroup::Member& m, const TForm* main, const std::vector<TRect>& others) {
  TForm* f = m.form;
  const TPoint at = VoDockedPlace(m.side, m.offset, f->GetWidth(), f->GetHeight(), main->GetBoundsRect(),
                                  WorkAreaOf(main), others);
  if (at.X != f->GetLeft() || at.Y != f->GetTop()) f->SetBounds(at.X, at.Y, f->GetWidth(), f->GetHeight());
  m.placed = TPoint(f->GetLeft(), f->GetTop());
}
}  // namespace

TPoint VoDockedPlace(TDockSide side, int offset, int width, int height, const TRect& main, const TRect& area,
                     const std::vector<TRect>& others, TDockSide* taken) {
  // The places tried, in the order that settles a tie: the side, the opposite side (both at
  // the offset), the two sides of the other axis (at offset 0); each slid along the side and
  // moved across into the area the least.
  const TDockSide order[4] = {side, Opposite(side), Vertical(side) ? TDockSide::Right : TDockSide::Below,
                              Vertical(side) ? TDockSide::Left : TDockSide::Above};
  const TRect wanted = AtSide(side, offset, width, height, main);
  // A strip of a window's edge this deep may be covered (a window a few pixels short of room
  // or a few pixels wider than the main window stays on its side).
  const int strip = std::min(main.Width(), main.Height()) / kEdgeStripPart;
  const auto covers = [strip](const TRect& r, const TRect& o) {
    return std::min(std::min(r.Right, o.Right) - std::max(r.Left, o.Left),
                    std::min(r.Bottom, o.Bottom) - std::max(r.Top, o.Top)) > strip;
  };
  TDockSide best = side;
  TRect bestRect;
  std::tuple<int, long long, int> bestRank;
  for (int i = 0; i < 4; ++i) {
    const TRect r = IntoArea(AtSide(order[i], i < 2 ? offset : 0, width, height, main), area);
    const bool coversOther = std::any_of(others.begin(), others.end(), [&](const TRect& o) { return covers(r, o); });
    const bool coversMain = covers(r, main);
    const long long dx = r.Left - wanted.Left, dy = r.Top - wanted.Top;
    // Covering no window first, then covering other docked windows but not the main window
    // (the window stays against the main window, in front of them); then the least distance
    // moved (squared); then the order above.
    const std::tuple<int, long long, int> rank(coversMain ? 2 : coversOther ? 1 : 0, dx * dx + dy * dy, i);
    if (i == 0 || rank < bestRank) {
      bestRank = rank;
      best = order[i];
      bestRect = r;
    }
  }
  if (taken) *taken = best;
  return TPoint(bestRect.Left, bestRect.Top);
}

TPoint VoPlaceBeside(const TForm* form, const TForm* main, TDockSide side) {
  if (!form || !main) return form ? TPoint(form->GetLeft(), form->GetTop()) : TPoint(0, 0);
  return VoDockedPlace(side, 0, form->GetWidth(), form->GetHeight(), main->GetBoundsRect(), WorkAreaOf(main), {});
}

void VoOpenDocked(TForm* form, TForm* main, TDockSide side) {
  if (!form) return;
  if (main && main != form) {
    TDockGroup* g = TDockGroup::Of(main, true);
    TDockGroup::Member& m = g->Dock(form, side, 0);
    TakePlace(m, main, g->OthersThan(form));
  }
  form->Show();
}

void VoFollowDocked(TForm* main, std::initializer_list<TForm*> forms, TPoint from) {
  if (!main) return;
  const TRect before = Bounds(from.X, from.Y, main->GetWidth(), main->GetHeight());
  TDockGroup* g = TDockGroup::Of(main, false);
  // Who is docked: a window where it last took its place keeps its relation; any other
  // window is docked when it touched the main window before the move.
  for (TForm* f : forms) {
    if (!f || f == main) continue;
    TDockGroup::Member* m = g ? g->Find(f) : nullptr;
    if (m && m->placed.X == f->GetLeft() && m->placed.Y == f->GetTop()) continue;
    // The place it took lies wholly off every monitor now (the monitors changed under it):
    // the window manager brought it back, not the user.
    if (m && OffEveryMonitor(Bounds(m->placed.X, m->placed.Y, f->GetWidth(), f->GetHeight()))) continue;
    if (VoIsDocked(f, before.Top, before.Left, before.Height(), before.Width())) {
      TDockSide side;
      int offset;
      RelationOfPlace(f, before, side, offset);
      if (!g) g = TDockGroup::Of(main, true);
      g->Dock(f, side, offset);
    } else if (g) {
      g->Undock(f);
    }
  }
  if (!g) return;
  // Each takes its place in the order they were docked; a shown one is not covered by the
  // ones after it.
  std::vector<TRect> placed;
  for (TDockGroup::Member& m : g->Members()) {
    if (std::find(forms.begin(), forms.end(), m.form) == forms.end()) continue;
    TakePlace(m, main, placed);
    if (m.form->GetVisible()) placed.push_back(m.form->GetBoundsRect());
  }
}

TPoint VoKeepOnMonitors(TForm* form) {
  if (!form) return TPoint(0, 0);
  const TPoint was(form->GetLeft(), form->GetTop());
  const TRect r = form->GetBoundsRect();
  if (!OffEveryMonitor(r)) return was;
  const TRect area = Screen->WorkAreaOfRect(r);
  form->SetBounds(Inside(r.Left, r.Width(), area.Left, area.Right), Inside(r.Top, r.Height(), area.Top, area.Bottom),
                  r.Width(), r.Height());
  return was;
}

bool VoDockedTo(const TForm* form, const TForm* main, TDockSide* side, int* offset) {
  TDockGroup* g = TDockGroup::Of(main, false);
  const TDockGroup::Member* m = g ? g->Find(form) : nullptr;
  if (!m) return false;
  if (side) *side = m->side;
  if (offset) *offset = m->offset;
  return true;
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
