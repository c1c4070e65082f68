// The debug channel and the system locale's country.
#include "internal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vo {
namespace {

// The sink and its context are always set together under this lock and read together by
// OutputDebugStringA. The mutex is recursive, so a sink that itself calls OutputDebugStringA on
// the same thread takes the lock again instead of deadlocking.
struct DebugState {
  std::recursive_mutex m;
  VoDebugSink sink = nullptr;
  void* ctx = nullptr;
};
// Made on the first call; the pointer goes to KeptForUnload like the handle table's, so the state
// is never destroyed by static destructors while other code may still log, and is freed only at an
// unload.
DebugState& D() {
  static DebugState* d = KeptForUnload(new DebugState);
  return *d;
}

struct LocaleState {
  std::mutex m;
  // When not empty, this alpha-3 code replaces the locale's territory in GetLocaleInfoA, and its
  // alpha-2 is looked up backwards in kCountries.
  std::string country3;  // set by a test; empty: the system locale
};
LocaleState& L() {
  static LocaleState* l = KeptForUnload(new LocaleState);
  return *l;
}

// ISO 3166-1 alpha-2 to alpha-3.
const char* const kCountries[][2] = {
    {"AD", "AND"}, {"AE", "ARE"}, {"AF", "AFG"}, {"AG", "ATG"}, {"AI", "AIA"}, {"AL", "ALB"}, {"AM", "ARM"},
    {"AO", "AGO"}, {"AQ", "ATA"}, {"AR", "ARG"}, {"AS", "ASM"}, {"AT", "AUT"}, {"AU", "AUS"}, {"AW", "ABW"},
    {"AX", "ALA"}, {"AZ", "AZE"}, {"BA", "BIH"}, {"BB", "BRB"}, {"BD", "BGD"}, {"BE", "BEL"}, {"BF", "BFA"},
    {"BG", "BGR"}, {"BH", "BHR"}, {"BI", "BDI"}, {"BJ", "BEN"}, {"BL", "BLM"}, {"BM", "BMU"}, {"BN", "BRN"},
    {"BO", "BOL"}, {"BQ", "BES"}, {"BR", "BRA"}, {"BS", "BHS"}, {"BT", "BTN"}, {"BV", "BVT"}, {"BW", "BWA"},
    {"BY", "BLR"}, {"BZ", "BLZ"}, {"CA", "CAN"}, {"CC", "CCK"}, {"CD", "COD"}, {"CF", "CAF"}, {"CG", "COG"},
    {"CH", "CHE"}, {"CI", "CIV"}, {"CK", "COK"}, {"CL", "CHL"}, {"CM", "CMR"}, {"CN", "CHN"}, {"CO", "COL"},
    {"CR", "CRI"}, {"CU", "CUB"}, {"CV", "CPV"}, {"CW", "CUW"}, {"CX", "CXR"}, {"CY", "CYP"}, {"CZ", "CZE"},
    {"DE", "DEU"}, {"DJ", "DJI"}, {"DK", "DNK"}, {"DM", "DMA"}, {"DO", "DOM"}, {"DZ", "DZA"}, {"EC", "ECU"},
    {"EE", "EST"}, {"EG", "EGY"}, {"EH", "ESH"}, {"ER", "ERI"}, {"ES", "ESP"}, {"ET", "ETH"}, {"FI", "FIN"},
    {"FJ", "FJI"}, {"FK", "FLK"}, {"FM", "FSM"}, {"FO", "FRO"}, {"FR", "FRA"}, {"GA", "GAB"}, {"GB", "GBR"},
    {"GD", "GRD"}, {"GE", "GEO"}, {"GF", "GUF"}, {"GG", "GGY"}, {"GH", "GHA"}, {"GI", "GIB"}, {"GL", "GRL"},
    {"GM", "GMB"}, {"GN", "GIN"}, {"GP", "GLP"}, {"GQ", "GNQ"}, {"GR", "GRC"}, {"GS", "SGS"}, {"GT", "GTM"},
    {"GU", "GUM"}, {"GW", "GNB"}, {"GY", "GUY"}, {"HK", "HKG"}, {"HM", "HMD"}, {"HN", "HND"}, {"HR", "HRV"},
    {"HT", "HTI"}, {"HU", "HUN"}, {"ID", "IDN"}, {"IE", "IRL"}, {"IL", "ISR"}, {"IM", "IMN"}, {"IN", "IND"},
    {"IO", "IOT"}, {"IQ", "IRQ"}, {"IR", "IRN"}, {"IS", "ISL"}, {"IT", "ITA"}, {"JE", "JEY"}, {"JM", "JAM"},
    {"JO", "JOR"}, {"JP", "JPN"}, {"KE", "KEN"}, {"KG", "KGZ"}, {"KH", "KHM"}, {"KI", "KIR"}, {"KM", "COM"},
    {"KN", "KNA"}, {"KP", "PRK"}, {"KR", "KOR"}, {"KW", "KWT"}, {"KY", "CYM"}, {"KZ", "KAZ"}, {"LA", "LAO"},
    {"LB", "LBN"}, {"LC", "LCA"}, {"LI", "LIE"}, {"LK", "LKA"}, {"LR", "LBR"}, {"LS", "LSO"}, {"LT", "LTU"},
    {"LU", "LUX"}, {"LV", "LVA"}, {"LY", "LBY"}, {"MA", "MAR"}, {"MC", "MCO"}, {"MD", "MDA"}, {"ME", "MNE"},
    {"MF", "MAF"}, {"MG", "MDG"}, {"MH", "MHL"}, {"MK", "MKD"}, {"ML", "MLI"}, {"MM", "MMR"}, {"MN", "MNG"},
    {"MO", "MAC"}, {"MP", "MNP"}, {"MQ", "MTQ"}, {"MR", "MRT"}, {"MS", "MSR"}, {"MT", "MLT"}, {"MU", "MUS"},
    {"MV", "MDV"}, {"MW", "MWI"}, {"MX", "MEX"}, {"MY", "MYS"}, {"MZ", "MOZ"}, {"NA", "NAM"}, {"NC", "NCL"},
    {"NE", "NER"}, {"NF", "NFK"}, {"NG", "NGA"}, {"NI", "NIC"}, {"NL", "NLD"}, {"NO", "NOR"}, {"NP", "NPL"},
    {"NR", "NRU"}, {"NU", "NIU"}, {"NZ", "NZL"}, {"OM", "OMN"}, {"PA", "PAN"}, {"PE", "PER"}, {"PF", "PYF"},
    {"PG", "PNG"}, {"PH", "PHL"}, {"PK", "PAK"}, {"PL", "POL"}, {"PM", "SPM"}, {"PN", "PCN"}, {"PR", "PRI"},
    {"PS", "PSE"}, {"PT", "PRT"}, {"PW", "PLW"}, {"PY", "PRY"}, {"QA", "QAT"}, {"RE", "REU"}, {"RO", "ROU"},
    {"RS", "SRB"}, {"RU", "RUS"}, {"RW", "RWA"}, {"SA", "SAU"}, {"SB", "SLB"}, {"SC", "SYC"}, {"SD", "SDN"},
    {"SE", "SWE"}, {"SG", "SGP"}, {"SH", "SHN"}, {"SI", "SVN"}, {"SJ", "SJM"}, {"SK", "SVK"}, {"SL", "SLE"},
    {"SM", "SMR"}, {"SN", "SEN"}, {"SO", "SOM"}, {"SR", "SUR"}, {"SS", "SSD"}, {"ST", "STP"}, {"SV", "SLV"},
    {"SX", "SXM"}, {"SY", "SYR"}, {"SZ", "SWZ"}, {"TC", "TCA"}, {"TD", "TCD"}, {"TF", "ATF"}, {"TG", "TGO"},
    {"TH", "THA"}, {"TJ", "TJK"}, {"TK", "TKL"}, {"TL", "TLS"}, {"TM", "TKM"}, {"TN", "TUN"}, {"TO", "TON"},
    {"TR", "TUR"}, {"TT", "TTO"}, {"TV", "TUV"}, {"TW", "TWN"}, {"TZ", "TZA"}, {"UA", "UKR"}, {"UG", "UGA"},
    {"UM", "UMI"}, {"US", "USA"}, {"UY", "URY"}, {"UZ", "UZB"}, {"VA", "VAT"}, {"VC", "VCT"}, {"VE", "VEN"},
    {"VG", "VGB"}, {"VI", "VIR"}, {"VN", "VNM"}, {"VU", "VUT"}, {"WF", "WLF"}, {"WS", "WSM"}, {"YE", "YEM"},
    {"YT", "MYT"}, {"ZA", "ZAF"}, {"ZM", "ZMB"}, {"ZW", "ZWE"},
};

// The territory of the system locale (LC_ALL, then LC_MESSAGES, then LANG): "de_DE.UTF-8"
// gives "DE"; "C", "POSIX", a locale without territory or nothing gives "".
std::string Territory() {
  const char* v = nullptr;
  // The first variable that is set and not empty wins, so LC_ALL="" falls through to LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* e = getenv(name);
    if (e && *e) {
      v = e;
      break;
    }
  }
  if (!v) return "";
  std::string s = v;
  size_t us = s.find('_');
  // A locale with no underscore, such as "C", "POSIX" or "en", has no territory.
  if (us == std::string::npos) return "";
  std::string t;
  // Takes the characters after the first '_' up to '.', '@' or the end, upper-cased: "sr_rs@latin"
  // gives "RS".
  for (size_t i = us + 1; i < s.size() && s[i] != '.' && s[i] != '@'; ++i) t += static_cast<char>(toupper(static_cast<unsigned char>(s[i])));
  // Only a two-letter result counts: "es_419.UTF-8" gives "419", three characters, so the result
  // is empty.
  return t.size() == 2 ? t : "";
}

