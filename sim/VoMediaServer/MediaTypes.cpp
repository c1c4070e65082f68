/*
 * Reads a mime.types-style table into a map from lowercased extension to type, where emplace keeps
 * an extension's first type, then finds a file name's type by the text after its last dot, falling
 * back to application/octet-stream.
 */
#include "MediaTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

bool MediaTypes::Load(const std::string& path, std::string* why) {
  byExtension_.clear();
  std::ifstream in(path);
  if (!in) {
    if (why) *why = strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // With no '#' find gives npos, so min keeps the whole line; otherwise everything from the '#'
    // on is dropped.
    line.resize(std::min(line.size(), line.find('#')));
    std::istringstream words(line);
    std::string type, extension;
    // Blank lines and lines whose first word holds no '/' add nothing.
    if (!(words >> type) || type.find('/') == std::string::npos) continue;
    while (words >> extension) byExtension_.emplace(Lower(extension), type);
  }
  if (in.bad()) {
    if (why) *why = strerror(errno);
    // A read that fails midway leaves no partial table.
    byExtension_.clear();
    return false;
  }
  return true;
}

const std::string& MediaTypes::Of(const std::string& name) const {
  static const std::string unknown = "application/octet-stream";
  const size_t slash = name.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.find_last_of('.');
  // dot <= start means no extension: in ".profile" start and dot are both 0, and in "a.b/c" the
  // dot (1) lies before the last name (start 4).
  if (dot == std::string::npos || dot <= start || dot + 1 == name.size()) return unknown;
  const auto it = byExtension_.find(Lower(name.substr(dot + 1)));
  return it == byExtension_.end() ? unknown : it->second;
}
