/*
 * An image control that shows either one of eight picture slots or one entry of an image list,
 * chosen by an index; the code uses 0 at rest, 1 when hovered or pressed, and 3 when disabled.
 * SetImageIndex is the one path to the display. In slot mode it copies the slot's picture unless
 * shown_ records that the same source with the same change counts is already on screen. In list
 * mode it draws the entry into the control's own bitmap. Mouse, enable and load events choose the
 * index, and tab buttons also reset the other tabs of their group.
 */
#include "VoImage.h"

TVoImage::TVoImage(TComponent* AOwner) : TImage(AOwner) {}

TImage* TVoImage::GetImage(int index) const {
  switch (index) {
    case 0: return Image0;
    case 1: return Image1;
    case 2: return Image2;
    case 3: return Image3;
    case 4: return Image4;
    case 5: return Image5;
    case 6: return Image6;
    case 7: return Image7;
    // Indices outside 0–7 give null, which SetImageIndex treats as nothing to show.
    default: return nullptr;
  }
}

void TVoImage::SetImage(int index, TImage* image) {
  StoreSlot(index, image);
  // Setting slot 3 shows it at once if the control is already disabled.
  if (index == 3) ShowDisabledPicture();
}

void TVoImage::StoreSlot(int index, TImage* image) {
  switch (index) {
    case 0: Image0 = image; break;
    case 1: Image1 = image; break;
    case 2: Image2 = image; break;
    case 3: Image3 = image; break;
    case 4: Image4 = image; break;
    case 5: Image5 = image; break;
    case 6: Image6 = image; break;
    case 7: Image7 = image; break;
    default: break;
  }
}

// Slot mode is used whenever no list is set, whatever ImageSource says.
bool TVoImage::UsesSlots() const { return ImageSource == gsrcImage || !imageList_; }

bool TVoImage::ShowsDisabledPicture() const {
  if (GetEnabled() || imageIndex_ != 3) return false;
  // Slot mode needs a non-null slot 3, and list mode needs at least four entries.
  return UsesSlots() ? GetImage(3) != nullptr : imageList_ && imageList_->GetCount() > 3;
}

void TVoImage::SetImageIndex(int index) {
  if (UsesSlots()) {
    TImage* slot = GetImage(index);
    // A missing slot leaves both the picture and imageIndex_ untouched.
    if (!slot) return;
    if (!ShowsSlotUnchanged(index, slot)) {
      // A timer may ask for the same picture every second: only a change is copied and shown.
      GetPicture()->Assign(slot->GetPicture());
      // The control's own change count is read after Assign. A later edit to either picture then
      // breaks the match and forces a new copy.
      shown_ = {index, slot->GetPicture(), slot->GetPicture()->GetChangeCount(), GetPicture()->GetChangeCount()};
      Invalidate();
    }
    imageIndex_ = index;
  } else {
    if (!imageList_) return;
    // An out-of-range index keeps the old bitmap, but it still repaints and stores the index.
    if (index >= 0 && index < imageList_->GetCount()) {
      TBitmap* bmp = GetPicture()->GetBitmap();
      // The bitmap is resized to the list's entry size, so drawing at 0,0 fills it exactly.
      bmp->SetSize(imageList_->GetWidth(), imageList_->GetHeight());
      imageList_->Draw(bmp->GetCanvas(), 0, 0, index);
      bmp->PixelsChanged();
    }
    Invalidate();
    imageIndex_ = index;
  }
}

void TVoImage::SetImageList(TImageList* list) {
  imageList_ = list;
  SetImageIndex(0);
}

void TVoImage::SetImage0(TImage* image) {
  Image0 = image;
  if (!image) return;
  // The new Image0 is shown even when the current index is another slot. ShowDisabledPicture then
  // replaces it with slot 3 if the control is disabled.
  GetPicture()->Assign(image->GetPicture());
  Invalidate();
  SetImageIndex(0);
  ShowDisabledPicture();
}

void TVoImage::ShowDisabledPicture() {
  if (UsesSlots() && !GetEnabled()) SetImageIndex(3);
}

