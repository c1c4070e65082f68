#include "SkinWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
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
// The rectangle r moved on along `side` until it lies beyond `other` there.
TRect Beyond(TDockSide side, const TRect& r, const TRect& other) {
  switch (side) {
    case TDockSide::Below: return Bounds(r.Left, other.Bottom, r.Width(), r.Height());
    case TDockSide::Above: return Bounds(r.Left, other.Top - r.Height(), r.Width(), r.Height());
    case TDockSide::Right: return Bounds(other.Right, r.Top, r.Width(), r.Height());
    default: return Bounds(other.Left - r.Width(), r.Top, r.Width(), r.Height());
  }
}
// The rectangle moved the least into the area (its top left corner inside when it is larger).
TRect IntoArea(const TRect& r, const TRect& area) {
  return Bounds(Inside(r.Left, r.Width(), area.Left, area.Right), Inside(r.Top, r.Height(), area.Top, area.Bottom),
                r.Width(), r.Height());
}
// The part of the main window's smaller side that a docked window may cover along its edge.
constexpr int kEdgeStripPart = 16;
// The rows of a window's caption (its title and close control): a window placed over another
// leaves them in sight where it can.
constexpr int kCaptionRows = 30;

long long Area(const TRect& r) { return static_cast<long long>(r.Width()) * r.Height(); }
// The area that a and b share.
long long Shared(const TRect& a, const TRect& b) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}
// The parts of o that none of the windows `over` covers, as rectangles apart, each passed to
// `take` (the grid that their edges cut o into, its cells that none covers) until it returns
// false.
template <typename Take>
void ForFreeCells(const TRect& o, const std::vector<TRect>& over, Take take) {
  // Kept from call to call: this runs for every place tried on a crowded screen.
  thread_local std::vector<int> xs, ys;
  xs.assign({o.Left, o.Right});
  ys.assign({o.Top, o.Bottom});
  for (const TRect& r : over) {
    if (Shared(r, o) == 0) continue;
    xs.insert(xs.end(), {std::clamp(r.Left, o.Left, o.Right), std::clamp(r.Right, o.Left, o.Right)});
    ys.insert(ys.end(), {std::clamp(r.Top, o.Top, o.Bottom), std::clamp(r.Bottom, o.Top, o.Bottom)});
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      const TRect cell(xs[i], ys[j], xs[i + 1], ys[j + 1]);
      const auto covers = [&](const TRect& r) {
        return r.Left <= cell.Left && cell.Right <= r.Right && r.Top <= cell.Top && cell.Bottom <= r.Bottom;
      };
      if (std::none_of(over.begin(), over.end(), covers) && !take(cell)) return;
    }
}
// The top rows of a window, its caption (its title and close control).
TRect CaptionOf(const TRect& r) { return TRect(r.Left, r.Top, r.Right, r.Top + std::min(kCaptionRows, r.Height())); }

// What a group of windows (the main window and the docked windows placed) leaves in sight of
// each of them, to tell quickly how many of them one more window leaves out of sight: less
// than two strips' width of it in sight, where the user can hardly click or drag it.  Each
// window counts as covering half a strip beyond its edges, so that what a place leaves in sight
// stays in sight where the main window moves by half a strip with its docked windows carried.
class Sight {
 public:
  Sight(const TRect& main, const std::vector<TRect>& others, int strip) : strip_(strip) {
    all_.push_back(main);
    all_.insert(all_.end(), others.begin(), others.end());
    for (const TRect& r : all_) grown_.push_back(Grown(r));
    std::vector<TRect> over;
    for (size_t i = 0; i < all_.size(); ++i) {
      over.clear();
      for (size_t j = 0; j < all_.size(); ++j)
        if (j != i) over.push_back(grown_[j]);
      for (const bool caption : {false, true}) {
        cells_[caption].emplace_back();
        ForFreeCells(caption ? CaptionOf(all_[i]) : all_[i], over,
                     [&](const TRect& cell) { return cells_[caption].back().push_back(cell), true; });
      }
    }
  }
  // How many of the group and r the rest leave out of sight with r among them: the windows, or
  // with `captions` their captions.
  int OutOfSight(const TRect& r, bool captions) const {
    const auto hidden = [&](const TRect& o, long long free) { return free < 2LL * strip_ * o.Height(); };
    const TRect over = Grown(r);
    int count = 0;
    for (size_t i = 0; i < all_.size(); ++i) {
      long long free = 0;
      for (const TRect& cell : cells_[captions][i]) free += Area(cell) - Shared(cell, over);
      count += hidden(captions ? CaptionOf(all_[i]) : all_[i], free);
    }
    const TRect own = captions ? CaptionOf(r) : r;
    // The windows cover no more of it than they share with it: where that leaves enough in
    // sight, the grid need not be counted.
    long long shared = 0;
    for (const TRect& g : grown_) shared += Shared(g, own);
    if (!hidden(own, Area(own) - shared)) return count;
    long long free = 0;
    ForFreeCells(own, grown_, [&](const TRect& cell) { return hidden(own, free += Area(cell)); });
    return count + hidden(own, free);
  }

