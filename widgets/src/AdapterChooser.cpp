/*
 * Fills an adapter chooser's controls from an ADAPTER_LIST: VoFillAdapterNames loads the name box,
 * and VoShowAdapterEntry copies one entry's four fields into the edits and the caller's strings.
 */
#include "VoAdapterChooser.h"

#include "VoCommonVcl.h"

bool VoFillAdapterNames(TComboBox* names, const ADAPTER_LIST* list) {
  // The box is cleared even when the list is empty; each item's data is the entry index that
  // VoShowAdapterEntry takes.
  names->Clear();
  for (ULONG i = 0; i < list->count; ++i)
    ComboAddItem(names, VoAdapterText(VoAdapterListEntry(list, i).chDescription), static_cast<int32_t>(i));
  if (list->count == 0) return false;
  names->SetItemIndex(0);
  return true;
}

bool VoShowAdapterEntry(const ADAPTER_LIST* list, int index, const std::array<TEdit*, 4>& edits,
                        const std::array<std::string*, 4>& texts) {
  // A null list or an index outside 0..count-1 returns before anything is written.
  if (!list || index < 0 || static_cast<ULONG>(index) >= list->count) return false;
  const ADAPTER_INFO& a = VoAdapterListEntry(list, static_cast<ULONG>(index));
  const std::array<std::string, 4> fields = {VoAdapterText(a.chDescription), VoAdapterText(a.chHardwareID),
                                             VoAdapterText(a.chLocation), VoAdapterText(a.chManufacturer)};
  for (size_t i = 0; i < fields.size(); ++i) {
    *texts[i] = fields[i];
    edits[i]->SetText(fields[i]);
  }
  return true;
}
