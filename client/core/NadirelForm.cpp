/*
 * Builds the adapter chooser in code: a drop-down of adapter names above four read-only fields,
 * each with a right-aligned caption. FormCreate puts in the language texts when FormResource
 * exists and clears the fields and the list pointer, so the caller must set m_pAdapterList after
 * creation and before showing. FormShow lays the captions out, resets the index, fills the
 * drop-down and shows the first entry. A change of selection or a press of OK stores the chosen
 * index for the caller to read.
 */
#include "NadirelForm.h"

#include <algorithm>
#include <cstring>

#include "ResourceForm.h"
#include "VoAdapterChooser.h"

TFormNadirel* FormNadirel = nullptr;

namespace {

// The captions end at one column left of the fields; each fits its text and grows to the left.
constexpr int kCaptionRight = 112, kFieldLeft = 120, kFieldRight = 369, kMargin = 8;

// Caption whose right edge sits at kCaptionRight: the width is 112 - left, so left 46 gives a
// label 66 wide and 13 high.
TLabel* MakeLabel(TForm* form, const char* name, int left, int top) {
  auto* l = new TLabel(form);
  l->SetName(name);
  l->SetParent(form);
  l->SetAlignment(taRightJustify);
  l->SetBounds(left, top, kCaptionRight - left, 13);
  return l;
}

// Read-only field from kFieldLeft (120) to kFieldRight (369), so its width is 249.
TEdit* MakeEdit(TForm* form, const char* name, int top) {
  auto* e = new TEdit(form);
  e->SetName(name);
  e->SetParent(form);
  e->SetBounds(120, top, 249, 21);
  e->SetReadOnly(true);
  return e;
}

}  // namespace

TFormNadirel::TFormNadirel(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormNadirel");
  SetBorderStyle(bsSingle);
  SetClientWidth(387);
  SetClientHeight(213);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);

  lblFriendlyNameText = MakeLabel(this, "lblFriendlyNameText", 46, 18);
  lblDeviceDescriptionText = MakeLabel(this, "lblDeviceDescriptionText", 26, 50);
  lblHardwareIDText = MakeLabel(this, "lblHardwareIDText", 53, 82);
  lblLocationInfoText = MakeLabel(this, "lblLocationInfoText", 15, 114);
  lblManufactoryText = MakeLabel(this, "lblManufactoryText", 53, 145);

  cbBoxFriendlyName = new TComboBox(this);
  cbBoxFriendlyName->SetName("cbBoxFriendlyName");
  cbBoxFriendlyName->SetParent(this);
  cbBoxFriendlyName->SetBounds(120, 15, 249, 21);
  cbBoxFriendlyName->SetStyle(csDropDownList);

  editDeviceDescription = MakeEdit(this, "editDeviceDescription", 47);
  editHardwareID = MakeEdit(this, "editHardwareID", 79);
  editLocationInfo = MakeEdit(this, "editLocationInfo", 111);
  editManufactory = MakeEdit(this, "editManufactory", 142);

  BtnOK = new TButton(this);
  BtnOK->SetName("BtnOK");
  BtnOK->SetParent(this);
  BtnOK->SetBounds(152, 182, 75, 25);
  BtnOK->SetText("OK");
  BtnOK->Default = true;

  cbBoxFriendlyName->OnChange = [this](TObject* s) { cbBoxFriendlyNameChange(s); };
  BtnOK->OnClick = [this](TObject* s) { BtnOKClick(s); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

void TFormNadirel::FormCreate(TObject*) {
  if (FormResource) {
    const CUISTR& t = FormResource->UI_Str;
    SetText(t.STR_NADIREL);
    lblFriendlyNameText->SetText(t.STR_FRIENDLY_NAME);
    lblDeviceDescriptionText->SetText(t.STR_DEVICE_DESCRIPTION);
    lblHardwareIDText->SetText(t.STR_HARDWARE_ID);
    lblLocationInfoText->SetText(t.STR_LOCATION_INFO);
    lblManufactoryText->SetText(t.STR_MANUFACTORY);
    BtnOK->SetText(t.STR_OK);
  }
  SetPosition(poDesktopCenter);
  cbBoxFriendlyName->Clear();
  editDeviceDescription->SetText("");
  editHardwareID->SetText("");
  editLocationInfo->SetText("");
  editManufactory->SetText("");
  m_pAdapterList = nullptr;
}

void TFormNadirel::FitCaptions() {
  // A caption wider than the room left of the fields moves the fields to the right (they
  // keep their right edge), so that every caption shows whole.
  TLabel* labels[] = {lblFriendlyNameText, lblDeviceDescriptionText, lblHardwareIDText, lblLocationInfoText,
                      lblManufactoryText};
  int widest = 0;
  for (TLabel* l : labels) widest = std::max(widest, l->GetWidth());
  // Example: a widest caption of 130 gives max(112, 138) = 138, under the cap of 269, so the
  // fields start at 146 and are 223 wide. The cap keeps the fields at least 92 wide however long a
  // caption is.
  const int right = std::min(std::max(kCaptionRight, kMargin + widest), kFieldRight - 100);
  for (TLabel* l : labels) l->SetBounds(right - l->GetWidth(), l->GetTop(), l->GetWidth(), l->GetHeight());
  // Keeps the 8-pixel gap between the captions' right edge and the fields.
  const int fieldLeft = right + (kFieldLeft - kCaptionRight);
  TWinControl* fields[] = {cbBoxFriendlyName, editDeviceDescription, editHardwareID, editLocationInfo, editManufactory};
  for (TWinControl* c : fields) c->SetBounds(fieldLeft, c->GetTop(), kFieldRight - fieldLeft, c->GetHeight());
}

void TFormNadirel::ShowEntry(int index) {
  VoShowAdapterEntry(m_pAdapterList, index,
                     {editDeviceDescription, editHardwareID, editLocationInfo, editManufactory},
                     {&m_strDescription, &m_strHardwareID, &m_strLocation, &m_strManufacturer});
}

void TFormNadirel::FormShow(TObject*) {
  // The captions are measured when the window shows them, not while the program starts.
  FitCaptions();
  // Without a list, the fields keep what FormCreate left in them and the index is not touched.
  if (!m_pAdapterList) return;
  // Every showing starts from the list it is given: the index is reset to the first
  // entry so that it is always below the current count.
  m_nSelectedIndex = 0;
  // ShowEntry(0) runs only when VoFillAdapterNames returns true.
  if (VoFillAdapterNames(cbBoxFriendlyName, m_pAdapterList)) ShowEntry(0);
}

void TFormNadirel::cbBoxFriendlyNameChange(TObject*) {
  const int index = cbBoxFriendlyName->GetItemIndex();
  // GetItemIndex gives -1 when nothing is selected; the stored index then stays as it was.
  if (index < 0) return;
  m_nSelectedIndex = index;
  ShowEntry(index);
}

void TFormNadirel::BtnOKClick(TObject*) {
  const int index = cbBoxFriendlyName->GetItemIndex();
  // OK with no selection keeps the index that FormShow reset or the last change set.
  if (index >= 0) m_nSelectedIndex = index;
  SetModalResult(mrOk);
}
