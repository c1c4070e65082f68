/*
 * Creates the never-shown form that owns the shared access-point records and hosts the message-box
 * queue for the whole run; the destructor undoes both.
 */
#include "ApHideForm.h"

#include <cstdlib>

#include "ApCommon.h"

TFormHide* FormHide = nullptr;

TFormHide::TFormHide(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormHide");
  SetVisible(false);
  pApWlanStatus = static_cast<AP_WLAN_STATUS*>(calloc(1, sizeof(AP_WLAN_STATUS)));
  pApConfigExtra = static_cast<AP_CONFIG_EXTRA*>(calloc(1, sizeof(AP_CONFIG_EXTRA)));
  pApConfigData = static_cast<AP_CONFIG_DATA*>(calloc(1, sizeof(AP_CONFIG_DATA)));
  // calloc zero-fills each record, and a failed allocation throws before the queue is attached.
  if (!pApWlanStatus || !pApConfigExtra || !pApConfigData) throw Exception("Out of memory");
  // The hidden form lives for the whole run: its message loop shows the boxes that wait.
  ApBoxes().Attach(this);
}

TFormHide::~TFormHide() {
  // The queue is detached and emptied only when this form is the one attached to it.
  if (ApBoxes().Window() == this) {
    ApBoxes().Attach(nullptr);
    ApBoxes().Clear();
  }
  free(pApWlanStatus);
  free(pApConfigExtra);
  free(pApConfigData);
  pApWlanStatus = nullptr;
  pApConfigExtra = nullptr;
  pApConfigData = nullptr;
  if (FormHide == this) FormHide = nullptr;
}
