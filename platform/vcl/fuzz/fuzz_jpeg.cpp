// Fuzz target: the jpeg decoder must answer any input with pixels or EInvalidGraphic, and the
// size read from the markers, whenever given, must be the library's (without a fault).
#include <cstdlib>

#include "vcl_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    (void)VclDecodeJpeg(data, size);
  } catch (const EInvalidGraphic&) {
  }
  int w = 0, h = 0, lw = -1, lh = -1;
  if (VclJpegSizeFromMarkers(data, size, w, h)) {
    try {
      VclJpegSizeFromLibrary(data, size, lw, lh);
    } catch (const EInvalidGraphic&) {
      std::abort();
    }
    if (w != lw || h != lh) std::abort();
  }
  return 0;
}
