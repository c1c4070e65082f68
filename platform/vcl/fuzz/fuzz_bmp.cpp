// Fuzz target: the bmp decoder must answer any input with pixels or EInvalidGraphic.
#include "vcl_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    (void)VclDecodeBmp(data, size);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
