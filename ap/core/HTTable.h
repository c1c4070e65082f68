// CHTTable: the 802.11n (HT) rate table.  A station's channel bandwidth, guard interval
// and MCS index give its data rate in Mbit/s.  Used by Brimmar's associated-station window
// and the client's link-information window.
#pragma once

#include <map>
#include <string>

class CHTTable {
 public:
  CHTTable() = default;
  virtual ~CHTTable() = default;

  // Fills the 132 rows; a second call changes nothing.
  void InitTables();
  // 1 and the rate in *pdRate when the table holds the key of the arguments ("40," when
  // bBW40 is not 0, else "20,"; "400," when bShortGI is 1, else "800,"; the MCS); 0 with
  // *pdRate untouched otherwise, and always for MCS 32 at 20 MHz.
  int GetHTRate(int bBW40, int bShortGI, int nMCS, double* pdRate) const;

  // Key text to rate in Mbit/s.
  std::map<std::string, double> m_mapHTRate;

 private:
  void InitHTRateMap();
};
