// TComponent, TControl, TWinControl.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "vcl_internal.h"
#include "vo_namehash.h"

// ---------------------------------------------------------------------------------------
namespace {
// SameText, inline: equal, or differing only in the case of ASCII letters.  Eight bytes
// at a time: two bytes are alike exactly when they are equal once ASCII capitals are made
// small (vo::LowerWord looks at each byte alone).  As in vo::IHash, the last word may
// overlap the one before, and a name under eight bytes is read as two overlapping halves
// (under four: its first, middle and last byte, which are all of them).
inline bool SameWord(uint64_t x, uint64_t y) { return x == y || vo::LowerWord(x) == vo::LowerWord(y); }
// Packs a name shorter than eight bytes (n at least 1) into one word: from four bytes up, the
// first four bytes fill the low half and the last four the high half, which overlap when n is
// under eight (n = 5 reads bytes 0–3 and 1–4). Under four, it packs the first, middle and last
// byte, so "abc" gives 'a', 'b', 'c' and "ab" gives 'a', 'b', 'b'.
inline uint64_t ShortWord(const char* p, size_t n) {
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return a | static_cast<uint64_t>(b) << 32;
  }
  return static_cast<unsigned char>(p[0]) | static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
}
// Compares whole 8-byte words while a full word lies strictly before the end, then always compares
// the last eight bytes, which may overlap ones already compared. For n = 12 the loop checks bytes
// 0–7 and the tail checks 4–11; for n = 16 the loop stops after bytes 0–7 and the tail checks
// 8–15; for n = 8 only the tail runs.
bool SameChars(const char* p, const char* q, size_t n) {
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, p + i, 8);
      std::memcpy(&y, q + i, 8);
      if (!SameWord(x, y)) return false;
    }
    uint64_t x, y;
    std::memcpy(&x, p + n - 8, 8);
    std::memcpy(&y, q + n - 8, 8);
    return SameWord(x, y);
  }
  return n == 0 || SameWord(ShortWord(p, n), ShortWord(q, n));
}
// The length test comes first: SameChars reads n bytes from both sides, so it may only run on
// names of equal length.
inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameChars(a.data(), b.data(), a.size());
}
// An owner with fewer components is searched in order.
constexpr size_t kIndexFrom = 16;
}  // namespace

