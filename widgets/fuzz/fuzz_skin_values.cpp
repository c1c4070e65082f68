// Fuzz target: the skin's position values ("left,top") and the integer values of the ini files
// (colour keys and the like) answer any text with a value or a refusal.
#include <cstdint>
#include <string>

bool VoParseSkinPos(const std::string& text, int* left, int* top);
bool VoParseIniInteger(const std::string& text, int32_t* value);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int left = 0, top = 0;
  if (!VoParseSkinPos(text, &left, &top) && (left != 0 || top != 0)) __builtin_trap();
  int32_t v = 0;
  (void)VoParseIniInteger(text, &v);
  return 0;
}
