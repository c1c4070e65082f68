// Fuzz target: the registry store's reader over any file contents.  Every text reads; what it
// read is written back as text that reads again the same, with no line damaged, and the text
// without its damaged lines reads as the same store.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry_text.h"
#include "winapi_ext.h"

using vo::regstore::Damaged;
using vo::regstore::ReadStoreText;
using vo::regstore::Store;
using vo::regstore::StoreText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Store first;
  const std::vector<Damaged> damaged = ReadStoreText(text, first);
  const std::string written = StoreText(first);

  Store again;
  if (!ReadStoreText(written, again).empty()) abort();
  if (StoreText(again) != written) abort();

  std::vector<int> lines;
  for (const Damaged& d : damaged) {
    if (d.entry.empty()) abort();
    lines.push_back(d.line);
  }
  Store kept;
  if (!ReadStoreText(VoWithoutLines(text, lines), kept).empty()) abort();
  if (StoreText(kept) != written) abort();
  return 0;
}
