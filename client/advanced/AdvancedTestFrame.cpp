#include "AdvancedTestFrame.h"

TFrameAdvancedTest::TFrameAdvancedTest(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedTest");
  SetBounds(0, 46, 400, 334);
}