 private:
  TRect Grown(const TRect& r) const {
    const int by = strip_ / 2;
    return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by);
  }
  std::vector<TRect> all_, grown_;
  std::vector<std::vector<TRect>> cells_[2];  // of each window, and of its caption
  int strip_;
};

// The strip of a window's edge that a docked window may cover and still count free: a
// sixteenth of the main window's smaller side.
int EdgeStrip(const TRect& main) { return std::min(main.Width(), main.Height()) / kEdgeStripPart; }

// How a place for a docked window covers the windows placed before it and the main window,
// a strip of their edges aside.
class Covering {
 public:
  Covering(const TDockMain& main, const std::vector<TRect>& others, int strip)
      : main_(main.bounds), others_(others), strip_(strip) {
    for (const TRect& c : main.controls)
      controls_.push_back(Bounds(main_.Left + c.Left, main_.Top + c.Top, c.Width(), c.Height()));
  }
  // Whether r covers o beyond a strip of its edge.
  bool Covers(const TRect& r, const TRect& o) const {
    return std::min(std::min(r.Right, o.Right) - std::max(r.Left, o.Left),
                    std::min(r.Bottom, o.Bottom) - std::max(r.Top, o.Top)) > strip_;
  }
  bool CoversMain(const TRect& r) const { return Covers(r, main_); }
  // The area of the main window's controls that r covers.
  long long ControlsCovered(const TRect& r) const {
    long long area = 0;
    for (const TRect& c : controls_) area += Shared(r, c);
    return area;
  }
  // How many of the main window's controls r covers more than half of (where a click no longer
  // finds them easily).
  int ControlsMostlyCovered(const TRect& r) const {
    return static_cast<int>(
        std::count_if(controls_.begin(), controls_.end(), [&](const TRect& c) { return 2 * Shared(r, c) > Area(c); }));
  }
  int OthersCovered(const TRect& r) const {
    return static_cast<int>(std::count_if(others_.begin(), others_.end(), [&](const TRect& o) { return Covers(r, o); }));
  }
  // Whether r, with the others, hides o's caption (o the main window or one of the others):
  // together they leave less than a quarter of its width in sight (each counts where it covers
  // the caption deeper than the strip).
  bool HidesCaption(const TRect& r, const TRect& o) const {
    const TRect caption = CaptionOf(o);
    // Kept from call to call: this runs for every place tried on a crowded screen.
    thread_local std::vector<std::pair<int, int>> spans;
    spans.clear();
    const auto add = [&](const TRect& x) {
      if (std::min(x.Bottom, caption.Bottom) - std::max(x.Top, caption.Top) > strip_ &&
          std::max(x.Left, caption.Left) < std::min(x.Right, caption.Right))
        spans.emplace_back(std::max(x.Left, caption.Left), std::min(x.Right, caption.Right));
    };
    add(r);
    for (const TRect& other : others_)
      if (&other != &o) add(other);
    std::sort(spans.begin(), spans.end());
    int hidden = 0, reached = caption.Left;
    for (const auto& [from, to] : spans) {
      hidden += std::max(0, to - std::max(from, reached));
      reached = std::max(reached, to);
    }
    return caption.Width() - hidden < caption.Width() / 4;
  }
  bool HidesMainCaption(const TRect& r) const { return HidesCaption(r, main_); }
  int OthersCaptionsHidden(const TRect& r) const {
    return static_cast<int>(std::count_if(others_.begin(), others_.end(), [&](const TRect& o) { return HidesCaption(r, o); }));
  }
  // Whether r lies wholly over the main window or another, or wholly inside one (where it
  // would be lost behind it), a strip of the edges aside.
  bool LiesWhollyOver(const TRect& r) const {
    const auto within = [this](const TRect& a, const TRect& b) {
      return a.Width() - (std::min(a.Right, b.Right) - std::max(a.Left, b.Left)) <= strip_ &&
             a.Height() - (std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top)) <= strip_;
    };
    const auto over = [&](const TRect& o) { return within(o, r) || within(r, o); };
    return over(main_) || std::any_of(others_.begin(), others_.end(), over);
  }
  // The area r shares with the others.
  long long SharedWithOthers(const TRect& r) const {
    long long area = 0;
    for (const TRect& o : others_) area += Shared(r, o);
    return area;
  }
  // The first of the others that r covers, or null.
  const TRect* FirstCovered(const TRect& r) const {
    for (const TRect& o : others_)
      if (Covers(r, o)) return &o;
    return nullptr;
  }

 private:
  TRect main_;
  std::vector<TRect> controls_;  // on the screen
  const std::vector<TRect>& others_;
  int strip_;
};

