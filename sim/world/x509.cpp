// The certificate reader without the crypto library: files, texts and the loader of the
// decoder module (x509_module.h).  A build that links the decoder in (the fuzz targets)
// defines VOSIM_X509_BUILTIN.
#include "x509_module.h"

#include "hex.h"
#include "lasting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef VOSIM_X509_BUILTIN
#include <dlfcn.h>

#include <windows.h>
#endif

namespace vosim::x509 {
namespace {

struct Module {
  const ModuleOps* ops = nullptr;
  std::string error;  // why there is no decoder
};

#ifdef VOSIM_X509_BUILTIN
Module Load() { return {vosim_x509_module(kModuleVersion), "the built-in decoder refused its version"}; }
#else
// The module is looked for beside the library this code is part of, never on a search path
// or in the current directory.
Module Load() {
  Module m;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&Load), &info) || !info.dli_fname || info.dli_fname[0] != '/') {
    m.error = "the directory of the simulated library is unknown";
  } else {
    std::string path = info.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + kModuleFile;
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
      const char* e = dlerror();
      m.error = "cannot load " + path + ": " + (e ? e : "unknown error");
    } else {
      auto entry = reinterpret_cast<decltype(&vosim_x509_module)>(dlsym(dl, kModuleEntry));
      m.ops = entry ? entry(kModuleVersion) : nullptr;
      if (!m.ops) {
        m.error = path + " is not a certificate module of this version";
        dlclose(dl);
      }
    }
  }
  if (!m.ops) OutputDebugStringA(("[vosim] certificates cannot be read: " + m.error + "\n").c_str());
  return m;
}
#endif

// Loaded once, on the first certificate; kept until the library is unloaded (connections
// that finish on the clock, which the unload may wait for, read certificates).
constinit Lasting<Module> g_decoder;
const Module& Decoder() { return g_decoder.Get(Load); }

bool ReadWhole(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) { error = "cannot open " + path + ": " + strerror(errno); return false; }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = path + " is not a regular file";
    return false;
  }
  if ((uint64_t)st.st_size > maxBytes) {
    close(fd);
    error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  out.assign((size_t)st.st_size, 0);
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  out.resize(got);
  return true;
}

}  // namespace

std::string FormatUtc(time_t t) {
  struct tm tm {};
  if (!gmtime_r(&t, &tm)) return {};
  char b[32];
  strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  return b;
}

std::string Cert::NotBeforeText() const { return FormatUtc(notBefore); }
std::string Cert::NotAfterText() const { return FormatUtc(notAfter); }

std::string Cert::ThumbprintHex() const { return HexEncode(sha1.data(), sha1.size()); }

bool ParseAll(const uint8_t* data, size_t size, std::vector<Cert>& out, std::string& error) {
  out.clear();
  const Module& m = Decoder();
  if (!m.ops) { error = "certificates cannot be read: " + m.error; return false; }
  return m.ops->parseAll(data, size, out, error);
}

bool Parse(const uint8_t* data, size_t size, Cert& out, std::string& error) {
  std::vector<Cert> all;
  if (!ParseAll(data, size, all, error)) return false;
  out = std::move(all.front());
  return true;
}

bool ReadFile(const std::string& path, Cert& out, std::string& error, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, maxBytes, bytes, error)) return false;
  if (!Parse(bytes.data(), bytes.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool ReadAllFromFile(const std::string& path, std::vector<Cert>& out, std::string& error, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, maxBytes, bytes, error)) return false;
  if (!ParseAll(bytes.data(), bytes.size(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool IssuedBy(const Cert& child, const Cert& issuer) {
  if (child.issuerDer != issuer.subjectDer) return false;
  const Module& m = Decoder();
  return m.ops && m.ops->issuedBy(child, issuer);
}

}  // namespace vosim::x509
