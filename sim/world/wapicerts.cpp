/*
 * Keeps the WAPI certificate store: entries of a user certificate, the AS certificate that issued
 * it and extra AS certificates, held in memory and turned to and from a line-based text file. Read
 * walks the file line by line, keeping good entries in order and listing each damaged line, and
 * Parse is its strict form. Save writes a header, the damaged lines still kept, then every entry
 * with its extras. Install, delete and move change the entries in memory first and undo the change
 * when Save fails, so memory matches what was last written. TakeId hands out the identity keys
 * that Fill and Identity later show to callers.
 */
#include "wapicerts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "winapi_ext.h"
#include "windows.h"
#include "world.h"
#include "worldini.h"

namespace vosim {
namespace {


// Takes only 1 to 10 decimal digits with a value from 1 to 0xFFFFFFFF. Ten digits reach at most
// 9999999999, which fits the 64-bit sum, so "4294967296" fails the range test rather than
// wrapping. "0" is refused, so the file never yields key 0.
bool ParseId(const std::string& s, uint32_t& out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (uint64_t)(c - '0');
  }
  if (v == 0 || v > 0xFFFFFFFFull) return false;
  out = (uint32_t)v;
  return true;
}

// "<id>,<hex DER>" into a held certificate.
bool ParseHeld(const std::string& text, WapiCerts::Held& out, std::string& error) {
  // The key is the text before the first comma: for "7,3082…" the id is 7, and the hex after the
  // comma is decoded and parsed as X.509, whose own error text is passed on.
  size_t comma = text.find(',');
  if (comma == std::string::npos || !ParseId(text.substr(0, comma), out.id)) {
    error = "bad certificate key";
    return false;
  }
  std::vector<uint8_t> der;
  if (!HexDecode(text.substr(comma + 1), der)) {
    error = "bad certificate bytes";
    return false;
  }
  return x509::Parse(der.data(), der.size(), out.cert, error);
}

// Writes the same "<id>,<hex DER>" form that ParseHeld reads, so a saved certificate reads back
// with its key and bytes.
std::string HeldText(const WapiCerts::Held& h) {
  return std::to_string(h.id) + "," + HexEncode(h.cert.der.data(), h.cert.der.size());
}

// Text into a fixed field, cut at a character boundary and terminated.
void Text(char* field, size_t size, const std::string& s) { lstrcpynA(field, s.c_str(), (int)size); }

}  // namespace

std::string WapiCerts::Path() { return StateDir() + "/" + kFileName; }

// Returns the current key, then advances. Past 0xFFFFFFFF it goes to 1, so 0, which ParseId
// refuses, is never handed out.
uint32_t WapiCerts::TakeId() {
  uint32_t id = nextId;
  nextId = nextId == 0xFFFFFFFFu ? 1 : nextId + 1;
  return id;
}