// Whether a place covers none of the main window's controls and neither the main window nor
// another beyond the strips of `covering`.
bool FreeWithin(const Covering& covering, const TRect& r) {
  return covering.ControlsCovered(r) == 0 && !covering.CoversMain(r) && covering.OthersCovered(r) == 0;
}
// Whether a shares more than `percent` per cent of the smaller of a and b, with a and b each
// grown by `margin` on every side.
bool MostlyOver(const TRect& a, const TRect& b, int percent, int margin = 0) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left) + 2 * margin;
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top) + 2 * margin;
  return w > 0 && h > 0 && 100 * w * h > percent * std::min(Area(a), Area(b));
}
// Whether r lies over all of o's caption (its top rows, from edge to edge), r grown by `margin`
// on every side.
bool OverCaption(const TRect& r, const TRect& o, int margin = 0) {
  return r.Left - margin <= o.Left && o.Right <= r.Right + margin && r.Top - margin <= o.Top &&
         CaptionOf(o).Bottom <= r.Bottom + margin;
}
// The share of the smaller window beyond which one window lies too far over another.
constexpr int kTooFarOverPercent = 80;

// A slot: a place for a docked window relative to the main window and the others (it moves
// with them pixel for pixel), and the side it is on.
struct Slot {
  TRect r;
  TDockSide side;
  bool besideOther = false;  // against one of the others rather than the main window
};

// The slots of w beside `main`, against the places `others` taken before it, in the order they
// are tried: its own side at its offset, then the opposite side at the offset, then the two
// sides of the other axis (right before left, below before above) in line with either end of
// the main window; on each side first against the main window, then further out beyond each
// window it would cover there; then against each of the others, on each of its sides, in line
// with either end.
std::vector<Slot> SlotsOf(const TDockedWindow& w, const TRect& main, const std::vector<TRect>& others,
                          const Covering& covering) {
  const TDockSide side = w.side;
  const TDockSide order[4] = {side, Opposite(side), Vertical(side) ? TDockSide::Right : TDockSide::Below,
                              Vertical(side) ? TDockSide::Left : TDockSide::Above};
  std::vector<Slot> slots;
  const auto alongside = [&](TDockSide s, int offset) {
    TRect r = AtSide(s, offset, w.width, w.height, main);
    slots.push_back({r, s});
    for (size_t k = 0; k < others.size(); ++k) {
      const TRect* o = covering.FirstCovered(r);
      if (!o) break;
      r = Beyond(s, r, *o);
      slots.push_back({r, s});
    }
  };
  for (int i = 0; i < 4; ++i) {
    if (i < 2) {
      alongside(order[i], w.offset);
      continue;
    }
    alongside(order[i], 0);
    const int end = Vertical(order[i]) ? main.Width() - w.width : main.Height() - w.height;
    if (end != 0) alongside(order[i], end);
  }
  for (const TRect& o : others)
    for (const TDockSide s : order) {
      slots.push_back({AtSide(s, 0, w.width, w.height, o), s, true});
      const int end = Vertical(s) ? o.Width() - w.width : o.Height() - w.height;
      if (end != 0) slots.push_back({AtSide(s, end, w.width, w.height, o), s, true});
    }
  return slots;
}

// Whether a slot has room: brought into the area it may slide along its side as far as it
// must, but across it no further than the strip; and there it covers none of the main
// window's controls, and neither the main window nor the others beyond the strip.
bool HasRoom(const Slot& s, const TRect& area, const Covering& covering, int strip) {
  const TRect in = IntoArea(s.r, area);
  const int across = Vertical(s.side) ? std::abs(in.Top - s.r.Top) : std::abs(in.Left - s.r.Left);
  return across <= strip && FreeWithin(covering, in);
}

// A place tried for a docked window, inside the area.
struct Candidate {
  TRect r;
  TDockSide side;                // the side of the main window it lies on
  std::optional<TRect> slot;     // the slot it was brought into the area from, when it is one
  bool room = false;             // a slot with room (HasRoom)
  bool besideOther = false;      // a slot against one of the others
  size_t order = 0;              // its place in the order tried
};

// The candidates for w: every slot (SlotsOf) brought into the area.
std::vector<Candidate> SlotCandidates(const TDockedWindow& w, const TRect& main, const TRect& area,
                                      const std::vector<TRect>& others, const Covering& covering, int strip) {
  std::vector<Candidate> out;
  for (const Slot& s : SlotsOf(w, main, others, covering))
    out.push_back({IntoArea(s.r, area), s.side, s.r, HasRoom(s, area, covering, strip), s.besideOther});
  for (size_t i = 0; i < out.size(); ++i) out[i].order = i;
  return out;
}
// Added to the slots (`out`), none of which has room: each of them moved down below the caption
// of a window it would hide, or along it so that a quarter of the caption shows, or along the
// other's so that a quarter of its own shows; then the corners of the area, where a crowded
// screen keeps most in sight.
void AddCrowdedCandidates(std::vector<Candidate>& out, const TDockedWindow& w, const TRect& main, const TRect& area,
                          const std::vector<TRect>& others, const Covering& covering) {
  const size_t slots = out.size();
  const auto add = [&](const TRect& r, TDockSide side) { out.push_back({IntoArea(r, area), side}); };
  for (size_t i = 0; i < slots; ++i)
    for (const TRect& o : others) {
      const TRect r = out[i].r;
      const TDockSide side = out[i].side;
      if (covering.HidesCaption(r, o)) {
        add(Bounds(r.Left, o.Top + kCaptionRows, r.Width(), r.Height()), side);
        for (const int left : {o.Left + o.Width() / 4, o.Right - o.Width() / 4 - r.Width()})
          add(Bounds(left, r.Top, r.Width(), r.Height()), side);
      }
      if (OverCaption(o, r))
        for (const int left : {o.Right - r.Width() * 3 / 4, o.Left - r.Width() / 4})
          add(Bounds(left, r.Top, r.Width(), r.Height()), side);
    }
  // The corners, each on the side of the main window their middles lie on.
  for (const bool right : {false, true})
    for (const bool bottom : {false, true}) {
      const TRect r = Bounds(right ? area.Right - w.width : area.Left, bottom ? area.Bottom - w.height : area.Top,
                             w.width, w.height);
      const long long dx = (r.Left + r.Right) - (main.Left + main.Right);
      const long long dy = (r.Top + r.Bottom) - (main.Top + main.Bottom);
      const TDockSide side = std::abs(dx) * main.Height() > std::abs(dy) * main.Width()
                                 ? (dx > 0 ? TDockSide::Right : TDockSide::Left)
                                 : (dy > 0 ? TDockSide::Below : TDockSide::Above);
      out.push_back({r, side});
    }
  for (size_t i = slots; i < out.size(); ++i) out[i].order = i;
}

