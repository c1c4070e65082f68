#include "ApNeighbourForms.h"

#include "ApAboutForm.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApNadirelForm.h"
#include "ApResourceForm.h"

// The configuration wizard and the advanced settings window are in the configuration folder.

void ApCreateWindows() {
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
