// List views: columns, items, selection, sorting.
#include <algorithm>

#include "vcl_internal.h"

// ---------------------------------------------------------------------------------------
void TListColumn::SetCaption(const String& v) {
  // Each column setter returns early when the value is unchanged, so the view is told only of real
  // changes; a column with no owner just stores the value.
  if (v == caption_) return;
  caption_ = v;
  if (owner_) owner_->Changed(TViewChange::Items);
}
void TListColumn::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  if (owner_) owner_->Changed(TViewChange::Items);
}
void TListColumn::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  if (owner_) owner_->Changed(TViewChange::Items);
}
// Returns -1 both for a column with no owner and for one its owner's list does not hold.
int TListColumn::GetIndex() const { return owner_ ? owner_->GetColumns()->IndexOf(this) : -1; }

// Clear frees the columns without calling the owner's Changed.
TListColumns::~TListColumns() { Clear(); }
TListColumn* TListColumns::Add() {
  // The column gets the view as its owner, so its setters notify that view.
  auto* c = new TListColumn(owner_);
  cols_.push_back(c);
  owner_->Changed(TViewChange::Items);
  return c;
}
void TListColumns::Delete(int i) {
  // GetItem checks the index and throws before anything is erased, so a bad index leaves the list
  // as it was.
  TListColumn* c = GetItem(i);
  cols_.erase(cols_.begin() + i);
  delete c;
  owner_->Changed(TViewChange::Items);
}
void TListColumns::Clear() {
  for (auto* c : cols_) delete c;
  cols_.clear();
}
TListColumn* TListColumns::GetItem(int i) const {
  // With three columns, i = 3 throws "List index out of bounds (3)"; negative indexes throw too.
  if (i < 0 || i >= (int)cols_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return cols_[(size_t)i];
}
int TListColumns::IndexOf(const TListColumn* c) const {
  auto it = std::find(cols_.begin(), cols_.end(), c);
  return it == cols_.end() ? -1 : (int)(it - cols_.begin());
}

// ---------------------------------------------------------------------------------------
namespace {
// Sub-items tell their list view when they change; a text set to what it is changes
// nothing (a list refreshed on a timer sets most of its cells to what they show).
class TSubItems : public TStringList {
 public:
  explicit TSubItems(TListItem* item) : item_(item) {}
  void Put(int index, const String& s) override {
    // The equality test runs only for an index in range, so any other index goes straight to the
    // base Put.
    if (index >= 0 && index < GetCount() && Get(index) == s) return;
    TStringList::Put(index, s);
  }
 protected:
  void Changed(Change kind, int index) override {
    TStringList::Changed(kind, index);
    // Every sub-item change goes on to the owning item's Update, and from there to the view.
    item_->Update();
  }
 private:
  TListItem* item_;
};
}  // namespace

// The item owns its sub-item list and frees it in its destructor.
TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(new TSubItems(this)) {}
TListItem::~TListItem() { delete subItems_; }
TListView* TListItem::GetListView() const { return owner_ ? owner_->GetOwnerView() : nullptr; }
// Within BeginUpdate/EndUpdate of the items the view hears of the change once, at the end.
void TListItem::Update() {
  if (TListView* lv = GetListView()) lv->ItemsChanged();
}
void TListItem::SetCaption(const String& v) {
  if (v == caption_) return;
  caption_ = v;
  Update();
}
int TListItem::GetSubItemImage(int i) const {
  if (i < 0) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  // Sub-images are stored sparsely: with two stored and i = 5 the result is -1, and no upper bound
  // is checked here.
  return i < (int)subImages_.size() ? subImages_[(size_t)i] : -1;
}
void TListItem::SetSubItemImage(int i, int image) {
  if (i < 0 || i >= subItems_->GetCount()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  // Setting -1 on an image that has never been stored counts as no change, so the vector does not
  // grow.
  if (GetSubItemImage(i) == image) return;
  // Gaps are filled with -1: a vector of size 1 set at i = 3 becomes size 4, with entries 1 and 2
  // at -1.
  if ((int)subImages_.size() <= i) subImages_.resize((size_t)i + 1, -1);
  subImages_[(size_t)i] = image;
  Update();
}
void TListItem::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Update();
}
void TListItem::SetSelected(bool v) {
  if (v == selected_) return;
  // With a view, the view sets the flag so it can keep single selection and raise events; without
  // one, only the flag changes.
  if (TListView* lv = GetListView()) lv->ItemSelecting(this, v);
  else selected_ = v;
}
void TListItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Update();
}
int TListItem::GetIndex() const { return owner_ ? owner_->IndexOf(this) : -1; }
void TListItem::Delete() {
  // The owner frees this item, so nothing may touch it after this call.
  if (owner_) owner_->Delete(GetIndex());
}