const char* Alpha3(const std::string& a2) {
  // Linear search with an exact, case-sensitive match; Territory has already upper-cased its
  // result, and an empty or unknown code gives nullptr.
  for (auto& c : kCountries)
    if (a2 == c[0]) return c[1];
  return nullptr;
}

const char* Alpha2(const std::string& a3) {
  // The reverse lookup is also case-sensitive, and the country set by a test is stored as given,
  // so "deu" finds nothing while "DEU" gives "DE".
  for (auto& c : kCountries)
    if (a3 == c[1]) return c[0];
  return nullptr;
}

}  // namespace
}  // namespace vo

using namespace vo;

VO_EXTERN_C void OutputDebugStringA(LPCSTR s) {
  // A null message is dropped, without reaching the sink.
  if (!s) return;
  DebugState& d = D();
  std::lock_guard<std::recursive_mutex> lk(d.m);
  if (d.sink) {
    // The sink runs with the lock held, so a VoDebug_SetSink from another thread waits until this
    // call has finished.
    d.sink(s, d.ctx);
    return;
  }
  std::string line = s;
  // Each message ends a line on stderr: "abc" is written as "abc\n", and an empty message as a
  // bare "\n".
  if (line.empty() || line.back() != '\n') line += '\n';
  size_t off = 0;
  // Loops over partial writes; any error or a zero-byte write ends the loop silently, with the
  // rest of the line dropped.
  while (off < line.size()) {
    ssize_t n = write(2, line.data() + off, line.size() - off);
    if (n <= 0) break;
    off += static_cast<size_t>(n);
  }
}

