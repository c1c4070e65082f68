// Fuzz target: the ico decoder must answer any input with pixels or EInvalidGraphic, and the
// sizes read without decoding must agree with decoding (the same fault, or the same images).
#include <cstdlib>

#include "vcl_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String decodeFault, sizeFault;
  std::vector<TPixelImage> images, sizes;
  try {
    images = VclDecodeIco(data, size);
  } catch (const EInvalidGraphic& e) {
    decodeFault = e.Message;
  }
  bool sized = false;
  try {
    sized = VclIcoSizes(data, size, sizes);
  } catch (const EInvalidGraphic& e) {
    sizeFault = e.Message;
  }
  if (!sizeFault.empty() && sizeFault != decodeFault) std::abort();
  if (sized) {
    if (!decodeFault.empty() || sizes.size() != images.size()) std::abort();
    for (size_t i = 0; i < sizes.size(); ++i)
      if (sizes[i].Width != images[i].Width || sizes[i].Height != images[i].Height) std::abort();
  }
  return 0;
}
