/*
 * Factory helpers that each create one control, give it an owner and a separate parent, a name,
 * bounds and usually a text, and return it. The owner can be a form while the parent is a group
 * box or a panel inside it. Each kind gets a fixed height (labels 14, check boxes and radio
 * buttons 17, edits and drop-downs 21, buttons 25), so callers pass only position and width.
 */
#include "PageControls.h"

// A width of 0 leaves the label as NewTextLabel made it. Any other width fixes the label at that
// width and ends an over-long text with an ellipsis.
TLabel* NewInfoLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
  TLabel* l = NewTextLabel(owner, parent, name, left, top);
  if (width) {
    l->SetAutoSize(false);
    l->SetWidth(width);
    l->SetEllipsisPosition(epEndEllipsis);
    l->SetShowHint(true);
  }
  return l;
}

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
  // Every check box starts unchecked; callers set the state after creation.
  c->SetChecked(false);
  return c;
}

TGroupBox* NewPageGroup(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                        int height, const std::string& text) {
  auto* g = new TGroupBox(owner);
  g->SetName(name);
  g->SetParent(parent);
  g->SetBounds(left, top, width, height);
  g->SetText(text);
  return g;
}

TEdit* NewPathBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
  auto* e = new TEdit(owner);
  e->SetName(name);
  e->SetParent(parent);
  e->SetBounds(left, top, width, 21);
  // Path boxes are read-only, so their text is set only by code.
  e->SetReadOnly(true);
  return e;
}

TPanel* NewPagePanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                     int height) {
  auto* p = new TPanel(owner);
  p->SetName(name);
  p->SetParent(parent);
  p->SetBounds(left, top, width, height);
  p->BevelOuter = bvNone;
  p->SetText("");
  return p;
}

TButton* NewPageButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                       const std::string& text, std::function<void(TObject*)> click) {
  auto* b = new TButton(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, width, 25);
  b->SetText(text);
  b->OnClick = std::move(click);
  return b;
}

TRadioButton* NewPageRadio(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           const std::string& text) {
  auto* r = new TRadioButton(owner);
  r->SetName(name);
  r->SetParent(parent);
  r->SetBounds(left, top, width, 17);
  r->SetText(text);
  return r;
}

TComboBox* NewPageDropDown(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                           std::initializer_list<const char*> items) {
  auto* c = new TComboBox(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetStyle(csDropDownList);
  c->SetBounds(left, top, width, 21);
  for (const char* item : items) c->GetItems()->Add(item);
  // The first of the given items starts selected.
  c->SetItemIndex(0);
  return c;
}

// Only the position is set, because AutoSize takes the size from the image.
TVoImage* NewImageButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                         TVoImageStyle style) {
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

void SetImageButtonSlots(TVoImage* button, TImage* normal, TImage* down, TImage* disabled) {
  // With no normal image nothing is assigned, and the button keeps any images it had. The down
  // image is passed as given, even when null.
  if (!normal) return;
  button->SetImage0(normal);
  button->SetImage(1, down);
  // One disabled image fills both slots 2 and 3; with none, those slots are left unchanged.
  if (disabled) {
    button->SetImage(2, disabled);
    button->SetImage(3, disabled);
  }
}

// The form is both owner and parent. Tab buttons sit at top 19 and start at 24 x 26 until AutoSize
// fits them to their image.
TVoImage* NewTabButton(TWinControl* form, const char* name, int left, std::function<void(TObject*)> click) {
  auto* b = new TVoImage(form);
  b->SetName(name);
  b->SetParent(form);
  b->SetBounds(left, 19, 24, 26);
  b->SetCursor(crHandPoint);
  b->SetAutoSize(true);
  b->SetShowHint(true);
  b->ImageStyle = gsTabButton;
  b->ImageSource = gsrcImage;
  b->OnClick = std::move(click);
  return b;
}