// Open addressing on the key, the platform's hash of the name without regard to ASCII case
// (vo::IHash, alike for the names SameName takes as one); several components may share a
// key (and a name).
struct TComponent::TNameIndex {
  // One cell of the table; the key is kept beside the pointer so that probing never has to hash a
  // name again.
  struct Slot {
    uint64_t key;
    TComponent* c;  // null: never used; Gone(): removed
  };
  // Marks a removed slot, different from null so that probes for later entries keep walking past
  // it; the pointer is only compared, never followed.
  static TComponent* Gone() { return reinterpret_cast<TComponent*>(uintptr_t(1)); }
  std::vector<Slot> slots;
  // Counts tombstones too, because they fill probe chains just as live entries do; only a rebuild
  // clears them.
  size_t used = 0;  // live and removed
  size_t live = 0;
  explicit TNameIndex(size_t n) { Rebuild(n); }
  // The capacity is a power of two, at least 32 and at least 2n, so that masking with size - 1
  // picks a slot: n = 40 gives 32, 64, then 128. Only live entries are copied back, so every
  // tombstone is dropped.
  void Rebuild(size_t n) {
    size_t cap = 32;
    while (cap < n * 2) cap *= 2;
    std::vector<Slot> old(cap, Slot{0, nullptr});
    old.swap(slots);
    used = live = 0;
    for (const Slot& s : old)
      if (s.c && s.c != Gone()) Add(s.key, s.c);
  }
  void Add(uint64_t key, TComponent* c) {
    // Keeps the table at most half full, tombstones included, so each probe loop meets a null slot
    // and ends. With 32 slots and used at 16, the next Add rebuilds for 2 * (16 + 1) = 34, which
    // gives 128 slots.
    if ((used + 1) * 2 > slots.size()) Rebuild(2 * (live + 1));  // grows fourfold: fewer rebuilds
    const size_t m = slots.size() - 1;
    // Linear probing from the key's low bits; the loop has no other exit, and the half-full rule
    // above guarantees that it finds a free slot.
    for (size_t i = key & m;; i = (i + 1) & m)
      if (!slots[i].c) {
        slots[i] = {key, c};
        ++used;
        ++live;
        return;
      }
  }
  // A component that is not in the table is left alone: the walk stops at the first never-used
  // slot. The used count stays as it is, since the slot remains a tombstone.
  void Remove(uint64_t key, TComponent* c) {
    const size_t m = slots.size() - 1;
    for (size_t i = key & m; slots[i].c; i = (i + 1) & m)
      if (slots[i].c == c) {
        slots[i].c = Gone();
        --live;
        return;
      }
  }
  // Calls f(component) for each component under key, until f returns false.
  template <class F>
  void ForKey(uint64_t key, F f) const {
    const size_t m = slots.size() - 1;
    for (size_t i = key & m; slots[i].c; i = (i + 1) & m)
      if (slots[i].key == key && slots[i].c != Gone() && !f(slots[i].c)) return;
  }
};

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}
// Free notifications go out first, while this component is still whole. The list is swapped out so
// that callbacks that change notification lists cannot disturb the loop. Owned components are
// destroyed next, then the component leaves its owner, and its name index and event slots go last.
TComponent::~TComponent() {
  destroying_ = true;
  if (owned_) {
    std::vector<TComponent*> notify;
    notify.swap(owned_->freeNotifies);
    for (TComponent* c : notify) {
      // Removes this component from the other one's list, so that the other's own destructor will
      // not notify it after it is gone.
      c->RemoveFreeNotification(this);
      c->Notification(this, opRemove);
    }
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  if (owned_) {
    delete owned_->names;
    delete owned_;
    owned_ = nullptr;
  }
  for (TEventSlot* e = events_; e;) {
    TEventSlot* next = e->next;
    e->destroy(e->event);
    delete e;
    e = next;
  }
  events_ = nullptr;
}
const void* TComponent::FindEvent(const void* kind) const {
  for (const TEventSlot* e = events_; e; e = e->next)
    if (e->kind == kind) return e->event;
  return nullptr;
}
// Returns the existing event storage of this kind when there is one; otherwise it appends a new
// slot at the end of the list. The unique_ptr frees the slot if construct throws, so a failed
// construction leaves the list unchanged.
void* TComponent::MakeEvent(const void* kind, void (*construct)(void*), void (*destroy)(void*) noexcept) {
  if (const void* e = FindEvent(kind)) return const_cast<void*>(e);
  TEventSlot** end = &events_;
  while (*end) end = &(*end)->next;
  std::unique_ptr<TEventSlot> slot(new TEventSlot{kind, destroy, nullptr, {}});
  construct(slot->event);
  *end = slot.release();
  return (*end)->event;
}
void TComponent::BeforeDestruction() { destroying_ = true; }
// Without an owner no uniqueness rule applies and no index is kept. With an owner, a duplicate
// name throws before any state changes, and an empty name is never searched for or indexed.
void TComponent::SetName(std::string_view v) {
  if (v == name_) return;
  if (!owner_) {
    name_ = String(v);
    return;
  }
  // The name's hash is taken once, for the search and for the owner's index.
  uint64_t key = 0;
  bool hashed = false;
  if (!v.empty()) {
    // The lookup may hash v for the index; key and hashed carry that hash back so it is not
    // computed twice.
    TComponent* other = owner_->FindComponent(v, &key, &hashed);
    if (other && other != this) throw EComponentError("A component named " + String(v) + " already exists");
  }
  // Must run while name_ still holds the old name, because IndexName hashes the current name to
  // find its slot.
  if (!name_.empty()) owner_->IndexName(this, false);
  name_ = String(v);
  TOwned* o = owner_->owned_;
  // Below sixteen components the owner has no index yet; names are then found by a linear scan,
  // and the index is built from all names once it is needed.
  if (!o || !o->names || name_.empty()) return;
  if (!hashed) key = vo::IHash(name_);
  o->names->Add(key, this);
}
void TComponent::IndexName(TComponent* c, bool add) {
  if (!owned_ || !owned_->names || c->name_.empty()) return;
  const uint64_t key = vo::IHash(c->name_);
  if (add) owned_->names->Add(key, c);
  else owned_->names->Remove(key, c);
}
TComponent* TComponent::GetComponent(int i) const {
  if (i < 0 || i >= GetComponentCount()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return owned_->components[(size_t)i];
}
int TComponent::GetComponentIndex() const {
  if (!owner_ || !owner_->owned_) return -1;
  auto& v = owner_->owned_->components;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : (int)(it - v.begin());
}
TComponent* TComponent::FindComponent(std::string_view name) const {
  uint64_t key = 0;
  bool hashed = false;
  return FindComponent(name, &key, &hashed);
}
// The index is built lazily on the first lookup made at sixteen or more components, even from a
// const call, because it hangs off a pointer. Key and hashed let a caller reuse the hash.
TComponent* TComponent::FindComponent(std::string_view name, uint64_t* key, bool* hashed) const {
  if (name.empty() || !owned_) return nullptr;
  TOwned& o = *owned_;
  if (!o.names && o.components.size() >= kIndexFrom) {
    o.names = new TNameIndex(o.components.size());
    for (TComponent* c : o.components)
      if (!c->name_.empty()) o.names->Add(vo::IHash(c->name_), c);
  }
  if (!o.names) {
    for (TComponent* c : o.components)
      if (SameName(c->name_, name)) return c;
    return nullptr;
  }
  if (!*hashed) {
    *key = vo::IHash(name);
    *hashed = true;
  }
  TComponent* found = nullptr;
  int matches = 0;
  // Stops after the second match. A single match is the answer; two means duplicate names, which
  // InsertComponent allows because it never checks names.
  o.names->ForKey(*key, [&](TComponent* c) {
    if (SameName(c->name_, name)) {
      found = c;
      ++matches;
    }
    return matches < 2;
  });
  if (matches <= 1) return found;
  // Two components of the same name (one was moved here from another owner): the first.
  for (TComponent* c : o.components)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}
void TComponent::InsertComponent(TComponent* c) {
  // Inserting a component into the owner it already has does nothing; any other owner gives it up
  // first, index entry included.
  if (!c || c->owner_ == this) return;
  if (c->owner_) c->owner_->RemoveComponent(c);
  auto& v = Owned().components;
  // An owner mostly owns many (a form its controls): the list does not grow from one.
  if (v.capacity() == 0) v.reserve(16);
  v.push_back(c);
  c->owner_ = this;
  if (!c->name_.empty()) IndexName(c, true);
}
void TComponent::RemoveComponent(TComponent* c) {
  if (owned_) {
    auto& v = owned_->components;
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) {
      v.erase(it);
      // Only a component that was actually found leaves the index, so removing one that is not
      // owned here does not touch the table.
      IndexName(c, false);
    }
  }
  if (c && c->owner_ == this) c->owner_ = nullptr;
}
// Destroys components last first. When Free leaves c at the back of the list, it is popped here so
// the loop still ends.
void TComponent::DestroyComponents() {
  while (owned_ && !owned_->components.empty()) {
    TComponent* c = owned_->components.back();
    c->Free();
    if (!owned_->components.empty() && owned_->components.back() == c) owned_->components.pop_back();
  }
}
void TComponent::Notification(TComponent*, TOperation) {}
// Registers both directions, with no duplicates, so whichever of the two is destroyed first tells
// the other.
void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  auto& mine = Owned().freeNotifies;
  if (std::find(mine.begin(), mine.end(), c) == mine.end()) mine.push_back(c);
  auto& theirs = c->Owned().freeNotifies;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}
