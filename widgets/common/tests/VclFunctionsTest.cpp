/*
 * Tests the helper functions for the class library's controls: popup menu items, combo box data
 * slots, ApplyVisPos's reading of "visible,left,top" texts, and trace lines. Each control is
 * created with new under a TComponent owner held by unique_ptr, and is never deleted directly.
 * Captions lists a menu's items in order, so a whole sequence of adds and deletes can be checked
 * at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "VoCommonVcl.h"
#include "VoDebug.h"
#include "winapi_ext.h"

namespace {

// Items are read by index from 0 to GetCount() - 1, which gives them in menu order.
std::vector<std::string> Captions(TPopupMenu* menu) {
  std::vector<std::string> out;
  for (int i = 0; i < menu->GetItems()->GetCount(); ++i) out.push_back(menu->GetItems()->GetItem(i)->GetCaption());
  return out;
}

}  // namespace

TEST(PopupMenuFunctions, AddFindDeleteClear) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* menu = new TPopupMenu(owner.get());
  int clicks = 0;
  // Adds return 1, or 0 for a caption already present. "-" at index 1 pushes Exit to index 2, and
  // the second "-" does the same again, giving Launch, -, -, Exit; index 99 then appends at the
  // end.
  EXPECT_EQ(AddPopupMenuItem(menu, 0, "Launch", [&](TObject*) { ++clicks; }), 1);
  EXPECT_EQ(AddPopupMenuItem(menu, 1, "Exit", nullptr), 1);
  EXPECT_EQ(AddPopupMenuItem(menu, 1, "-", nullptr), 1);
  EXPECT_EQ(AddPopupMenuItem(menu, 1, "-", nullptr), 1);      // separators any number of times
  EXPECT_EQ(AddPopupMenuItem(menu, 0, "Launch", nullptr), 0);  // every other caption once
  EXPECT_EQ(AddPopupMenuItem(menu, 99, "Switch to AP Mode", nullptr), 1);  // index kept in range
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Launch", "-", "-", "Exit", "Switch to AP Mode"}));

  EXPECT_EQ(FindPopupMenuItem(menu, "Switch to AP Mode"), 4);
  // Lookup compares captions exactly, case included, and -1 means not found.
  EXPECT_EQ(FindPopupMenuItem(menu, "exit"), -1);  // case matters
  menu->GetItems()->GetItem(0)->Click();
  EXPECT_EQ(clicks, 1);

  // Deleting is by caption, and an absent caption changes nothing.
  DeletePopupMenuItem(menu, "Switch to AP Mode");
  DeletePopupMenuItem(menu, "Not there");
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Launch", "-", "-", "Exit"}));
  ClearPopupMenu(menu);
  EXPECT_EQ(menu->GetItems()->GetCount(), 0);
}

// Each item keeps a signed 32-bit value; a read outside the list leaves the output untouched, and
// a lookup that finds no item gives -1.
TEST(ComboFunctions, DataSlots) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* combo = new TComboBox(owner.get());
  ComboAddItem(combo, "PIN", 0x10000000);
  ComboAddItem(combo, "PBC", 0x20000000);
  ComboAddItem(combo, "Negative", -3);
  EXPECT_EQ(combo->GetItems()->GetCount(), 3);
  int32_t data = 7;
  ComboItemData(combo, 1, &data);
  EXPECT_EQ(data, 0x20000000);
  ComboItemData(combo, 2, &data);
  EXPECT_EQ(data, -3);
  ComboItemData(combo, 3, &data);  // outside the list: unchanged
  ComboItemData(combo, -1, &data);
  EXPECT_EQ(data, -3);
  EXPECT_EQ(ComboIndexOfData(combo, 0x10000000), 0);
  EXPECT_EQ(ComboIndexOfData(combo, -3), 2);
  EXPECT_EQ(ComboIndexOfData(combo, 5), -1);
}

TEST(SkinLayout, ApplyVisPos) {
  struct Case {
    const char* text;
    bool visible;
    int left, top;
  };
  // Visible is set from the first number being non-zero. Left and top are set only when both are
  // non-zero, so "1,0,50" keeps 5,6. A text that gives fewer than three numbers changes nothing at
  // all.
  const Case cases[] = {
      {"0,10,20", false, 10, 20},
      {"1,0,50", true, 5, 6},   // a zero left keeps the form's place
      {"1,20", false, 5, 6},    // fewer than three numbers: nothing changes (starts hidden)
      {"", false, 5, 6},
      {"3,-4,9", true, -4, 9},
      {"1,7,8,garbage after the three numbers", true, 7, 8},
  };
  for (const Case& c : cases) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* control = new TLabel(owner.get());
    control->SetBounds(5, 6, 30, 40);
    control->SetVisible(false);
    ApplyVisPos(control, c.text);
    EXPECT_EQ(control->GetVisible(), c.visible) << c.text;
    EXPECT_EQ(control->GetLeft(), c.left) << c.text;
    EXPECT_EQ(control->GetTop(), c.top) << c.text;
    EXPECT_EQ(control->GetWidth(), 30) << c.text;
  }
  // The three numbers are read exactly as sscanf's "%d,%d,%d" reads them.
  for (const char* text : {" 1, 2,\t3", "+1,-2,+3", "1 ,2,3", "1,2, x", "-,1,2", "1,,2", "0x1,2,3", "1,2,-0",
                           "1,99999999999,3", "1,-99999999999999999999999,3", "1,4294967301,7", "\v1,\n2,\r3"}) {
    // The starting values matter only when sscanf reads all three, since read is false otherwise;
    // "0x1,2,3" reads just the 0, so nothing changes.
    int v = 1, l = 0, t = 0;
    const bool read = std::sscanf(text, "%d,%d,%d", &v, &l, &t) == 3;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* control = new TLabel(owner.get());
    control->SetBounds(5, 6, 30, 40);
    control->SetVisible(false);
    ApplyVisPos(control, text);
    EXPECT_EQ(control->GetVisible(), read && v != 0) << text;
    // Coordinates that sscanf reads are clamped to the range from -kMaxCoordinate to
    // kMaxCoordinate before they are set.
    EXPECT_EQ(control->GetLeft(), read && l != 0 && t != 0 ? std::clamp(l, -kMaxCoordinate, kMaxCoordinate) : 5) << text;
    EXPECT_EQ(control->GetTop(), read && l != 0 && t != 0 ? std::clamp(t, -kMaxCoordinate, kMaxCoordinate) : 6) << text;
  }
  // Only 31 characters are read: the third number past them is not seen.
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* control = new TLabel(owner.get());
  control->SetBounds(5, 6, 30, 40);
  // The first 31 characters are "0," plus 28 zeros plus "1", which gives two numbers, so ",9" is
  // never seen and nothing changes. The label was not hidden here and keeps its visibility, and
  // Left stays 5.
  ApplyVisPos(control, "0," + std::string(28, '0') + "1,9");
  EXPECT_TRUE(control->GetVisible());
  EXPECT_EQ(control->GetLeft(), 5);
}

// The class library's trace lines reach the debug output behind the program tag, gated by
// the level, and are printed as text (never read as a format).
TEST(VclTrace, LinesJoinTheDebugOutputAtTheirLevel) {
  std::vector<std::string> lines;
  VoDebug_SetSink([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->emplace_back(line); },
                  &lines);
  // The level-1 line passes with the tag in front of it, and the level-2 line is dropped.
  volatile int32_t level = 1;
  VoDebug_BindLevel(&level);
  VoVclTrace(1, "Icon image 1 of 2 left out: 100% %s\n");
  VoVclTrace(2, "hidden\n");
  // The bound level is a local variable, so it is unbound before the test returns and the
  // variable's storage goes away.
  VoDebug_BindLevel(nullptr);
  VoDebug_SetSink(nullptr, nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"[Stelvon] Icon image 1 of 2 left out: 100% %s\n"}));
}