// next starts at 0, so a file without NextId leaves the caller to raise it. A line's key is its
// text before '='. A line with no '=' gets an empty key and falls to the last branch. Good Entry
// lines are appended in file order, and Extra lines attach to the latest one.
void WapiCerts::Read(const std::string& text, std::vector<Entry>& out, uint32_t& next, DamagedLines& damaged) {
  out.clear();
  next = 0;
  // Extra lines follow their entry: after a damaged entry they have none and go with it.
  bool entryDamaged = false;
  ForEachLine(text, [&](const std::string& raw, int n, size_t, size_t) {
    const std::string& line = raw;
    if (line.empty() || line == "[WapiCerts]") return;
    const size_t eq = line.find('=');
    const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    const std::string where = " (line " + std::to_string(n) + ")";
    std::string entry, e;
    if (key == "Version") {
      if (value != "1") entry = "the setting Version" + where;
    } else if (key == "NextId") {
      if (!ParseId(value, next)) entry = "the setting NextId" + where;
    } else if (key == "Entry") {
      // <user id>,<user DER>;<AS id>,<AS DER>
      const size_t semi = value.find(';');
      Entry en;
      // The user half is parsed even when there is no ';' (substr up to npos takes the whole
      // value), so its subject can name the damaged entry. An entry past VOCERT_MAX_ENTRIES is
      // damaged even when both halves parse, and the short-circuit then skips the AS half.
      const bool userGood = ParseHeld(value.substr(0, semi), en.user, e);
      entryDamaged = out.size() >= VOCERT_MAX_ENTRIES || semi == std::string::npos || !userGood ||
                     !ParseHeld(value.substr(semi + 1), en.as, e);
      const std::string name = userGood ? ShownName(en.user.cert.subject) : std::string();
      if (!entryDamaged) out.push_back(std::move(en));
      else if (!name.empty()) entry = "the certificate \"" + name + "\"" + where;
      else entry = "a certificate" + where;
    } else if (key == "Extra") {
      Held h;
      // entryDamaged stays set until the next Entry line, so every Extra after a damaged entry is
      // damaged too, instead of joining the good entry before it. An Extra before any entry is
      // damaged as well.
      if (out.empty() || entryDamaged) {
        entry = "an extra AS certificate of a damaged certificate" + where;
      } else if (out.back().extra.size() >= VOCERT_MAX_EXTRA_AS || !ParseHeld(value, h, e)) {
        const std::string name = ShownName(out.back().user.cert.subject);
        entry = (name.empty() ? "an extra AS certificate" : "an extra AS certificate of \"" + name + "\"") + where;
      } else {
        out.back().extra.push_back(std::move(h));
      }
    } else {
      // An unknown key is named by its shown name. When that name is empty, the line number alone
      // describes it.
      const std::string name = ShownName(key);
      entry = name.empty() ? "line " + std::to_string(n) : "the setting " + name + where;
    }
    if (!entry.empty()) damaged.push_back({n, raw, entry});
  });
}

bool WapiCerts::Parse(const std::string& text, std::vector<Entry>& out, uint32_t& next, std::string& why) {
  DamagedLines damaged;
  Read(text, out, next, damaged);
  why = damaged.empty() ? std::string() : "line " + std::to_string(damaged[0].line) + ": bad " + damaged[0].entry;
  if (!why.empty()) out.clear();
  return why.empty();
}

// The refusals run in order: an unusable state directory, a file left unread by the last Load,
// then text larger than kMaxStoreBytes. Only then is the file replaced.
bool WapiCerts::Save() {
  std::string dir, why;
  if (!UsableStateDir(dir, why)) {
    error = "the state directory is not used: " + why;
    return false;
  }
  if (unread) {
    error = Path() + " could not be read: nothing is stored over it until it has been read";
    return false;
  }
  std::ostringstream o;
  o << "[WapiCerts]\nVersion=1\nNextId=" << nextId << "\n";
  // Before the first entry: an extra AS certificate among them never follows a good entry, so
  // it is read back as damaged as it was, never as another certificate's.
  for (const std::string& l : unkept) o << l << "\n";
  // Each entry's extras are written straight after it, matching Read's rule that an Extra line
  // joins the latest entry.
  for (const Entry& en : entries) {
    o << "Entry=" << HeldText(en.user) << ";" << HeldText(en.as) << "\n";
    for (const Held& h : en.extra) o << "Extra=" << HeldText(h) << "\n";
  }
  // Never a file that Load refuses.
  if (o.str().size() > kMaxStoreBytes) {
    error = "the certificate store would pass the size it is read back with";
    return false;
  }
  return WriteFileAtomic(Path(), o.str(), error);
}

// Only user certificates are compared, by SHA-1, so the same user certificate cannot be installed
// twice.
bool WapiCerts::Installed(const x509::Cert& c) const {
  for (const Entry& en : entries)
    if (en.user.cert.sha1 == c.sha1) return true;
  return false;
}