void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!owned_) return;
  auto& v = owned_->freeNotifies;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

// ---------------------------------------------------------------------------------------
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // The callback captures this; the font is a member and dies with the control, so the callback
  // never outlives it.
  font_.OnChange = [this](TObject*) { FontChanged(); };
}
// Owed sizes and internal references go first, then the parent link; the view hears
// ControlDestroyed last and must not use the control after that.
TControl::~TControl() {
  SizeNoLongerOwed();
  vcl_internal::ForgetControl(this);
  if (parent_) parent_->RemoveControl(this);
  if (IVclView* v = VclView()) v->ControlDestroyed(this);
  delete handlers_;
}
// A control being destroyed sends the view nothing more.
void TControl::Changed(TViewChange what) {
  if (IsDestroying()) return;
  if (IVclView* v = VclView()) v->ControlChanged(this, what);
}
void TControl::FontChanged() {
  // A font set directly on the control stops it following its parent's font.
  parentFont_ = false;
  Changed(TViewChange::Font);
  FontSettled();
}
void TControl::FontSettled() {
  if (autoSize_) AdjustSize();
  PassFontOn();
}
// AssignFont fires OnChange, which runs FontChanged and clears parentFont_; setting it back to
// true afterwards keeps the control following its parent.
void TControl::FollowFont(const TFont& f) {
  // The same font: the view shows it already; the size and the controls that follow this
  // one are brought up to date as for a change.
  if (font_.SameAs(f)) FontSettled();
  else font_.AssignFont(f);
  parentFont_ = true;
}
// Passes the font down the tree: each child that follows this control's font follows it in turn to
// its own children.
void TWinControl::PassFontOn() {
  for (TControl* c : controls_)
    if (c->parentFont_) c->FollowFont(font_);
}
void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) FollowFont(parent_->font_);
}
// The counter shows whether measuring actually moved or resized the control; the parent is told
// only then.
void TControl::SettleOwnSize() {
  const unsigned before = boundsChanges_;
  MeasurePendingSize();
  if (boundsChanges_ != before && parent_) parent_->ChildSizeSettled();
}
void TControl::OweParentFit() {
  if (parent_) parent_->ChildSizeOwed();
}
bool TControl::ParentFitsControls(bool waiting) const {
  return parent_ && parent_->autoSize_ && parent_->FitsControls() && (waiting || !parent_->FitWaits());
}
void TControl::SetBounds(int l, int t, int w, int h) {
  bool dropped = false;
  if (sizePending_) {
    // The sizes still owed only matter for what fires on the way (OnResize, an auto-sized
    // parent); without those, the new bounds replace them all.
    if (OnResize || ParentFitsControls()) {
      MeasurePendingSize();
    } else {
      DropPendingSize();
      dropped = true;
    }
  }
  StoreBounds(l, t, w, h, true, dropped);
}
// Clamping comes before the comparison, so a request for width -5 stores 0, and a request that
// clamps to the current bounds changes nothing. Notify makes the view hear Bounds even then.
// Without events, OnResize and the parent's fit do not run.
void TControl::StoreBounds(int l, int t, int w, int h, bool events, bool notify) {
  // Places and sizes stay within what a window can have, so that no sum of them overflows
  // (a skin file may give any number).
  l = std::clamp(l, -kMaxCoordinate, kMaxCoordinate);
  t = std::clamp(t, -kMaxCoordinate, kMaxCoordinate);
  w = std::clamp(w, 0, kMaxCoordinate);
  h = std::clamp(h, 0, kMaxCoordinate);
  if (l == left_ && t == top_ && w == width_ && h == height_) {
    if (notify) Changed(TViewChange::Bounds);
    return;
  }
  bool resized = w != width_ || h != height_;
  ++boundsChanges_;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  Changed(TViewChange::Bounds);
  if (!events) return;
  if (resized && OnResize) OnResize(this);
  if (parent_ && parent_->autoSize_) parent_->AdjustSize();
}
// Adds the left and top of this control and of every ancestor up to the top-level form. Point (1,
// 1) in a control at (10, 20) on a form at (100, 50) gives (111, 71).
TPoint TControl::ClientToScreen(const TPoint& p) const {
  TPoint r = p;
  for (const TControl* c = this; c; c = c->parent_) {
    r.X += c->GetLeft();
    r.Y += c->GetTop();
  }
  return r;
}
TPoint TControl::ScreenToClient(const TPoint& p) const {
  TPoint o = ClientToScreen(TPoint(0, 0));
  return TPoint(p.X - o.X, p.Y - o.Y);
}
// The order matters: the old parent lets go, the new parent takes the control, the font is
// followed, and only then does the view hear ControlParented, when the control is complete. A null
// parent only detaches, and the view is not told.
void TControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (p == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (p) {
    p->InsertControl(this);
    if (parentFont_) FollowFont(p->font_);
    if (IVclView* v = VclView()) v->ControlParented(this);
    if (p->autoSize_) p->AdjustSize();
  }
}
void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(TViewChange::Visible);
  if (parent_ && parent_->autoSize_) parent_->AdjustSize();
}
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}
void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(TViewChange::Enabled);
}
void TControl::SetText(const String& v) {
  if (v == text_) return;
  text_ = v;
  Changed(TViewChange::Text);
  if (autoSize_) AdjustSize();
}
void TControl::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  parentColor_ = false;
  Changed(TViewChange::Color);
}
void TControl::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  if (v) AdjustSize();
}
// Free notification makes Notification clear popup_ when the menu is destroyed.
void TControl::SetPopupMenu(TPopupMenu* m) {
  if (popup_ == m) return;
  popup_ = m;
  if (m) FreeNotification(m);
}
// Walks from the control up through its parents. An OnContextPopup handler that sets handled ends
// the walk. The first control with a popup menu decides: when that menu's AutoPopup is off, no
// parent's menu is tried.
bool TControl::ContextPopup(int x, int y) {
  for (TControl* at = this; at; at = at->parent_) {
    if (at->OnContextPopup) {
      bool handled = false;
      at->OnContextPopup(at, TPoint(x, y), handled);
      if (handled) return true;
    }
    if (TPopupMenu* m = at->popup_) {
      if (!m->AutoPopup) return false;
      m->PopupComponent = at;
      m->Popup(x, y);
      return true;
    }
  }
  return false;
}
void TControl::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == popup_) popup_ = nullptr;
}
// The end of the parent's controls_ is the front; SendToBack moves the control to the start.
void TControl::BringToFront() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  Changed(TViewChange::ZOrder);
}
void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  Changed(TViewChange::ZOrder);
}
void TControl::Invalidate() { Changed(TViewChange::Repaint); }

LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m;
  m.Msg = msg;
  m.WParam = w;
  m.LParam = l;
  WndProc(m);
  return m.Result;
}
void TControl::WndProc(TMessage& m) { Dispatch(m); }
// A registered handler replaces the built-in handling for its message completely. The copy keeps
// the function alive if it removes itself from the map while it runs.
void TControl::Dispatch(TMessage& m) {
  if (handlers_) {
    auto it = handlers_->find(m.Msg);
    if (it != handlers_->end()) {
      auto fn = it->second;  // the handler may remove itself
      fn(m);
      return;
    }
  }
  DispatchBuiltIn(m);
}
void TControl::DefaultHandler(TMessage&) {}
void TControl::AddMessageHandler(UINT msg, std::function<void(TMessage&)> h) {
  if (!handlers_) handlers_ = new std::map<UINT, std::function<void(TMessage&)>>;
  (*handlers_)[msg] = std::move(h);
}
void TControl::RemoveMessageHandler(UINT msg) {
  if (handlers_) handlers_->erase(msg);
}

namespace {
TShiftState ShiftFromKeys(WPARAM k) {
  TShiftState s;
  if (k & MK_SHIFT) s << ssShift;
  if (k & MK_CONTROL) s << ssCtrl;
  if (k & MK_LBUTTON) s << ssLeft;
  if (k & MK_RBUTTON) s << ssRight;
  if (k & MK_MBUTTON) s << ssMiddle;
  return s;
}
}  // namespace

