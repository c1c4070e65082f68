// The certificate decoder module (vosim_x509.so) is loaded from beside the simulated library
// only: a copy of the library in a folder without it reads no certificate, also when the
// current folder holds one.  The libraries are loaded at run time here (this test links
// none of them), as the programs load them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testcerts.h"

namespace {

using IsLegalFn = int (*)(const char*);

TEST(X509Module, LoadedFromBesideTheLibraryOnly) {
  const char* bin = getenv("VO_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  char tmpl[] = "/tmp/vosim-x509mod-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl, lonely = root + "/lonely", cwd = root + "/cwd";
  ASSERT_EQ(mkdir(lonely.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
  auto copy = [](const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
  };
  copy(std::string(bin) + "/VoCertMgr.dll", lonely + "/VoCertMgr.dll");
  copy(std::string(bin) + "/vosim_x509.so", cwd + "/vosim_x509.so");
  vosim::testcerts::Factory certs(root + "/certs");
  const std::string cert = certs.SelfSigned("ca.pem", "Test CA");

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  for (const std::string& dir : {lonely, std::string(bin)}) {
    SCOPED_TRACE(dir);
    void* lib = dlopen((dir + "/VoCertMgr.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto isLegal = reinterpret_cast<IsLegalFn>(dlsym(lib, "VoCertMgr_IsLegal"));
    ASSERT_NE(isLegal, nullptr);
    EXPECT_EQ(isLegal(cert.c_str()), dir == lonely ? 0 : 1);
    dlclose(lib);
  }
  EXPECT_EQ(chdir(here), 0);
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
