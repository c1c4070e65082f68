/*
 * Makes X.509 test certificates with OpenSSL. SelfSigned and Issued both go through Make, which
 * generates a fresh P-256 key and a v3 certificate, signs it with its own key or with the key of
 * an issuer made earlier, and writes it into the factory's folder as PEM or DER. Each result is
 * kept in made_ under its file name, so Issued finds an issuer by that name, and reusing a name
 * replaces the earlier entry. Raw writes arbitrary bytes without parsing them.
 */
#include "testcerts.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace vosim::testcerts {

struct Factory::Made {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Made() {
    EVP_PKEY_free(key);
    X509_free(cert);
  }
};

Factory::Factory(std::string dir) : dir_(std::move(dir)) { mkdir(dir_.c_str(), 0700); }
Factory::~Factory() = default;

std::string Factory::SelfSigned(const std::string& file, const std::string& cn, const Options& o) {
  return Make(file, cn, nullptr, o);
}

std::string Factory::Issued(const std::string& file, const std::string& cn, const std::string& issuerFile,
                            const Options& o) {
  auto it = made_.find(issuerFile);
  // Only certificates made earlier by this same factory can issue; a name written by Raw is never
  // in made_.
  if (it == made_.end()) throw std::runtime_error("no issuer " + issuerFile);
  return Make(file, cn, it->second.get(), o);
}

std::string Factory::Raw(const std::string& file, const std::string& bytes) {
  std::string path = dir_ + "/" + file;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string Factory::Make(const std::string& file, const std::string& cn, const Made* issuer, const Options& o) {
  auto m = std::make_unique<Made>();
  m->key = EVP_EC_gen("P-256");
  m->cert = X509_new();
  if (!m->key || !m->cert) throw std::runtime_error("openssl: out of memory");
  // X.509 versions count from zero, so 2 here is a version 3 certificate.
  X509_set_version(m->cert, 2);
  // Options::serial is read most significant byte first, so {0x12, 0x34} becomes serial 0x1234.
  BIGNUM* bn = BN_bin2bn(o.serial.data(), (int)o.serial.size(), nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(m->cert));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(m->cert), o.validFromSeconds);
  X509_gmtime_adj(X509_getm_notAfter(m->cert), o.validToSeconds);
  X509_NAME* name = X509_get_subject_name(m->cert);
  if (!o.organisation.empty())
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, (const unsigned char*)o.organisation.c_str(), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, (const unsigned char*)cn.c_str(), -1, -1, 0);
  X509_set_issuer_name(m->cert, issuer ? X509_get_subject_name(issuer->cert) : name);
  X509_set_pubkey(m->cert, m->key);
  if (X509_sign(m->cert, issuer ? issuer->key : m->key, EVP_sha256()) <= 0) throw std::runtime_error("openssl: sign");
  std::string path = dir_ + "/" + file;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  if (o.pem) PEM_write_X509(f, m->cert);
  else i2d_X509_fp(f, m->cert);
  fclose(f);
  made_[file] = std::move(m);
  return path;
}

}  // namespace vosim::testcerts