// What the criteria score a candidate against: the main window, the others placed before it
// and what they leave in sight (counted only when a criterion asks for it).
class Scoring {
 public:
  Scoring(const TDockedWindow& w, const TDockMain& main, const std::vector<TRect>& others, int strip)
      : covering(main, others, strip),
        main(main.bounds),
        others(others),
        strip(strip),
        margin(strip / 2),
        wanted(AtSide(w.side, w.offset, w.width, w.height, main.bounds)) {}
  const Sight& InSight() const {
    if (!sight_) sight_.emplace(main, others, strip);
    return *sight_;
  }
  // The rules a place keeps where it can, against the main window and each of the others: it
  // lies over no more than 80 per cent of the smaller of the two, over none's caption wholly,
  // and its own caption lies under none wholly.  How many times it breaks them; with `by`, how
  // many times it breaks them or keeps them by no more than `by` pixels.
  int RulesBroken(const TRect& r, int by) const {
    const auto of = [&](const TRect& o) {
      return MostlyOver(r, o, kTooFarOverPercent, by) + OverCaption(r, o, by) + OverCaption(o, r, by);
    };
    int n = of(main);
    for (const TRect& o : others) n += of(o);
    return n;
  }

  const Covering covering;
  const TRect main;
  const std::vector<TRect>& others;
  const int strip, margin;
  const TRect wanted;  // the window at its own side and offset

 private:
  mutable std::optional<Sight> sight_;
};

// One criterion of a place: its name, why it counts, and its score (the lesser serves better).
struct Criterion {
  const char* name;
  const char* reason;
  long long (*score)(const Candidate&, const Scoring&);
};

