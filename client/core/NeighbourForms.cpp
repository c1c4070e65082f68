// The windows that the entry point creates besides the main window, in the form they have
// so far: their members and the handlers other windows reach, with the least behaviour.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AdvancedForm.h"
#include "AboutForm.h"
#include "HiddenSsidForm.h"
#include "HideForm.h"
#include "LinkInfoForm.h"
#include "MainForm.h"
#include "ProfileForm.h"
#include "SiteSurveyForm.h"

TFormHide* FormHide = nullptr;

// ---------------------------------------------------------------------------------------
TFormHide::TFormHide(TComponent* AOwner) : TForm(AOwner) {
  SetText("Corvane WLAN Utility");
  SetClientWidth(312);
  SetClientHeight(216);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);
  SetVisible(false);
}
