// TFrameAdvancedCertManagement: the WAPI certificate-management page hosted on the advanced-settings window's certificate tab.
// So far the page exists with its name and place on the advanced-settings window only.
#pragma once

#include "FrameBase.h"
#include "vcl.h"

class TFrameAdvancedCertManagement : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedCertManagement;
  explicit TFrameAdvancedCertManagement(TComponent* AOwner);
};
