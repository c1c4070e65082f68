// The one door between the simulated libraries and the crypto library: the certificate
// decoder lives in a module of its own (vosim_x509.so, beside the simulated libraries),
// loaded the first time a certificate is read, so that a library that never touches a
// certificate never maps the crypto library.
#pragma once

#include "x509.h"

namespace vosim::x509 {

// Raised whenever ModuleOps changes; the module refuses any other version.
constexpr int kModuleVersion = 1;
constexpr char kModuleFile[] = "vosim_x509.so";
constexpr char kModuleEntry[] = "vosim_x509_module";

struct ModuleOps {
  bool (*parseAll)(const uint8_t* data, size_t size, std::vector<Cert>& out, std::string& error);
  bool (*issuedBy)(const Cert& child, const Cert& issuer);
};

}  // namespace vosim::x509

// The module's only export: its operations, or null for another version.
extern "C" const vosim::x509::ModuleOps* vosim_x509_module(int version);
