// Popup menus, combo boxes and skin layout texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VoCommon.h"
#include "VoCommonVcl.h"

int FindPopupMenuItem(TPopupMenu* menu, const std::string& caption) {
  // Captions must match exactly, case included. The first matching index is returned, or -1 when
  // there is none.
  if (!menu) return -1;
  TMenuItem* items = menu->GetItems();
  for (int i = 0; i < items->GetCount(); ++i) {
    if (items->GetItem(i)->GetCaption() == caption) return i;
  }
  return -1;
}

int AddPopupMenuItem(TPopupMenu* menu, int index, const std::string& caption, TNotifyEvent onClick) {
  if (!menu) return 0;
  // A caption already present is refused with 0, but "-" separators may repeat.
  if (caption != "-" && FindPopupMenuItem(menu, caption) != -1) return 0;
  TMenuItem* items = menu->GetItems();
  auto* item = new TMenuItem(menu);
  item->SetCaption(caption);
  item->OnClick = std::move(onClick);
  DebugPrint(4, "%s MenuItem index %d ; name = %s ; OnClick = 0x%x \n", VoDebug_ProgramTag(), index, caption.c_str(),
             item->OnClick ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(&item->OnClick)) : 0u);
  // The index is clamped to 0..count, so an index out of range prepends or appends.
  if (index < 0) index = 0;
  if (index > items->GetCount()) index = items->GetCount();
  items->Insert(index, item);
  return 1;
}

void DeletePopupMenuItem(TPopupMenu* menu, const std::string& caption) {
  int i = FindPopupMenuItem(menu, caption);
  if (i >= 0) menu->GetItems()->Delete(i);
}

void ClearPopupMenu(TPopupMenu* menu) {
  if (!menu) return;
  TMenuItem* items = menu->GetItems();
  int count = items->GetCount();
  // The first item is deleted each time. The loop runs at most the starting count of times and
  // ends once the list is empty.
  for (int i = 0; i < count && items->GetCount() > 0; ++i) items->Delete(0);
}

void ComboAddItem(TComboBox* combo, const std::string& text, int32_t data) {
  if (!combo) return;
  // The 32-bit value sits in the item's object pointer slot rather than being a real object.
  // ComboItemData and ComboIndexOfData cast it back.
  combo->GetItems()->AddObject(text, reinterpret_cast<TObject*>(static_cast<intptr_t>(data)));
}

void ComboItemData(TComboBox* combo, int i, int32_t* dest) {
  if (!combo || !dest) return;
  TStrings* items = combo->GetItems();
  // An index out of range leaves *dest unchanged.
  if (i < 0 || i >= items->GetCount()) return;
  *dest = static_cast<int32_t>(reinterpret_cast<intptr_t>(items->GetObject(i)));
}

int ComboIndexOfData(TComboBox* combo, int32_t value) {
  if (!combo) return -1;
  TStrings* items = combo->GetItems();
  for (int i = 0; i < items->GetCount(); ++i) {
    if (static_cast<int32_t>(reinterpret_cast<intptr_t>(items->GetObject(i))) == value) return i;
  }
  return -1;
}

namespace {
// One "%d" of sscanf, as sscanf reads it (through strtol): blanks skipped, a sign, at least
// one digit; a number beyond a long is the long's limit, stored into the int as sscanf does.
bool ScanInt(const char*& p, int* out) {
  char* end = nullptr;
  // strtol skips leading blanks and accepts a sign. end equal to p means no digits were found.
  const long v = strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  *out = static_cast<int>(v);
  return true;
}
}  // namespace

void ApplyVisPos(TControl* control, const std::string& layout) {
  if (!control) return;
  char text[32];
  // The layout is cut to 31 bytes and terminated.
  size_t n = layout.size() < sizeof(text) - 1 ? layout.size() : sizeof(text) - 1;
  memcpy(text, layout.data(), n);
  text[n] = 0;
  // "%d,%d,%d" as sscanf reads it (a separator must follow its number at once).
  int visible = 1, left = 0, top = 0;
  const char* p = text;
  // Any parse failure leaves the control untouched. For example, "1,10,20" shows the control and
  // moves it to (10,20) while keeping its size.
  if (!ScanInt(p, &visible) || *p++ != ',' || !ScanInt(p, &left) || *p++ != ',' || !ScanInt(p, &top)) return;
  control->SetVisible(visible != 0);
  // A left or top of zero keeps the position and changes only visibility, so "0,0,50" hides the
  // control in place.
  if (left != 0 && top != 0) control->SetBounds(left, top, control->GetWidth(), control->GetHeight());
}

void VoVclTrace(int level, const char* line) { DebugPrint(level, "%s %s", VoDebug_ProgramTag(), line ? line : ""); }
