// A program directory of its own for a test: made under /tmp, the executable's path points
// into it (so that the program's files are looked for there), files are written beside it;
// the path is set back and the directory removed, with what is in it, when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "winapi_ext.h"

class VoTestDir {
 public:
  // prefix names the directory (/tmp/<prefix>-XXXXXX), exe the executable in it.
  VoTestDir(const std::string& prefix, const std::string& exe) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    VoModule_SetExePath((dir_ / exe).c_str());
  }
  ~VoTestDir() {
    VoModule_SetExePath(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  VoTestDir(const VoTestDir&) = delete;
  VoTestDir& operator=(const VoTestDir&) = delete;

  // False when the directory could not be made.
  bool Made() const { return !dir_.empty(); }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};
