// Fuzz target: the bmp decoder must answer any input with pixels or EInvalidGraphic, and the
// size read from the headers alone must agree with decoding (the same fault, or a size that
// decoding gives without a fault).
#include <cstdlib>

#include "vcl_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String decodeFault, sizeFault;
  TPixelImage img;
  try {
    img = VclDecodeBmp(data, size);
  } catch (const EInvalidGraphic& e) {
    decodeFault = e.Message;
  }
  int w = 0, h = 0;
  bool sized = false;
  try {
    sized = VclBmpSize(data, size, w, h);
  } catch (const EInvalidGraphic& e) {
    sizeFault = e.Message;
  }
  if (!sizeFault.empty() && sizeFault != decodeFault) std::abort();
  if (sized && (!decodeFault.empty() || w != img.Width || h != img.Height)) std::abort();
  return 0;
}
