// TFormProfileEdit::QueryAdhocMode: the driver's ad hoc mode.
#include <cstring>

#include "ProfileEditForm.h"

// Zeroes the configuration, queries the driver and writes its ad hoc mode when pMode is non-null;
// returns the query's result.
int TFormProfileEdit::QueryAdhocMode(int32_t* pMode) {
  KX_802_11_STA_CONFIG config;
  memset(&config, 0, sizeof config);
  const int result = VOWLAPI.VOWL_QuerySTAConfig(&config);
  if (pMode) *pMode = static_cast<int32_t>(config.AdhocMode);
  return result;
}