// Coordinates are the signed 16-bit halves of LParam, so a low word of 65535 gives x = -1. For
// messages that carry no position the values mean nothing and go unused.
void TControl::DispatchBuiltIn(TMessage& m) {
  int x = (short)LOWORD(m.LParam), y = (short)HIWORD(m.LParam);
  TShiftState s = ShiftFromKeys(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      pressed_ = true;
      MouseDown(mbLeft, s, x, y);
      return;
    case WM_RBUTTONDOWN:
      MouseDown(mbRight, s, x, y);
      return;
    case WM_MBUTTONDOWN:
      MouseDown(mbMiddle, s, x, y);
      return;
    // Clearing pressed_ means the release after a double click does not count as a second click:
    // down, up (click), double click, up gives one Click and one DblClick.
    case WM_LBUTTONDBLCLK:
      pressed_ = false;
      DblClick();
      MouseDown(mbLeft, s << ssDouble, x, y);
      return;
    case WM_LBUTTONUP: {
      // A click needs the press to have started on this control and the release to fall inside it:
      // at width 80, x = 80 is already outside. A disabled control gets OnMouseUp but no click.
      bool click = pressed_ && x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight();
      pressed_ = false;
      if (click && enabled_) UserClick();
      MouseUp(mbLeft, s, x, y);
      return;
    }
    case WM_RBUTTONUP: {
      MouseUp(mbRight, s, x, y);
      const TPoint p = ClientToScreen(TPoint(x, y));
      ContextPopup(p.X, p.Y);
      return;
    }
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, s, x, y);
      return;
    case WM_MOUSEMOVE:
      MouseMove(s, x, y);
      return;
    case WM_MOUSEWHEEL: {
      // The control under the pointer hears the turn first, then its parents until one
      // handles it.
      const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
      const TShiftState ks = ShiftFromKeys(GET_KEYSTATE_WPARAM(m.WParam));
      m.Result = DoMouseWheel(ks, delta, TPoint(x, y)) ? 1 : 0;
      // Forwards the message to the parent unchanged, LParam included, and that parent forwards it
      // on in turn until a handler sets Handled.
      if (!m.Result && parent_) m.Result = parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
      return;
    }
    case CM_MOUSEENTER:
      mouseIn_ = true;
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      mouseIn_ = false;
      MouseLeave();
      return;
    default:
      DefaultHandler(m);
  }
}
void TControl::Click() { if (OnClick) OnClick(this); }
void TControl::DblClick() { if (OnDblClick) OnDblClick(this); }
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) { if (OnMouseDown) OnMouseDown(this, b, s, x, y); }
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) { if (OnMouseUp) OnMouseUp(this, b, s, x, y); }
void TControl::MouseMove(TShiftState s, int x, int y) { if (OnMouseMove) OnMouseMove(this, s, x, y); }
void TControl::MouseEnter() { if (OnMouseEnter) OnMouseEnter(this); }
void TControl::MouseLeave() { if (OnMouseLeave) OnMouseLeave(this); }
bool TControl::DoMouseWheel(TShiftState s, int delta, TPoint pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, s, delta, pos, handled);
  return handled;
}

