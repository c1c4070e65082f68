// TForm80211nSetting (global Form80211nSetting), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TForm80211nSetting : public TFormBase {
 public:
  using ThisClass = TForm80211nSetting;
  explicit TForm80211nSetting(TComponent* AOwner);
  void SysBtnCloseClick(TObject* Sender);
};

extern TForm80211nSetting* Form80211nSetting;
