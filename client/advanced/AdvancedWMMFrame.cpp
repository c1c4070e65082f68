#include "AdvancedWMMFrame.h"

TFrameAdvancedWMM::TFrameAdvancedWMM(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWMM");
  SetBounds(0, 46, 400, 334);
}
