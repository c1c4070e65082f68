// Certificates for tests, made when a test runs: each has a key of its own (EC P-256), and
// certificates issued by another one are signed with that one's key.  Nothing is checked in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vosim::testcerts {

struct Options {
  std::vector<uint8_t> serial = {0x01};  // most significant byte first
  long validFromSeconds = -3600;         // relative to now
  long validToSeconds = 365L * 24 * 3600;
  bool pem = true;                       // else DER
  std::string organisation;              // an O= before the CN when not empty
};

class Factory {
 public:
  // Files are written into dir (created when missing).
  explicit Factory(std::string dir);
  ~Factory();
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;

  // A self-signed certificate named CN=cn; returns the file's path.
  std::string SelfSigned(const std::string& file, const std::string& cn, const Options& o = {});
  // A certificate for CN=cn, issued and signed by the certificate made earlier as issuerFile.
  std::string Issued(const std::string& file, const std::string& cn, const std::string& issuerFile,
                     const Options& o = {});
  // A file holding these bytes.
  std::string Raw(const std::string& file, const std::string& bytes);
  std::string Dir() const { return dir_; }

 private:
  struct Made;
  std::string Make(const std::string& file, const std::string& cn, const Made* issuer, const Options& o);
  std::string dir_;
  std::map<std::string, std::unique_ptr<Made>> made_;  // by file name
};

}  // namespace vosim::testcerts
