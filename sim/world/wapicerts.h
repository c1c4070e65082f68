// The WAPI certificate store of the certificate library: installed user certificates, each
// with the AS certificate that issued it and up to 16 extra AS certificates, in the user's
// order.  Kept per user in the state directory ("wapicerts.state", mode 0600, written
// atomically); every certificate is kept as its DER bytes and read again as X.509.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VoCertMgr.h"
#include "world.h"
#include "x509.h"

namespace vosim {

class WapiCerts {
 public:
  struct Held {
    uint32_t id = 0;  // stable: the identity key of the certificate
    x509::Cert cert;
  };
  struct Entry {
    Held user, as;
    std::vector<Held> extra;
  };

  static constexpr const char* kFileName = "wapicerts.state";
  // The largest store file written and read: 16 entries of 18 certificates of at most 64 KiB,
  // in hexadecimal.
  static constexpr uint64_t kMaxStoreBytes = 16ull * 18 * x509::kMaxFileBytes * 2 + 4096;

  // Read the file again.  1 read, 2 no file yet (empty store), 0 damaged (error tells why):
  // a damaged line costs itself alone (an entry with its extra AS certificates, an extra AS
  // certificate), set aside in "wapicerts.state.bad" and taken out of the file, and the user
  // is told; a file that cannot be read at all is set aside whole and the store is empty.
  int Load();
  bool Save();
  // The file's text into entries (at most 16, each with at most 16 extra AS certificates)
  // and the next key; every line that cannot be taken in is listed in damaged.
  static void Read(const std::string& text, std::vector<Entry>& out, uint32_t& nextId, DamagedLines& damaged);
  // The same, strict: false with the first damaged line in why (and no entries).
  static bool Parse(const std::string& text, std::vector<Entry>& out, uint32_t& nextId, std::string& why);
  void Clear() { entries.clear(); }

  // The install calls answer VOCERT_OK or a failure code of VoCertMgr.h; the store is saved.
  int InstallUserAS(const std::string& userPath, const std::string& asPath);
  int InstallExtraAS(const std::string& asPath, int entry);
  bool Delete(int entry);
  bool DeleteExtra(int entry, int extra);
  // One place towards the top (up) or the bottom.
  bool Move(int entry, bool up);

  // The caller's store record, in full (unused room zeroed).
  void Fill(WAPI_CERT_STORE& out) const;
  // kind 1: the user certificate with key1 whose AS certificate has key2; kind 0: the AS or
  // extra AS certificate with key1.  False when none.
  bool Identity(int kind, uint32_t key1, uint32_t key2, WAPI_IDENTITY& out) const;
  // Position of the first entry whose user certificate has this one-line subject; -1 none.
  int IndexOfSubject(const std::string& subject) const;

  std::vector<Entry> entries;
  uint32_t nextId = 1;
  // The file could not be read for a passing reason at the last Load: Save refuses, so that
  // nothing is stored over it until it has been read.
  bool unread = false;
  // The damaged lines the file still holds (none of the names beside it took them): Save
  // writes them back.
  std::vector<std::string> unkept;
  std::string error;  // why the last load, save or install failed

  static std::string Path();
  // The identity bytes of a certificate: DER subject, issuer and serial, at most 255 bytes.
  static std::vector<uint8_t> IdentityBytes(const x509::Cert& c);
  static void FillInfo(const x509::Cert& c, uint32_t key1, uint32_t key2, WAPI_CERT_INFO& out);

 private:
  bool Installed(const x509::Cert& c) const;
  uint32_t TakeId();
};

}  // namespace vosim
