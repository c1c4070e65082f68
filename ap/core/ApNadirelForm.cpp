/*
 * Builds the adapter chooser in code: five captions, a drop-down list of friendly names, four
 * read-only fields that show the chosen entry, and an OK button that ends the modal showing. The
 * caller sets m_pAdapterList before each showing. FormShow fills the names and shows entry 0, each
 * selection shows its own entry, and OK stores the chosen index in m_nSelectedIndex for the
 * caller. ShowEntry also copies the shown texts into the four string members.
 */
#include "ApNadirelForm.h"

#include <cstring>

#include "VoAdapterChooser.h"

TFormNadirel* FormNadirel = nullptr;

namespace {

TLabel* MakeLabel(TForm* form, const char* name, const char* caption, int top) {
  auto* l = new TLabel(form);
  l->SetName(name);
  l->SetParent(form);
  l->SetBounds(32, top, 130, 13);
  l->SetText(caption);
  return l;
}

TEdit* MakeEdit(TForm* form, const char* name, int top) {
  auto* e = new TEdit(form);
  e->SetName(name);
  e->SetParent(form);
  e->SetBounds(176, top, 241, 21);
  e->SetReadOnly(true);
  return e;
}

}  // namespace

TFormNadirel::TFormNadirel(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormNadirel");
  SetText("Select Wireless LAN Card");
  SetBorderStyle(bsDialog);
  // With no border icons the caption bar has no close button, so OK is the dialog's own way out.
  SetBorderIcons({});
  SetClientWidth(450);
  SetClientHeight(266);
  SetPosition(poScreenCenter);

  lblFriendlyNameTxt = MakeLabel(this, "lblFriendlyNameTxt", "Friendly Name", 24);
  lblDevDescTxt = MakeLabel(this, "lblDevDescTxt", "Device Description", 64);
  lblHWIDTxt = MakeLabel(this, "lblHWIDTxt", "Hardware ID", 104);
  lblLocationInfoTxt = MakeLabel(this, "lblLocationInfoTxt", "Location Information", 144);
  lblManufactoryTxt = MakeLabel(this, "lblManufactoryTxt", "Manufactory", 184);

  cbBoxFriendlyName = new TComboBox(this);
  cbBoxFriendlyName->SetName("cbBoxFriendlyName");
  cbBoxFriendlyName->SetParent(this);
  cbBoxFriendlyName->SetBounds(176, 24, 241, 21);
  cbBoxFriendlyName->SetStyle(csDropDownList);
  editDevDesc = MakeEdit(this, "editDevDesc", 64);
  editHWID = MakeEdit(this, "editHWID", 104);
  editLocationInfo = MakeEdit(this, "editLocationInfo", 144);
  editManufactory = MakeEdit(this, "editManufactory", 184);

  BtnOK = new TButton(this);
  BtnOK->SetName("BtnOK");
  BtnOK->SetParent(this);
  BtnOK->SetBounds(192, 224, 75, 25);
  BtnOK->SetText("OK");
  // As the default button, OK is pressed by Enter from anywhere in the dialog.
  BtnOK->Default = true;

  cbBoxFriendlyName->OnSelect = [this](TObject* s) { OnNadirel(s); };
  BtnOK->OnClick = [this](TObject* s) { OnClickOK(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  m_pAdapterList = nullptr;
}

void TFormNadirel::ShowEntry(int index) {
  VoShowAdapterEntry(m_pAdapterList, index, {editDevDesc, editHWID, editLocationInfo, editManufactory},
                     {&m_strDescription, &m_strHardwareID, &m_strLocation, &m_strManufacturer});
}

void TFormNadirel::FormShow(TObject*) {
  // Without a list nothing is filled, and the index and fields keep what an earlier showing left.
  if (!m_pAdapterList) return;
  // The index is reset so a choice from an earlier showing is not carried over; entry 0 is shown
  // only when filling reports that names were added.
  m_nSelectedIndex = 0;
  if (VoFillAdapterNames(cbBoxFriendlyName, m_pAdapterList)) ShowEntry(0);
}

void TFormNadirel::OnNadirel(TObject*) {
  // No entry selected (-1) is never taken as an index.
  const int index = cbBoxFriendlyName->GetItemIndex();
  // The drop-down returns -1 when nothing is selected, and that value is never stored or used as
  // an index.
  if (index < 0) return;
  m_nSelectedIndex = index;
  ShowEntry(index);
}

void TFormNadirel::OnClickOK(TObject*) {
  const int index = cbBoxFriendlyName->GetItemIndex();
  // With nothing selected, OK keeps the index from the last selection, or the 0 set when the
  // dialog was shown.
  if (index >= 0) m_nSelectedIndex = index;
  SetModalResult(mrOk);
}