// Both files are read before any check. The AS certificate must be self-issued and must have
// issued the user certificate, then the duplicate and capacity checks follow. Both keys are taken
// before Save; when Save fails the entry is removed but nextId stays advanced, so those keys go
// unused.
int WapiCerts::InstallUserAS(const std::string& userPath, const std::string& asPath) {
  Held user, as;
  if (!x509::ReadFile(userPath, user.cert, error)) return VOCERT_ERR_USER_INVALID;
  if (!x509::ReadFile(asPath, as.cert, error)) return VOCERT_ERR_AS_INVALID;
  if (!as.cert.selfIssued) {
    error = "the AS certificate is not self-issued";
    return VOCERT_ERR_AS_ISSUER;
  }
  if (!x509::IssuedBy(user.cert, as.cert)) {
    error = "the user certificate was not issued by the AS certificate";
    return VOCERT_ERR_MISMATCH;
  }
  if (Installed(user.cert)) {
    error = "the user certificate is installed already";
    return VOCERT_ERR_INSTALLED;
  }
  if (entries.size() >= VOCERT_MAX_ENTRIES) {
    error = "the store holds 16 certificates";
    return VOCERT_ERR_FULL;
  }
  user.id = TakeId();
  as.id = TakeId();
  entries.push_back(Entry{std::move(user), std::move(as), {}});
  if (!Save()) {
    entries.pop_back();
    return VOCERT_ERR_NOT_STORED;
  }
  return VOCERT_OK;
}

int WapiCerts::InstallExtraAS(const std::string& asPath, int entry) {
  // A position outside the entries answers VOCERT_ERR_MISMATCH, the same code as a certificate of
  // another AS.
  if (entry < 0 || entry >= (int)entries.size()) {
    error = "no certificate at position " + std::to_string(entry);
    return VOCERT_ERR_MISMATCH;
  }
  Entry& en = entries[(size_t)entry];
  Held as;
  if (!x509::ReadFile(asPath, as.cert, error)) return VOCERT_ERR_AS_INVALID;
  if (!as.cert.selfIssued) {
    error = "the AS certificate is not self-issued";
    return VOCERT_ERR_EXTRA_AS_ISSUER;
  }
  // Another certificate of the same AS: it carries the name that issued the user certificate.
  if (as.cert.subjectDer != en.user.cert.issuerDer) {
    error = "the AS certificate does not belong to the user certificate's AS";
    return VOCERT_ERR_MISMATCH;
  }
  // A duplicate is checked against the main AS certificate and every extra, by SHA-1. This check
  // comes before the capacity check, so a duplicate in a full entry answers VOCERT_ERR_INSTALLED.
  bool dup = en.as.cert.sha1 == as.cert.sha1;
  for (const Held& h : en.extra) dup = dup || h.cert.sha1 == as.cert.sha1;
  if (dup) {
    error = "the AS certificate is installed already";
    return VOCERT_ERR_INSTALLED;
  }
  if (en.extra.size() >= VOCERT_MAX_EXTRA_AS) {
    error = "the certificate holds 16 extra AS certificates";
    return VOCERT_ERR_FULL;
  }
  as.id = TakeId();
  en.extra.push_back(std::move(as));
  if (!Save()) {
    en.extra.pop_back();
    return VOCERT_ERR_NOT_STORED;
  }
  return VOCERT_OK;
}

// The entry is moved out before the erase so that a failed Save can put it back at the same
// position.
bool WapiCerts::Delete(int entry) {
  if (entry < 0 || entry >= (int)entries.size()) return false;
  Entry gone = std::move(entries[(size_t)entry]);
  entries.erase(entries.begin() + entry);
  if (Save()) return true;
  entries.insert(entries.begin() + entry, std::move(gone));
  return false;
}

// Works like Delete, one level down: the extra goes back at its old position when Save fails.
bool WapiCerts::DeleteExtra(int entry, int extra) {
  if (entry < 0 || entry >= (int)entries.size()) return false;
  auto& list = entries[(size_t)entry].extra;
  if (extra < 0 || extra >= (int)list.size()) return false;
  Held gone = std::move(list[(size_t)extra]);
  list.erase(list.begin() + extra);
  if (Save()) return true;
  list.insert(list.begin() + extra, std::move(gone));
  return false;
}

// Moving the first entry up or the last one down is refused. A failed Save swaps the pair back.
bool WapiCerts::Move(int entry, bool up) {
  const int other = up ? entry - 1 : entry + 1;
  if (entry < 0 || entry >= (int)entries.size() || other < 0 || other >= (int)entries.size()) return false;
  std::swap(entries[(size_t)entry], entries[(size_t)other]);
  if (Save()) return true;
  std::swap(entries[(size_t)entry], entries[(size_t)other]);
  return false;
}

