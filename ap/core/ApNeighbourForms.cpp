#include "ApNeighbourForms.h"

#include "ApHideForm.h"
#include "ApResourceForm.h"

TFormConfigAP* FormConfigAP = nullptr;
TFormAdvanced* FormAdvanced = nullptr;

namespace {

void SetBackground(TFormBase* form, TImage* picture) {
  if (picture) form->ImgBackground->GetPicture()->Assign(picture->GetPicture());
}

}  // namespace

TFormConfigAP::TFormConfigAP(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormConfigAP");
  if (FormHide) {
    pApWlanStatus = FormHide->pApWlanStatus;
    pApConfigExtra = FormHide->pApConfigExtra;
    pApConfigData = FormHide->pApConfigData;
  }
  if (FormResource) SetBackground(this, FormResource->ImgConfigAPFormBG);
  OnCreate = [this](TObject* s) { FormCreate(s); };
}
void TFormConfigAP::FormCreate(TObject* Sender) { TFormBase::FormCreate(Sender); }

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
