// The link-status query.
#include "LinkStatus.h"

#include <cstring>

WLAN_STATUS QueryLinkStatus(std::initializer_list<int> selectors) {
  WLAN_STATUS st;
  memset(&st, 0, sizeof st);
  WLAN_STATUS_QUERY q;
  memset(&q, 0, sizeof q);
  for (int s : selectors)
    if (s >= 0 && s < 5) q.sel[s] = 1;
  // The result is not examined: a record the library left untouched stays zero, which
  // reads as a driver that is not ready.
  VOWLAPI.VOWL_QueryWLANStatus(&st, q);
  return st;
}