// ---------------------------------------------------------------------------------------
TListItems::~TListItems() {
  for (auto* i : items_) delete i;
  items_.clear();
}
TListItem* TListItems::Add() { return Insert((int)items_.size()); }
TListItem* TListItems::Insert(int index) {
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > (int)items_.size()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  auto* it = new TListItem(this);
  items_.insert(items_.begin() + index, it);
  owner_->ItemsChanged();
  return it;
}
TListItem* TListItems::AddItem(TListItem* item, int index) {
  // A negative index appends. Caption, images and data are written straight into the fields, not
  // through setters; the selected, checked and focused flags are not copied.
  TListItem* n = index < 0 ? Add() : Insert(index);
  if (item) {
    n->caption_ = item->caption_;
    n->subItems_->Assign(item->subItems_);
    n->subImages_ = item->subImages_;
    n->imageIndex_ = item->imageIndex_;
    n->data_ = item->data_;
  }
  return n;
}
void TListItems::Delete(int index) {
  TListItem* it = GetItem(index);
  // OnDeletion fires while the item is still in the list and still valid.
  if (owner_->OnDeletion) owner_->OnDeletion(owner_, it);
  items_.erase(items_.begin() + index);
  delete it;
  owner_->ItemsChanged();
}
void TListItems::Clear() {
  std::vector<TListItem*> old;
  // Swapping first leaves items_ empty while the old items are freed; Clear raises no OnDeletion.
  old.swap(items_);
  for (auto* i : old) delete i;
  owner_->ItemsChanged();
}
void TListItems::EndUpdate() {
  // Calls nest: after two BeginUpdate calls, the first EndUpdate takes 2 to 1 and does nothing,
  // and the second takes 1 to 0 and notifies once. An EndUpdate at 0 is ignored.
  if (update_ > 0 && --update_ == 0) owner_->ItemsChanged();
}
TListItem* TListItems::GetItem(int i) const {
  if (i < 0 || i >= (int)items_.size()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
  return items_[(size_t)i];
}
int TListItems::IndexOf(const TListItem* it) const {
  auto f = std::find(items_.begin(), items_.end(), it);
  return f == items_.end() ? -1 : (int)(f - items_.begin());
}

// ---------------------------------------------------------------------------------------
TListView::TListView(TComponent* AOwner)
    : TWinControl(AOwner), items_(new TListItems(this)), columns_(new TListColumns(this)) {
  width_ = 250;
  height_ = 150;
  SetTabStop(true);
  SetColor(clWindow);
}
TListView::~TListView() {
  // The flag is set before items and columns are freed; the items' destructor frees them without
  // OnDeletion or ItemsChanged.
  destroying_ = true;
  delete items_;
  delete columns_;
}
void TListView::ItemsChanged() {
  // While update_ is above zero, item changes are not passed on; EndUpdate makes up for them.
  if (items_->update_ == 0) Changed(TViewChange::Items);
}
void TListView::ItemSelecting(TListItem* item, bool v) {
  if (v && !multiSelect_) {
    // The single selection moves: the old item loses it first.
    for (TListItem* other : items_->items_)
      if (other != item && other->selected_) {
        other->selected_ = false;
        if (OnSelectItem) OnSelectItem(this, other, false);
      }
  }
  item->selected_ = v;
  // Focus moves only when selecting; deselecting leaves focus where it is. Events run in this
  // order: Changed, OnSelectItem, OnChange.
  if (v) {
    for (TListItem* other : items_->items_) other->focused_ = other == item;
  }
  Changed(TViewChange::Selection);
  if (OnSelectItem) OnSelectItem(this, item, v);
  if (OnChange) OnChange(this);
}
void TListView::SetSmallImages(TImageList* v) {
  smallImages_ = v;
  // The registration lets Notification clear the pointer when the image list is removed.
  if (v) FreeNotification(v);
  Changed(TViewChange::Style);
}
void TListView::SetLargeImages(TImageList* v) {
  largeImages_ = v;
  if (v) FreeNotification(v);
  Changed(TViewChange::Style);
}
void TListView::Notification(TComponent* c, TOperation op) {
  TWinControl::Notification(c, op);
  if (op == opRemove) {
    if (c == smallImages_) smallImages_ = nullptr;
    if (c == largeImages_) largeImages_ = nullptr;
  }
}
TListItem* TListView::GetSelected() const {
  // Returns the first selected item in list order, which is the lowest index in multi-select mode.
  for (TListItem* i : items_->items_)
    if (i->selected_) return i;
  return nullptr;
}
void TListView::SetSelected(TListItem* v) {
  if (!v) {
    ClearSelection();
    return;
  }
  // In single-select mode ItemSelecting drops the old selection itself; in multi-select mode the
  // others must be cleared here. If v is already selected, nothing fires for it.
  if (multiSelect_)
    for (TListItem* i : items_->items_)
      if (i != v && i->selected_) i->SetSelected(false);
  v->SetSelected(true);
}
int TListView::GetItemIndex() const {
  TListItem* s = GetSelected();
  return s ? s->GetIndex() : -1;
}
void TListView::SetItemIndex(int v) {
  // Any index out of range, such as -1, clears the selection.
  if (v < 0 || v >= items_->GetCount()) ClearSelection();
  else SetSelected(items_->GetItem(v));
}
TListItem* TListView::GetItemFocused() const {
  for (TListItem* i : items_->items_)
    if (i->focused_) return i;
  return nullptr;
}
void TListView::SetItemFocused(TListItem* v) {
  // A null v clears focus from every item.
  for (TListItem* i : items_->items_) i->focused_ = i == v;
}
int TListView::GetSelCount() const {
  return (int)std::count_if(items_->items_.begin(), items_->items_.end(), [](TListItem* i) { return i->selected_; });
}
void TListView::ClearSelection() {
  // The loop runs over a copy, so handlers raised by SetSelected can change items_ without
  // breaking the loop.
  std::vector<TListItem*> v = items_->items_;
  for (TListItem* i : v)
    if (i->selected_) i->SetSelected(false);
}
void TListView::SelectAll() {
  if (!multiSelect_) return;
  std::vector<TListItem*> v = items_->items_;
  for (TListItem* i : v) i->SetSelected(true);
}
void TListView::SetSortType(TSortType v) {
  sortType_ = v;
  // stNone only records the type; any other value sorts at once.
  if (v != stNone) AlphaSort();
}
bool TListView::CustomSort(TLVCompare proc, LPARAM data) {
  // A null proc falls back to AlphaSort. proc receives the item pointers as LPARAM, and a negative
  // result puts a before b.
  if (!proc) return AlphaSort();
  std::stable_sort(items_->items_.begin(), items_->items_.end(), [&](TListItem* a, TListItem* b) {
    return proc((LPARAM)a, (LPARAM)b, data) < 0;
  });
  Changed(TViewChange::Items);
  return true;
}
bool TListView::AlphaSort() {
  std::stable_sort(items_->items_.begin(), items_->items_.end(), [&](TListItem* a, TListItem* b) {
    // OnCompare starts from c = 0, so a handler that leaves c alone keeps the two items in their
    // current order under the stable sort.
    int c = 0;
    if (OnCompare) OnCompare(this, a, b, 0, c);
    else c = AnsiCompareText(a->caption_, b->caption_);
    return c < 0;
  });
  Changed(TViewChange::Items);
  return true;
}
void TListView::UserSelect(int index) {
  // A disabled view ignores user input. An index out of range still clears the selection and fires
  // Click.
  if (!enabled_) return;
  if (index < 0 || index >= items_->GetCount()) {
    ClearSelection();
  } else {
    SetSelected(items_->GetItem(index));
    SetItemFocused(items_->GetItem(index));
  }
  Click();
}
void TListView::UserDblClick(int index) {
  // The item is selected first, so the DblClick handler sees the new selection.
  UserSelect(index);
  DblClick();
}
void TListView::UserColumnClick(int col) {
  // A bad column index is ignored instead of letting GetItem throw.
  if (!enabled_ || col < 0 || col >= columns_->GetCount()) return;
  if (OnColumnClick) OnColumnClick(this, columns_->GetItem(col));
}