namespace {
// The release store in VoTrace_BindLevel pairs with the acquire load in VoTrace_BoundLevel, so a
// thread that sees the pointer also sees what the binder wrote to the integer before binding it.
std::atomic<const volatile int32_t*> g_boundLevel{nullptr};

// VO_DEBUG_LEVEL of the environment as it was at start (digits, at most 9), else
// VO_TRACE_ALL.
int32_t EnvironmentLevel() {
  // Computed once, on the first call, so later changes to the environment are ignored.
  static const int32_t level = [] {
    const char* v = getenv("VO_DEBUG_LEVEL");
    // Nine digits at most keep atol within int32_t: the largest accepted value is 999999999. A
    // sign, a space or "3x" fails the digit test and gives VO_TRACE_ALL.
    if (!v || !*v || strlen(v) > 9 || strspn(v, "0123456789") != strlen(v)) return static_cast<int32_t>(VO_TRACE_ALL);
    return static_cast<int32_t>(atol(v));
  }();
  return level;
}
}  // namespace

VO_EXTERN_C void VoTrace_BindLevel(const volatile int32_t* level) {
  // Binding null hands the level back to the environment's value.
  g_boundLevel.store(level, std::memory_order_release);
}

VO_EXTERN_C const volatile int32_t* VoTrace_BoundLevel(void) { return g_boundLevel.load(std::memory_order_acquire); }

