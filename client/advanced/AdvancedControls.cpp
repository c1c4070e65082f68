/*
 * Create a named, parented and placed page label or check box in one call. Labels are transparent,
 * not auto-sized and 14 pixels high; check boxes are 17 pixels high and start unchecked.
 */
#include "AdvancedControls.h"

TLabel* NewPageLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                     const std::string& text) {
  auto* l = new TLabel(owner);
  l->SetName(name);
  l->SetParent(parent);
  l->SetTransparent(true);
  l->SetAutoSize(false);
  l->SetBounds(left, top, width, 14);
  l->SetText(text);
  return l;
}

TCheckBox* NewPageCheckBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           const std::string& text) {
  auto* c = new TCheckBox(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, 17);
  c->SetText(text);
  c->SetChecked(false);
  return c;
}
