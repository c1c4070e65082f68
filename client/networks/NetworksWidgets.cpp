// Control makers shared by the networks windows.
#include "NetworksWidgets.h"

// The label is transparent so the parent's background shows through. Only left and top are set,
// and the size is left to the label itself.
TLabel* NetLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const std::string& text) {
  auto* l = new TLabel(owner);
  l->SetName(name);
  l->SetParent(parent);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  l->SetText(text);
  return l;
}

// With AutoSize on, the button takes the size of its picture once one is set.
TVoImage* NetButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, TVoImageStyle style) {
  auto* b = new TVoImage(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetLeft(left);
  b->SetTop(top);
  b->SetAutoSize(true);
  b->ImageStyle = style;
  b->ImageSource = gsrcImage;
  b->SetCursor(crHandPoint);
  b->SetShowHint(true);
  return b;
}

// Without a normal picture, no slot changes. A given disabled picture fills both slots 2 and 3;
// when it is missing, those two slots keep whatever they held.
void NetButtonSlots(TVoImage* button, TImage* normal, TImage* down, TImage* disabled) {
  if (!normal) return;
  button->SetImage0(normal);
  button->SetImage(1, down);
  if (disabled) {
    button->SetImage(2, disabled);
    button->SetImage(3, disabled);
  }
}
