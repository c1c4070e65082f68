// The adapter choosers' shared steps (both programs' "Select Wireless LAN Card" windows): the
// list's descriptions in the name box, the chosen entry's fields in four read-only edits.
#pragma once

#include <array>
#include <string>

#include "VoRecords.h"
#include "vcl.h"

// Fills the name box with the list's descriptions (item data: the entry's index) and selects
// the first entry; false when the list is empty.
bool VoFillAdapterNames(TComboBox* names, const ADAPTER_LIST* list);
// Shows entry index of the list in the edits and keeps its texts, both in the order
// description, hardware ID, location, manufacturer; false (nothing changed) when the index
// is not within the list.
bool VoShowAdapterEntry(const ADAPTER_LIST* list, int index, const std::array<TEdit*, 4>& edits,
                        const std::array<std::string*, 4>& texts);
