#include "ApNeighbourForms.h"

#include "ApHideForm.h"
#include "ApResourceForm.h"

TFormAdvanced* FormAdvanced = nullptr;

namespace {

void SetBackground(TFormBase* form, TImage* picture) {
  if (picture) form->ImgBackground->GetPicture()->Assign(picture->GetPicture());
}

}  // namespace

TFormAdvanced::TFormAdvanced(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormAdvanced");
  if (FormHide) {
    pApConfigData = FormHide->pApConfigData;
    pApConfigExtra = FormHide->pApConfigExtra;
  }
  if (FormResource) SetBackground(this, FormResource->ImgAdvancedFormBG);
  OnCreate = [this](TObject* s) { FormCreate(s); };
}
void TFormAdvanced::FormCreate(TObject* Sender) { TFormBase::FormCreate(Sender); }