// Returns null when the topmost ancestor is not a form.
TForm* GetParentForm(TControl* c) {
  TControl* top = c;
  while (top && top->GetParent()) top = top->GetParent();
  return top ? top->AsForm() : nullptr;
}

// ---------------------------------------------------------------------------------------
namespace {
// The map is allocated and never freed, so lookups still work while other static objects are
// destroyed.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static auto* m = new std::unordered_map<HWND, TWinControl*>;
  return *m;
}
}  // namespace
void vcl_internal::RegisterHandle(HWND h, TWinControl* c) { HandleMap()[h] = c; }
void vcl_internal::UnregisterHandle(HWND h) { HandleMap().erase(h); }
TWinControl* FindControl(HWND h) {
  auto it = HandleMap().find(h);
  return it == HandleMap().end() ? nullptr : it->second;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}
// Children are destroyed last first, with the same guard as DestroyComponents, and only then does
// the window handle go.
TWinControl::~TWinControl() {
  destroying_ = true;
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    c->Free();
    if (!controls_.empty() && controls_.back() == c) controls_.pop_back();
  }
  DestroyHandle();
}
// Messages for a window that has no registered control, such as one whose control has already
// unregistered it, go to the default procedure.
LRESULT TWinControl::WindowProcThunk(HWND h, UINT msg, WPARAM w, LPARAM l) {
  TWinControl* c = FindControl(h);
  if (!c) return DefWindowProcA(h, msg, w, l);
  TMessage m;
  m.Msg = msg;
  m.WParam = w;
  m.LParam = l;
  c->WndProc(m);
  return m.Result;
}
// Getting the parent's handle creates it first when needed, so windows are built from the top
// down; a control without a parent cannot have a window.
void TWinControl::CreateHandle() {
  if (!parent_) throw EInvalidOperation("Control '" + GetName() + "' has no parent window");
  HWND ph = parent_->GetHandle();
  handle_ = VoWindow_Create(WindowClassName().c_str(), GetText().c_str(), ph, &TWinControl::WindowProcThunk, this);
  if (!handle_) throw EOutOfResources("Error creating window");
  vcl_internal::RegisterHandle(handle_, this);
  VoWindow_SetVisible(handle_, visible_);
}
HWND TWinControl::GetHandle() {
  if (!handle_) CreateHandle();
  return handle_;
}
// Children's windows go first, even when this control never made one. The handle is unregistered
// before the window is destroyed, so messages sent during its destruction fall back to the default
// procedure.
void TWinControl::DestroyHandle() {
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  if (!handle_) return;
  HWND h = handle_;
  handle_ = nullptr;
  vcl_internal::UnregisterHandle(h);
  VoWindow_Destroy(h);
}
TControl* TWinControl::GetControl(int i) const {
  if (i < 0 || i >= (int)controls_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return controls_[(size_t)i];
}
void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TForm* f = GetParentForm(this);
  if (f && f != (TControl*)this) {
    TWinControl* old = nullptr;
    (void)old;
  }
  if (OnEnter) OnEnter(this);
}
bool TWinControl::Focused() const { return false; }
// A control can take the focus only when it and every ancestor are visible and enabled.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->GetParent())
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  return true;
}
// Counts the control itself as contained.
bool TWinControl::ContainsControl(TControl* c) const {
  for (; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}
// Searches direct children only, not grandchildren, ignoring the case of letters.
TControl* TWinControl::FindChildControl(const String& name) const {
  for (TControl* c : controls_)
    if (SameText(c->GetName(), name)) return c;
  return nullptr;
}
void TWinControl::BringToFront() { TControl::BringToFront(); }
void TWinControl::SendToBack() { TControl::SendToBack(); }
void TWinControl::SetText(const String& v) {
  if (v == GetText()) return;
  TControl::SetText(v);
  if (handle_) VoWindow_SetCaption(handle_, v.c_str());
}
void TWinControl::SetVisible(bool v) {
  if (v == visible_) return;
  TControl::SetVisible(v);
  if (handle_) VoWindow_SetVisible(handle_, v);
}
// The old window was a child of the old parent's window, so it is destroyed; GetHandle creates a
// new one under the new parent when it is next needed.
void TWinControl::SetParent(TWinControl* p) {
  if (p == parent_) return;
  if (handle_) DestroyHandle();
  TControl::SetParent(p);
}
void TWinControl::DefaultHandler(TMessage& m) {
  if (handle_) m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
}
char TWinControl::KeyPress(char key) {
  if (OnKeyPress) OnKeyPress(this, key);
  return key;
}
void TWinControl::InsertControl(TControl* c) {
  // Nothing here prevents duplicates; SetParent returns early when the parent does not change.
  if (controls_.capacity() == 0) controls_.reserve(8);
  controls_.push_back(c);
  c->parent_ = this;
}
void TWinControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  if (c->parent_ == this) c->parent_ = nullptr;
  // An auto-sized parent fits itself again to the controls it has left, except while it is being
  // destroyed.
  if (autoSize_ && !IsDestroying()) AdjustSize();
}
