// A program directory of its own for a test: the executable's path points into it, and
// files are written beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "winapi_ext.h"

class ApTestDir {
 public:
  ApTestDir() {
    char tmpl[] = "/tmp/vo-ap-test-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    VoModule_SetExePath((dir_ / "Brimmar.exe").c_str());
  }
  ~ApTestDir() {
    VoModule_SetExePath(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ApTestDir(const ApTestDir&) = delete;
  ApTestDir& operator=(const ApTestDir&) = delete;

  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};
