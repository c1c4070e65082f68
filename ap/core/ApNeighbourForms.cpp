#include "ApNeighbourForms.h"

#include "ApAboutForm.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApResourceForm.h"
#include "winapi_ext.h"

// The configuration wizard and the advanced settings window are in the configuration folder.

void ApCreateWindows() {
  const VoWindowListHold hold;  // other processes' list of our windows written once, after them all
  Application->CreateForm(FormHide);
  Application->CreateForm(FormResource);
  Application->CreateForm(FormNadirel);
  Application->CreateForm(FormMain);
  Application->CreateForm(FormConfigAP);
  Application->CreateForm(FormAccessControl);
  Application->CreateForm(FormAssociateList);
  Application->CreateForm(FormAbout);
  Application->CreateForm(FormAdvanced);
}