// Zeroes the record, then fills it. Serial bytes 01 02 03 are stored as 03 02 01. A serial longer
// than the field keeps only its last, least significant bytes.
void WapiCerts::FillInfo(const x509::Cert& c, uint32_t key1, uint32_t key2, WAPI_CERT_INFO& out) {
  memset(&out, 0, sizeof out);
  out.nVersion = (ULONG)c.version;
  out.nType = 1;
  const size_t n = std::min(c.serialBytes.size(), sizeof out.serial);
  out.nSerialLen = (ULONG)n;
  // Least significant byte first.
  for (size_t i = 0; i < n; ++i) out.serial[i] = c.serialBytes[c.serialBytes.size() - 1 - i];
  Text(out.chIssuer, sizeof out.chIssuer, c.issuer);
  Text(out.chSubject, sizeof out.chSubject, c.subject);
  Text(out.chValidFrom, sizeof out.chValidFrom, c.NotBeforeText());
  Text(out.chValidTo, sizeof out.chValidTo, c.NotAfterText());
  out.nIdentityKey1 = key1;
  out.nIdentityKey2 = key2;
}

// A user certificate is listed with key1 set to its own id and key2 set to its AS id: the pair
// that Identity's user kind looks up. AS and extra certificates carry key2 0. Counts are capped at
// the record's limits.
void WapiCerts::Fill(WAPI_CERT_STORE& out) const {
  memset(&out, 0, sizeof out);
  const size_t count = std::min<size_t>(entries.size(), VOCERT_MAX_ENTRIES);
  out.nCertCount = (ULONG)count;
  for (size_t i = 0; i < count; ++i) {
    const Entry& en = entries[i];
    WAPI_CERT_LIST_EX& e = out.certs[i];
    FillInfo(en.user.cert, en.user.id, en.as.id, e.userCert);
    FillInfo(en.as.cert, en.as.id, 0, e.asCert);
    const size_t extras = std::min<size_t>(en.extra.size(), VOCERT_MAX_EXTRA_AS);
    e.nExtraASCount = (ULONG)extras;
    for (size_t k = 0; k < extras; ++k) FillInfo(en.extra[k].cert, en.extra[k].id, 0, e.extraAS[k]);
  }
}

// The three DER parts are joined and then cut. A 300-byte join keeps its first 255 bytes, so the
// serial is the first part to be lost.
std::vector<uint8_t> WapiCerts::IdentityBytes(const x509::Cert& c) {
  std::vector<uint8_t> id;
  id.insert(id.end(), c.subjectDer.begin(), c.subjectDer.end());
  id.insert(id.end(), c.issuerDer.begin(), c.issuerDer.end());
  id.insert(id.end(), c.serialDer.begin(), c.serialDer.end());
  if (id.size() > 255) id.resize(255);
  return id;
}

// The user kind needs both keys to match one entry. The AS kind matches key1 against the entry's
// AS certificate and its extras. The first entry in order that matches wins. The output is zeroed
// even when nothing is found.
bool WapiCerts::Identity(int kind, uint32_t key1, uint32_t key2, WAPI_IDENTITY& out) const {
  const x509::Cert* found = nullptr;
  for (const Entry& en : entries) {
    if (kind == VOCERT_IDENTITY_KIND_USER) {
      if (en.user.id == key1 && en.as.id == key2) found = &en.user.cert;
    } else if (kind == VOCERT_IDENTITY_KIND_AS) {
      if (en.as.id == key1) found = &en.as.cert;
      for (const Held& h : en.extra)
        if (h.id == key1) found = &h.cert;
    }
    if (found) break;
  }
  memset(&out, 0, sizeof out);
  if (!found) return false;
  const std::vector<uint8_t> id = IdentityBytes(*found);
  out.nLength = (USHORT)id.size();
  memcpy(out.data, id.data(), id.size());
  return true;
}

// The subject is compared as the whole string, exactly.
int WapiCerts::IndexOfSubject(const std::string& subject) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].user.cert.subject == subject) return (int)i;
  return -1;
}

}  // namespace vosim
