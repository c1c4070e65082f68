// The common functions that work on the class library's controls: popup menus, combo
// boxes and skin layout texts.  Shared by both programs.
#pragma once

#include <cstdint>
#include <string>

#include "vcl.h"

// Popup menus: captions compared byte for byte (case matters), top-level items only.
// Index of the first item with that caption, -1 when none.
int FindPopupMenuItem(TPopupMenu* menu, const std::string& caption);
// Inserts an item with the caption and click handler at index (kept inside 0..Count);
// refuses (0) when an item with that caption exists and the caption is not "-".  1 when
// inserted.
int AddPopupMenuItem(TPopupMenu* menu, int index, const std::string& caption, TNotifyEvent onClick);
// Removes the first item with that caption, when there is one.
void DeletePopupMenuItem(TPopupMenu* menu, const std::string& caption);
// Removes every top-level item.
void ClearPopupMenu(TPopupMenu* menu);

// Combo boxes: each item carries a 32-bit integer in its object slot.
void ComboAddItem(TComboBox* combo, const std::string& text, int32_t data);
// Stores the data of item i in *dest; an index outside the list leaves *dest unchanged.
void ComboItemData(TComboBox* combo, int i, int32_t* dest);
// Index of the first item whose data equals value, -1 when none.
int ComboIndexOfData(TComboBox* combo, int32_t value);

// Skin layout text "visible,left,top" (at most 31 characters are read): when all three
// numbers parse, the control's visibility becomes visible != 0 and, when left and top are
// both non-zero, the control moves there.  Anything else changes nothing.
void ApplyVisPos(TControl* control, const std::string& layout);

// The class library's trace lines (an icon image its decoder leaves out) as the program's
// debug output: printed at their level, behind the program tag.  Bound with VclSetTraceSink.
void VoVclTrace(int level, const char* line);
