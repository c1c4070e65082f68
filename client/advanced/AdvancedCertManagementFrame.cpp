/*
 * Creates the certificate page with its name and its 400x334 place.
 */
#include "AdvancedCertManagementFrame.h"

TFrameAdvancedCertManagement::TFrameAdvancedCertManagement(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedCertManagement");
  SetBounds(0, 46, 400, 334);
}
