// Menus, popup menus and timers.
#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_map>

#include "vcl_internal.h"

namespace {
// A private message number that Popup posts to the utility window, so the chosen item's click runs
// from the message queue after Popup has returned, not inside it.
constexpr UINT WM_VCL_MENUCLICK = WM_APP + 0x3F01;

// Maps each id given to SetTimer to its TTimer. Update adds and erases the entries, and UtilProc
// looks them up on WM_TIMER. The map is allocated on first use and never deleted.
std::unordered_map<UINT_PTR, TTimer*>& Timers() {
  static auto* m = new std::unordered_map<UINT_PTR, TTimer*>;
  return *m;
}
// Ids start at 1 because Update treats an id_ of 0 as "no timer running".
UINT_PTR g_nextTimerId = 1;
// The item whose click message is in flight. The item's destructor clears it, so a message that
// arrives after the item is freed finds nothing to click.
TMenuItem* g_pendingClick = nullptr;

// A WM_TIMER whose id has already been erased is ignored. This covers a timer stopped or restarted
// after the message was queued. A click message fires only if its lParam is still the pending
// item, so a message from an earlier popup that has since been replaced does nothing.
LRESULT UtilProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER) {
    auto it = Timers().find((UINT_PTR)w);
    if (it != Timers().end()) it->second->Timer();
    return 0;
  }
  if (msg == WM_VCL_MENUCLICK) {
    TMenuItem* item = g_pendingClick;
    g_pendingClick = nullptr;
    if (item && (LPARAM)item == l) item->Click();
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}
}  // namespace

HWND vcl_internal::UtilWindow() {
  static HWND h = nullptr;
  // The window is made again if it was destroyed since the last call.
  if (!h || !IsWindow(h)) h = VoWindow_Create("TPUtilWindow", "", nullptr, &UtilProc, nullptr);
  return h;
}

// ---------------------------------------------------------------------------------------
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { Update(); }
// Clearing enabled_ and setting destroying_ before Update means Update only kills the running
// timer and never starts a new one.
TTimer::~TTimer() {
  enabled_ = false;
  destroying_ = true;
  Update();
}
// Any running timer is always killed, and a fresh id is taken to restart it. A change of interval
// therefore restarts the count. A WM_TIMER still queued for the old id no longer matches the map.
// A timer runs only while enabled, with an interval above 0 and not destroying, so an interval of
// 0 leaves it stopped.
void TTimer::Update() {
  if (id_) {
    KillTimer(vcl_internal::UtilWindow(), id_);
    Timers().erase(id_);
    id_ = 0;
  }
  if (enabled_ && interval_ > 0 && !IsDestroying()) {
    id_ = g_nextTimerId++;
    Timers()[id_] = this;
    SetTimer(vcl_internal::UtilWindow(), id_, interval_, nullptr);
  }
}
void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Update();
}
void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  Update();
}
void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// ---------------------------------------------------------------------------------------
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
// The item first leaves its parent, then frees its children from the back. A child's own
// destructor removes it from items_ through Remove. The pop only happens if the child is still
// there, so the loop always moves on.
TMenuItem::~TMenuItem() {
  destroying_ = true;
  if (g_pendingClick == this) g_pendingClick = nullptr;
  if (parent_) parent_->Remove(this);
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    c->Free();
    if (!items_.empty() && items_.back() == c) items_.pop_back();
  }
}
// Nothing is reported while the item is being destroyed, so the view never hears about a
// half-dismantled tree.
void TMenuItem::Changed() {
  if (IsDestroying()) return;
  if (IVclView* v = VclView()) v->MenuChanged(this);
}
void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Checking a radio item clears every sibling radio item with the same GroupIndex. It writes
  // checked_ directly, so only this item reports Changed.
  if (v && RadioItem && parent_)
    for (TMenuItem* s : parent_->items_)
      if (s != this && s->RadioItem && s->GroupIndex == GroupIndex) s->checked_ = false;
  Changed();
}
TMenuItem* TMenuItem::GetItem(int i) const {
  if (i < 0 || i >= (int)items_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return items_[(size_t)i];
}
int TMenuItem::GetMenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }
// The index is clamped after the item is removed. For example, with 3 children and v = 10, the
// count is 2 after removal, so the item goes to index 2, the end.
void TMenuItem::SetMenuIndex(int v) {
  if (!parent_) return;
  TMenuItem* p = parent_;
  p->Remove(this);
  p->Insert(std::clamp(v, 0, p->GetCount()), this);
}
void TMenuItem::Add(TMenuItem* item) { Insert((int)items_.size(), item); }
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item has at most one parent; it must be removed from the old one before it is inserted
  // elsewhere.
  if (item->parent_) throw EInvalidOperation("Menu inserted twice");
  if (index < 0 || index > (int)items_.size()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}