// The placement of a docked window: the candidates compared criterion by criterion in this
// order, each deciding only between candidates equal in every one before it (the first that
// differs decides, so a criterion is scored only where those before it tie).  The first four
// decide between the slots with room, the rest where no slot has room.
constexpr Criterion kPlacement[] = {
    {"room", "A slot with room comes before any place over the others: where there is room, no window covers another.",
     [](const Candidate& c, const Scoring&) -> long long { return !c.room; }},
    {"beside another", "With room, against the main window before against another docked window.",
     [](const Candidate& c, const Scoring&) -> long long { return c.room && c.besideOther; }},
    {"distance from its own place",
     "Against the others, the slot nearest where its own side at its offset would put it.",
     [](const Candidate& c, const Scoring& s) -> long long {
       if (!c.room || !c.besideOther) return 0;
       const long long dx = c.r.Left - s.wanted.Left, dy = c.r.Top - s.wanted.Top;
       return dx * dx + dy * dy;
     }},
    {"first slot with room",
     "The first slot with room in the order tried: a window switches slot only where the one before it loses or "
     "gains room, and one a few pixels short of room stays on its side.",
     [](const Candidate& c, const Scoring&) -> long long { return c.room ? static_cast<long long>(c.order) : 0; }},
    {"wholly over", "Lying wholly over another window or the main window, or inside one, it hides it or is lost.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.LiesWhollyOver(c.r); }},
    {"windows out of sight",
     "Windows of the group left with less than two strips' width in sight (whatever the stacking), where the user "
     "can neither click nor drag them; each window counts as covering half a strip beyond its edges, so that this "
     "holds where the main window moves by half a strip.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.InSight().OutOfSight(c.r, false); }},
    {"captions out of sight", "The same of the windows' captions, by which the user drags them.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.InSight().OutOfSight(c.r, true); }},
    {"a row of buttons covered",
     "Covering more than half of more than one of the main window's controls, a row of its buttons is lost.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.ControlsMostlyCovered(c.r) > 1; }},
    {"rules broken",
     "Lying over more than 80 per cent of the smaller of it and another window, over another's caption wholly, or "
     "with its own caption wholly under another: each counted.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.RulesBroken(c.r, 0); }},
    {"rules kept narrowly",
     "The same rules kept by no more than half a strip, which a small move of the main window would break.",
     [](const Candidate& c, const Scoring& s) -> long long {
       return s.RulesBroken(c.r, s.margin) - s.RulesBroken(c.r, 0);
     }},
    {"covers a control", "A control of the main window covered is one the user cannot click.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.ControlsCovered(c.r) > 0; }},
    {"near a control", "Within half a strip of a control, a small move of the main window covers it.",
     [](const Candidate& c, const Scoring& s) -> long long {
       const int m = s.margin;
       return s.covering.ControlsCovered(Bounds(c.r.Left - m, c.r.Top - m, c.r.Width() + 2 * m, c.r.Height() + 2 * m)) >
              0;
     }},
    {"area of controls covered", "Of places that cover controls, the one that covers least of them.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.ControlsCovered(c.r); }},
    {"main caption hidden", "Less than a quarter of the main window's caption in sight, the others over it too.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.HidesMainCaption(c.r); }},
    {"captions hidden", "The others' captions left with less than a quarter in sight.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.OthersCaptionsHidden(c.r); }},
    {"main window covered", "Covering the main window deeper than the strip along its edge.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.CoversMain(c.r); }},
    {"area shared",
     "The area shared with the others: a measure without a threshold, so that a small move never flips the choice.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.SharedWithOthers(c.r); }},
    {"others covered", "The others covered beyond the strip.",
     [](const Candidate& c, const Scoring& s) -> long long { return s.covering.OthersCovered(c.r); }},
    {"order tried", "Of equals, the earlier candidate.",
     [](const Candidate& c, const Scoring&) -> long long { return static_cast<long long>(c.order); }},
};
constexpr size_t kCriteria = std::size(kPlacement);

// The candidate that kPlacement puts first.  The scores of the best so far are kept as far as a
// comparison has needed them; a candidate is scored criterion by criterion until one differs.
size_t Choose(const std::vector<Candidate>& candidates, const Scoring& scoring) {
  size_t best = 0;
  std::array<std::optional<long long>, kCriteria> bestScores;
  for (size_t i = 1; i < candidates.size(); ++i)
    for (size_t k = 0; k < kCriteria; ++k) {
      if (!bestScores[k]) bestScores[k] = kPlacement[k].score(candidates[best], scoring);
      const long long score = kPlacement[k].score(candidates[i], scoring);
      if (score == *bestScores[k]) continue;
      if (score < *bestScores[k]) {
        best = i;
        bestScores[k] = score;
        for (size_t after = k + 1; after < kCriteria; ++after) bestScores[after].reset();
      }
      break;
    }
  return best;
}
}  // namespace

TPoint VoDockedPlace(const TDockedWindow& w, const TDockMain& main, const TRect& area, const std::vector<TRect>& others,
                     TDockSide* taken, std::optional<TPoint>* offset) {
  const int strip = EdgeStrip(main.bounds);
  const Scoring scoring(w, main, others, strip);
  std::vector<Candidate> candidates = SlotCandidates(w, main.bounds, area, others, scoring.covering, strip);
  // The others are made only where no slot has room: kPlacement puts any slot with room first.
  if (std::none_of(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.room; }))
    AddCrowdedCandidates(candidates, w, main.bounds, area, others, scoring.covering);
  const Candidate& c = candidates[Choose(candidates, scoring)];
  if (taken) *taken = c.side;
  if (offset) {
    offset->reset();
    if (c.room) *offset = TPoint(c.slot->Left - main.bounds.Left, c.slot->Top - main.bounds.Top);
  }
  return TPoint(c.r.Left, c.r.Top);
}

namespace {
// The places of the windows docked to a main window at main.bounds (VoDockedPlaces decided
// there), and where each lies from the main window's top left corner before it was brought
// into the area (for a window in a slot with room).  The windows are taken in a fixed order
// (whatever order they are given in, VoDockedPlaces): first every shown window whose own side
// at its offset has room keeps it; then the others, each against every place taken.
std::vector<TPoint> PlacesHere(const std::vector<TDockedWindow>& windows, const TDockMain& main, const TRect& area,
                               std::vector<std::optional<TPoint>>& offsets) {
  std::vector<size_t> order(windows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The fixed order: by the side of the relation (below, above, right, left), then by kind.
  const auto key = [&](size_t i) { return std::pair(static_cast<int>(windows[i].side), windows[i].kind); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  std::vector<TPoint> places(windows.size());
  offsets.assign(windows.size(), std::nullopt);
  std::vector<bool> placed(windows.size(), false);
  std::vector<TRect> taken;  // the places of the shown windows placed so far
  const int strip = EdgeStrip(main.bounds);
  const Covering covering(main, taken, strip);
  for (const size_t i : order) {
    const TDockedWindow& w = windows[i];
    if (!w.shown) continue;
    const Slot own{AtSide(w.side, w.offset, w.width, w.height, main.bounds), w.side};
    if (!HasRoom(own, area, covering, strip)) continue;
    const TRect in = IntoArea(own.r, area);
    places[i] = TPoint(in.Left, in.Top);
    offsets[i] = TPoint(own.r.Left - main.bounds.Left, own.r.Top - main.bounds.Top);
    placed[i] = true;
    taken.push_back(in);
  }
  for (const size_t i : order) {
    if (placed[i]) continue;
    const TDockedWindow& w = windows[i];
    places[i] = VoDockedPlace(w, main, area, taken, nullptr, &offsets[i]);
    if (w.shown) taken.push_back(Bounds(places[i].X, places[i].Y, w.width, w.height));
  }
  return places;
}
}  // namespace

namespace {
// The places decided with the main window's corner at d.at carried with it to m and brought
// into the area again: a window in a slot from its place beside the main window, another from
// where it lay (staying against an edge of the area that it lay against).
std::vector<TPoint> Carried(const TDockDecision& d, const std::vector<TDockedWindow>& windows, const TRect& m,
                            const TRect& area) {
  const int byX = m.Left - d.at.X, byY = m.Top - d.at.Y;
  const auto along = [](int place, int by, int len, int from, int to) {
    return place == from || place + len == to ? place : place + by;
  };
  std::vector<TPoint> carried(windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    const int w = windows[i].width, h = windows[i].height;
    const TPoint p = d.places[i];
    const TRect r = IntoArea(d.offsets[i] ? Bounds(m.Left + d.offsets[i]->X, m.Top + d.offsets[i]->Y, w, h)
                                          : Bounds(along(p.X, byX, w, area.Left, area.Right),
                                                   along(p.Y, byY, h, area.Top, area.Bottom), w, h),
                             area);
    carried[i] = TPoint(r.Left, r.Top);
  }
  return carried;
}
// Whether every place of a lies within `band` of b's, across and down.
bool Within(const std::vector<TPoint>& a, const std::vector<TPoint>& b, int band) {
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].X - b[i].X) > band || std::abs(a[i].Y - b[i].Y) > band) return false;
  return true;
}
}  // namespace

std::vector<TPoint> VoDockedPlaces(const std::vector<TDockedWindow>& windows, const TDockMain& main, const TRect& area,
                                   std::optional<TDockDecision>* decided) {
  const TRect& m = main.bounds;
  std::vector<std::optional<TPoint>> offsets;
  std::vector<TPoint> here = PlacesHere(windows, main, area, offsets);
  if (!decided) return here;
  if (!*decided || (*decided)->places.size() != windows.size()) {
    *decided = TDockDecision{TPoint(m.Left, m.Top), here, std::move(offsets)};
    return here;
  }
  // Across and down each on its own, the point the places were decided at stays while the main
  // window lies within a band of it (half a strip), and is taken along at the band's edge
  // beyond.  Where the places decided here lie within the band of those decided there and
  // carried (the same places, but for a window that slides along the area's edge), they are
  // decided here.
  const int band = EdgeStrip(m) / 2;
  const TPoint at(std::clamp((*decided)->at.X, m.Left - band, m.Left + band),
                  std::clamp((*decided)->at.Y, m.Top - band, m.Top + band));
  std::vector<TPoint> carried = Carried(**decided, windows, m, area);
  if (!Within(carried, here, band) && (at.X != (*decided)->at.X || at.Y != (*decided)->at.Y)) {
    // Beyond the band, and the places decided at its edge may differ: decided there.
    std::vector<std::optional<TPoint>> atOffsets;
    std::vector<TPoint> places = PlacesHere(windows, {Bounds(at.X, at.Y, m.Width(), m.Height()), main.controls}, area,
                                            atOffsets);
    *decided = TDockDecision{at, std::move(places), std::move(atOffsets)};
    carried = Carried(**decided, windows, m, area);
  }
  if (Within(carried, here, band)) {
    *decided = TDockDecision{TPoint(m.Left, m.Top), here, std::move(offsets)};
    return here;
  }
  return carried;
}

size_t VoGroupMonitor(const std::vector<TVclMonitor>& monitors, const TRect& main, std::optional<size_t> kept) {
  if (monitors.empty()) return 0;
  const long long whole = std::max(1LL, Area(main));
  if (kept && *kept < monitors.size() && 3 * Shared(main, monitors[*kept].Bounds) >= whole) return *kept;
  // The monitor with the largest share of the main window; with none, the nearest.
  size_t best = 0;
  long long bestShare = -1, bestGap = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const TRect& m = monitors[i].Bounds;
    const long long share = Shared(main, m);
    const long long gx = std::max({0, m.Left - main.Right, main.Left - m.Right});
    const long long gy = std::max({0, m.Top - main.Bottom, main.Top - m.Bottom});
    const long long gap = gx * gx + gy * gy;
    if (share > bestShare || (share == 0 && bestShare == 0 && gap < bestGap)) best = i, bestShare = share, bestGap = gap;
  }
  return best;
}

namespace {
std::vector<TRect> MonitorBounds() {
  std::vector<TRect> r;
  for (const TVclMonitor& m : Screen->GetMonitors()) r.push_back(m.Bounds);
  return r;
}

// Adds the places of the shown controls in parent that answer a click (parent's at `at`).
void AddClickedControls(const TWinControl* parent, TPoint at, std::vector<TRect>& into) {
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    const TControl* c = parent->GetControl(i);
    if (!c->GetVisible()) continue;
    const TRect r = Bounds(at.X + c->GetLeft(), at.Y + c->GetTop(), c->GetWidth(), c->GetHeight());
    if (c->OnClick) into.push_back(r);
    if (const auto* w = dynamic_cast<const TWinControl*>(c)) AddClickedControls(w, TPoint(r.Left, r.Top), into);
  }
}

// The kind of a docked window: its place among the application's forms, which a program
// creates in a fixed order at its start (whatever order the user opens them in).
int KindOf(const TForm* f) {
  if (!Application) return 0;
  const std::vector<TForm*>& forms = Application->Forms();
  return static_cast<int>(std::find(forms.begin(), forms.end(), f) - forms.begin());
}

// The windows docked to one main window, in the order they were docked: each with its side,
// its offset along it and the place it last took; and the monitors as the group last saw
// them.  Owned by the main window; a docked window that goes away leaves it.
class TDockGroup : public TComponent {
 public:
  using ThisClass = TDockGroup;
  explicit TDockGroup(TComponent* owner) : TComponent(owner), monitors_(MonitorBounds()) {}

  struct Member {
    TForm* form;
    TDockSide side;
    int offset;
    TPoint placed;
  };

  static TDockGroup* Of(const TForm* main, bool make) {
    if (!main) return nullptr;
    for (int i = 0; i < main->GetComponentCount(); ++i)
      if (auto* g = dynamic_cast<TDockGroup*>(main->GetComponent(i))) return g;
    return make ? new TDockGroup(const_cast<TForm*>(main)) : nullptr;
  }
  Member* Find(const TForm* f) {
    for (Member& m : members_)
      if (m.form == f) return &m;
    return nullptr;
  }
  void Dock(TForm* f, TDockSide side, int offset) {
    if (Member* m = Find(f)) {
      m->side = side;
      m->offset = offset;
      decided_.reset();
      return;
    }
    decided_.reset();
    FreeNotification(f);
    f->SetDockedTo(dynamic_cast<TForm*>(GetOwner()));
    members_.push_back(Member{f, side, offset, TPoint(f->GetLeft(), f->GetTop())});
  }
  void Undock(TForm* f) {
    if (!Find(f)) return;
    RemoveFreeNotification(f);
    f->RemoveFreeNotification(this);
    f->SetDockedTo(nullptr);
    Erase(f);
  }
  // Every member takes the place derived from its relation (VoDockedPlaces); `opening` is
  // placed as shown.
  void Place(const TForm* main, const TForm* opening = nullptr) {
    if (members_.empty()) return;
    std::vector<TDockedWindow> windows;
    for (const Member& m : members_)
      windows.push_back({m.side, m.offset, m.form->GetWidth(), m.form->GetHeight(),
                         m.form->GetVisible() || m.form == opening, KindOf(m.form)});
    TDockMain docked{main->GetBoundsRect(), {}};
    AddClickedControls(main, TPoint(0, 0), docked.controls);
    // The monitor the members lie on stays theirs while it holds a third of the main window.
    const std::vector<TVclMonitor> monitors = Screen->GetMonitors();
    std::optional<size_t> kept;
    for (size_t i = 0; i < monitors.size(); ++i)
      if (placedOn_ && monitors[i].Bounds == *placedOn_) kept = i;
    const size_t on = VoGroupMonitor(monitors, docked.bounds, kept);
    const std::optional<TRect> placedOn =
        monitors.empty() ? std::nullopt : std::optional<TRect>(monitors[on].Bounds);
    // A window opening, a member come or gone, or another monitor: the places are decided
    // anew where the main window lies.
    if (opening || placedOn != placedOn_) decided_.reset();
    placedOn_ = placedOn;
    const TRect area = monitors.empty() ? Screen->WorkAreaOfRect(docked.bounds) : monitors[on].WorkArea;
    const std::vector<TPoint> at = VoDockedPlaces(windows, docked, area, &decided_);
    for (size_t i = 0; i < members_.size(); ++i) {
      TForm* f = members_[i].form;
      if (at[i].X != f->GetLeft() || at[i].Y != f->GetTop()) f->SetBounds(at[i].X, at[i].Y, f->GetWidth(), f->GetHeight());
      members_[i].placed = TPoint(f->GetLeft(), f->GetTop());
    }
  }
  std::vector<TRect>& Monitors() { return monitors_; }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) Erase(c);
  }

 private:
  void Erase(const TComponent* c) {
    const size_t before = members_.size();
    members_.erase(std::remove_if(members_.begin(), members_.end(), [c](const Member& m) { return m.form == c; }),
                   members_.end());
    if (members_.size() != before) decided_.reset();
  }
  std::vector<Member> members_;
  std::vector<TRect> monitors_;
  std::optional<TRect> placedOn_;  // the monitor the members were placed on last
  std::optional<TDockDecision> decided_;  // where and how their places were decided last
};

bool OnAny(const std::vector<TRect>& monitors, int x, int y) {
  return std::any_of(monitors.begin(), monitors.end(),
                     [&](const TRect& m) { return m.Left <= x && x < m.Right && m.Top <= y && y < m.Bottom; });
}

// Whether a part of r lay on one of the monitors `before` and lies on none `now`.
bool LostItsMonitor(const TRect& r, const std::vector<TRect>& before, const std::vector<TRect>& now) {
  // The rectangle cut by every monitor edge that crosses it: each piece lies wholly on a
  // monitor or wholly off it.
  std::vector<int> xs{r.Left, r.Right}, ys{r.Top, r.Bottom};
  for (const std::vector<TRect>* list : {&before, &now})
    for (const TRect& m : *list) {
      for (int x : {m.Left, m.Right})
        if (r.Left < x && x < r.Right) xs.push_back(x);
      for (int y : {m.Top, m.Bottom})
        if (r.Top < y && y < r.Bottom) ys.push_back(y);
    }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
      if (xs[i] == xs[i + 1] || ys[k] == ys[k + 1]) continue;
      if (OnAny(before, xs[i], ys[k]) && !OnAny(now, xs[i], ys[k])) return true;
    }
  return false;
}

bool WhollyOnMonitors(const TRect& r) { return !LostItsMonitor(r, {r}, MonitorBounds()); }

// The side and offset of a window that touches main's place (VoIsDocked).
void RelationOfPlace(const TForm* f, const TRect& main, TDockSide& side, int& offset) {
  const int l = f->GetLeft(), t = f->GetTop(), h = f->GetHeight();
  if (t == main.Bottom) side = TDockSide::Below, offset = l - main.Left;
  else if (t + h == main.Top) side = TDockSide::Above, offset = l - main.Left;
  else if (l == main.Right) side = TDockSide::Right, offset = t - main.Top;
  else side = TDockSide::Left, offset = t - main.Top;
}
}  // namespace

TPoint VoPlaceBeside(const TForm* form, const TForm* main, TDockSide side) {
  if (!form || !main) return form ? TPoint(form->GetLeft(), form->GetTop()) : TPoint(0, 0);
  return VoDockedPlace({side, 0, form->GetWidth(), form->GetHeight(), true}, {main->GetBoundsRect(), {}},
                       Screen->WorkAreaOfRect(main->GetBoundsRect()), {});
}

void VoOpenDocked(TForm* form, TForm* main, TDockSide side) {
  if (!form) return;
  if (main && main != form) {
    TDockGroup* g = TDockGroup::Of(main, true);
    g->Dock(form, side, 0);
    g->Place(main, form);
  }
  form->Show();
}

void VoFollowDocked(TForm* main, const std::vector<TForm*>& forms, TPoint from) {
  if (!main) return;
  const TRect before = Bounds(from.X, from.Y, main->GetWidth(), main->GetHeight());
  TDockGroup* g = TDockGroup::Of(main, false);
  // Who is docked: a window where it last took its place keeps its relation; any other
  // window is docked when it touched the main window before the move.
  for (TForm* f : forms) {
    if (!f || f == main) continue;
    TDockGroup::Member* m = g ? g->Find(f) : nullptr;
    if (m && m->placed.X == f->GetLeft() && m->placed.Y == f->GetTop()) continue;
    // The place it took lies in part off every monitor now (the monitors changed under it):
    // the window manager brought it back, not the user.
    if (m && !WhollyOnMonitors(Bounds(m->placed.X, m->placed.Y, f->GetWidth(), f->GetHeight()))) continue;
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
  if (g) g->Place(main);
}

void VoFollowScreens(TForm* main, const std::vector<TForm*>& forms) {
  if (!main) return;
  TDockGroup* g = TDockGroup::Of(main, true);
  const std::vector<TRect> now = MonitorBounds();
  const TRect r = main->GetBoundsRect();
  const bool offEvery = std::none_of(now.begin(), now.end(), [&](const TRect& m) { return Overlap(r, m); });
  if (offEvery || LostItsMonitor(r, g->Monitors(), now)) {
    const TRect at = IntoArea(r, Screen->WorkAreaOfRect(r));
    main->SetBounds(at.Left, at.Top, r.Width(), r.Height());
  }
  g->Monitors() = now;
  VoFollowDocked(main, forms, TPoint(r.Left, r.Top));
}

bool VoFollowDesktop(TForm* main, TMessage& message, const std::vector<TForm*>& forms,
                     const std::function<void(TMessage&)>& inherited) {
  if (message.Msg != WM_MOVE && message.Msg != WM_DISPLAYCHANGE) return false;
  const TPoint from(main->GetLeft(), main->GetTop());
  TDockGroup::Of(main, true);  // sees the monitors from the first move on
  inherited(message);
  if (message.Msg == WM_DISPLAYCHANGE) VoFollowScreens(main, forms);
  else if (main->GetLeft() != from.X || main->GetTop() != from.Y) VoFollowDocked(main, forms, from);
  return true;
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