void TVoImage::Loaded() {
  TImage::Loaded();
  // List mode has no restore here; only slot pictures are copied back after loading.
  if (UsesSlots()) {
    if (TImage* slot = GetImage(imageIndex_)) {
      GetPicture()->Assign(slot->GetPicture());
      Invalidate();
    }
    ShowDisabledPicture();
  }
}

bool TVoImage::ShowsSlotUnchanged(int index, const TImage* slot) const {
  return slot && shown_.index == index && shown_.from == slot->GetPicture() &&
         shown_.fromChanges == slot->GetPicture()->GetChangeCount() && shown_.ownChanges == GetPicture()->GetChangeCount();
}

void TVoImage::SetEnabled(bool v) {
  const bool was = GetEnabled();
  TImage::SetEnabled(v);
  if (v) {
    // Re-enabling shows the hover picture if the mouse is still inside. That works because the
    // mouse handlers track bMouseInside even while disabled.
    const int index = MouseOverEffect && bMouseInside ? 1 : 0;
    // This must be read before SetImageIndex updates shown_. It is false when the control was
    // disabled or uses a list, so a repaint is forced in those cases.
    const bool unchanged = was && UsesSlots() && ShowsSlotUnchanged(index, GetImage(index));
    SetImageIndex(index);
    if (!unchanged) Invalidate();
  } else {
    // In slot mode, an empty slot 3 keeps the current picture.
    SetImageIndex(3);
  }
}

void TVoImage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TImage::MouseDown(Button, Shift, X, Y);
  if (ImageStyle == gsPushButton) {
    if (GetEnabled()) SetImageIndex(1);
  } else if (ImageStyle == gsTabButton) {
    // Tab buttons switch to 1 even when disabled and stay there, since MouseUp resets only push
    // buttons.
    SetImageIndex(1);
    // Deselect the other tabs of this group: same style and Tag, owned by the grandparent.
    TWinControl* parent = GetParent();
    TWinControl* grand = parent ? parent->GetParent() : nullptr;
    if (!grand) return;
    for (int i = 0; i < grand->GetComponentCount(); ++i) {
      auto* other = dynamic_cast<TVoImage*>(grand->GetComponent(i));
      // A group is every TVoImage among the grandparent's components with the same Tag and the tab
      // style.
      if (other && other != this && other->ImageStyle == gsTabButton && other->GetTag() == GetTag())
        other->SetImageIndex(0);
    }
  }
}

void TVoImage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TImage::MouseUp(Button, Shift, X, Y);
  if (ImageStyle == gsPushButton && GetEnabled()) SetImageIndex(0);
}

void TVoImage::CMMouseEnter(TMessage&) {
  bMouseInside = true;
  // While disabled, neither the picture changes nor the user's OnMouseEnter runs.
  if (!GetEnabled()) return;
  if (MouseOverEffect) SetImageIndex(1);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TVoImage::CMMouseLeave(TMessage&) {
  bMouseInside = false;
  if (!GetEnabled()) return;
  if (MouseOverEffect) SetImageIndex(0);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TVoImage::DispatchBuiltIn(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      // These messages are handled here and not passed on to TImage.
      mouseIn_ = true;
      CMMouseEnter(Message);
      return;
    case CM_MOUSELEAVE:
      mouseIn_ = false;
      CMMouseLeave(Message);
      return;
    default:
      TImage::DispatchBuiltIn(Message);
  }
}

TLabel* NewTextLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                     const std::string& text) {
  auto* l = new TLabel(owner);
  l->SetName(name);
  l->SetParent(parent);
  l->SetTransparent(true);
  l->SetLeft(left);
  l->SetTop(top);
  l->SetText(text);
  return l;
}

TVoImage* NewVoPushButton(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                          int height) {
  auto* b = new TVoImage(owner);
  b->SetName(name);
  b->SetParent(parent);
  b->SetBounds(left, top, width, height);
  // The button starts in slot mode, so its pictures must be given to the slots.
  b->ImageStyle = gsPushButton;
  b->ImageSource = gsrcImage;
  b->SetCursor(crHandPoint);
  b->SetShowHint(true);
  return b;
}
