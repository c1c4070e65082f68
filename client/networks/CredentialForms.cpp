// Helpers shared by the two 802.1X credential prompts.
#include "CredentialForms.h"

#include <cstring>

#include "MainFormInternal.h"
#include "windows.h"

TLabel* PromptLabel(TForm* owner, const char* name, int left, int top, bool rightAligned, int rightEdge) {
  auto* l = new TLabel(owner);
  l->SetName(name);
  l->SetParent(owner);
  l->SetLeft(left);
  l->SetTop(top);
  if (rightAligned) {
    // With rightEdge 95 and left 33 the label is made 62 wide, so its right-justified caption ends
    // at 95. A rightEdge of 0 (the default), or one at or before left, leaves the label's own
    // width as it is.
    if (rightEdge > left) l->SetWidth(rightEdge - left);
    l->SetAlignment(taRightJustify);
  }
  l->SetText("");
  return l;
}

TEdit* PromptEdit(TForm* owner, const char* name, int left, int top, int width, bool password) {
  auto* e = new TEdit(owner);
  e->SetName(name);
  e->SetParent(owner);
  // Every prompt edit is 21 pixels high; only its position and width vary between callers.
  e->SetBounds(left, top, width, 21);
  e->SetMaxLength(100);
  e->SetText("");
  if (password) e->SetPasswordChar('*');
  return e;
}

TButton* PromptOkButton(TForm* owner, int left, int top) {
  auto* b = new TButton(owner);
  b->SetName("BtnOK");
  b->SetParent(owner);
  b->SetBounds(left, top, 75, 25);
  b->SetText(MainTexts().STR_OK);
  // As the default button, it is pressed by Enter anywhere in the dialog.
  b->Default = true;
  return b;
}

void PromptSetup(TForm* form, const char* name, int clientWidth, int clientHeight) {
  form->SetName(name);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  form->SetBorderStyle(bsSingle);
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  form->SetPosition(poDesktopCenter);
  form->SetText(MainTexts().STR_STELVON_MESSAGE);
  form->SetVisible(false);
}

void PromptCopyField(char (&field)[128], const std::string& text) {
  // Zero-filling first leaves no bytes of an earlier value after the copied text's terminator.
  memset(field, 0, sizeof field);
  lstrcpynA(field, text.c_str(), static_cast<int>(sizeof field));
}