VO_EXTERN_C int32_t VoTrace_Level(void) {
  const volatile int32_t* p = VoTrace_BoundLevel();
  // The bound integer is read anew on every call through the volatile pointer, so changes the
  // binder makes later take effect at once.
  return p ? *p : EnvironmentLevel();
}

VO_EXTERN_C void VoTraceA(int level, LPCSTR line) {
  // A negative level is always written; otherwise a message is written when its level is at most
  // the current one: with level 2, messages at 0, 1 and 2 print and those at 3 do not.
  if (level < 0 || level <= VoTrace_Level()) OutputDebugStringA(line);
}

VO_EXTERN_C void VoDebug_SetSink(VoDebugSink sink, void* ctx) {
  DebugState& d = D();
  std::lock_guard<std::recursive_mutex> lk(d.m);
  // A null sink brings back the plain writing to stderr.
  d.sink = sink;
  d.ctx = ctx;
}

VO_EXTERN_C void VoLocale_SetCountry(LPCSTR abbrev3) {
  std::lock_guard<std::mutex> lk(L().m);
  // Null and "" both clear the override; the code is not checked against kCountries here.
  L().country3 = abbrev3 ? abbrev3 : "";
}

// The LCID is ignored: every locale answers with the same country.
VO_EXTERN_C int GetLocaleInfoA(LCID, LCTYPE type, LPSTR out, int cch) {
  std::string value;
  std::string forced;
  {
    std::lock_guard<std::mutex> lk(L().m);
    forced = L().country3;
  }
  std::string a3 = forced;
  std::string a2;
  // With no override: LANG=de_DE.UTF-8 gives "DEU" and "DE"; LANG=C or an unknown territory gives
  // "USA" and "US". With an override of "XYZ", not in the table, the results are "XYZ" and "".
  if (a3.empty()) {
    a2 = Territory();
    const char* x = Alpha3(a2);
    a3 = x ? x : "USA";
    if (!x) a2 = "US";
  } else {
    const char* x = Alpha2(a3);
    a2 = x ? x : "";
  }
  // Only the low 16 bits choose the value, so any flags in the high bits are ignored.
  switch (type & 0xFFFF) {
    case LOCALE_SABBREVCTRYNAME:
      value = a3;
      break;
    case LOCALE_SISO3166CTRYNAME:
      value = a2;
      break;
    default:
      SetLastError(1004);  // ERROR_INVALID_FLAGS
      return 0;
  }
  // The count includes the terminator: "USA" needs 4. A cch of 0 only asks for that count, and out
  // is not touched.
  int need = static_cast<int>(value.size()) + 1;
  if (cch == 0) return need;
  // A buffer that is too small gets nothing written, not even a partial value.
  if (!out || cch < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(out, value.c_str(), value.size() + 1);
  return need;
}

VO_EXTERN_C LCID GetSystemDefaultLCID(void) {
  static const struct {
    const char* a2;
    LCID id;
  } kIds[] = {{"US", 0x0409}, {"GB", 0x0809}, {"DE", 0x0407}, {"FR", 0x040C}, {"JP", 0x0411}, {"CN", 0x0804},
              {"TW", 0x0404}, {"KR", 0x0412}, {"ES", 0x0C0A}, {"IT", 0x0410}, {"RU", 0x0419}, {"NL", 0x0413}};
  // Four bytes hold the two letters and the terminator. The buffer stays empty when the alpha-2 is
  // "" (an override not in kCountries), and then, like any code not in kIds, it gets the value of
  // the "US" entry.
  char a2[4] = {0};
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME, a2, sizeof a2);
  for (auto& k : kIds)
    if (strcmp(k.a2, a2) == 0) return k.id;
  return 0x0409;
}

// The user's locale is always the system's.
VO_EXTERN_C LCID GetUserDefaultLCID(void) { return GetSystemDefaultLCID(); }
