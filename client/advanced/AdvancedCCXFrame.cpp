#include "AdvancedCCXFrame.h"

TFrameAdvancedCCX::TFrameAdvancedCCX(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedCCX");
  SetBounds(0, 46, 400, 334);
}