void TMenuItem::Delete(int index) {
  TMenuItem* item = GetItem(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  Changed();
}
void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
}
void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    c->Free();
    if (!items_.empty() && items_.back() == c) items_.pop_back();
  }
  Changed();
}
int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : (int)(it - items_.begin());
}
// Ampersands are removed from both sides and the comparison ignores case, so "&File" matches
// "file".
TMenuItem* TMenuItem::Find(const String& caption) const {
  auto strip = [](const String& s) { return StringReplace(s, "&", "", TReplaceFlags{rfReplaceAll}); };
  for (TMenuItem* i : items_)
    if (SameText(strip(i->caption_), strip(caption))) return i;
  return nullptr;
}
void TMenuItem::Click() {
  if (!enabled_) return;
  if (OnClick) OnClick(this);
}
// Walks up the parents. The first item with its own setting decides. An item left at maParent
// defers to its parent, or to its menu's setting if it is the root. A chain with neither counts as
// on.
bool TMenuItem::AutoHotkeysOn() const {
  for (const TMenuItem* i = this; i; i = i->parent_) {
    if (i->autoHotkeys_ != maParent) return i->autoHotkeys_ == maAutomatic;
    if (i->menu_) return i->menu_->GetAutoHotkeys() == maAutomatic;
  }
  return true;
}
bool TMenuItem::AutoLineReductionOn() const {
  for (const TMenuItem* i = this; i; i = i->parent_) {
    if (i->autoLines_ != maParent) return i->autoLines_ == maAutomatic;
    if (i->menu_) return i->menu_->GetAutoLineReduction() == maAutomatic;
  }
  return true;
}
// Visible items only. With line reduction on, leading, repeated and trailing separators are
// dropped: [line, A, line, line, B, line] becomes [A, line, B].
std::vector<TMenuItem*> TMenuItem::ShownItems() const {
  std::vector<TMenuItem*> v;
  for (TMenuItem* i : items_)
    if (i->visible_) v.push_back(i);
  if (!AutoLineReductionOn()) return v;
  std::vector<TMenuItem*> out;
  for (TMenuItem* i : v) {
    if (i->IsLine() && (out.empty() || out.back()->IsLine())) continue;
    out.push_back(i);
  }
  while (!out.empty() && out.back()->IsLine()) out.pop_back();
  return out;
}
// A caption that already holds '&' is kept as it is. Otherwise the hotkey goes on the first letter
// or digit not already taken by an earlier shown sibling, ignoring case. For example, after
// "&Open", "Options" becomes "O&ptions".
String TMenuItem::ShownCaption() const {
  if (IsLine() || !parent_ || !AutoHotkeysOn() || caption_.find('&') != String::npos) return caption_;
  // Letters already taken by the siblings shown before this item.
  std::set<char> used;
  for (TMenuItem* s : parent_->ShownItems()) {
    if (s == this) break;
    String c = s->ShownCaption();
    size_t a = c.find('&');
    if (a != String::npos && a + 1 < c.size()) used.insert((char)std::toupper((unsigned char)c[a + 1]));
  }
  for (size_t k = 0; k < caption_.size(); ++k) {
    unsigned char ch = (unsigned char)caption_[k];
    if (std::isalnum(ch) && !used.count((char)std::toupper(ch))) return caption_.substr(0, k) + "&" + caption_.substr(k);
  }
  return caption_;
}

// ---------------------------------------------------------------------------------------
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }
TMenu::~TMenu() {
  destroying_ = true;
  // The root item frees the items placed in it; items owned by the form are freed by it.
  items_->Free();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
// The view picks the item if it handles popups; otherwise the test responder does, and with
// neither the choice stays null. Disabled, hidden or separator choices are dropped. The click is
// posted, so OnClick runs after Popup returns.
void TPopupMenu::Popup(int x, int y) {
  point_ = TPoint(x, y);
  if (OnPopup) OnPopup(this);
  vcl_internal::LogPopup(this, x, y);
  TMenuItem* chosen = nullptr;
  IVclView* v = VclView();
  if (v && v->HandlesPopups()) chosen = v->PopupMenu(this, x, y);
  else vcl_internal::RunPopupResponder(this, chosen);
  if (!chosen || !chosen->GetEnabled() || !chosen->GetVisible() || chosen->IsLine()) return;
  g_pendingClick = chosen;
  PostMessageA(vcl_internal::UtilWindow(), WM_VCL_MENUCLICK, 0, (LPARAM)chosen);
}
