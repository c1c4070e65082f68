// Small helpers the configuration pages share: texts, the skin layout of a section,
// controls made in place, the plain message box and a signed 32-bit number parse.
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "ApCommon.h"
#include "ApResourceForm.h"
#include "VoCommonVcl.h"
#include "vcl.h"
#include "winapi_ext.h"

namespace apkit {

inline const CUISTR& Texts() { return ApTexts(); }

inline void SkinLayout(const char* section, std::initializer_list<std::pair<const char*, TControl*>> rows) {
  const std::string skin = TFormResource::SkinFilePath();
  const VoProfileBatch batch;  // one look at the skin file for all the rows
  for (const auto& row : rows) {
    char value[64] = {};
    GetPrivateProfileStringA(section, row.first, "1,0,0", value, sizeof(value), skin.c_str());
    ApplyVisPos(row.second, value);
  }
}

template <class T>
T* Make(TWinControl* parent, const char* name, int left, int top, int width, int height) {
  auto* c = new T(parent);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// A right-aligned label keeps its right edge (left + width) when its text sizes it.
inline TLabel* MakeLabel(TWinControl* parent, const char* name, int left, int top, int width, const std::string& text,
                         TAlignment alignment = taLeftJustify) {
  auto* l = Make<TLabel>(parent, name, left, top, width, 13);
  l->SetTransparent(true);
  l->SetAlignment(alignment);
  l->SetText(text);
  return l;
}

inline void Message(const std::string& text) {
  ShowSystemMessageBox(text, Application->GetHandle(), Texts().STR_BRIMMAR_MESSAGE, 0);
}

// A signed 32-bit decimal number into value; false (value unchanged) otherwise.
inline bool ParseInt32(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = strtoll(text.c_str(), &end, 10);
  if (errno || !end || *end || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The range check of a number box: true, with the number in value, when the text is a
// decimal number (digits only) from lo to hi.  A text too large for 32 bits is out of range
// like any other: the check reads the box itself, never an older value that its change
// handler kept because the new text did not parse.
inline bool NumberInRange(const std::string& text, int32_t lo, int32_t hi, int32_t& value) {
  if (text.empty() || !IsDecimalString(text)) return false;
  int32_t v = 0;
  if (!ParseInt32(text, v) || v < lo || v > hi) return false;
  value = v;
  return true;
}

}  // namespace apkit
