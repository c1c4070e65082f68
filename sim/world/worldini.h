// The world's ini texts, the scenario and the state file: their lines and the reading of
// their values (scenario.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winapi_ext.h"

namespace vosim {

// Outside files of the world: a scenario or the state file is read only when it is a
// regular file of a sane size.
constexpr size_t kMaxWorldFile = 16u << 20;

// Ini text into (section, key, value) triples in order; sections and keys lower-cased.
struct IniLine { std::string section, key, value; int line; };
// False with the line's reason in error on a broken section header or a line that is no
// key=value inside a section.
bool ParseIni(const std::string& text, std::vector<IniLine>& out, std::string& error);

// Calls f(line, number, begin, next) for each line of a stored text in order (see
// VoForEachLine: a line ends at LF, CR or CRLF), numbered from 1 as damaged lines are counted.
template <class F>
void ForEachLine(const std::string& text, F&& f) {
  VoForEachLine(text, std::forward<F>(f));
}
// The same with each line a view into text.
template <class F>
void ForEachLineView(std::string_view text, F&& f) {
  VoForEachLineView(text, std::forward<F>(f));
}

// Without the blanks (spaces, tabs, line ends) around it.
std::string Trim(const std::string& s);
std::string_view TrimView(std::string_view s);
std::string Lower(std::string s);
std::string LowerView(std::string_view s);
// A whole number as C writes it (0x... hexadecimal, 0... octal), blanks around it allowed.
bool ParseInt(const std::string& s, long& out);
// A number: true when it is not 0.
bool ParseBool(const std::string& s, bool& out);

}  // namespace vosim
